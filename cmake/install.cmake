# Installation (cmake --install) and the Debian package (cpack -G DEB in the
# build tree): the programs and the suite command, Trellisor's data, the
# README, the copyright and changelog, and the manual pages made from each
# program's --help and --version.
set(suite_package display-speed-suite)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)
# The package's docs live under its own name, whatever the project is called.
set(suite_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${suite_package})
# Folders made by the installation are world-readable, whatever the umask.
set(suite_dir_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${suite_dir_permissions})

# SUITE_PACKAGE_MAINTAINER (CMakeLists.txt) is the package's Maintainer
# field and the changelog's signature.
if(NOT SUITE_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$" OR SUITE_PACKAGE_MAINTAINER MATCHES "@localhost>")
  message(FATAL_ERROR "SUITE_PACKAGE_MAINTAINER must read 'Full Name <user@host>', not '${SUITE_PACKAGE_MAINTAINER}'")
endif()
if(SUITE_PACKAGE_MAINTAINER STREQUAL suite_default_maintainer)
  message(STATUS "Package maintainer: the placeholder ${suite_default_maintainer}; "
                 "set -DSUITE_PACKAGE_MAINTAINER='Your Name <you@your.domain>' for a package you hand out")
endif()

install(TARGETS pencaster flitterdeck trellisor rasterhold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET logbook)
  install(TARGETS logbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The 32-bit build is installed with the rest, but left out of the Debian
# package, whose dependencies are the machine's own architecture's.
if(TRELLISOR32_BIN)
  install(PROGRAMS ${TRELLISOR32_BIN} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT trellisor32)
endif()
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/display-speed-suite DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/trellisor/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${suite_package}/trellisor
        FILES_MATCHING PATTERN "*.x" PATTERN "*.bmp" PATTERN "*.fx" PATTERN "*.shd")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/ARCHITECTURE.md
        DESTINATION ${suite_docdir})

# The machine-readable copyright file, its licence text taken from LICENSE
# (indented, a blank line written " ." as the format has it), and the
# changelog compressed without a name or time stamp, so that two builds of
# one tree make the same file.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE suite_license)
string(FIND "${suite_license}" "Permission is hereby granted" suite_license_start)
if(suite_license_start LESS 0)
  message(FATAL_ERROR "LICENSE holds no MIT permission notice")
endif()
string(SUBSTRING "${suite_license}" ${suite_license_start} -1 suite_license)
string(STRIP "${suite_license}" suite_license)
string(REPLACE "\n\n" "\n.\n" suite_license "${suite_license}")
string(REPLACE "\n" "\n " suite_license_text " ${suite_license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${GZIP} -9nf ${CMAKE_BINARY_DIR}/packaging/changelog -c > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${suite_docdir})

include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

set(CPACK_PACKAGE_NAME ${suite_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "display and image speed tests for Linux PCs")
# The extended description; CPack puts the summary line before it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Four unattended speed tests of a PC's display and image handling, each
drawing a fixed series of test scenes for a set time and appending its
rates, with a description of the machine, to a plain-text log:
pencaster times 2D drawing on the whole screen, flitterdeck blits and
colour fills in the display mode, trellisor OpenGL rendering of eight 3D
scenes, and rasterhold enlarging, saving, loading, scrolling and rotating
images of growing size.
.
The logbook keeps the results of many runs and machines in SQLite or
PostgreSQL, compares them and draws charts and reports with gnuplot;
display-speed-suite runs every program in turn (on an Xvfb of its own
where there is no display), imports the runs and compares them with the
previous ones.")
set(CPACK_PACKAGE_CONTACT "${SUITE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SUITE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${suite_dir_permissions})
# The runtime libraries the programs link, found by dpkg-shlibdeps; the
# fonts and Mesa's drivers are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libgl1-mesa-dri")
# gnuplot for the logbook's charts and reports, Xvfb for a run with no
# display, weston for the native Wayland tests.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot, weston, xvfb")
# The programs are stripped in the package; their debug symbols go into
# display-speed-suite-dbgsym (a .ddeb beside the .deb), found by build id.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_prepare.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debug_package.cmake)
set(CPACK_SUITE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs)
include(CPack)
