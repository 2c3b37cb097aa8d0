# Fails unless the desktop entry is valid and offers the program for corpus projects, texts and
# archives, handing it the files (so a double-click in a file manager opens them).
#   cmake -DENTRY=org.….desktop -DMIME=application/… -P check_desktop_entry.cmake
execute_process(COMMAND desktop-file-validate ${ENTRY} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR out MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate refused ${ENTRY}: ${out}${err}")
endif()
file(READ ${ENTRY} entry)
string(REGEX MATCH "\nMimeType=[^\n]*" types "${entry}")
string(REGEX MATCH "\nExec=[^\n]*" exec "${entry}")
foreach(type ${MIME} text/plain application/zip)
  string(FIND "${types}" "${type};" at)
  if(at LESS 0)
    message(FATAL_ERROR "The desktop entry does not offer the program for ${type}: ${types}")
  endif()
endforeach()
if(NOT exec MATCHES "%F")
  message(FATAL_ERROR "The desktop entry does not hand the program its files: ${exec}")
endif()
