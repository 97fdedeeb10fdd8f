#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing; with --tests also what
# the tests, the benchmarks and the fuzzer need.
set -euo pipefail
packages=(cmake g++ make qt6-base-dev libfontconfig-dev fonts-dejavu-core)
if [ "${1:-}" = "--tests" ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev diffutils xvfb xauth xdotool xclip
               imagemagick clang attr)
    # The fuzzer's runtime comes with the clang of the same major version.
    clang_major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    packages+=("libclang-rt-${clang_major:-14}-dev")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
