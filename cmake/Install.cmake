# Install rules and the Debian package.
#
# Included from the top-level CMakeLists.txt after the programs' folders, so
# the targets `rozedazoz` (the window) and `kudrnej` (the filter) exist when
# they are built at all; each rule below is skipped for a program not built.
#
#   cmake --install build --prefix ~/.local       # install the tree
#   cpack --config build/CPackConfig.cmake -G DEB  # rozedazoz_0.3.0_amd64.deb
include(GNUInstallDirs)

# The AppStream component, and the name of the desktop entry and the icon.
# The window tells the desktop it belongs to rozedazoz.desktop
# (setDesktopFileName), so the entry keeps that name and the running window is
# matched to its menu entry and icon; the metainfo launches that entry.
set(ROZ_APP_ID "cz.rozedazoz.Rozedazoz")
set(ROZ_DESKTOP_NAME "rozedazoz")
# The version and the release date come from cmake/Version.cmake; the
# screenshot's web address and the icon are options (cmake/Options.cmake). The
# PNG sizes of the hicolor theme are drawn from the icon.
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

# Manual pages, one for each program built, compressed as Debian keeps them
# (gzip -n: no name or time stamp, so the same source gives the same bytes).
find_program(ROZ_GZIP gzip REQUIRED)
foreach(_roz_program IN ITEMS kudrnej rozedazoz)
  set(_roz_page "${_roz_pkg_bin}/man/${_roz_program}.1")
  configure_file("${_roz_pkg_src}/${_roz_program}.1.in" "${_roz_page}" @ONLY)
  if(TARGET ${_roz_program})
    add_custom_command(
      OUTPUT "${_roz_page}.gz"
      COMMAND "${ROZ_GZIP}" -9 -n -f -k "${_roz_page}"
      DEPENDS "${_roz_page}"
      COMMENT "Compressing the manual page of ${_roz_program}"
      VERBATIM)
    add_custom_target(roz_man_${_roz_program} ALL DEPENDS "${_roz_page}.gz")
    install(FILES "${_roz_page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# Debian package: `cpack -G DEB` in the build folder. Its dependencies are
# worked out by dpkg-shlibdeps (package dpkg-dev) from the libraries the
# programs link, so installing it with apt brings Qt along.
set(CPACK_PACKAGE_NAME "rozedazoz")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "(Ri)rozedazoz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Czech text into mock teen-chat style and back")
set(CPACK_PACKAGE_CONTACT "(Ri)rozedazoz developers <dev@rozedazoz.cz>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "text")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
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
