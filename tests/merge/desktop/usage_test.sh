#!/usr/bin/env bash
# The built vxmerge asked for its usage or version, where no display can be reached: it prints
# to standard output, writes nothing else and ends with 0, without touching a display.
#   usage_test.sh <vxmerge>
set -uo pipefail
program="$1"
failures=0

# check NAME EXPECTED-EXIT FIRST-LINE-PATTERN ARGS...
check() {
    local name="$1" expected="$2" first="$3"
    shift 3
    local out err status
    out=$(mktemp) err=$(mktemp)
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@" >"$out" 2>"$err"
    status=$?
    local problem=""
    [ $status -ne "$expected" ] && problem="exit $status, expected $expected"
    [ -z "$problem" ] && ! [[ "$(head -1 "$out")" =~ $first ]] && problem="first line '$(head -1 "$out")'"
    [ -z "$problem" ] && [ -s "$err" ] && problem="standard error: $(head -3 "$err")"
    if [ -n "$problem" ]; then
        printf '%-18s FAILED: %s\n' "$name" "$problem"
        failures=$((failures + 1))
    else
        printf '%-18s ok\n' "$name"
    fi
    rm -f "$out" "$err"
}

usage='^Usage: vxmerge \[FLAG\]\.\.\. \[FILE-A \[FILE-B\]\]$'
check help 0 "$usage" --help
check h 0 "$usage" -h
check capitals 0 "$usage" -H
check after-names 0 "$usage" a.txt b.txt --help
check version 0 '^Varnix Merge [0-9]+\.[0-9]+\.[0-9]+$' --version

# Standard output that cannot be written: a message and exit code 1, never a silent 0.
env -u DISPLAY "$program" --help >/dev/full 2>/dev/null
status=$?
if [ $status -ne 1 ]; then
    echo "full-output        FAILED: exit $status, expected 1"
    failures=$((failures + 1))
else
    echo "full-output        ok"
fi

[ $failures -eq 0 ] && echo "all cases ok" || echo "$failures case(s) failed"
exit $failures
