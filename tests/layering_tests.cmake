# The engine's folder tree is its map of layers; these keep the map true.
add_test(NAME Layering.EngineIncludesOnlyLowerLayers
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${PROJECT_SOURCE_DIR}/engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
# The check itself must catch an include that points up.
add_test(NAME Layering.CheckRefusesAnUpwardInclude
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/layering/wrong_engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
set_tests_properties(Layering.CheckRefusesAnUpwardInclude PROPERTIES
  PASS_REGULAR_EXPRESSION "engine/text/reader.h \\(layer text\\) includes engine/analysis/summary.h from the higher layer analysis")
# Nor may the files layer include the analyses beside it.
add_test(NAME Layering.CheckRefusesASiblingInclude
  COMMAND ${CMAKE_COMMAND} -DENGINE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/layering/wrong_engine -P ${CMAKE_CURRENT_SOURCE_DIR}/layering/check_layers.cmake)
set_tests_properties(Layering.CheckRefusesASiblingInclude PROPERTIES
  PASS_REGULAR_EXPRESSION "engine/files/export_note.h \\(layer files\\) includes engine/analysis/summary.h from the sibling layer analysis")
