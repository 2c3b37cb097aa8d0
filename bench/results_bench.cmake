# Showing and sorting a million rows in the results table.
if(TARGET tessarow_app)
  add_executable(results_bench ${CMAKE_CURRENT_LIST_DIR}/results_bench.cpp)
  target_link_libraries(results_bench PRIVATE tessarow_app benchmark::benchmark)
endif()
