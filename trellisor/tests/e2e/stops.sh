#!/usr/bin/env bash
# stops.sh TRELLISOR BITS: how a run ends besides finishing.
# - SIGINT, SIGTERM and SIGHUP end it as closing the window does: what was
#   written stays, whole lines only, no results of the test cut short, the
#   log's path on standard output and exit status 128 + signal; a signal
#   while the confirmation box is up ends the program before the log.
# - Escape held down when the tests start and let go later ends the first
#   test with "ESCAPE PRESSED"; so does Escape held while another window
#   has the focus.
# - The window destroyed by another program during the synchronised test 2
#   ends the wait for the vertical blank and the run (status 3), at once.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

for pair in INT:2 TERM:15 HUP:1; do
  name=${pair%:*} number=${pair#*:}
  note "SIG$name"
  "$trellisor" T 1 A S 60 >out.txt 2>err.txt &
  pid=$!
  wait_window_like "Frames Per Second" 20 >/dev/null || fail "the test did not start ($(cat err.txt))"
  kill -"$name" $pid
  status=0
  wait_exit $pid 10 || status=$?
  (( status == 128 + number )) || fail "SIG$name: exit status $status"
  grep -q "ended by signal $number" err.txt || fail "SIG$name: no message: $(cat err.txt)"
  grep -qxF '  Egg Gouraud shading at 1024 x 768 x 32 bits' VideoLog.txt || fail "SIG$name: the heading is lost"
  [[ -z $(tail -c 1 VideoLog.txt) ]] || fail "SIG$name: the log ends inside a line"
  grep -q 'Frames Per Second Overall' VideoLog.txt && fail "SIG$name: a stopped test has no result"
  grep -qxF "Results appended to $PWD/VideoLog.txt" out.txt || fail "SIG$name: no log path: $(cat out.txt)"
  rm VideoLog.txt
done

note "SIGTERM while the confirmation box is up"
"$trellisor" T 1 S 5 >out.txt 2>err.txt &
pid=$!
wait_window "Trellisor DirectX 9 Speed Tests" 20 >/dev/null || fail "no confirmation box"
kill -TERM $pid
status=0
wait_exit $pid 10 || status=$?
(( status == 143 )) || fail "SIGTERM at the box: exit status $status ($(cat err.txt))"
[[ -e VideoLog.txt ]] && fail "SIGTERM at the box touched the log"

# escape_ends_run: waits for the test to start, runs the given commands,
# checks the run is still going, then lets Escape go and checks it ends.
escape_ends_run() {
  local what=$1 pid status=0
  shift
  "$trellisor" T 1 A S 60 W 400 H 300 >out.txt 2>err.txt &
  pid=$!
  wait_window_like "Frames Per Second" 20 >/dev/null || { xdotool keyup Escape; fail "$what: the test did not start"; }
  "$@"
  # The key stays down for two seconds of the test, and must not end it.
  sleep 2
  kill -0 $pid 2>/dev/null || { xdotool keyup Escape; fail "$what: the run ended while the state was unchanged"; }
  xdotool keyup Escape
  wait_exit $pid 10 || status=$?
  (( status == 0 )) || fail "$what: exit status $status ($(cat err.txt))"
  grep -qxF ' ESCAPE PRESSED' VideoLog.txt || fail "$what: no ESCAPE PRESSED line"
  grep -q 'Frames Per Second Overall' VideoLog.txt && fail "$what: an ended test has no result"
  rm VideoLog.txt
}

note "Escape held at the start, let go during the test"
# The fake keyboard does not repeat, so the key stays down without presses.
xset r off 2>/dev/null
xdotool keydown Escape
escape_ends_run "held at the start" true

note "Escape held while another window has the focus"
xmessage -name other "another window" &
other=$!
other_id=$(wait_window other 10) || fail "no other window"
focus_and_hold() { focus_window "$other_id" || fail "the other window did not take the focus"; xdotool keydown Escape; }
# The key goes down first, so the run starts with it up and sees it held.
escape_ends_run_while_held() {
  local pid status=0
  "$trellisor" T 1 A S 60 W 400 H 300 >out.txt 2>err.txt &
  pid=$!
  wait_window_like "Frames Per Second" 20 >/dev/null || fail "the test did not start"
  focus_and_hold
  wait_exit $pid 10 || status=$?
  xdotool keyup Escape
  (( status == 0 )) || fail "held elsewhere: exit status $status ($(cat err.txt))"
  grep -qxF ' ESCAPE PRESSED' VideoLog.txt || fail "held elsewhere: no ESCAPE PRESSED line"
  rm VideoLog.txt
}
escape_ends_run_while_held
kill $other 2>/dev/null

note "window destroyed during the synchronised test 2"
"$trellisor" T 2 A S 60 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Frames Per Second" 20) || fail "test 2 did not start ($(cat err.txt))"
start=$SECONDS
xdotool windowclose "$id"
status=0
wait_exit $pid 10 || status=$?
(( status == 3 )) || fail "exit status $status after the window was destroyed during test 2 ($(cat err.txt))"
(( SECONDS - start < 5 )) || fail "the run went on after the window was destroyed"
grep -q 'destroyed the window' err.txt || fail "no message: $(cat err.txt)"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "no result without a window"
exit 0
