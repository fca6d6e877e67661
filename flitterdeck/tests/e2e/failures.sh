#!/usr/bin/env bash
# failures.sh FLITTERDECK X-REQUEST-CLOSE: closing the window between tests
# ends the run with the header alone; a lost X server ends it with a message
# and a failure status, never a crash.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1 request_close=$2
window=" Tarrowby's Direct Draw Function Timingf Test "

note "window closed during a test"
"$flitterdeck" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$window") || fail "no window"
sleep 1
"$request_close" "$id"
wait_exit $pid 10 || fail "exit status $? after closing the window ($(cat err.txt))"
grep -q 'Millions of Pixels Per Second' VideoLog.txt || fail "no header"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "closing the window must not write results"
rm VideoLog.txt

note "X server gone"
[[ -n ${SUITE_XVFB_PID:-} ]] || fail "not run under with-xvfb"
"$flitterdeck" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
wait_window "$window" >/dev/null || fail "no window"
sleep 1
kill "$SUITE_XVFB_PID"
status=0
wait_exit $pid 10 || status=$?
(( status != 0 && status < 128 )) || fail "exit status $status after losing the X server"
grep -q 'Lost the connection to the X server' err.txt || fail "no message: $(cat err.txt)"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "no results without a server"
exit 0
