# Bash completion of lyrgrep, lyrreplace and lyrsettings: their options, and the values of the
# options that take one. Installed under each tool's name; loading it for one defines all three.

# _lyr_complete FLAGS VALUED OPERANDS: fills COMPREPLY for the word being completed.
# FLAGS: the options without a value. VALUED: OPTION=KIND words for the options with one, KIND
# being dir (a directory), file (a file), none (free text) or a list of words split by '|'.
# OPERANDS: the KIND of the words that are not options. An option's value may be the next word,
# follow a grouped short option (-rd DIR), or follow '=' after a long option (--dir=DIR).
_lyr_complete() {
  local flags=$1 valued=$2 operands=$3
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" option="" kind="" i
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # '=' is a word break of readline: "--dir=x" arrives as "--dir" "=" "x".
  if [[ $cur == "=" && $prev == --* ]]; then
    option=$prev cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 2]} == --* ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*} cur=${cur#*=}
  elif [[ $prev == -[!-]* ]]; then
    option=-${prev: -1}  # the last of grouped short options takes the value
    local group=${prev:1:${#prev}-2}
    for ((i = 0; i < ${#group}; i++)); do
      [[ " $flags " == *" -${group:i:1} "* ]] || option=""
    done
  elif [[ $prev == --* ]]; then
    option=$prev
  fi
  if [[ -n $option ]]; then
    local pair
    for pair in $valued; do
      [[ ${pair%%=*} == "$option" ]] && kind=${pair#*=}
    done
  fi
  if [[ -z $kind ]]; then
    local ended=0
    for ((i = 1; i < COMP_CWORD; i++)); do
      [[ ${COMP_WORDS[i]} == -- ]] && ended=1
    done
    if ((!ended)) && [[ $cur == -* ]]; then
      local names=$flags pair
      for pair in $valued; do names+=" ${pair%%=*}"; done
      mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
      return 0
    fi
    kind=$operands
  fi
  case $kind in
    none) ;;
    dir)
      compopt -o filenames 2>/dev/null || :
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      ;;
    file)
      compopt -o filenames 2>/dev/null || :
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      ;;
    *) mapfile -t COMPREPLY < <(compgen -W "${kind//|/ }" -- "$cur") ;;
  esac
  return 0
}

_lyrgrep() {
  _lyr_complete "-i -r -w -j -b" "-J=none --threads=none -d=dir -m=none -x=none -l=and|or|xor" none
}

_lyrreplace() {
  _lyr_complete "-i -r -w -k -h --follow-links" "-M=replace|remove|after|offset -s=file -m=none -x=none -t=none -J=none --threads=none" dir
}

_lyrsettings() {
  _lyr_complete "-h --help" "" none
}

complete -F _lyrgrep lyrgrep
complete -F _lyrreplace lyrreplace
complete -F _lyrsettings lyrsettings
