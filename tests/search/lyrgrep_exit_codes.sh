#!/usr/bin/env bash
# lyrgrep's exit codes, usage errors, files that can't be read, and quiet end on a closed pipe.
# Usage: lyrgrep_exit_codes.sh LYRGREP
set -uo pipefail
lyrgrep="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'a cat\nno\n' >"$work/f.txt"
fail=0
usage_error=1  # whether status 2 is a usage error, which writes nothing on stdout
expect() {  # expect CODE STDERR-PATTERN ARGS...
  local code="$1" pattern="$2"; shift 2
  "$lyrgrep" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  if [ "$got" != "$code" ]; then echo "exit $got, not $code: lyrgrep $*"; cat "$work/err"; fail=1; fi
  if [ -n "$pattern" ] && ! grep -q -- "$pattern" "$work/err"; then
    echo "stderr of lyrgrep $* lacks '$pattern':"; cat "$work/err"; fail=1
  fi
  if [ "$code" = 2 ] && [ "$usage_error" = 1 ] && [ -s "$work/out" ]; then
    echo "output on a usage error: lyrgrep $*"; fail=1
  fi
}
expect 0 "" -d "$work" cat
expect 1 "" -d "$work" dog
expect 0 "" -d "$work" --link or -W cat dog
expect 1 "" -d "$work" --link=xor -W a cat
expect 2 "usage: lyrgrep" -d "$work"
expect 2 "^Try 'lyrgrep --help' for more information.$" -d "$work"
expect 2 "^lyrgrep: unknown option -q$" -q -d "$work" cat
expect 2 "^lyrgrep: option -d needs a value$" -d
expect 2 "the link is and, or or xor" --link nand -d "$work" cat
expect 2 "longer than 50 characters" -d "$work" "$(printf 'w%.0s' {1..51})"
expect 2 "longer than 50 characters" -W "$(printf 'w%.0s' {1..51})" -d "$work" cat
# The masks and the directory as the dialog limits them: 1023 characters.
expect 2 "^lyrgrep: a mask list is longer than 1023 characters$" -m "$(printf 'm%.0s' {1..1024})" -d "$work" cat
expect 2 "^lyrgrep: a mask list is longer than 1023 characters$" -x "$(printf 'm%.0s' {1..1024})" -d "$work" cat
expect 2 "^lyrgrep: $work/missing: No such file or directory$" -d "$work/missing" cat
expect 2 "^lyrgrep: $work/missing: No such file or directory$" cat "$work/missing"
expect 2 "^lyrgrep: -l (--files-with-matches) goes with --format=grep$" -l cat "$work"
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
# A file that can't be opened is named with its reason and the others are searched: status 2,
# also when something matched (as grep's).
usage_error=0
ln -s "$work/nowhere" "$work/dangling.txt"
expect 2 "^lyrgrep: $work/dangling.txt: No such file or directory$" -d "$work" cat
grep -q "f.txt, 1 ligne(s)." "$work/out" || { echo "the readable file was not searched"; fail=1; }
rm "$work/dangling.txt"
# A file whose reads fail (the memory of a process, read where nothing is mapped) is named with
# the reason, in every format: no match is missed without a word.
if [ -r /proc/self/mem ]; then
  expect 2 "^lyrgrep: /proc/self/mem: Input/output error$" cat /proc/self/mem
  expect 2 "^lyrgrep: /proc/self/mem: Input/output error$" --format=grep cat /proc/self/mem
  expect 2 "^lyrgrep: /proc/self/mem: Input/output error$" -b cat /proc/self/mem
fi
# A link out of the directory is named and not followed, which is no error; --follow-links
# follows it.
mkdir -p "$work/elsewhere/far" "$work/tree" && printf 'far cat\n' >"$work/elsewhere/far/g.txt"
cp "$work/f.txt" "$work/tree/" && ln -s "$work/elsewhere/far" "$work/tree/away"
expect 0 "^lyrgrep: $work/tree/away: a link out of the directory, not followed (--follow-links follows it)$" -r -d "$work/tree" cat
grep -q "g.txt" "$work/out" && { echo "a link out was followed"; fail=1; }
grep -q " 1 link(s) out of the directory not followed.$" "$work/out" || { echo "no note of the link:"; cat "$work/out"; fail=1; }
expect 0 "" -r --follow-links -d "$work/tree" cat
[ ! -s "$work/err" ] && grep -q "^$work/tree/away/g.txt, 1 ligne(s).$" "$work/out" ||
  { echo "--follow-links did not follow the link:"; cat "$work/out" "$work/err"; fail=1; }
rm -r "$work/tree" "$work/elsewhere"
# A subdirectory whose path would reach 1024 characters is named and not entered.
deep="$work/deep"
while [ $((${#deep} + 200)) -lt 1023 ]; do deep="$deep/$(printf 'd%.0s' {1..199})"; done
long="$deep/$(printf 'x%.0s' $(seq 1 $((1023 - ${#deep} - 1))))"
mkdir -p "$long" && printf 'a cat\n' >"$long/f.txt"
mkdir "$long/z"
expect 2 "^lyrgrep: $long/z: the directory is longer than 1023 characters$" -d "$long/z" cat
expect 2 "^lyrgrep: $long: file name too long$" -r -d "$work" cat
grep -q "f.txt, 1 ligne(s)." "$work/out" || { echo "the other files were not searched"; fail=1; }
grep -q "$long" "$work/out" && { echo "the directory too long was entered"; fail=1; }
rm -rf "$work/deep"
# Paths after the words: a directory, a file, two of them, one missing among them.
expect 0 "" cat "$work/f.txt"
grep -q "^$work/f.txt, 1 ligne(s).$" "$work/out" || { echo "a file as PATH:"; cat "$work/out"; fail=1; }
expect 2 "^lyrgrep: $work/b: No such file or directory$" cat "$work/b" "$work"
grep -q "^$work/f.txt, 1 ligne(s).$" "$work/out" ||
  { echo "the directory after a missing path:"; cat "$work/out"; fail=1; }
usage_error=1
# Files and directories without read rights: as root the rights are no obstacle, so that part runs
# as nobody where setpriv can drop root, else it is skipped.
mkdir -p "$work/locked/shut" && printf 'a cat\n' >"$work/locked/secret.txt" &&
  printf 'a cat\n' >"$work/locked/open.txt"
chmod 000 "$work/locked/secret.txt" "$work/locked/shut"
as_user=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work"
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "SKIP unreadable files: running as root without setpriv"
  fi
fi
if [ "$(id -u)" != 0 ] || [ "${#as_user[@]}" -gt 0 ]; then
  "${as_user[@]}" "$lyrgrep" -r -d "$work/locked" cat >"$work/out" 2>"$work/err" </dev/null
  code=$?
  [ "$code" = 2 ] || { echo "unreadable file and directory: exit $code, not 2"; fail=1; }
  printf 'lyrgrep: %s: Permission denied\n' "$work/locked/secret.txt" "$work/locked/shut" | sort >"$work/want"
  sort "$work/err" | diff "$work/want" - || { echo "unreadable file and directory: stderr above"; fail=1; }
  grep -q "open.txt, 1 ligne(s)." "$work/out" || { echo "the readable file was not searched"; fail=1; }
fi
chmod 755 "$work/locked/shut" && rm -rf "$work/locked"
# A reader that goes away early: quiet, successful end.
for i in $(seq 1 20000); do echo "cat line $i"; done >"$work/big.txt"
"$lyrgrep" -d "$work" cat 2>"$work/err" | head -1 >/dev/null
codes=("${PIPESTATUS[@]}")
if [ "${codes[0]}" != 0 ] || [ -s "$work/err" ]; then
  echo "closed pipe: exit ${codes[0]}, stderr:"; cat "$work/err"; fail=1
fi
exit $fail
