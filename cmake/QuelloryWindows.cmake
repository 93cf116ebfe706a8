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
# convhost, with dav1d's AV1 decoder (tools/build-dav1d-win32) in its
# folder. tools/build-ffmpeg-win32 keeps each in a cache outside the tree,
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
set(ffmpeg_inputs ${ffmpeg_script} ${PROJECT_SOURCE_DIR}/tools/build-dav1d-win32
    ${PROJECT_SOURCE_DIR}/tools/mingw32-cross.meson)
# The cache folder's name depends on the scripts: a change to them configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ffmpeg_inputs})

# quellory_win32_ffmpeg(<target> <profile> LIBRARIES <lib>... SYSTEM <lib>...):
# an interface library of the profile's static libraries (in link order)
# and the system libraries they need. They are named by -L/-l, not as
# files, so that no clean of this tree removes what other trees share; a
# changed build has a new folder and so a new link line.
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
    DEPENDS ${ffmpeg_inputs}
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
  LIBRARIES avformat avfilter avcodec swscale swresample avutil dav1d SYSTEM m atomic bcrypt ole32 user32)

include(${CMAKE_CURRENT_LIST_DIR}/QuelloryWindowsResources.cmake)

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
set(staged_list ${CMAKE_BINARY_DIR}/program-folder.list)
file(GENERATE OUTPUT ${staged_list}
  CONTENT "$<JOIN:$<TARGET_PROPERTY:program_folder,QUELLORY_STAGED_FILES>,\n>\n")
add_custom_command(TARGET program_folder POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFOLDER=${QUELLORY_PROGRAM_FOLDER} -DLIST=${staged_list}
          -P ${PROJECT_SOURCE_DIR}/cmake/prune_program_folder.cmake
  VERBATIM)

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
  # Read at generate time ($<TARGET_PROPERTY:program_folder,QUELLORY_STAGED_FILES>)
  # by what must rebuild when a staged file changes, wherever it was registered.
  set_property(TARGET program_folder APPEND PROPERTY QUELLORY_STAGED_FILES ${outputs})
endfunction()

quellory_program_folder(TEXT ${PROJECT_SOURCE_DIR}/docs/windows-README.txt RENAME README.txt)
