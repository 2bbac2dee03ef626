#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs lintian on the package in DEB_DIR with its default profile, no
# overrides and nothing suppressed: any error or warning fails. Informational
# tags are printed (lintian -I) but pass; docs/design.md says why they stay.
#   check_lintian.sh LINTIAN DEB_DIR
set -euo pipefail
lintian=$1 out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
shopt -s nullglob
debs=("$out"/rozedazoz_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one rozedazoz_*.deb in $out, found ${#debs[@]}"
# lintian exits 0 when it reports no error (warnings do not change that), so
# the tags are read from its output.
report=$("$lintian" -I --no-cfg --fail-on none "${debs[0]}" 2>&1) || fail "lintian failed: $report"
[ -z "$report" ] || printf '%s\n' "$report"
if grep -E '^[EW]: ' <<<"$report" >/dev/null; then
    fail "lintian reports errors or warnings"
fi
echo "lintian: no error, no warning on $(basename "${debs[0]}")"
