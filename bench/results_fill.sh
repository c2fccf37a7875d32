#!/usr/bin/env bash
# Times how long the desktop program takes to fill a results window with 100,000 matching lines
# (100 files of 1,000 lines), beside lyrgrep on the same search, and prints the ratio.
# The program runs under Xvfb as a user would: Ctrl+F, the directory and the word typed in,
# Enter. The fill has ended when the CPU time of the program's threads stops changing (read every
# millisecond; the time of the last change counts); the saved results (Ctrl+S) are then checked
# against lyrgrep's.
# Prints the median of the runs of each (with their least and greatest) and the ratio of the
# medians.
# Usage: bench/results_fill.sh [BUILD_DIR]   (default: build)
# Environment: LYR_BENCH_RUNS (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
runs="${LYR_BENCH_RUNS:-5}"
. tests/ui/xvfb_lib.sh
xvfb_begin "$(basename "$0" .sh)"
lyrshell=$(fresh_program "$build/lyrshell")
now() { date +%s.%N; }
# median TIMES...: "MEDIAN (LEAST-GREATEST)"
median() {
  printf '%s\n' "$@" | sort -g | awk '{ t[NR] = $1 } END {
    m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
    printf "%.4f (%.4f-%.4f)\n", m, t[1], t[NR] }'
}

tree="$work/tree"
mkdir -p "$tree"
awk 'BEGIN { for (i = 0; i < 1000; i++) printf "int value_%d = compute(needle, %d);\n", i, i }' \
  >"$tree/file0.c"
for f in $(seq 1 99); do cp "$tree/file0.c" "$tree/file$f.c"; done

lyrgrep_times=()
for _ in $(seq "$runs"); do
  start=$(now)
  "$build/lyrgrep" -d "$tree" -m '*.c' needle >"$work/expected.txt"
  lyrgrep_times+=("$(echo "$(now) - $start" | bc)")
done
grep -q '^End of search, 100000 line(s)' "$work/expected.txt" || { echo "lyrgrep: wrong count"; exit 1; }

printf '[general options]\ngow=-2147483648\n' >"$work/Lyrgrep.ini"
cd "$work"
export HOME="$work"
gui_times=()
for run in $(seq "$runs"); do
  "$lyrshell" >"$work/lyrshell.out" 2>&1 &
  app=$!
  frame=$(window Lyrshell) || { echo "no frame"; exit 1; }
  fill_search "$frame" "$tree" '*.c' needle
  sleep 0.3
  busy_begin "$app"
  start=$(now)
  xdotool key Return
  fill=$(busy_end "$start")
  echo "run $run: lyrshell filled the window in ${fill}s"
  gui_times+=("$fill")
  if [ "$run" = 1 ]; then
    # Collapsed file items: the saved text holds the two header lines and one line per file.
    xdotool key ctrl+s
    save=$(window Save) || { echo "no save dialog"; exit 1; }
    xdotool windowfocus --sync "$save"
    xdotool type "$work/saved.txt"
    xdotool key Return
    for _ in $(seq 50); do [ -s "$work/saved.txt" ] && break; sleep 0.1; done
    diff <(grep -v '^   ' "$work/expected.txt") "$work/saved.txt" >/dev/null ||
      { echo "the saved results differ from lyrgrep's"; exit 1; }
  fi
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
done
lyrgrep=$(median "${lyrgrep_times[@]}")
gui=$(median "${gui_times[@]}")
echo "lyrgrep: ${lyrgrep}s (median of $runs, least-greatest)"
echo "lyrshell fill: ${gui}s (median of $runs, least-greatest)"
echo "ratio of the medians: $(echo "scale=2; ${gui%% *} / ${lyrgrep%% *}" | bc)"
