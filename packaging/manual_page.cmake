# Writes the manual page of tessarow-cli from the program's own --help (through help_to_man.awk):
#   cmake -DPROGRAM=tessarow-cli -DCONVERTER=help_to_man.awk -DPAGE=out/tessarow-cli.1
#         -DSUMMARY=... -DDATE=... -DSOURCE=... -P manual_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_FILE ${PAGE}.help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${status}), so its manual page cannot be made.")
endif()
execute_process(COMMAND awk -v name=tessarow-cli -v summary=${SUMMARY} -v date=${DATE} -v source=${SOURCE}
                        -f ${CONVERTER}
                INPUT_FILE ${PAGE}.help OUTPUT_FILE ${PAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The manual page of tessarow-cli could not be written (awk: ${status}).")
endif()
file(REMOVE ${PAGE}.help)
