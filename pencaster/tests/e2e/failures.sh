#!/usr/bin/env bash
# failures.sh PENCASTER X-REQUEST-CLOSE: a log that cannot be opened (a
# folder, a device) stops the run before any test with a message and a
# failure status; a log that cannot be written (a file size limit stands in
# for a full disk) ends the run with the reason and status 1 and is left as
# it was; closing the window
# during a test ends the run with the header alone; a window destroyed by
# another program or a lost X server end it with a message and a failure
# status, never a crash.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1 request_close=$2
window=" Tarrowby's Windows Function Timing Test "

note "log that cannot be opened"
mkdir VideoLog.txt
start=$SECONDS
"$pencaster" SECS 1 >out.txt 2>err.txt && fail "exit status 0 although the log cannot be opened"
grep -q 'Cannot open results file' err.txt || fail "no message: $(cat err.txt)"
(( SECONDS - start < 5 )) || fail "tests ran although the log cannot be opened"
rmdir VideoLog.txt
if [[ $(id -u) != 0 ]]; then
  mkdir ro && chmod a-w ro
  (cd ro && "$pencaster" SECS 1 >/dev/null 2>../err.txt) && fail "exit status 0 in a read-only folder"
  grep -q 'Cannot open results file' err.txt || fail "no message in a read-only folder"
  [[ -e ro/VideoLog.txt ]] && fail "a log appeared in a read-only folder"
fi

note "log on a device"
refuses_device_log VideoLog.txt "$pencaster" SECS 1 SAVEHR

note "log that cannot be written"
# The log is past the file size limit (1024 bytes): no write to it goes in.
{ head -c 2000 /dev/zero | tr '\0' e; echo; } >VideoLog.txt
cp VideoLog.txt earlier.txt
full_reason='writing to results file VideoLog.txt failed: File too large'
start=$SECONDS
(ulimit -f 1; exec "$pencaster" SECS 1 SAVEHR >out.txt 2>err.txt)
status=$?
(( status == 1 )) || fail "exit status $status when the header cannot be written"
(( $(count_lines "$full_reason" err.txt) == 1 )) || fail "reason not given once: $(cat err.txt)"
(( SECONDS - start < 5 )) || fail "tests ran although the header could not be written"
(ulimit -f 1; exec "$pencaster" SECS 1 SAVER >out.txt 2>err.txt)
status=$?
(( status == 1 )) || fail "exit status $status when the results cannot be written"
(( $(count_lines "$full_reason" err.txt) == 1 )) || fail "reason not given once: $(cat err.txt)"
cmp -s VideoLog.txt earlier.txt || fail "the log changed although nothing could be written"
rm VideoLog.txt VideoLog.jsonl

note "window closed during a test"
closed_window_keeps_header "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$request_close" \
  "$pencaster" SECS 2 SAVEHR

note "window destroyed by another program"
destroyed_window_ends_run "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$pencaster" SECS 2 SAVEHR

note "X server gone"
lost_server_ends_run "$window" 'Millions of Pixels Per Second' '^ +1024 +768 ' "$pencaster" SECS 2 SAVEHR
