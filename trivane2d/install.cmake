# Installation of the library for other projects:
#   lib/          libtrivane2d.so.<version>, its soname link and the dev link
#   include/trivane2d/   every public header
#   lib/cmake/trivane2d/ find_package(trivane2d) -> trivane2d::trivane2d
#   lib/pkgconfig/trivane2d.pc
# Everything belongs to the install component "trivane2d". The package
# files locate the prefix from where they lie, so an install tree can be
# moved or staged with `cmake --install build --prefix P`.
include(CMakePackageConfigHelpers)

set(TRIVANE2D_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/trivane2d)

# The include directory comes with the target (its INSTALL_INTERFACE).
install(TARGETS trivane2d EXPORT trivane2dTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT trivane2d)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/include/
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/trivane2d
  COMPONENT trivane2d
  FILES_MATCHING PATTERN "*.h")
install(EXPORT trivane2dTargets
  NAMESPACE trivane2d::
  DESTINATION ${TRIVANE2D_CMAKE_DIR}
  COMPONENT trivane2d)

configure_package_config_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/trivane2dConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/trivane2dConfig.cmake
  INSTALL_DESTINATION ${TRIVANE2D_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/trivane2dConfigVersion.cmake
  VERSION ${TRIVANE2D_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/trivane2dConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/trivane2dConfigVersion.cmake
  DESTINATION ${TRIVANE2D_CMAKE_DIR}
  COMPONENT trivane2d)

# pkg-config: the prefix is found relative to the .pc file itself.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TRIVANE2D_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TRIVANE2D_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(TRIVANE2D_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_up "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
  set(TRIVANE2D_PC_PREFIX "\${pcfiledir}/${pc_up}")
  set(TRIVANE2D_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(TRIVANE2D_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/trivane2d.pc.in
  ${CMAKE_CURRENT_BINARY_DIR}/trivane2d.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/trivane2d.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT trivane2d)
