#!/usr/bin/env bash
# A 2,000-character line in the real window, scrolled with real Right key presses to its end: its
# last character must come into view, without and with line numbers. The line is 1,999 blanks and
# a "W"; the profile draws unmatched text in red and nothing else is red, so once the line is
# scrolled to its end the only red on the screen is the W, at the right of the view.
#   long_line_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work/config"
{ printf '%1999s' ''; printf 'W\n'; } >"$work/long.txt"
printf 'other\n' >"$work/short.txt"
# The default options with colour role 4 (unmatched foreground) red, every byte escaped.
options=(01 0c 0b 08 02 06 05 00)
for _ in $(seq 72); do options+=(00); done
options+=(01 00 00 00 04 00 00 00 00 00 01 00 01 00 00 00)
printf '[VXMERGE2]\nOptions="@ByteArray(%s)"\nLogoDisplayTime=0\n' \
    "$(printf '\\x%s' "${options[@]}")" >"$work/config/vxmerge.ini"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo "$work/long.txt" "$work/short.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
xdotool getwindowgeometry "\$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p' >"$work/width.txt"
import -window root "$work/start.png"
xdotool key --delay 0 --repeat 2100 Right
sleep 1
import -window root "$work/end.png"
xdotool key ctrl+n
xdotool key --delay 0 --repeat 20 Right
sleep 1
import -window root "$work/end-numbers.png"
xdotool key F3
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "vxmerge did not end after F3"; kill -9 \$pid; exit 1; fi
wait \$pid
SESSION
chmod +x "$work/session.sh"

timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' "$work/session.sh"
status=$?
if [ $status -ne 0 ]; then
    echo "exit status $status, expected 0"
    exit 1
fi
grep -q 'uoUserOptions.lColour\[ 4 \] is 2' "$work/trace.txt" || { echo "the profile was not read"; exit 1; }
width=$(cat "$work/width.txt")
# Red pixels of a screenshot: their count and their bounding box ("WxH+X+Y").
red() {
    convert "$1" -fuzz 25% -fill black +opaque '#ff0000' -fill white -opaque '#ff0000' \
        -format '%[fx:round(mean*w*h)] %@' info: 2>/dev/null
}
read -r count box <<<"$(red "$work/start.png")"
[ "$count" -gt 0 ] || { echo "no red text at the start: the check cannot see text"; exit 1; }
for shot in end end-numbers; do
    read -r count box <<<"$(red "$work/$shot.png")"
    x=$(echo "$box" | sed 's/.*+\([0-9]*\)+[0-9]*$/\1/')
    if [ "$count" -eq 0 ] || [ "$x" -lt $((width / 2)) ]; then
        echo "$shot: the last character is not in view (red pixels: $count, box $box; see $work/$shot.png)"
        exit 1
    fi
done
echo "ok"
