#!/usr/bin/env bash
# The built vxmerge in a real X server on two versions of a C file in which one line has one word
# changed. The changed word stands on the stronger shades of the two backgrounds (#C0C000 in the
# line of file A, #00C0C0 in the line of file B, under the default colours); Options > Show
# differences inside lines (Alt+O, D) takes the shades away, and the setting is kept in the
# profile when the program ends. Screenshots of each step are left in the work directory.
#   inner_differences_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"

cat >"$work/old.c" <<'EOF'
#include <stdio.h>

static int scale(int x)
{
    int factor = 2;
    return x * factor;
}

int main(void)
{
    printf("%d\n", scale(21));
    return 0;
}
EOF
sed 's/int factor = 2;/int divisor = 2;/; s/return x \* factor;/return x \/ divisor;/' \
    "$work/old.c" >"$work/new.c"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo "$work/old.c" "$work/new.c" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.7
import -window root "$work/1-shown.png"
xdotool key alt+o
sleep 0.3
xdotool key d
sleep 0.5
import -window root "$work/2-turned-off.png"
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

# Pixels of colour $2 in picture $1. A few glyph edges (black blended into yellow or cyan) have
# the shades' colours too; a shaded word has hundreds.
pixels() {
    convert "$1" -format %c histogram:info:- | grep -i "#$2 " | awk -F: '{s += $1} END {print s + 0}'
}
for step in 1-shown 2-turned-off; do
    a=$(pixels "$work/$step.png" C0C000)
    b=$(pixels "$work/$step.png" 00C0C0)
    echo "$step: $a pixels of file A's shade, $b of file B's"
    if [ "$step" = 1-shown ] && { [ "$a" -lt 300 ] || [ "$b" -lt 300 ]; }; then
        echo "the changed words are not shaded"
        exit 1
    fi
    if [ "$step" = 2-turned-off ] && { [ "$a" -gt 30 ] || [ "$b" -gt 30 ]; }; then
        echo "the shades stayed after the option was turned off"
        exit 1
    fi
done
# A changed word, not the whole line: the plain backgrounds cover more than the shades.
yellow=$(pixels "$work/1-shown.png" FFFF00)
shade=$(pixels "$work/1-shown.png" C0C000)
if [ "$shade" -ge "$yellow" ]; then
    echo "file A's changed lines are shaded more ($shade) than not ($yellow)"
    exit 1
fi
grep -q '^InnerDifferences=0' "$work/config/vxmerge.ini" || {
    echo "the setting was not kept:"
    cat "$work/config/vxmerge.ini"
    exit 1
}
echo "ok"
