#!/usr/bin/env bash
# Start-up time of the desktop program: from launching lyrshell under Xvfb to its frame being
# shown (mapped and visible), over several first runs in a fresh directory. The goal is under one
# second. Usage: bench/startup_time.sh [PATH/TO/lyrshell] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../build/lyrshell}")"
runs="${2:-10}"
if [ -z "${LYR_BENCH_INNER:-}" ]; then
  export LYR_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/startup_time.sh" "$program" "$runs"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/lyrshell"
cd "$work"
export HOME="$work" XDG_RUNTIME_DIR="$work"
times=()
for ((i = 0; i < runs; i++)); do
  rm -f Lyrgrep.ini lyrgrep.his
  start=$(date +%s%N)
  ./lyrshell &
  pid=$!
  until frame="$(xdotool search --onlyvisible --name '^Lyrshell$' 2>/dev/null | head -1)" &&
    [ -n "$frame" ]; do
    sleep 0.005
  done
  end=$(date +%s%N)
  times+=($(((end - start) / 1000000)))
  xdotool windowfocus --sync "$frame" key alt+x
  wait "$pid"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$((runs / 2))]}
max=${sorted[$((runs - 1))]}
echo "lyrshell start-up to a shown frame over $runs runs: median ${median} ms, max ${max} ms" \
  "(goal: under 1000 ms)"
