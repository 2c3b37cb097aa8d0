# Fails when a file of the window includes a part of it that the window's map puts beside or above
# it, or when the worker or the command line includes the window: the window's parts know nothing
# of each other, and only the window assembles them.
# Run as: cmake -DSOURCE_DIR=<folder holding app/ and cli/> -P check_app_parts.cmake
cmake_policy(SET CMP0054 NEW)  # "part" in a comparison is a word, not the list of that name
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Give the folder holding app/ and cli/ as -DSOURCE_DIR=...")
endif()

# The map, lowest first. Every file of app/ not named below is a leaf: plain records and free
# functions, widgets that hold no part's state, and the job threads. A leaf includes leaves only.
# The parts include leaves and their own files; the history includes the parts' states; the window
# assembles everything below it; the verification runs drive the window; the entry point starts
# one of them. Names are file names without their extension.
set(groups leaf part history window verification entry)
set(part tool_navigation settings_panel corpus_panel results_view results_operations results_categories results_levels
    job_runner)
set(history snapshot history)
set(window window window_commands window_layout window_project window_settings)
set(verification gui_smoke integration_smoke smoke_fixtures)
set(entry main)
# A part may be written in several files; each names the part it belongs to.
set(part_of_results_operations results_view)
set(part_of_results_categories results_view)
set(part_of_results_levels results_view)

function(place_of stem out_group out_part)
  set(group leaf)
  foreach(g part history window verification entry)
    list(FIND ${g} ${stem} at)
    if(NOT at EQUAL -1)
      set(group ${g})
    endif()
  endforeach()
  set(owner ${stem})
  if(DEFINED part_of_${stem})
    set(owner ${part_of_${stem}})
  endif()
  set(${out_group} ${group} PARENT_SCOPE)
  set(${out_part} ${owner} PARENT_SCOPE)
endfunction()

function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(targets "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
    list(APPEND targets ${target})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

set(faults "")

# The worker and the command line stand below the window.
file(GLOB_RECURSE below RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/worker/*.h ${SOURCE_DIR}/app/worker/*.cpp
     ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp)
foreach(source ${below})
  includes_of(${SOURCE_DIR}/${source} targets)
  foreach(target ${targets})
    if(source MATCHES "^cli/" AND target MATCHES "^app/")
      list(APPEND faults "${source} includes ${target}: the command line uses the engine only.")
    elseif(target MATCHES "^app/" AND NOT target MATCHES "^app/worker/")
      list(APPEND faults "${source} includes ${target}: the window is above the worker.")
    endif()
  endforeach()
endforeach()

# The window's own files.
file(GLOB app_sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
foreach(source ${app_sources})
  get_filename_component(stem ${source} NAME_WE)
  place_of(${stem} group owner)
  list(FIND groups ${group} own)
  includes_of(${SOURCE_DIR}/${source} targets)
  foreach(target ${targets})
    if(NOT target MATCHES "^app/[a-z_]+\\.h$")
      continue()  # the engine, the worker, or a generated file
    endif()
    get_filename_component(their_stem ${target} NAME_WE)
    place_of(${their_stem} their_group their_owner)
    list(FIND groups ${their_group} theirs)
    if(theirs GREATER own)
      list(APPEND faults "${source} (${group}) includes ${target}, which stands above it (${their_group}).")
    elseif(theirs EQUAL own AND group STREQUAL "part" AND NOT their_owner STREQUAL owner)
      list(APPEND faults "${source} (part ${owner}) includes ${target} of the part ${their_owner}: parts meet only in the window.")
    endif()
  endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/report_faults.cmake)
report_faults("${faults}" "The window's map is broken"
  "The window's files include only what its map puts below them; the worker and the command line include none of it.")
