# bash completion for amort-schedule

_amort_schedule() {
    local current=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]}
    case $previous in
        --format)
            mapfile -t COMPREPLY < <(compgen -W 'table csv json printer pdf' -- "$current")
            return
            ;;
        --input)
            mapfile -t COMPREPLY < <(compgen -W 'tsv csv' -- "$current")
            return
            ;;
        --figures)
            mapfile -t COMPREPLY < <(compgen -W 'shown value exact' -- "$current")
            return
            ;;
        --batch)
            mapfile -t COMPREPLY < <(compgen -f -- "$current")
            [[ -z $current ]] && COMPREPLY+=(-) # standard input
            return
            ;;
        -j | --jobs)
            return
            ;;
    esac
    if [[ $current == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '--format --figures --batch --input --id --jobs -j --help --version' -- "$current")
    elif [[ $current == [A-Za-z]* ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC' -- "$current")
    fi
}
complete -o filenames -F _amort_schedule amort-schedule
