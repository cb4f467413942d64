# `cpack -G DEB` in the build folder (scripts/package.sh): a Debian package of
# what cmake/Install.cmake installs, under /usr. Its library dependencies are
# read off the binaries (dpkg-shlibdeps); the window's CJK font is named here
# because no binary links it, and Qt's Chinese is recommended.
set(CPACK_PACKAGE_NAME tv4182e)
set(CPACK_PACKAGE_VENDOR "TV4182E")
set(CPACK_PACKAGE_CONTACT "TV4182E tool developers <tools@tv4182e.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up and watch the TV4182E environmental sensor")
# Follows the summary line; CPack indents each line as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A desktop tool for field technicians and integrators who set up and watch
the TV4182E environmental sensor over a Modbus RTU serial line: the six
measurements once or by polling, the sixteen calibration parameters, the
bus address, and every request and reply as hex text.
.
Also holds the virtual sensor tv4182e-sim, which serves a pseudo-terminal
for trying the tool without the hardware.")
if(TARGET tv4182e-cli)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
.
And the command-line tool tv4182e-cli, which reads, watches and sets the
sensor from a terminal, a script or a data logger.")
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tv4182e.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
# Qt's own words (the file dialog's buttons, the text boxes' menus) in the
# Chinese window; without them those stay English. The window's English is
# inside the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

include(CPack)
