# What `cmake --install` puts under the prefix, and the .deb CPack makes of it:
#
#   bin/                       the viewer and the tools
#   include/cristallo/         the public headers, included as "modellib/...",
#                              "glwindow/..." and "platform/..."
#   lib/                       libcristallo_io.a, libcristallo_model.a,
#                              libcristallo_glwindow.a, libcristallo_platform.a
#   lib/cmake/cristallo/       find_package(cristallo): cristallo::model and
#                              cristallo::glwindow
#   lib/pkgconfig/             cristallo-model.pc and cristallo.pc
#   share/cristallo/           the sample model cristallo1.3ds
#   share/mime, thumbnailers,  the desktop's MIME types, thumbnailer, the
#   applications, icons        viewer's menu entry and icon (desktop/)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CRISTALLO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/cristallo)
set(CRISTALLO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/cristallo)

# Installed names that cannot clash with other libraries; consumers see the
# targets as cristallo::model and cristallo::glwindow.
set_target_properties(modelio PROPERTIES OUTPUT_NAME cristallo_io EXPORT_NAME io)
set_target_properties(modellib PROPERTIES OUTPUT_NAME cristallo_model EXPORT_NAME model)
set_target_properties(glwindow PROPERTIES OUTPUT_NAME cristallo_glwindow EXPORT_NAME glwindow)
set_target_properties(platform_x11 PROPERTIES OUTPUT_NAME cristallo_platform EXPORT_NAME platform)

# The platform's shared objects are archived into libcristallo_platform.a;
# the object library itself stays in the build, and what it brings to
# programs (its include folder and the libraries its objects call) is stated
# for the installed target here.
get_target_property(platform_links platform_x11 INTERFACE_LINK_LIBRARIES)
list(TRANSFORM platform_links REPLACE "^platform$" "$<BUILD_INTERFACE:platform>")
list(APPEND platform_links modelio "$<INSTALL_INTERFACE:PkgConfig::SDL2;PNG::PNG;OpenGL::OpenGL>")
set_target_properties(platform_x11 PROPERTIES INTERFACE_LINK_LIBRARIES "${platform_links}")

install(TARGETS modelio modellib glwindow platform_x11
        EXPORT cristalloTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CRISTALLO_INCLUDE_DIR})
install(TARGETS viewer modelinfo modelconv modelshot make_cristallo
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Public headers: everything but the platform's backends and internals, and
# the library's tests' and tools' own folders.
install(DIRECTORY modellib glwindow DESTINATION ${CRISTALLO_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY platform DESTINATION ${CRISTALLO_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h"
        PATTERN "internal" EXCLUDE PATTERN "x11" EXCLUDE PATTERN "null" EXCLUDE
        PATTERN "egl" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/generated/modellib/version.h
        DESTINATION ${CRISTALLO_INCLUDE_DIR}/modellib)

install(FILES viewer/cristallo1.3ds DESTINATION ${CMAKE_INSTALL_DATADIR}/cristallo)

install(EXPORT cristalloTargets NAMESPACE cristallo:: DESTINATION ${CRISTALLO_CMAKE_DIR})
configure_package_config_file(cmake/cristalloConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cristalloConfig.cmake
                              INSTALL_DESTINATION ${CRISTALLO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cristalloConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cristalloConfig.cmake
              ${PROJECT_BINARY_DIR}/cristalloConfigVersion.cmake
        DESTINATION ${CRISTALLO_CMAKE_DIR})

foreach(pc cristallo-model cristallo)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# cpack -G DEB in the build folder: one package with the programs, the
# libraries and headers; its run-time dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME cristallo)
set(CPACK_PACKAGE_VENDOR "cristallo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D model library (3DS, MilkShape ASCII, BVH, .bin) and OpenGL model viewer")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "cristallo developers <cristallo@localhost>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Staged under DESTDIR with the real prefix, so that the desktop entries
# written while installing name /usr/bin, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  # Without dpkg-dev: the libraries the programs link, as this system names them.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6, libstdc++6, libgcc-s1, libgl1, libegl1, libglu1-mesa, libx11-6, libxext6, libxcursor1, libxrandr2, libsdl2-2.0-0, libpng16-16, libtinygltf0")
endif()
# Mesa's EGL draws thumbnails and pictures with no display; shared-mime-info
# reads the MIME types.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libegl-mesa0, shared-mime-info")
include(CPack)
