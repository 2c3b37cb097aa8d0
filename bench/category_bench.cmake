# Looking up, counting and sorting the line categories of a concordance of a million lines.
add_executable(category_bench ${CMAKE_CURRENT_LIST_DIR}/category_bench.cpp)
target_link_libraries(category_bench PRIVATE tessarow_engine benchmark::benchmark)
target_compile_definitions(category_bench PRIVATE TESSAROW_CORPORA="${PROJECT_SOURCE_DIR}/../shared/corpora")
