#!/usr/bin/env bash
# Searching from the desktop as a new user would, under Xvfb with xdotool: Ctrl+F, a directory,
# a mask and a word typed in, Enter; the results window fills; both file items are expanded and
# Ctrl+S saves the results; the saved file equals lyrgrep's output for the same search. Then a
# line is corrected (Enter, the modify dialog) and Ctrl+U writes it into its file.
# Usage: search_scenario.sh LYRSHELL LYRGREP [SCREENSHOT]
set -euo pipefail
lyrshell=$(realpath "$1")
lyrgrep=$(realpath "$2")
shot=${3:-}
. "$(dirname "$0")/xvfb_lib.sh"
xvfb_begin "search scenario"
lyrshell=$(fresh_program "$lyrshell")

tree="$work/tree, with a comma"
mkdir -p "$tree/sub"
printf 'the word here\nnothing\nword again\n' >"$tree/a.txt"
printf 'one word\r\n' >"$tree/b.txt"
printf 'no match\n' >"$tree/c.txt"
printf 'word\n' >"$tree/d.log"        # the mask leaves it out
printf 'word\n' >"$tree/sub/e.txt"    # recurse is off: not entered
# The start-up action "none".
printf '[general options]\ngow=-2147483648\n' >"$work/Lyrgrep.ini"

cd "$work"
export HOME="$work"
"$lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame=$(window Lyrshell) || fail "no frame window"
fill_search "$frame" "$tree" '*.txt' word
xdotool key Return
# The results window is an MDI child, not a window of its own on the display: wait until the
# program has been idle for half a second (its search has ended), at most twenty seconds.
wait_idle "$app"
# The tree has the focus once the search has ended: open both file items.
xdotool key Home Right End Right
sleep 0.3
[ -n "$shot" ] && import -window root "$shot"
xdotool key ctrl+s
save=$(window Save) || fail "Ctrl+S opened no save dialog"
xdotool windowfocus --sync "$save"
xdotool type "$work/saved.txt"
xdotool key Return
for _ in $(seq 50); do
  [ -s "$work/saved.txt" ] && break
  sleep 0.1
done
[ -s "$work/saved.txt" ] || fail "nothing saved"

"$lyrgrep" -d "$tree" -m '*.txt' word >"$work/expected.txt" || fail "lyrgrep failed"
diff -u "$work/expected.txt" "$work/saved.txt" || fail "the saved results differ from lyrgrep's"
grep -q '^End of search, 3 line(s) matching in 2 \\ 3 file(s)\.$' "$work/saved.txt" ||
  fail "unexpected end text"

# Correct the last line (b.txt's) and write it back: its CR LF stays, the other files don't move.
cp "$tree/a.txt" "$work/a.before"
xdotool key End Return
modify=$(window modify) || fail "Enter on a line opened no modify dialog"
xdotool windowfocus --sync "$modify"
xdotool key ctrl+a
xdotool type 'one WORD'
xdotool key Return
sleep 0.3
xdotool key ctrl+u
for _ in $(seq 50); do
  grep -q WORD "$tree/b.txt" && break
  sleep 0.1
done
cmp -s <(printf 'one WORD\r\n') "$tree/b.txt" || fail "Ctrl+U did not write the corrected line"
cmp -s "$work/a.before" "$tree/a.txt" || fail "a file without corrections changed"
[ ! -e "$tree/b.txt.bak" ] || fail "a .bak copy although the option is off"
echo "search scenario: passed"
