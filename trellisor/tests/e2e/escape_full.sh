#!/usr/bin/env bash
# escape_full.sh TRELLISOR BITS: Escape typed during test 5 of a full run
# leaves a row of four cells followed by "ESCAPE PRESSED", and no details;
# the exit status is 0.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

"$trellisor" S 5 A >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Plain Colour Objects,.*Frames Per Second" 60) || fail "test 5 did not start ($(cat err.txt))"
press_in "$id" Escape
wait_exit $pid 15 || fail "exit status $? after Escape ($(cat err.txt))"
row=$(grep -E '^ 1024  768 32 ' VideoLog.txt)
[[ $row =~ ^\ 1024\ \ 768\ 32\ (\ *[0-9]+\.[0-9]\ ){4}$ ]] || fail "not a row of four cells: '$row'"
[[ $(tail -n 3 VideoLog.txt | head -n 2) == "$row"$'\n'" ESCAPE PRESSED" ]] || fail "no ESCAPE PRESSED line after the row"
[[ -z $(tail -n 1 VideoLog.txt) ]] || fail "an empty line follows"
grep -q 'Test Seconds' VideoLog.txt && fail "an Escape-ended run has no ending"
exit 0
