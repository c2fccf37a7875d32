# Shared by the desktop scenarios and benchmarks that drive lyrshell under Xvfb with xdotool.
# Source it, then: xvfb_begin NAME (a work directory $work, a display $display started and
# exported, cleanup on exit), start the program with `... & app=$!`, and use the functions below.

# xvfb_begin NAME: sets $work and $display, starts Xvfb there and removes all at exit.
xvfb_begin() {
  scenario_name=$1
  work=$(mktemp -d)
  app=""
  # Xvfb picks a free display itself and writes its number once it is ready: two scenarios run
  # side by side can never share one display.
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  trap xvfb_end EXIT
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  display=:$(head -n 1 "$work/display")
  [ "$display" != ":" ] || { echo "$scenario_name: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=$display
  for _ in $(seq 200); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "$scenario_name: no client could connect to Xvfb on $display" >&2
  exit 1
}

xvfb_end() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

# start_window_manager: with LYR_SCENARIO_WM=openbox, starts openbox on the display (ended at exit
# with the display); without it, nothing.
start_window_manager() {
  [ "${LYR_SCENARIO_WM:-}" = openbox ] || return 0
  command -v openbox >/dev/null || fail "openbox is not installed"
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null || true; xvfb_end' EXIT
  sleep 1
}

# print_results FILE: Ctrl+S on the active results window, saved as FILE (made anew).
print_results() {
  rm -f "$1"
  xdotool key ctrl+s
  local save
  save=$(window Save) || fail "Ctrl+S opened no save dialog"
  xdotool windowfocus --sync "$save"
  xdotool type "$1"
  xdotool key Return
  for _ in $(seq 50); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  [ -s "$1" ] || fail "nothing saved into $1"
}

# fresh_program PATH: copies the program into the work directory and prints the copy's path.
# The program reads settings and histories from its own directory first: the copy starts from
# the work directory's files, not from those a user's run left beside the build.
fresh_program() {
  mkdir -p "$work/program"
  cp "$1" "$work/program/"
  echo "$work/program/$(basename "$1")"
}

# fail MESSAGE: says what went wrong (with a screenshot when LYR_SCENARIO_DEBUG names a file).
fail() {
  [ -n "${LYR_SCENARIO_DEBUG:-}" ] && import -window root "$LYR_SCENARIO_DEBUG" || true
  echo "$scenario_name: $*" >&2
  # What the program said, when it said anything (a start that failed says why there).
  if [ -s "$work/lyrshell.out" ]; then
    echo "--- the program's output:" >&2
    tail -n 20 "$work/lyrshell.out" >&2
  fi
  exit 1
}

# window NAME: waits up to ten seconds for a visible window of that exact name; prints its id.
window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# cputicks PID: the process's CPU time so far, in clock ticks.
cputicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# wait_idle PID [SAMPLES]: waits until the process has used no CPU time for SAMPLES samples
# 50 ms apart (default 10: half a second), at most twenty seconds.
wait_idle() {
  local idle=0 ticks="" now
  for _ in $(seq 400); do
    now=$(cputicks "$1")
    if [ "$now" = "$ticks" ]; then idle=$((idle + 1)); else idle=0; ticks=$now; fi
    [ "$idle" -ge "${2:-10}" ] && return 0
    sleep 0.05
  done
}

# busy_begin PID: starts watching the CPU time of every thread of the process, read in
# nanoseconds every millisecond (the process's total in /proc/PID/stat counts in 10 ms ticks,
# too coarse for a fill of some tens of milliseconds). Returns once the first reading is taken.
# busy_end START: waits until the process has used no CPU time for half a second (at most twenty
# seconds) and prints how long after START (a `date +%s.%N` time taken after busy_begin) it last
# used any: the time its work took.
busy_begin() {
  rm -f "$work/busy.ready" "$work/busy.out"
  python3 - "$1" "$work/busy.ready" "$work/busy.out" <<'PY' &
import glob, os, sys, time
pid, ready, out = sys.argv[1], sys.argv[2], sys.argv[3]
def reading():
    times = {}
    for path in glob.glob("/proc/%s/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                times[path] = f.read().split()[0]
        except OSError:
            pass  # a thread that ended meanwhile
    return times
seen = reading()
open(ready, "w").close()
begun, last = time.time(), None
while time.time() - begun < 20 and (last is None or time.time() - last < 0.5):
    time.sleep(0.001)
    now = reading()
    if now != seen:
        seen, last = now, time.time()
with open(out + ".part", "w") as f:
    f.write("%.6f\n" % (last if last is not None else begun))
os.rename(out + ".part", out)
PY
  for _ in $(seq 400); do [ -e "$work/busy.ready" ] && return 0; sleep 0.005; done
}
busy_end() {
  for _ in $(seq 2500); do [ -e "$work/busy.out" ] && break; sleep 0.01; done
  echo "$(cat "$work/busy.out") - $1" | bc
}

# fill_search FRAME DIR MASK WORD: focuses the frame window FRAME, opens the search dialog with
# Ctrl+F and types the base directory, the file mask and word 1 (Enter is the caller's).
fill_search() {
  local dialog
  xdotool windowfocus --sync "$1"
  xdotool key ctrl+f
  dialog=$(window "Config new search") || fail "Ctrl+F opened no search dialog"
  xdotool windowfocus --sync "$dialog"
  # The base directory has the focus; two tabs lead to the mask (past Browse), one more to word 1
  # (the exclude mask is disabled).
  xdotool key ctrl+a
  xdotool type "$2"
  xdotool key Tab Tab ctrl+a
  xdotool type "$3"
  xdotool key Tab ctrl+a
  xdotool type "$4"
}

# fill_replace FRAME RULE DIR MASK: focuses the frame window FRAME, opens the replace dialog with
# Ctrl+R and types the rule, the directory and the mask; then ticks Re&place (the caller starts
# the run). Without a window manager the dialog stands where the template puts it (8, 52 dialog
# units from the frame's client area), so its controls are at known places.
fill_replace() {
  local dialog
  xdotool windowfocus --sync "$1"
  xdotool key ctrl+r
  dialog=$(window "replace configuration") || fail "Ctrl+R opened no replace configuration dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool mousemove 235 250 click 1
  xdotool type "$2"
  xdotool mousemove 540 133 click 1
  xdotool type "$3"
  xdotool mousemove 540 184 click 1
  xdotool type "$4"
  xdotool mousemove 477 313 click 1  # Re&place
}

# faster TIME BEST: whether TIME (seconds) beats BEST, an empty BEST being beaten by any time.
faster() { [ -z "$2" ] || [ "$(echo "$1 < $2" | bc)" = 1 ]; }

# run_installed BIN DATA WHAT: runs the programs of an installed tree as a user would, from the
# home directory: lyrgrep and lyrreplace on a small tree, lyrsettings, the desktop entry
# validated (when desktop-file-validate is there), and lyrshell under Xvfb showing its frame with
# the icon of its installed data, ended by Alt+X. BIN holds the programs, DATA is the tree's
# share/; WHAT names the tree in messages ("installed", "extracted").
run_installed() {
  local bin=$1 data=$2 what=$3 out code
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work"
  mkdir -p "$HOME" "$work/tree/sub"
  cd "$HOME"
  printf 'one needle here\nnone\n' >"$work/tree/a.txt"
  printf 'needle again\n' >"$work/tree/sub/b.txt"
  for tool in lyrgrep lyrreplace lyrsettings; do
    "$bin/$tool" --version | grep -q "^$tool (Lyrshell) [0-9]" || fail "$what $tool --version"
  done
  out="$("$bin/lyrgrep" -r -d "$work/tree" needle)" || fail "$what lyrgrep failed"
  grep -q '^End of search, 2 line(s) matching in 2 \\ 2 file(s)\.$' <<<"$out" ||
    fail "$what lyrgrep: $out"
  printf 'needle>pin\n' >"$work/script.txt"
  "$bin/lyrreplace" -M replace -s "$work/script.txt" -r "$work/tree" >/dev/null ||
    fail "$what lyrreplace failed"
  grep -qx 'one pin here' "$work/tree/a.txt" || fail "$what lyrreplace changed nothing"
  "$bin/lyrsettings" | grep -q '^ExMask=' || fail "$what lyrsettings failed"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$data/applications/lyrshell.desktop" || fail "bad desktop entry"
  fi
  "$bin/lyrshell" >"$work/lyrshell.out" 2>&1 &
  app=$!
  frame="$(xdotool search --sync --onlyvisible --name '^Lyrshell$' | head -1)"
  [ -n "$frame" ] || fail "the $what lyrshell shows no frame: $(cat "$work/lyrshell.out")"
  xprop -id "$frame" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the frame has no icon"
  xdotool windowfocus --sync "$frame"
  xdotool key alt+x
  code=0
  wait "$app" || code=$?
  app=""
  [ "$code" -eq 0 ] || fail "the $what lyrshell ended with $code: $(cat "$work/lyrshell.out")"
}
