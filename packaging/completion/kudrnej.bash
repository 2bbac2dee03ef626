# SPDX-License-Identifier: MIT
# Bash completion for kudrnej: its options, the values of --case (those of the
# direction chosen so far: -r/--reverse takes off or lower) and --encoding,
# and file names. Installed as share/bash-completion/completions/kudrnej,
# where bash-completion loads it the first time kudrnej is completed.

_kudrnej() {
    local cur prev words cword split
    _init_completion -s || return

    # After "--" every word is a file.
    local i reverse=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --) _filedir; return ;;
            --reverse) reverse=1 ;;
            --*) ;;
            -*r*) reverse=1 ;; # -r, or a bundle such as -rV
        esac
    done

    case $prev in
        --case)
            if [[ $reverse ]]; then
                COMPREPLY=($(compgen -W 'off lower' -- "$cur"))
            else
                COMPREPLY=($(compgen -W 'off alternating random' -- "$cur"))
            fi
            return
            ;;
        --encoding)
            COMPREPLY=($(compgen -W 'utf-8 windows-1250' -- "$cur"))
            return
            ;;
        --range | --modulus | --seed | --threads)
            return  # a number
            ;;
        -h | --help | -V | --version)
            return  # kudrnej only answers and exits
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-r --reverse --case= --range= --modulus= --no-replace
            --no-smiley --no-babble --keep-links --seed= --encoding= --fix --explain
            --threads= -h --help -V --version --' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi
    _filedir
} &&
    complete -F _kudrnej kudrnej
