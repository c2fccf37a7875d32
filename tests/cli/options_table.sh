#!/usr/bin/env bash
# The command lines of lyrgrep, lyrreplace and lyrsettings: help and version, every option's short
# and long forms doing the same (and something), and bad command lines with their message, the
# usage, the hint and status 2. Usage: options_table.sh BUILD_DIR
set -uo pipefail
build="$(realpath "$1")"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail=0
version="$(sed -n 's/^project(Lyrshell VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"

# Help and version: on stdout, status 0, nothing on stderr; -h and --help the same.
for tool in lyrgrep lyrreplace lyrsettings; do
  "$build/$tool" --help >"$work/help" 2>"$work/err" </dev/null
  code=$?
  { [ "$code" = 0 ] && [ ! -s "$work/err" ] && head -1 "$work/help" | grep -q "^usage: $tool "; } ||
    { echo "FAIL $tool --help: status $code, $(head -1 "$work/help") $(cat "$work/err")"; fail=1; }
  "$build/$tool" -h </dev/null | cmp -s - "$work/help" || { echo "FAIL $tool -h differs from --help"; fail=1; }
  out="$("$build/$tool" --version 2>&1 </dev/null)"
  [ "$out" = "$tool (Lyrshell) $version" ] || { echo "FAIL $tool --version: $out"; fail=1; }
done

# Bad command lines: TOOL | ARGS (blank-split) | the first line on stderr. Each gives status 2,
# nothing on stdout, then the usage line and the hint.
while IFS='|' read -r tool args message; do
  [ -z "$tool" ] && continue
  # shellcheck disable=SC2086
  "$build/$tool" $args >"$work/out" 2>"$work/err" </dev/null
  code=$?
  hint="Try '$tool --help' for more information."
  if [ "$code" != 2 ] || [ -s "$work/out" ] || [ "$(head -1 "$work/err")" != "$tool: $message" ] ||
     ! sed -n 2p "$work/err" | grep -q "^usage: $tool " || [ "$(tail -1 "$work/err")" != "$hint" ]; then
    echo "FAIL $tool $args: status $code, stderr:"; cat "$work/err"; fail=1
  fi
done <<'EOF'
lyrgrep|-q cat|unknown option -q
lyrgrep|-iq cat|unknown option -q
lyrgrep|--bogus cat|unknown option --bogus
lyrgrep|--recurs cat|unknown option --recurs
lyrgrep|--recurse=yes cat|option --recurse takes no value
lyrgrep|cat -d|option -d needs a value
lyrgrep|cat --mask|option --mask needs a value
lyrgrep|-r|a word to search for is needed
lyrgrep|--link=nand -W a cat|the link is and, or or xor, not nand
lyrgrep|--threads=0 cat|the number of threads is 1 to 1024, not 0
lyrgrep|-J 2x cat|the number of threads is 1 to 1024, not 2x
lyrgrep|--format=json cat|the format is print or grep, not json
lyrgrep|--format=grep --color=maybe cat|--color is auto, always or never, not maybe
lyrgrep|-c cat|-c (--count) goes with --format=grep
lyrgrep|--null cat|-0 (--null) goes with --format=grep
lyrgrep|--color cat|--color goes with --format=grep
lyrgrep|--format=grep -c -l cat|-c (--count) and -l (--files-with-matches) exclude each other
lyrreplace|-Q -M replace -s s.txt dir|unknown option -Q
lyrreplace|--sideways -M replace -s s.txt dir|unknown option --sideways
lyrreplace|-M replace dir -s|option -s needs a value
lyrreplace|--mode=sideways -s s.txt dir|the mode is replace, remove, after or offset, not sideways
lyrreplace|-s s.txt dir|the mode is needed (-M replace|remove|after|offset)
lyrreplace|-M remove dir|the script file is needed (-s SCRIPT)
lyrreplace|-M remove -s s.txt|the directory is needed
lyrreplace|-M remove -s s.txt a b|one directory, not more
lyrreplace|-M remove -s s.txt --separator=ab dir|the word separator is one character (-t)
lyrreplace|--keep-backup=1 -M remove -s s.txt dir|option --keep-backup takes no value
lyrsettings|--bogus|unknown option --bogus
lyrsettings|-x|unknown option -x
lyrsettings|--help=1|option --help takes no value
lyrsettings|extra|no operand is taken: extra
EOF

# lyrgrep: each option's short and long forms (with '=' and as the next argument) give the same
# output and status, which differ from those of the command line without the option.
mkdir -p tree/sub tree/.hidden
printf 'a Cat\ncat and dog\nconcat\nc t\n' >tree/a.txt
printf 'cat\n' >tree/b.log
printf 'sub cat\n' >tree/sub/c.txt
printf 'hidden cat\n' >tree/.hidden/d.txt
printf 'cat.exe\n' >tree/e.exe
grep_run() { "$build/lyrgrep" "$@" >"$work/got" 2>&1 </dev/null; echo "status $?" >>"$work/got"; }
# BASE | SHORT | LONG= | LONG (blank-split; BASE is run with each of the other three)
while IFS='|' read -r base short long_eq long; do
  [ -z "$base" ] && continue
  # shellcheck disable=SC2086
  grep_run $base -d tree && mv "$work/got" "$work/base"
  # shellcheck disable=SC2086
  grep_run $short $base -d tree && mv "$work/got" "$work/short"
  cmp -s "$work/base" "$work/short" && { echo "FAIL lyrgrep $short changes nothing"; fail=1; }
  for form in "$long_eq" "$long"; do
    # shellcheck disable=SC2086
    grep_run $form $base -d tree
    cmp -s "$work/short" "$work/got" || { echo "FAIL lyrgrep $form differs from $short"; diff "$work/short" "$work/got" | head -5; fail=1; }
  done
done <<'EOF'
cat|-i|--ignore-case|--ignore-case
cat|-r|--recurse|--recurse
cat|-w|--word|--word
c?t|-j|--joker|--joker
cat|-b|--binary|--binary
cat|-W dog|--word2=dog|--word2 dog
-W dog cat|-W dog --link=or|--word2=dog --link=or|--word2 dog --link or
cat|-m *.txt|--mask=*.txt|--mask *.txt
cat|-x ;|--exclude=;|--exclude ;
cat|--format=grep|--format=grep|--format grep
--format=grep cat|-c|--count|--count
--format=grep cat|-l|--files-with-matches|--files-with-matches
--format=grep cat|-0|--null|--null
--format=grep cat|--color=always|--color=always|--color=always
EOF
# Options that change nothing in the output: the same as without them.
grep_run -r cat -d tree && mv "$work/got" "$work/base"
for form in "-J 1" "-J1" "--threads=3" "--threads 3"; do
  # shellcheck disable=SC2086
  grep_run -r $form cat -d tree
  cmp -s "$work/base" "$work/got" || { echo "FAIL lyrgrep $form changes the output"; fail=1; }
done
grep_run -r --format=grep cat tree && mv "$work/got" "$work/plain"
for form in "--color=never" "--color" "--color=auto"; do  # not on a terminal
  grep_run -r --format=grep $form cat tree
  cmp -s "$work/plain" "$work/got" || { echo "FAIL lyrgrep $form changes the output"; fail=1; }
done
grep_run -r cat tree
cmp -s "$work/base" "$work/got" || { echo "FAIL lyrgrep PATH differs from -d PATH"; fail=1; }
grep_run -r --dir=tree cat
cmp -s "$work/base" "$work/got" || { echo "FAIL lyrgrep --dir=PATH differs from -d PATH"; fail=1; }
grep_run -ri cat -d tree && mv "$work/got" "$work/grouped"
grep_run -r -i cat -d tree
cmp -s "$work/grouped" "$work/got" || { echo "FAIL lyrgrep -ri differs from -r -i"; fail=1; }
grep_run -- -r -d tree
grep -q '^SEARCH "-r" FROM' "$work/got" || { echo "FAIL lyrgrep -- -r: -r is not the word"; cat "$work/got"; fail=1; }
"$build/lyrgrep" -b -W dog cat tree >/dev/null 2>"$work/err"
[ "$(cat "$work/err")" = "lyrgrep: warning: word 2 is not searched in binary mode (only WORD1)" ] ||
  { echo "FAIL no warning for word 2 in binary mode: $(cat "$work/err")"; fail=1; }

# lyrreplace: the short and the long forms of a command line rewrite a tree the same way and
# print the same.
make_tree() {
  rm -rf rtree && mkdir -p rtree/sub
  printf 'Foo one\nfood\n' >rtree/a.txt
  printf 'foo\n' >rtree/sub/b.txt
  printf 'foo\n' >rtree/c.dat
  printf 'foo\n' >rtree/d.md
}
printf 'FOO#bar\n' >s.txt
replace_run() {
  make_tree
  "$build/lyrreplace" "$@" rtree >"$work/got" 2>&1 </dev/null
  echo "status $?" >>"$work/got"
  find rtree -type f | sort | while read -r f; do echo "$f: $(cat "$f")"; done >>"$work/got"
}
replace_run -M replace -s s.txt -t '#' && mv "$work/got" "$work/base"
replace_run -M replace -s s.txt -t '#' -i -r -w -k -m '*.txt *.dat' -x '*.dat' && mv "$work/got" "$work/short"
grep -q 'rtree/a.txt.bak: Foo one' "$work/short" && grep -q 'rtree/sub/b.txt: bar' "$work/short" &&
  grep -q 'rtree/c.dat: foo' "$work/short" && grep -q 'rtree/d.md: foo' "$work/short" &&
  grep -q 'rtree/a.txt: bar one' "$work/short" && grep -q '^food$' rtree/a.txt ||
  { echo "FAIL lyrreplace short forms:"; cat "$work/short"; fail=1; }
cmp -s "$work/base" "$work/short" && { echo "FAIL lyrreplace: the options change nothing"; fail=1; }
replace_run --mode=replace --script=s.txt --separator='#' --ignore-case --recurse --word \
  --keep-backup --mask='*.txt *.dat' --exclude='*.dat'
cmp -s "$work/short" "$work/got" || { echo "FAIL lyrreplace --opt=value forms:"; diff "$work/short" "$work/got"; fail=1; }
replace_run --mode replace --script s.txt --separator '#' --ignore-case --recurse --word \
  --keep-backup --mask '*.txt *.dat' --exclude '*.dat'
cmp -s "$work/short" "$work/got" || { echo "FAIL lyrreplace --opt value forms:"; diff "$work/short" "$work/got"; fail=1; }
replace_run -irwk -M replace -ss.txt -t'#' -m '*.txt *.dat' -x '*.dat'
cmp -s "$work/short" "$work/got" || { echo "FAIL lyrreplace grouped forms:"; diff "$work/short" "$work/got"; fail=1; }

[ "$fail" = 0 ] && echo "option tables: passed"
exit $fail
