# What `cmake --install` puts where (GNUInstallDirs), and the Debian package `make package` builds from it.
#   bin/airport-k9                          the game
#   share/airport-k9/{content,clips,promo}  its own files, found from the executable (platform/core/paths.h)
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man6, share/doc/airport-k9
# The installed tree holds no path of the source or build folder, so it can be moved as a whole.

install(TARGETS airport-k9 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${K9_INSTALL_GAMEDIR}/content)
# What the build generates (tools/CMakeLists.txt): the sound clips, the promotion media (not the benchmark's clip)
# and the icons.
install(DIRECTORY ${CMAKE_BINARY_DIR}/clips/ DESTINATION ${K9_INSTALL_GAMEDIR}/clips FILES_MATCHING PATTERN "*.wav" PATTERN "*.ogg")
install(FILES ${CMAKE_BINARY_DIR}/promo/account_icon.png ${CMAKE_BINARY_DIR}/promo/account_promo.png
              ${CMAKE_BINARY_DIR}/promo/account_video.mp4
        DESTINATION ${K9_INSTALL_GAMEDIR}/promo)

# The desktop's view of the game: menu entry, icon at every size, the software centres' metadata.
file(GLOB K9_DESKTOP_ENTRY ${CMAKE_SOURCE_DIR}/packaging/*.desktop)
file(GLOB K9_METAINFO ${CMAKE_SOURCE_DIR}/packaging/*.metainfo.xml)
install(FILES ${K9_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${K9_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/airport-k9.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page, compressed as Debian's policy asks; the licence as the package's copyright file, and the
# package's change log.
find_program(K9_GZIP gzip REQUIRED)
set(K9_MAN_GZ ${CMAKE_BINARY_DIR}/packaging/airport-k9.6.gz)
set(K9_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${K9_MAN_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND ${K9_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/airport-k9.6 > ${K9_MAN_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/airport-k9.6)
add_custom_command(OUTPUT ${K9_CHANGELOG_GZ}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   COMMAND ${K9_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${K9_CHANGELOG_GZ}
                   DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(k9_packaging_docs ALL DEPENDS ${K9_MAN_GZ} ${K9_CHANGELOG_GZ})
install(FILES ${K9_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/airport-k9 RENAME copyright)
install(FILES ${K9_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/airport-k9)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/airport-k9)

# The Debian package. Its dependencies come from the shared libraries the binary links (dpkg-shlibdeps), plus
# the font the interface draws with, which is read from the system's fonts folder rather than linked.
# `make package` builds only what the package holds, so cpack must not build every target first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME airport-k9)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Airport K9 developers")
set(CPACK_PACKAGE_CONTACT "The Airport K9 developers <developers@airport-k9.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "police sniffer dog mission game at a busy airport")
set(CPACK_PACKAGE_DESCRIPTION
    "You are a police sniffer dog at a busy airport: catch fleeing criminals,
arrest the man planting a suspicious bag, bring a found bag back to the
officer and stop a hijacker, each against a countdown, across fifteen
missions. Missions pay cash; cash buys three more dogs. Played with keyboard
and mouse or a gamepad.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game opens FFmpeg and libcurl itself when it first needs them (they are not linked, so the package's
# library scan cannot see them): the package names them. Debian's library packages carry the library's major
# version, the one the game asks for, in their names.
set(k9_opened_libraries "")
foreach(lib avutil swscale avcodec avformat)
  string(REGEX MATCH "^[0-9]+" k9_major "${K9AV_lib${lib}_VERSION}")
  if(NOT k9_major)
    message(FATAL_ERROR "no version found for FFmpeg's lib${lib} (pkg-config)")
  endif()
  list(APPEND k9_opened_libraries "lib${lib}${k9_major}")
endforeach()
list(APPEND k9_opened_libraries libcurl4)
list(JOIN k9_opened_libraries ", " k9_opened_libraries)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, ${k9_opened_libraries}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://airport-k9.invalid/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The install test (tests/install_test.sh) installs this build: the test binary's build brings what it installs.
add_dependencies(k9_tests k9_game k9_icons k9_packaging_docs)
