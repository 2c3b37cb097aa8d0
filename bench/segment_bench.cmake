# Chinese word segmentation against the treebank sample's words, and its speed.
add_executable(tessarow-segment-bench ${CMAKE_CURRENT_LIST_DIR}/segment_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/measure.cpp)
target_link_libraries(tessarow-segment-bench PRIVATE tessarow_engine PkgConfig::LIBZIP)
