# Runs a data generator into a scratch folder and checks that each named
# file of trellisor/data is exactly its output.
#   -DGENERATOR=program -DARGS=arguments -DOUT=scratch folder -DEXPECTED=data folder -DFILES=a;b;...
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
separate_arguments(args UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${GENERATOR} ${args} WORKING_DIRECTORY ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${status}")
endif()
foreach(f ${FILES})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${EXPECTED}/${f} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "data/${f} is not the generator's output; run ${GENERATOR} ${ARGS} in trellisor/data")
  endif()
endforeach()
