# The manual page of tessarow-cli is made from its --help; this keeps the two saying the same.
if(TARGET tessarow_manual_pages)
  add_test(NAME Packaging.ManualPageCarriesTheHelp
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tessarow-cli> -DPAGE=${PROJECT_BINARY_DIR}/packaging/man/tessarow-cli.1
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_manual_page.cmake)
  # The check itself must catch a page that says less than the program.
  add_test(NAME Packaging.CheckRefusesAStaleManualPage
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tessarow-cli> -DPAGE=${CMAKE_CURRENT_SOURCE_DIR}/packaging/stale.1
            -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_manual_page.cmake)
  set_tests_properties(Packaging.CheckRefusesAStaleManualPage PROPERTIES
    PASS_REGULAR_EXPRESSION "The manual page lacks these words of --help:.*--regex")
endif()

# The file type of corpus projects and the desktop entry that opens them.
if(TARGET tessarow_manual_pages)
  add_test(NAME Packaging.ProjectFilesAreKnownByTheirType
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:tessarow-cli>
            -DTYPES=${PROJECT_BINARY_DIR}/packaging/mime/packages/${TESSAROW_APP_ID}.xml
            -DMIME=${TESSAROW_PROJECT_MIME} -DSUFFIX=${TESSAROW_PROJECT_SUFFIX}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/project_type -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_project_type.cmake)
  add_test(NAME Packaging.DesktopEntryOpensProjects
    COMMAND ${CMAKE_COMMAND} -DENTRY=${PROJECT_BINARY_DIR}/packaging/${TESSAROW_APP_ID}.desktop
            -DMIME=${TESSAROW_PROJECT_MIME} -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_desktop_entry.cmake)
endif()

# What the window reads beside its installed program: the guide, the notices and the built-in lists.
if(TARGET tessarow)
  add_test(NAME Packaging.InstallationCarriesTheGuideNoticesAndLists
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/installed_data -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/check_installed_data.cmake)
endif()
