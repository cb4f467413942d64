# What `cmake --install` puts under the prefix: the programs, the desktop
# entry, the AppStream metadata, the icon, the manual pages, the copyright
# file and the changelog. Included from the top CMakeLists.txt once every
# program's target exists.
include(GNUInstallDirs)

set(TV4182E_PACKAGING_SOURCE ${PROJECT_SOURCE_DIR}/packaging)
set(TV4182E_PACKAGING_BUILD ${PROJECT_BINARY_DIR}/packaging)

# The command-line tool joins the package when it is part of the build.
set(tv4182e_programs tv4182e tv4182e-sim)
if(TARGET tv4182e-cli)
  list(APPEND tv4182e_programs tv4182e-cli)
endif()
install(TARGETS ${tv4182e_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's gateway lines, a plugin it loads from beside its own folder
# when it first opens a gateway's port (src/CMakeLists.txt names the place).
install(TARGETS tv4182e_gateway_lines LIBRARY DESTINATION ${TV4182E_PLUGIN_DIR} COMPONENT tv4182e)

install(FILES ${TV4182E_PACKAGING_SOURCE}/tv4182e.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The metadata names the releases and the programs it provides.
include(${CMAKE_CURRENT_LIST_DIR}/Releases.cmake)
list(JOIN tv4182e_programs "</binary>\n    <binary>" TV4182E_PROVIDED_BINARIES)
set(TV4182E_METAINFO ${TV4182E_PACKAGING_BUILD}/example.tv4182e.tv4182e.metainfo.xml)
configure_file(${TV4182E_PACKAGING_SOURCE}/tv4182e.metainfo.xml.in ${TV4182E_METAINFO} @ONLY)
install(FILES ${TV4182E_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: drawn as SVG, rendered to the bitmap sizes menus ask for.
find_program(TV4182E_RSVG_CONVERT rsvg-convert REQUIRED)
set(tv4182e_generated_data)
install(FILES ${TV4182E_PACKAGING_SOURCE}/tv4182e.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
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
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages, with the version filled in and compressed as Debian ships
# them (-n: no name or time inside, so the same page gives the same bytes).
find_program(TV4182E_GZIP gzip REQUIRED)
foreach(program ${tv4182e_programs})
  set(page ${TV4182E_PACKAGING_BUILD}/man/${program}.1)
  configure_file(${TV4182E_PACKAGING_SOURCE}/man/${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${TV4182E_GZIP} -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  list(APPEND tv4182e_generated_data ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The licence, and the release notes compressed as Debian ships them.
install(FILES ${TV4182E_PACKAGING_SOURCE}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(changelog ${TV4182E_PACKAGING_BUILD}/changelog)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${TV4182E_PACKAGING_SOURCE}/changelog ${changelog}
  COMMAND ${TV4182E_GZIP} -9nf ${changelog}
  DEPENDS ${TV4182E_PACKAGING_SOURCE}/changelog
  VERBATIM)
list(APPEND tv4182e_generated_data ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(tv4182e_install_data ALL DEPENDS ${tv4182e_generated_data})
