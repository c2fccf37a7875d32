#!/usr/bin/env bash
# lyrgrep prints the same bytes with one thread as with eight (and through a pipe as into a file),
# for every option, one and two words, binary mode and masks, on a generated tree of nested
# directories with long lines, zero bytes, links, a file of many matches and names that differ
# only in case or sort around the ',' of a file item. Usage: lyrgrep_threads.sh LYRGREP
set -uo pipefail
lyrgrep="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree"
perl -e '
  srand(14);
  my @w = qw(cat Cat CAT concat cats cat_dog dog Dog x_cat 9cat the and . , zebra c?t c*t);
  for my $d ("", "a/", "a/b/", "a/b/c/", "d/", "d/e/", ".hidden/") {
    mkdir "$ARGV[0]/$d";
    for my $f (1 .. 25) {
      my $ext = (".txt", ".c", ".h", ".dat")[$f % 4];
      open my $o, ">", "$ARGV[0]/${d}f$f$ext" or die;
      for my $l (1 .. int(rand(120))) {
        my $n = int(rand(14));
        print $o join(rand() < 0.5 ? " " : "", map { $w[int(rand(@w))] } 1 .. $n);
        print $o "y" x (60000 + int(rand(200000))), " cat" if rand() < 0.01;
        print $o "\0\xff" if rand() < 0.03;
        print $o rand() < 0.1 ? "\r\n" : "\n";
      }
      close $o;
    }
  }
  open my $o, ">", "$ARGV[0]/d/many.txt" or die;
  print $o "line $_ cat dog\n" for 1 .. 80000;
  close $o;
  for my $name ("Case.txt", "case.txt", "x", "x b", "x!", "x, 1 ligne(s).y", "X.txt") {
    open $o, ">", "$ARGV[0]/a/$name" or die;
    print $o "cat dog\n" x (1 + length $name);
    close $o;
  }
' "$tree"
ln -s "$tree/a/f1.c" "$tree/d/link.c"
ln -s "$tree/a/b" "$tree/d/dirlink"
ln -s "$tree/nowhere" "$tree/d/gone.txt"
fail=0
run() {  # run NAME ARGS...: -J1 and -J8 into files, -J8 through a pipe; all three the same
  local name="$1"; shift
  "$lyrgrep" -J1 "$@" -d "$tree" >"$work/one" 2>"$work/one.err"
  local code1=$?
  "$lyrgrep" --threads 8 "$@" -d "$tree" >"$work/eight" 2>"$work/eight.err"
  local code8=$?
  "$lyrgrep" -J 8 "$@" -d "$tree" 2>/dev/null | cat >"$work/piped"
  if [ "$code1" != "$code8" ] || ! cmp -s "$work/one" "$work/eight" ||
     ! cmp -s "$work/one.err" "$work/eight.err"; then
    echo "DIFFERENT with 8 threads ($name): lyrgrep $*"; diff "$work/one" "$work/eight" | head -5
    fail=1
  fi
  cmp -s "$work/one" "$work/piped" || { echo "DIFFERENT through a pipe: lyrgrep $*"; fail=1; }
  case " $* " in
    *" --format=grep "*) [ -s "$work/one" ] || { echo "nothing printed: lyrgrep $*"; fail=1; } ;;
    *) [ "$(sed -n 2p "$work/one" | cut -c1-13)" = "End of search" ] || {
         echo "no end text: lyrgrep $*"; head -2 "$work/one"; fail=1; } ;;
  esac
}
for opts in "-r" "-r -i" "-r -w" "-r -i -w" "-r -j" "-r -j -i" "-r -b" "-r -b -i" "" "-i"; do
  run one $opts -x ';' cat
  run joker $opts -x ';' 'c?t'
  run and $opts -x ';' -W dog cat
  run or $opts --link or -x ';' -W zebra cat
  run xor $opts --link xor -x ';' -W dog cat
done
run masks -r -m '*.c;*.h' cat
run exclude -r -x '*.txt f1*' -i cat
run default-exclude -r cat
run none -r -x ';' nowhere
run empty-binary -r -b -x ';' ''
# The grep format, whose lines the threads print themselves.
for opts in "" "--color=always" "-0" "-c" "-l" "-b"; do
  run grep --format=grep $opts -r -i -x ';' --link xor -W dog cat
done
# One large file named as a PATH: searched in parts on eight threads, the same as on one.
perl -e 'for (1 .. 420000) { print "line $_ ", ($_ % 97 ? "dog" : "cat"), " " x 30, "\n" }' \
  >"$work/large.txt"
for opts in "" "--format=grep" "-w -i"; do
  "$lyrgrep" -J1 $opts cat "$work/large.txt" >"$work/one"
  "$lyrgrep" -J8 $opts cat "$work/large.txt" >"$work/eight"
  if ! cmp -s "$work/one" "$work/eight" || [ "$(grep -c cat "$work/one")" -lt 4000 ]; then
    echo "DIFFERENT with 8 threads (one large file): lyrgrep $opts"; fail=1
  fi
done
"$lyrgrep" -r -x ';' -d "$tree" cat >"$work/one" 2>"$work/one.err"
grep -q "many.txt, 80000 ligne(s)." "$work/one" || { echo "the file of many matches is missing"; fail=1; }
grep -q "^lyrgrep: .*gone.txt: No such file or directory$" "$work/one.err" ||
  { echo "the dangling link was not reported"; fail=1; }
exit $fail
