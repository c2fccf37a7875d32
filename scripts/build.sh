#!/usr/bin/env bash
# Configures and builds Lyrshell into build/ (or $LYR_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${LYR_BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${LYR_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
