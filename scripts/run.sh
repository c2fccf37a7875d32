#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop program lyrshell (arguments pass on).
# It runs in build/, so a settings file an earlier version saved there is still found.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
cd "${LYR_BUILD_DIR:-build}"
exec ./lyrshell "$@"
