#!/usr/bin/env bash
# Runs lyrshell as a new user would, under Xvfb: the frame opens titled "Lyrshell" at 10,10 with
# size 620x460, its menu and toolbar drawn; Ctrl+F opens a dialog window; Alt+X (pressed while
# that dialog has the focus) ends the program with code 0 and "Lyrgrep.ini" exists afterwards.
# Usage: smoke.sh PATH/TO/lyrshell [SCREENSHOT.png]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")"
shot="${2:+$(realpath -m "$2")}"
if [ -z "${LYR_SMOKE_INNER:-}" ]; then
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "smoke: $tool is missing (scripts/setup.sh)"; exit 1; }
  done
  export LYR_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$here/smoke.sh" "$program" "$shot"
fi

# A first run in a fresh place: the program, its settings and its histories live in a temporary
# directory, never beside the build.
work="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/lyrshell"
cd "$work"
export HOME="$work" XDG_RUNTIME_DIR="$work"
unset XDG_CONFIG_HOME
config="$work/.config/lyrshell"
fail() { echo "smoke: $*"; exit 1; }

./lyrshell &
pid=$!
frame="$(xdotool search --sync --onlyvisible --name '^Lyrshell$' | head -1)"
[ -n "$frame" ] || fail "no frame titled Lyrshell"
geometry="$(xdotool getwindowgeometry "$frame")"
echo "$geometry"
grep -q 'Position: 10,10' <<<"$geometry" || fail "frame not at 10,10"
grep -q 'Geometry: 620x460' <<<"$geometry" || fail "frame not 620x460"
sleep 0.5
if [ -n "$shot" ]; then import -window root "$shot"; fi
# The menu bar and the toolbar are drawn: the top band of the frame is not one flat colour.
import -window "$frame" "$work/frame.png"
spread="$(convert "$work/frame.png" -crop 620x70+0+0 -colorspace Gray -format '%[fx:standard_deviation]' info:)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "no menu or toolbar drawn (spread $spread)"

before="$(xdotool search --onlyvisible --class lyrshell | wc -l)"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+f
for _ in $(seq 50); do
  now="$(xdotool search --onlyvisible --class lyrshell | wc -l)"
  [ "$now" -gt "$before" ] && break
  sleep 0.1
done
[ "$now" -gt "$before" ] || fail "Ctrl+F opened no dialog window"
echo "windows: $before before Ctrl+F, $now after"

xdotool key alt+x
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "Alt+X did not end the program"
code=0
wait "$pid" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code"
# No settings file was found at start: it is saved into the configuration directory (made for
# it), never into the current directory.
[ -f "$config/Lyrgrep.ini" ] || fail "no $config/Lyrgrep.ini after exit"
[ ! -e Lyrgrep.ini ] || fail "Lyrgrep.ini was written into the current directory"
grep -q '^LastCx=620' "$config/Lyrgrep.ini" || fail "Lyrgrep.ini lacks the frame's width"

# A start-up action: with "begin with grep" stored, the search dialog opens with the frame and
# has the keyboard focus once the frame is shown. A settings file in the current directory (as
# an earlier version wrote it) is found before the configuration directory's.
printf '[general options]\ngow=1073741824\n' >Lyrgrep.ini
./lyrshell &
pid=$!
frame="$(xdotool search --sync --onlyvisible --name '^Lyrshell$' | head -1)"
for _ in $(seq 50); do
  focus="$(xdotool getwindowfocus 2>/dev/null || true)"
  [ -n "$focus" ] && [ "$focus" != "$frame" ] &&
    xdotool search --onlyvisible --class lyrshell | grep -qx "$focus" && break
  sleep 0.1
done
[ "$focus" != "$frame" ] && xdotool search --onlyvisible --class lyrshell | grep -qx "$focus" ||
  fail "the start-up dialog does not have the focus"
echo "start-up dialog has the focus: $(xdotool getwindowname "$focus")"
xdotool key alt+x
wait "$pid" || fail "the second run did not end well"
echo "smoke: passed"

# ---- Replacing from the desktop: Ctrl+R, a script, a directory and a mask, Re&place, repla&ce ----
bash "$here/replace_scenario.sh" "$program" "$(dirname "$program")/lyrreplace" \
  "${shot:+${shot%.png}-replace.png}"

# ---- Searching from the desktop: Ctrl+F, a directory and a word, Enter, Ctrl+S ----
bash "$here/search_scenario.sh" "$program" "$(dirname "$program")/lyrgrep" \
  "${shot:+${shot%.png}-search.png}"

# ---- The editor window of master mode: a search, Enter on a line item, typing, Ctrl+U ----
bash "$here/editor_scenario.sh" "$program" "${shot:+${shot%.png}-editor.png}"
