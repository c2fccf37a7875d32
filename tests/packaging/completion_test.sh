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

check "--threads -J -b -d -i -j -l -m -r -w -x" lyrgrep -
check "and or xor" lyrgrep -l ""
check "xor" lyrgrep -i -l x
check "and or xor" lyrgrep -ril ""      # the last of grouped options takes the value
check "" lyrgrep -xl ""                 # -x took "l" as its value: a word comes now
check ".hidden src sub dir" lyrgrep -d ""
check "src sub dir" lyrgrep -rd s
check "" lyrgrep -m ""                  # masks are free text
check "" lyrgrep -- -                   # after -- nothing is an option
check "" lyrgrep wo
check "--follow-links --threads -J -M -h -i -k -m -r -s -t -w -x" lyrreplace -
check "--follow-links" lyrreplace --f
check "remove replace" lyrreplace -M re
check "after offset remove replace" lyrreplace -i -M ""
check "script.txt src sub dir" lyrreplace -M replace -s s
check "src sub dir" lyrreplace -M replace -s script.txt s   # the operand is a directory
check "" lyrreplace -t ""
check "--help -h" lyrsettings -
check "--help" lyrsettings --h
check "" lyrsettings x

for tool in lyrgrep lyrreplace lyrsettings; do
  complete -p "$tool" | grep -q -- "-F _$tool $tool\$" || { echo "FAIL: $tool not registered"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "completion: passed"
exit "$failed"
