# Installs the launcher's skin and its two configuration files.
#
# Under any prefix but /usr they sit in the program folder itself, so the
# installed tree can be moved as a whole. Under /usr they take the system
# layout: the skin in share/quellory/navigator/, Sys.dat and DownLoad.ini in
# /etc/quellory/ (configuration an upgrade keeps), the registry drop-in
# folder /etc/quellory/registry.d/, and the program folder holds links to
# them, so the launcher still finds every file beside its executable.
#
# Set by the caller: NAVIGATOR_BUILD_DIR (the build tree's program folder)
# and NAVIGATOR_INSTALL_DIR (the program folder, relative to the prefix).
set(folder "${CMAKE_INSTALL_PREFIX}/${NAVIGATOR_INSTALL_DIR}")
set(data_files "${NAVIGATOR_BUILD_DIR}/Sys.dat" "${NAVIGATOR_BUILD_DIR}/DownLoad.ini")
set(modes FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  file(INSTALL "${NAVIGATOR_BUILD_DIR}/NaviSkin" ${data_files} DESTINATION "${folder}" ${modes})
  return()
endif()

file(INSTALL "${NAVIGATOR_BUILD_DIR}/NaviSkin" DESTINATION /usr/share/quellory/navigator ${modes})
file(INSTALL ${data_files} DESTINATION /etc/quellory ${modes})
file(MAKE_DIRECTORY "$ENV{DESTDIR}/etc/quellory/registry.d")

# Links inside /usr are relative, links into /etc absolute (Debian policy 10.5).
set(links
  "../../../share/quellory/navigator/NaviSkin" NaviSkin
  /etc/quellory/Sys.dat Sys.dat
  /etc/quellory/DownLoad.ini DownLoad.ini)
while(links)
  list(POP_FRONT links target name)
  set(link "$ENV{DESTDIR}${folder}/${name}")
  file(REMOVE_RECURSE "${link}")
  file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
  message(STATUS "Installing: ${link} -> ${target}")
endwhile()
