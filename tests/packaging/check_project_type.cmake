# Fails unless a MIME database that holds the package's file type of corpus projects knows the
# projects tessarow-cli saves as that type: under the project extension, and under any other name
# (".json", none at all) by their first bytes, with or without a byte-order mark; and unless a JSON
# file that is no project stays plain JSON.
#   cmake -DCLI=tessarow-cli -DTYPES=org.….xml -DMIME=application/… -DSUFFIX=tessarow -DWORK=dir
#         -P check_project_type.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/mime/packages)
file(COPY ${TYPES} DESTINATION ${WORK}/mime/packages)
execute_process(COMMAND update-mime-database ${WORK}/mime RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "update-mime-database refused the file type: ${err}")
endif()

file(WRITE ${WORK}/text.txt "A short text about freedom.\n")
foreach(name corpus.${SUFFIX} corpus.json corpus)
  execute_process(COMMAND ${CLI} list --save-project ${WORK}/${name} ${WORK}/text.txt
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tessarow-cli could not save ${name}: ${err}")
  endif()
endforeach()
string(ASCII 239 187 191 mark)
file(READ ${WORK}/corpus.json saved)
file(WRITE ${WORK}/marked.json "${mark}${saved}")
file(WRITE ${WORK}/other.json "{\"format\": \"Mirelda Tessarow 1\", \"version\": 1}")

set(wrong "")
foreach(pair corpus.${SUFFIX}=${MIME} corpus.json=${MIME} corpus=${MIME} marked.json=${MIME}
             other.json=application/json)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK} XDG_DATA_DIRS=${WORK}:/usr/share
                          gio info -a standard::content-type ${WORK}/${name}
                  OUTPUT_VARIABLE info RESULT_VARIABLE status ERROR_VARIABLE err)
  string(REGEX MATCH "standard::content-type: ([^\n]*)" found "${info}")
  if(NOT status EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL expected)
    list(APPEND wrong "${name} is \"${CMAKE_MATCH_1}\" instead of ${expected} ${err}")
  endif()
endforeach()
if(wrong)
  list(JOIN wrong "; " wrong)
  message(FATAL_ERROR "Wrong file types: ${wrong}")
endif()
