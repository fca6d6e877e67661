#!/usr/bin/env bash
# failures.sh PENCASTER X-REQUEST-CLOSE: a log that cannot be opened stops the
# run before any test with a message and a failure status; closing the window
# during a test ends the run with the header alone; a window destroyed by
# another program or a lost X server end it with a message and a failure
# status, never a crash.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1 request_close=$2
window=" Tarrowby's Windows Function Timing Test "

note "log that cannot be opened"
mkdir VideoLog.txt
start=$SECONDS
"$pencaster" SECS 1 >out.txt 2>err.txt && fail "exit status 0 although the log cannot be opened"
grep -q 'Cannot open results file' err.txt || fail "no message: $(cat err.txt)"
(( SECONDS - start < 5 )) || fail "tests ran although the log cannot be opened"
rmdir VideoLog.txt
if [[ $(id -u) != 0 ]]; then
  mkdir ro && chmod a-w ro
  (cd ro && "$pencaster" SECS 1 >/dev/null 2>../err.txt) && fail "exit status 0 in a read-only folder"
  grep -q 'Cannot open results file' err.txt || fail "no message in a read-only folder"
  [[ -e ro/VideoLog.txt ]] && fail "a log appeared in a read-only folder"
fi

note "window closed during a test"
"$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$window") || fail "no window"
sleep 1
"$request_close" "$id"
wait_exit $pid 10 || fail "exit status $? after closing the window ($(cat err.txt))"
grep -q 'Millions of Pixels Per Second' VideoLog.txt || fail "no header"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "closing the window must not write results"
rm VideoLog.txt

note "window destroyed by another program"
"$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
wait_window "$window" >/dev/null || fail "no window"
sleep 1
xdotool search --name "^$window\$" windowclose
status=0
wait_exit $pid 10 || status=$?
(( status != 0 && status < 128 )) || fail "exit status $status after the window was destroyed"
grep -q 'destroyed the window' err.txt || fail "no message: $(cat err.txt)"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "no results without a window"
rm VideoLog.txt

note "X server gone"
[[ -n ${SUITE_XVFB_PID:-} ]] || fail "not run under with-xvfb"
"$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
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
