# The releases, read from packaging/changelog (Debian's changelog format, one
# entry a release, newest first): the package installs that file and the
# AppStream metadata lists the same entries, so the two never disagree.
# The newest entry must be the version in project().
#   TV4182E_APPSTREAM_RELEASES: <release version=… date=…/> lines, newest first
set(tv4182e_changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tv4182e_changelog})
file(STRINGS ${tv4182e_changelog} tv4182e_changelog_lines)

set(tv4182e_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(TV4182E_APPSTREAM_RELEASES "")
set(tv4182e_release_version "")
foreach(line IN LISTS tv4182e_changelog_lines)
  if(line MATCHES "^${PROJECT_NAME} \\(([^)]+)\\)")
    set(tv4182e_release_version ${CMAKE_MATCH_1})
    if(NOT tv4182e_newest_release)
      set(tv4182e_newest_release ${tv4182e_release_version})
    endif()
  elseif(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    # "Sun, 13 Dec 2026 12:00:00 +0000" as AppStream's "2026-12-13".
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND tv4182e_months ${CMAKE_MATCH_2} month)
    math(EXPR month "${month} + 1")
    string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
    string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
    string(APPEND TV4182E_APPSTREAM_RELEASES
      "    <release version=\"${tv4182e_release_version}\" date=\"${year}-${month}-${day}\"/>\n")
  endif()
endforeach()
string(STRIP "${TV4182E_APPSTREAM_RELEASES}" TV4182E_APPSTREAM_RELEASES)

if(NOT tv4182e_newest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is version \"${tv4182e_newest_release}\", "
                      "not the project's ${PROJECT_VERSION}: add an entry for this release")
endif()
