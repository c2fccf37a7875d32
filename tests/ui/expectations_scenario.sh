#!/usr/bin/env bash
# What users of such tools expect of the desktop program, under Xvfb with xdotool: with no
# settings file and LYRSHELL_PALETTE=dark, "lyrshell QofTen" finds a line, Enter on it opens an
# editor window highlighted on a dark background with the keywords in a light blue, the caret at
# the start of that line (what is typed lands there; the status part shows "(l:c) =40:1"); then
# General Options shows the editor arguments. Screenshots go to DIR when it is given.
# Usage: expectations_scenario.sh LYRSHELL [DIR]
set -euo pipefail
lyrshell=$(realpath "$1")
shots=${2:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "expectations scenario"
lyrshell=$(fresh_program "$lyrshell")
start_window_manager

tree="$work/src"
mkdir -p "$tree"
{
  for i in $(seq 1 37); do echo "/* line $i */"; done
  echo 'int main(void)'
  echo '{'
  echo '  return 0;'
  echo '}'
} >"$tree/main.c"
cp "$tree/main.c" "$work/main.c.orig"

cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config" LYRSHELL_PALETTE=dark
"$lyrshell" QofTen >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window "Lyrshell, Welcome Master") || fail "no frame window in master mode"
fill_search "$frame" "$tree" '*.c' return
xdotool key Return
sleep 1.5
xdotool key Home Right Down Return
sleep 1
import -window root "$work/editor.png"
[ -n "$shots" ] && cp "$work/editor.png" "$shots/editor-dark.png"
# The keyword blue made light for the dark palette: HSL (240, 255, 170) is rgb(85, 85, 255).
light=$(convert "$work/editor.png" -fill white +opaque 'rgb(85,85,255)' -fill black \
  -opaque 'rgb(85,85,255)' -format '%[fx:int(w*h*(1-mean))]' info:)
[ "$light" -gt 20 ] || fail "no keyword drawn in light blue on the dark palette ($light pixels)"
dark=$(convert "$work/editor.png" -fill white +opaque 'rgb(35,35,35)' -fill black \
  -opaque 'rgb(35,35,35)' -format '%[fx:int(w*h*(1-mean))]' info:)
[ "$dark" -gt 20000 ] || fail "the editor's text area is not dark ($dark pixels)"
# The caret stands at the start of line 40: typed text lands there.
xdotool type '/*x*/'
xdotool key ctrl+u
expected="$work/expected.c"
awk 'NR == 40 { printf "/*x*/" } { print }' "$work/main.c.orig" >"$expected"
for _ in $(seq 50); do
  cmp -s "$expected" "$tree/main.c" && break
  sleep 0.1
done
cmp "$expected" "$tree/main.c" || fail "the typed text did not land at the start of line 40"
# General Options shows the editor arguments; Set and Exit write them with the settings.
xdotool windowfocus --sync "$frame"
xdotool key alt+o Return
dialog=$(window "set general options") || fail "General Options did not open"
xdotool windowfocus --sync "$dialog"
sleep 0.3
[ -n "$shots" ] && import -window root "$shots/general-options-dark.png"
xdotool key alt+e
sleep 0.5
xdotool windowfocus --sync "$frame"
xdotool key alt+x
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
ini=$(find "$work" -name Lyrgrep.ini | head -1)
[ -n "$ini" ] || fail "no settings file written at exit"
grep -qx 'EditorArgs=' "$ini" || fail "no editor arguments key: $(cat "$ini")"
grep -qx 'gow=-2147483646' "$ini" || fail "a new settings file does not highlight: $(grep gow "$ini")"
echo "expectations scenario: passed ($light light blue pixels)"
