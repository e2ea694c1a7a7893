#!/usr/bin/env bash
# Runs a test executable; in the sanitized build every suite runs through this.
# LeakSanitizer's stop-the-world tracer sometimes crashes while it scans at process exit ("Tracer
# caught signal 11 ... LeakSanitizer has encountered a fatal error"), after every case has passed:
# a fault of the sanitizer runtime under load, not a report about the program. Only such a run is
# repeated, once; a leak report, a sanitizer error or a failed case stands.
set -u
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
rc=${PIPESTATUS[0]}
if [ "$rc" -ne 0 ] &&
    grep -q "LeakSanitizer has encountered a fatal error" "$out" &&
    grep -q "^\[  PASSED  \]" "$out" &&
    ! grep -q -e "^\[  FAILED  \]" -e "ERROR: LeakSanitizer: detected memory leaks" \
        -e "ERROR: AddressSanitizer" -e "runtime error:" "$out"; then
    echo "retry-after-tracer-crash: every case passed but LeakSanitizer's tracer crashed at exit; running once more"
    "$@"
    exit $?
fi
exit "$rc"
