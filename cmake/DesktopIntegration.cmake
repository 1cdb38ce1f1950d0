# SPDX-License-Identifier: GPL-3.0-or-later
# Installing Lumora as a desktop application: the programs, libApp, the desktop entry, the
# icon in the freedesktop sizes and the AppStream metainfo (the Debian package around them:
# DebianPackage.cmake).
set(LUMORA_APP_ID app.lumora.Lumora)
set(LUMORA_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)
set(logo_svg ${CMAKE_SOURCE_DIR}/resources/assets/images/logo.svg)
set(icon_dir ${CMAKE_BINARY_DIR}/icons)

find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
add_executable(lumora_icons ${CMAKE_SOURCE_DIR}/tools/icons/main.cpp)
target_link_libraries(lumora_icons PRIVATE Qt6::Gui Qt6::Svg)
set(icon_files)
foreach(size IN LISTS LUMORA_ICON_SIZES)
  list(APPEND icon_files ${icon_dir}/${size}x${size}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND lumora_icons ${logo_svg} ${icon_dir} ${LUMORA_ICON_SIZES}
  DEPENDS lumora_icons ${logo_svg}
  COMMENT "Application icons from the logo")
add_custom_target(lumora_icon_files ALL DEPENDS ${icon_files})

install(TARGETS lumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS App LIBRARY DESTINATION ${LUMORA_INSTALL_LIBDIR} NAMELINK_SKIP)
install(FILES ${desktop_dir}/${LUMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/${LUMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${logo_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${LUMORA_APP_ID}.svg)
foreach(size IN LISTS LUMORA_ICON_SIZES)
  install(FILES ${icon_dir}/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${LUMORA_APP_ID}.png)
endforeach()
