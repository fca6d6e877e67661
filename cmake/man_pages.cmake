# Manual pages. make_man_page (docs/man) lays out each program's --help,
# which needs no display, with the page's hand-written sections
# (docs/man/NAME.sections): the test tables and keywords as roff rows, the
# suite's name and version in the footer. display-speed-suite(1) is written
# by hand. Every page is installed compressed (GZIP, which install.cmake
# requires), as Debian keeps them.

add_executable(make_man_page ${PROJECT_SOURCE_DIR}/docs/man/make_man_page.cpp
                             ${PROJECT_SOURCE_DIR}/docs/man/help_roff.cpp)
# The date of the build, or of SOURCE_DATE_EPOCH where it is set, so a
# package built twice holds the same pages.
string(TIMESTAMP suite_man_date "%Y-%m-%d" UTC)
set(suite_man_dir ${CMAKE_BINARY_DIR}/man)
set(suite_man_pages)

# suite_man_page(PROGRAM [--subcommands]): man/PROGRAM.1 and PROGRAM.1.gz.
function(suite_man_page program)
  set(page ${suite_man_dir}/${program}.1)
  set(sections ${PROJECT_SOURCE_DIR}/docs/man/${program}.sections)
  add_custom_command(OUTPUT ${page} ${page}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${suite_man_dir}
                     COMMAND $<TARGET_FILE:make_man_page> $<TARGET_FILE:${program}> ${program} ${sections} ${suite_man_date}
                             "display-speed-suite ${PROJECT_VERSION}" "Display Speed Suite" ${page} ${ARGN}
                     COMMAND ${GZIP} -9nkf ${page}
                     DEPENDS make_man_page ${program} ${sections}
                     COMMENT "Manual page ${program}.1")
  set(suite_man_pages ${suite_man_pages} ${page}.gz PARENT_SCOPE)
endfunction()

foreach(program pencaster flitterdeck trellisor rasterhold)
  suite_man_page(${program})
endforeach()
if(TARGET logbook)
  suite_man_page(logbook --subcommands)
endif()
set(suite_hand_page ${PROJECT_SOURCE_DIR}/docs/man/display-speed-suite.1)
if(EXISTS ${suite_hand_page})
  add_custom_command(OUTPUT ${suite_man_dir}/display-speed-suite.1.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${suite_man_dir}
                     COMMAND ${CMAKE_COMMAND} -E copy ${suite_hand_page} ${suite_man_dir}/display-speed-suite.1
                     COMMAND ${GZIP} -9nf ${suite_man_dir}/display-speed-suite.1
                     DEPENDS ${suite_hand_page}
                     COMMENT "Manual page display-speed-suite.1")
  list(APPEND suite_man_pages ${suite_man_dir}/display-speed-suite.1.gz)
endif()

add_custom_target(man_pages ALL DEPENDS ${suite_man_pages})
install(FILES ${suite_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(SUITE_BUILD_TESTS)
  add_executable(man_page_tests ${PROJECT_SOURCE_DIR}/docs/man/tests/help_roff_test.cpp
                                ${PROJECT_SOURCE_DIR}/docs/man/help_roff.cpp)
  target_include_directories(man_page_tests PRIVATE ${PROJECT_SOURCE_DIR}/docs/man)
  target_link_libraries(man_page_tests PRIVATE GTest::gtest_main)
  gtest_discover_tests(man_page_tests PROPERTIES LABELS unit)
  set_property(GLOBAL APPEND PROPERTY SUITE_UNIT_TESTS man_page_tests)
endif()
