#!/usr/bin/env bash
# One command: install what is missing, build the program and every suite once, with
# AddressSanitizer and UndefinedBehaviorSanitizer (-O1), and run every test through ctest.
# The build folder is build-test/ (TEST_BUILD_DIR overrides); SANITIZE=0 builds it without the
# sanitizers. The benchmarks under bench/ are built too, so that none stops compiling unseen; they
# are not run here (each exits non-zero when it measured nothing; time them in a build without the
# sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
bash scripts/install-deps.sh
DIR=${TEST_BUILD_DIR:-build-test}
SAN=ON
if [ "${SANITIZE:-1}" = "0" ]; then SAN=OFF; fi
# Paths below the checkout are hashed relative to it, so another clone reuses the compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT}
# Precompiled headers: the cache may reuse objects built against them.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# Debug info names the build folder; without this every clone would miss the cache.
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTELO_SANITIZE=$SAN -DVANTELO_BENCH=ON >/dev/null
JOBS=${JOBS:-$(nproc)}
cmake --build "$DIR" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8
# A freed block waits in AddressSanitizer's quarantine before it is used again (a use after free is
# caught while it waits). 64 MB of it instead of the default 256 MB, and pages kept instead of
# handed back to the system every few seconds, spare the window suites a part of their page faults
# (about 8 % of their time).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:quarantine_size_mb=64:allocator_release_to_os_interval_ms=-1
export LSAN_OPTIONS=suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One fixture more than there are jobs: the window suites wait for timers, child processes and
# disk syncs, and on two cores the third fixture fills that time (a tenth less wall time).
(cd "$DIR" && ctest --output-on-failure -j "$((JOBS + 1))")
