# Joint-angle limit model read by the joint-angle test and correction from
# "jointAngleModel_v2/".
add_executable(make_joint_angle_model ${CMAKE_CURRENT_LIST_DIR}/make_joint_angle_model.cpp)
target_link_libraries(make_joint_angle_model PRIVATE kalvora_core)
set(JOINT_ANGLE_MODEL_FILES
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/angleSprd.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/sepPlane.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/E2.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/bounds.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_1.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_3.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_5.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_6.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_7.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_9.txt
  ${KALVORA_DATA_DIR}/jointAngleModel_v2/boundary_10.txt)
add_custom_command(OUTPUT ${JOINT_ANGLE_MODEL_FILES}
  COMMAND make_joint_angle_model ${KALVORA_DATA_DIR}/jointAngleModel_v2
  DEPENDS make_joint_angle_model
  COMMENT "Generating the joint-angle limit model")
add_custom_target(joint_angle_model DEPENDS ${JOINT_ANGLE_MODEL_FILES})
list(APPEND KALVORA_DATA_TARGETS joint_angle_model)
