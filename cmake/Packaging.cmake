# The Debian package, zarelo_<version>-<revision>_<arch>.deb: `cpack -G DEB` in a build folder whose tavow is
# built (tools/package does both). It holds what `cmake --install` puts in place, under /usr: the program, its
# help file in share/tavo (found from the program as ../share/tavo), the menu entry, the icon, the manual page,
# the AppStream metadata, the copyright file and the Debian changelog. Included after src, so that its install
# steps run after the program's.

# The package's version and maintainer come from the top entry of data/changelog.Debian, as dpkg takes them from
# debian/changelog; its upstream part must be the project's version, so that the two cannot drift apart.
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog.Debian changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^zarelo \\(([^ -]+)-([^ )]+)\\) ")
  message(FATAL_ERROR "data/changelog.Debian: the first line is no \"zarelo (VERSION-REVISION) ...\" entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "data/changelog.Debian's top entry is version ${CMAKE_MATCH_1}, the project is "
                      "${PROJECT_VERSION}: a new version needs its changelog entry")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})
file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog.Debian changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_trailer MATCHES "^ -- (.+ <[^>]+>)  ")
  message(FATAL_ERROR "data/changelog.Debian: the top entry has no \" -- NAME <ADDRESS>  DATE\" line")
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")

# The AppStream metadata names the same release.
set(TAVO_APPSTREAM_ID org.zarelo.zarelo)
file(READ ${PROJECT_SOURCE_DIR}/data/${TAVO_APPSTREAM_ID}.metainfo.xml metainfo)
if(NOT metainfo MATCHES "<release version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "data/${TAVO_APPSTREAM_ID}.metainfo.xml has no <release> for version ${PROJECT_VERSION}")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/data/${TAVO_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${PROJECT_SOURCE_DIR}/data/changelog.Debian
        DESTINATION share/doc/zarelo)
# Manual pages and changelogs are kept gzipped, at the highest compression and without a time stamp in the
# header, so that the same sources give the same package.
install(CODE [[
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  foreach(file share/man/man1/tavow.1 share/doc/zarelo/changelog.Debian)
    message(STATUS "Compressing: ${root}/${file}.gz")
    execute_process(COMMAND gzip -9nf ${root}/${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${root}/${file} failed")
    endif()
  endforeach()
]])

# cpack installs the build folder as it stands: it does not build every target first (as the install target of
# Makefiles would), so a package is made from a folder where only the program is built. `cmake --install` never
# builds anyway.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarelo)
set(CPACK_PACKAGE_VENDOR "The Zarelo developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the program links come from dpkg-shlibdeps. Qt's window-system plugins are loaded at run time,
# so no library dependency names them, and without them no window opens.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The fonts the options name (Courier, Arial, Times New Roman, MS Sans Serif) resolve to these metric matches;
# ALSA's PulseAudio plugin lets the fallback device reach the sound server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-dejavu-core, libasound2-plugins")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code trainer")
# Debian shows the description as it stands: lines of at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Zarelo sounds text as International Morse code with exact timing, and helps"
  "to learn to copy it by ear. It sets the code speed and a faster character"
  "speed, the tone, and every element and gap; it sounds a text line by line or"
  "each key as it is typed; it generates practice groups from chosen letters,"
  "numbers, punctuation and prosigns, scores the copy typed against what was"
  "sent, and keeps a history of the scores with plots of the weakest characters."
  "A Koch course opens one character at a time; drills train instant"
  "recognition and copying speed; noise, fading, other stations and human fists"
  "bring band conditions; sending is practised with the keyboard, the mouse or a"
  "real key or paddles on a serial adapter, through an iambic or straight keyer,"
  "with a decoder and an echo drill. It works with a screen reader."
  "Practice texts can also be written and rendered to sound files from the"
  "command line, without a display.")
include(CPack)
