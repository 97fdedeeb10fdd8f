#!/usr/bin/env bash
# The Open Files dialog takes typing at once, on the built vxmerge in a real X server: started
# without names, it opens with File A's field focused; the user types file A's name, Tab, file B's
# name and Enter, and the comparison of the two opens. F3 ends it.
#   open_files_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$(realpath "$1")"
work="$2"
rm -rf "$work" && mkdir -p "$work"
work="$(realpath "$work")"
printf 'one\ntwo\nthree\n' >"$work/old.txt"
printf 'one\n2\nthree\nfour\n' >"$work/new.txt"

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
cd "$work"
"$program" -nologo &
pid=\$!
dialog=\$(xdotool search --sync --onlyvisible --name '^Open Files\$' | head -1)
xdotool windowfocus --sync "\$dialog" 2>/dev/null || true
sleep 0.5
# Nothing is clicked first: the keys go where the dialog put the focus.
xdotool type --delay 60 old.txt
xdotool key Tab
xdotool type --delay 60 new.txt
xdotool key Return
window=\$(timeout 20 xdotool search --sync --onlyvisible --name '^Varnix Merge ' | head -1)
[ -n "\$window" ] && xdotool getwindowname "\$window" >"$work/title.txt"
xdotool windowfocus --sync "\$window" 2>/dev/null || true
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
title="$(cat "$work/title.txt" 2>/dev/null)"
case "$title" in
*"$work/old.txt"*"$work/new.txt"*) ;;
*) echo "the comparison of the typed names did not open (window title: '$title')"; exit 1 ;;
esac
grep -q 'event.commandId() is 1025$' "$work/trace.txt" || { echo "no comparison was built"; exit 1; }
echo "ok"
