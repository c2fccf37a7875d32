#!/usr/bin/env bash
# lyrgrep's exit codes, usage errors and quiet end on a closed pipe. Usage: lyrgrep_exit_codes.sh LYRGREP
set -uo pipefail
lyrgrep="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'a cat\nno\n' >"$work/f.txt"
fail=0
expect() {  # expect CODE STDERR-PATTERN ARGS...
  local code="$1" pattern="$2"; shift 2
  "$lyrgrep" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$code" ]; then echo "exit $got, not $code: lyrgrep $*"; cat "$work/err"; fail=1; fi
  if [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; then
    echo "stderr of lyrgrep $* lacks '$pattern':"; cat "$work/err"; fail=1
  fi
  if [ "$code" = 2 ] && [ -s "$work/out" ]; then echo "output on a usage error: lyrgrep $*"; fail=1; fi
}
expect 0 "" -d "$work" cat
expect 1 "" -d "$work" dog
expect 0 "" -d "$work" -l or dog cat
expect 1 "" -d "$work" -l xor cat a
expect 2 "usage: lyrgrep" -d "$work"
expect 2 "usage: lyrgrep" -d "$work" a b c
expect 2 "unknown option -q" -q -d "$work" cat
expect 2 "needs a value" -d
expect 2 "the link is and, or or xor" -l nand -d "$work" cat
expect 2 "longer than 50 characters" -d "$work" "$(printf 'w%.0s' {1..51})"
expect 2 "Invalid path" -d "$work/missing" cat
expect 0 "" -d "$work" "" # an empty word lists every line
expect 1 "" -b -d "$work" ""
grep -q "The word is empty: no occurrence in binary mode." "$work/out" || { echo "no empty-word note"; fail=1; }
printf 'a x\377 b\n' >"$work/ff.txt"  # byte 255 is searched like any other, without warning
expect 0 "" -d "$work" "$(printf 'x\377')"
[ ! -s "$work/err" ] || { echo "stderr on a word with byte 255:"; cat "$work/err"; fail=1; }
grep -q "ff.txt, 1 ligne(s)." "$work/out" || { echo "byte 255 not found"; fail=1; }
rm "$work/ff.txt"
# A zero byte is shown as ^@; a long line is one line, its item cut to the printer's buffer.
{ printf 'a\0cat\n'; head -c 5000 /dev/zero | tr '\0' y; printf ' cat\nlast\n'; } >"$work/odd.txt"
expect 0 "" -d "$work" -m odd.txt cat
[ "$(sed -n 4p "$work/out")" = "   ligne    1: a^@cat" ] || { echo "zero byte not shown as ^@:"; cat -v "$work/out"; fail=1; }
[ "$(sed -n 5p "$work/out" | cut -c1-20)" = "   ligne    2: yyyyy" ] &&
  [ "$(sed -n 5p "$work/out" | wc -c)" = 1024 ] || { echo "long line not one cut item"; fail=1; }
rm "$work/odd.txt"
ln -s "$work/nowhere" "$work/dangling.txt"
expect 0 "^lyrgrep: Can't open file ''$work/dangling.txt'' !!! (skipped)$" -d "$work" cat
rm "$work/dangling.txt"
# A reader that goes away early: quiet, successful end.
for i in $(seq 1 20000); do echo "cat line $i"; done >"$work/big.txt"
"$lyrgrep" -d "$work" cat 2>"$work/err" | head -1 >/dev/null
codes=("${PIPESTATUS[@]}")
if [ "${codes[0]}" != 0 ] || [ -s "$work/err" ]; then
  echo "closed pipe: exit ${codes[0]}, stderr:"; cat "$work/err"; fail=1
fi
exit $fail
