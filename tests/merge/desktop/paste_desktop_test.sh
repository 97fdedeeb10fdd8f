#!/usr/bin/env bash
# The built vxmerge in a real X server, with text that another program (xclip) puts on the
# clipboard: Shift+Ins pastes it into the composite, Ctrl+V pastes it into the Edit Line field.
# A pasted text keeps every line and loses only its Ctrl-Z bytes; Edit Line takes a pasted text up
# to its first line break (LF or CR LF) and keeps the line's own end; a pasted last line without
# an end, after a line without one in an LF file, gets LF, and so does that line when saved.
#   paste_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
rm -rf "$work" && mkdir -p "$work"
printf 'one\ntwo\nthree' >"$work/old.txt"
cp "$work/old.txt" "$work/new.txt"
printf 'previous composite\n' >"$work/merged.txt"
# "r1 LF ^Z r2 LF r3 LF" after "one"; "r1" edited to "whole line" (pasted with its LF), "two" to
# "other" (pasted as two lines with CR LF); "p ^Z q" after "three".
printf 'one\nwhole line\nr2\nr3\nother\nthree\npq\n' >"$work/expected.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
clip_pid=
# Puts the bytes on the clipboard; the xclip before loses it and ends.
clip() {
    printf "\$1" | xclip -selection clipboard -i -quiet &
    clip_pid=\$!
    sleep 0.5
}
"$program" -nologo -replace -out "$work/merged.txt" "$work/old.txt" "$work/new.txt" &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'Varnix Merge' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
clip 'r1\n\032r2\nr3\n'
xdotool key --delay 150 shift+Insert
sleep 0.3
clip 'whole line\n'
xdotool key --delay 150 Down ctrl+l
sleep 0.7
xdotool key --delay 150 ctrl+a ctrl+v Return
sleep 0.3
clip 'other\r\nnext\r\n'
xdotool key --delay 150 Down Down Down ctrl+l
sleep 0.7
xdotool key --delay 150 ctrl+a ctrl+v Return
sleep 0.3
clip 'p\032q'
xdotool key --delay 150 Down shift+Insert ctrl+s
sleep 0.5
xdotool key F3
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
kill \$clip_pid 2>/dev/null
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
for id in 42 49 11 14; do
    grep -q "event.commandId() is $id\$" "$work/trace.txt" || { echo "command $id did not reach the frame"; exit 1; }
done
if ! cmp "$work/expected.txt" "$work/merged.txt"; then
    echo "saved composite differs:"; od -c "$work/merged.txt"
    exit 1
fi
echo "ok"
