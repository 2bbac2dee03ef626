#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Completes kudrnej command lines in bash as a user's Tab would: bash-completion
# loads the completion from the installed tree (PREFIX/share, found through
# XDG_DATA_DIRS as Debian's /usr/share is) the first time kudrnej is
# completed, and each row checks the words offered. Then one row types Tab
# twice in a real interactive bash on a terminal. The zsh completion is
# checked for syntax when zsh is there.
#   check_completion.sh PREFIX
set -euo pipefail
prefix=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || fail "$loader is missing (package bash-completion)"
[ -f "$prefix/share/bash-completion/completions/kudrnej" ] || fail "no bash completion installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/texty" "$work/home"
touch "$work/files/chat.txt" "$work/files/dopis.txt" "$work/files/-divny.txt"

# One bash for all rows: `complete_words LINE` prints the words offered for
# LINE with the cursor at its end, sorted, on one line. The line is cut into
# words as bash cuts it (spaces, and "=" as a word of its own).
cat >"$work/session.bash" <<'SESSION'
source /usr/share/bash-completion/bash_completion
complete_words() {
    local line=$1 w
    COMP_LINE=$line COMP_POINT=${#line} COMP_WORDS=()
    for w in $line; do
        while [[ $w == *=* ]]; do
            [[ -n ${w%%=*} ]] && COMP_WORDS+=("${w%%=*}")
            COMP_WORDS+=("=")
            w=${w#*=}
        done
        [[ -n $w ]] && COMP_WORDS+=("$w")
    done
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    if ! complete -p kudrnej &>/dev/null; then
        _completion_loader kudrnej
    fi
    local registered function
    registered=$(complete -p kudrnej) || { echo "NO-COMPLETION"; return; }
    [[ $registered =~ -F\ ([^ ]+) ]] || { echo "NO-FUNCTION: $registered"; return; }
    function=${BASH_REMATCH[1]}
    # compopt only works inside a completion bash itself started: quiet here.
    "$function" kudrnej "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ' -
}
SESSION

rows=(
    # line|words offered
    "kudrnej --ca|--case="
    "kudrnej --no-|--no-babble --no-replace --no-smiley"
    "kudrnej --case=|alternating off random"
    "kudrnej --case=r|random"
    "kudrnej --case |alternating off random"
    "kudrnej -r --case=|lower off"
    "kudrnej -Vr --case |lower off"
    "kudrnej --reverse --case=l|lower"
    "kudrnej --case=off -r --case=|lower off"
    "kudrnej --encoding=|utf-8 windows-1250"
    "kudrnej --encoding w|windows-1250"
    "kudrnej --seed=|"
    "kudrnej --th|--threads="
    "kudrnej --threads=|"
    "kudrnej ch|chat.txt"
    "kudrnej --case=off t|texty"
    "kudrnej -- -|-divny.txt"
)
script="source '$work/session.bash'"
for row in "${rows[@]}"; do
    script+=$'\n'"complete_words '${row%%|*}'"
done
# Every option --help names, and no other.
script+=$'\n'"complete_words 'kudrnej -'"

mapfile -t got < <(cd "$work/files" && env -i HOME="$work/home" PATH="$prefix/bin:/usr/bin:/bin" \
    XDG_DATA_DIRS="$prefix/share" BASH_COMPLETION_USER_DIR="$work/none" LC_ALL=C.UTF-8 \
    bash --norc --noprofile -c "$script")
[ "${#got[@]}" -eq $((${#rows[@]} + 1)) ] || fail "expected $((${#rows[@]} + 1)) answers, got ${#got[@]}: ${got[*]}"
failed=0
for i in "${!rows[@]}"; do
    line=${rows[i]%%|*} want=${rows[i]#*|}
    if [ "${got[i]}" = "$want" ]; then
        echo "ok   '$line<Tab>' offers: $want"
    else
        echo "FAIL '$line<Tab>' offers '${got[i]}', expected '$want'" >&2
        failed=1
    fi
done
offered=$(tr ' ' '\n' <<<"${got[-1]}" | sed 's/=$//' | grep -v '^--$' | LC_ALL=C sort)
help=$(LC_ALL=C.UTF-8 "$prefix/bin/kudrnej" --help | grep -oE -- '(^|[ ,])--?[a-zA-Z][a-z0-9-]*' |
    sed 's/^[ ,]//' | LC_ALL=C sort -u)
if [ "$offered" = "$help" ]; then
    echo "ok   'kudrnej -<Tab>' offers every option of --help"
else
    echo "FAIL 'kudrnej -<Tab>' and --help differ (< --help, > offered):" >&2
    diff <(echo "$help") <(echo "$offered") >&2 || true
    failed=1
fi
[ "$failed" = 0 ] || exit 1

# The real keys: Tab twice after --case= in an interactive bash on a terminal
# lists the modes. A machine without pseudo-terminals (a chroot without
# /dev/pts) cannot show this: that row says it was skipped.
python3 - "$prefix" "$work" <<'PY' || fail "Tab in an interactive bash did not list the modes"
import os, pty, select, sys, time
prefix, work = sys.argv[1], sys.argv[2]
env = {"HOME": work + "/home", "PATH": prefix + "/bin:/usr/bin:/bin", "TERM": "dumb",
       "XDG_DATA_DIRS": prefix + "/share", "BASH_COMPLETION_USER_DIR": work + "/none",
       "LC_ALL": "C.UTF-8", "PS1": "$ ", "INPUTRC": "/dev/null"}
try:
    pid, fd = pty.fork()
except OSError as error:
    print(f"skip Tab Tab in an interactive bash: no pseudo-terminal here ({error})")
    sys.exit(0)
if pid == 0:
    os.chdir(work + "/files")
    os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], env)
def read_until(marker, timeout=20):
    seen, end = b"", time.time() + timeout
    while marker not in seen and time.time() < end:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                seen += os.read(fd, 4096)
            except OSError:
                break
    return seen
os.write(fd, b"source /usr/share/bash-completion/bash_completion; echo LOADED\n")
read_until(b"LOADED\r\n$ ")
os.write(fd, b"kudrnej --case=\t\t")
seen = read_until(b"random")
os.write(fd, b"\x03exit\n")
text = seen.decode("utf-8", "replace")
ok = all(w in text for w in ("off", "alternating", "random"))
print(("ok  " if ok else "FAIL") + " Tab Tab after 'kudrnej --case=' shows: " +
      " ".join(text.split()[-3:]))
sys.exit(0 if ok else 1)
PY

zsh_file="$prefix/share/zsh/vendor-completions/_kudrnej"
[ -f "$zsh_file" ] || fail "no zsh completion installed"
if command -v zsh >/dev/null; then
    zsh -n "$zsh_file" || fail "zsh finds a syntax error in $zsh_file"
    echo "ok   zsh reads $zsh_file"
fi
