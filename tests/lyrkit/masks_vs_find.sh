#!/usr/bin/env bash
# The files lyrgrep selects by a mask are those `find -iname MASK` selects, on a generated tree of
# names with several dots, leading dots, repeated letters and mixed case.
# Usage: masks_vs_find.sh LYRGREP
set -euo pipefail
lyrgrep="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/sub/deeper"
perl -e '
  srand(7);
  my @parts = qw(a b ab ba txt TXT h c gz tar v1 2 38 out html exe tmp);
  for my $n (1 .. 400) {
    my $name = (rand() < 0.15 ? "." : "") . join(".", map { $parts[int(rand(@parts))] } 0 .. int(rand(4)));
    my $dir = (qw(. sub sub/deeper))[int(rand(3))];
    open my $o, ">", "$ARGV[0]/$dir/$name" or die; print $o "needle\n"; close $o;
  }' "$tree"
fail=0
for mask in '*.txt' '*.h' '*.gz' '*a.txt' 'a*b' '*.*' '*' 'a**b' '**.tar.gz' '*b*a*' '.*' '*.' 'v1.*.exe' '*A*B*'; do
  (cd "$tree" && LC_ALL=C find . -type f -iname "$mask" | sed 's#^\./##' | LC_ALL=C sort) >"$work/want"
  set +e
  "$lyrgrep" -r -x ';' -m "$mask" -d "$tree/" needle >"$work/out"
  code=$?
  set -e
  [ "$code" -le 1 ] || { echo "lyrgrep failed ($code) for mask $mask"; fail=1; continue; }
  { grep -a ', 1 ligne(s)\.$' "$work/out" || true; } | sed -e "s#^$tree/##" -e 's/, 1 ligne(s)\.$//' |
    LC_ALL=C sort >"$work/got"
  if ! cmp -s "$work/want" "$work/got"; then
    echo "mask $mask: files differ (< find, > lyrgrep)"
    diff "$work/want" "$work/got" | head -20
    fail=1
  fi
done
[ "$fail" -eq 0 ] && echo "masks agree with find -iname"
exit "$fail"
