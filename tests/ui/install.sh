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

# Every installed file the programs need is there, nothing of it in bin/ but the programs.
for f in bin/lyrgrep bin/lyrreplace bin/lyrsettings bin/lyrshell share/lyrshell/lyrshell.hlp \
  share/lyrshell/shell.ico share/applications/lyrshell.desktop \
  share/icons/hicolor/48x48/apps/lyrshell.png share/icons/hicolor/scalable/apps/lyrshell.svg \
  share/doc/lyrshell/LICENSE; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -z "$(ls "$prefix/bin" | grep -v '^lyr')" ] || fail "data installed into bin/: $(ls "$prefix/bin")"
ls "$prefix"/lib*/liblyrkit.so.1 >/dev/null 2>&1 || fail "liblyrkit.so.1 not installed"

# The programs: the desktop one's frame carries the icon of the installed data (the current
# directory holds none).
run_installed "$prefix/bin" "$prefix/share" installed
[ -f "$XDG_CONFIG_HOME/lyrshell/Lyrgrep.ini" ] || fail "no settings saved in the config directory"
echo "install: passed"
