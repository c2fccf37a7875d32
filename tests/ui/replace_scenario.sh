#!/usr/bin/env bash
# Replacing from the desktop as a new user would, under Xvfb with xdotool: Ctrl+R, a script
# "foo>bar", a directory and a mask typed in, Re&place chosen, repla&ce pressed. The replace
# window rewrites the files and keeps their .bak copies ("&keep .bak file" set in the settings);
# the tree then equals a copy rewritten by lyrreplace with the same script, and the settings
# keep the run as the last replace. Then a replace window closed in the middle of a long run
# leaves every file whole. Usage: replace_scenario.sh LYRSHELL LYRREPLACE [SCREENSHOT]
set -euo pipefail
lyrshell=$(realpath "$1")
lyrreplace=$(realpath "$2")
shot=${3:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "replace scenario"
lyrshell=$(fresh_program "$lyrshell")

tree="$work/tree"
copy="$work/copy"
mkdir -p "$tree/sub"
printf 'foo one\nno match\nfoo foo\n' >"$tree/a.txt"
printf 'nothing here\n' >"$tree/b.txt"
printf 'x foo\n' >"$tree/sub/c.txt"  # recurse is off: not entered
printf 'foo\n' >"$tree/d.log"        # the mask leaves it out
cp -a "$tree" "$copy"
# "&keep .bak file" and the start-up action "none"; one thread, so that a close leaves the files
# after the one being rewritten.
printf '[general options]\ngow=-2147483647\nSearchThreads=1\n' >"$work/Lyrgrep.ini"

cd "$work"
"$lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window Lyrshell) || fail "no frame window"
xdotool windowfocus --sync "$frame"
fill_replace "$frame" 'foo>bar' "$tree" '*.txt'
sleep 0.3
xdotool mousemove 384 414 click 1
for _ in $(seq 100); do
  [ -e "$tree/a.txt.bak" ] && break
  sleep 0.1
done
sleep 0.5
[ -n "$shot" ] && import -window root "$shot"

[ "$(cat "$tree/a.txt")" = "$(printf 'bar one\nno match\nbar bar')" ] || fail "a.txt not rewritten"
[ "$(cat "$tree/a.txt.bak")" = "$(printf 'foo one\nno match\nfoo foo')" ] || fail "a.txt.bak"
[ ! -e "$tree/b.txt.bak" ] || fail "an unchanged file got a backup"
[ "$(cat "$work/lastrep.txt")" = "foo>bar" ] || fail "lastrep.txt does not hold the script"

printf 'foo>bar' >"$work/script.txt"
"$lyrreplace" -M replace -s "$work/script.txt" -k -m '*.txt' "$copy" >"$work/printed.txt"
diff -r "$tree" "$copy" >/dev/null || fail "the tree differs from the one lyrreplace rewrote"
grep -qx "End of replace. 3 word(s) processed in 2 file(s)." "$work/printed.txt" ||
  fail "lyrreplace printed another final message"

# A replace window closed in the middle of a long run: the run stops after the files it is
# rewriting, and every file is whole under its own name, either rewritten with its backup beside
# it or as it was without one; the program goes on. The run rewrites on every core, one file a
# thread: there are more files than cores, so that some are never taken.
files=$(($(nproc) + 8))
xdotool mousemove 459 83 click 1  # the close box of the finished replace window
big="$work/big"
mkdir -p "$big"
yes 'some foo text, foo again and foo' | head -c 8000000 >"$work/old.big" || true  # yes: SIGPIPE
sed 's/foo/bar/g' "$work/old.big" >"$work/new.big"
for i in $(seq 0 $((files - 1))); do cp "$work/old.big" "$big/b$i.txt"; done
xdotool windowfocus --sync "$frame"
xdotool key ctrl+r
dialog=$(window "replace configuration") || fail "Ctrl+R opened no second dialog"
xdotool windowfocus --sync "$dialog"
xdotool mousemove 540 133 click 1
xdotool key ctrl+a
xdotool type "$big"
sleep 0.3
# repla&ce, then at once the close box of the new replace window, which opens where the first
# one stood.
xdotool mousemove 384 414 click 1 sleep 0.05 mousemove 459 83 click 1
sleep 1
untouched=0
for i in $(seq 0 $((files - 1))); do
  f="$big/b$i.txt"
  if [ -e "$f.bak" ]; then
    cmp -s "$f.bak" "$work/old.big" || fail "b$i.txt.bak does not hold the old content"
    cmp -s "$f" "$work/new.big" || fail "b$i.txt is not wholly rewritten"
  else
    cmp -s "$f" "$work/old.big" || fail "b$i.txt was changed without a backup"
    untouched=$((untouched + 1))
  fi
done
[ "$(ls "$big" | wc -l)" -eq $((2 * files - untouched)) ] || fail "files left behind: $(ls "$big")"
[ "$untouched" -gt 0 ] || fail "the run was not stopped by the close"
echo "replace scenario: closed in the middle of a run, $untouched of $files files left as they were"

xdotool windowfocus --sync "$frame"
xdotool key alt+x
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "Alt+X did not end the program"
app=""
grep -qx "dir=$big/" "$work/Lyrgrep.ini" || fail "the last replace directory was not saved"
grep -qx "mode=1" "$work/Lyrgrep.ini" || fail "the last replace mode was not saved"
echo "replace scenario: ok"
