#!/usr/bin/env bash
# Undo after a kill: lyrreplace is killed with SIGKILL at a random moment of its run, then
# `lyrreplace --undo` must bring back every file byte for byte with its mode, with no link of a
# journal left on any file; now and then the undo itself is killed midway (once, or twice: the
# second time while it finishes the first), and a plain `lyrreplace --undo` then finishes the
# undo of the run rather than undoing the undo.
# Usage: undo_crash_test.sh PATH/TO/lyrreplace [KILLS]  (default 12)
set -u
bin="$(realpath "$1")"
kills="${2:-12}"
work="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=
failures=0
killed_undos=0
reached=0  # rounds whose run moved a file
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

# ms COMMAND...: how long COMMAND takes, in milliseconds (at least 20); its exit status.
ms() {
  local start=$(date +%s%N) rc
  "$@" > /dev/null
  rc=$?
  local span=$((($(date +%s%N) - start) / 1000000))
  echo $((span > 20 ? span : 20))
  return $rc
}
# The spans of a whole run on every core (its files moved in few batches), on one thread (each
# file synced and moved on its own) and of its undo, to spread the kills over them.
rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
span_cores=$(ms "$bin" -M replace -s "$work/s.txt" -r "$work/t")
span_undo=$(ms "$bin" --undo) || { echo "FAIL: the undo of a whole run ended with $?"; failures=$((failures + 1)); }
same "undo of a whole run"
span_one=$(ms "$bin" -J 1 -M replace -s "$work/s.txt" -r "$work/t")
"$bin" --undo > /dev/null
same "undo of a whole run on one thread"

for round in $(seq 1 "$kills"); do
  rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
  before="$(last_run)"
  if [ $((round % 2)) = 0 ]; then killed $((RANDOM % span_one)) -J 1 -M replace -s "$work/s.txt" -r "$work/t"
  else killed $((RANDOM % span_cores)) -M replace -s "$work/s.txt" -r "$work/t"; fi
  "$bin" --undo no-such-run > /dev/null 2>&1  # any journal begun tidies the killed run's
  run="$(last_run)"
  if [ "$run" = "$before" ]; then  # killed before its first file was moved
    same "round $round, killed before a file"
    continue
  fi
  reached=$((reached + 1))
  if [ $((reached % 2)) = 0 ]; then
    # The undo killed too (every other time): now and then in its first milliseconds, where it
    # tidies the killed run's journal, else anywhere; every other time killed again while it is
    # finished.
    if [ $((reached % 3)) = 0 ]; then killed $((RANDOM % 8)) --undo "$run"
    else killed $((RANDOM % span_undo)) --undo "$run"; fi
    # An undo that went to its end before its kill is a run like any other: a plain --undo
    # would undo it. The tree is the original already.
    undo_ended() { [[ "$("$bin" --runs | tail -1)" == *"undo of $run" ]]; }
    if ! undo_ended && [ $((reached % 4)) = 0 ]; then killed $((RANDOM % span_undo)) --undo; fi
    killed_undos=$((killed_undos + 1))
    if undo_ended; then
      same "round $round, the undo ended before its kill"
      continue
    fi
  fi
  "$bin" --undo > /dev/null 2> "$work/err"
  rc=$?
  [ "$rc" = 0 ] || { echo "FAIL round $round: undo ended with $rc: $(head -3 "$work/err")"; failures=$((failures + 1)); }
  same "round $round"
done
runs=$("$bin" --runs | wc -l)
echo "$kills kills over runs of ${span_cores} ms (every core) and ${span_one} ms (one thread), $reached after a file moved, $killed_undos of them followed by killed undos (an undo takes ${span_undo} ms); $runs journaled runs"
[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "undo crash test passed"
