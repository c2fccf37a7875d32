#!/usr/bin/env bash
# A preview from the desktop as a user would make it, under Xvfb with xdotool: Ctrl+R, the rule
# "foo>bar", a directory and a mask typed in, Re&place chosen, Pre&view pressed. The replace
# window lists the files that would change with their counts and shows the diff of the first
# one, and nothing is written; Alt+A (Apply) then makes the run, and the tree equals a copy that
# lyrreplace rewrote with the same script; Control > Undo last run then gives the tree back byte
# for byte as it was (the preview kept no journal, the applied run one). Without a window manager,
# or with one
# (LYR_SCENARIO_WM=openbox). Usage: preview_scenario.sh LYRSHELL LYRREPLACE
# [PREVIEW_SCREENSHOT [APPLIED_SCREENSHOT]]
set -euo pipefail
lyrshell=$(realpath "$1")
lyrreplace=$(realpath "$2")
shot=${3:-}
applied_shot=${4:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "preview scenario"
lyrshell=$(fresh_program "$lyrshell")
export XDG_STATE_HOME="$work/state"
start_window_manager
# click_in WINDOW X Y: a click at X, Y of the window's area (wherever the window stands).
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

tree="$work/tree"
copy="$work/copy"
mkdir -p "$tree"
printf 'int foo = 1;\nint unchanged;\n/* foo and foo */\nreturn foo;\n' >"$tree/a.txt"
printf 'nothing here\n' >"$tree/b.txt"
printf 'first\r\nfoo bar\r\n' >"$tree/c.txt"
cp -a "$tree" "$copy"
cp -a "$tree" "$work/orig"
before=$(cd "$tree" && find . -printf '%p %s %T@\n' | sort && md5sum ./*)
printf '[general options]\ngow=0\n' >"$work/Lyrgrep.ini"  # no backups, start-up action "none"

cd "$work"
"$lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window Lyrshell) || fail "no frame window"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+r
dialog=$(window "replace configuration") || fail "Ctrl+R opened no replace configuration dialog"
xdotool windowfocus --sync "$dialog"
# The controls stand at known places of the dialog (dialog units of the template).
click_in "$dialog" 211 157  # the script
xdotool type 'foo>bar'
click_in "$dialog" 516 40  # base directory
xdotool type "$tree"
click_in "$dialog" 516 91  # file mask
xdotool type '*.txt'
click_in "$dialog" 453 220  # Re&place
sleep 0.3
[ -n "$shot" ] && import -window root "${shot%.png}_dialog.png"
xdotool key alt+v  # Pre&view
sleep 1.5
after=$(cd "$tree" && find . -printf '%p %s %T@\n' | sort && md5sum ./*)
[ "$before" = "$after" ] || fail "the preview changed the tree"
[ -z "$(window "replace configuration" 2>/dev/null)" ] || fail "the dialog is still open"
! ls "$XDG_STATE_HOME/lyrshell/runs/"*/journal >/dev/null 2>&1 || fail "the preview left a journal"
[ -n "$shot" ] && import -window root "$shot"
# The second file of the list: its own diff is shown (the replace window is the frame's only
# child, at the top left of its area).
xdotool windowfocus --sync "$frame"
xdotool key Down
sleep 0.3
[ -n "$shot" ] && import -window root "${shot%.png}_second.png"
after=$(cd "$tree" && find . -printf '%p %s %T@\n' | sort && md5sum ./*)
[ "$before" = "$after" ] || fail "choosing a file of the preview changed the tree"

xdotool windowfocus --sync "$frame"
xdotool key alt+a  # &Apply
for _ in $(seq 100); do
  grep -q bar "$tree/a.txt" && break
  sleep 0.1
done
sleep 0.5
[ -n "$applied_shot" ] && import -window root "$applied_shot"

printf 'foo>bar' >"$work/script.txt"
# (journaled apart: the last run of the desktop program stays the applied one)
XDG_STATE_HOME="$work/cli-state" "$lyrreplace" -M replace -s "$work/script.txt" -m '*.txt' "$copy" \
  >"$work/printed.txt"
diff -r "$tree" "$copy" >/dev/null || fail "the applied tree differs from the one lyrreplace rewrote"
grep -qx "End of replace. 5 word(s) processed in 3 file(s)." "$work/printed.txt" ||
  fail "lyrreplace printed another final message"

# Control > Undo last run (Alt+C, L), confirmed: the tree as it was before the preview.
xdotool windowfocus --sync "$frame"
xdotool key alt+c
sleep 0.3
xdotool key l
box=$(window "Undo last run") || fail "Undo last run asked nothing"
sleep 0.3
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 100); do
  diff -r "$work/orig" "$tree" >/dev/null 2>&1 && break
  sleep 0.1
done
diff -r "$work/orig" "$tree" >/dev/null || fail "after the undo the tree differs from the start"

xdotool windowfocus --sync "$frame"
xdotool key alt+x
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "Alt+X did not end the program"
app=""
echo "preview scenario: ok"
