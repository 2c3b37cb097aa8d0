# The engine's folder tree is its map of layers; these keep the map true.
add_test(NAME Layering.EngineIncludesOnlyLowerLayers
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${PROJECT_SOURCE_DIR}/engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
# The check itself must catch an include that points up.
add_test(NAME Layering.CheckRefusesAnUpwardInclude
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/layering/wrong_engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
set_tests_properties(Layering.CheckRefusesAnUpwardInclude PROPERTIES
  PASS_REGULAR_EXPRESSION "engine/text/reader.h \\(layer text\\) includes engine/analysis/summary.h from the higher layer analysis")
# The window's map of parts, and the worker and the command line below the window.
add_test(NAME Layering.WindowPartsIncludeOnlyWhatTheMapPutsBelowThem
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_app_parts.cmake)
add_test(NAME Layering.CheckRefusesAPartThatReachesAnother
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/layering/wrong_app -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_app_parts.cmake)
set_tests_properties(Layering.CheckRefusesAPartThatReachesAnother PROPERTIES
  PASS_REGULAR_EXPRESSION "app/worker/exchange.h includes app/results.h.*cli/main.cpp includes app/shell_paths.h.*app/results.h \\(leaf\\) includes app/window.h.*app/settings_panel.cpp \\(part settings_panel\\) includes app/corpus_panel.h of the part corpus_panel")
# Nor may the files layer include the analyses beside it.
add_test(NAME Layering.CheckRefusesASiblingInclude
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/layering/wrong_engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
set_tests_properties(Layering.CheckRefusesASiblingInclude PROPERTIES
  PASS_REGULAR_EXPRESSION "engine/files/export_note.h \\(layer files\\) includes engine/analysis/summary.h from the sibling layer analysis")
