# Installing Lumora as a desktop application: the programs, libApp, the desktop entry, the
# icon in the freedesktop sizes and the AppStream metainfo; and the Debian package (make package).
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

# The Debian package. Shared libraries give their packages through dpkg-shlibdeps; what is
# loaded at run time (Qt's platform and image plugins, TLS, the tools) is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Download video and audio from web links into a media library")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Download video and audio from web links into a media library
 Lumora downloads video and audio from web links with yt-dlp and ffmpeg and keeps the
 results in a small media library with built-in audio and video players. The package
 holds the window program Lumora_Youtube_Downloader and the command line program lumora.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumora developers <maintainers@lumora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, libqt6network6, libssl3, ffmpeg, yt-dlp, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
include(CPack)
