#!/usr/bin/env bash
# interactive.sh TRELLISOR BITS X-REQUEST-CLOSE: without A the confirmation
# box asks first; Cancel leaves the log untouched and exits 0; OK runs the
# test; closing the window during the test ends the run without results
# and with status 0.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1 request_close=$3
box="Trellisor DirectX 9 Speed Tests"

"$trellisor" T 1 S 5 >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
press_in "$id" Escape
wait_exit $pid 10 || fail "exit status $? after Cancel"
[[ -e VideoLog.txt ]] && fail "Cancel must not touch the log"

"$trellisor" T 1 S 60 >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
press_in "$id" Return
win=$(wait_window_like "Frames Per Second" 20) || fail "OK did not start the test ($(cat err.txt))"
"$request_close" "$win"
wait_exit $pid 15 || fail "exit status $? after closing the window ($(cat err.txt))"
grep -qxF '  Egg Gouraud shading at 1024 x 768 x 32 bits' VideoLog.txt || fail "no test heading"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "a closed run has no result"
exit 0
