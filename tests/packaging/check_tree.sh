#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks an installed tree (a prefix such as $tmp/usr): exactly the expected
# files, icons of the right pixel sizes, and the desktop entry, icon and
# metainfo pointing at each other.
#   check_tree.sh PREFIX APP_ID DESKTOP_NAME VERSION WINDOW(0|1) CLI(0|1) ICON(0|1) SIZE...
set -euo pipefail
prefix=$1 app_id=$2 name=$3 version=$4 window=$5 cli=$6 icon=$7
shift 7
sizes=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$prefix"  # a build with neither program installs nothing

expected=()
if [ "$cli" = 1 ]; then
    expected+=(bin/kudrnej share/man/man1/kudrnej.1.gz share/man/cs/man1/kudrnej.1.gz
        share/bash-completion/completions/kudrnej share/zsh/vendor-completions/_kudrnej)
fi
if [ "$window" = 1 ] || [ "$cli" = 1 ]; then
    expected+=(share/doc/rozedazoz/copyright share/doc/rozedazoz/changelog.Debian.gz
        share/locale/cs/LC_MESSAGES/rozedazoz.mo)
fi
if [ "$window" = 1 ]; then
    expected+=(bin/rozedazoz share/man/man1/rozedazoz.1.gz share/man/cs/man1/rozedazoz.1.gz
        "share/applications/$name.desktop" "share/metainfo/$app_id.metainfo.xml")
fi
if [ "$icon" = 1 ]; then
    expected+=("share/icons/hicolor/scalable/apps/$name.svg")
    for s in "${sizes[@]}"; do
        expected+=("share/icons/hicolor/${s}x$s/apps/$name.png")
    done
fi

actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | sed '/^$/d' | LC_ALL=C sort)
if [ "$actual" != "$wanted" ]; then
    echo "installed files differ from the expected list (< expected, > installed):" >&2
    diff <(printf '%s\n' "$wanted") <(printf '%s\n' "$actual") >&2 || true
    exit 1
fi

for program in kudrnej rozedazoz; do
    f="$prefix/bin/$program"
    [ -e "$f" ] || continue
    [ -x "$f" ] || fail "$f is not executable"
done

if [ "$cli" = 1 ]; then
    out=$("$prefix/bin/kudrnej" --version) || fail "installed kudrnej --version failed"
    grep -qF "$version" <<<"$out" || fail "kudrnej --version says '$out', not $version"
fi
for page in "$prefix"/share/man/man1/*.1.gz "$prefix"/share/man/*/man1/*.1.gz; do
    [ -e "$page" ] || continue
    program=$(basename "$page" .1.gz)
    gzip -t "$page" || fail "$page is not valid gzip"
    zcat "$page" | grep -qi "^\.TH $program 1 .*$program $version\"" \
        || fail "$page does not name $program $version"
done

# man -L cs finds the Czech pages where they are installed (through MANPATH,
# as man finds /usr/share/man) and formats them.
if command -v man >/dev/null; then
    for page in "$prefix"/share/man/cs/man1/*.1.gz; do
        [ -e "$page" ] || continue
        program=$(basename "$page" .1.gz)
        found=$(MANPATH="$prefix/share/man" man -L cs -w "$program") || fail "man -L cs -w $program failed"
        [ "$found" = "$page" ] || fail "man -L cs $program finds $found, not $page"
        MANPATH="$prefix/share/man" MANWIDTH=80 LC_ALL=C.UTF-8 man -L cs "$program" 2>&1 |
            grep -q "^JMÉNO" || fail "man -L cs $program does not show the Czech page"
    done
fi

doc="$prefix/share/doc/rozedazoz"
if [ -e "$doc/copyright" ]; then
    head -1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        || fail "copyright is not in the machine-readable format"
    grep -qx 'License: MIT' "$doc/copyright" || fail "copyright does not name the MIT licence"
    grep -q '^ Permission is hereby granted' "$doc/copyright" || fail "copyright lacks the licence text"
    gzip -t "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz is not valid gzip"
    zcat "$doc/changelog.Debian.gz" | head -1 | grep -q "^rozedazoz ($version-[0-9][^)]*) " \
        || fail "changelog.Debian.gz does not start with rozedazoz $version"
fi

# No address the project does not own: every web or e-mail address in a
# shipped file (compressed ones unpacked) is a setting given to the build
# (ALLOWED_ADDRESSES, separated by spaces), under the reserved domain .invalid, or the
# address of the copyright file's format, an XML namespace name, or the C++
# runtime's own bug-report address in its error texts (kudrnej links the runtime
# statically, ROZ_STATIC_RUNTIME; the shared libstdc++6 holds the same text). A
# web address has a host name with a dot: the link finder's bare prefixes in the
# programs ("http://", "mailto:") name no one.
addresses=$(find "$prefix" -type f | while read -r f; do
    case $f in *.gz) zcat "$f" ;; *) cat "$f" ;; esac |
        grep -aoE 'https?://[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+[^][ "<>()]*|[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+' || true
done | LC_ALL=C sort -u)
while read -r a; do
    [ -n "$a" ] || continue
    case $a in
        *.invalid | *.invalid/*) continue ;;
        https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/) continue ;;
        http://www.w3.org/2000/svg | http://www.w3.org/1999/xlink) continue ;; # XML namespace names
        https://gcc.gnu.org/bugs*) continue ;; # the C++ runtime's error texts
    esac
    tr " " "\n" <<<"${ALLOWED_ADDRESSES:-}" | grep -qxF -- "$a" && continue
    fail "a shipped file names the address '$a', which no setting gave"
done <<<"$addresses"

# PNG: signature, then width and height (big-endian) in the IHDR chunk.
png_size() {
    local b
    read -r -a b < <(od -An -tu1 -N24 "$1" | tr -s ' \n' '  ')
    [ "${b[0]} ${b[1]} ${b[2]} ${b[3]}" = "137 80 78 71" ] || { echo "not-a-png"; return; }
    echo "$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))x$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))"
}
if [ "$icon" = 1 ]; then
    for s in "${sizes[@]}"; do
        f="$prefix/share/icons/hicolor/${s}x$s/apps/$name.png"
        got=$(png_size "$f")
        [ "$got" = "${s}x$s" ] || fail "$f is $got, not ${s}x$s"
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$name.svg" || fail "scalable icon is not SVG"
fi

if [ "$window" = 1 ]; then
    desktop="$prefix/share/applications/$name.desktop"
    exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$prefix/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed program"
    icon_name=$(sed -n 's/^Icon=//p' "$desktop")
    if [ "$icon" = 1 ]; then
        [ "$icon_name" = "$name" ] || fail "Icon=$icon_name, but the icons are installed as $name"
    fi
    metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
    grep -qF "<launchable type=\"desktop-id\">$name.desktop</launchable>" "$metainfo" \
        || fail "metainfo does not launch $name.desktop"
    grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo does not name release $version"
    for b in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
        [ -x "$prefix/bin/$b" ] || fail "metainfo provides $b, which is not installed"
    done
fi
echo "installed tree OK: $(wc -l <<<"$actual") files"
