#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop program lyrshell (arguments pass on).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x build/lyrshell ]; then
  exec build/lyrshell "$@"
fi
# Until the desktop program is built, the search runs from the command line.
exec build/lyrgrep "$@"
