#!/usr/bin/env bash
# The sanitized runner's verdicts, against a program that leaves blocks or fails as told:
#   runner program mode -> exit status, what its output must hold
set -u
runner=$1
program=$2
supp=$(mktemp)
trap 'rm -f "$supp"' EXIT
echo "leak:KeptForTheProcessByName" >"$supp"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failures=0
check() { # mode, expected status (0 or nonzero), text the output must hold
    local out rc
    out=$("$runner" "$program" "$1" 2>&1)
    rc=$?
    if { [ "$2" = 0 ] && [ "$rc" -ne 0 ]; } || { [ "$2" != 0 ] && [ "$rc" -eq 0 ]; }; then
        echo "FAIL: $1 ended with $rc, expected $2"
        echo "$out"
        failures=$((failures + 1))
    elif [ -n "$3" ] && ! grep -q -- "$3" <<<"$out"; then
        echo "FAIL: $1's output lacks \"$3\""
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $1 ended with $rc"
    fi
}
check clean 0 ""
# A block excused only by its function's name: the run with symbols decides, and passes.
check named 0 "running again with symbols"
# A block the program lost is reported, named in the second run's report.
check lost nonzero "LostByTheProgram"
# A failed case stands; a sanitizer's error stands and is reported with names.
check fail nonzero "Case.Fails"
check freed nonzero "in main "
exit $((failures > 0))
