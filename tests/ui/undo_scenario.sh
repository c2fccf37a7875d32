#!/usr/bin/env bash
# Undo from the desktop as a user would, under Xvfb with xdotool: Ctrl+R, a script "foo>bar",
# a directory and a mask typed in, repla&ce pressed; then Control > Undo last run (Alt+C, L),
# the confirmation naming the directory and 2 file(s) answered with Enter, and the replace
# window that shows the outcome. The tree is then byte for byte what it was, modes included.
# Usage: undo_scenario.sh LYRSHELL [SCREENSHOT_PREFIX]
set -euo pipefail
lyrshell=$(realpath "$1")
shots=${2:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "undo scenario"
lyrshell=$(fresh_program "$lyrshell")
export XDG_STATE_HOME="$work/state"

tree="$work/tree"
mkdir -p "$tree"
printf 'foo one\r\nno match\r\nfoo foo' >"$tree/a.txt"
printf 'nothing here\n' >"$tree/b.txt"
printf 'x foo\n' >"$tree/c.txt"
chmod 600 "$tree/c.txt"
cp -a "$tree" "$work/orig"
printf '[general options]\ngow=-2147483648\n' >"$work/Lyrgrep.ini"  # start-up action "none"

cd "$work"
"$lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window Lyrshell) || fail "no frame window"
xdotool windowfocus --sync "$frame"
fill_replace "$frame" 'foo>bar' "$tree" '*.txt'
sleep 0.3
xdotool mousemove 384 414 click 1
for _ in $(seq 100); do
  grep -q bar "$tree/c.txt" 2>/dev/null && grep -q bar "$tree/a.txt" && break
  sleep 0.1
done
sleep 0.5
grep -q bar "$tree/a.txt" || fail "the replace window did not rewrite a.txt"
ls "$XDG_STATE_HOME/lyrshell/runs/"*/journal >/dev/null 2>&1 || fail "the run left no journal"

xdotool windowfocus --sync "$frame"
xdotool key alt+c
sleep 0.3
xdotool key l
box=$(window "Undo last run") || fail "Undo last run asked nothing"
sleep 0.3
[ -n "$shots" ] && import -window root "$shots-confirm.png"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do
  diff -r "$work/orig" "$tree" >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 0.5
[ -n "$shots" ] && import -window root "$shots-outcome.png"
diff -r "$work/orig" "$tree" >/dev/null || fail "the tree differs from the one before the run"
[ "$(stat -c %a "$tree/c.txt")" = 600 ] || fail "c.txt lost its mode"
echo "undo scenario: passed"
