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

# The program folder a Windows user gets: staged in the tree by the target
# program_folder, copied to dist/windows/ by `make windows` and packaged by
# the installer. Each deliverable registers its own files.
set(QUELLORY_PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/program-folder)
add_custom_target(program_folder ALL)

# quellory_program_folder(TARGETS <target>... [DESTINATION <sub>])
#   the targets' files, without their debug information;
# quellory_program_folder(FILES <file>... [DESTINATION <sub>])
#   files as they are;
# quellory_program_folder(TEXT <file> [RENAME <name>] [DESTINATION <sub>])
#   a text for Windows users, with CR LF line ends and @PROJECT_VERSION@ filled in.
function(quellory_program_folder)
  cmake_parse_arguments(ARG "" "DESTINATION;TEXT;RENAME" "TARGETS;FILES" ${ARGN})
  set(dir ${QUELLORY_PROGRAM_FOLDER})
  if(ARG_DESTINATION)
    string(APPEND dir /${ARG_DESTINATION})
  endif()
  set(outputs)
  foreach(target IN LISTS ARG_TARGETS)
    # An output may not name its target's file by generator expression.
    get_target_property(type ${target} TYPE)
    get_target_property(base ${target} OUTPUT_NAME)
    if(NOT base)
      set(base ${target})
    endif()
    if(type STREQUAL "EXECUTABLE")
      set(out ${dir}/${base}${CMAKE_EXECUTABLE_SUFFIX})
    else()
      set(out ${dir}/${base}${CMAKE_SHARED_LIBRARY_SUFFIX})
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_STRIP} --strip-debug -o ${out} $<TARGET_FILE:${target}>
      DEPENDS ${target}
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  if(ARG_TEXT)
    cmake_path(GET ARG_TEXT FILENAME name)
    if(ARG_RENAME)
      set(name ${ARG_RENAME})
    endif()
    # Made at configure time beside the tree's other generated files, then
    # staged like any other file.
    string(MD5 key "${dir}/${name}")
    set(crlf ${CMAKE_BINARY_DIR}/program-folder-text/${key}/${name})
    configure_file(${ARG_TEXT} ${crlf} @ONLY NEWLINE_STYLE CRLF)
    list(APPEND ARG_FILES ${crlf})
  endif()
  foreach(file IN LISTS ARG_FILES)
    cmake_path(GET file FILENAME name)
    set(out ${dir}/${name})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${out}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  get_property(count GLOBAL PROPERTY QUELLORY_PROGRAM_FOLDER_PARTS)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY QUELLORY_PROGRAM_FOLDER_PARTS ${count})
  add_custom_target(program_folder_part${count} DEPENDS ${outputs})
  add_dependencies(program_folder program_folder_part${count})
endfunction()

quellory_program_folder(TEXT ${PROJECT_SOURCE_DIR}/docs/windows-README.txt RENAME README.txt)
