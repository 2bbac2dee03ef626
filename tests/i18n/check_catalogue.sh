#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the message catalogues against the sources: the template po/rozedazoz.pot
# holds exactly the messages xgettext finds now, and each LANG.po translates
# every one of them (none untranslated, none fuzzy) and passes msgfmt --check
# (the same %s placeholders as the English, a well-formed header).
#   check_catalogue.sh XGETTEXT MSGFMT MSGCMP SOURCE_DIR LANGS -- XGETTEXT_ARG... -- SOURCE...
set -euo pipefail
xgettext=$1 msgfmt=$2 msgcmp=$3 source=$4 langs=$5
shift 5
[ "$1" = -- ] && shift
args=()
while [ "$1" != -- ]; do args+=("$1"); shift; done
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$source"
"$xgettext" "${args[@]}" -o "$work/now.pot" "$@"
pot=po/rozedazoz.pot
# msgcmp DEF REF: every message of REF is in DEF.
"$msgcmp" --use-untranslated "$pot" "$work/now.pot" ||
    fail "$pot lacks messages of the sources: cmake --build build --target roz_update_po"
"$msgcmp" --use-untranslated "$work/now.pot" "$pot" ||
    fail "$pot has messages the sources no longer have: cmake --build build --target roz_update_po"
echo "ok   $pot holds the $(grep -c '^msgid ' "$work/now.pot") messages of the sources (with the header)"
for lang in $langs; do
    po=po/$lang.po
    "$msgfmt" --check --statistics -o /dev/null "$po" || fail "msgfmt --check refuses $po"
    "$msgcmp" "$po" "$work/now.pot" || fail "$po leaves messages untranslated or fuzzy"
    echo "ok   $po translates every message"
done
