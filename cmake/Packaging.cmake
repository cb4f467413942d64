# `cpack -G DEB` in the build folder (scripts/package.sh): three Debian
# packages of what cmake/Install.cmake installs, under /usr, one a component:
#   tv4182e         the window; depends on the other two, so that whoever had
#                   the one package before keeps every program
#   tv4182e-tools   tv4182e-cli and tv4182e-sim
#   tv4182e-bridge  the bridge service
# Library dependencies are read off each package's binaries (dpkg-shlibdeps):
# the tools and the bridge link neither Qt Gui nor Qt Widgets, and need no
# font, so a headless gateway box takes them without either. The window's
# CJK font is named here because no binary links it, and Qt's Chinese is
# recommended.
set(CPACK_PACKAGE_NAME tv4182e)
set(CPACK_PACKAGE_VENDOR "TV4182E")
set(CPACK_PACKAGE_CONTACT "TV4182E tool developers <tools@tv4182e.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL window tools bridge)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TV4182E_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(tv4182e_exact "(= ${PROJECT_VERSION})")
# The programs that now come in packages of their own came in tv4182e before.
set(tv4182e_took_over "tv4182e (<< ${PROJECT_VERSION})")

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tv4182e)
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "fonts-noto-cjk, tv4182e-tools ${tv4182e_exact}, tv4182e-bridge ${tv4182e_exact}")
# Qt's own words (the file dialog's buttons, the text boxes' menus) in the
# Chinese window; without them those stay English. The window's English is
# inside the program.
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The first line is the summary; CPack indents the rest as Debian wants.
set(CPACK_DEBIAN_WINDOW_DESCRIPTION "set up and watch the TV4182E environmental sensor
A desktop tool for field technicians and integrators who set up and watch
the TV4182E environmental sensor over a Modbus RTU serial line: the six
measurements once or by polling, the sixteen calibration parameters, the
bus address, and every request and reply as hex text.
.
It depends on tv4182e-tools (the command-line tool and the virtual sensor)
and tv4182e-bridge (the service into MQTT and Prometheus).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME tv4182e-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_BREAKS "${tv4182e_took_over}")
set(CPACK_DEBIAN_TOOLS_PACKAGE_REPLACES "${tv4182e_took_over}")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "TV4182E sensor from a terminal, and a virtual sensor
The command-line tool tv4182e-cli reads, watches and sets the TV4182E
environmental sensor from a terminal, a script or a data logger, over a
serial line or a serial-to-Ethernet gateway. The virtual sensor tv4182e-sim
serves a pseudo-terminal or a gateway's TCP port that answers like the
sensor, for trying the tools without the hardware.
.
Neither needs a display.")

set(CPACK_DEBIAN_BRIDGE_PACKAGE_NAME tv4182e-bridge)
set(CPACK_DEBIAN_BRIDGE_PACKAGE_BREAKS "${tv4182e_took_over}")
set(CPACK_DEBIAN_BRIDGE_PACKAGE_REPLACES "${tv4182e_took_over}")
set(CPACK_DEBIAN_BRIDGE_DESCRIPTION "TV4182E sensors into MQTT and Prometheus
The service tv4182e-bridge polls the TV4182E environmental sensors of
every serial line and serial-to-Ethernet gateway side by side, and
publishes their readings to an MQTT broker, with Home Assistant discovery
and availability, and on a Prometheus metrics endpoint.
.
Its systemd unit is installed disabled: write /etc/tv4182e/bridge.toml
(an example is in /usr/share/doc/tv4182e-bridge), then enable it.")
set(CPACK_DEBIAN_BRIDGE_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/bridge-scripts/postinst
    ${PROJECT_SOURCE_DIR}/packaging/bridge-scripts/prerm
    ${PROJECT_SOURCE_DIR}/packaging/bridge-scripts/postrm)
set(CPACK_DEBIAN_BRIDGE_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
