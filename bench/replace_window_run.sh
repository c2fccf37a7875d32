#!/usr/bin/env bash
# Times a replace run of the desktop program that changes 5,000 files (so its window gets 10,000
# log lines and 5,000 status texts), beside lyrreplace on a copy of the same tree, and prints the
# ratio. The program runs under Xvfb as a user would: Ctrl+R, the script, the directory, Re&place,
# &replace. The run has ended when the program's CPU time stops growing (sampled every 10 ms; the
# time of the last growth counts); the rewritten tree is then checked against lyrreplace's.
# Usage: bench/replace_window_run.sh [BUILD_DIR]   (default: build)
# Environment: LYR_BENCH_RUNS (default 3), LYR_BENCH_FILES (default 5000).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
runs="${LYR_BENCH_RUNS:-3}"
files="${LYR_BENCH_FILES:-5000}"
. tests/ui/xvfb_lib.sh
xvfb_begin "$(basename "$0" .sh)"
lyrshell=$(fresh_program "$build/lyrshell")
now() { date +%s.%N; }

orig="$work/orig"
mkdir -p "$orig"
for f in $(seq 1 "$files"); do printf 'int foo = %d;\nother line\n' "$f" >"$orig/f$f.c"; done
printf 'foo>bar' >"$work/script.txt"

cli_best=""
for _ in $(seq "$runs"); do
  rm -rf "$work/copy"
  cp -a "$orig" "$work/copy"
  start=$(now)
  "$build/lyrreplace" -M replace -s "$work/script.txt" "$work/copy" >"$work/printed.txt"
  t=$(echo "$(now) - $start" | bc)
  if faster "$t" "$cli_best"; then cli_best=$t; fi
done
grep -qx "End of replace. $files word(s) processed in $files file(s)." "$work/printed.txt" ||
  { echo "lyrreplace: wrong counts"; exit 1; }

# Start-up action "none", no .bak copies kept.
printf '[general options]\ngow=-2147483648\n' >"$work/Lyrgrep.ini"
printf 'foo>bar' >"$work/lastrep.txt"
cd "$work"
export HOME="$work"
gui_best=""
for run in $(seq "$runs"); do
  rm -rf "$work/tree"
  cp -a "$orig" "$work/tree"
  "$lyrshell" >"$work/lyrshell.out" 2>&1 &
  app=$!
  frame=$(window Lyrshell) || { echo "no frame"; exit 1; }
  xdotool windowfocus --sync "$frame"
  xdotool key ctrl+r
  dialog=$(window "replace configuration") || { echo "no replace dialog"; exit 1; }
  xdotool windowfocus --sync "$dialog"
  # Without a window manager the dialog's controls stand at known places.
  xdotool mousemove 540 133 click 1
  xdotool key ctrl+a
  xdotool type "$work/tree"
  xdotool mousemove 477 313 click 1  # Re&place
  sleep 0.3
  busy_begin "$app"
  start=$(now)
  xdotool mousemove 384 414 click 1  # &replace
  took=$(busy_end "$start")
  echo "run $run: lyrshell replaced in ${took}s"
  if faster "$took" "$gui_best"; then gui_best=$took; fi
  diff -r "$work/tree" "$work/copy" >/dev/null || { echo "the tree differs from lyrreplace's"; exit 1; }
  kill "$app"
  wait "$app" 2>/dev/null || true
  app=""
done
echo "lyrreplace: ${cli_best}s (best of $runs)"
echo "lyrshell replace window: ${gui_best}s (best of $runs)"
echo "ratio: $(echo "scale=2; $gui_best / $cli_best" | bc)"
