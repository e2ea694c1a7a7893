#!/usr/bin/env bash
# One command: install what is missing, build everything, and run every test through ctest;
# then the same suites again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
# SANITIZE=0 skips the second run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
JOBS=${JOBS:-$(nproc)}
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$JOBS")

if [ "${SANITIZE:-1}" != "0" ]; then
  ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
  if [ ! -f "$ASAN_DIR/build.ninja" ]; then
    cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELO_SANITIZE=ON -DVANTELO_BENCH=OFF
  fi
  CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake --build "$ASAN_DIR" -j "$JOBS"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
  export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$ASAN_DIR" && ctest --output-on-failure -j "$JOBS")
fi
