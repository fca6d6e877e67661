#!/usr/bin/env bash
# escape.sh FLITTERDECK: without keywords the confirmation box asks first;
# Cancel leaves the log untouched. Escape typed during a run ends it with
# "ESCAPE PRESSED", the tests after it reading zero.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
box="Flitterdeck Direct Draw Speed Tests"
window=" Tarrowby's Direct Draw Function Timingf Test "

cancel_leaves_log_untouched "$box" "$flitterdeck"

"$flitterdeck" >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
press_in "$id" Return || fail "the box did not take the focus"
id=$(wait_window "$window") || fail "no window"
# Test 1 runs for 5 seconds from the log's header on; Escape during it ends
# the run.
wait_file_has VideoLog.txt 'Millions of Pixels Per Second' || fail "OK did not start the run"
escape_until_ended $pid "$id" || fail "Escape did not end the run"
wait_exit $pid 15 || fail "exit status $? after Escape ($(cat err.txt))"
grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
result=$(grep -E '^ +1024 +768 ' VideoLog.txt) || fail "no result line"
read -r _ _ _ c1 c2 c3 c4 c5 c6 c7 c8 <<<"$result"
[[ $c1 == 0.0 && $c7 != 0.0 ]] || fail "test 1 was cut short: no pixel rate, its frame rate kept: $result"
[[ $c2 == 0.0 && $c3 == 0.0 && $c4 == 0.0 && $c5 == 0.0 && $c6 == 0.0 && $c8 == 0.0 ]] ||
  fail "the later tests did not run: $result"
grep -q 'Run Time Each Test 5 seconds' VideoLog.txt || fail "no run-time line"
note "result line: $result"
