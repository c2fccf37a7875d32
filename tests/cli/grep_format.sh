#!/usr/bin/env bash
# lyrgrep --format=grep against LC_ALL=C grep on a generated tree: the same lines (after sort) for
# lines, counts (-c), file names (-l), zero bytes after paths (-0), offsets (-b), colours, standard
# input, files and several directories as paths. Usage: grep_format.sh LYRGREP
set -uo pipefail
lyrgrep="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LC_ALL=C
unset GREP_COLORS GREP_COLOR NO_COLOR
tree="$work/tree"
# Words of a small vocabulary in lines of any length, some with zero bytes and bytes 255 inside
# (never at a line's end: lyrgrep prints a line without its trailing bytes below 32).
perl -e '
  srand(17);
  my @words = ("cat", "Cat", "CAT", "concat", "cats", "dog", "x\xffy", "a_cat", "cat9", "zebu");
  sub word { $words[int(rand(@words))] }
  for my $d (1 .. 4) {
    for my $s ("", "/s1", "/s1/s2") {
      my $dir = "$ARGV[0]/d$d$s";
      system("mkdir", "-p", $dir);
      for my $f (1 .. 5) {
        open my $o, ">", "$dir/f$f.txt" or die;
        for (1 .. int(rand(60))) {
          my $line = join(rand() < 0.1 ? "\0" : " ", map { word() } 1 .. 1 + int(rand(12)));
          $line .= " " . ("-" x int(rand(3000))) . " cat" if rand() < 0.05;
          print $o $line, "\n";
        }
        print $o "last cat without line end" if rand() < 0.3;
        close $o;
      }
    }
  }
' "$tree"
fail=0
# same NAME: the sorted outputs of the two commands in ours and theirs are the same bytes.
same() {
  if ! cmp -s "$work/theirs" "$work/ours"; then
    echo "DIFFERENT ($1):"; diff "$work/theirs" "$work/ours" | cat -v | head -10; fail=1
  elif [ ! -s "$work/theirs" ]; then
    echo "EMPTY ($1): the case shows nothing"; fail=1
  fi
}
ours() { "$lyrgrep" --format=grep -x ';' "$@" </dev/null | sort >"$work/ours"; }

for opts in "" "-i" "-w" "-i -w"; do
  flags="${opts//-/}"; flags="${flags// /}"
  for word in cat Cat concat "$(printf 'x\377y')"; do
    ours -r $opts "$word" "$tree"
    grep -rnaF ${flags:+-$flags} -e "$word" "$tree" | sort >"$work/theirs"
    same "lines $opts $word"
    ours -r -c $opts "$word" "$tree"
    grep -rcaF ${flags:+-$flags} -e "$word" "$tree" | grep -av ':0$' | sort >"$work/theirs"
    same "count $opts $word"
    ours -r -l $opts "$word" "$tree"
    grep -rlaF ${flags:+-$flags} -e "$word" "$tree" | sort >"$work/theirs"
    same "files $opts $word"
  done
done
"$lyrgrep" --format=grep -x ';' -r -l -0 cat "$tree" | sort -z >"$work/ours"
grep -rlaFZ cat "$tree" | sort -z >"$work/theirs"
same "files with -0"
ours -r --null -w cat "$tree"
grep -rnaFZw cat "$tree" | sort >"$work/theirs"
same "lines with -0"
"$lyrgrep" --format=grep -r -c -0 dog "$tree" >"$work/raw"
[ "$(tr -cd '\0' <"$work/raw" | wc -c)" = "$(wc -l <"$work/raw")" ] || { echo "-c -0: no zero bytes"; fail=1; }
tr '\0' : <"$work/raw" | sort >"$work/ours"
grep -rcaFZ dog "$tree" | tr '\0' : | grep -v ':0$' | sort >"$work/theirs"
same "counts with -0"
# Two words: and, or, xor.
ours -r -W dog cat "$tree"
grep -rnaF cat "$tree" | grep -aF dog | sort >"$work/theirs"
same "cat and dog"
ours -r --link=or --word2 zebu dog "$tree"
grep -rnaF -e dog -e zebu "$tree" | sort >"$work/theirs"
same "dog or zebu"
ours -r --link xor -W dog cat "$tree"
grep -rnaP '^(?=.*cat)(?!.*dog)|^(?=.*dog)(?!.*cat)' "$tree" | sort >"$work/theirs"
same "cat xor dog"
# Binary mode: PATH:OFFSET: for each occurrence, as grep -bo gives offsets.
for opts in "" "-i"; do
  ours -r -b $opts cat "$tree"
  grep -rboaF $opts cat "$tree" | cut -d: -f1,2 | sed 's/$/:/' | sort >"$work/theirs"
  same "offsets $opts"
done
# Colours: grep's own, without its erase-line sequences.
for opts in "-i" "-w" "-i -w"; do
  flags="${opts//-/}"; flags="${flags// /}"
  ours -r --color=always $opts cat "$tree"
  grep -rnaF "-$flags" --color=always cat "$tree" | sed 's/\x1b\[K//g' | sort >"$work/theirs"
  same "colours $opts"
done
ours -r --color=auto cat "$tree"  # not a terminal
grep -rnaF cat "$tree" | sort >"$work/theirs"
same "--color=auto into a pipe"
# Paths: files, several directories, standard input, the current directory.
ours cat "$tree/d1/f1.txt" "$tree/d2/f2.txt"
grep -HnaF cat "$tree/d1/f1.txt" "$tree/d2/f2.txt" | sort >"$work/theirs"
same "files as paths"
ours -r cat "$tree/d1" "$tree/d3/s1"
grep -rnaF cat "$tree/d1" "$tree/d3/s1" | sort >"$work/theirs"
same "two directories"
cat "$tree"/d*/f*.txt | "$lyrgrep" --format=grep cat | sort >"$work/ours"
cat "$tree"/d*/f*.txt | grep -HnaF cat --label='(standard input)' | sort >"$work/theirs"
same "a pipe on standard input"
"$lyrgrep" --format=grep -c cat - <"$tree/d4/f3.txt" >"$work/ours"
grep -HcaF cat --label='(standard input)' - <"$tree/d4/f3.txt" >"$work/theirs"
same "- for standard input"
(cd "$tree" && "$lyrgrep" --format=grep -x ';' -r cat </dev/null | sort >"$work/ours")
(cd "$tree" && grep -rnaF cat | sort >"$work/theirs")
same "the current directory"
# Lines longer than the search holds at once (1 MiB): printed whole, the matches marked, from a
# file, from a pipe (kept in a temporary file meanwhile), on one thread and on several (the file
# is large enough to be searched in parts).
mkdir -p "$work/long"
perl -e '
  srand(23);
  my @words = ("cat", "Cat.", "CAT", "concat", "cat_x", " cat ", "dog");
  for my $n (1 .. 9) {
    my $line = "";
    while (length($line) < 1000000 + $n * 200000) {
      $line .= ("y" x (1 + int(rand(30000)))) . $words[int(rand(@words))];
    }
    print $line, "\n", "a cat $n\n";
  }
' >"$work/long/long.txt"
# Whole words decided by the bytes on both sides of wherever a block ends: no "cat" of "catx" or
# "xcat" is a match.
perl -e 'print " catx" x 240000, " cat ", "xcat " x 240000, "\n"' >>"$work/long/long.txt"
for opts in "" "-i" "-w" "-i -w"; do
  flags="${opts//-/}"; flags="${flags// /}"
  for threads in 1 4; do
    "$lyrgrep" -J$threads --format=grep $opts cat "$work/long/long.txt" >"$work/ours"
    grep -HnaF ${flags:+-$flags} cat "$work/long/long.txt" >"$work/theirs"
    same "long lines $opts, $threads thread(s)"
  done
  "$lyrgrep" --format=grep --color=always $opts cat "$work/long/long.txt" >"$work/ours"
  grep -HnaF ${flags:+-$flags} --color=always cat "$work/long/long.txt" | sed 's/\x1b\[K//g' >"$work/theirs"
  same "long lines $opts, colours"
  cat "$work/long/long.txt" | "$lyrgrep" --format=grep $opts cat >"$work/ours"
  grep -HnaF ${flags:+-$flags} --label='(standard input)' cat <"$work/long/long.txt" >"$work/theirs"
  same "long lines $opts, a pipe"
done
# Matches that touch one another are marked as one run, in a long line as in a short one: the
# long line is the short lines one after the other, between runs of 'y' that hold no match.
perl -e '
  srand(29);
  my @pieces = ("cat", "Cat", "CAT", "con", "c", "at", "x", ".");
  open my $short, ">", "$ARGV[0]/short.txt" or die;
  open my $gaps, ">", "$ARGV[0]/gaps.txt" or die;
  my $long = "";
  while (length($long) < 1200000) {
    my $piece = "cat";
    $piece .= $pieces[int(rand(@pieces))] for 1 .. int(rand(8));
    $piece = $pieces[int(rand(@pieces))] . $piece if rand() < 0.5;
    my $gap = "y" x (1 + int(rand(4)));
    print $short $piece, "\n";
    print $gaps $gap, "\n";
    $long .= $gap . $piece;
  }
  open my $o, ">", "$ARGV[0]/joined.txt" or die;
  print $o $long, "\n";
' "$work/long"
for opts in "" "-i"; do
  "$lyrgrep" --format=grep --color=always $opts cat "$work/long/joined.txt" |
    perl -pe 's/^.*?\x1b\[32m1\x1b\[m\x1b\[36m:\x1b\[m//' >"$work/ours"
  "$lyrgrep" --format=grep --color=always $opts cat "$work/long/short.txt" |
    perl -pe 's/^.*?\x1b\[32m\d+\x1b\[m\x1b\[36m:\x1b\[m//' |
    perl -e 'open my $g, "<", $ARGV[0] or die; my $all = "";
             while (my $t = <STDIN>) { chomp $t; my $gap = <$g>; chomp $gap; $all .= $gap . $t }
             print $all, "\n"' "$work/long/gaps.txt" >"$work/theirs"
  same "touching matches in a long line $opts, colours"
done
# No header, no end text; the default output is another one.
"$lyrgrep" --format=grep -r zebu "$tree" | grep -av "^$tree/" && { echo "a line of another kind"; fail=1; }
"$lyrgrep" -r zebu "$tree" | head -1 | grep -q '^SEARCH "zebu" FROM' || { echo "default output changed"; fail=1; }
exit $fail
