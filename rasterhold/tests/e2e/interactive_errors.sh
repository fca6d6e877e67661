#!/usr/bin/env bash
# interactive_errors.sh RASTERHOLD X-REQUEST-CLOSE: the settings dialog when
# things go wrong. A log that cannot be opened: the viewer says so, and
# RunTests asks "Cannot open results file - Exit ?" (No: back to the
# settings dialog; Yes: the program ends with status 1). Escape and the
# close button leave the settings dialog in place; closing the main window
# while the dialog is up, or its Exit button, ends the program with
# status 0.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
source "$(dirname "$0")/dialog-lib.sh"
rasterhold=$1 request_close=$2
answer() {  # answer CAPTION KEY: the message box CAPTION gets KEY
  local box
  box=$(wait_window "$1" 10) || fail "no message box \"$1\""
  press_in "$box" "$2"
  wait_gone_id "$box" || fail "\"$1\" stayed after $2"
}

mkdir BMPTime.txt   # a directory: it can be neither read nor appended to
"$rasterhold" >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog at start"
mainwin=$(wait_window "$main") || fail "no main window"

menu 35 d
answer BMPTime.txt Return
dialog=$(wait_window "$settings") || fail "no settings dialog after the unreadable log"

click_units "$dialog" 235 187 300 212   # RunTests
answer Error Escape             # No
dialog=$(wait_window "$settings") || fail "No did not return to the settings dialog"
kill -0 $pid || fail "the program ended after No"

# Escape in the dialog, and its close button, make it anew.
press_in "$dialog" Escape
wait_gone_id "$dialog" || fail "Escape did not touch the settings dialog"
dialog=$(wait_window "$settings") || fail "Escape took the settings dialog away"
"$request_close" "$dialog"
wait_gone_id "$dialog" || fail "closing did not touch the settings dialog"
dialog=$(wait_window "$settings") || fail "closing took the settings dialog away"

click_units "$dialog" 235 187 300 212
answer Error Return             # Yes
wait_exit $pid 20
status=$?
[[ $status == 1 ]] || fail "Yes: exit status $status ($(cat err.txt))"
grep -q 'results file BMPTime.txt is a directory, not a regular file' err.txt || fail "the failure is not on standard error"
rmdir BMPTime.txt

"$rasterhold" >out.txt 2>err.txt &
pid=$!
wait_window "$settings" >/dev/null || fail "no settings dialog at the second start"
mainwin=$(wait_window "$main") || fail "no main window at the second start"
"$request_close" "$mainwin"
wait_exit $pid 20
status=$?
[[ $status == 0 ]] || fail "closing the window: exit status $status ($(cat err.txt))"
[[ -e BMPTime.txt ]] && fail "the log was made without a run"

# The dialog's Exit button ends the program as well.
"$rasterhold" >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog at the third start"
click_units "$dialog" 275 187 300 212   # Exit
wait_exit $pid 20
status=$?
[[ $status == 0 ]] || fail "Exit button: exit status $status ($(cat err.txt))"
[[ -e BMPTime.txt ]] && fail "the log was made by Exit"
exit 0
