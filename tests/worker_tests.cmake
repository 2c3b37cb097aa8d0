# The worker suite: codec, channel and exchange in-process, and a real worker child started from
# a small host program whose main does nothing but the program's own worker launch.
add_executable(worker_test_host ${CMAKE_CURRENT_SOURCE_DIR}/worker_test_host.cpp)
target_link_libraries(worker_test_host PRIVATE tessarow_worker)

file(GLOB WORKER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/worker_*_test.cpp)
add_executable(worker_tests ${WORKER_TEST_SOURCES} worker_support.cpp test_support.cpp)
target_link_libraries(worker_tests PRIVATE tessarow_worker GTest::gtest_main)
target_include_directories(worker_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(worker_tests PRIVATE
  TESSAROW_CORPORA="${CMAKE_SOURCE_DIR}/../shared/corpora"
  TESSAROW_WORKER_HOST="$<TARGET_FILE:worker_test_host>")
add_dependencies(worker_tests worker_test_host)
gtest_discover_tests(worker_tests DISCOVERY_TIMEOUT 60)
