#!/usr/bin/env bash
# The memory lyrgrep holds for one line of 1 GiB with the word at its end: its peak resident size
# (/usr/bin/time -v) in the default format and in the grep format, from the file and from a pipe,
# beside LC_ALL=C grep -F, rg -F and (where installed) ugrep -F on the same file, the commands
# alternating run after run, every output to a file; then the medians and the ratios measured in
# this run. Every run must find the word (each output is checked); the goal is a peak below
# 256 MiB in both formats. Last, lyrgrep in both formats under prlimit --as=1610612736 (1.5 GiB):
# found as well.
# Usage: bench/long_line.sh [LYRGREP]   (default: build/lyrgrep)
# Environment: LYR_BENCH_DIR (default /tmp/lyr-long-line: the 1 GiB file is made there once),
# LYR_BENCH_RUNS (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
lyrgrep="$(realpath "${1:-build/lyrgrep}")"
dir="${LYR_BENCH_DIR:-/tmp/lyr-long-line}"
runs="${LYR_BENCH_RUNS:-3}"
out="$(mktemp -d "$dir.out.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The file: 1 GiB in one line, "x" but for the word at its end.
file="$dir/one-line.txt"
size=$((1 << 30))
if [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" != "$size" ]; then
  mkdir -p "$dir"
  { head -c $((size - 8)) /dev/zero | tr '\0' x; printf ' needle\n'; } >"$file.part"
  mv "$file.part" "$file"
fi

# name # command (run by bash, its output to $out/NAME.txt) # how its output shows the match
commands=(
  "lyrgrep print#$lyrgrep -J1 needle $file#print"
  "lyrgrep print, all cores#$lyrgrep needle $file#print"
  "lyrgrep grep#$lyrgrep -J1 --format=grep needle $file#line"
  "lyrgrep grep, all cores#$lyrgrep --format=grep needle $file#line"
  "lyrgrep grep, pipe#cat $file | $lyrgrep --format=grep needle#line"
  "grep#LC_ALL=C grep -F needle $file#line"
  "rg#rg -F needle $file#line"
)
command -v ugrep >/dev/null && commands+=("ugrep#ugrep -F needle $file#line")

# found NAME KIND: the output of NAME holds the matching line.
found() {
  local f="$out/$1.txt"
  if [ "$2" = print ]; then
    sed -n 2p "$f" | grep -q '^End of search, 1 line(s) matching in 1 \\ 1 file(s)\.$' &&
      sed -n 4p "$f" | grep -q '^   ligne    1: xxxx'
  else
    [ "$(tail -c 8 "$f" | od -An -c | tr -d ' ')" = 'needle\n' ] &&
      [ "$(stat -c %s "$f")" -ge "$size" ]
  fi
}

# One run of every command, in turn: peak resident size (KiB) and wall time (s) per name.
declare -A peaks times
fail=0
for ((run = 1; run <= runs; run++)); do
  for c in "${commands[@]}"; do
    IFS='#' read -r name cmd kind <<<"$c"
    /usr/bin/time -v -o "$out/time" bash -c "$cmd >'$out/$name.txt'" 2>/dev/null || true
    peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/time")
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$out/time" |
      awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    peaks[$name]+="$peak "
    times[$name]+="$wall "
    found "$name" "$kind" || { echo "NOT FOUND by $name (run $run)"; fail=1; }
    rm -f "$out/$name.txt"
  done
done

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
grep_time=$(echo "${times[grep]}" | median)
rg_time=$(echo "${times[rg]}" | median)
printf '\n%-26s %14s %10s %9s %9s\n' "one line of 1 GiB" "peak RSS MiB" "time s" "/grep" "/rg"
for c in "${commands[@]}"; do
  IFS='#' read -r name _ _ <<<"$c"
  peak=$(echo "${peaks[$name]}" | median)
  wall=$(echo "${times[$name]}" | median)
  printf '%-26s %14.1f %10.2f %9.2f %9.2f\n' "$name" "$(echo "$peak / 1024" | bc -l)" "$wall" \
    "$(echo "$wall / $grep_time" | bc -l)" "$(echo "$wall / $rg_time" | bc -l)"
  case "$name" in
    lyrgrep*)
      [ "$peak" -lt $((256 * 1024)) ] || { echo "  above the goal of 256 MiB: $name"; fail=1; } ;;
  esac
done
echo "(medians of $runs runs, alternating; times from the page cache)"

# Under a cap of 1.5 GiB of address space: found in both formats.
for format in print grep; do
  kind=$([ "$format" = print ] && echo print || echo line)
  if prlimit --as=1610612736 "$lyrgrep" --format=$format needle "$file" >"$out/capped.txt"; then
    found capped "$kind" && echo "under prlimit --as=1610612736, --format=$format: found" ||
      { echo "under prlimit --as=1610612736, --format=$format: NOT FOUND"; fail=1; }
  else
    echo "under prlimit --as=1610612736, --format=$format: exit status $?"; fail=1
  fi
  rm -f "$out/capped.txt"
done
exit $fail
