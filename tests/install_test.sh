#!/usr/bin/env bash
# Installs the built product into an empty prefix, as `cmake --install` does for a user, and
# checks that the five programs and the merge program's files are there and run from there.
#   install_test.sh <cmake> <build-dir> <work-dir>
set -uo pipefail
cmake="$1"
build="$2"
prefix="$3/prefix"
rm -rf "$prefix" && mkdir -p "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >"$3/install.log" 2>&1 ||
    { echo "cmake --install failed:"; cat "$3/install.log"; exit 1; }

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

programs="compilestep linkstep vxagent vxcmd vxmerge"
[ "$(ls "$prefix/bin" | sort | tr '\n' ' ')" = "$programs " ] ||
    fail "bin/ holds '$(ls "$prefix/bin" | tr '\n' ' ')', expected '$programs '"
for program in $programs; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing or not executable"
done
for file in share/vxmerge/vxmerge.hlp share/vxmerge/VXMERGE.MSG \
    share/applications/vxmerge.desktop share/icons/hicolor/128x128/apps/vxmerge.png; do
    [ -s "$prefix/$file" ] || fail "$file is missing"
done

# The installed programs start: the merge program prints its version without a display, a build
# step says which variable it lacks.
env -u DISPLAY "$prefix/bin/vxmerge" --version | grep -q '^Varnix Merge ' ||
    fail "bin/vxmerge --version"
out=$(env -u VX_INPUT "$prefix/bin/compilestep")
status=$?
[ $status -eq 20 ] && [ "$out" = "ERROR - VX_INPUT has no value" ] ||
    fail "bin/compilestep without VX_INPUT: exit $status, '$out'"

[ $failures -eq 0 ] && echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
exit $failures
