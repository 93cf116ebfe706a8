# The 32-bit Windows tree (cmake/toolchain-mingw32.cmake): GoogleTest from
# Debian's sources, libavcodec from Debian's FFmpeg source package, and the
# Wine prefix the tests run in.

# GoogleTest, compiled for mingw from /usr/src/googletest.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# It defines the GTest:: names itself.

# libavcodec + libavutil, built once into the tree and kept; rebuilt when the
# Debian source version (that of the Linux libavcodec-dev) changes.
set(QUELLORY_FFMPEG_DIR ${CMAKE_BINARY_DIR}/ffmpeg)
execute_process(
  COMMAND sh -c "dpkg-query -W -f='\${source:Version}' libavcodec-dev:$(dpkg --print-architecture)"
  OUTPUT_VARIABLE ffmpeg_version ERROR_QUIET)
if(NOT ffmpeg_version)
  message(FATAL_ERROR "libavcodec-dev is not installed: run tools/bootstrap")
endif()
# Written only when it changes, so its time stamp tells the build when to rebuild.
file(CONFIGURE OUTPUT ${QUELLORY_FFMPEG_DIR}/wanted-version CONTENT "${ffmpeg_version}\n")
set(ffmpeg_libs ${QUELLORY_FFMPEG_DIR}/install/lib/libavcodec.a ${QUELLORY_FFMPEG_DIR}/install/lib/libavutil.a)
include(ProcessorCount)
ProcessorCount(cores)
set(QUELLORY_FFMPEG_JOBS ${cores} CACHE STRING "Parallel jobs of FFmpeg's make")
add_custom_command(
  OUTPUT ${QUELLORY_FFMPEG_DIR}/built.stamp
  BYPRODUCTS ${ffmpeg_libs}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/build-ffmpeg-win32 ${QUELLORY_FFMPEG_DIR} ${ffmpeg_version} ${QUELLORY_FFMPEG_JOBS}
  COMMAND ${CMAKE_COMMAND} -E touch ${QUELLORY_FFMPEG_DIR}/built.stamp
  DEPENDS ${QUELLORY_FFMPEG_DIR}/wanted-version ${PROJECT_SOURCE_DIR}/tools/build-ffmpeg-win32
  COMMENT "libavcodec for Windows from Debian's FFmpeg ${ffmpeg_version} source"
  USES_TERMINAL)
add_custom_target(ffmpeg_win32 DEPENDS ${QUELLORY_FFMPEG_DIR}/built.stamp)
file(MAKE_DIRECTORY ${QUELLORY_FFMPEG_DIR}/install/include)
add_library(quellory_win32_libavcodec INTERFACE)
target_include_directories(quellory_win32_libavcodec SYSTEM INTERFACE ${QUELLORY_FFMPEG_DIR}/install/include)
target_link_libraries(quellory_win32_libavcodec INTERFACE ${ffmpeg_libs} m atomic bcrypt)
add_dependencies(quellory_win32_libavcodec ffmpeg_win32)

# Every test program runs under Wine in one prefix inside the tree.
set(QUELLORY_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${QUELLORY_WINEPREFIX})

# quellory_add_wine_test(<name> COMMAND ...): a test in the Wine fixture:
# it starts after the prefix is ready and the server stops after it.
function(quellory_add_wine_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300)
endfunction()
