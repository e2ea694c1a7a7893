#!/usr/bin/env bash
# Runs a test executable; in the sanitized build every suite's fixture runs through this.
#
# Without symbols first. At exit LeakSanitizer matches each left-over block's stack against the
# suppression list, and a frame no library of the list holds is symbolized for the function names:
# the first frame of every block is the sanitizer's own malloc, so every fixture that touched a
# font paid about 0.3 s for reading debug information it never printed. A fixture that passes
# prints nothing that needs names. One that does not runs again with symbols:
#  - a leak report alone, every case passed: the second run decides, since the suppressions by
#    function name (Qt's per-thread collator) match only with names;
#  - any other failure stands; the second run only prints its report readably.
# LeakSanitizer's stop-the-world tracer sometimes crashes while it scans at process exit ("Tracer
# caught signal 11 ... LeakSanitizer has encountered a fatal error"), after every case has passed:
# a fault of the sanitizer runtime under load, not a report about the program. Such a run is
# repeated once too, and the repeat decides.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
LSAN_OPTIONS="${LSAN_OPTIONS:-}:symbolize=0" "$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] && exit 0

passed_cases_only() {
    grep -q "^\[  PASSED  \]" "$out" &&
        ! grep -q -e "^\[  FAILED  \]" -e "ERROR: AddressSanitizer" -e "runtime error:" "$out"
}
if passed_cases_only && grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
    ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$out"; then
    echo "run-sanitized-suite: every case passed but LeakSanitizer's tracer crashed at exit; running once more"
    LSAN_OPTIONS="${LSAN_OPTIONS:-}:symbolize=0" "$@"
    exit $?
fi
if passed_cases_only && grep -q "ERROR: LeakSanitizer: detected memory leaks" "$out"; then
    echo "run-sanitized-suite: every case passed and blocks were left; running again with symbols, which decides"
    LSAN_OPTIONS="${LSAN_OPTIONS:-}:symbolize=1" "$@"
    exit $?
fi
if grep -q -e "ERROR: AddressSanitizer" -e "ERROR: LeakSanitizer" -e "runtime error:" "$out"; then
    echo "run-sanitized-suite: a sanitizer reported; running again with symbols for a readable report (the failure stands)"
    LSAN_OPTIONS="${LSAN_OPTIONS:-}:symbolize=1" "$@"
fi
exit "$rc"
