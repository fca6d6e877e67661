#!/usr/bin/env bash
# failures.sh FLITTERDECK X-REQUEST-CLOSE: a log that cannot be written ends
# the run with the reason, given once, and status 1; closing the window
# between tests ends the run with the header alone; a window destroyed by
# another program or a lost X server end it with a message and a failure
# status, never a crash.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1 request_close=$2
window=" Tarrowby's Direct Draw Function Timingf Test "

note "log on a full device"
ln -s /dev/full VideoLog.txt
full_reason='writing to results file VideoLog.txt failed: No space left on device'
for keywords in "SAVEHR" "SAVER"; do
  "$flitterdeck" SECS 1 T3 $keywords >out.txt 2>err.txt
  status=$?
  (( status == 1 )) || fail "$keywords: exit status $status on a full device"
  (( $(count_lines "$full_reason" err.txt) == 1 )) || fail "$keywords: reason not given once: $(cat err.txt)"
done
rm VideoLog.txt

note "window closed during a test"
closed_window_keeps_header "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$request_close" \
  "$flitterdeck" SECS 2 SAVEHR

note "window destroyed by another program"
destroyed_window_ends_run "$window" '^ +1024 +768 ' "$flitterdeck" SECS 2 SAVEHR

note "X server gone"
lost_server_ends_run "$window" '^ +1024 +768 ' "$flitterdeck" SECS 2 SAVEHR
