#!/usr/bin/env bash
# Times lyrreplace beside `sed -i` and `perl -pi` making the same literal word replacement over a
# fresh copy of a generated corpus (default 128 MB in 1,280 files), and prints the ratios.
# Usage: bash bench/replace_vs_sed.sh [BUILD_DIR] [MEGABYTES]
# Environment: LYR_BENCH_WORD, the word replaced by "bar" (default foo, in about one line in six;
# a word the corpus lacks times a run that changes nothing); LYR_BENCH_RUNS (default 5);
# LYR_BENCH_PREVIEW=1 times lyrreplace -n instead (see below).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${LYR_BUILD_DIR:-build}}"
megabytes="${2:-128}"
bin="$(realpath "$build/lyrreplace")"
[ -x "$bin" ] || { echo "no $bin: build first (scripts/build.sh)" >&2; exit 1; }
command -v hyperfine > /dev/null || { echo "hyperfine is needed (apt-get install hyperfine)" >&2; exit 1; }

work="${LYR_BENCH_DIR:-/tmp/lyr-replace-bench}"
corpus="$work/corpus-$megabytes"
mkdir -p "$work"
if [ ! -d "$corpus" ]; then
  echo "making a corpus of $megabytes MB in $corpus"
  rm -rf "$corpus.tmp" && mkdir -p "$corpus.tmp"
  # Source-like lines of 20 to 100 bytes; about one line in six holds the word "foo".
  perl -e '
    my ($dir, $mb) = @ARGV;
    my @words = qw(int char return static const void struct if else while for foo_bar bar
                   value count index buffer line text size next result error foo2 food);
    my $seed = 12345;
    sub rnd { $seed = ($seed * 1103515245 + 12345) % 2147483648; return $seed % $_[0]; }
    my $files = $mb * 10;
    for my $f (0 .. $files - 1) {
      my $sub = sprintf("%s/d%02d", $dir, $f % 16);
      mkdir $sub unless -d $sub;
      open(my $out, ">", sprintf("%s/file%04d.txt", $sub, $f)) or die;
      my $size = 0;
      while ($size < 104857) {
        my $line = "";
        my $n = 3 + rnd(14);
        for (1 .. $n) { $line .= (rnd(6) == 0 ? "foo" : $words[rnd(scalar @words)]) . " "; }
        $line .= "\n";
        print $out $line;
        $size += length $line;
      }
      close $out;
    }' "$corpus.tmp" "$megabytes"
  mv "$corpus.tmp" "$corpus"
fi
du -sh "$corpus"
word="${LYR_BENCH_WORD:-foo}"
[[ "$word" =~ ^[A-Za-z0-9_]+$ ]] || { echo "LYR_BENCH_WORD: letters, digits and _ only" >&2; exit 1; }
printf '%s>bar\n' "$word" > "$work/script.txt"

# LYR_BENCH_PREVIEW=1: instead, a preview (-n, its diff thrown away) beside a run that changes
# nothing, a preview that finds nothing and `diff -ru` of the tree and its rewritten copy (the
# same diff's cost alone), all on the page cache; prints the ratios.
if [ -n "${LYR_BENCH_PREVIEW:-}" ]; then
  rm -rf "$work/copy" "$work/rewritten" && cp -r "$corpus" "$work/copy" && cp -r "$corpus" "$work/rewritten"
  "$bin" -M replace -s "$work/script.txt" -r "$work/rewritten" > /dev/null
  printf 'zq_absent_zq>bar\n' > "$work/nothing.txt"
  hyperfine -i --warmup 1 --runs "${LYR_BENCH_RUNS:-5}" --export-csv "$work/preview.csv" \
    -n "run changing nothing" "'$bin' -M replace -s '$work/nothing.txt' -r '$work/copy' > /dev/null" \
    -n "preview" "'$bin' -M replace -s '$work/script.txt' -r -n '$work/copy' > /dev/null" \
    -n "preview finding nothing" "'$bin' -M replace -s '$work/nothing.txt' -r -n '$work/copy' > /dev/null" \
    -n "diff -ru" "diff -ru '$work/copy' '$work/rewritten' > /dev/null"
  diff_bytes=$("$bin" -M replace -s "$work/script.txt" -r -n "$work/copy" | wc -c || true)
  rm -rf "$work/copy" "$work/rewritten"
  awk -F, -v bytes="$diff_bytes" 'NR > 1 { mean[$1] = $2 }
    END {
      base = mean["run changing nothing"]
      printf "run changing nothing %.3f s, preview %.3f s (%d bytes of diff), preview finding nothing %.3f s, diff -ru %.3f s\n",
        base, mean["preview"], bytes, mean["preview finding nothing"], mean["diff -ru"]
      printf "preview finding nothing / run changing nothing = %.2f\n", mean["preview finding nothing"] / base
      printf "preview / (run changing nothing + diff -ru) = %.2f\n", mean["preview"] / (base + mean["diff -ru"])
    }' "$work/preview.csv"
  exit 0
fi

run_lyr="'$bin' -M replace -s '$work/script.txt' -r '$work/copy' > /dev/null"
run_sed="find '$work/copy' -type f -exec sed -i 's/$word/bar/g' {} +"
run_perl="find '$work/copy' -type f -exec perl -pi -e 's/$word/bar/g' {} +"
fresh="rm -rf '$work/copy' && cp -r '$corpus' '$work/copy' && sync"

# The three tools must give the same bytes.
for tool in lyr sed perl; do
  eval "$fresh"
  eval "cmd=\$run_$tool"
  eval "$cmd"
  mv "$work/copy" "$work/out-$tool"
done
diff -r "$work/out-lyr" "$work/out-sed" > /dev/null && diff -r "$work/out-sed" "$work/out-perl" > /dev/null ||
  { echo "the tools disagree: see $work/out-*" >&2; exit 1; }
rm -rf "$work/out-lyr" "$work/out-sed" "$work/out-perl"

hyperfine --runs "${LYR_BENCH_RUNS:-5}" --prepare "$fresh" --export-csv "$work/times.csv" \
  -n lyrreplace "$run_lyr" -n "sed -i" "$run_sed" -n "perl -pi" "$run_perl"
rm -rf "$work/copy"
awk -F, 'NR > 1 { mean[$1] = $2 }
  END {
    printf "lyrreplace %.3f s, sed -i %.3f s, perl -pi %.3f s\n", mean["lyrreplace"], mean["sed -i"], mean["perl -pi"]
    printf "sed -i / lyrreplace = %.2f, perl -pi / lyrreplace = %.2f\n",
      mean["sed -i"] / mean["lyrreplace"], mean["perl -pi"] / mean["lyrreplace"]
  }' "$work/times.csv"
