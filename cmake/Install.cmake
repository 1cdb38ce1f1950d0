# SPDX-License-Identifier: GPL-3.0-or-later
# Everything "make install" and the Debian package put on a system, in one place. The files
# named here are made by DesktopIntegration.cmake (icons) and DebianPackage.cmake (manual pages,
# changelog).

# The programs, and libApp in a folder of its own where the window's runner finds it.
install(TARGETS Lumora_Youtube_Downloader lumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS App LIBRARY DESTINATION ${LUMORA_INSTALL_LIBDIR} NAMELINK_SKIP)

# The desktop entry, the metainfo and the icons.
install(FILES ${desktop_dir}/${LUMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${LUMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${logo_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${LUMORA_APP_ID}.svg)
foreach(size IN LISTS LUMORA_ICON_SIZES)
  install(FILES ${icon_dir}/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${LUMORA_APP_ID}.png)
endforeach()

# What Debian asks for besides the programs: copyright, changelog, manual pages, completions.
install(FILES ${debian_dir}/copyright ${changelog_gz} DESTINATION ${doc_dir})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(completions_dir ${CMAKE_SOURCE_DIR}/resources/completions)
install(FILES ${completions_dir}/lumora.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME lumora)
install(FILES ${completions_dir}/_lumora DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completions_dir}/lumora.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
