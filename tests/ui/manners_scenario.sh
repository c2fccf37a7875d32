#!/usr/bin/env bash
# What a user expects of the desktop program, tried as a user would under Xvfb with xdotool, with
# no window manager or (LYR_SCENARIO_WM=openbox) with one: a typed directory stays as typed when
# the history offers a longer one; after "Default" the link shown (And) is the link searched; the
# keyboard works at once after a dialog closes; an editor window with changes asks before it
# closes (Ctrl+F4, Alt+X), and cancel keeps it open with its changes.
# Usage: manners_scenario.sh LYRSHELL [SCREENSHOT-PREFIX]
set -euo pipefail
lyrshell=$(realpath "$1")
shots=${2:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "manners scenario"
lyrshell=$(fresh_program "$lyrshell")
start_window_manager
shot() { [ -z "$shots" ] || import -window root "$shots-$1.png"; }

tree="$work/src"
mkdir -p "$tree/sub"
printf 'foo\n' >"$tree/a.c"
printf 'bar\n' >"$tree/b.c"
printf 'int foo(void) { return bar; }\n' >"$tree/c.c"
printf 'foo bar\n' >"$tree/sub/d.c"
# Master mode with highlighting and the start-up action "none"; the last search linked its words
# with xor, the default search has no link stored; the directory history offers the subfolder.
cat >"$work/Lyrgrep.ini" <<EOF
[general options]
gow=-2147483646
[last search]
dir=$tree/
mask=*.c
word1=foo
word2=bar
word link=2
[default search]
dir=$tree/
mask=*.c
word1=foo
word2=bar
EOF
printf '[Dir history]\nstring0=%s/sub/\n' "$tree" >"$work/lyrgrep.his"

cd "$work"
export HOME="$work"
"$lyrshell" QofTen >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window "Lyrshell, Welcome Master") || fail "no frame window in master mode"


# ---- The keyboard after a dialog: Escape closes the search dialog, Ctrl+F opens it again ----
xdotool windowfocus --sync "$frame"
xdotool key ctrl+f
window "Config new search" >/dev/null || fail "Ctrl+F opened no search dialog"
sleep 0.3
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --name '^Config new search$' >/dev/null 2>&1 &&
  fail "Escape left the search dialog open"
xdotool key ctrl+f  # no click, no windowfocus: the frame has the keyboard again
dialog=$(window "Config new search") || fail "the keyboard did nothing after the dialog closed"

# ---- A typed directory stays as typed: the history's "$tree/sub/" is offered, not taken ----
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type "$tree"
sleep 0.3
shot completion
xdotool key Tab Tab Tab  # Browse, the mask, word 1: the focus has left the directory
sleep 0.2
xdotool key Return
wait_idle "$app" >/dev/null
print_results "$work/typed.txt"
grep -q "a\.c" "$work/typed.txt" || fail "the search did not run on the typed directory: $(cat "$work/typed.txt")"
! grep -q "d\.c" "$work/typed.txt" || fail "the typed directory was replaced by the history's"

# ---- Default, then search: the link shown is And, and the search links the words with and ----
xdotool key ctrl+f
dialog=$(window "Config new search") || fail "no search dialog after a results window"
xdotool windowfocus --sync "$dialog"
xdotool key alt+d
sleep 0.5
shot default
xdotool key Return
wait_idle "$app" >/dev/null
print_results "$work/default.txt"
grep -q "c\.c" "$work/default.txt" || fail "and found no file with both words: $(cat "$work/default.txt")"
! grep -q "[ab]\.c" "$work/default.txt" || fail "the search did not use the link shown (and)"

# ---- Cascade: the two results windows keep a usable size (the screenshot shows them) ----
xdotool key alt+w c
sleep 0.5
shot cascade

# ---- The editor window asks before its changes are lost ----
xdotool key Home Right Down Return
sleep 1
xdotool type 'X'
xdotool key ctrl+F4
box=$(window Lyrshell) || fail "Ctrl+F4 on an edited window asked nothing"
shot editor-close
xdotool windowfocus --sync "$box"
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --name '^Lyrshell$' >/dev/null 2>&1 && fail "cancel left the question open"
xdotool key ctrl+u  # the window stayed open with its change: Update writes it
for _ in $(seq 50); do
  grep -q '^X' "$tree/c.c" && break
  sleep 0.1
done
grep -q '^Xint foo' "$tree/c.c" || fail "cancel did not keep the window with its change: $(cat "$tree/c.c")"
xdotool type 'Y'
xdotool key alt+x
box=$(window Lyrshell) || fail "Alt+X with an edited window asked nothing"
xdotool windowfocus --sync "$box"
xdotool key Escape
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "cancel at Alt+X ended the program"
xdotool windowfocus --sync "$frame"
xdotool key alt+x
box=$(window Lyrshell) || fail "the second Alt+X asked nothing"
xdotool windowfocus --sync "$box"
xdotool key Return  # Yes, the default: save, then end
for _ in $(seq 50); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "Yes at Alt+X did not end the program"
grep -q '^XYint foo' "$tree/c.c" || fail "Yes did not save the change: $(cat "$tree/c.c")"
app=""
echo "manners scenario: passed${LYR_SCENARIO_WM:+ (with $LYR_SCENARIO_WM)}"
