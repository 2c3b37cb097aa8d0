# Fails when a file of the engine includes a layer above its own, or anything outside the engine's
# layers, so that the folder tree stays a true map of what depends on what.
# Run as: cmake -DENGINE_DIR=<engine folder> -P check_layers.cmake
if(NOT ENGINE_DIR)
  message(FATAL_ERROR "Give the engine folder as -DENGINE_DIR=...")
endif()

# Lowest first: a layer may include itself and the layers before it.
set(layers records text counting analysis files)

set(faults "")
file(GLOB top RELATIVE ${ENGINE_DIR} ${ENGINE_DIR}/*)
foreach(entry ${top})
  if(IS_DIRECTORY ${ENGINE_DIR}/${entry})
    list(FIND layers ${entry} known)
    if(known EQUAL -1)
      list(APPEND faults "engine/${entry}/ is not one of the layers (${layers}).")
    endif()
  elseif(NOT entry STREQUAL "tessarow.h" AND NOT entry STREQUAL "CMakeLists.txt")
    list(APPEND faults "engine/${entry} belongs in a layer folder; only the chief header stays on top.")
  endif()
endforeach()

foreach(layer ${layers})
  list(FIND layers ${layer} own)
  file(GLOB_RECURSE sources RELATIVE ${ENGINE_DIR} ${ENGINE_DIR}/${layer}/*.h ${ENGINE_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${ENGINE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
      if(target MATCHES "^engine/([a-z_]+)/")
        list(FIND layers ${CMAKE_MATCH_1} theirs)
        if(theirs EQUAL -1)
          list(APPEND faults "engine/${source} includes ${target}, which is in no layer.")
        elseif(theirs GREATER own)
          list(APPEND faults "engine/${source} (layer ${layer}) includes ${target} from the higher layer ${CMAKE_MATCH_1}.")
        endif()
      else()
        list(APPEND faults "engine/${source} includes \"${target}\"; engine files include engine headers by their layer path.")
      endif()
    endforeach()
  endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/report_faults.cmake)
report_faults("${faults}" "The engine breaks its layering"
  "The engine's layers include only themselves and the layers beneath them.")
