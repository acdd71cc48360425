# Photograph sheet of the demo dataset, read by the evidence panel as
# "wrestling/wrestling.jpg". Drawn from the demo dataset's annotations.
add_executable(make_photo_sheet ${CMAKE_CURRENT_LIST_DIR}/make_photo_sheet.cpp)
target_link_libraries(make_photo_sheet PRIVATE kalvora_core JPEG::JPEG)
set(PHOTO_SHEET_FILE ${KALVORA_DATA_DIR}/wrestling/wrestling.jpg)
add_custom_command(OUTPUT ${PHOTO_SHEET_FILE}
  COMMAND make_photo_sheet ${KALVORA_DATA_DIR}/wrestling/wrestling.pp2d ${PHOTO_SHEET_FILE}
  DEPENDS make_photo_sheet ${KALVORA_DATA_DIR}/wrestling/wrestling.pp2d
  COMMENT "Drawing the photograph sheet")
add_custom_target(photo_sheet DEPENDS ${PHOTO_SHEET_FILE})
if(TARGET demo_dataset)
  add_dependencies(photo_sheet demo_dataset)
endif()
list(APPEND KALVORA_DATA_TARGETS photo_sheet)
