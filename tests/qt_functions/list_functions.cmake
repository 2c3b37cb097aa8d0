# Lists the test functions of one Qt Test program and writes a CTest file that adds each function
# as a test of its own, named PROGRAM.function, so that a function that skips (QSKIP, such as a
# test whose shared corpus is absent) counts as skipped rather than as a pass of its program.
# Run after each build of the program (the program itself names its functions):
#   cmake -DPROGRAM=path -DNAME=name -DOUT=file.cmake -P list_functions.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND "${PROGRAM}" -functions
  OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME} -functions failed (${status}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listed}")
set(content "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(function "${CMAKE_MATCH_1}")
    string(APPEND content "add_test([=[${NAME}.${function}]=] [==[${PROGRAM}]==] ${function})\n")
    # A function that skips prints "SKIP   :" and nothing that fails; one that fails never skips.
    string(APPEND content "set_tests_properties([=[${NAME}.${function}]=] PROPERTIES "
                          "ENVIRONMENT QT_QPA_PLATFORM=offscreen SKIP_REGULAR_EXPRESSION [=[SKIP   :]=])\n")
  endif()
endforeach()
if(content STREQUAL "")
  message(FATAL_ERROR "${NAME} lists no test functions")
endif()
file(WRITE "${OUT}" "${content}")
