# Shared build helpers: plugins, tests and the sanitizer environment.

# Platform services have one declaration and a body per platform, in files
# named <service>_posix.cpp and <service>_win32.cpp.
if(WIN32)
  set(QUELLORY_PLATFORM win32)
else()
  set(QUELLORY_PLATFORM posix)
endif()

set(QUELLORY_PLUGIN_DIR ${CMAKE_BINARY_DIR}/plugins)
set(QUELLORY_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quellory)
set(QUELLORY_INSTALL_PLUGINDIR ${QUELLORY_INSTALL_LIBDIR}/plugins)
# The launcher's program folder (architecture-independent path, as Debian
# keeps a program's private files).
set(QUELLORY_INSTALL_NAVIGATORDIR lib/quellory/navigator)

# Environment for every test: sanitizers stop at the first report, and
# nothing depends on the caller's display or log settings.
set(QUELLORY_TEST_ENV
  "ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1"
  "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
  "QT_QPA_PLATFORM=offscreen")

# quellory_add_plugin(<name> DESCRIPTION <text> SOURCES ... [LIBRARIES ...])
# A dlopen-able module <name>.so in <build>/plugins that exports only the
# two table functions and finds libtracekit.so.0 in ../lib (build tree) or
# two folders up (installed).
# On Windows <name>.dll in <build>/plugins, its exports named by a .def file
# and the DESCRIPTION its version resource's FileDescription.
function(quellory_add_plugin name)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES;LIBRARIES" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quellory_plugin_interface ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY QUELLORY_PLUGINS ${name})
  if(WIN32)
    quellory_win32_exports(${name} ${PROJECT_SOURCE_DIR}/plugin_interface/plugin_exports.def)
    quellory_windows_resources(${name} DESCRIPTION "${ARG_DESCRIPTION}")
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${QUELLORY_PLUGIN_DIR})
    quellory_program_folder(TARGETS ${name} DESTINATION plugins)
    return()
  endif()
  set(script ${PROJECT_SOURCE_DIR}/plugin_interface/plugin_exports.map)
  target_link_options(${name} PRIVATE
    -Wl,--version-script=${script} -Wl,--no-undefined -Wl,--enable-new-dtags)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${QUELLORY_PLUGIN_DIR}
    LINK_DEPENDS ${script}
    # One RUNPATH for both trees: build/plugins -> build/lib, and
    # <libdir>/quellory/plugins -> <libdir> when installed.
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "\$ORIGIN/../lib;\$ORIGIN/../..")
  install(TARGETS ${name} LIBRARY DESTINATION ${QUELLORY_INSTALL_PLUGINDIR} COMPONENT convhost)
  quellory_install_system_runpath(${name} ${QUELLORY_INSTALL_PLUGINDIR} convhost)
endfunction()

# quellory_install_system_runpath(<target> <destination> <component>)
# Installed under /usr the suite takes the system layout: libtracekit.so.0
# is on the loader's own path, so the installed copy loses the RUNPATH that
# a tree under any other prefix needs to find it.
function(quellory_install_system_runpath target destination component)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}/usr/${destination}/$<TARGET_FILE_NAME:${target}>\")
    endif()" COMPONENT ${component})
endfunction()

# quellory_add_test(<name> SOURCES ... [LIBRARIES ...] [ENVIRONMENT ...] [LABELS ...])
# A GoogleTest program, run by CTest as one test.
function(quellory_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} quellory_test_support GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${QUELLORY_TEST_ENV};${ARG_ENVIRONMENT}"
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT})
  if(WIN32)
    # Beside tracekit.dll, which a Windows program finds in its own folder.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
  endif()
endfunction()

# quellory_add_exports_test(<target> <symbol>...)
# A test that the target's shared object exports exactly these symbols.
function(quellory_add_exports_test target)
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> "-DEXPECTED=${ARGN}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
endfunction()

# quellory_win32_exports(<target> <def file>)
# The DLL exports exactly what the .def file lists, by the undecorated names
# (stdcall's @N is cut off); its import library keeps the decorated names,
# so that callers compiled against the header link.
function(quellory_win32_exports target def)
  target_sources(${target} PRIVATE ${def})
  target_link_options(${target} PRIVATE -Wl,--kill-at)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_DLLTOOL} -k -d ${def} -D $<TARGET_FILE_NAME:${target}> -l $<TARGET_LINKER_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

# quellory_add_xvfb_test(<name> <target> [SCREEN WxHxD] [ENVIRONMENT ...] [TIMEOUT s])
# Runs a Qt test program on a private X server (the xcb platform) of
# SCREEN, 1280x800x24 unless given, with a runtime folder of its own;
# skipped where Xvfb is missing. The session bus library's own leaks are
# suppressed, never our code's.
function(quellory_add_xvfb_test name target)
  cmake_parse_arguments(ARG "" "SCREEN;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SCREEN)
    set(ARG_SCREEN 1280x800x24)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/navigator/run_under_xvfb.sh $<TARGET_FILE:${target}>)
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/runtime/${name})
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(env ${QUELLORY_TEST_ENV})
  list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${env};QT_QPA_PLATFORM=xcb;XVFB_SCREEN=${ARG_SCREEN};XDG_RUNTIME_DIR=${runtime};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/navigator/lsan.supp:print_suppressions=0;${ARG_ENVIRONMENT}"
    SKIP_RETURN_CODE 77
    TIMEOUT ${ARG_TIMEOUT})
endfunction()
