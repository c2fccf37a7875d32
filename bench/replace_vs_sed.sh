#!/usr/bin/env bash
# Times lyrreplace (every core, its default) beside `sed -i` and `perl -pi` making the same
# replacement over a fresh copy of a generated tree, the tools taking turns round after round,
# and prints the median of each and the ratios. The cases:
#   literal    a literal word in about one line in six, 128 MB in 1,280 files (LYR_BENCH_WORD)
#   whole      whole-word "int" -> "INT" over source-like files, 90 MB in 6,000 files
#   none       a whole word the tree lacks (nothing changes, so no copy is made), beside rg too
#   many       "foo" -> "bar" in 100,000 small files of about 100 bytes
# Goals: lyrreplace at most a third of sed -i's time on whole and many; on none at most twice
# rg's time. The tools must give the same bytes (checked on the first round).
# Usage: bash bench/replace_vs_sed.sh [BUILD_DIR] [CASES...]   (default: every case)
# Environment: LYR_BENCH_RUNS (rounds, default 5), LYR_BENCH_DIR (default /tmp/lyr-replace-bench),
# LYR_BENCH_WORD (the literal word, default foo), LYR_BENCH_THREADS (lyrreplace -J, default none).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${LYR_BUILD_DIR:-build}}"
shift || true
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(literal whole none many)
bin="$(realpath "$build/lyrreplace")"
[ -x "$bin" ] || { echo "no $bin: build first (scripts/build.sh)" >&2; exit 1; }
for tool in sed perl rg; do
  command -v "$tool" > /dev/null || { echo "$tool is needed (bash scripts/setup.sh)" >&2; exit 1; }
done
runs="${LYR_BENCH_RUNS:-5}"
jobs=()
[ -n "${LYR_BENCH_THREADS:-}" ] && jobs=(-J "$LYR_BENCH_THREADS")
work="${LYR_BENCH_DIR:-/tmp/lyr-replace-bench}"
mkdir -p "$work"
export LC_ALL=C  # \b and \w of sed and perl are then the ASCII word characters, as ours
# lyrreplace journals its runs as it does for a user, but in the bench's own state directory.
export XDG_STATE_HOME="$work/state"

# make_corpus NAME: the tree of a case, made once.
make_corpus() {
  local dir="$work/corpus-$1"
  [ -f "$dir/.complete" ] && return
  rm -rf "$dir" && mkdir -p "$dir"
  case "$1" in
    literal) perl -e '
      my ($dir) = @ARGV;
      my @words = qw(int char return static const void struct if else while for foo_bar bar
                     value count index buffer line text size next result error foo2 food);
      my $seed = 12345;
      sub rnd { $seed = ($seed * 1103515245 + 12345) % 2147483648; return $seed % $_[0]; }
      for my $f (0 .. 1279) {
        my $sub = sprintf("%s/d%02d", $dir, $f % 16);
        mkdir $sub unless -d $sub;
        open(my $out, ">", sprintf("%s/file%04d.txt", $sub, $f)) or die;
        my $size = 0;
        while ($size < 104857) {
          my $line = "";
          for (1 .. 3 + rnd(14)) { $line .= (rnd(6) == 0 ? "foo" : $words[rnd(scalar @words)]) . " "; }
          print $out "$line\n";
          $size += length($line) + 1;
        }
        close $out;
      }' "$dir" ;;
    whole) perl -e '
      my ($dir) = @ARGV;
      my @words = qw(int int8_t uint32_t print char return static const void struct if else
                     while for value count index buffer size_t next result error point interval
                     int_fast16_t unsigned long x y z i j n);
      my $seed = 4242;
      sub rnd { $seed = ($seed * 1103515245 + 12345) % 2147483648; return $seed % $_[0]; }
      for my $f (0 .. 5999) {
        my $sub = sprintf("%s/m%02d/s%d", $dir, $f % 40, $f % 3);
        system("mkdir", "-p", $sub) unless -d $sub;
        open(my $out, ">", sprintf("%s/h%04d.h", $sub, $f)) or die;
        my $target = 3000 + rnd(24000);
        my $size = 0;
        while ($size < $target) {
          my $line = "  ";
          for (1 .. 2 + rnd(10)) { $line .= $words[rnd(scalar @words)] . (rnd(3) ? " " : "("); }
          $line .= ");";
          print $out "$line\n";
          $size += length($line) + 1;
        }
        close $out;
      }' "$dir" ;;
    many) perl -e '
      my ($dir) = @ARGV;
      for my $f (0 .. 99999) {
        my $sub = sprintf("%s/p%03d", $dir, $f % 200);
        mkdir $sub unless -d $sub;
        open(my $out, ">", "$sub/n$f.txt") or die;
        print $out "note $f: foo and some text\nsecond line without it\nfoo again $f\n";
        close $out;
      }' "$dir" ;;
  esac
  touch "$dir/.complete"
}

# Sums of every file of a tree, as one line.
tree_sum() { (cd "$1" && find . -type f ! -name .complete -print0 | sort -z | xargs -0 sha1sum | sha1sum); }

# bench CASE WORD REPLACEMENT LYR_FLAGS FRESH: every tool per round, in turns.
bench() {
  local name="$1" word="$2" to="$3" flags="$4" fresh="$5"
  local corpus="$work/corpus-$name" copy="$work/copy"
  [ "$name" = none ] && corpus="$work/corpus-whole"
  local target="$copy"
  [ "$fresh" = 1 ] || target="$corpus"
  printf '%s>%s\n' "$word" "$to" > "$work/script.txt"
  local bound='\b'
  [[ "$flags" == *-w* ]] || bound=''
  declare -A cmd
  cmd[lyrreplace]="'$bin' -M replace -s '$work/script.txt' -r $flags ${jobs[*]} '$target' > '$work/lyr.out'"
  cmd["sed -i"]="find '$target' -type f ! -name .complete -exec sed -i 's/$bound$word$bound/$to/g' {} +"
  cmd["perl -pi"]="find '$target' -type f ! -name .complete -exec perl -pi -e 's/$bound$word$bound/$to/g' {} +"
  local tools=(lyrreplace "sed -i" "perl -pi")
  if [ "$name" = none ]; then
    cmd[rg]="rg -n -uuu -w '$word' '$target' > '$work/rg.out' || true"
    tools+=(rg)
  fi
  declare -A times sums
  local round i n=${#tools[@]} tool start
  for round in $(seq 1 "$runs"); do
    for i in $(seq 0 $((n - 1))); do
      tool="${tools[$(((i + round) % n))]}"  # each round begins with another tool
      if [ "$fresh" = 1 ]; then rm -rf "$copy" && cp -r "$corpus" "$copy"; fi
      sync
      start=$(date +%s%N)
      eval "${cmd[$tool]}"
      times[$tool]+="$((($(date +%s%N) - start) / 1000000)) "
      if [ "$round" = 1 ] && [ "$tool" != rg ]; then sums[$tool]="$(tree_sum "$target")"; fi
    done
  done
  rm -rf "$copy"
  [ "${sums[lyrreplace]}" = "${sums["sed -i"]}" ] && [ "${sums["sed -i"]}" = "${sums["perl -pi"]}" ] ||
    echo "$name: THE TOOLS DISAGREE on the bytes they write"
  median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  local ours line
  ours=$(median "${times[lyrreplace]}")
  line="$(printf '%-8s lyrreplace %6d ms' "$name" "$ours")"
  for tool in "${tools[@]:1}"; do
    local theirs
    theirs=$(median "${times[$tool]}")
    line+="$(printf ' | %s %6d ms, lyrreplace/%s = %.2f' "$tool" "$theirs" "$tool" \
      "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print (b > 0 ? a / b : 0) }')")"
  done
  echo "$line"
  [ "$name" = none ] || grep -q "word(s) processed" "$work/lyr.out" || echo "$name: lyrreplace printed no end"
}

echo "lyrreplace ${jobs[*]:-(every core: $(nproc))}, $runs rounds, medians; ratios below 1: lyrreplace faster"
for c in "${cases[@]}"; do
  case "$c" in
    literal) make_corpus literal; bench literal "${LYR_BENCH_WORD:-foo}" bar "" 1 ;;
    whole) make_corpus whole; bench whole int INT "-w" 1 ;;
    none) make_corpus whole; bench none absentword present "-w" 0 ;;
    many) make_corpus many; bench many foo bar "" 1 ;;
    *) echo "unknown case $c (literal, whole, none, many)" >&2; exit 2 ;;
  esac
done
