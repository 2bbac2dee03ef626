# SPDX-License-Identifier: MIT
# Install rules and the Debian package.
#
# Included from the top-level CMakeLists.txt after the programs' folders, so
# the targets `rozedazoz` (the window) and `kudrnej` (the filter) exist when
# they are built at all; each rule below is skipped for a program not built.
#
#   cmake --install build --prefix ~/.local       # install the tree
#   cpack --config build/CPackConfig.cmake -G DEB  # see scripts/build_deb.sh
include(GNUInstallDirs)

# The AppStream component, and the name of the desktop entry and the icon.
# The window tells the desktop it belongs to rozedazoz.desktop
# (setDesktopFileName), so the entry keeps that name and the running window is
# matched to its menu entry and icon; the metainfo launches that entry.
set(ROZ_APP_ID "cz.rozedazoz.Rozedazoz")
set(ROZ_DESKTOP_NAME "rozedazoz")
# The version and the release date come from cmake/Version.cmake; the
# addresses, the Debian revision and the icon are options (cmake/Options.cmake).
# The PNG sizes of the hicolor theme are drawn from the icon.
set(ROZ_ICON_SIZES 32 48 128 256)

set(_roz_pkg_src "${PROJECT_SOURCE_DIR}/packaging")
set(_roz_pkg_bin "${PROJECT_BINARY_DIR}/packaging")

# Programs.
foreach(_roz_program IN ITEMS rozedazoz kudrnej)
  if(TARGET ${_roz_program})
    install(TARGETS ${_roz_program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# Desktop entry and AppStream metainfo, installed with the window.
set(ROZ_PROVIDES_BINARIES "    <binary>rozedazoz</binary>")
if(TARGET kudrnej)
  string(APPEND ROZ_PROVIDES_BINARIES "\n    <binary>kudrnej</binary>")
endif()
set(ROZ_METAINFO_LINKS "")
if(ROZ_HOMEPAGE)
  set(ROZ_METAINFO_LINKS "\n  <url type=\"homepage\">${ROZ_HOMEPAGE}</url>")
endif()
set(ROZ_METAINFO_SCREENSHOTS "")
if(ROZ_SCREENSHOT_URL)
  string(CONCAT ROZ_METAINFO_SCREENSHOTS
    "\n  <screenshots>\n    <screenshot type=\"default\">\n"
    "      <caption>The window with a text rewritten by Kudrnej</caption>\n"
    "      <caption xml:lang=\"cs\">Okno s textem přepsaným tlačítkem Kudrnej</caption>\n"
    "      <image>${ROZ_SCREENSHOT_URL}</image>\n    </screenshot>\n  </screenshots>")
endif()
configure_file("${_roz_pkg_src}/${ROZ_APP_ID}.metainfo.xml.in"
               "${_roz_pkg_bin}/${ROZ_APP_ID}.metainfo.xml" @ONLY)
if(TARGET rozedazoz)
  install(FILES "${_roz_pkg_src}/${ROZ_DESKTOP_NAME}.desktop"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES "${_roz_pkg_bin}/${ROZ_APP_ID}.metainfo.xml"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Icon: the SVG as it is, and PNGs drawn from it at build time.
if(TARGET rozedazoz AND EXISTS "${ROZ_ICON_SVG}")
  find_program(ROZ_RSVG_CONVERT rsvg-convert REQUIRED)
  set(_roz_icon_root "${_roz_pkg_bin}/icons/hicolor")
  set(_roz_pngs)
  foreach(_roz_size IN LISTS ROZ_ICON_SIZES)
    set(_roz_dir "${_roz_icon_root}/${_roz_size}x${_roz_size}/apps")
    set(_roz_png "${_roz_dir}/${ROZ_DESKTOP_NAME}.png")
    add_custom_command(
      OUTPUT "${_roz_png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_roz_dir}"
      COMMAND "${ROZ_RSVG_CONVERT}" --width=${_roz_size} --height=${_roz_size}
              --keep-aspect-ratio --output "${_roz_png}" "${ROZ_ICON_SVG}"
      DEPENDS "${ROZ_ICON_SVG}"
      COMMENT "Drawing the ${_roz_size}x${_roz_size} icon"
      VERBATIM)
    list(APPEND _roz_pngs "${_roz_png}")
    install(FILES "${_roz_png}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_roz_size}x${_roz_size}/apps)
  endforeach()
  add_custom_target(roz_icons ALL DEPENDS ${_roz_pngs})
  install(FILES "${ROZ_ICON_SVG}" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME "${ROZ_DESKTOP_NAME}.svg")
endif()

# Manual pages, English and Czech, one for each program built, compressed as
# Debian keeps them (gzip -n: no name or time stamp, so the same source gives
# the same bytes).
find_program(ROZ_GZIP gzip REQUIRED)
foreach(_roz_program IN ITEMS kudrnej rozedazoz)
  foreach(_roz_lang IN ITEMS en cs)
    if(_roz_lang STREQUAL "en")
      set(_roz_src "${_roz_pkg_src}/${_roz_program}.1.in")
      set(_roz_page "${_roz_pkg_bin}/man/${_roz_program}.1")
      set(_roz_dest "${CMAKE_INSTALL_MANDIR}/man1")
    else()
      set(_roz_src "${_roz_pkg_src}/man/${_roz_lang}/${_roz_program}.1.in")
      set(_roz_page "${_roz_pkg_bin}/man/${_roz_lang}/${_roz_program}.1")
      set(_roz_dest "${CMAKE_INSTALL_MANDIR}/${_roz_lang}/man1")
    endif()
    configure_file("${_roz_src}" "${_roz_page}" @ONLY)
    if(TARGET ${_roz_program})
      add_custom_command(
        OUTPUT "${_roz_page}.gz"
        COMMAND "${ROZ_GZIP}" -9 -n -f -k "${_roz_page}"
        DEPENDS "${_roz_page}"
        COMMENT "Compressing the manual page of ${_roz_program} (${_roz_lang})"
        VERBATIM)
      add_custom_target(roz_man_${_roz_program}_${_roz_lang} ALL DEPENDS "${_roz_page}.gz")
      install(FILES "${_roz_page}.gz" DESTINATION ${_roz_dest})
    endif()
  endforeach()
endforeach()

# Shell completion for kudrnej, where Debian's bash-completion and zsh look.
if(TARGET kudrnej)
  install(FILES "${_roz_pkg_src}/completion/kudrnej.bash"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kudrnej)
  install(FILES "${_roz_pkg_src}/completion/_kudrnej"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
endif()

# The copyright file and changelog.Debian.gz, in share/doc/rozedazoz: the
# licence from LICENSE (its copyright line, then its text as the
# machine-readable format indents it), the changelog from the version and the
# release date (RFC 2822, with the weekday worked out here, so that no
# platform's date command is needed).
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" _roz_license_lines)
set(ROZ_COPYRIGHT "")
set(ROZ_LICENSE_TEXT "")
set(_roz_in_text OFF)
foreach(_roz_line IN LISTS _roz_license_lines)
  if(_roz_line MATCHES "^Copyright \\(c\\) (.+)$")
    set(ROZ_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(_roz_line MATCHES "^Permission is hereby granted")
    set(_roz_in_text ON)
  endif()
  if(_roz_in_text)
    if(_roz_line STREQUAL "")
      string(APPEND ROZ_LICENSE_TEXT " .\n")
    else()
      string(APPEND ROZ_LICENSE_TEXT " ${_roz_line}\n")
    endif()
  endif()
endforeach()
string(STRIP "${ROZ_LICENSE_TEXT}" ROZ_LICENSE_TEXT)
set(ROZ_LICENSE_TEXT " ${ROZ_LICENSE_TEXT}")
if(NOT ROZ_COPYRIGHT OR NOT _roz_in_text)
  message(FATAL_ERROR "LICENSE lacks its copyright line or the MIT licence text")
endif()
set(ROZ_COPYRIGHT_SOURCE "")
if(ROZ_HOMEPAGE)
  set(ROZ_COPYRIGHT_SOURCE "Source: ${ROZ_HOMEPAGE}\n")
endif()
if(ROZ_MAINTAINER)
  set(ROZ_MAINTAINER_LINE "${ROZ_MAINTAINER}")
else()
  set(ROZ_MAINTAINER_LINE "No maintainer set <none@maintainer-not-set.invalid>")
endif()
set(ROZ_DEB_VERSION "${PROJECT_VERSION}-${ROZ_DEBIAN_REVISION}")
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _roz_date "${ROZ_RELEASE_DATE}")
if(NOT _roz_date)
  message(FATAL_ERROR "ROZ_RELEASE_DATE '${ROZ_RELEASE_DATE}' is not YYYY-MM-DD")
endif()
math(EXPR _roz_y "${CMAKE_MATCH_1}")
math(EXPR _roz_m "${CMAKE_MATCH_2}")  # math() drops leading zeros
math(EXPR _roz_d "${CMAKE_MATCH_3}")
set(_roz_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)  # Sakamoto's weekday method
math(EXPR _roz_mi "${_roz_m} - 1")
list(GET _roz_month_offsets ${_roz_mi} _roz_offset)
set(_roz_yy ${_roz_y})
if(_roz_m LESS 3)
  math(EXPR _roz_yy "${_roz_y} - 1")
endif()
math(EXPR _roz_wd "(${_roz_yy} + ${_roz_yy} / 4 - ${_roz_yy} / 100 + ${_roz_yy} / 400 + ${_roz_offset} + ${_roz_d}) % 7")
set(_roz_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_roz_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _roz_weekdays ${_roz_wd} _roz_wd_name)
list(GET _roz_months ${_roz_mi} _roz_m_name)
set(ROZ_RELEASE_DATE_RFC2822 "${_roz_wd_name}, ${_roz_d} ${_roz_m_name} ${_roz_y} 00:00:00 +0000")
configure_file("${_roz_pkg_src}/debian/copyright.in" "${_roz_pkg_bin}/doc/copyright" @ONLY)
configure_file("${_roz_pkg_src}/debian/changelog.in" "${_roz_pkg_bin}/doc/changelog.Debian" @ONLY)
add_custom_command(
  OUTPUT "${_roz_pkg_bin}/doc/changelog.Debian.gz"
  COMMAND "${ROZ_GZIP}" -9 -n -f -k "${_roz_pkg_bin}/doc/changelog.Debian"
  DEPENDS "${_roz_pkg_bin}/doc/changelog.Debian"
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(roz_changelog ALL DEPENDS "${_roz_pkg_bin}/doc/changelog.Debian.gz")
if(TARGET rozedazoz OR TARGET kudrnej)
  install(FILES "${_roz_pkg_bin}/doc/copyright" "${_roz_pkg_bin}/doc/changelog.Debian.gz"
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Debian package: `cpack -G DEB` in the build folder. Its dependencies are
# worked out by dpkg-shlibdeps (package dpkg-dev) from the libraries the
# programs link, so installing it with apt brings Qt along.
set(CPACK_PACKAGE_NAME "rozedazoz")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "(Ri)rozedazoz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Czech text into mock teen-chat style and back")
set(CPACK_PACKAGE_CONTACT "${ROZ_MAINTAINER_LINE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROZ_MAINTAINER_LINE}")
set(CPACK_DEBIAN_PACKAGE_RELEASE "${ROZ_DEBIAN_REVISION}")
if(ROZ_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ROZ_HOMEPAGE}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kudrnej -r --fix and the window's dictionary action read the Czech dictionary.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-cs, hunspell-tools")
# The first line of the Description field is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The window rozedazoz rewrites Czech text in two directions. Kudrnej turns
plain Czech into a mock teen-chat style (v to w, j to y, long vowels tripled,
slang words, a smiley, a babble phrase, alternating or random letter case);
Dekudrnej turns such text back into Czech.
.
The command-line filter kudrnej does the same for scripts and files.")
set(CPACK_GENERATOR "DEB")
include(CPack)
