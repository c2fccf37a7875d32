#!/usr/bin/env bash
# Times lyrgrep beside rg on the Linux kernel's source tree (Debian's linux-source-6.1, about
# 79,000 files and 1.5 GB), warm, every output into a file: a rare word, a common one (`int`) and
# the common one counted (-c), each on one thread (lyrgrep -J1 against rg -j1) and on every core
# (both by default). The two programs run alternately, the median of each is printed and the
# ratio lyrgrep/rg measured in this run (below 1: lyrgrep is faster); beside them the CPU time
# each spent (user + system, medians), which tells the work the threads do from the waiting.
# Usage: bench/kernel_tree.sh [LYRGREP]   (default: build/lyrgrep)
# Environment: LYR_BENCH_DIR (default /tmp/lyr-bench: the tree is unpacked there once),
# LYR_BENCH_RUNS (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
lyrgrep="$(realpath "${1:-build/lyrgrep}")"
place="${LYR_BENCH_DIR:-/tmp/lyr-bench}"
runs="${LYR_BENCH_RUNS:-7}"
archive=/usr/src/linux-source-6.1.tar.xz
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
command -v rg >/dev/null || { echo "kernel_tree.sh: rg is not installed (apt-get install ripgrep)"; exit 1; }

if [ ! -f "$archive" ]; then
  echo "installing linux-source-6.1 ..."
  apt-get install -y linux-source-6.1 >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y linux-source-6.1 >/dev/null; }
fi
tree="$place/linux-source-6.1"
if [ ! -f "$place/.linux-source-6.1.complete" ]; then
  echo "unpacking $archive into $place ..."
  rm -rf "$tree"
  mkdir -p "$place"
  tar -xf "$archive" -C "$place"
  touch "$place/.linux-source-6.1.complete"
fi
echo "tree: $tree, $(find "$tree" -type f | wc -l) files, $(du -sm "$tree" | cut -f1) MB;" \
  "$(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"

# name # lyrgrep arguments # rg arguments
rows=(
  "rare word#--format=grep -r SIOCGIFFLAGS $tree#-n SIOCGIFFLAGS $tree"
  "int#--format=grep -r int $tree#-n int $tree"
  "int -c#--format=grep -r -c int $tree#-n -c int $tree"
)

# One timed run of a command, its output into a file: prints "wall cpu" in seconds.
timed() {
  python3 - "$out/result.txt" "$@" <<'PY'
import os, subprocess, sys, time
with open(sys.argv[1], "wb") as f:
    start = time.perf_counter()
    p = subprocess.Popen(sys.argv[2:], stdout=f, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
print("%.4f %.4f" % (wall, usage.ru_utime + usage.ru_stime))
PY
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %-8s %9s %9s %7s %11s %11s   %s\n' row threads lyrgrep rg ratio "cpu lyrgrep" \
  "cpu rg" "lines lyrgrep / rg"
for row in "${rows[@]}"; do
  IFS='#' read -r name ours theirs <<<"$row"
  for threads in 1 all; do
    ours_j=() theirs_j=()
    [ "$threads" = 1 ] && ours_j=(-J1) theirs_j=(-j1)
    # shellcheck disable=SC2086  # the arguments are words
    {
      # Warm: each once, unmeasured.
      "$lyrgrep" "${ours_j[@]}" $ours >"$out/lyrgrep.txt" 2>/dev/null || true
      rg "${theirs_j[@]}" $theirs >"$out/rg.txt" 2>/dev/null || true
      : >"$out/ours.times"
      : >"$out/theirs.times"
      for _ in $(seq "$runs"); do
        timed "$lyrgrep" "${ours_j[@]}" $ours >>"$out/ours.times"
        timed rg "${theirs_j[@]}" $theirs >>"$out/theirs.times"
      done
    }
    ow=$(cut -d' ' -f1 "$out/ours.times" | median)
    oc=$(cut -d' ' -f2 "$out/ours.times" | median)
    tw=$(cut -d' ' -f1 "$out/theirs.times" | median)
    tc=$(cut -d' ' -f2 "$out/theirs.times" | median)
    printf '%-10s %-8s %8.3fs %8.3fs %7.2f %10.2fs %10.2fs   %s / %s\n' "$name" "$threads" "$ow" \
      "$tw" "$(echo "$ow / $tw" | bc -l)" "$oc" "$tc" "$(wc -l <"$out/lyrgrep.txt")" \
      "$(wc -l <"$out/rg.txt")"
  done
done
echo "(medians of $runs runs each, lyrgrep and rg alternating; ratio: lyrgrep's time / rg's)"
