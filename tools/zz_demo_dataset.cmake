# The demo dataset (a procedurally animated two-person tie-up, 2400 pose-pairs)
# and a small one for the tests, both from the same deterministic tool. It
# runs in the data folder because it reads the joint-angle model and the part
# meshes the way the program does, relative to the working directory.
add_executable(make_demo_dataset ${CMAKE_CURRENT_LIST_DIR}/make_demo_dataset.cpp)
target_link_libraries(make_demo_dataset PRIVATE kalvora_core)
set_target_properties(make_demo_dataset PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

set(DEMO_DATASET_INPUTS ${PART_MESH_FILES} ${JOINT_ANGLE_MODEL_FILES})
set(DEMO_DATASET_FILES
  ${KALVORA_DATA_DIR}/wrestling/wrestling.seed
  ${KALVORA_DATA_DIR}/wrestling/wrestling1.seed
  ${KALVORA_DATA_DIR}/wrestling/wrestling.pp2d
  ${KALVORA_DATA_DIR}/wrestling/wrestling.coordsys
  ${KALVORA_DATA_DIR}/wrestling/wrestling.pp3d)
add_custom_command(OUTPUT ${DEMO_DATASET_FILES}
  COMMAND make_demo_dataset wrestling wrestling 2400
  COMMAND ${CMAKE_COMMAND} -E copy wrestling/wrestling.seed wrestling/wrestling1.seed
  WORKING_DIRECTORY ${KALVORA_DATA_DIR}
  DEPENDS make_demo_dataset ${DEMO_DATASET_INPUTS}
  COMMENT "Generating the demo dataset")
set(SMALL_DATASET_FILES
  ${KALVORA_DATA_DIR}/wrestling_small/wrestling_small.seed
  ${KALVORA_DATA_DIR}/wrestling_small/wrestling_small.pp2d
  ${KALVORA_DATA_DIR}/wrestling_small/wrestling_small.coordsys
  ${KALVORA_DATA_DIR}/wrestling_small/wrestling_small.pp3d)
add_custom_command(OUTPUT ${SMALL_DATASET_FILES}
  COMMAND make_demo_dataset wrestling_small wrestling_small 240
  WORKING_DIRECTORY ${KALVORA_DATA_DIR}
  DEPENDS make_demo_dataset ${DEMO_DATASET_INPUTS}
  COMMENT "Generating the small test dataset")
add_custom_target(demo_dataset DEPENDS ${DEMO_DATASET_FILES} ${SMALL_DATASET_FILES})
foreach(data_target part_meshes joint_angle_model)
  if(TARGET ${data_target})
    add_dependencies(demo_dataset ${data_target})
  endif()
endforeach()
list(APPEND KALVORA_DATA_TARGETS demo_dataset)
