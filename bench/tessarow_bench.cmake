# The benchmark program behind bench/run: times the engine's public operations over large corpora.
add_executable(tessarow-bench
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/measure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/operations.cpp ${CMAKE_CURRENT_LIST_DIR}/options.cpp)
target_link_libraries(tessarow-bench PRIVATE tessarow_engine)
