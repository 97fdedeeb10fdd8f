#!/usr/bin/env bash
# Every kind of bad input a user can hand vxmerge, on the built program in a real X server with
# real key presses: each case must show its box (read back from the trace), end with its exit
# code, leave no sanitizer report, and leave an earlier composite byte for byte as it was. Files
# that are awkward to save (other names, another owner, an extended attribute, a directory the
# user cannot write to) must be saved and keep all of that.
#   bad_input_test.sh <vxmerge> <work-dir>
set -uo pipefail
program="$(realpath "$1")"
work="$2"
rm -rf "$work" && mkdir -p "$work" && chmod 755 "$work"

# One X server for every case, open to any local user (some cases run as an ordinary user). The
# server picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x800x24 -ac -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start"
    exit 1
fi
export DISPLAY=":$(head -1 "$work/display")" QT_QPA_PLATFORM=xcb

# Runs as an ordinary user when we are root, since root reads and writes through any permission.
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

failures=0
report() { printf '%-28s %s\n' "$1" "$2"; }

# Waits for a window titled exactly $1 and presses the keys that follow in it.
answer() {
    local title="$1"
    shift
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
    [ -n "$window" ] || return 1
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 0.3
    xdotool key --delay 120 "$@"
}

# run_case NAME EXPECTED-EXIT "TEXT IN TRACE" KEYS-FUNCTION [user|full-disk] -- ARGS...
# The trace goes to standard error, through a pipe, so that a file-size limit on the program
# does not stop it.
run_case() {
    local name="$1" expected="$2" expect_text="$3" keys="$4"
    shift 4
    local runner=()
    if [ "$1" = user ]; then
        runner=("${as_user[@]}")
        shift
    elif [ "$1" = full-disk ]; then
        runner=(bash -c 'ulimit -f 2048; trap "" XFSZ; exec "$0" "$@"')
        shift
    fi
    shift # --
    local dir="$work/$name"
    mkdir -p "$dir/config" && chmod -R 777 "$dir"
    (
        cd "$dir" || exit 99
        export VXMERGE_TRACE=- XDG_CONFIG_HOME="$dir/config" HOME="$dir"
        "${runner[@]}" "$program" -nologo "$@" 2> >(cat >"$dir/stderr.txt") &
        pid=$!
        "$keys" >/dev/null 2>&1
        for _ in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        if kill -0 $pid 2>/dev/null; then
            kill -9 $pid
            exit 98
        fi
        wait $pid
    )
    local status=$?
    local problem=""
    [ $status -eq 98 ] && problem="hung"
    [ -z "$problem" ] && [ $status -ne "$expected" ] && problem="exit $status, expected $expected"
    sleep 0.2 # the pipe's reader finishes writing
    if [ -z "$problem" ] && [ -n "$expect_text" ] && ! grep -qF -- "$expect_text" "$dir/stderr.txt"; then
        problem="no '$expect_text' in the trace"
    fi
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$dir/stderr.txt"; then
        problem="sanitizer report: $(grep -m1 -E 'Sanitizer|runtime error' "$dir/stderr.txt")"
    fi
    if [ -n "$problem" ]; then
        report "$name" "FAILED: $problem"
        failures=$((failures + 1))
    else
        report "$name" "ok (exit $status${expect_text:+, \"$expect_text\"})"
    fi
}

# --- Fixtures ---
f="$work/files"
mkdir -p "$f/dir" "$f/readonly" && chmod 755 "$f"
printf 'one\ntwo\nthree\n' >"$f/a.txt"
printf 'one\n2\nthree\n' >"$f/b.txt"
: >"$f/empty.txt"
printf '\032one\n' >"$f/ctrl-z-first.txt"
printf 'one\ntwo\nthree\n\032' >"$f/a-ctrl-z.txt"
printf 'secret\n' >"$f/unreadable.txt" && chmod 000 "$f/unreadable.txt"
printf 'one\0two\nthree\0\n\0\n' >"$f/nul-a.bin"
printf 'one\0two\nfour\0\n\0\n' >"$f/nul-b.bin"
head -c 100000000 /dev/zero | tr '\0' 'x' >"$f/long-line.txt" && printf '\n' >>"$f/long-line.txt"
seq 1 200000 >"$f/200000.txt"
# A file one byte past the 2 GB a file may hold: holes, no disk space.
printf 'a\n' >"$f/huge.txt" && truncate -s 2147483647 "$f/huge.txt"
printf 'last\n' >"$f/one-line.txt"
cp "$f/a.txt" "$f/with space a.txt" && cp "$f/b.txt" "$f/with space b.txt"
cp "$f/a.txt" "$f/$(printf 'caf\351-a.txt')" && cp "$f/b.txt" "$f/$(printf 'caf\351-b.txt')"
deep="$f/deep"
while [ ${#deep} -lt 3900 ]; do deep="$deep/$(printf 'd%.0s' $(seq 200))"; done
mkdir -p "$deep" && cp "$f/a.txt" "$deep/a.txt" && cp "$f/b.txt" "$deep/b.txt"
printf 'the earlier composite\n' >"$f/readonly/merged.txt"
chmod 555 "$f/readonly"
# About 3 MB a file.
seq 1 30000 | sed 's/$/ ................................................................................................/' >"$f/big-a.txt"
{ echo first; tail -n +2 "$f/big-a.txt"; } >"$f/big-b.txt"
printf 'the earlier composite\n' >"$f/merged-full.txt"
cp "$f/readonly/merged.txt" "$work/readonly-before.txt"
cp "$f/merged-full.txt" "$work/full-before.txt"
chmod -R a+rX "$f" 2>/dev/null; chmod 000 "$f/unreadable.txt"

# --- Keys of each case ---
exit_now() { answer 'Varnix Merge.*' F3; }
cancel_open() { answer 'Open Files' Escape; }
dismiss_error() { answer 'Error' Return; }
dismiss_warning() { answer 'Warning' Return; }
delete_then_rebuild() {
    timeout 30 xdotool search --sync --onlyvisible --name '^Varnix Merge.*' >/dev/null
    rm -f "$work/deleted/b.txt"
    answer 'Varnix Merge.*' alt+f r
    answer 'Open Files' Escape
}
# Excludes a block, saves (answering Yes to the replace question when $1 says so), dismisses the
# error box, then exits without saving.
save_and_fail() {
    answer 'Varnix Merge.*' x ctrl+s
    [ "${1:-}" = replace-question ] && answer 'Save Composite' alt+y
    answer 'Error' Return
    sleep 0.5
    answer 'Varnix Merge.*' F3
    answer 'Exit Varnix Merge' alt+n
}
save_replacing_and_fail() { save_and_fail replace-question; }
# Saves the composite as it was built (-replace), and exits.
save_unchanged_and_exit() {
    answer 'Varnix Merge.*' ctrl+s
    sleep 1
    answer 'Varnix Merge.*' F3
}
# Excludes a block, saves (-replace), and exits.
save_and_exit() {
    answer 'Varnix Merge.*' x ctrl+s
    sleep 1
    answer 'Varnix Merge.*' F3
}

mkdir -p "$work/deleted" && cp "$f/a.txt" "$f/b.txt" "$work/deleted/" && chmod -R 777 "$work/deleted"

run_case directory 0 "Dialog: Open Files" cancel_open -- "$f/dir" "$f/b.txt"
if [ ${#as_user[@]} -gt 0 ] || [ "$(id -u)" -ne 0 ]; then
    run_case unreadable 0 "Box: Warning: Unable to open $f/unreadable.txt." dismiss_warning \
        user -- "$f/unreadable.txt" "$f/b.txt"
fi
run_case deleted-before-rebuild 0 "Dialog: Open Files" delete_then_rebuild \
    -- "$work/deleted/a.txt" "$work/deleted/b.txt"
# Qt's own options are not the program's: each is a flag it does not know.
run_case qt-option-reverse 0 "Box: Error: '-reverse' is not a valid flag." dismiss_error \
    -- -reverse "$f/a.txt" "$f/b.txt"
run_case qt-option-title 0 "Box: Error: '-title' is not a valid flag." dismiss_error \
    -- -title X "$f/a.txt" "$f/b.txt"
# A side with no lines (git's /dev/null for an added or deleted file, an empty file, a file that
# starts with Ctrl-Z) is compared: the other file's lines are all unique, Ctrl+S saves them.
no_lines_case() {
    local name="$1" expected="$2"
    shift 2
    rm -f "$f/merged-$name.txt"
    run_case "$name" 0 "MergeFrame::SaveFile" save_unchanged_and_exit \
        -- -replace -out "$f/merged-$name.txt" "$@"
    if ! cmp -s "$expected" "$f/merged-$name.txt"; then
        report "$name" "FAILED: saved $(od -c "$f/merged-$name.txt" 2>&1 | head -2 | tr '\n' ' ')"
        failures=$((failures + 1))
    fi
}
no_lines_case added-file "$f/a.txt" /dev/null "$f/a.txt"
no_lines_case deleted-file "$f/a.txt" "$f/a.txt" /dev/null
no_lines_case empty-file "$f/a.txt" "$f/a.txt" "$f/empty.txt"
no_lines_case ctrl-z-first "$f/a-ctrl-z.txt" "$f/ctrl-z-first.txt" "$f/a.txt"
no_lines_case both-empty "$f/empty.txt" "$f/empty.txt" /dev/null
run_case nul-bytes 0 "UM_TABLES_MADE" exit_now -- "$f/nul-a.bin" "$f/nul-b.bin"
run_case hundred-mb-line 0 "UM_TABLES_MADE" exit_now -- "$f/long-line.txt" "$f/b.txt"
run_case lines-200001 0 "UM_TABLES_MADE" exit_now -- "$f/200000.txt" "$f/one-line.txt"
run_case over-2gb 0 "Box: Warning: Unable to read $f/huge.txt." dismiss_warning \
    -- "$f/huge.txt" "$f/b.txt"
run_case name-with-spaces 0 "UM_TABLES_MADE" exit_now -- "$f/with space a.txt" "$f/with space b.txt"
run_case name-not-utf8 0 "UM_TABLES_MADE" exit_now \
    -- "$f/$(printf 'caf\351-a.txt')" "$f/$(printf 'caf\351-b.txt')"
run_case name-near-path-max 0 "UM_TABLES_MADE" exit_now -- "$deep/a.txt" "$deep/b.txt"
if [ ${#as_user[@]} -gt 0 ] || [ "$(id -u)" -ne 0 ]; then
    run_case save-read-only-dir 0 "Box: Error: Unable to open $f/readonly/merged.txt." \
        save_replacing_and_fail \
        user -- -out "$f/readonly/merged.txt" "$f/a.txt" "$f/b.txt"
    cmp -s "$work/readonly-before.txt" "$f/readonly/merged.txt" ||
        { report save-read-only-dir "FAILED: the earlier composite changed"; failures=$((failures + 1)); }
fi

# A shared file saved by root and by an ordinary user: another user's file with a second name and
# an extended attribute, for the ordinary user in a directory they cannot write to. It must end
# up with the composite (no Ctrl-Z, which neither file had) under both names, and keep its owner,
# group, mode and attribute.
printf 'two\n2\nthree\n' >"$work/shared-expected.txt"
shared_case() {
    local name="$1" owner="$2" runner="$3"
    local d="$f/$name"
    mkdir -p "$d" && printf 'the earlier composite\n' >"$d/merged.txt"
    ln "$d/merged.txt" "$d/second-name.txt"
    chown "$owner" "$d/merged.txt" 2>/dev/null
    chmod 666 "$d/merged.txt"
    local attribute=""
    if command -v setfattr >/dev/null && setfattr -n user.origin -v kept "$d/merged.txt" 2>/dev/null; then
        attribute=kept
    fi
    chmod 555 "$d"
    local before
    before=$(stat -c '%i %u %g %a %h' "$d/merged.txt")
    run_case "$name" 0 "MergeFrame::SaveFile" save_and_exit \
        $runner -- -replace -out "$d/merged.txt" "$f/a.txt" "$f/b.txt"
    local problem=""
    [ "$(stat -c '%i %u %g %a %h' "$d/merged.txt")" = "$before" ] ||
        problem="inode, owner, group, mode or links changed: $before -> $(stat -c '%i %u %g %a %h' "$d/merged.txt")"
    cmp -s "$work/shared-expected.txt" "$d/merged.txt" || problem="$problem; merged.txt: $(od -c "$d/merged.txt" | head -2 | tr '\n' ' ')"
    cmp -s "$work/shared-expected.txt" "$d/second-name.txt" || problem="$problem; the second name differs"
    if [ -n "$attribute" ] && [ "$(getfattr --only-values -n user.origin "$d/merged.txt" 2>/dev/null)" != "$attribute" ]; then
        problem="$problem; the extended attribute is lost"
    fi
    [ "$(ls -A "$d" | wc -l)" -eq 2 ] || problem="$problem; stray files: $(ls -A "$d" | tr '\n' ' ')"
    if [ -n "$problem" ]; then
        report "$name" "FAILED: $problem"
        failures=$((failures + 1))
    else
        report "$name" "kept $(stat -c '%U:%G, %h links' "$d/merged.txt")${attribute:+, attribute}"
    fi
}
if [ "$(id -u)" -eq 0 ]; then
    shared_case save-shared-as-root nobody:nogroup ""
    [ ${#as_user[@]} -gt 0 ] && shared_case save-shared-as-user root:root user
else
    shared_case save-shared-as-user "$(id -u):$(id -g)" ""
fi

# A full file system: the file-size limit makes every write past 2 MB fail, as a full disk does.
run_case save-full-disk 0 "Box: Error: Unable to write $f/merged-full.txt." save_and_fail \
    full-disk -- -replace -out "$f/merged-full.txt" "$f/big-a.txt" "$f/big-b.txt"
cmp -s "$work/full-before.txt" "$f/merged-full.txt" ||
    { report save-full-disk "FAILED: the earlier composite changed"; failures=$((failures + 1)); }

chmod -R u+rwX "$f" 2>/dev/null
rm -f "$f/long-line.txt"
[ $failures -eq 0 ] && echo "all cases ok" || echo "$failures case(s) failed"
exit $failures
