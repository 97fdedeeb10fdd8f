#!/usr/bin/env bash
# Keys typed while a menu has the keyboard are the menu's, on the built vxmerge in a real X server:
# with the View menu open x, Ctrl+E and Ctrl+I do nothing; with the File menu open Alt+B and F3 do
# nothing; after a lone Alt (the menu bar in keyboard mode) n, p and s do nothing. Once the menus
# are left the keys are the view's again, also when a menu was opened from the menu bar in keyboard
# mode (Alt+O, Escape, Alt+O): after choosing an item Alt+Down goes to the next difference, after
# Escape twice n moves to the next block and F3 ends the program.
#   menu_keys_desktop_test.sh <vxmerge> <work-dir>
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
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.5
# Escape closes a menu and leaves the menu bar in keyboard mode; the second Escape leaves that.
xdotool key --delay 150 alt+v x ctrl+e ctrl+i Escape Escape
# Alt held from Alt+F on: an Alt press of its own would close the menu.
xdotool keydown alt && sleep 0.15 && xdotool key --delay 150 f b && xdotool keyup alt
xdotool key --delay 150 F3 Escape Escape
xdotool key --delay 150 alt n p s Escape
sleep 0.3
echo "menus left" >>"$work/trace.txt"
xdotool key --delay 150 alt+o Escape alt+o d
sleep 0.3
echo "item chosen" >>"$work/trace.txt"
xdotool key --delay 150 alt+Down
sleep 0.3
echo "difference shown" >>"$work/trace.txt"
xdotool key --delay 150 alt+o Escape alt+o Escape Escape
sleep 0.3
echo "menus closed" >>"$work/trace.txt"
xdotool key --delay 150 n F3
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
inside=$(sed '/^menus left$/q' "$work/trace.txt")
for id in 441 39 40 21 14 23 24 25; do
    if grep -q "event.commandId() is $id\$" <<<"$inside"; then
        echo "command $id ran while a menu had the keyboard"
        exit 1
    fi
done
grep -q 'MergeFrame::IncludeExclude' <<<"$inside" && { echo "the composite changed"; exit 1; }
grep -q '^menus left$' "$work/trace.txt" || { echo "the session did not get past the menus"; exit 1; }
# The commands each step ran, from the trace between its marks.
ran() {
    sed -n "/^$1\$/,/^$2\$/p" "$work/trace.txt" | grep -o 'event.commandId() is [0-9]*$' |
        sed 's/.* //' | tr '\n' ' '
}
[ "$(ran 'menus left' 'item chosen')" = "301 " ] || {
    echo "Alt+O, Escape, Alt+O, D ran: $(ran 'menus left' 'item chosen'), expected 301"; exit 1; }
[ "$(ran 'item chosen' 'difference shown')" = "201 " ] || {
    echo "Alt+Down after the chosen item ran: $(ran 'item chosen' 'difference shown'), expected 201"
    exit 1
}
[ "$(ran 'difference shown' 'menus closed')" = "" ] || {
    echo "the menus closed by Escape ran: $(ran 'difference shown' 'menus closed')"; exit 1; }
after=$(sed '1,/^menus closed$/d' "$work/trace.txt")
for id in 23 14; do
    grep -q "event.commandId() is $id\$" <<<"$after" || { echo "command $id did not run after the menus"; exit 1; }
done
echo "ok"
