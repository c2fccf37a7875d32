# Bash completion of lyrgrep, lyrreplace and lyrsettings: their options, and the values of the
# options that take one. Installed under each tool's name; loading it for one defines all three.

# _lyr_complete FLAGS VALUED OPERANDS: fills COMPREPLY for the word being completed.
# FLAGS: the options without a value. VALUED: OPTION=KIND words for the options with one, KIND
# being dir (a directory), file (a file or a directory), none (free text) or a list of words
# split by '|'; a KIND written =KIND is a value given only after '=' (--color=never). OPERANDS:
# the KIND of each word that is not an option, the last one standing for all the further ones.
# An option's value may be the next word, follow a grouped short option (-rd DIR), or follow '='
# after a long option (--dir=DIR).
# _lyr_takes_value OPTION VALUED: whether OPTION takes the next word as its value.
_lyr_takes_value() {
  local pair
  for pair in $2; do
    [[ ${pair%%=*} == "$1" && ${pair#*=} != =* ]] && return 0
  done
  return 1
}

_lyr_complete() {
  local flags valued operands=$3
  flags=$(printf '%s ' $1) valued=$(printf '%s ' $2)  # one blank between words
  local cur=${COMP_WORDS[COMP_CWORD]} prev="" option="" kind="" eq=0 i
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # '=' is a word break of readline: "--dir=x" arrives as "--dir" "=" "x".
  if [[ $cur == "=" && $prev == --* ]]; then
    option=$prev cur="" eq=1
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 2]} == --* ]]; then
    option=${COMP_WORDS[COMP_CWORD - 2]} eq=1
  elif [[ $cur == --*=* ]]; then
    option=${cur%%=*} cur=${cur#*=} eq=1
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
    if [[ $kind == =* ]]; then
      ((eq)) && kind=${kind#=} || kind=""
    fi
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
    # Which operand this is: the words before it that are neither options nor their values.
    local count=0 word skip=0 ended=0 pair
    for ((i = 1; i < COMP_CWORD; i++)); do
      word=${COMP_WORDS[i]}
      if ((skip)); then skip=0; continue; fi
      if ((!ended)) && [[ $word == -- ]]; then ended=1; continue; fi
      if ((!ended)) && [[ $word == -?* ]]; then
        [[ $word == --*=* ]] && continue
        if [[ $word == --* ]]; then
          _lyr_takes_value "$word" "$valued" && skip=1
        else  # a group: the first option with a value takes the rest, or the next word
          local k
          for ((k = 1; k < ${#word}; k++)); do
            if _lyr_takes_value "-${word:k:1}" "$valued"; then
              ((k == ${#word} - 1)) && skip=1
              break
            fi
          done
        fi
        continue
      fi
      [[ $word == "=" || ${COMP_WORDS[i - 1]} == "=" ]] && continue
      count=$((count + 1))
    done
    local kinds=($operands)
    ((count >= ${#kinds[@]})) && count=$((${#kinds[@]} - 1))
    kind=${kinds[count]}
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
  _lyr_complete "-i --ignore-case -r --recurse --follow-links -w --word -j --joker -b --binary -c
    --count -l --files-with-matches -0 --null -h --help --version" "-W=none --word2=none
    --link=and|or|xor -d=dir --dir=dir -m=none --mask=none -x=none --exclude=none -J=none
    --threads=none --format=print|grep --color==auto|always|never" "none file"
}

_lyrreplace() {
  _lyr_complete "-i --ignore-case -r --recurse -w --word -k --keep-backup --follow-links -n
    --preview --runs --undo -h --help --version" "-M=replace|remove|after|offset --mode=replace|remove|after|offset
    -s=file --script=file -m=none --mask=none -x=none --exclude=none -t=none --separator=none -J=none --threads=none" dir
}

_lyrsettings() {
  _lyr_complete "-h --help --version" "" none
}

complete -F _lyrgrep lyrgrep
complete -F _lyrreplace lyrreplace
complete -F _lyrsettings lyrsettings
