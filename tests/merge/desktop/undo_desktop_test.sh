#!/usr/bin/env bash
# The built vxmerge in a real X server, undone with real key presses: with excluded lines hidden,
# x excludes the first block and the cursor moves on, x excludes the next block, Ctrl+Z brings that
# block back, Ctrl+S saves with one block excluded. The Edit menu then names the change Undo takes
# back; a screenshot of it open is left in the work directory. Ctrl+Q ends the program without a
# question, since the composite is saved.
#   undo_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
printf 'one\ntwo\nthree\n' >"$work/old.txt"
printf 'one\n2\nthree\n' >"$work/new.txt"
printf 'previous composite\n' >"$work/merged.txt"
# The composite: one, two (file A), 2 (file B), three. "one" stays excluded, "two" is back.
printf 'two\n2\nthree\n' >"$work/expected.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo -replace -out "$work/merged.txt" "$work/old.txt" "$work/new.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
xdotool key --window "\$window" --delay 150 ctrl+e x x ctrl+z ctrl+s
sleep 0.5
xdotool key --window "\$window" alt+e
sleep 0.7
import -window root "$work/edit-menu.png"
# The first Escape closes the menu, the second takes the keyboard from the menu bar.
xdotool key Escape
sleep 0.3
xdotool key Escape
sleep 0.3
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
for id in 39 441 401 11 14; do
    grep -q "event.commandId() is $id\$" "$work/trace.txt" || { echo "command $id did not reach the frame"; exit 1; }
done
if [ "$(grep -c 'event.commandId() is 441$' "$work/trace.txt")" -ne 2 ]; then
    echo "x did not reach the frame twice"; exit 1
fi
if ! cmp "$work/expected.txt" "$work/merged.txt"; then
    echo "saved composite differs:"; od -c "$work/merged.txt"
    exit 1
fi
[ -s "$work/edit-menu.png" ] || { echo "no screenshot of the Edit menu"; exit 1; }
echo "ok"
