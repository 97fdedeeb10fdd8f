#!/usr/bin/env bash
# The built vxmerge in a real X server on two versions of a C file of 330 lines with five
# differences (a changed line, two added lines, two deleted lines, another changed line, lines added
# at the end). Alt+Down walks through the five and then stops; a click on file A's column of the
# difference bar, 70% down, shows a line about 70% into file A; Alt+B then Alt+C comes back to that
# line. Screenshots of each step are left in the work directory.
#   navigation_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"

# File A: 40 small functions of 8 lines after a 10-line header.
{
    printf '/* Generated functions for the navigation test. */\n#include <stdio.h>\n\n'
    printf '/* Each function scales its argument. */\n\n\n\n\n\n\n'
    for i in $(seq 40); do
        printf '/* f%d: scale by %d */\nstatic int f%d(int x)\n{\n    int y = x * %d;\n' $i $i $i $i
        printf '    if (y > 100 + %d)\n        y -= %d;\n    return y + %d;\n}\n' $i $i $i
    done
} >"$work/old.c"
# File B: f5's product changed, two lines added after f12, f20's test deleted, f33's step
# changed, a main function added at the end.
awk '
    /^    int y = x \* 5;$/ { print "    long y = x * 5L;"; next }
    /^\/\* f13: / { print "/* f12b: added */"; print "static int f12b(int x) { return -x; }" }
    /^    if \(y > 100 \+ 20\)$/ || /^        y -= 20;$/ { next }
    /^        y -= 33;$/ { print "        y -= 2 * 33;"; next }
    { print }
    END { print "int main(void) { return f1(1); }" }
' "$work/old.c" >"$work/new.c"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo "$work/old.c" "$work/new.c" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
for _ in 1 2 3 4 5 6 7; do xdotool key alt+Down; sleep 0.2; done
import -window root "$work/1-last-difference.png"
# File A's column of the bar: from 1 to 2 scroll-bar widths into the bar, which is 7 wide at the
# right edge of the window.
eval \$(xdotool getwindowgeometry --shell "\$window")
unit=\$(( \$(grep -o 'bar width [0-9]*' "$work/trace.txt" | tail -1 | cut -d' ' -f3) ))
xdotool mousemove --window "\$window" \$(( WIDTH - 7 * unit + 3 * unit / 2 )) \$(( HEIGHT * 7 / 10 )) click 1
sleep 0.5
import -window root "$work/2-bar-click.png"
xdotool key alt+b
sleep 0.3
import -window root "$work/3-file-b.png"
xdotool key alt+c
sleep 0.3
import -window root "$work/4-composite-again.png"
xdotool key F3
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "vxmerge did not end after F3"; kill -9 \$pid; exit 1; fi
wait \$pid
SESSION
chmod +x "$work/session.sh"

timeout 60 xvfb-run -a -s '-screen 0 1280x800x24' "$work/session.sh"
status=$?
if [ $status -ne 0 ]; then
    echo "exit status $status, expected 0"
    exit 1
fi
trace="$work/trace.txt"

# Five moves, each further down, then two presses that find nothing further.
rows=$(grep -o 'NEXT_  difference at row [0-9]*' "$trace" | awk '{print $5}')
if [ "$(echo "$rows" | wc -l)" -ne 5 ] || [ "$(echo "$rows" | sort -n -u | tr '\n' ' ')" != "$(echo "$rows" | tr '\n' ' ')" ]; then
    echo "Alt+Down moved to rows:" $rows "(expected five, each further down)"
    exit 1
fi
[ "$(grep -c 'NEXT_  no further difference' "$trace")" -eq 2 ] || { echo "Alt+Down did not stop at the last difference"; exit 1; }

# The click 70% down file A's column (330 lines) shows a line about 70% into it.
shown=$(grep -o 'BAR_  line [0-9]* shown as [0-9]*' "$trace" | tail -1)
clicked=$(echo "$shown" | awk '{print $3}')
kept=$(echo "$shown" | awk '{print $6}')
if [ -z "$clicked" ] || [ "$clicked" -lt 200 ] || [ "$clicked" -gt 260 ] || [ "$kept" != "$clicked" ]; then
    echo "the bar click showed: '$shown' (expected a line of file A near 231, shown as itself)"
    exit 1
fi

# Alt+B keeps the clicked line (as its partner in file B); Alt+C comes back to the same line.
switches=$(grep -o 'current line [0-9]* kept as [0-9]*' "$trace" | tail -2)
first=$(echo "$switches" | head -1 | awk '{print $3}')
back=$(echo "$switches" | tail -1 | awk '{print $6}')
if [ "$first" != "$clicked" ] || [ "$back" != "$clicked" ]; then
    echo "view switches: $switches (expected to leave and come back to line $clicked)"
    exit 1
fi
echo "ok"
