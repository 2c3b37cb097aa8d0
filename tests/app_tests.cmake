# Window tests: Qt Test on the offscreen platform, so nothing needs a display or a person.
if(TARGET tessarow_app)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  foreach(name app_window_test app_results_test app_shell_test app_jobs_test app_rows_test app_history_test
      app_project_test app_guard_test app_modes_test app_keys_test app_looks_test app_settings_test
      app_plot_test)
    add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE tessarow_app Qt6::Test PkgConfig::ICU)
    target_compile_definitions(${name} PRIVATE TESSAROW_EXE="$<TARGET_FILE:tessarow>"
      TESSAROW_SOURCE="${PROJECT_SOURCE_DIR}" TESSAROW_CORPORA="${CMAKE_SOURCE_DIR}/../shared/corpora")
    add_dependencies(${name} tessarow)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endif()
