# Run by `cmake --install` and by CPack: the files whose place or text depends on the prefix.
# `cmake --install` lays out /usr/local; the Debian packages use /usr, with the unit in
# /lib/systemd/system and the sample among the package's documentation.
# HX_DIST_SOURCE, HX_DIST_STAGE, HX_DIST_COMPONENT and HX_DIST_VERSION are set by the install
# rule that includes this script.
set(hx_prefix "${CMAKE_INSTALL_PREFIX}")
# A folder of this run's own: installs and packagings may run side by side.
string(RANDOM LENGTH 16 hx_run)
set(hx_stage "${HX_DIST_STAGE}/${hx_run}")

# Copies source to destination (an absolute path below DESTDIR), with the prefix's folders in
# its text.
function(hx_install_text source destination)
  file(READ "${HX_DIST_SOURCE}/${source}" text)
  string(REPLACE "/usr/local/sbin/" "${hx_prefix}/sbin/" text "${text}")
  string(REPLACE "@BINDIR@" "${hx_prefix}/bin" text "${text}")
  get_filename_component(name "${destination}" NAME)
  get_filename_component(folder "${destination}" DIRECTORY)
  file(WRITE "${hx_stage}/${name}" "${text}")
  file(INSTALL "${hx_stage}/${name}" DESTINATION "${folder}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# A Debian package's copyright and changelog, in its documentation folder.
function(hx_install_debian_docs package)
  set(docs "${hx_prefix}/share/doc/${package}")
  file(INSTALL "${HX_DIST_SOURCE}/debian/copyright" DESTINATION "${docs}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(READ "${HX_DIST_SOURCE}/debian/changelog.in" text)
  string(REPLACE "@PACKAGE@" "${package}" text "${text}")
  string(REPLACE "@VERSION@" "${HX_DIST_VERSION}" text "${text}")
  file(WRITE "${hx_stage}/${package}/changelog" "${text}")
  execute_process(COMMAND gzip -9nf "${hx_stage}/${package}/changelog" COMMAND_ERROR_IS_FATAL ANY)
  file(INSTALL "${hx_stage}/${package}/changelog.gz" DESTINATION "${docs}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

if(HX_DIST_COMPONENT STREQUAL "daemon")
  # The trust store the administrator copies the server's CA into, there before the daemon ran;
  # the daemon's data folder is a fixed path, whatever the prefix. The package makes it in its
  # postinst instead (a top-level folder of its own is no Debian package's to ship).
  if(NOT hx_prefix STREQUAL "/usr")
    # Its permissions would be set on whatever a link in its place leads to.
    if(IS_SYMLINK "$ENV{DESTDIR}/private/var/Halvex/trust_store")
      message(FATAL_ERROR "$ENV{DESTDIR}/private/var/Halvex/trust_store is a link, not the trust store's folder: "
                          "move it aside, then install again")
    endif()
    file(MAKE_DIRECTORY "${hx_stage}/trust_store")
    file(INSTALL "${hx_stage}/trust_store" DESTINATION "/private/var/Halvex"
         DIR_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  if(hx_prefix STREQUAL "/usr")
    # What the maintainer scripts ask of the machine (the running daemon, a folder root's alone).
    file(MAKE_DIRECTORY "${hx_stage}")
    file(COPY_FILE "${HX_DIST_SOURCE}/hxcld-maintainer" "${hx_stage}/maintainer")
    file(INSTALL "${hx_stage}/maintainer" DESTINATION "${hx_prefix}/lib/hxcld"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    hx_install_text(hxcld.service "/lib/systemd/system/hxcld.service")
    hx_install_text(hxcld.plist.sample "${hx_prefix}/share/doc/hxcld/examples/hxcld.plist.sample")
    hx_install_debian_docs(hxcld)
  else()
    hx_install_text(hxcld.service "${hx_prefix}/lib/systemd/system/hxcld.service")
    hx_install_text(hxcld.plist.sample "${hx_prefix}/etc/hxcld.plist.sample")
  endif()
elseif(HX_DIST_COMPONENT STREQUAL "portal")
  # The application menu's entry shows the window; the one started at login keeps it hidden.
  hx_install_text(com.halvex.river2.desktop "${hx_prefix}/share/applications/com.halvex.river2.desktop")
  hx_install_text(halvex-kiosk-autostart.desktop "/etc/xdg/autostart/halvex-kiosk.desktop")
  if(hx_prefix STREQUAL "/usr")
    hx_install_debian_docs(halvex-kiosk)
  endif()
endif()

file(REMOVE_RECURSE "${hx_stage}")
