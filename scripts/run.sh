#!/usr/bin/env bash
# Builds vxmerge (release) and starts it on two files: the bundled examples, or the two given.
#   scripts/run.sh [file-a file-b]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup-deps.sh"
build="$root/build-release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vxmerge
if [ $# -eq 0 ]; then
    set -- "$root/data/examples/old.c" "$root/data/examples/new.c"
fi
exec "$build/merge/vxmerge" "$@"
