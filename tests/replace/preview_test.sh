#!/usr/bin/env bash
# lyrreplace -n on a generated tree, in each of the four modes: its output is the diff -u of what
# the same run without -n does (byte for byte, with the same final message), the tree is left
# byte for byte and date for date as it was, and the exit status tells change from no change.
# Usage: preview_test.sh LYRREPLACE
set -u
bin="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"  # the journals of the runs made for comparison
failures=0

# check NAME WANT GOT
check() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- want\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# The tree: LF and CR LF files, files without a final newline, zero bytes, a line of 300,000
# bytes, a file where nothing matches, one in a subdirectory.
make_tree() {
  local t="$1"
  mkdir -p "$t/sub"
  printf 'alpha foo\nbeta\n\ngamma foo foo\n%s\ndelta\nepsilon\nzeta\neta\ntheta foo\n' \
    "$(printf 'l%.0s\n' {1..12})" >"$t/lf.txt"
  printf 'one foo\r\ntwo\r\nthree foo\r\n' >"$t/crlf.txt"
  printf 'first\nlast foo' >"$t/open.txt"
  printf 'a\0foo\0b\nplain\nfoo\0\n' >"$t/zero.bin"
  { printf 'head\n'; head -c 300000 /dev/zero | tr '\0' 'x'; printf ' foo\ntail\n'; } >"$t/long.txt"
  printf 'nothing here\n' >"$t/none.txt"
  printf 'deep\nfoo\n' >"$t/sub/deep.txt"
}

# The dates of a tree without reading a file: size, mode, modification and status change times
# of every entry, and the access times of files (a directory's moves when it is listed).
dates() {
  (cd "$1" && find . \( -type f -printf '%p %s %m %T@ %C@ %A@\n' \) -o -printf '%p %m %T@ %C@\n' |
    LC_ALL=C sort)
}

declare -A scripts=(
  [replace]='foo>bar'
  [remove]='foo'
  [after]='foo>added line'
  [offset]='2>at two
0>at top'
)
for mode in replace remove after offset; do
  rm -rf "$work/p" "$work/r" && mkdir -p "$work/p" "$work/r"
  make_tree "$work/p/tree" && make_tree "$work/r/tree"
  printf '%s\n' "${scripts[$mode]}" >"$work/s.txt"
  # Dates in the past, so that a write or a read that moved them would show.
  find "$work/p/tree" "$work/r/tree" -exec touch -h -d '2001-02-03 04:05:06' {} +
  before="$(dates "$work/p/tree")"

  runs_before="$("$bin" --runs)"
  (cd "$work/p" && "$bin" -M "$mode" -s "$work/s.txt" -r -n tree >"$work/preview.out")
  rc=$?
  check "$mode: preview status" 0 "$rc"
  check "$mode: no journal of a preview" "$runs_before" "$("$bin" --runs)"
  check "$mode: no date changed" "$before" "$(dates "$work/p/tree")"
  check "$mode: tree byte for byte as it was" "" "$(diff -r "$work/p/tree" "$work/r/tree")"

  (cd "$work/r" && "$bin" -M "$mode" -s "$work/s.txt" -r tree >"$work/run.out")
  # What the run changed, in its order, as diff -u shows it, then its final message.
  expected="$work/expected.out"
  : >"$expected"
  while IFS= read -r line; do
    case "$line" in
      "replace in "* | " "* | "End of replace"*) ;;
      *) diff -a -u --label "$line" --label "$line" "$work/p/$line" "$work/r/$line" >>"$expected" ;;
    esac
  done <"$work/run.out"
  tail -n 1 "$work/run.out" >>"$expected"
  if ! cmp -s "$expected" "$work/preview.out"; then
    echo "FAIL $mode: preview output differs from diff -u of the run"
    diff -a "$expected" "$work/preview.out" | head -40
    failures=$((failures + 1))
  fi
  check "$mode: the run changed files" 1 "$([ "$(grep -c '^--- ' "$expected")" -ge 4 ] && echo 1)"
  # The preview is a patch that makes the run's change.
  (cd "$work/p" && patch -s -p0 <"$work/preview.out" >/dev/null 2>&1)
  check "$mode: the preview as a patch gives the run's tree" "" "$(diff -r "$work/p/tree" "$work/r/tree")"
done

# Nothing would change: status 1, the final message alone.
rm -rf "$work/p" && mkdir -p "$work/p" && make_tree "$work/p/tree"
printf 'absent>x\n' >"$work/s.txt"
out="$("$bin" -M replace -s "$work/s.txt" -r --preview "$work/p/tree")"; rc=$?
check "no change: status" 1 "$rc"
check "no change: output" "End of replace. 0 word(s) processed in 7 file(s)." "$out"

# Errors as for a run: a bad script, a directory that can't be listed: 2.
printf 'no separator\n' >"$work/bad.txt"
"$bin" -M replace -s "$work/bad.txt" -n "$work/p/tree" >/dev/null 2>&1
check "bad script: status" 2 "$?"
"$bin" -M replace -s "$work/s.txt" -n "$work/missing" >/dev/null 2>&1
check "missing directory: status" 2 "$?"
"$bin" -n --undo >/dev/null 2>&1
check "-n with --undo: status" 2 "$?"

# A file that can't be read is named on stderr and makes the status 2 (when run by a user whom
# permissions bind).
if [ "$(id -u)" != 0 ]; then
  printf 'foo>bar\n' >"$work/s.txt"
  chmod 000 "$work/p/tree/none.txt"
  "$bin" -M replace -s "$work/s.txt" -r -n "$work/p/tree" >/dev/null 2>"$work/err"
  check "unreadable file: status" 2 "$?"
  check "unreadable file: named" 1 "$(grep -c 'none.txt' "$work/err")"
  chmod 644 "$work/p/tree/none.txt"
fi

# A leftover temporary of a killed run stays where a preview passes (a run removes it).
printf 'x\n' >"$work/p/tree/a.txt.lyrtmpABCDEF"
"$bin" -M replace -s "$work/s.txt" -r -n "$work/p/tree" >/dev/null 2>&1
check "leftover kept by a preview" yes "$([ -e "$work/p/tree/a.txt.lyrtmpABCDEF" ] && echo yes)"

[ "$failures" = 0 ] && echo "all preview checks passed"
exit "$failures"
