#!/usr/bin/env bash
# Time to the settled window of vxmerge and of the peers that are installed (kdiff3, meld) on the
# same pairs, all measured the same way from outside (settled_window: the last change of the
# screen's pixels, once they have not changed for 3 seconds), under one fresh Xvfb each run.
#
#   bench/startup/peer_windows.sh BUILD_DIR PAIR_DIR [REPETITIONS]
# PAIR_DIR holds edited-65k.a/.b and edited-1M.a/.b (build-release/bench/generate_pairs PAIR_DIR).
set -euo pipefail
build=$1
pairs=$2
repetitions=${3:-3}
settled=$build/bench/startup/settled_window
export XDG_CONFIG_HOME HOME
XDG_CONFIG_HOME=$(mktemp -d)
HOME=$XDG_CONFIG_HOME

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

measure() { # label limit command...
    local label=$1 limit=$2
    shift 2
    local times=()
    for _ in $(seq "$repetitions"); do
        times+=("$(xvfb-run -a -s "-screen 0 1280x1024x24" "$settled" 3 "$limit" "$@" 2>/dev/null)")
    done
    if printf '%s\n' "${times[@]}" | grep -q timeout; then
        echo "$label: over $limit s (${times[*]})"
    else
        echo "$label: median $(printf '%s\n' "${times[@]}" | median) ms (${times[*]})"
    fi
}

for pair in edited-65k edited-1M; do
    a=$pairs/$pair.a
    b=$pairs/$pair.b
    measure "vxmerge $pair" 60 "$build/merge/vxmerge" -nologo "$a" "$b"
    command -v kdiff3 >/dev/null && measure "kdiff3 $pair" 300 kdiff3 "$a" "$b"
    command -v meld >/dev/null && measure "meld $pair" 300 meld "$a" "$b"
done
rm -rf "$XDG_CONFIG_HOME"
