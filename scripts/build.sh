#!/usr/bin/env bash
# Configures and builds Lyrshell into build/ (or $LYR_BUILD_DIR). Quiet when nothing needs
# building: the build tool's "Built target" lines are left out, what it compiles is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${LYR_BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${LYR_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" 2>&1 | sed -u -E '/^\[ *[0-9]+%\] Built target /d'
