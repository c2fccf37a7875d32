#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; then builds the engines and their tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer and runs those too, and the tests of
# the runs on several threads under ThreadSanitizer.
# Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${LYR_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" -LE gui
# The desktop tests drive the program with timed keystrokes; on a loaded machine one may miss its
# moment. One that failed runs once more, alone, and must pass then (both runs are shown).
if ! ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" -L gui; then
  echo "test.sh: the failed desktop tests once more, one at a time"
  ctest --test-dir "$build_dir" --output-on-failure --rerun-failed
fi
if [ "${LYR_SKIP_SANITIZERS:-0}" != 1 ]; then
  LYR_BUILD_DIR=build-asan LYR_BUILD_TYPE=Debug bash scripts/build.sh \
    -DLYR_SANITIZE=address,undefined -DLYR_BUILD_GUI=OFF
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -LE gui
  # ThreadSanitizer on the runs that use several threads (tests labelled `threads`): only the
  # programs and tests those need are built.
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYR_SANITIZE=thread \
    -DLYR_BUILD_GUI=OFF >/dev/null
  cmake --build build-tsan -j"$(nproc)" --target test_platform test_search lyrgrep test_replace lyrreplace_cli 2>&1 |
    sed -u -E '/^\[ *[0-9]+%\] Built target /d'
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -L threads
fi
