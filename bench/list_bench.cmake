# Micro-benchmarks of the counting hot path and the hash maps it was chosen against.
add_executable(list_bench ${CMAKE_CURRENT_LIST_DIR}/list_bench.cpp)
target_link_libraries(list_bench PRIVATE tessarow_engine benchmark::benchmark PkgConfig::LIBZIP)
target_compile_definitions(list_bench PRIVATE TESSAROW_CORPORA="${CMAKE_SOURCE_DIR}/../shared/corpora")
