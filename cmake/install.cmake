# Installation (cmake --install) and the Debian package (cpack -G DEB in the
# build tree): the programs, Trellisor's data, the README and the manual
# pages made from each program's --help and --version.
set(suite_package display-speed-suite)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)

install(TARGETS pencaster flitterdeck trellisor rasterhold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET logbook)
  install(TARGETS logbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The 32-bit build is installed with the rest, but left out of the Debian
# package, whose dependencies are the machine's own architecture's.
if(TRELLISOR32_BIN)
  install(PROGRAMS ${TRELLISOR32_BIN} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT trellisor32)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/trellisor/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/${suite_package}/trellisor
        FILES_MATCHING PATTERN "*.x" PATTERN "*.bmp" PATTERN "*.fx" PATTERN "*.shd")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/ARCHITECTURE.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/man_pages.cmake)

set(CPACK_PACKAGE_NAME ${suite_package})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Display and image speed tests for Linux PCs")
set(CPACK_PACKAGE_CONTACT "Display speed suite developers <suite@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The runtime libraries the programs link, found by dpkg-shlibdeps; the
# fonts and Mesa's drivers are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libgl1-mesa-dri")
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL programs)
include(CPack)
