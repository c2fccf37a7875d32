#!/usr/bin/env bash
# Undo after a kill: lyrreplace is killed with SIGKILL at a random moment of its run, then
# `lyrreplace --undo` must bring back every file byte for byte with its mode, with no link of a
# journal left on any file; now and then the undo itself is killed midway, and an undo of the
# same run again finishes the work.
# Usage: undo_crash_test.sh PATH/TO/lyrreplace [KILLS]  (default 12)
set -u
bin="$(realpath "$1")"
kills="${2:-12}"
work="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=
failures=0
RANDOM=$$
export XDG_STATE_HOME="$work/state"

mkdir -p "$work/orig"
for d in $(seq 0 7); do mkdir -p "$work/orig/d$d"; done
for i in $(seq 1 600); do
  printf 'file %d foo\r\nline two\nfoo foo %d' "$i" "$i" > "$work/orig/d$((i % 8))/f$i.txt"
  chmod "$(( i % 3 == 0 ? 600 : i % 3 == 1 ? 644 : 755 ))" "$work/orig/d$((i % 8))/f$i.txt"
done
for i in $(seq 1 8); do
  yes "big $i foo and more text here" | head -c 300000 > "$work/orig/d$((i % 8))/big$i.txt"
done
printf 'foo>bar\n' > "$work/s.txt"
listing() { (cd "$1" && find . -path '*.lyrtmp*' -prune -o -printf '%p %m %s\n' | LC_ALL=C sort); }
listing "$work/orig" > "$work/orig.list"

# same LABEL: the tree is the original again (temporaries a kill left aside), and no file keeps
# a link of a journal (a later run would refuse it as hard-linked).
same() {
  if ! diff -r -x '*.lyrtmp*' "$work/orig" "$work/t" > "$work/diff" ||
    ! listing "$work/t" | diff "$work/orig.list" - >> "$work/diff" ||
    [ -n "$(find "$work/t" -type f -links +1 -not -name '*.lyrtmp*' | tee -a "$work/diff")" ]; then
    echo "FAIL $1: $(head -c 600 "$work/diff")"
    failures=$((failures + 1))
  fi
}
# killed MS ARGS...: runs lyrreplace ARGS in the background and kills it after MS milliseconds.
killed() {
  local ms=$1
  shift
  "$bin" "$@" > /dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
last_run() { "$bin" --runs | tail -1 | cut -d' ' -f1; }

rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
start=$(date +%s%N)
"$bin" -M replace -s "$work/s.txt" -r "$work/t" > /dev/null
span=$((($(date +%s%N) - start) / 1000000))
[ "$span" -gt 20 ] || span=20
"$bin" --undo > /dev/null || { echo "FAIL: the undo of a whole run ended with $?"; failures=$((failures + 1)); }
same "undo of a whole run"

for round in $(seq 1 "$kills"); do
  rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
  before="$(last_run)"
  killed $((RANDOM % span)) -M replace -s "$work/s.txt" -r "$work/t"
  run="$(last_run)"
  if [ "$run" = "$before" ]; then  # killed before its first file was recorded
    "$bin" --undo no-such-run > /dev/null 2>&1  # any journal begun tidies the killed run's
    same "round $round, killed before a file"
    continue
  fi
  if [ $((round % 3)) = 0 ]; then
    # The undo killed too: now and then in its first milliseconds, where it tidies the killed
    # run's journal, else anywhere.
    if [ $((round % 2)) = 0 ]; then killed $((RANDOM % 8)) --undo "$run"
    else killed $((RANDOM % span)) --undo "$run"; fi
  fi
  "$bin" --undo "$run" > /dev/null 2> "$work/err"
  rc=$?
  [ "$rc" = 0 ] || { echo "FAIL round $round: undo ended with $rc: $(head -3 "$work/err")"; failures=$((failures + 1)); }
  same "round $round"
done
runs=$("$bin" --runs | wc -l)
echo "$kills kills over a run of ${span} ms; $runs journaled runs"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "undo crash test passed"
