#!/usr/bin/env bash
# The built vxmerge in a real X server: file B is changed by another program while the comparison
# is shown, the notice above the view says so, and its Reload (Alt+R) reads the files again. Then
# Ctrl+F, "apple" and Enter put the marker on the second line that holds "apple"; Escape gives the
# keys back to the view, where Shift+X excludes that line and Ctrl+S saves. The saved composite
# proves both: it holds the line added from outside and lacks the second "apple" line. Screenshots
# of the notice and of the find bar are left in the work directory.
#   find_reload_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
printf 'first line\napple one\nmiddle\napple two\nother\napple three\nlast\n' >"$work/old.txt"
printf 'first line\napple one\nmiddle\napple two\nother changed\napple three\nlast\n' >"$work/new.txt"
printf 'previous composite\n' >"$work/merged.txt"
# The composite after Reload: file B's new last line is in it; "apple two" is excluded.
printf 'first line\napple one\nmiddle\nother\nother changed\napple three\nlast\nfresh line\n' \
    >"$work/expected.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo -replace -out "$work/merged.txt" "$work/old.txt" "$work/new.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
printf 'fresh line\n' >>"$work/new.txt"
for _ in \$(seq 30); do grep -q 'file B changed' "$work/trace.txt" && break; sleep 0.1; done
sleep 0.3
import -window root "$work/1-notice.png"
xdotool key --window "\$window" alt+r
sleep 0.5
xdotool key --window "\$window" ctrl+f
sleep 0.3
xdotool type --delay 120 apple
xdotool key --delay 150 Return
sleep 0.3
import -window root "$work/2-find-bar.png"
xdotool key --delay 150 Escape shift+x ctrl+s
sleep 0.5
xdotool key --window "\$window" ctrl+q
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "vxmerge did not end after Ctrl+Q"; kill -9 \$pid; exit 1; fi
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
grep -q 'file B changed' "$trace" || { echo "no notice of the change to file B"; exit 1; }
grep -q 'event.commandId() is 13$' "$trace" || { echo "Reload did not reach the frame"; exit 1; }
grep -q 'FIND_  line [0-9]*, 2 of 3$' "$trace" || { echo "Enter did not go to the second match"; exit 1; }
for id in 203 442 11 14; do
    grep -q "event.commandId() is $id\$" "$trace" || { echo "command $id did not reach the frame"; exit 1; }
done
if ! cmp "$work/expected.txt" "$work/merged.txt"; then
    echo "saved composite differs:"; od -c "$work/merged.txt"
    exit 1
fi
for shot in 1-notice 2-find-bar; do
    [ -s "$work/$shot.png" ] || { echo "no screenshot $shot"; exit 1; }
done
echo "ok"
