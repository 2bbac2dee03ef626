#!/usr/bin/env bash
# Builds the Debian package with CPack into OUT, checks its control fields and
# contents, unpacks it with dpkg-deb -x and runs the unpacked kudrnej.
#   check_deb.sh CPACK CONFIG OUT APP_ID DESKTOP_NAME VERSION WINDOW(0|1) CLI(0|1) ICON(0|1) SIZE...
set -euo pipefail
cpack=$1 config=$2 out=$3 app_id=$4 name=$5 version=$6 window=$7 cli=$8 icon=$9
shift 9
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
"$cpack" --config "$config" -G DEB -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    fail "cpack -G DEB failed"
}
shopt -s nullglob
debs=("$out"/rozedazoz_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "expected one rozedazoz_*.deb in $out, found ${#debs[@]}"
deb=${debs[0]}
echo "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = rozedazoz ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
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
dpkg-deb -x "$deb" "$x"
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
