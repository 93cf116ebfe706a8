# The native tree, which `make package` turns into the Debian packages, is
# compiled and linked with Debian's own flags, as a distribution's build
# would: dpkg-buildflags with every hardening feature (fortify, stack
# protector, format checks, relro with bindnow; the compiler's PIE default).
# They are read at every configure and added as directory options, never
# cached, so a tree configured before this file existed takes them on its
# next configure. The sanitizer, fuzz and cross trees keep their own flags.
#
# The optimisation and debug flags stay the build type's (RelWithDebInfo
# gives the same -O2 -g; a Debug tree keeps -O0), and fortify, which needs
# optimisation, is left out of a Debug tree. The reproducible-path features
# are left out too: they rewrite the source paths in the debug information,
# which breaks a debugger in the developer's tree, and the packages are
# stripped of that information anyway.
option(QUELLORY_DEBIAN_BUILDFLAGS "Compile the native tree with dpkg-buildflags' hardening flags" ON)
if(NOT QUELLORY_DEBIAN_BUILDFLAGS OR CMAKE_CROSSCOMPILING OR QUELLORY_SANITIZE OR QUELLORY_FUZZ)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: the tree is built without Debian's hardening flags")
  return()
endif()

# The caller's DEB_*FLAGS_* variables still apply, as in a package build.
function(quellory_debian_buildflag name out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
            "DEB_CFLAGS_MAINT_STRIP=-g -O2" "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
quellory_debian_buildflag(CFLAGS debian_cflags)
quellory_debian_buildflag(CXXFLAGS debian_cxxflags)
quellory_debian_buildflag(CPPFLAGS debian_cppflags)
quellory_debian_buildflag(LDFLAGS debian_ldflags)
foreach(flag IN LISTS debian_cflags)
  add_compile_options($<$<COMPILE_LANGUAGE:C>:${flag}>)
endforeach()
foreach(flag IN LISTS debian_cxxflags)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${flag}>)
endforeach()
foreach(flag IN LISTS debian_cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options($<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:${flag}>)
  else()
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:${flag}>)
  endif()
endforeach()
add_link_options(${debian_ldflags})
list(JOIN debian_cppflags " " cppflags)
list(JOIN debian_cxxflags " " cxxflags)
list(JOIN debian_ldflags " " ldflags)
message(STATUS "Debian build flags: ${cppflags} ${cxxflags} ${ldflags}")
