#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian package that build_deb.sh left in DEB_DIR: its control
# fields, its programs (stripped, hardened as dpkg-buildflags asks) and its
# contents; then unpacks it with dpkg-deb -x and runs the unpacked kudrnej.
#   check_deb.sh DEB_DIR APP_ID DESKTOP_NAME VERSION WINDOW(0|1) CLI(0|1) ICON(0|1) SIZE...
set -euo pipefail
out=$1 app_id=$2 name=$3 version=$4 window=$5 cli=$6 icon=$7
shift 7
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

shopt -s nullglob
debs=("$out"/rozedazoz_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one rozedazoz_*.deb in $out, found ${#debs[@]}"
deb=${debs[0]}
echo "checking $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = rozedazoz ] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version"-[0-9]* ]] || fail "Version: $(field Version), not $version-REVISION"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
maintainer=$(field Maintainer)
mail=$(sed -n 's/.*<\(.*\)>.*/\1/p' <<<"$maintainer")
[ -n "$mail" ] || fail "Maintainer '$maintainer' has no address"
case $mail in
    *.invalid) ;;
    *) tr " " "\n" <<<"${ALLOWED_ADDRESSES:-}" | grep -qxF -- "$mail" || fail "Maintainer address '$mail' was not set" ;;
esac
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# dpkg-shlibdeps names the libraries' packages with versions.
if [ "$window" = 1 ] || [ "$cli" = 1 ]; then
    grep -qE '(^|, )libc6 \(>= ' <<<"$depends" || fail "Depends lacks a versioned libc6"
    grep -qE '(^|, )libstdc\+\+6 \(>= ' <<<"$depends" || fail "Depends lacks a versioned libstdc++6"
fi
if [ "$window" = 1 ]; then
    grep -qE '(^|, )libqt6widgets6 \(>= ' <<<"$depends" || fail "Depends lacks libqt6widgets6"
fi

# Every member belongs to root, whoever built the package.
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep .; then
    fail "members above are not owned by root/root"
fi

x="$out/unpacked"
rm -rf "$x"
dpkg-deb -x "$deb" "$x"
# The programs: no symbols or debug sections left, relro and a
# position-independent executable, as the hardening flags make them.
for program in "$x"/usr/bin/*; do
    sections=$(readelf -S -W "$program")
    if grep -qE '\.(symtab|debug_[a-z]+) ' <<<"$sections"; then
        fail "$(basename "$program") is not stripped"
    fi
    readelf -l -W "$program" | grep -q GNU_RELRO || fail "$(basename "$program") lacks relro"
    readelf -h "$program" | grep -q 'DYN (' || fail "$(basename "$program") is not position-independent"
    echo "$(basename "$program"): stripped, relro, PIE"
done
"$here/check_tree.sh" "$x/usr" "$app_id" "$name" "$version" "$window" "$cli" "$icon" "$@"

if [ "$cli" = 1 ]; then
    kudrnej="$x/usr/bin/kudrnej"
    if readelf -d "$kudrnej" | grep -i 'NEEDED.*libQt'; then
        fail "kudrnej links Qt; it must run where there is no display"
    fi
    got=$(printf 'Shkola ye hustaaa' | "$kudrnej" -r)
    [ "$got" = "škola je hustá" ] || fail "unpacked kudrnej -r gave '$got'"
    echo "unpacked kudrnej -r: Shkola ye hustaaa -> $got"
fi
