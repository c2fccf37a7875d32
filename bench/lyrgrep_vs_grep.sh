#!/usr/bin/env bash
# Times lyrgrep on one thread (-J1) and on every core (its default) beside LC_ALL=C grep -rnF,
# rg -nF -uuu -j1, rg -nF -uuu and (where it is installed and has the query) ugrep on a corpus of
# real text files (at least 200 MB), with hyperfine, and prints the median times and the ratios
# measured in this run: one thread against grep and rg -j1, every core against rg and ugrep.
# Usage: bench/lyrgrep_vs_grep.sh [LYRGREP]   (default: build/lyrgrep)
# Environment: LYR_CORPUS (default /tmp/lyr-corpus), LYR_BENCH_RUNS (default 5).
# Every command writes its output to a file: GNU grep stops at the first match when its output
# is /dev/null, which would flatter it.
set -euo pipefail
cd "$(dirname "$0")/.."
lyrgrep="$(realpath "${1:-build/lyrgrep}")"
corpus="${LYR_CORPUS:-/tmp/lyr-corpus}"
runs="${LYR_BENCH_RUNS:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# The corpus: system headers, documentation and Python sources, text files only, copied (twice
# over if need be) until it holds 200 MB; plus one single file of 1 GiB made of it.
if [ ! -f "$corpus/.complete" ]; then
  rm -rf "$corpus"
  mkdir -p "$corpus/tree" "$corpus/single"
  copy=0
  while [ "$(du -sm "$corpus/tree" | cut -f1)" -lt 200 ]; do
    copy=$((copy + 1))
    for src in /usr/include /usr/share/doc /usr/lib/python3.11; do
      [ -d "$src" ] || continue
      dest="$corpus/tree/c$copy$(echo "$src" | tr / _)"
      mkdir -p "$dest"
      (cd "$src" && find . -name '.?*' -prune -o -type f -size -4M -print0 |
        xargs -0 grep -IlZ '' 2>/dev/null | xargs -0 cp --parents -t "$dest" 2>/dev/null) || true
    done
    [ "$copy" -lt 10 ] || { echo "not enough text files on this machine for a corpus"; exit 1; }
  done
  touch "$corpus/.complete"
fi
# The single file: the tree's files one after the other, over again until it holds 1 GiB.
if [ "$(stat -c %s "$corpus/single/all.txt" 2>/dev/null || echo 0)" -lt $((1 << 30)) ]; then
  mkdir -p "$corpus/single"
  for copy in 1 2 3 4 5 6 7 8; do find "$corpus/tree" -type f -print0 | sort -z | xargs -0 cat; done |
    head -c $((1 << 30)) >"$corpus/single/all.txt" || true
fi
echo "corpus: $(du -sm "$corpus/tree" | cut -f1) MB in $(find "$corpus/tree" -type f | wc -l)" \
  "files; single file: $(du -sm "$corpus/single/all.txt" | cut -f1) MB"
tree="$corpus/tree"
single="$corpus/single"

# name # lyrgrep arguments # grep arguments # rg arguments # ugrep arguments (on $tree unless
# stated; no ugrep arguments: ugrep has no such query)
queries=(
  "rare word#-r -x \\; -d $tree SIOCGIFFLAGS#-rnF SIOCGIFFLAGS $tree#-nF -uuu SIOCGIFFLAGS $tree#-rnF SIOCGIFFLAGS $tree"
  "common word#-r -x \\; -d $tree return#-rnF return $tree#-nF -uuu return $tree#-rnF return $tree"
  "ignore case#-r -i -x \\; -d $tree xdrproc#-rnFi xdrproc $tree#-nF -uuu -i xdrproc $tree#-rnFi xdrproc $tree"
  "whole word#-r -w -x \\; -d $tree size#-rnFw size $tree#-nF -uuu -w size $tree#-rnFw size $tree"
  "and of two words#-r -x \\; -d $tree --link and -W unsigned const#-rnF const $tree | grep -F unsigned#-nF -uuu const $tree | rg -F unsigned -#-rnF -e const --and -e unsigned $tree"
  "xor of two words#-r -x \\; -d $tree --link xor -W unsigned const#-rnP '^(?=.*const)(?!.*unsigned)|^(?=.*unsigned)(?!.*const)' $tree#-nP -uuu '^(?=.*const)(?!.*unsigned)|^(?=.*unsigned)(?!.*const)' $tree#-rn --bool '(const -unsigned)|(unsigned -const)' $tree"
  "binary mode#-r -b -x \\; -d $tree deprecated#-rboaF deprecated $tree#-boa -F -uuu deprecated $tree#"
  "one large file#-x \\; -d $single deprecated#-nF deprecated $single/all.txt#-nF -uuu deprecated $single/all.txt#-nF deprecated $single/all.txt"
)

have_ugrep=$(command -v ugrep >/dev/null && echo 1 || echo 0)
printf '\n%-18s %9s %9s %9s %9s %9s %9s   %s\n' query lyrgrep-J1 lyrgrep grep rg-j1 rg ugrep \
  "J1/grep J1/rg-j1 lyrgrep/rg lyrgrep/ugrep"
for q in "${queries[@]}"; do
  IFS='#' read -r name ours theirs rgargs ugargs <<<"$q"
  json="$out/$(echo "$name" | tr ' ' _).json"
  rgj1="rg -j1 ${rgargs/| rg/| rg -j1}"
  ugrep=()
  [ "$have_ugrep" = 1 ] && [ -n "$ugargs" ] && ugrep=("ugrep $ugargs >$out/ugrep.txt")
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" -i \
    "$lyrgrep -J1 $ours >$out/lyrgrep1.txt" "$lyrgrep $ours >$out/lyrgrep.txt" \
    "LC_ALL=C grep $theirs >$out/grep.txt" "$rgj1 >$out/rgj1.txt" "rg $rgargs >$out/rg.txt" \
    "${ugrep[@]}" >/dev/null
  cmp -s "$out/lyrgrep1.txt" "$out/lyrgrep.txt" || echo "lyrgrep -J1 and lyrgrep differ on: $name"
  # Lines reported: lyrgrep's line or offset items beside grep's output lines.
  ours_lines=$(grep -c '^   ' "$out/lyrgrep.txt" || true)
  grep_lines=$(wc -l <"$out/grep.txt")
  python3 - "$json" "$name" "$ours_lines" "$grep_lines" <<'PY'
import json, sys
r = [x["median"] for x in json.load(open(sys.argv[1]))["results"]]
ug = "%8.3fs" % r[5] if len(r) > 5 else "%9s" % "-"
ratio = "%13.2f" % (r[1] / r[5]) if len(r) > 5 else "%13s" % "-"
print("%-18s %9.3fs %8.3fs %8.3fs %8.3fs %8.3fs %s   %7.2f %10.2f %10.2f %s   (lines %s / %s)" %
      (sys.argv[2], r[0], r[1], r[2], r[3], r[4], ug, r[0] / r[2], r[0] / r[3], r[1] / r[4],
       ratio, sys.argv[3], sys.argv[4]))
PY
done
echo "(median times; ratios below 1 mean lyrgrep is faster; lyrgrep runs on $(nproc) cores by" \
  "default)"

# When the first byte of results comes (the grep format streams them; the default format's end
# text comes before its items, so its first byte is the header), and the peak memory of a query
# that prints millions of lines. Medians of the runs, output read through a pipe into a file.
python3 - "$runs" "$out" "$lyrgrep" "$tree" <<'PY'
import os, statistics, subprocess, sys, time
runs, out, lyrgrep, tree = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def run(cmd):
    with open(os.path.join(out, "first.txt"), "wb") as f:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        first = p.stdout.read(1)
        at = time.perf_counter() - start
        f.write(first)
        while True:
            block = p.stdout.read(1 << 16)
            if not block:
                break
            f.write(block)
    _, _, usage = os.wait4(p.pid, 0)
    return at * 1000, usage.ru_maxrss / 1024
def median(cmd, i):
    return statistics.median(run(cmd)[i] for _ in range(max(runs, 3)))
common = ["-r", "-x", ";", "-d", tree, "return"]
print("first result byte, common word: lyrgrep --format=grep %.1f ms, rg %.1f ms; "
      "lyrgrep's header %.1f ms" % (median([lyrgrep, "--format=grep"] + common, 0),
                                   median(["rg", "-nF", "-uuu", "return", tree], 0),
                                   median([lyrgrep] + common, 0)))
lines = ["-r", "-x", ";", "-d", tree, "e"]
print("peak memory, every line with an e: lyrgrep %.0f MB, lyrgrep -J1 %.0f MB, rg %.0f MB" %
      (median([lyrgrep] + lines, 1), median([lyrgrep, "-J1"] + lines, 1),
       median(["rg", "-nF", "-uuu", "e", tree], 1)))
PY
