#!/usr/bin/env bash
# The built vxmerge in a real X server, driven by real key presses: it opens on two files, Alt+B
# shows file B, F3 ends it with exit code 0.
#   desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
printf 'one\ntwo\nthree\n' >"$work/old.txt"
printf 'one\n2\nthree\nfour\n' >"$work/new.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo "$work/old.txt" "$work/new.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
# Real key presses go to the window that has the focus, as a user's would.
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
xdotool key alt+b
sleep 0.5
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
grep -q 'event.commandId() is 21' "$work/trace.txt" || { echo "Alt+B did not reach the frame"; exit 1; }
grep -q 'MergeFrame::switchView' "$work/trace.txt" || { echo "Alt+B did not switch the view"; exit 1; }
grep -q 'event.commandId() is 14' "$work/trace.txt" || { echo "F3 did not reach the frame"; exit 1; }
echo "ok"
