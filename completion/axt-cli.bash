# bash completion for axt-cli.
# The commands, their options and the files each takes come from axt-cli's own command table
# (`axt-cli --complete-table`, asked at each Tab), so a new command or kind of port needs no
# change here; so do the ports offered: the printer ports, each kind's prefix and the ports
# attached now.

# The word being completed and the words before it, with the pieces that bash splits at ':'
# and '=' (sim:radio.bin, --port=LPT1) joined again. Sets _axt_cli_words, _axt_cli_cword and
# _axt_cli_kept (the part of the current word that bash does not replace).
_axt_cli_join_words() {
    local i t glue=0 j=-1
    _axt_cli_words=()
    for ((i = 0; i <= COMP_CWORD; i++)); do
        t=${COMP_WORDS[i]}
        # An empty last word after a space is a new word, not the rest of "sim:".
        if ((i == COMP_CWORD)) && [[ -z $t && -n ${COMP_LINE-} && ${COMP_LINE:0:COMP_POINT} == *' ' ]]; then
            glue=0
        fi
        if ((j >= 0)) && { [[ $t == [:=] ]] || ((glue)); }; then
            _axt_cli_words[j]+=$t
        else
            _axt_cli_words[++j]=$t
        fi
        glue=0
        [[ $t == [:=] ]] && glue=1
    done
    _axt_cli_cword=$j
    local cur=${_axt_cli_words[j]}
    _axt_cli_kept=${cur:0:${#cur}-${#COMP_WORDS[COMP_CWORD]}}
}

# File names under $1 whose extension (any case) is one of the words of $2, and folders;
# any file when $2 is empty.
_axt_cli_files() {
    local f extension wanted=" $2 "
    compopt -o filenames 2>/dev/null
    while IFS= read -r f; do
        extension=${f##*/}
        [[ $extension == *.* ]] && extension=${extension##*.} || extension=""
        if [[ -d $f || $wanted == "  " || $wanted == *" ${extension,,} "* ]]; then
            COMPREPLY+=("$f")
        fi
    done < <(compgen -f -- "$1")
}

# The value of --port: what the table offers (the printer ports, each kind's prefix, the ports
# attached now), and after sim: the image files.
_axt_cli_ports() {
    local cur=$1
    if [[ $cur == sim:* ]]; then
        local base=${cur#sim:}
        _axt_cli_files "$base" ""
        COMPREPLY=("${COMPREPLY[@]/#/sim:}")
        return
    fi
    COMPREPLY=($(compgen -W "${_axt_cli_port_words[*]}" -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *: ]] && compopt -o nospace 2>/dev/null
}

_axt_cli() {
    COMPREPLY=()
    local table
    table=$("${COMP_WORDS[0]}" --complete-table 2>/dev/null) || return 0

    local -a commands=()
    local -A summary=() takes_value=([--port]=PORT) options_of=() option_extensions=()
    local -A file_extensions=() file_count=()
    local -a _axt_cli_port_words=()
    local kind name a b c n
    while IFS=$'\t' read -r kind name a b c; do
        case $kind in
        command) commands+=("$name") ;;
        port) _axt_cli_port_words+=("$name") ;;
        file)
            n=${file_count[$name]:-0}
            file_extensions[$name:$n]=$b
            file_count[$name]=$((n + 1))
            ;;
        option)
            # --port, which every command takes, is offered once.
            [[ $a == --port ]] && continue
            options_of[$name]+=" $a"
            if [[ -n $b ]]; then
                takes_value[$a]=$b
                option_extensions[$name:$a]=$c
            fi
            ;;
        esac
    done <<<"$table"

    local _axt_cli_words _axt_cli_cword _axt_cli_kept
    _axt_cli_join_words
    local cur=${_axt_cli_words[_axt_cli_cword]}

    # The command, how many of its files come before the word, and an option awaiting its value.
    local command="" files=0 awaiting="" i t
    for ((i = 1; i < _axt_cli_cword; i++)); do
        t=${_axt_cli_words[i]}
        if [[ -n $awaiting ]]; then
            awaiting=""
        elif [[ $t == -?* ]]; then
            [[ $t != *=* && -n ${takes_value[$t]-} ]] && awaiting=$t
        elif [[ -z $command ]]; then
            command=$t
        else
            files=$((files + 1))
        fi
    done

    local option="" value=$cur prefix=""
    if [[ -n $awaiting ]]; then
        option=$awaiting
    elif [[ $cur == -?*=* ]]; then
        option=${cur%%=*}
        value=${cur#*=}
        prefix=$option=
    fi

    if [[ -n $option ]]; then
        if [[ $option == --port ]]; then
            _axt_cli_ports "$value"
        elif [[ -n ${option_extensions[$command:$option]-} ]]; then
            _axt_cli_files "$value" "${option_extensions[$command:$option]}"
        fi
        COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
    elif [[ $cur == -* ]]; then
        local offered="--port"
        [[ -z $command ]] && offered+=" --help --version"
        [[ -n $command ]] && offered+=" ${options_of[$command]-}"
        COMPREPLY=($(compgen -W "$offered" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "${commands[*]}" -- "$cur"))
    elif [[ -n ${file_count[$command]-} ]] && ((files < file_count[$command])); then
        _axt_cli_files "$cur" "${file_extensions[$command:$files]}"
    fi

    # bash replaces only what follows the last ':' or '=' of the word.
    if [[ -n $_axt_cli_kept ]]; then
        local -a kept=()
        for t in "${COMPREPLY[@]}"; do
            [[ $t == "$_axt_cli_kept"* ]] && kept+=("${t#"$_axt_cli_kept"}")
        done
        COMPREPLY=("${kept[@]}")
    fi
    return 0
}

complete -F _axt_cli axt-cli
