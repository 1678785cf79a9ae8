# Tests of the Windows adapter's own code, run under Wine (wine_session.sh sets it up).

# Unit tests of its pure parts; listed when ctest runs, so that building needs no Wine.
file(GLOB LINDVOR_WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
add_executable(lindvor_win32_tests ${LINDVOR_WIN32_TEST_SOURCES})
target_link_libraries(lindvor_win32_tests PRIVATE lindvor_shell_win32 GTest::gtest_main lindvor_warnings)
gtest_discover_tests(lindvor_win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
