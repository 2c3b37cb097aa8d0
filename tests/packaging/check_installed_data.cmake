# Fails unless an installation of the build carries the data the window reads beside its program:
# the user guide, the notices it links to and the vocabulary lists of "Load Built-in Lists", each
# list the same bytes as in the sources. The Debian package is this installation under /usr.
#   cmake -DBUILD=build-folder -DSOURCE=source-folder -DWORK=scratch-folder -P check_installed_data.cmake
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK} RESULT_VARIABLE status
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The build could not be installed: ${err}")
endif()
set(data ${WORK}/share/tessarow)
foreach(file HELP.html THIRD_PARTY_NOTICES/Word-lists.txt)
  if(NOT EXISTS ${data}/${file})
    message(FATAL_ERROR "The installation lacks ${file}.")
  endif()
endforeach()
file(GLOB lists RELATIVE ${SOURCE}/resources/levels ${SOURCE}/resources/levels/*.txt)
list(LENGTH lists count)
if(count LESS 8)
  message(FATAL_ERROR "The sources hold ${count} vocabulary lists, not the eight that ship.")
endif()
foreach(list ${lists})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SOURCE}/resources/levels/${list}" "${data}/levels/${list}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "The installed vocabulary list \"${list}\" is missing or differs from its source.")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
