#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs lintian on the package in DEB_DIR with its default profile, no
# overrides and nothing suppressed: any error or warning fails. Informational
# tags are printed (lintian -I) but pass; docs/packaging.md says why they stay.
# One warning has a known cause that a build without a web address cannot
# mend: lintian's appstream-metadata-validation-failed where the validator's
# only complaint is the missing homepage (AppStream 1.0 and later; no
# ROZ_HOMEPAGE given). It passes when check_metainfo.sh on the unpacked package
# finds exactly that, and fails otherwise.
#   check_lintian.sh LINTIAN DEB_DIR APPSTREAMCLI HOMEPAGE
set -euo pipefail
lintian=$1 out=$2 appstreamcli=$3 homepage=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
shopt -s nullglob
debs=("$out"/rozedazoz_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one rozedazoz_*.deb in $out, found ${#debs[@]}"
# lintian exits 0 when it reports no error (warnings do not change that), so
# the tags are read from its output.
report=$("$lintian" -I --no-cfg --fail-on none "${debs[0]}" 2>&1) || fail "lintian failed: $report"
[ -z "$report" ] || printf '%s\n' "$report"
problems=$(grep -E '^[EW]: ' <<<"$report" || true)
verdict="no error, no warning"
if [ -n "$problems" ] && [ -z "$homepage" ] &&
    ! grep -vE '^W: rozedazoz: appstream-metadata-validation-failed ' <<<"$problems" >/dev/null; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    dpkg-deb -x "${debs[0]}" "$scratch"
    "$here/check_metainfo.sh" "$appstreamcli" "" tree "$scratch/usr" \
        || fail "lintian's AppStream warning is more than the missing homepage"
    problems= verdict="no error, no warning but the homepage no ROZ_HOMEPAGE gave"
fi
[ -z "$problems" ] || fail "lintian reports errors or warnings"
echo "lintian: $verdict on $(basename "${debs[0]}")"
