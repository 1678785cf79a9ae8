# Tests of the Windows adapter's own code, run under Wine (wine_session.sh sets it up).

# Unit tests of its parts that need no WebView2 runtime: among them the WebView2 glue,
# driven through fakes of the SDK's interfaces, and the window.
file(GLOB LINDVOR_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
add_executable(lindvor_win32_tests ${LINDVOR_WIN32_TEST_SOURCES})
target_compile_definitions(lindvor_win32_tests PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
target_include_directories(lindvor_win32_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(lindvor_win32_tests PRIVATE lindvor_shell_win32 lindvor_host_lib lindvor_config lindvor_brotli_encoder
                                                  GTest::gtest_main lindvor_warnings)
# build_and_run calls the WebView2 loader, which must lie beside the program.
add_custom_command(TARGET lindvor_win32_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:lindvor_webview2> $<TARGET_FILE_DIR:lindvor_win32_tests>
  VERBATIM)
lindvor_add_gtests(lindvor_win32_tests 1)

# The dialogs and the single-instance claim, driven as a user would. The driver carries
# the product's resources, whose manifest selects Common Controls 6 for task dialogs.
add_executable(lindvor_dialog_driver dialog_driver.cpp ${LINDVOR_RESOURCE_OBJECT})
add_dependencies(lindvor_dialog_driver lindvor_windows_resources)
target_compile_definitions(lindvor_dialog_driver PRIVATE UNICODE _UNICODE)
target_link_options(lindvor_dialog_driver PRIVATE -municode)
target_link_libraries(lindvor_dialog_driver PRIVATE lindvor_shell_win32 lindvor_warnings)
add_test(NAME win32_dialogs.driven_as_a_user_would
  COMMAND ${LINDVOR_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/dialogs_test.py
          ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lindvor_dialog_driver>)
set_tests_properties(win32_dialogs.driven_as_a_user_would PROPERTIES TIMEOUT 600 RUN_SERIAL ON)
