#!/usr/bin/env bash
# Takes the README's screenshot: vxmerge on the bundled examples under Xvfb, saved as
# docs/screenshot.png.   scripts/screenshot.sh [path-to-vxmerge]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build-release/merge/vxmerge}")"
out="$root/docs/screenshot.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export XDG_CONFIG_HOME="$work/config"
cd "$root/data/examples"
"$program" -nologo -titlea old.c -titleb new.c old.c new.c &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
sleep 1
xdotool key --window "\$window" n
sleep 0.5
import -window "\$window" "$out"
kill \$pid
SESSION
chmod +x "$work/session.sh"
QT_QPA_PLATFORM=xcb xvfb-run -a -s '-screen 0 1280x800x24' "$work/session.sh"
echo "wrote $out"
