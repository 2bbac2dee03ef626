#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the locale cs_CZ.UTF-8 in OUT for the tests alone (they point LOCPATH
# at OUT), from the locale sources of Debian's package locales, so the tests
# need no change to the system's locales. Does nothing when OUT has it.
#   make_locale.sh OUT
set -euo pipefail
out=$1
locale=cs_CZ.UTF-8
[ -f "$out/$locale/LC_MESSAGES/SYS_LC_MESSAGES" ] && exit 0
command -v localedef >/dev/null || { echo "FAIL: localedef is missing (package libc-bin)" >&2; exit 1; }
[ -f /usr/share/i18n/locales/cs_CZ ] || { echo "FAIL: no locale source cs_CZ (package locales)" >&2; exit 1; }
mkdir -p "$out"
rm -rf "$out/$locale"
# localedef exits 1 for warnings about the sources; the locale is made all the same.
localedef -i cs_CZ -f UTF-8 "$out/$locale" || [ $? -eq 1 ]
[ -f "$out/$locale/LC_MESSAGES/SYS_LC_MESSAGES" ] || { echo "FAIL: localedef made no $locale" >&2; exit 1; }
echo "made $out/$locale"
