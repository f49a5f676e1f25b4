# Runs decode-image on a small GIF it writes itself and on a text file.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
# A 2 x 1 GIF with two frames.
string(CONCAT hex "47494638396102000100800000000000ffffff"
  "21f90404000000002c00000000020001000002020c0a00"
  "21f90404000000002c0000000002000100000202440a003b")
set(gif ${DIR}/two.gif)
string(LENGTH ${hex} length)
math(EXPR last "${length} - 2")
set(bytes "")
foreach(i RANGE 0 ${last} 2)
  string(SUBSTRING ${hex} ${i} 2 byte)
  string(APPEND bytes "\\x${byte}")
endforeach()
execute_process(COMMAND printf ${bytes} OUTPUT_FILE ${gif})

execute_process(COMMAND ${TOOL} --frames ${gif} ${DIR}/out.png RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS ${DIR}/out-1.png OR NOT EXISTS ${DIR}/out-2.png OR EXISTS ${DIR}/out-3.png)
  message(FATAL_ERROR "--frames: exit ${result}, ${error}")
endif()
execute_process(COMMAND ${TOOL} ${gif} ${DIR}/first.png RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${DIR}/first.png)
  message(FATAL_ERROR "first frame: exit ${result}")
endif()
execute_process(COMMAND ${TOOL} ${INPUT} ${DIR}/text.png RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 1 OR NOT error MATCHES "error -1" OR EXISTS ${DIR}/text.png)
  message(FATAL_ERROR "text file: exit ${result}, '${error}'")
endif()
