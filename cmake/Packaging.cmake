# `make package`: a .deb of what `cmake --install` puts in place (packaging/), under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestr2avi)
set(CPACK_PACKAGE_VENDOR "Kestr2Avi developers")
set(CPACK_PACKAGE_CONTACT "Kestr2Avi developers <kestr2avi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Overlay videos of GPS lap recordings")
set(CPACK_PACKAGE_DESCRIPTION "Replays up to six GPS lap recordings together over a course map and\
 exports the replay as an AVI video: traces, markers, speed bars, lap times and a clock.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_STRIP_FILES ON)
# The libraries' packages come from the programs themselves (dpkg-shlibdeps); the font the drawing
# asks for and Qt's platform plugins are loaded at run time, so they are named here, and so is the
# XML parser the session reader is built on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-qpa-plugins, qt6-image-formats-plugins, libexpat1, qt6-translations-l10n")
include(CPack)
