#!/usr/bin/env bash
# wayland_stalled.sh FLITTERDECK: a compositor that stops showing the
# window's frames in the middle of a test (weston stopped for a while, as a
# session switched away would) makes that test no result: once the
# compositor answers again the run ends with the reason in place of the
# rates and status 4, as for a window covered on X. Runs under
# scripts/with-weston, which gives weston's process in SUITE_WESTON_PID.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
weston=${SUITE_WESTON_PID:?run under scripts/with-weston}

"$flitterdeck" SECS 3 RUN T3 >out.txt 2>err.txt &
pid=$!
wait_file_has VideoLog.txt '^  Resolution  bltfast' 20 || { kill "$pid"; fail "no header"; }
kill -STOP "$weston"
# Longer than any wait of the program for a frame: what is tested is a
# compositor that does not answer for that long.
sleep 4
kill -CONT "$weston"
wait_exit "$pid" 30
status=$?
(( status == 4 )) || fail "exit status $status, expected 4 ($(cat err.txt))"
grep -q 'ERROR MESSAGE.*The window was hidden during test 3; the rates are not valid' VideoLog.txt ||
  fail "no error block saying the window was not shown"
grep -qE '^ 1024  768 32 +[0-9]' VideoLog.txt && fail "a result line was written"
grep -q '"state":"covered"' VideoLog.jsonl || fail "the record's state is not covered: $(cat VideoLog.jsonl)"
note "$(grep 'ERROR MESSAGE' VideoLog.txt)"
