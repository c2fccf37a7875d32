#!/usr/bin/env bash
# What a SIGKILL of a parallel lyrreplace leaves in the tree: trials of a run on every core over a
# fresh copy of a generated tree (1,000 small files and 16 of 400 kB in ten directories, with -k
# every other trial), each killed at a random moment of the run, then the temporaries of ours
# counted (NAME.lyrtmpXXXXXX, NAME.bak.lyrtmp) and lyrgrep asked for the word in the tree (it
# must list none of them). With LYR_BENCH_BEFORE (another lyrreplace), that one takes every other
# trial, so that both meet the same machine.
# Usage: bash bench/replace_kill_leftovers.sh [BUILD_DIR] [TRIALS]   (default 160 trials)
# Environment: LYR_BENCH_DIR (default /tmp/lyr-kill-bench), LYR_BENCH_BEFORE.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${LYR_BUILD_DIR:-build}}"
trials="${2:-160}"
bin="$(realpath "$build/lyrreplace")"
grep_bin="$(realpath "$build/lyrgrep")"
[ -x "$bin" ] && [ -x "$grep_bin" ] || { echo "no $bin or $grep_bin: build first" >&2; exit 1; }
bins=("$bin")
[ -n "${LYR_BENCH_BEFORE:-}" ] && bins+=("$(realpath "$LYR_BENCH_BEFORE")")
work="${LYR_BENCH_DIR:-/tmp/lyr-kill-bench}"
rm -rf "$work" && mkdir -p "$work/orig"
export XDG_STATE_HOME="$work/state"
for d in $(seq 0 9); do mkdir -p "$work/orig/d$d"; done
for i in $(seq 1 1000); do
  printf 'file %d foo\nline two\nfoo foo %d\n' "$i" "$i" > "$work/orig/d$((i % 10))/f$i.txt"
done
for i in $(seq 1 16); do
  (yes "big $i foo and more text here" || true) | head -c 400000 > "$work/orig/d$((i % 10))/big$i.txt"
done
printf 'foo>bar\n' > "$work/s.txt"

# The span of a whole run, to spread the kills over it.
rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
start=$(date +%s%N)
"$bin" -M replace -s "$work/s.txt" -r "$work/t" > /dev/null
span=$((($(date +%s%N) - start) / 1000000))
[ "$span" -gt 20 ] || span=20

declare -A with named staged listed
for b in "${bins[@]}"; do with[$b]=0; named[$b]=0; staged[$b]=0; listed[$b]=0; done
for trial in $(seq 1 "$trials"); do
  b="${bins[$((trial % ${#bins[@]}))]}"
  flags=(-r)
  [ $(((trial / ${#bins[@]}) % 2)) = 0 ] && flags+=(-k)
  rm -rf "$work/t" && cp -a "$work/orig" "$work/t"
  "$b" -M replace -s "$work/s.txt" "${flags[@]}" "$work/t" > /dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v ms=$((RANDOM % span)) 'BEGIN { printf "%.3f", ms / 1000 }')"
  kill -9 "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  n=$(find "$work/t" -name '*.lyrtmp??????' | wc -l)
  s=$(find "$work/t" -name '*.bak.lyrtmp' | wc -l)
  named[$b]=$((named[$b] + n))
  staged[$b]=$((staged[$b] + s))
  [ $((n + s)) -gt 0 ] && with[$b]=$((with[$b] + 1))
  l=$("$grep_bin" -r -l --format=grep foo "$work/t" 2> /dev/null | grep -c lyrtmp || true)
  listed[$b]=$((listed[$b] + l))
done
echo "a run over 1,016 files takes ${span} ms; ${trials} trials killed at random moments of it"
for b in "${bins[@]}"; do
  runs=$((trials / ${#bins[@]}))
  echo "$b: leftovers after ${with[$b]} of $runs kills (${named[$b]} NAME.lyrtmpXXXXXX," \
    "${staged[$b]} NAME.bak.lyrtmp); lyrgrep listed ${listed[$b]} of them"
done
