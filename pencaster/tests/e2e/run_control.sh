#!/usr/bin/env bash
# run_control.sh PENCASTER X-REQUEST-CLOSE: SECS 1 takes about a second a
# test; a line per finished test and the log's path on standard output; the
# top-right panel shows the pixel picture after test 4; a close request
# during test 8 ends the run at once; SIGTERM, SIGINT and SIGHUP end it like
# a closed window (log flushed and whole, status 128 + signal); closing the
# window while the confirmation box is up ends the program; a long command
# wraps in a box no wider than the screen.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1 request_close=$2
window=" Tarrowby's Windows Function Timing Test "
box="Pencaster Windows Speed Tests"

note "SECS 1 RUN: about a second a test, a line a test, the log's path"
start=$(date +%s.%N)
"$pencaster" SECS 1 RUN >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
note "SECS 1 RUN took $took s"
awk -v t="$took" 'BEGIN { exit !(t < 20) }' || fail "SECS 1 RUN took $took s"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
names=(BitBlt1 Ellipse Rectfill SetPixel DrawLine BitBlt2 Lines10K Ellips1K)
for i in 1 2 3 4 5 6 7 8; do
  unit=Mpixels/s; (( i > 6 )) && unit=frames/s
  line=$(grep -E "^ +$i +${names[i-1]} +[0-9]+\.[0-9]+ $unit  \(.+\)\$" out.txt) || fail "no line for test $i: $(cat out.txt)"
  rate=$(awk '{print $3}' <<<"$line")
  awk -v r="$rate" 'BEGIN { exit !(r > 0) }' || fail "test $i rate $rate"
done
grep -qx "Results appended to $PWD/VideoLog.txt" out.txt || fail "no log path: $(tail -n1 out.txt)"
# The terminal shows the rates the log holds.
read -r _ _ _ r1 _ _ _ _ _ _ r8 < <(grep -E '^ +1024 +768 ' VideoLog.txt)
awk -v a="$r1" -v b="$(grep ' BitBlt1 ' out.txt | awk '{print $3}')" 'BEGIN { exit !(a - b < 0.01 && b - a < 0.01) }' ||
  fail "test 1: log $r1, terminal $(grep ' BitBlt1 ' out.txt)"
rm -f VideoLog.txt

note "the pixel picture after test 4, a close request during test 8"
"$pencaster" SECS 5 RUN >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$window") || fail "no window"
wait_file_has out.txt '^ +4 +SetPixel ' 60 || fail "test 4 did not end"
# The top-right panel (731, 110)-(959, 274) on 1024 x 768 holds the many
# colours test 4 set, not the teal the panel display fills it with, once
# the panels are drawn after the test.
panel_colours() {
  import -window root -crop 200x150+745+120 +repage panel.png
  colours=$(convert panel.png -format '%k' info:)
  (( colours > 20 ))
}
wait_until 5 panel_colours || fail "top-right panel shows $colours colours after test 4"
wait_file_has out.txt '^ +7 +Lines10K ' 60 || fail "test 7 did not end"
# Test 8 starts as test 7's line is written; a second into it the close
# request meets its frame loop, not the step between two tests, which is
# what is timed here.
sleep 1
start=$(date +%s.%N)
"$request_close" "$id"
wait_exit $pid 10 || fail "exit status $? after closing the window ($(cat err.txt))"
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
note "closed during test 8 after $took s"
awk -v t="$took" 'BEGIN { exit !(t < 2.5) }' || fail "the close request took $took s during test 8"
grep -q ' Ellips1K ' out.txt && fail "a test cut short by closing got a line"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "closing the window must not write results"
rm -f VideoLog.txt

note "termination signals end a run like a closed window"
for sig in TERM INT HUP; do
  "$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
  pid=$!
  wait_window "$window" >/dev/null || fail "no window"
  wait_file_has out.txt '^ +1 +BitBlt1 ' 30 || fail "test 1 did not end"
  signal_ends_run $pid "$sig"
  grep -q "Results appended to $PWD/VideoLog.txt" out.txt || fail "SIG$sig: no log path"
  rm -f VideoLog.txt
done

note "closing the window while the confirmation box is up"
"$pencaster" >out.txt 2>err.txt &
pid=$!
wait_window "$box" >/dev/null || fail "no confirmation box"
"$request_close" "$(wait_window "$window")"
wait_exit $pid 10 || fail "exit status $? after closing the window under the box ($(cat err.txt))"
[[ -e VideoLog.txt ]] && fail "closing the window under the box must not touch the log"

note "a signal while the confirmation box is up"
signal_at_box_leaves_no_log INT "$box" "$pencaster"

note "a long command wraps in a box no wider than the screen"
long=$(printf 'word%02d ' $(seq 1 60))
"$pencaster" $long >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
# box_fits: reads the box's place (left, width) and holds once it lies
# within the screen's width.
box_fits() { read -r left _ width _ < <(window_geometry "$id"); (( width <= 1024 && left >= 0 && left + width <= 1024 )); }
wait_until 5 box_fits || fail "box of width $width at x $left on a 1024 screen"
note "box $width pixels wide at x $left"
press_in "$id" Escape
wait_exit $pid 10 || fail "exit status $? after Cancel"
