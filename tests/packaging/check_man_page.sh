#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the manual page: groff formats it without a warning, and, given the
# program, it names exactly the options that `PROGRAM --help` names, and each
# example in its EXAMPLES (PŘÍKLADY) section, if it has one, prints what the page shows.
#   check_man_page.sh PAGE [PROGRAM]
set -euo pipefail
page=$1 program=${2:-}
fail() { echo "FAIL: $*" >&2; exit 1; }

# A page whose first line declares "coding: UTF-8" (the Czech ones) is read
# through preconv, as man does; any other must be ASCII.
groff=(groff -man -Tutf8)
if head -1 "$page" | grep -q 'coding: UTF-8'; then
    groff+=(-k)
    iconv -f UTF-8 -t UTF-8 "$page" >/dev/null || fail "the manual page is not valid UTF-8"
elif LC_ALL=C grep -n '[^[:print:][:space:]]' "$page" >&2; then
    fail "the manual page source must be ASCII (use groff escapes such as \\(vs)"
fi
warnings=$(LC_ALL=C.UTF-8 "${groff[@]}" -ww -z "$page" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns about the manual page:"$'\n'"$warnings"

[ -n "$program" ] || { echo "manual page formats cleanly (no program to compare with)"; exit 0; }

# Options as written: --long (from the source, with \- and font changes
# undone), and -x short options at the start of a tag or usage line.
long_options() { grep -o -- '--[a-z][a-z0-9-]*' | LC_ALL=C sort -u; }
short_options() { grep -oE -- '(^|[[:space:],[])-[A-Za-z]\b' | grep -oE -- '-[A-Za-z]' | LC_ALL=C sort -u; }
man_text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/^\.[A-Z][A-Z]* //' "$page")
# --help in the caller's language (the Czech page's test runs in cs_CZ.UTF-8).
help_text=$("$program" --help) || fail "$program --help failed"

man_long=$(long_options <<<"$man_text")
help_long=$(long_options <<<"$help_text")
if [ "$man_long" != "$help_long" ]; then
    echo "long options differ (< --help, > manual page):" >&2
    diff <(printf '%s\n' "$help_long") <(printf '%s\n' "$man_long") >&2 || true
    exit 1
fi
help_short=$(short_options <<<"$help_text")
for opt in $help_short; do
    grep -qE -- "(^|[[:space:],])$opt\b" <<<"$man_text" || fail "--help names $opt, the manual page does not"
done
echo "manual page names the same options as --help:" $help_long $help_short

heading=$(grep -oE '^\.SH (EXAMPLES|PŘÍKLADY)$' "$page" | cut -c5- || true)
if [ -z "$heading" ]; then
    echo "no EXAMPLES section"
    exit 0
fi

# Examples: in the formatted EXAMPLES section, a "$ " line is a command and the
# lines under it, at its indent, the output it shows. Each command with output
# is run with this kudrnej first on PATH and must print exactly that.
bindir=$(cd "$(dirname "$program")" && pwd)
examples=$(LC_ALL=C.UTF-8 "${groff[@]}" -P-cbou "$page" | sed -n "/^$heading/,/^[A-Z]/p")
run_example() {
    [ -n "$command" ] && [ -n "$shown" ] || return 0
    got=$(cd "$work" && PATH="$bindir:$PATH" && eval "$command") \
        || fail "example failed: $command"
    [ "$got" = "${shown%$'\n'}" ] || fail "example '$command' prints '$got', the page shows '${shown%$'\n'}'"
    echo "example OK: $command"
    checked=$((checked + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command='' shown='' indent='' checked=0
while IFS= read -r line; do
    if [[ $line =~ ^([[:space:]]+)\$\ (.*)$ ]]; then
        run_example
        indent=${BASH_REMATCH[1]} command=${BASH_REMATCH[2]} shown=''
    elif [ -n "$command" ] && [ -n "$line" ] && [[ $line == "$indent"* ]]; then
        shown+="${line#"$indent"}"$'\n'
    else
        run_example
        command='' shown=''
    fi
done <<<"$examples"
run_example
[ "$checked" -gt 0 ] || fail "no example with output found in the manual page"
