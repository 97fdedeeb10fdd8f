#!/usr/bin/env bash
# git mergetool with the README's recipe, in a scratch repository, with a real X server and real
# key presses. Two files are left in conflict by a merge: attr.c, which .gitattributes keeps from
# git's own merge (-merge) although the two sides changed it at different places, and conflict.c,
# where both sides changed one line. vxmerge merges attr.c without a window; for conflict.c the
# window opens on a composite with one conflict (a screenshot is left in the work directory),
# Ctrl+J goes to it, Shift+X excludes ours's line, Ctrl+S saves and Ctrl+Q ends. git then has
# nothing left to merge, and both files hold the merges.
#   merge_tool_desktop_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$1"
work="$2"
command -v git >/dev/null || { echo "git is not installed: skipped"; exit 0; }
rm -rf "$work" && mkdir -p "$work/repo"
repo="$work/repo"
git_() { git -C "$repo" "$@"; }
git_ init -q -b main
git_ config user.email tester@example.com
git_ config user.name Tester
git_ config mergetool.vxmerge.cmd "'$program' -nologo -replace -auto -base \"\$BASE\" -titlea \"ours: \$MERGED\" -titleb \"theirs: \$MERGED\" -out \"\$MERGED\" \"\$LOCAL\" \"\$REMOTE\""
git_ config mergetool.vxmerge.trustExitCode true
git_ config mergetool.keepBackup false
echo 'attr.c -merge' >"$repo/.gitattributes"
printf 'int a = 1;\nint b = 2;\nint c = 3;\nint d = 4;\n' >"$repo/attr.c"
printf 'int x = 1;\nint y = 2;\nint z = 3;\n' >"$repo/conflict.c"
git_ add . && git_ commit -qm base
git_ checkout -qb theirs
sed -i 's/int d = 4;/int d = 40;/' "$repo/attr.c"
sed -i 's/int y = 2;/int y = 20;/' "$repo/conflict.c"
git_ commit -qam theirs
git_ checkout -q main
sed -i 's/int a = 1;/int a = 10;/' "$repo/attr.c"
sed -i 's/int y = 2;/int y = 200;/' "$repo/conflict.c"
git_ commit -qam ours
git_ merge -q theirs >/dev/null 2>&1 && { echo "the merge did not stop"; exit 1; }
[ "$(git_ diff --name-only --diff-filter=U | tr '\n' ' ')" = "attr.c conflict.c " ] ||
    { echo "unexpected conflicts:" $(git_ diff --name-only --diff-filter=U); exit 1; }

cat >"$work/session.sh" <<SESSION
#!/usr/bin/env bash
export VXMERGE_TRACE="$work/trace.txt"
export XDG_CONFIG_HOME="$work/config"
cd "$repo"
git mergetool -t vxmerge --no-prompt >"$work/mergetool.txt" 2>&1 &
pid=\$!
window=\$(xdotool search --sync --onlyvisible --name 'conflict.c' | head -1)
xdotool windowfocus --sync "\$window" 2>/dev/null || true
sleep 0.7
import -window root "$work/conflict.png"
xdotool key --window "\$window" --delay 200 ctrl+j shift+x ctrl+s ctrl+q
for _ in \$(seq 150); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
if kill -0 \$pid 2>/dev/null; then echo "git mergetool did not end"; kill -9 \$pid; exit 1; fi
wait \$pid
SESSION
chmod +x "$work/session.sh"

timeout 90 xvfb-run -a -s '-screen 0 1280x800x24' "$work/session.sh"
status=$?
if [ $status -ne 0 ]; then
    echo "git mergetool ended with $status, expected 0:"; cat "$work/mergetool.txt"
    exit 1
fi
[ -z "$(git_ diff --name-only --diff-filter=U)" ] || { echo "paths still unmerged"; exit 1; }
expected_attr=$'int a = 10;\nint b = 2;\nint c = 3;\nint d = 40;'
[ "$(cat "$repo/attr.c")" = "$expected_attr" ] || { echo "attr.c:"; cat "$repo/attr.c"; exit 1; }
expected_conflict=$'int x = 1;\nint y = 20;\nint z = 3;'
[ "$(cat "$repo/conflict.c")" = "$expected_conflict" ] || { echo "conflict.c:"; cat "$repo/conflict.c"; exit 1; }
# One merge saved without a window, one window (the build's outcome handled once).
[ "$(grep -c 'saving the merge without a window' "$work/trace.txt")" -eq 1 ] ||
    { echo "attr.c was not merged without a window"; exit 1; }
[ "$(grep -c 'UM_TABLES_MADE lMaxLines' "$work/trace.txt")" -eq 1 ] ||
    { echo "expected exactly one window"; exit 1; }
grep -q 'Conflicts: 1,' "$work/trace.txt" || { echo "conflict.c had no conflict"; exit 1; }
[ -s "$work/conflict.png" ] || { echo "no screenshot"; exit 1; }
echo "ok"
