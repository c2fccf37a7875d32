#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
ctest --test-dir "${LYR_BUILD_DIR:-build}" --output-on-failure -j"$(nproc)"
