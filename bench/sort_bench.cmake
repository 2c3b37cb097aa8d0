# Sorting a concordance of three million lines in the results table.
if(TARGET tessarow_app)
  add_executable(sort_bench ${CMAKE_CURRENT_LIST_DIR}/sort_bench.cpp)
  target_link_libraries(sort_bench PRIVATE tessarow_app benchmark::benchmark)
  target_compile_definitions(sort_bench PRIVATE TESSAROW_CORPORA="${PROJECT_SOURCE_DIR}/../shared/corpora")
endif()
