#!/usr/bin/env bash
# escape.sh TRELLISOR BITS: Escape typed during a test ends the run at once
# with "ESCAPE PRESSED" and no results; the exit status is 0.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

"$trellisor" T 1 A S 60 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Frames Per Second" 20) || fail "the test did not start"
start=$SECONDS
press_in "$id" Escape
wait_exit $pid 15 || fail "exit status $? after Escape ($(cat err.txt))"
(( SECONDS - start < 10 )) || fail "the run went on after Escape"
grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "an ended test has no result"
grep -q 'Test Seconds' VideoLog.txt && fail "an Escape-ended run has no ending"
exit 0
