# Run by `cmake --install` (and CPack): writes the thumbnailer and .desktop
# entries with the programs' installed paths and installs them; then, for a
# plain install (no DESTDIR staging, as a package build does), brings the
# prefix's MIME database up to date as a package's triggers would.

# Written in a folder of this destination's own, so that installs to two
# prefixes at once (tests do) never share a file.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staging "${CRISTALLO_DESKTOP_STAGING}/${destination}")
set(MODELSHOT "${CMAKE_INSTALL_PREFIX}/${CRISTALLO_BINDIR}/modelshot")
set(VIEWER "${CMAKE_INSTALL_PREFIX}/${CRISTALLO_BINDIR}/viewer")
foreach(name cristallo.thumbnailer cristallo.desktop)
  configure_file("${CRISTALLO_DESKTOP_SOURCE}/${name}.in" "${staging}/${name}"
                 @ONLY)
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${CRISTALLO_DATADIR}/thumbnailers" TYPE FILE
     FILES "${staging}/cristallo.thumbnailer")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${CRISTALLO_DATADIR}/applications" TYPE FILE
     FILES "${staging}/cristallo.desktop")

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(UPDATE_MIME_DATABASE update-mime-database)
  if(UPDATE_MIME_DATABASE)
    execute_process(COMMAND "${UPDATE_MIME_DATABASE}"
                            "${CMAKE_INSTALL_PREFIX}/${CRISTALLO_DATADIR}/mime"
                    OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
