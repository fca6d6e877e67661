#!/usr/bin/env bash
# run_control.sh FLITTERDECK: a line per finished test and the log's path
# on standard output; SIGTERM, SIGINT and SIGHUP end a run like a closed
# window (log flushed and whole, shared memory released, status 128 +
# signal); the confirmation box stands centred on a black window; "G2" on
# a server of one screen without XRandR providers keeps the one driver.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
window=" Tarrowby's Direct Draw Function Timingf Test "
box="Flitterdeck Direct Draw Speed Tests"

# shared_segment_of PID: a shared-memory segment made by the process exists.
shared_segment_of() { ipcs -m -p | awk -v p="$1" '$3 == p { found = 1 } END { exit !found }'; }

note "a line per test, the log's path; G2 with one driver"
"$flitterdeck" SECS 1 RUN G2 >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
names=("bltfast vid_ram" "blt_and stretch" "bltfill rectngl" "bltrect +vsynch" "bltfast cpu_ram")
for i in 1 2 3 4 5; do
  pattern="^ +$i +${names[i-1]/+/\\+} +[0-9]+\.[0-9] Mpixels/s"
  (( i == 4 )) && pattern+="  refresh [0-9]+\.[0-9] frames/s"
  (( i != 2 && i != 4 )) && pattern+="  [0-9]+\.[0-9] frames/s"
  grep -qE "$pattern  \(.+\)\$" out.txt || fail "no line for test $i: $(cat out.txt)"
done
grep -qx "Results appended to $PWD/VideoLog.txt" out.txt || fail "no log path: $(tail -n1 out.txt)"
grep -qE '^ +1024 +768 ' VideoLog.txt || fail "G2 with one driver left the default screen"
grep -q 'seconds tests, .*, screen ' VideoLog.txt && fail "a second driver on a server of one screen"
rm -f VideoLog.txt

note "termination signals end a run like a closed window"
for sig in TERM INT HUP; do
  "$flitterdeck" SECS 3 T5 RUN >out.txt 2>err.txt &
  pid=$!
  wait_window "$window" >/dev/null || fail "no window"
  # The signal comes during test 5, once it holds its shared-memory surface.
  wait_for 20 "a shared-memory segment of process $pid" shared_segment_of $pid || fail "SIG$sig: test 5 made no surface"
  signal_ends_run $pid "$sig"
  # No shared segment made by the program outlives it.
  shared_segment_of $pid && fail "SIG$sig: shared memory left behind"
  rm -f VideoLog.txt
done

note "a signal while the confirmation box is up"
signal_at_box_leaves_no_log TERM "$box" "$flitterdeck"

note "the confirmation box, centred on a black window"
"$flitterdeck" >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
# box_centred: reads the box's place (x y w h) and holds once it stands
# centred on 1024 x 768; black_below: a strip below it is all black.
box_centred() { read -r x y w h < <(window_geometry "$id"); (( (x + w / 2 - 512) ** 2 <= 4 && (y + h / 2 - 384) ** 2 <= 4 )); }
black_below() {
  import -window root -crop 1024x60+0+700 +repage below.png
  colours=$(convert below.png -format '%k' info:)
  pixel=$(convert below.png -format '%[pixel:p{5,5}]' info:)
  [[ $colours == 1 && $pixel =~ ^(black|srgb\(0,0,0\)|gray\(0\))$ ]]
}
wait_until 5 box_centred || fail "box ${w}x${h} at ($x, $y) is not centred on 1024 x 768"
note "box ${w}x${h} at ($x, $y)"
wait_until 5 black_below || fail "window behind the box is not black: $colours colours, $pixel"
press_in "$id" Escape
wait_exit $pid 10 || fail "exit status $? after Cancel"
