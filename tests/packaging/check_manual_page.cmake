# Fails unless the manual page of tessarow-cli carries every word of the program's --help, in the
# page's spelling (options and the program's name with real minus signs), and both usage lines.
#   cmake -DPROGRAM=tessarow-cli -DPAGE=tessarow-cli.1 -P check_manual_page.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${status}")
endif()
file(READ ${PAGE} page)

string(REPLACE "Exit status:" "" words "${help}")  # a heading: the page's EXIT STATUS
string(REGEX MATCHALL "[^ \t\n;]+" words "${words}")
set(missing "")
foreach(word IN LISTS words)
  if(word MATCHES ":$")
    continue()  # headings become section names
  endif()
  # roff spells a backslash \e
  string(REPLACE "\\" "\\e" spelled "${word}")
  if(word MATCHES "^[(\"]?-" OR word STREQUAL "tessarow-cli")
    string(REPLACE "-" "\\-" spelled "${spelled}")
  endif()
  string(FIND "${page}" "${spelled}" at)
  if(at LESS 0)
    list(APPEND missing "${word}")
  endif()
endforeach()
if(missing)
  list(JOIN missing " " missing)
  message(FATAL_ERROR "The manual page lacks these words of --help: ${missing}")
endif()

foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS "\"EXIT STATUS\"" EXAMPLES)
  string(FIND "${page}" ".SH ${section}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "The manual page has no ${section} section.")
  endif()
endforeach()
string(REGEX MATCH "\\.SH SYNOPSIS\n[^\n]*\n\\.br\n[^\n]*\\\\-\\\\-project" synopsis "${page}")
if(NOT synopsis)
  message(FATAL_ERROR "The manual page's synopsis does not hold both usage lines.")
endif()
list(LENGTH words count)
message(STATUS "The manual page carries all ${count} words of --help.")
