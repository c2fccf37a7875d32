#!/usr/bin/env bash
# lyrgrep reports the same (file, line) pairs and counts as LC_ALL=C grep -rnaF on a tree of text
# files, for plain, ignore-case and whole-word searches; among them files with lines of up to
# 3,000,000 bytes, zero bytes, bytes 255 and carriage returns alone. Usage: lyrgrep_vs_grep.sh LYRGREP
set -euo pipefail
lyrgrep="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
# A reproducible tree: 3 levels, words from a small vocabulary with case and glue variations.
perl -e '
  srand(5);
  my @w = qw(cat Cat CAT concat cats cat_dog dog x_cat cat9 9cat the and . , ; - zebra);
  for my $d ("", "a/", "a/b/", "c/") {
    mkdir "$ARGV[0]/$d";
    for my $f (1 .. 12) {
      open my $o, ">", "$ARGV[0]/${d}f$f.txt" or die;
      for my $l (1 .. 1 + int(rand(80))) {
        my $n = int(rand(12));
        my $sep = rand() < 0.5 ? " " : "";
        print $o join($sep, map { $w[int(rand(@w))] } 1 .. $n), (rand() < 0.1 ? "\r\n" : "\n");
      }
      close $o;
    }
  }' "$(mkdir -p "$tree" && echo "$tree")"
# Awkward files: lines of 1 to 3,000,000 bytes with words anywhere (across every multiple of
# 1,023 bytes too), zero bytes and bytes 255 beside words, carriage returns alone.
perl -e '
  srand(7);
  my @w = qw(cat Cat CAT concat cats cat_dog 9cat zebra);
  sub word { $w[int(rand(@w))] }
  sub filler { my $n = shift; join("", map { ("x", " ", ".", "\0", "\xff", "\r", "y")[int(rand(7))] } 1 .. $n) }
  mkdir "$ARGV[0]/odd";
  open my $o, ">", "$ARGV[0]/odd/long.txt" or die;
  for my $size (1, 1022, 1023, 1024, 2046, 5000, 70000, 1000000, 3000000) {
    my $line = "y" x $size;
    for (1 .. 4) {
      my $at = int(rand($size));
      $at = 1023 * (1 + int(rand($size / 1023))) - 2 if $size > 2046 && rand() < 0.5;
      my $word = word() . (rand() < 0.5 ? " " : "");
      substr($line, $at, length($word)) = $word if $at + length($word) <= $size;
    }
    print $o $line, "\n", "cat after $size\n";
  }
  close $o;
  open $o, ">", "$ARGV[0]/odd/zero.txt" or die;
  for (1 .. 300) { print $o join("", map { rand() < 0.5 ? word() : filler(1 + int(rand(3))) } 1 .. 1 + int(rand(8))), "\n" }
  close $o;
  open $o, ">", "$ARGV[0]/odd/cr.txt" or die;
  for (1 .. 50) { print $o join(" ", map { word() } 1 .. 3), "\r" }
  print $o "\nlast cat\n";
  close $o;
  open $o, ">", "$ARGV[0]/odd/noend.txt" or die;
  print $o "a\n" x 3, ("\0" x 5000), "cat", ("\xff" x 5000);
  close $o;
' "$tree"
files=$(find "$tree" -type f | wc -l)
fail=0
for opts in "" "-i" "-w" "-i -w"; do
  for word in cat Cat zebra 9cat "$(printf 'cat\377')" "$(printf 'x\377y')"; do
    # lyrgrep: "path, N ligne(s)." then "   ligne  NNN: text"
    set +e
    "$lyrgrep" -r $opts -x ';' -d "$tree" "$word" >"$work/out"
    set -e
    awk 'NR == 2 { print > "'"$work/status"'"; next }
         NR > 2 && /^   ligne / { n = substr($0, 10); sub(/:.*/, "", n); print file ":" n + 0; next }
         NR > 2 { file = $0; sub(/, [0-9]+ ligne\(s\)\.$/, "", file) }' "$work/out" | sort >"$work/ours"
    flags="${opts//-/}"; flags="${flags// /}"
    LC_ALL=C grep -rnaF ${flags:+-$flags} -e "$word" "$tree/" | cut -d: -f1,2 |
      sed 's#//#/#' | sort >"$work/theirs" || true
    lines=$(wc -l <"$work/theirs")
    matched=$(cut -d: -f1 "$work/theirs" | sort -u | wc -l)
    expected="End of search, $lines line(s) matching in $matched \\ $files file(s)."
    if ! diff -u "$work/theirs" "$work/ours" >"$work/diff"; then
      echo "DIFFERENT pairs for options '$opts' word '$word':"; head -20 "$work/diff"; fail=1
    elif [ "$(cat "$work/status")" != "$expected" ]; then
      echo "status '$(cat "$work/status")' but expected '$expected'"; fail=1
    fi
    [ "$lines" -gt 0 ] || { echo "no lines for $word?"; fail=1; }
  done
done
exit $fail
