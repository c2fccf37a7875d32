#!/usr/bin/env bash
# lyrgrep reports the same (file, line) pairs and counts as LC_ALL=C grep -rnF on a tree of text
# files, for plain, ignore-case and whole-word searches. Usage: lyrgrep_vs_grep.sh LYRGREP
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
fail=0
for opts in "" "-i" "-w" "-i -w"; do
  for word in cat Cat zebra 9cat; do
    # lyrgrep: "path, N ligne(s)." then "   ligne  NNN: text"
    set +e
    "$lyrgrep" -r $opts -x ';' -d "$tree" "$word" >"$work/out"
    set -e
    awk 'NR == 2 { print > "'"$work/status"'"; next }
         NR > 2 && /^   ligne / { n = substr($0, 10); sub(/:.*/, "", n); print file ":" n + 0; next }
         NR > 2 { file = $0; sub(/, [0-9]+ ligne\(s\)\.$/, "", file) }' "$work/out" | sort >"$work/ours"
    flags="${opts//-/}"; flags="${flags// /}"
    LC_ALL=C grep -rnF ${flags:+-$flags} -e "$word" "$tree/" | sed 's/^\(.*:[0-9]*\):.*/\1/' |
      sed 's#//#/#' | sort >"$work/theirs" || true
    lines=$(wc -l <"$work/theirs")
    files=$(cut -d: -f1 "$work/theirs" | sort -u | wc -l)
    expected="End of search, $lines line(s) matching in $files \\ 48 file(s)."
    if ! diff -u "$work/theirs" "$work/ours" >"$work/diff"; then
      echo "DIFFERENT pairs for options '$opts' word '$word':"; head -20 "$work/diff"; fail=1
    elif [ "$(cat "$work/status")" != "$expected" ]; then
      echo "status '$(cat "$work/status")' but expected '$expected'"; fail=1
    fi
    [ "$lines" -gt 0 ] || [ "$word" = zebra ] || { echo "no lines for $word?"; fail=1; }
  done
done
exit $fail
