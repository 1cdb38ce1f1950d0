# SPDX-License-Identifier: GPL-3.0-or-later
# Lumora as a desktop application: the icon in the freedesktop sizes, made from the logo, beside
# the desktop entry and the AppStream metainfo of resources/desktop (installed by Install.cmake;
# the Debian package around them: DebianPackage.cmake).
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
