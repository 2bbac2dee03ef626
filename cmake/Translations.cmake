# SPDX-License-Identifier: MIT
# Message catalogues, through GNU gettext. po/rozedazoz.pot is the template
# xgettext makes from the messages marked with Tr and TrLater in cli/,
# window/ and lexicon/; po/LANG.po holds one language. Each LANG.po becomes
# share/locale/LANG/LC_MESSAGES/rozedazoz.mo in the build folder, beside bin/,
# where the programs look first, and is installed in the same place.
#
#   cmake --build build --target roz_update_po   # after changing a message:
#                                                # remakes the template, merges it into each LANG.po
include(GNUInstallDirs)
find_package(Gettext REQUIRED)  # msgfmt and msgmerge
find_program(ROZ_XGETTEXT xgettext REQUIRED)
find_program(ROZ_MSGCMP msgcmp REQUIRED)

set(ROZ_LANGUAGES cs)
set(ROZ_PO_DIR "${PROJECT_SOURCE_DIR}/po")
set(ROZ_POT "${ROZ_PO_DIR}/rozedazoz.pot")
set(ROZ_LOCALE_BUILD_DIR "${PROJECT_BINARY_DIR}/share/locale")
file(GLOB ROZ_MESSAGE_SOURCES CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
     "${PROJECT_SOURCE_DIR}/cli/*.cpp" "${PROJECT_SOURCE_DIR}/cli/*.h"
     "${PROJECT_SOURCE_DIR}/window/*.cpp" "${PROJECT_SOURCE_DIR}/window/*.h"
     "${PROJECT_SOURCE_DIR}/lexicon/*.cpp")
list(SORT ROZ_MESSAGE_SOURCES)
set(ROZ_XGETTEXT_ARGS --language=C++ --from-code=UTF-8 --keyword --keyword=Tr --keyword=TrLater
    --add-comments=TRANSLATORS: --add-location=file --sort-by-file --package-name=rozedazoz
    --package-version=${PROJECT_VERSION} "--copyright-holder=The (Ri)rozedazoz developers")

add_custom_target(roz_update_po
  COMMAND "${ROZ_XGETTEXT}" ${ROZ_XGETTEXT_ARGS} -o "${ROZ_POT}" ${ROZ_MESSAGE_SOURCES}
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  COMMENT "Remaking po/rozedazoz.pot from the sources"
  VERBATIM)
foreach(_roz_lang IN LISTS ROZ_LANGUAGES)
  add_custom_command(TARGET roz_update_po POST_BUILD
    COMMAND "${GETTEXT_MSGMERGE_EXECUTABLE}" --quiet --update --backup=none --add-location=file
            "${ROZ_PO_DIR}/${_roz_lang}.po" "${ROZ_POT}"
    VERBATIM)
endforeach()

if(TARGET kudrnej OR TARGET rozedazoz)
  set(_roz_mos)
  foreach(_roz_lang IN LISTS ROZ_LANGUAGES)
    set(_roz_dir "${ROZ_LOCALE_BUILD_DIR}/${_roz_lang}/LC_MESSAGES")
    add_custom_command(
      OUTPUT "${_roz_dir}/rozedazoz.mo"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${_roz_dir}"
      COMMAND "${GETTEXT_MSGFMT_EXECUTABLE}" --check -o "${_roz_dir}/rozedazoz.mo"
              "${ROZ_PO_DIR}/${_roz_lang}.po"
      DEPENDS "${ROZ_PO_DIR}/${_roz_lang}.po"
      COMMENT "Compiling the ${_roz_lang} message catalogue"
      VERBATIM)
    list(APPEND _roz_mos "${_roz_dir}/rozedazoz.mo")
    install(FILES "${_roz_dir}/rozedazoz.mo"
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${_roz_lang}/LC_MESSAGES)
  endforeach()
  add_custom_target(roz_translations ALL DEPENDS ${_roz_mos})
endif()
