# The bare job of a literal search, a baseline for bench/run only (no engine code in it).
add_executable(search_baseline ${CMAKE_CURRENT_LIST_DIR}/search_baseline.cpp)
target_link_libraries(search_baseline PRIVATE pthread)
