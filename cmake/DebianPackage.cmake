# SPDX-License-Identifier: GPL-3.0-or-later
# What Debian asks of a package besides the programs (checked with lintian by the package
# test): the copyright and the changelog in /usr/share/doc/lumora, manual pages made from the
# programs' --help, lumora's shell completions; then the package itself (make package).
find_program(LUMORA_HELP2MAN help2man REQUIRED)
find_program(LUMORA_GZIP gzip REQUIRED)
find_program(LUMORA_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
set(debian_dir ${CMAKE_SOURCE_DIR}/debian)
set(package_files_dir ${CMAKE_BINARY_DIR}/package-files)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/lumora)
file(MAKE_DIRECTORY ${package_files_dir})

# The changelog's latest entry is this version; its date is the manual pages' date, so a
# rebuild makes the same pages.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_dir}/changelog)
execute_process(COMMAND ${LUMORA_PARSECHANGELOG} -l ${debian_dir}/changelog -S Version
  OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT changelog_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's latest entry is ${changelog_version}, the project is ${PROJECT_VERSION}")
endif()
execute_process(COMMAND ${LUMORA_PARSECHANGELOG} -l ${debian_dir}/changelog -S Timestamp
  OUTPUT_VARIABLE release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# The version number has no Debian revision, so this is a native package: its changelog is
# changelog.gz (changelog.Debian.gz belongs to packages of another project's release).
set(changelog_gz ${package_files_dir}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E copy ${debian_dir}/changelog ${package_files_dir}/changelog
  COMMAND ${LUMORA_GZIP} -9nf ${package_files_dir}/changelog
  DEPENDS ${debian_dir}/changelog
  COMMENT "Compressed changelog" VERBATIM)

set(man_pages)
function(lumora_man_page target summary)
  set(page ${package_files_dir}/${target}.1.gz)
  set(include ${CMAKE_SOURCE_DIR}/resources/man/${target}.h2m)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${summary} -DINCLUDE=${include}
      -DOUTPUT=${page} -DHELP2MAN=${LUMORA_HELP2MAN} -DGZIP=${LUMORA_GZIP} -DEPOCH=${release_epoch} ${ARGN}
      -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${include} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page of ${target}" VERBATIM)
  set(man_pages ${man_pages} ${page} PARENT_SCOPE)
endfunction()
lumora_man_page(lumora "download video and audio into the Lumora media library" -DCOMMANDS=ON)
lumora_man_page(Lumora_Youtube_Downloader "download video and audio from web links into a media library")
add_custom_target(lumora_package_files ALL DEPENDS ${changelog_gz} ${man_pages})

# The Debian package. Shared libraries give their packages through dpkg-shlibdeps; what runs or
# is loaded at run time is named here: Qt's platform, SVG and TLS plugins, ffmpeg and ffprobe,
# gpgv for yt-dlp's signatures (the release key is built in as a keyring).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Lumora")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web video and audio downloader with a media library")
# The extended description; CPack puts the summary above it. Lines of at most 79 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Lumora downloads video and audio from web links (YouTube, Facebook, playlists
and any other link yt-dlp accepts) with yt-dlp and ffmpeg, and keeps them in a
media library with folders of its own and built-in audio and video players.

Choose a video container and resolution, or an audio format and bitrate, and
keep the whole or only a part between a start and an end time. Up to three
downloads run at once; paused and failed ones resume where they stopped.

The package holds the window program Lumora_Youtube_Downloader and the command
line program lumora, which work on the same library. Lumora keeps a current
yt-dlp of its own, checked against the signature of yt-dlp's releases.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Lumora developers <maintainers@lumora.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libmpv2 is named here: libApp loads it on the first play, so the shared library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, libqt6network6, libssl3, libmpv2, ffmpeg, gpgv, hicolor-icon-theme")
# Debian's yt-dlp is used only until Lumora has fetched a current one; xdg-open opens folders
# and mail links where the desktop offers no D-Bus service for them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp, xdg-utils, fonts-noto-core, fonts-wqy-microhei")
# gpg reads an armored signing key that replaces yt-dlp's (the setting ytdlpSigningKeyFile).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gpg")
set(CPACK_STRIP_FILES ON)
# CPack gives every package with a library under /usr/lib maintainer scripts that run ldconfig;
# libApp is private (the runner loads it by its path), so the package is made again without them.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebianWithoutLdconfig.cmake)
include(CPack)
