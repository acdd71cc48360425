# Body-part meshes read by the body model from "parts/".
add_executable(make_part_meshes ${CMAKE_CURRENT_LIST_DIR}/make_part_meshes.cpp)
target_link_libraries(make_part_meshes PRIVATE kalvora_core)
set(PART_MESH_FILES
  ${KALVORA_DATA_DIR}/parts/sphere.obj
  ${KALVORA_DATA_DIR}/parts/2sphere.obj
  ${KALVORA_DATA_DIR}/parts/capsule_horizontal.obj
  ${KALVORA_DATA_DIR}/parts/capsule_vertical.obj
  ${KALVORA_DATA_DIR}/parts/roundedCuboid.obj)
add_custom_command(OUTPUT ${PART_MESH_FILES}
  COMMAND make_part_meshes ${KALVORA_DATA_DIR}/parts
  DEPENDS make_part_meshes
  COMMENT "Generating body-part meshes")
add_custom_target(part_meshes DEPENDS ${PART_MESH_FILES})
list(APPEND KALVORA_DATA_TARGETS part_meshes)
