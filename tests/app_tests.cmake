# Window tests: Qt Test on the offscreen platform, so nothing needs a display or a person.
if(TARGET tessarow_app)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  foreach(name app_window_test app_results_test app_shell_test app_jobs_test app_rows_test app_history_test
      app_visible_state_test
      app_project_test app_guard_test app_modes_test app_keys_test app_looks_test app_settings_test
      app_plot_test app_statistics_test app_categories_test app_languages_test app_annotation_test
      app_levels_test app_token_query_test)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE tessarow_app Qt6::Test PkgConfig::ICU)
    target_compile_definitions(${name} PRIVATE TESSAROW_EXE="$<TARGET_FILE:tessarow>"
      TESSAROW_SOURCE="${PROJECT_SOURCE_DIR}" TESSAROW_CORPORA="${CMAKE_SOURCE_DIR}/../shared/corpora")
    add_dependencies(${name} tessarow)
    # One test per test function, as the engine's suites have one per case, so that CTest counts a
    # function that skips as skipped.
    set(functions ${CMAKE_CURRENT_BINARY_DIR}/${name}_functions.cmake)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> -DNAME=${name} -DOUT=${functions}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/qt_functions/list_functions.cmake
      VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${functions})
  endforeach()
endif()

# A worker that sends damaged progress records before its answer, for the jobs test.
if(TARGET tessarow_app)
  add_executable(damaged_progress_worker ${CMAKE_CURRENT_SOURCE_DIR}/damaged_progress_worker.cpp)
  target_link_libraries(damaged_progress_worker PRIVATE tessarow_worker)
  target_compile_definitions(app_jobs_test PRIVATE DAMAGED_PROGRESS_WORKER="$<TARGET_FILE:damaged_progress_worker>")
  add_dependencies(app_jobs_test damaged_progress_worker)
endif()
