#!/usr/bin/env bash
# confirm.sh PENCASTER: without keywords the confirmation box asks first;
# Cancel leaves the log untouched, OK runs with every part of the log on.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1
box="Pencaster Windows Speed Tests"

cancel_leaves_log_untouched "$box" "$pencaster"

"$pencaster" >out.txt 2>err.txt &
pid=$!
id=$(wait_window "$box") || fail "no confirmation box"
press_in "$id" Return || fail "the box did not take the focus"
wait_file_has VideoLog.txt 'Millions of Pixels Per Second' || fail "OK did not start the run"
id=$(wait_window " Tarrowby's Windows Function Timing Test ") || fail "no window"
escape_until_ended $pid "$id" || fail "Escape did not end the run"
wait_exit $pid 15 || fail "exit status $? ($(cat err.txt))"
grep -q 'Millions of Pixels Per Second' VideoLog.txt || fail "no header"
grep -q '^ ESCAPE Pressed$' VideoLog.txt || fail "no ESCAPE line"
grep -qE '^ +1024 +768 ' VideoLog.txt || fail "no result line"
grep -q '^  CPUID and RDTSC Assembly Code$' VideoLog.txt || fail "no system information"
grep -q 'Run Time Each Test 5 seconds, end at ' VideoLog.txt || fail "no run-time line"
