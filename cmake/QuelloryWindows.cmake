# The 32-bit Windows tree (cmake/toolchain-mingw32.cmake): GoogleTest from
# Debian's sources, libavcodec from Debian's FFmpeg source package, and the
# Wine prefix the tests run in.

# GoogleTest, compiled for mingw from /usr/src/googletest.
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# It defines the GTest:: names itself.

# FFmpeg's libraries from Debian's FFmpeg source package, of the version of
# the Linux libavcodec-dev here, in two configurations: the AC-3 encoder
# alone for a52enc, and the host's demuxers, decoders and filters for
# convhost. tools/build-ffmpeg-win32 keeps each in a cache outside the tree,
# named after the version and the configuration, so another tree or a
# rerun finds it built.
execute_process(
  COMMAND sh -c "dpkg-query -W -f='\${source:Version}' libavcodec-dev:$(dpkg --print-architecture)"
  OUTPUT_VARIABLE ffmpeg_version ERROR_QUIET)
if(NOT ffmpeg_version)
  message(FATAL_ERROR "libavcodec-dev is not installed: run tools/bootstrap")
endif()
include(ProcessorCount)
ProcessorCount(cores)
set(QUELLORY_FFMPEG_JOBS ${cores} CACHE STRING "Parallel jobs of FFmpeg's make")
set(ffmpeg_script ${PROJECT_SOURCE_DIR}/tools/build-ffmpeg-win32)
# The cache folder's name depends on the script: a change to it configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ffmpeg_script})

# quellory_win32_ffmpeg(<target> <profile> LIBRARIES <lib>... SYSTEM <lib>...):
# an interface library of the profile's static libraries (in link order)
# and the system libraries they need. They are named by -L/-l, not as files, so that no
# clean of this tree removes what other trees share; a changed build has a
# new folder and so a new link line.
function(quellory_win32_ffmpeg target profile)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;SYSTEM" ${ARGN})
  execute_process(COMMAND ${ffmpeg_script} --dir ${profile} ${ffmpeg_version}
    OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  cmake_path(GET dir FILENAME key)
  set(stamp ${CMAKE_BINARY_DIR}/ffmpeg/${key}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${ffmpeg_script} ${profile} ${ffmpeg_version} ${QUELLORY_FFMPEG_JOBS}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${ffmpeg_script}
    COMMENT "FFmpeg (${profile}) for Windows from Debian's FFmpeg ${ffmpeg_version} source, unless cached"
    USES_TERMINAL)
  add_custom_target(${target}_build DEPENDS ${stamp})
  list(TRANSFORM ARG_LIBRARIES PREPEND -l OUTPUT_VARIABLE libs)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${dir}/include)
  target_link_libraries(${target} INTERFACE -L${dir}/lib ${libs} ${ARG_SYSTEM})
  add_dependencies(${target} ${target}_build)
endfunction()
quellory_win32_ffmpeg(quellory_win32_libavcodec ac3 LIBRARIES avcodec avutil SYSTEM m atomic bcrypt)
quellory_win32_ffmpeg(quellory_win32_ffmpeg host
  LIBRARIES avformat avfilter avcodec swscale swresample avutil SYSTEM m atomic bcrypt ole32 user32)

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
