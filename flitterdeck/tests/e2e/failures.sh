#!/usr/bin/env bash
# failures.sh FLITTERDECK X-REQUEST-CLOSE: a device as the log is refused; a
# log that cannot be written (a file size limit stands in for a full disk)
# ends the run with the reason, given once, and status 1, and is left as it
# was; closing the window
# between tests ends the run with the header alone; a window destroyed by
# another program or a lost X server end it with a message and a failure
# status, never a crash.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1 request_close=$2
window=" Tarrowby's Direct Draw Function Timingf Test "

note "log on a device"
refuses_device_log VideoLog.txt "$flitterdeck" SECS 1 T3 SAVEHR

note "log that cannot be written"
# The log is past the file size limit (1024 bytes): no write to it goes in.
{ head -c 2000 /dev/zero | tr '\0' e; echo; } >VideoLog.txt
cp VideoLog.txt earlier.txt
full_reason='writing to results file VideoLog.txt failed: File too large'
for keywords in "SAVEHR" "SAVER"; do
  (ulimit -f 1; exec "$flitterdeck" SECS 1 T3 $keywords >out.txt 2>err.txt)
  status=$?
  (( status == 1 )) || fail "$keywords: exit status $status when the log cannot be written"
  (( $(count_lines "$full_reason" err.txt) == 1 )) || fail "$keywords: reason not given once: $(cat err.txt)"
done
cmp -s VideoLog.txt earlier.txt || fail "the log changed although nothing could be written"
rm -f VideoLog.txt VideoLog.jsonl

note "window closed during a test"
closed_window_keeps_header "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$request_close" \
  "$flitterdeck" SECS 2 SAVEHR

note "window destroyed by another program"
destroyed_window_ends_run "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$flitterdeck" SECS 2 SAVEHR

note "X server gone"
lost_server_ends_run "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$flitterdeck" SECS 2 SAVEHR
