#!/usr/bin/env bash
# The editor window of master mode as a new user would meet it, under Xvfb with xdotool:
# "lyrshell QofTen", Ctrl+F, a directory, a mask and a word typed in, Enter; in the results tree
# the first file item is opened and Enter on its line item (line 40) opens an editor window on
# that file with line 40 at the top, the caret at its start and its C keywords drawn in blue (the
# screenshot shows them); text typed there and Ctrl+U write the file back, every other byte (CR LF line ends included)
# unchanged, and the status bar says "File updated." (the second screenshot).
# Usage: editor_scenario.sh LYRSHELL [SCREENSHOT]
set -euo pipefail
lyrshell=$(realpath "$1")
shot=${2:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "editor scenario"
lyrshell=$(fresh_program "$lyrshell")

tree="$work/src"
mkdir -p "$tree"
# A C file with CR LF line ends whose only "return" stands on line 40.
{
  echo '/* {braces} and \backslashes\ */'
  for i in $(seq 2 35); do echo "/* line $i */"; done
  echo 'int main(void)'
  echo '{'
  echo '  unsigned long n = 0;'
  echo '  if (n) n++;'
  echo '  return (int)n;'
  echo '}'
  for i in $(seq 42 60); do echo "/* line $i */"; done
} | sed 's/$/\r/' >"$tree/main.c"
cp "$tree/main.c" "$work/main.c.orig"
printf 'no match here\n' >"$tree/other.c"
# "&Syntaxe high" and the start-up action "none".
printf '[general options]\ngow=-2147483646\n' >"$work/Lyrgrep.ini"

cd "$work"
export HOME="$work"
"$lyrshell" QofTen >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window "Lyrshell, Welcome Master") || fail "no frame window in master mode"
fill_search "$frame" "$tree" '*.c' return
xdotool key Return
sleep 1.5
# The tree has the focus once the search has ended: open the file item, go to its line, Enter.
xdotool key Home Right Down Return
sleep 1
[ -n "$shot" ] && import -window root "$shot"
import -window root "$work/editor.png"
# Keywords are drawn in blue (0, 0, 200): some pixels of the screen have that colour.
blue=$(convert "$work/editor.png" -fill white +opaque 'rgb(0,0,200)' -fill black -opaque 'rgb(0,0,200)' \
  -format '%[fx:int(w*h*(1-mean))]' info:)
[ "$blue" -gt 20 ] || fail "no keyword drawn in blue ($blue pixels)"
# The editor window has the focus, its caret at the start of line 40.
xdotool type '/* edited */'
xdotool key ctrl+u
for _ in $(seq 50); do
  sed -n 40p "$tree/main.c" | grep -q '^/\* edited \*/' && break
  sleep 0.1
done
expected="$work/expected.c"
awk 'NR == 40 { printf "%s", "/* edited */" } { print }' "$work/main.c.orig" >"$expected"
cmp "$expected" "$tree/main.c" || fail "main.c was not saved with exactly the typed text added"
[ -n "$shot" ] && import -window root "${shot%.png}-saved.png"
[ ! -e "$tree/main.c.bak" ] || fail "a .bak copy without \"&keep .bak file\""
echo "editor scenario: passed ($blue blue pixels)"
