#!/usr/bin/env bash
# escape.sh PENCASTER: Escape typed during a run ends it; the log says so and
# the tests that did not finish read zero.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1

"$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
id=$(wait_window " Tarrowby's Windows Function Timing Test ") || fail "no window"
# Escape once test 1 has ended, during test 2.
wait_file_has out.txt '^ +1  BitBlt1 ' 30 || fail "test 1 did not end ($(cat err.txt))"
escape_until_ended $pid "$id" || fail "Escape did not end the run"
wait_exit $pid 10 || fail "exit status $? after Escape ($(cat err.txt))"
grep -q '^ ESCAPE Pressed$' VideoLog.txt || fail "no ESCAPE Pressed line"
result=$(grep -E '^ +1024 +768 ' VideoLog.txt) || fail "no result line"
read -r _ _ _ r1 r2 r3 r4 r5 r6 r7 r8 <<<"$result"
[[ $r8 == 0.00 && $r7 == 0.00 ]] || fail "tests 7 and 8 cannot have finished: $result"
awk -v a="$r1" 'BEGIN { exit !(a > 0) }' || fail "test 1 ran for 2 s and must have a rate: $result"
note "result line: $result"
