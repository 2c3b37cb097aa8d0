# The bare job of a frequency list, a baseline for bench/run: never part of the program.
add_executable(list_baseline ${CMAKE_CURRENT_LIST_DIR}/list_baseline.cpp)
target_link_libraries(list_baseline PRIVATE Threads::Threads)
