#!/usr/bin/env bash
# The bash completion of the three tools: what it offers for a table of command lines, in a
# temporary directory holding two directories and a file.
# Usage: completion_test.sh SOURCE_DIR
set -euo pipefail
source "$1/completions/lyrtools.bash"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src" "$work/sub dir" "$work/.hidden"
touch "$work/script.txt" "$work/src/a.c"
cd "$work"

failed=0
# check EXPECTED WORDS...: completes the last of WORDS; EXPECTED is the sorted offers, blank-split.
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "_$1"
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd' ')"
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $* -> expected [$expected], got [$got]"
    failed=1
  fi
}

check "--binary --color --count --dir --exclude --files-with-matches --follow-links --format --help --ignore-case --joker --link --mask --null --recurse --threads --version --word --word2 -0 -J -W -b -c -d -h -i -j -l -m -r -w -x" lyrgrep -
check "--word --word2" lyrgrep --wo
check "and or xor" lyrgrep --link ""
check "xor" lyrgrep -i --link x
check "and or xor" lyrgrep --link = ""   # readline splits --link=x at '='
check "or" lyrgrep --link = o
check "and or xor" lyrgrep --link=      # as one word
check "print" lyrgrep --format=p
check "auto" lyrgrep --color = au       # --color takes its value only after '='
check "" lyrgrep --color ""             # ... so the next word is the word to search for
check ".hidden src sub dir" lyrgrep -d ""
check "src sub dir" lyrgrep -rd s
check ".hidden src sub dir" lyrgrep --dir ""
check "" lyrgrep -m ""                  # masks are free text
check "" lyrgrep -W ""                  # so is word 2
check "" lyrgrep -- -                   # after -- nothing is an option
check "" lyrgrep wo                     # the first operand is the word
check "script.txt src sub dir" lyrgrep word s   # the next ones are paths: files or directories
check "script.txt src sub dir" lyrgrep -i -W w --link or -d src -x ';' word s
check "script.txt src sub dir" lyrgrep -rdsrc word s   # the value in the group
check "script.txt src sub dir" lyrgrep -xl word s      # -x took "l" as its value
check "script.txt src sub dir" lyrgrep --color = never word s
check "" lyrgrep -rd src ""             # -d took src: this is the word
check "--exclude --follow-links --help --ignore-case --keep-backup --mask --mode --preview --recurse --runs --script --separator --threads --undo --version --word" lyrreplace --
check "--exclude --follow-links --help --ignore-case --keep-backup --mask --mode --preview --recurse --runs --script --separator --threads --undo --version --word -J -M -h -i -k -m -n -r -s -t -w -x" lyrreplace -
check "--follow-links" lyrreplace --f
check "remove replace" lyrreplace -M re
check "after offset remove replace" lyrreplace -i -M ""
check "remove replace" lyrreplace --mode = re
check "script.txt src sub dir" lyrreplace -M replace -s s
check "script.txt src sub dir" lyrreplace -M replace --script s
check "src sub dir" lyrreplace -M replace -s script.txt s   # the operand is a directory
check "" lyrreplace -t ""
check "" lyrreplace --separator ""
check "--help --version -h" lyrsettings -
check "--help" lyrsettings --h
check "" lyrsettings x

for tool in lyrgrep lyrreplace lyrsettings; do
  complete -p "$tool" | grep -q -- "-F _$tool $tool\$" || { echo "FAIL: $tool not registered"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "completion: passed"
exit "$failed"
