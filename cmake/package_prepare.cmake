# Run by cpack on the files it is about to pack, before it splits off the
# debug symbols: takes the compilers' version notes (.comment) out of every
# program, as Debian's own packages have them; they say nothing at run time.
file(GLOB_RECURSE suite_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS suite_staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(COMMAND "${CPACK_SUITE_OBJCOPY}" --remove-section=.comment "${path}"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy cannot take .comment out of ${path}: ${error}")
  endif()
endforeach()
