# navigator.exe: the same forms over the Win32 bodies, a GUI-subsystem
# program linked statically, importing only system DLLs and tracekit.dll.
# The wide forms of the system's names (IDC_ARROW, ...), as in any Windows
# program of today; the "A" calls the launcher makes are named as such.
target_compile_definitions(navigator_platform PUBLIC UNICODE _UNICODE)
target_link_libraries(navigator_platform PUBLIC advapi32 shell32 user32)
target_link_libraries(navigator_framework PUBLIC gdi32 ole32 uuid windowscodecs)

add_executable(navigator WIN32 navigator_main.cpp)
target_link_libraries(navigator PRIVATE navigator_core)
set_target_properties(navigator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NAVIGATOR_DIR})
# It sizes and draws itself at its monitor's DPI, so its manifest says so.
quellory_windows_resources(navigator DESCRIPTION "Quellory Navigator" GUI)

# The skin, drawn by the same generator as on Linux, built for this machine
# (cmake/QuelloryWindowsResources.cmake).
add_custom_command(
  OUTPUT ${skin_window_files} ${skin_button_files}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${QUELLORY_MAKE_SKIN} ${NAVIGATOR_SKIN_DIR}
  DEPENDS make_skin_native ${QUELLORY_MAKE_SKIN}
  COMMENT "Drawing the navigator skin"
  VERBATIM)
add_custom_target(navigator_skin ALL DEPENDS ${skin_window_files} ${skin_button_files})
add_dependencies(navigator navigator_skin)

# The program folder: navigator.exe, its two files and the skin at both
# sizes (the launcher draws itself at twice the size from 144 DPI).
quellory_program_folder(TARGETS navigator)
# The two settings files with CR LF, as Windows editors keep them.
quellory_program_folder(TEXT ${CMAKE_CURRENT_SOURCE_DIR}/data/Sys.dat)
quellory_program_folder(TEXT ${CMAKE_CURRENT_SOURCE_DIR}/data/DownLoad.ini)
quellory_program_folder(FILES ${skin_window_files} DESTINATION NaviSkin)
quellory_program_folder(FILES ${skin_button_files} DESTINATION NaviSkin/Buttons)

if(BUILD_TESTING)
  include(navigator_win32_tests.cmake)
endif()
