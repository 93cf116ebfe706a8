# The Windows resources of the suite's programs and DLLs: the suite's icon,
# drawn by the build, and quellory_windows_resources(), which gives a target
# its manifest, icon and version information from the templates in
# cmake/windows/, compiled by mingw's windres (CMake's RC language).
enable_language(RC)
# The templates and what fills them are UTF-8 (the copyright sign).
string(APPEND CMAKE_RC_FLAGS " --codepage=65001")

set(QUELLORY_COMPANY "Quellory")
set(QUELLORY_PRODUCT "Quellory Suite")
set(QUELLORY_COPYRIGHT "Copyright © 2026 Quellory")

# make-skin draws with Qt, so it is built for this machine as a project of
# its own and run here: it draws the launcher's skin and the suite's icon.
include(ExternalProject)
set(QUELLORY_MAKE_SKIN ${CMAKE_BINARY_DIR}/tools/make-skin-native/make-skin)
ExternalProject_Add(make_skin_native
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/make-skin
  BINARY_DIR ${CMAKE_BINARY_DIR}/tools/make-skin-native
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_BYPRODUCTS ${QUELLORY_MAKE_SKIN}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

# The suite's icon (16 to 256 pixels, each size drawn at its own size) and
# the setup program's welcome picture, made from the same drawing.
set(QUELLORY_WINDOWS_PICTURES ${CMAKE_BINARY_DIR}/windows-pictures)
set(QUELLORY_WINDOWS_ICON ${QUELLORY_WINDOWS_PICTURES}/quellory.ico)
set(QUELLORY_SETUP_WELCOME ${QUELLORY_WINDOWS_PICTURES}/welcome.bmp)
set(icon_sizes ${QUELLORY_WINDOWS_PICTURES}/sizes)
add_custom_command(OUTPUT ${QUELLORY_WINDOWS_ICON} ${QUELLORY_SETUP_WELCOME}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${icon_sizes}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${QUELLORY_MAKE_SKIN} --windows-icon ${icon_sizes}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make-windows-icon ${icon_sizes} ${QUELLORY_WINDOWS_ICON} ${QUELLORY_SETUP_WELCOME}
  DEPENDS make_skin_native ${QUELLORY_MAKE_SKIN} ${PROJECT_SOURCE_DIR}/tools/make-windows-icon
  COMMENT "Drawing the suite's Windows icon and the setup's welcome picture"
  VERBATIM)
add_custom_target(quellory_windows_icon DEPENDS ${QUELLORY_WINDOWS_ICON} ${QUELLORY_SETUP_WELCOME})

# quellory_windows_resources(<target> DESCRIPTION <text> [GUI])
#
# Compiles into a Windows program or DLL the resources Windows shows and
# obeys, filled from PROJECT_VERSION and the target's own file name:
#  - every target: a VERSIONINFO with FileVersion and ProductVersion,
#    CompanyName "Quellory", ProductName "Quellory Suite", FileDescription
#    <text> (what Task Manager and the file's Properties show),
#    OriginalFilename, InternalName and LegalCopyright;
#  - a program (add_executable) also the suite's icon (RT_GROUP_ICON 1, the
#    first, which Explorer and shortcuts show) and its application manifest
#    (RT_MANIFEST 1): assemblyIdentity "Quellory.<name>" with the version,
#    asInvoker, supportedOS Windows 7 to 11 and longPathAware;
#  - GUI: a window program (add_executable(... WIN32 ...)) further declares
#    Common Controls 6 (visual styles) and per-monitor DPI awareness
#    (PerMonitorV2, with dpiAware true/pm for older systems), so it must
#    draw itself at the DPI of its monitor and follow WM_DPICHANGED.
#
#   quellory_windows_resources(navigator DESCRIPTION "Quellory Navigator" GUI)
#   quellory_windows_resources(tracekit DESCRIPTION "Quellory log and configuration library")
function(quellory_windows_resources target)
  cmake_parse_arguments(ARG "GUI" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quellory_windows_resources(${target} DESCRIPTION <text> [GUI])")
  endif()
  get_target_property(type ${target} TYPE)
  if(ARG_GUI AND NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "quellory_windows_resources(${target}): GUI is for programs")
  endif()

  # Four numbers for the binary fields, the dotted four for the manifest.
  set(parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN parts "," RESOURCE_VERSION_COMMAS)
  list(JOIN parts "." RESOURCE_VERSION_DOTS)
  set(RESOURCE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(RESOURCE_COMPANY "${QUELLORY_COMPANY}")
  set(RESOURCE_PRODUCT "${QUELLORY_PRODUCT}")
  set(RESOURCE_COPYRIGHT "${QUELLORY_COPYRIGHT}")
  # Evaluated when the build is generated, so that a later OUTPUT_NAME or
  # PREFIX still counts.
  set(RESOURCE_FILE_NAME "$<TARGET_FILE_NAME:${target}>")
  set(RESOURCE_BASE_NAME "$<TARGET_FILE_BASE_NAME:${target}>")

  set(templates ${PROJECT_SOURCE_DIR}/cmake/windows)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(rc ${dir}/resources.rc)
  set(depends)
  set(RESOURCE_PROGRAM "")
  if(type STREQUAL "EXECUTABLE")
    set(RESOURCE_FILE_TYPE VFT_APP)
    set(RESOURCE_GUI_SETTINGS "")
    set(RESOURCE_GUI_DEPENDENCY "")
    if(ARG_GUI)
      set(RESOURCE_GUI_SETTINGS "
      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>
      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>")
      set(RESOURCE_GUI_DEPENDENCY "
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"
                        processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>
    </dependentAssembly>
  </dependency>")
    endif()
    set(manifest ${dir}/program.manifest)
    configure_file(${templates}/program.manifest.in ${manifest}.in @ONLY)
    file(GENERATE OUTPUT ${manifest} INPUT ${manifest}.in)
    # 24 is RT_MANIFEST; id 1 is the manifest a program is started with.
    set(RESOURCE_PROGRAM "
1 ICON \"${QUELLORY_WINDOWS_ICON}\"
1 24 \"${manifest}\"
")
    list(APPEND depends ${manifest} ${QUELLORY_WINDOWS_ICON})
    add_dependencies(${target} quellory_windows_icon)
  else()
    set(RESOURCE_FILE_TYPE VFT_DLL)
  endif()
  configure_file(${templates}/resources.rc.in ${rc}.in @ONLY)
  file(GENERATE OUTPUT ${rc} INPUT ${rc}.in)
  target_sources(${target} PRIVATE ${rc})
  # The preprocessor's dependencies miss the files windres reads itself.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
