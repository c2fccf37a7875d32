#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs each installed program as a user would,
# from a directory that is neither the build nor the prefix: a search, a replace, the settings,
# and the desktop program under Xvfb with its icon read from the installed data.
# Usage: install.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/xvfb_lib.sh"
xvfb_begin install
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME" "$work/tree/sub"
cd "$HOME"

# Every installed file the programs need is there, nothing of it in bin/ but the programs.
for f in bin/lyrgrep bin/lyrreplace bin/lyrsettings bin/lyrshell share/lyrshell/lyrshell.hlp \
  share/lyrshell/shell.ico share/applications/lyrshell.desktop \
  share/icons/hicolor/48x48/apps/lyrshell.png share/icons/hicolor/scalable/apps/lyrshell.svg \
  share/doc/lyrshell/LICENSE; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -z "$(ls "$prefix/bin" | grep -v '^lyr')" ] || fail "data installed into bin/: $(ls "$prefix/bin")"
ls "$prefix"/lib*/liblyrkit.so.1 >/dev/null 2>&1 || fail "liblyrkit.so.1 not installed"

printf 'one needle here\nnone\n' >"$work/tree/a.txt"
printf 'needle again\n' >"$work/tree/sub/b.txt"
out="$("$prefix/bin/lyrgrep" -r -d "$work/tree" needle)" || fail "installed lyrgrep failed"
grep -q '^End of search, 2 line(s) matching in 2 \\ 2 file(s)\.$' <<<"$out" ||
  fail "installed lyrgrep: $out"
printf 'needle>pin\n' >"$work/script.txt"
"$prefix/bin/lyrreplace" -M replace -s "$work/script.txt" -r "$work/tree" >/dev/null ||
  fail "installed lyrreplace failed"
grep -qx 'one pin here' "$work/tree/a.txt" || fail "installed lyrreplace changed nothing"
"$prefix/bin/lyrsettings" | grep -q '^ExMask=' || fail "installed lyrsettings failed"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/lyrshell.desktop" || fail "bad desktop entry"
fi

# The desktop program: its frame carries the icon of the installed data (the current directory
# holds none), and Alt+X ends it.
"$prefix/bin/lyrshell" >"$work/lyrshell.out" 2>&1 &
app=$!
frame="$(xdotool search --sync --onlyvisible --name '^Lyrshell$' | head -1)"
[ -n "$frame" ] || fail "the installed lyrshell shows no frame"
xprop -id "$frame" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the frame has no icon"
xdotool windowfocus --sync "$frame"
xdotool key alt+x
code=0
wait "$app" || code=$?
app=""
[ "$code" -eq 0 ] || fail "lyrshell ended with $code: $(cat "$work/lyrshell.out")"
[ -f "$XDG_CONFIG_HOME/lyrshell/Lyrgrep.ini" ] || fail "no settings saved in the config directory"
echo "install: passed"
