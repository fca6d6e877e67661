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

# Manual pages: help2man runs each program's --help and --version (which
# need no display) and adds our own sections from docs/man/NAME.h2m.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(suite_man_pages)
  foreach(program pencaster flitterdeck trellisor rasterhold)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    set(include ${PROJECT_SOURCE_DIR}/docs/man/${program}.h2m)
    add_custom_command(OUTPUT ${page}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                       COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY
                               ${HELP2MAN} --no-info --section=1 --include=${include}
                               --output=${page} $<TARGET_FILE:${program}>
                       DEPENDS ${program} ${include}
                       COMMENT "Manual page ${program}.1")
    list(APPEND suite_man_pages ${page})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${suite_man_pages})
  install(FILES ${suite_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no manual pages")
endif()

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
