# Tests of the Win32 bodies that need no display, under Wine. The registry
# values they read are written first by Wine's reg and regedit, under a key
# of their own.
set(too_long_value ${CMAKE_CURRENT_BINARY_DIR}/too-long-value.reg)
string(REPEAT "a" 70000 long_path)
file(CONFIGURE OUTPUT ${too_long_value} CONTENT
  "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SoftWare\\QuelloryTest\\116]\r\n\"ExePath\"=\"C:\\\\${long_path}\"\r\n")
set(wine_run ${PROJECT_SOURCE_DIR}/tools/wine-run ${QUELLORY_WINEPREFIX})
set(test_key "HKLM\\SoftWare\\QuelloryTest")
add_test(NAME navigator_win32_registry_values
  COMMAND sh -c "\"$0\" \"$1\" reg delete '${test_key}' /f >/dev/null 2>&1;
    \"$0\" \"$1\" reg add '${test_key}\\113' /v ExePath /t REG_SZ /d 'C:\\windows\\notepad.exe' /f &&
    \"$0\" \"$1\" reg add '${test_key}\\114' /v ExePath /t REG_DWORD /d 7 /f &&
    \"$0\" \"$1\" reg add '${test_key}\\115' /v Other /t REG_SZ /d x /f &&
    \"$0\" \"$1\" regedit /S \"$2\""
    ${wine_run} Z:${too_long_value})
set_tests_properties(navigator_win32_registry_values PROPERTIES
  FIXTURES_REQUIRED wine FIXTURES_SETUP navigator_registry TIMEOUT 120)

quellory_add_test(navigator_win32_tests
  SOURCES
    framework/picture_file_win32_test.cpp
    framework/picture_test.cpp
    win32_test_pictures.h
    platform/named_lock_win32_test.cpp
    platform/profile_ini_win32_test.cpp
    platform/registry_win32_test.cpp
    platform/shell_open_win32_test.cpp
    startup_win32_test.cpp
  LIBRARIES navigator_core)
set_property(TEST navigator_win32_tests APPEND PROPERTY FIXTURES_REQUIRED navigator_registry)

# Tests of the Win32 bodies that need windows, and so a display: the
# on-screen tests run them (tests/windows/screen/), beside tracekit.dll.
add_executable(navigator_window_win32_tests dpi_change_win32_test.cpp)
target_link_libraries(navigator_window_win32_tests PRIVATE navigator_core GTest::gtest_main)
set_target_properties(navigator_window_win32_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
