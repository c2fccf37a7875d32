#!/usr/bin/env bash
# lyrreplace from the outside: its output, exit codes, and what it leaves in the files.
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME WANT GOT
check() {
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n--- want\n%s\n--- got\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

fresh() {
  rm -rf "$work/t" && mkdir -p "$work/t/sub"
  printf 'one foo\ntwo Foo\n' > "$work/t/a.txt"
  printf 'foo\n' > "$work/t/sub/b.txt"
  printf 'foo>bar\n' > "$work/s.txt"
}

fresh
out="$("$bin" -M replace -s "$work/s.txt" -m '*.txt' "$work/t")"; rc=$?
check "plain run: output" "replace in $work/t/*.txt
$work/t/a.txt
   1 word(s) replaced
End of replace. 1 word(s) processed in 1 file(s)." "$out"
check "plain run: status" 0 "$rc"
check "plain run: file" "one bar
two Foo" "$(cat "$work/t/a.txt")"
check "plain run: no backup, no subdirectory" "a.txt sub" "$(ls "$work/t" | xargs)"
check "plain run: subdirectory untouched" "foo" "$(cat "$work/t/sub/b.txt")"

fresh
out="$("$bin" -M replace -s "$work/s.txt" -r -i -k "$work/t/")"; rc=$?
check "recurse, ignore case, keep: status" 0 "$rc"
check "recurse, ignore case, keep: files" "one bar
two bar
bar" "$(cat "$work/t/a.txt" "$work/t/sub/b.txt")"
check "recurse, ignore case, keep: backups" "one foo
two Foo
foo" "$(cat "$work/t/a.txt.bak" "$work/t/sub/b.txt.bak")"
check "recurse, ignore case, keep: last line" \
  "End of replace. 3 word(s) processed in 2 file(s)." "$(printf '%s\n' "$out" | tail -1)"

fresh
printf 'FOO#<added>\n' > "$work/s.txt"
"$bin" -M after -s "$work/s.txt" -t '#' -i -w "$work/t" > /dev/null; rc=$?
check "add after with another separator" "0 one foo
<added>
two Foo
<added>" "$rc $(cat "$work/t/a.txt")"

fresh
printf 'foo>bar\nbad\n\n' > "$work/s.txt"
err="$("$bin" -M replace -s "$work/s.txt" "$work/t" 2>&1 >/dev/null)"; rc=$?
check "syntax error: message and status" "2 lyrreplace: $work/s.txt: syntaxe error in line 2" "$rc $err"
check "syntax error: nothing changed" "one foo
two Foo" "$(cat "$work/t/a.txt")"

fresh
mkfifo "$work/t/pipe"
out="$("$bin" -M replace -s "$work/s.txt" -m 'pipe' "$work/t" 2> "$work/err")"; rc=$?
check "a file that can't be processed: log" "2 replace in $work/t/pipe
   unable to process
   $work/t/pipe: Operation not supported
End of replace. 0 word(s) processed in 1 file(s). 1 file(s) not processed." "$rc $out"
check "a file that can't be processed: named on stderr" \
  "lyrreplace: $work/t/pipe: Operation not supported" "$(cat "$work/err")"

# A link to a file outside DIR: named with its reason and left, unless --follow-links.
fresh
mkdir -p "$work/away" && printf 'foo\n' > "$work/away/o.txt"
ln -s "$work/away/o.txt" "$work/t/l.txt"
err="$("$bin" -M replace -s "$work/s.txt" -m 'l.txt' "$work/t" 2>&1 >/dev/null)"; rc=$?
check "a link out of the directory: status and message" \
  "2 lyrreplace: $work/t/l.txt: a link to a file outside the directory (not followed)" "$rc $err"
check "a link out of the directory: left" "foo" "$(cat "$work/away/o.txt")"
"$bin" -M replace -s "$work/s.txt" -m 'l.txt' --follow-links "$work/t" > /dev/null; rc=$?
check "--follow-links: the file rewritten, the link kept" "0 bar link" \
  "$rc $(cat "$work/away/o.txt") $([ -L "$work/t/l.txt" ] && echo link)"

printf 'foo\n' > "$work/s.txt"
out="$("$bin" -M remove -s "$work/s.txt" "$work/missing" 2> "$work/err")"; rc=$?
check "missing directory" "2 replace in $work/missing/
End of replace. ERROR !2!, pas forcement grave!" "$rc $out"
check "missing directory: named on stderr" \
  "lyrreplace: $work/missing/: No such file or directory" "$(cat "$work/err")"

# A bad argument: what was wrong, the usage line and a hint, status 2.
hint="Try 'lyrreplace --help' for more information."
err="$("$bin" -M replace -s "$work/s.txt" -t '' "$work/t" 2>&1)"; rc=$?
check "empty separator" "2 lyrreplace: the word separator is empty: give one character with -t
$hint" "$rc $(sed 2d <<<"$err")"
fresh
long="$(printf '*.x%d;' $(seq 100 240))a.txt"  # 992 characters, the last mask selects a.txt
"$bin" -M replace -s "$work/s.txt" -m "$long" "$work/t" > /dev/null; rc=$?
check "file mask of 992 characters" "0 one bar" "$rc $(head -1 "$work/t/a.txt")"
err="$("$bin" -M replace -s "$work/s.txt" -m "$(printf 'm%.0s' {1..1024})" "$work/t" 2>&1)"; rc=$?
check "file mask over 1023 characters" \
  "2 lyrreplace: the file mask (-m) is longer than 1023 characters" "$rc $(head -1 <<<"$err")"
err="$("$bin" -M sideways -s "$work/s.txt" "$work/t" 2>&1)"; rc=$?
check "unknown mode" "2 lyrreplace: the mode is replace, remove, after or offset, not sideways
usage: lyrreplace -M replace|remove|after|offset -s SCRIPT [OPTION]... DIR
$hint" "$rc $err"
err="$("$bin" -Q -M replace -s "$work/s.txt" "$work/t" 2>&1 | head -1)"
check "unknown option: named by the tool" "lyrreplace: unknown option -Q" "$err"
err="$("$bin" -M replace -s "$work/s.txt" --sideways "$work/t" 2>&1 | head -1)"
check "unknown long option" "lyrreplace: unknown option --sideways" "$err"
err="$("$bin" -M replace "$work/t" -s 2>&1 | head -1)"
check "option without its argument" "lyrreplace: option -s needs a value" "$err"
err="$("$bin" -M replace -s "$work/none.txt" "$work/t" 2>&1)"; rc=$?
check "missing script" "2 lyrreplace: $work/none.txt: No such file or directory" "$rc $err"

# Lines of any length, zero bytes and carriage returns: every byte comes back, nothing is cut,
# no backup is left. line W: a line of 2,000,000 bytes and more with W in it, then two short ones.
line() {
  printf 'a %s ' "$1"; head -c 2000000 /dev/zero | tr '\0' '.'; printf ' %s\0%s\r%s\n' "$1" "$1" "$1"
  printf 'x\0\0 %s\r\nlast\r' "$1"
}
fresh
line foo > "$work/t/long.txt"
line bar > "$work/want"
out="$("$bin" -M replace -s "$work/s.txt" -w -m long.txt "$work/t")"; rc=$?
check "long line: status and count" "0    5 word(s) replaced" "$rc $(printf '%s\n' "$out" | sed -n 3p)"
check "long line: every byte" "same" "$(cmp -s "$work/want" "$work/t/long.txt" && echo same)"
check "long line: no backup" "a.txt long.txt sub" "$(ls "$work/t" | xargs)"
printf 'foo\n' > "$work/s.txt"
line foo > "$work/t/long.txt"
"$bin" -M remove -s "$work/s.txt" -m long.txt "$work/t" > /dev/null; rc=$?
check "long line removed whole" "0 last" "$rc $(tr '\r' '\n' < "$work/t/long.txt")"
printf 'foo>N\n' > "$work/s.txt"
line foo > "$work/t/long.txt"
{ line foo | head -1; printf 'N\nx\0\0 foo\r\nN\nlast\r'; } > "$work/want"
"$bin" -M after -s "$work/s.txt" -m long.txt "$work/t" > /dev/null; rc=$?
check "a line added after a long line follows it whole" "0 same" \
  "$rc $(cmp -s "$work/want" "$work/t/long.txt" && echo same)"

# Masks: a star takes any run, so names with several dots are selected and excluded as asked.
fresh
for f in 2.38.2.txt notes.txt setup.v2.exe v1.2.tmp x.tar.gz; do printf 'foo\n' > "$work/t/$f"; done
out="$("$bin" -M replace -s "$work/s.txt" "$work/t")"; rc=$?
check "default exclusions: status" 0 "$rc"
check "default exclusions: excluded names with several dots keep their text" "foo foo" \
  "$(cat "$work/t/setup.v2.exe" "$work/t/v1.2.tmp" | xargs)"
check "default exclusions: the other names are rewritten" "bar bar bar" \
  "$(cat "$work/t/2.38.2.txt" "$work/t/notes.txt" "$work/t/x.tar.gz" | xargs)"
fresh
for f in 2.38.2.txt x.tar.gz; do printf 'foo\n' > "$work/t/$f"; done
"$bin" -M replace -s "$work/s.txt" -m '*.txt' -x '*.gz' "$work/t" > /dev/null
check "masks with several dots" "bar foo" "$(cat "$work/t/2.38.2.txt" "$work/t/x.tar.gz" | xargs)"

# A reader that goes away early (after far less than the log): a quiet, successful end. The
# files are more than the run takes ahead of its log.
fresh
for i in $(seq 1 6000); do printf 'foo\n' > "$work/t/f$i.txt"; done
printf 'foo>bar\n' > "$work/s.txt"
{ "$bin" -M replace -s "$work/s.txt" "$work/t" 2> "$work/err"; echo $? > "$work/rc"; } |
  head -c 10 > /dev/null
check "broken pipe" "0 " "$(cat "$work/rc") $(cat "$work/err")"
check "broken pipe: the run stopped early" 1 \
  "$(( $(grep -l bar "$work"/t/f*.txt | wc -l) < 6000 ))"

# The journal limit is the desktop program's setting JournalLimit (MiB), from its settings file.
fresh
head -c 1500000 /dev/zero | tr '\0' 'f' > "$work/t/big.txt"
printf 'foo\n' >> "$work/t/big.txt"
mkdir -p "$work/config/lyrshell" "$work/cwd"
printf '[general options]\nJournalLimit=1\n' > "$work/config/lyrshell/Lyrgrep.ini"
err="$(cd "$work/cwd" && XDG_CONFIG_HOME="$work/config" "$bin" -M replace -s "$work/s.txt" "$work/t" 2>&1 >/dev/null)"; rc=$?
check "journal limit from the settings: refused" "2 1" \
  "$rc $(printf '%s\n' "$err" | grep -c 'more than the journal limit of 1 MiB')"
check "journal limit from the settings: nothing changed" 0 "$(grep -c bar "$work/t/big.txt")"
printf '[general options]\nJournalLimit=2\n' > "$work/config/lyrshell/Lyrgrep.ini"
(cd "$work/cwd" && XDG_CONFIG_HOME="$work/config" "$bin" -M replace -s "$work/s.txt" "$work/t" > /dev/null 2>&1); rc=$?
check "journal limit from the settings: within it" "0 1" "$rc $(grep -c bar "$work/t/big.txt")"

# A script whose new content would grow without bound (40 rules a>aa double a line 40 times):
# the file is left untouched and named, exit status 2, under a 2 GB address-space cap too, in a
# run and in a preview alike.
fresh
printf 'aa\n' > "$work/t/grow.txt"
for i in $(seq 40); do echo 'a>aa'; done > "$work/grow.s"
# The cap on the address space is left off for a sanitized build, whose shadow memory alone needs
# far more than 2 GB of it.
cap=(prlimit --as=2147483648)
if nm "$bin" 2>/dev/null | grep -q __asan_init; then cap=(); fi
for flag in -k -n; do
  err="$("${cap[@]}" "$bin" -M replace -s "$work/grow.s" -m grow.txt $flag "$work/t" 2>&1 >/dev/null)"; rc=$?
  check "growth without bound ($flag): status and message" "2 lyrreplace: $work/t/grow.txt: the new content would be larger than 16 times the old one plus 1 MiB" "$rc $err"
  check "growth without bound ($flag): the file untouched" "aa a.txt grow.txt sub" "$(cat "$work/t/grow.txt") $(ls "$work/t" | xargs)"
done

# --undo puts back only what it can prove, names the rest on stderr and ends with 1: a directory
# of the run moved out and a link to it put in its place, an old content cut short in the
# journal, a record that can't be read. Journals of their own, so that "the last run" is theirs.
undo_fresh() {
  fresh
  rm -rf "$work/state" "$work/outside" && mkdir -p "$work/outside"
  XDG_STATE_HOME="$work/state" "$bin" -M replace -s "$work/s.txt" -r "$work/t" > /dev/null
  journal="$(ls -d "$work/state/lyrshell/runs/"*/ | head -1)journal"
}
undo() { XDG_STATE_HOME="$work/state" "$bin" --undo "$@"; }
undo_fresh
mv "$work/t/sub" "$work/outside/sub" && ln -s "$work/outside/sub" "$work/t/sub"
err="$(undo 2>&1 >/dev/null)"; rc=$?
check "undo, a directory now a link: status and message" \
  "1 lyrreplace: $work/t/sub: is now a symbolic link; left alone" "$rc $err"
check "undo, a directory now a link: nothing written outside" "bar" "$(cat "$work/outside/sub/b.txt")"
check "undo, a directory now a link: the rest put back" "one foo" "$(head -1 "$work/t/a.txt")"
number_of() { grep "^file .* $1 " "$journal" | cut -d' ' -f2; }  # of the old content of $1
undo_fresh
truncate -s 3 "$(dirname "$journal")/$(number_of "$work/t/a.txt")"
err="$(undo 2>&1 >/dev/null)"; rc=$?
check "undo, an old content cut short: status and message" "1 lyrreplace: $work/t/a.txt: its old content in the journal is not the one the run kept; left alone" "$rc $err"
check "undo, an old content cut short: the file keeps the run's content" "one bar" "$(head -1 "$work/t/a.txt")"
undo_fresh
line="$(grep -n "^file .* $work/t/a.txt " "$journal" | cut -d: -f1)"
sed -i "${line}s/^\\(file [0-9]* [^ ]* \\)[0-9]*/\\18x/" "$journal"
out="$(undo 2> "$work/err")"; rc=$?
check "undo, a record that can't be read: status and message" "1 lyrreplace: $journal: line $line: the record can't be read (a bad number)" "$rc $(cat "$work/err")"
check "undo, a record that can't be read: its file left as it is" "one bar" "$(head -1 "$work/t/a.txt")"
check "undo, a record that can't be read: the final message" \
  "End of undo. 1 file(s) put back, 0 file(s) left alone. 1 fault(s) in its journal." \
  "$(printf '%s\n' "$out" | tail -1)"
undo_fresh
out="$(undo)"; rc=$?
check "undo of a whole run" "0 foo" "$rc $(cat "$work/t/sub/b.txt")"
check "--runs names an undo and the run it undid" "undo of $(basename "$(dirname "$journal")")" \
  "$(XDG_STATE_HOME="$work/state" "$bin" --runs | tail -1 | sed 's/.*  //')"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all lyrreplace checks passed"
