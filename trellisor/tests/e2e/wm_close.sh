#!/usr/bin/env bash
# wm_close.sh TRELLISOR BITS: under a window manager (run with
# XVFB_WM=openbox), the window closed through it (Alt+F4) during test 3 of a
# full run ends the run by the user's choice: exit status 0, no X error, the
# row holds the cells of tests 1 and 2 and nothing follows it (no ending).
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

"$trellisor" S 5 A >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Wireframe 500 Cubes,.*Frames Per Second" 60) || fail "test 3 did not start ($(cat err.txt))"
xdotool windowactivate "$id" 2>/dev/null || xdotool windowfocus "$id"
# The window manager closes the window it holds active.
active_is() { [[ $(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}') == $(printf '0x%x' "$1") ]]; }
wait_for 5 "the window manager to make window $id active" active_is "$id" || fail "the window never became active"
xdotool key --clearmodifiers alt+F4
status=0
wait_exit $pid 15 || status=$?
(( status == 0 )) || fail "exit status $status after the window manager closed the window ($(cat err.txt))"
grep -q 'X error' err.txt && fail "X errors: $(cat err.txt)"
last=$(tail -n 1 VideoLog.txt)
[[ $last =~ ^\ 1024\ \ 768\ 32\ (\ *[0-9]+\.[0-9]\ ){2}$ ]] || fail "the log does not end with a row of two cells: '$last'"
grep -q 'Test Seconds' VideoLog.txt && fail "a closed run has no ending"
(( $(wc -l <out.txt) == 3 )) || fail "expected two test lines and the log path: $(cat out.txt)"
exit 0
