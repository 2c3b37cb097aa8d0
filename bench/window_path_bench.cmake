add_executable(window_path_bench ${CMAKE_CURRENT_SOURCE_DIR}/window_path_bench.cpp)
target_link_libraries(window_path_bench PRIVATE tessarow_worker)
# With the window built, the bench also drives the real window through its commands.
if(TARGET tessarow_app)
  target_link_libraries(window_path_bench PRIVATE tessarow_app)
  target_compile_definitions(window_path_bench PRIVATE WINDOW_PATH_BENCH_WINDOW=1)
endif()
