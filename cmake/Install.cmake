# What `cmake --install` puts under the prefix, in the three components the
# Debian packages are made of (cmake/Packaging.cmake):
#   window  tv4182e: the window, its desktop entry, AppStream metadata, icon
#   tools   tv4182e-tools: tv4182e-cli and tv4182e-sim, for a machine
#           without a display
#   bridge  tv4182e-bridge: the service, its systemd unit and an example
#           configuration
# each with its manual pages, and the copyright file and changelog in the
# package's own documentation folder. Included from the top CMakeLists.txt
# once every program's target exists.
include(GNUInstallDirs)

set(TV4182E_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(TV4182E_PACKAGING_BUILD ${PROJECT_BINARY_DIR}/packaging)

# Each component's programs, and its package's name.
set(tv4182e_window_programs tv4182e)
set(tv4182e_tools_programs tv4182e-sim)
if(TARGET tv4182e-cli)
  list(APPEND tv4182e_tools_programs tv4182e-cli)
endif()
set(tv4182e_bridge_programs tv4182e-bridge)
set(tv4182e_window_package tv4182e)
set(tv4182e_tools_package tv4182e-tools)
set(tv4182e_bridge_package tv4182e-bridge)
set(tv4182e_programs ${tv4182e_window_programs} ${tv4182e_tools_programs} ${tv4182e_bridge_programs})

foreach(component window tools bridge)
  install(TARGETS ${tv4182e_${component}_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endforeach()

install(FILES ${TV4182E_PACKAGING_SOURCE}/tv4182e.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT window)
# The window's gateway lines, a plugin it loads from beside its own folder
# when it first opens a gateway's port (src/CMakeLists.txt names the place).
install(TARGETS tv4182e_gateway_lines LIBRARY DESTINATION ${TV4182E_PLUGIN_DIR} COMPONENT window)

# The metadata names the releases and the programs it provides.
include(${CMAKE_CURRENT_LIST_DIR}/Releases.cmake)
list(JOIN tv4182e_programs "</binary>\n    <binary>" TV4182E_PROVIDED_BINARIES)
set(TV4182E_METAINFO ${TV4182E_PACKAGING_BUILD}/example.tv4182e.tv4182e.metainfo.xml)
configure_file(${TV4182E_PACKAGING_SOURCE}/tv4182e.metainfo.xml.in ${TV4182E_METAINFO} @ONLY)
install(FILES ${TV4182E_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)

# The icon: drawn as SVG, rendered to the bitmap sizes menus ask for.
find_program(TV4182E_RSVG_CONVERT rsvg-convert REQUIRED)
set(tv4182e_generated_data)
install(FILES ${TV4182E_PACKAGING_SOURCE}/tv4182e.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT window)
foreach(size 48 256)
  set(png ${TV4182E_PACKAGING_BUILD}/icons/${size}x${size}/tv4182e.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TV4182E_PACKAGING_BUILD}/icons/${size}x${size}
    COMMAND ${TV4182E_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
            ${TV4182E_PACKAGING_SOURCE}/tv4182e.svg
    DEPENDS ${TV4182E_PACKAGING_SOURCE}/tv4182e.svg
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND tv4182e_generated_data ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT window)
endforeach()

# Manual pages, with the version filled in and compressed as Debian ships
# them (-n: no name or time inside, so the same page gives the same bytes).
find_program(TV4182E_GZIP gzip REQUIRED)
foreach(component window tools bridge)
  foreach(program ${tv4182e_${component}_programs})
    set(page ${TV4182E_PACKAGING_BUILD}/man/${program}.1)
    configure_file(${TV4182E_PACKAGING_SOURCE}/man/${program}.1.in ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${TV4182E_GZIP} -9nkf ${page}
      DEPENDS ${page}
      VERBATIM)
    list(APPEND tv4182e_generated_data ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
endforeach()

# The bridge's unit, installed and left disabled: the administrator writes
# /etc/tv4182e/bridge.toml (the example is in the documentation) and enables
# it. Units live under /lib on Debian 12.
install(FILES ${TV4182E_PACKAGING_SOURCE}/tv4182e-bridge.service DESTINATION /lib/systemd/system COMPONENT bridge)
install(FILES ${TV4182E_PACKAGING_SOURCE}/bridge.toml ${TV4182E_PACKAGING_SOURCE}/bridge-alerts.yml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${tv4182e_bridge_package} COMPONENT bridge)

# The licence and the release notes, compressed as Debian ships them, in
# each package's documentation folder.
set(changelog ${TV4182E_PACKAGING_BUILD}/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${TV4182E_PACKAGING_SOURCE}/changelog ${changelog}
  COMMAND ${TV4182E_GZIP} -9nf ${changelog}
  DEPENDS ${TV4182E_PACKAGING_SOURCE}/changelog
  VERBATIM)
list(APPEND tv4182e_generated_data ${changelog}.gz)
foreach(component window tools bridge)
  install(FILES ${TV4182E_PACKAGING_SOURCE}/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${tv4182e_${component}_package} COMPONENT ${component})
endforeach()

add_custom_target(tv4182e_install_data ALL DEPENDS ${tv4182e_generated_data})
