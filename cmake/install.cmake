# Where an installed VORTAKI puts its files, the way Debian's games do: the
# programs in games/ under the prefix, the desktop entry, icons, metainfo,
# manual pages and documents under share/.
include(GNUInstallDirs)

set(VORTAKI_INSTALL_GAMESDIR games CACHE STRING "Where the programs go, under the install prefix")
set(VORTAKI_RELEASE_DATE 2026-12-24)

# The files that name the version take it from project().
set(VORTAKI_DATA_DIR ${CMAKE_BINARY_DIR}/data)
foreach(page vortaki.6 vortaki-replay.6)
  configure_file(data/man/${page} ${VORTAKI_DATA_DIR}/man/${page} @ONLY)
endforeach()
configure_file(data/org.example.vortaki.metainfo.xml ${VORTAKI_DATA_DIR}/org.example.vortaki.metainfo.xml @ONLY)
configure_file(data/changelog ${VORTAKI_DATA_DIR}/changelog @ONLY)

# Manual pages and the change log compressed as Debian has them, without a
# time stamp (gzip -n) so that the same sources give the same bytes.
find_program(VORTAKI_GZIP gzip REQUIRED)
set(VORTAKI_COMPRESSED)
foreach(file man/vortaki.6 man/vortaki-replay.6 changelog)
  add_custom_command(OUTPUT ${VORTAKI_DATA_DIR}/${file}.gz
                     COMMAND ${VORTAKI_GZIP} -9nf -k ${VORTAKI_DATA_DIR}/${file}
                     DEPENDS ${VORTAKI_DATA_DIR}/${file})
  list(APPEND VORTAKI_COMPRESSED ${VORTAKI_DATA_DIR}/${file}.gz)
endforeach()
add_custom_target(vortaki_data ALL DEPENDS ${VORTAKI_COMPRESSED})

if(TARGET vortaki)
  install(TARGETS vortaki RUNTIME DESTINATION ${VORTAKI_INSTALL_GAMESDIR})
endif()
install(TARGETS vortaki-replay RUNTIME DESTINATION ${VORTAKI_INSTALL_GAMESDIR})
install(FILES data/vortaki.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VORTAKI_DATA_DIR}/org.example.vortaki.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VORTAKI_ICON_SIZES)
  install(FILES ${VORTAKI_ICON_DIR}/${size}x${size}/apps/vortaki.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VORTAKI_DATA_DIR}/man/vortaki.6.gz ${VORTAKI_DATA_DIR}/man/vortaki-replay.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES COPYRIGHT DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${VORTAKI_DATA_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
