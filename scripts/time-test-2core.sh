#!/usr/bin/env bash
# Times the README's test command as a fresh 2-core machine would run it: a fresh clone of the
# committed HEAD, pinned to two cores, compiler cache off. Prints wall, user and system time.
#   scripts/time-test-2core.sh [cores]   (cores default "0,1"; the clone is removed afterwards)
# KEEP_LOGS=dir keeps the log, ninja's step log and ctest's per-test times there.
set -euo pipefail
cd "$(dirname "$0")/.."
CORES=${1:-0,1}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vantelo-2core.XXXXXX")
keep() {
  if [ -n "${KEEP_LOGS:-}" ]; then
    mkdir -p "$KEEP_LOGS"
    cp "$WORK/test.log" "$WORK/time.txt" "$KEEP_LOGS/" 2>/dev/null || true
    cp "$WORK/src/build-test/.ninja_log" "$KEEP_LOGS/ninja_log" 2>/dev/null || true
    cp "$WORK/src/build-test/Testing/Temporary/CTestCostData.txt" "$KEEP_LOGS/" 2>/dev/null || true
    cp "$WORK/src/build-test/Testing/Temporary/LastTest.log" "$KEEP_LOGS/" 2>/dev/null || true
  fi
  rm -rf "$WORK"
}
trap keep EXIT
git clone -q . "$WORK/src"
cd "$WORK/src"
export CCACHE_DISABLE=1 JOBS=2
TIMEFORMAT="wall %0R s, user %0U s, system %0S s"
rc=0
{ time taskset -c "$CORES" bash scripts/test.sh >"$WORK/test.log" 2>&1 || rc=$?; } 2>"$WORK/time.txt"
tail -n 5 "$WORK/test.log"
echo "exit $rc; $(cat "$WORK/time.txt")"
exit "$rc"
