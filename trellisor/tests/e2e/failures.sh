#!/usr/bin/env bash
# failures.sh TRELLISOR BITS: a missing effect file or an unopenable log stop
# the program before any test; a log on a full disk fails the run; a missing
# egg.x ends the run with the log lines of the failure, and so does a
# missing texture in test 4; a window destroyed by another program ends it
# too. A damaged file takes its missing file's path: a truncated texture, and
# an egg.x whose vertex count the file cannot hold (refused at once, within a
# memory limit far below what the count names).
# Each says why on standard error and exits with a failure status.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1
data=$(dirname "$trellisor")/trellisor_data
# A copy of the program with no data folder beside it, so only the current
# directory's files count.
mkdir bare && cp "$trellisor" bare/trellisor
run=$PWD/bare/trellisor

note "missing effect file"
cp "$data/egg.x" "$data/OneEffect.fx" "$data/vertex.shd" .
"$run" T 1 A S 5 >out.txt 2>err.txt && fail "exit status 0 without pixel.shd"
grep -q 'Cannot open pixel.shd file' err.txt || fail "no message: $(cat err.txt)"
[[ -e VideoLog.txt ]] && fail "the log was touched"
cp "$data/pixel.shd" .

note "log that cannot be opened"
mkdir VideoLog.txt
"$run" T 1 A S 5 >out.txt 2>err.txt && fail "exit status 0 although the log cannot be opened"
grep -q 'Cannot open results file' err.txt || fail "no message: $(cat err.txt)"
rmdir VideoLog.txt

note "log on a device"
refuses_device_log FULL.TXT "$run" T 1 A S 5 L FULL.TXT

note "full disk"
# The log is past the file size limit (1024 bytes), which stands in for a
# full disk: no write to it goes in.
{ head -c 2000 /dev/zero | tr '\0' e; echo; } >FULL.TXT
cp FULL.TXT earlier.txt
status=0
(ulimit -f 1; exec "$run" T 1 A S 5 L FULL.TXT >out.txt 2>err.txt) || status=$?
(( status == 1 )) || fail "exit status $status although the log could not be written"
grep -qF 'writing to results file FULL.TXT failed: File too large' err.txt || fail "no message: $(cat err.txt)"
# Without the header the first write is the test's heading: the run ends
# there instead of timing a test whose result would be lost.
start=$SECONDS
status=0
(ulimit -f 1; exec "$run" T 1 A S 60 NOH L FULL.TXT >out.txt 2>err.txt) || status=$?
(( status == 1 )) || fail "exit status $status although the log could not be written"
(( SECONDS - start < 30 )) || fail "the run went on after the log failed"
grep -qF 'writing to results file FULL.TXT failed: File too large' err.txt || fail "no message: $(cat err.txt)"
cmp -s FULL.TXT earlier.txt || fail "the log changed although nothing could be written"
rm -f FULL.TXT FULL.jsonl

note "missing egg.x"
mv egg.x EGG.X.away
"$run" T 1 A S 5 >out.txt 2>err.txt && fail "exit status 0 without egg.x"
grep -q 'Could not find egg.x' err.txt || fail "no message: $(cat err.txt)"
grep -qxF ' Could not find egg.x' VideoLog.txt || fail "no log line for egg.x"
grep -qxF ' InitGeometry Failed' VideoLog.txt || fail "no InitGeometry Failed line"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "a failed test has no result"
grep -q 'Test Seconds' VideoLog.txt && fail "a failed run has no ending"
rm VideoLog.txt
mv EGG.X.away Egg.X  # found although its case differs

note "missing texture file"
cp "$data"/*.bmp .
"$run" T 4 A S 5 F2 nosuch.bmp >out.txt 2>err.txt && fail "exit status 0 without the F2 texture"
grep -qF ' nosuch.bmp file not found' err.txt || fail "no message: $(cat err.txt)"
grep -qxF '  nosuch.bmp file not found' VideoLog.txt || fail "no log line for the texture"
grep -qxF '  Commands: T 4 A S 5 F2 nosuch.bmp' VideoLog.txt || fail "no Commands line after it"
grep -qxF ' InitVB Failed' VideoLog.txt || fail "no InitVB Failed line"
rm VideoLog.txt

note "truncated texture"
head -c 100 "$data/atile256.bmp" >atile256.bmp
"$run" T 4 A S 5 >out.txt 2>err.txt && fail "exit status 0 with a truncated atile256.bmp"
grep -qF 'atile256.bmp is refused: the BMP file is truncated' err.txt || fail "no reason: $(cat err.txt)"
grep -qxF '  atile256.bmp file not found' VideoLog.txt || fail "no log line for the texture"
grep -qxF ' InitVB Failed' VideoLog.txt || fail "no InitVB Failed line"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "a test with a damaged texture has no result"
rm VideoLog.txt
cp "$data/atile256.bmp" .

note "egg.x with a vertex count the file cannot hold"
sed '0,/^ 738;$/s// 2000000000;/' Egg.X >egg.x
mv Egg.X EGG.X.away
grep -qx ' 2000000000;' egg.x || fail "the damaged egg.x fixture was not made"
start=$(date +%s%N)
status=0
# 3 GB of address space: enough for the program and its GL, far less than
# 2000000000 vertices.
(ulimit -v 3000000; exec "$run" T 1 A S 5) >out.txt 2>err.txt || status=$?
(( status == 1 )) || fail "exit status $status with a damaged egg.x ($(cat err.txt))"
(( ($(date +%s%N) - start) / 1000000 < 5000 )) || fail "refusing the damaged egg.x took too long"
grep -qF 'vertex count 2000000000 is more than' err.txt || fail "no reason: $(cat err.txt)"
grep -qxF ' Could not find egg.x' VideoLog.txt || fail "no log line for egg.x"
grep -qxF ' InitGeometry Failed' VideoLog.txt || fail "no InitGeometry Failed line"
rm VideoLog.txt egg.x
mv EGG.X.away Egg.X

note "window destroyed by another program"
"$run" T 1 A S 60 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Frames Per Second" 20) || fail "the test did not start ($(cat err.txt))"
xdotool windowclose "$id"
status=0
wait_exit $pid 15 || status=$?
(( status == 3 )) || fail "exit status $status after the window was destroyed"
grep -q 'destroyed the window' err.txt || fail "no message: $(cat err.txt)"
exit 0
