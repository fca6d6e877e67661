#!/usr/bin/env bash
# signals.sh RASTERHOLD: SIGTERM, SIGINT and SIGHUP end a run through its
# error path: the log is whole (error line, end block, no line cut), the
# image files are deleted and the exit status is 128 + the signal. A signal
# while a message box is up ends the program too. SIGPIPE (a closed reader
# of the output) does not end the run.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
source "$(dirname "$0")/dialog-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

check_ended() {  # check_ended SIGNAL STATUS
  local expected=$((128 + $(kill -l "$1")))
  [[ $2 == "$expected" ]] || fail "SIG$1: exit status $2, not $expected ($(cat err.txt))"
  grep -qx "  ERROR MESSAGE Interrupted " BMPTime.txt || fail "SIG$1: no error line"
  grep -q '^  Memory Status Maximum Use$' BMPTime.txt || fail "SIG$1: no end block"
  [[ $(tail -n1 BMPTime.txt) == " " ]] || fail "SIG$1: the log does not end with its last line"
  grep -q "ended by signal $(kill -l "$1")" err.txt || fail "SIG$1: not reported on standard error"
  ls ./*.bmp 2>/dev/null && fail "SIG$1: image files left behind"
  return 0
}

for sig in TERM INT HUP; do
  "$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
  pid=$!
  wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "SIG$sig: the run never scrolled"
  ls ./*.bmp >/dev/null 2>&1 || fail "SIG$sig: no image file on disk during the run"
  kill -"$sig" $pid
  wait_exit $pid 20
  check_ended "$sig" $?
  rm BMPTime.txt
done

# SIGPIPE is ignored: the run goes on to its end.
"$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt &
pid=$!
wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "SIGPIPE: the run never scrolled"
kill -PIPE $pid
wait_exit $pid 30 || fail "SIGPIPE: exit status $? ($(cat err.txt))"
grep -qE '^                    End at ' BMPTime.txt || fail "SIGPIPE: the run did not reach its end"
grep -q 'ERROR MESSAGE' BMPTime.txt && fail "SIGPIPE: the run ended early"
rm BMPTime.txt

# Escape in an interactive run brings up the error box while the files are
# still on disk; SIGTERM then ends the program without waiting for OK.
"$rasterhold" MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog"
click_units "$dialog" 235 187 300 212   # RunTests
id=$(wait_window_like "Rasterhold Scrolling" 30) || fail "the interactive run never scrolled"
press_in "$id" Escape
wait_window "See Log File" 20 >/dev/null || fail "no error box after Escape"
ls ./*.bmp >/dev/null 2>&1 || fail "the files went before the box was answered"
kill -TERM $pid
wait_exit $pid 20
status=$?
[[ $status == 143 ]] || fail "SIGTERM at the box: exit status $status ($(cat err.txt))"
grep -qx "  ERROR MESSAGE Escape Pressed " BMPTime.txt || fail "no Escape line"
ls ./*.bmp 2>/dev/null && fail "image files left after SIGTERM at the box"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
