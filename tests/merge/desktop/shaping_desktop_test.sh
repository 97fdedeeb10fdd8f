#!/usr/bin/env bash
# The built vxmerge in a real X server, shaped and saved with real key presses: X excludes a block,
# I includes one again, M marks one, Ctrl+S saves over the -out file (-replace), F3 ends it. The
# saved bytes must be the composite's: the included lines in order, the last one without the line
# end it never had, and no Ctrl-Z, which neither file had.
#   shaping_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
printf 'one\ntwo\nthree\n' >"$work/old.txt"
printf 'one\n2\nthree\nfour' >"$work/new.txt"
printf 'previous composite\n' >"$work/merged.txt"
# The composite: one, two (file A), 2 (file B), three, four (file B). "one" is excluded, "two"
# excluded and included again, "three" marked.
printf 'two\n2\nthree\nfour' >"$work/expected.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
"$program" -nologo -replace -out "$work/merged.txt" "$work/old.txt" "$work/new.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
xdotool key --window "\$window" --delay 150 x Down x Down Down m Up Up i ctrl+s
sleep 0.5
xdotool key --window "\$window" F3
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
for id in 441 461 431 11 14; do
    grep -q "event.commandId() is $id\$" "$work/trace.txt" || { echo "command $id did not reach the frame"; exit 1; }
done
if ! cmp "$work/expected.txt" "$work/merged.txt"; then
    echo "saved composite differs:"; od -c "$work/merged.txt"
    exit 1
fi
echo "ok"
