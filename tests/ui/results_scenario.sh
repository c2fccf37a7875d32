#!/usr/bin/env bash
# The results window as a user meets it, under Xvfb with xdotool, with no window manager or
# (LYR_SCENARIO_WM=openbox) with one: a tree with unreadable files asks once with "Skip all" and
# ends with the end text and a full progress bar; Cancel in the question ends with the halted
# text; the found words are marked in the line items; the context menu deletes a line and the
# file item counts what is left, the note standing before the period; a window closed with a
# corrected line asks, Cancel keeps it open with its correction and Yes writes it.
# Screenshots go to DIR when it is given (and a run on /usr/include shows the live count); with
# LYRSHELL_PALETTE=dark the same on the dark palette.
# Usage: results_scenario.sh LYRSHELL [DIR]
set -euo pipefail
lyrshell=$(realpath "$1")
shots=${2:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "results scenario"
lyrshell=$(fresh_program "$lyrshell")
start_window_manager
suffix=${LYR_SCENARIO_WM:+-$LYR_SCENARIO_WM}${LYRSHELL_PALETTE:+-$LYRSHELL_PALETTE}
shot() { [ -z "$shots" ] || import -window root "$shots/$1$suffix.png"; }
# count_colour FILE RGB: how many pixels of the image have that colour, or one near it (glyphs'
# edges are blended).
count_colour() {
  convert "$1" -fuzz 12% -fill white +opaque "$2" -fill black -opaque "$2" \
    -format '%[fx:int(w*h*(1-mean))]' info:
}

tree="$work/src"
mkdir -p "$tree"
{
  echo 'int needle = 1;'
  echo 'int other = 2;'
  echo 'return needle + needle;'
} >"$tree/a.c"
printf 'needle\n' >"$tree/b.c"
# Links to nothing are listed as files and cannot be opened, whoever runs the scenario.
for n in 1 2 3; do ln -s /nonexistent-lyr-target "$tree/gone$n.c"; done
printf '[general options]\ngow=-2147483648\n' >"$work/Lyrgrep.ini"

cd "$work"
export HOME="$work"
"$lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window "Lyrshell") || fail "no frame window"

# start_search: Search in the filled dialog (Tab first: the focus leaves the history's offers).
start_search() {
  sleep 0.3
  xdotool key Tab
  xdotool key Return
}
# the_question: the "Can't open file" box, focused.
the_question() {
  local box
  box=$(window "Lyrgrep Error") || fail "no question for the unreadable files"
  xdotool windowfocus --sync "$box"
  sleep 0.2
}

# ---- Skip all: one question for three unreadable files, then the end text, the bar full ----
fill_search "$frame" "$tree" '*.c' needle
start_search
the_question
shot skip-question
xdotool key alt+a
sleep 1
xdotool search --onlyvisible --name '^Lyrgrep Error$' >/dev/null 2>&1 &&
  fail "Skip all asked again"
wait_idle "$app" >/dev/null
print_results "$work/skipped.txt"
sed -n 2p "$work/skipped.txt" | grep -qx 'End of search, 3 line(s) matching in 2 \\ 5 file(s)\.' ||
  fail "wrong end text after Skip all: $(sed -n 2p "$work/skipped.txt")"
xdotool key Home Right Down  # the first file item expanded, its first line selected
sleep 0.5
shot results-marked
import -window root "$work/marked.png"
# The found words in the found colour: rgb(192, 48, 0) on the light palette, the same hue made
# light on the dark one (LYRSHELL_PALETTE=dark).
found='rgb(192,48,0)'
[ "${LYRSHELL_PALETTE:-}" = dark ] && found='rgb(255,128,85)'
marked=$(count_colour "$work/marked.png" "$found")
[ "$marked" -gt 10 ] || fail "no word marked in the results ($marked pixels)"

# ---- Cancel: the end text says the search was halted ----
fill_search "$frame" "$tree" '*.c' needle
start_search
the_question
xdotool key Escape
wait_idle "$app" >/dev/null
print_results "$work/halted.txt"
sed -n 2p "$work/halted.txt" | grep -q '^Search halted by user, ' ||
  fail "Cancel did not end with the halted text: $(sed -n 2p "$work/halted.txt")"
xdotool key ctrl+F4  # nothing corrected: closes without a question
sleep 0.5

# ---- The context menu deletes a line: the file item counts what is left ----
xdotool key ctrl+F6  # back to the first results window, its first line still selected
sleep 0.5
xdotool key Menu
sleep 0.7
shot context-menu
xdotool key d
sleep 0.5
xdotool key Home
print_results "$work/deleted.txt"
sed -n 2p "$work/deleted.txt" |
  grep -qx 'End of search, 3 line(s) matching in 2 \\ 5 file(s), results altered\.' ||
  fail "the note is not before the period: $(sed -n 2p "$work/deleted.txt")"
grep -qx "$tree/a.c, 1 ligne(s)." "$work/deleted.txt" ||
  fail "the file item's count was not updated: $(cat "$work/deleted.txt")"

# ---- Closing with a corrected line asks: Cancel keeps it, Yes writes it ----
xdotool key Home Down Return  # a.c is expanded: its line left, line 3
dialog=$(window modify) || fail "Enter on a line opened no modify dialog"
xdotool windowfocus --sync "$dialog"
xdotool key ctrl+a
xdotool type 'return fixed;'
xdotool key Return
sleep 0.5
xdotool key ctrl+F4
box=$(window "Lyrgrep blague") || fail "closing with a correction asked nothing"
sleep 0.3
shot close-question
xdotool windowfocus --sync "$box"
xdotool key Escape
sleep 0.5
xdotool search --onlyvisible --name '^Lyrgrep blague$' >/dev/null 2>&1 && fail "cancel left the question open"
grep -qx 'return needle + needle;' "$tree/a.c" || fail "cancel wrote the correction"
xdotool key alt+x
box=$(window "Lyrgrep blague") || fail "Alt+X with a correction asked nothing"
xdotool windowfocus --sync "$box"
xdotool key Escape
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "cancel at Alt+X ended the program"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+F4
box=$(window "Lyrgrep blague") || fail "the window did not stay open with its correction"
xdotool windowfocus --sync "$box"
xdotool key Return  # Yes, the default: write, then close
for _ in $(seq 50); do
  grep -qx 'return fixed;' "$tree/a.c" && break
  sleep 0.1
done
grep -qx 'return fixed;' "$tree/a.c" || fail "Yes did not write the correction: $(cat "$tree/a.c")"

# ---- With screenshots: a run on /usr/include shows the live count as it goes ----
if [ -n "$shots" ] && [ -d /usr/include ]; then
  # The whole screen, the one results window tiled over the frame's area: room for the counts.
  xdotool key ctrl+F4
  sleep 0.3
  xdotool windowsize --sync "$frame" 1020 760 2>/dev/null || true
  fill_search "$frame" /usr/include '*.h' int
  xdotool key alt+r  # Recurse
  start_search
  xdotool key alt+w
  sleep 0.1
  xdotool key t
  sleep 0.1
  for n in 1 2 3; do shot "live-count-$n"; done
  wait_idle "$app" >/dev/null
  xdotool key Home Right Down Down
  sleep 0.5
  shot usr-include
fi
xdotool windowfocus --sync "$frame"
xdotool key alt+x
for _ in $(seq 50); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "Alt+X did not end the program"
app=""
echo "results scenario: passed${LYR_SCENARIO_WM:+ (with $LYR_SCENARIO_WM)} ($marked marked pixels)"
