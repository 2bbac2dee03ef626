#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Validates the AppStream metainfo with appstreamcli, offline. The project
# builds in no web address (docs/packaging.md): without ROZ_HOMEPAGE the
# metainfo has no <url type="homepage">, which AppStream 1.0 (Debian 13) warns
# about as url-homepage-missing and 0.16 (Debian 12) does not. So:
#   - with a homepage given to the build, the validator must report nothing
#     above an informational note;
#   - without one, url-homepage-missing is the one warning allowed, and the
#     same metainfo with a homepage added must then validate cleanly, as a
#     published build (-DROZ_HOMEPAGE=...) will.
#   check_metainfo.sh APPSTREAMCLI HOMEPAGE (tree PREFIX | file METAINFO)
#   HOMEPAGE is the address given to the build, empty when none was.
set -euo pipefail
appstreamcli=$1 homepage=$2 kind=$3 target=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

case $kind in
    tree) check=(validate-tree --no-net --explain "$target")
          metainfo=$(find "$target/share/metainfo" -name '*.metainfo.xml' | head -n 1) ;;
    file) check=(validate --no-net --explain "$target") metainfo=$target ;;
    *) fail "unknown kind '$kind'" ;;
esac
[ -f "$metainfo" ] || fail "no metainfo under $target"

if report=$("$appstreamcli" "${check[@]}" 2>&1); then
    printf '%s\n' "$report"
    exit 0
fi
printf '%s\n' "$report"
[ -z "$homepage" ] || fail "the metainfo does not validate"
# Errors and warnings: lines "E: id:line: tag" or "W: ...".
problems=$(grep -E '^[[:space:]]*[EW]: ' <<<"$report" | sed -E 's/.*: ([a-z0-9-]+)( .*)?$/\1/' | sort -u)
[ "$problems" = url-homepage-missing ] || fail "the validator reports more than the missing homepage: $problems"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
published="$scratch/$(basename "$metainfo")"
sed 's|</description>|</description>\n  <url type="homepage">https://homepage.invalid/</url>|' "$metainfo" >"$published"
"$appstreamcli" validate --no-net --explain "$published" \
    || fail "the metainfo with a homepage added does not validate"
echo "metainfo: only the homepage is missing, as no ROZ_HOMEPAGE was given; with one it validates"
