# What telling progress costs: each measured job with and without a progress report, paired.
add_executable(progress_bench ${CMAKE_CURRENT_LIST_DIR}/progress_bench.cpp)
target_link_libraries(progress_bench PRIVATE tessarow_engine benchmark::benchmark)
