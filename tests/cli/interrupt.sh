#!/usr/bin/env bash
# Ctrl+C (SIGINT) and SIGTERM: lyrgrep ends at once by the signal (status 130, 143), quietly, its
# output whole lines; lyrreplace ends after the current file by the signal, each file holding its
# old or its new content and no temporary left. Usage: interrupt.sh LYRGREP LYRREPLACE
set -uo pipefail
set -m  # background jobs in their own process groups, SIGINT not ignored in them
lyrgrep="$(realpath "$1")"
lyrreplace="$(realpath "$2")"
work="$(mktemp -d)"
feeder=""
trap '[ -n "$feeder" ] && kill "$feeder" 2>/dev/null; rm -rf "$work"' EXIT
fail=0

# lyrgrep reading a pipe that stays open: the lines read so far, then the signal's status. The
# default format into a file writes nothing before the end (the file might be one searched).
# CASE | SIGNAL | STATUS | lyrgrep's options | what stdout holds, line by line
while IFS='|' read -r name signal status opts expected; do
  [ -z "$name" ] && continue
  mkfifo "$work/fifo"
  sleep 60 >"$work/fifo" &
  feeder=$!
  # shellcheck disable=SC2086
  "$lyrgrep" $opts cat <"$work/fifo" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/fifo"  # a writer of our own, to feed the lines
  printf 'a cat\nno\nthe cat\n' >&3
  sleep 0.5
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  exec 3>&-
  kill "$feeder" 2>/dev/null; wait "$feeder" 2>/dev/null; feeder=""
  rm "$work/fifo"
  got="$(tr '\n' '/' <"$work/out")"
  if [ "$code" != "$status" ] || [ -s "$work/err" ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: status $code (want $status), stdout [$got] (want [$expected]), stderr:"
    cat "$work/err"; fail=1
  fi
done <<'EOF'
grep format, SIGINT|INT|130|--format=grep|(standard input):1:a cat/(standard input):3:the cat/
grep format, SIGTERM|TERM|143|--format=grep|(standard input):1:a cat/(standard input):3:the cat/
default format, SIGINT: nothing|INT|130||
EOF

# lyrreplace over a tree large enough to be stopped in its middle.
head -c 65536 /dev/zero | tr '\0' 'x' | fold -w 63 | sed 's/^/foo /' >"$work/old.txt"
sed 's/^foo /bar /' "$work/old.txt" >"$work/new.txt"
printf 'foo>bar\n' >"$work/s.txt"
mkdir -p "$work/orig"
for i in $(seq 1 1500); do ln "$work/old.txt" "$work/orig/f$i.txt"; done
for signal_status in INT:130 TERM:143; do
  signal=${signal_status%%:*} status=${signal_status#*:}
  rm -rf "$work/t" && cp -r "$work/orig" "$work/t"
  "$lyrreplace" -M replace -s "$work/s.txt" -k "$work/t" >"$work/out" 2>"$work/err" &
  pid=$!
  for _ in $(seq 1 400); do
    grep -lq '^bar' "$work"/t/f*.txt 2>/dev/null && break
    sleep 0.01
  done
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  old=0 new=0 other=0
  for f in "$work"/t/f*.txt; do
    if cmp -s "$f" "$work/old.txt"; then old=$((old + 1));
    elif cmp -s "$f" "$work/new.txt" && cmp -s "$f.bak" "$work/old.txt"; then new=$((new + 1));
    else other=$((other + 1)); fi
  done
  left="$(find "$work/t" -name '*.lyrtmp*' | wc -l)"
  if [ "$code" != "$status" ] || [ "$other" != 0 ] || [ "$left" != 0 ] || [ -s "$work/err" ]; then
    echo "FAIL lyrreplace SIG$signal: status $code (want $status), $other file(s) neither old nor new, $left temporaries, stderr:"
    cat "$work/err"; fail=1
  fi
  if [ "$old" = 0 ]; then
    echo "NOTE lyrreplace SIG$signal: the run had ended before the signal ($new files rewritten)"
  fi
  tail -1 "$work/out" | grep -q '^End of replace' || { echo "FAIL lyrreplace SIG$signal: no final message"; fail=1; }
done
[ "$fail" = 0 ] && echo "interrupts: passed"
exit $fail
