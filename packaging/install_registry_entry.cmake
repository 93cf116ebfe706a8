# Writes Video Heron's entry in the launcher's registry drop-in folder:
# product 123's ExePath is the installed command. Under /usr the folder is
# /etc/quellory/registry.d/ (where the launcher looks); under any other
# prefix it is <prefix>/etc/quellory/registry.d/, for QUELLORY_REGISTRY_DIR.
#
# Set by the caller: HERON_BINDIR and HERON_SYSCONFDIR, relative to the prefix.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(registry_dir /etc/quellory/registry.d)
else()
  set(registry_dir "${CMAKE_INSTALL_PREFIX}/${HERON_SYSCONFDIR}/quellory/registry.d")
endif()
set(entry "$ENV{DESTDIR}${registry_dir}/video-heron.reg")
file(WRITE "${entry}" "Windows Registry Editor Version 5.00

; Video Heron, product 123 of the Quellory launcher.
[HKEY_LOCAL_MACHINE\\SoftWare\\Quellory\\123]
\"ExePath\"=\"${CMAKE_INSTALL_PREFIX}/${HERON_BINDIR}/quellory-video-heron\"
")
file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "Installing: ${entry}")
