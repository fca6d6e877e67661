#!/usr/bin/env bash
# stops.sh RASTERHOLD X-REQUEST-CLOSE: Escape typed during a run, and SIGTERM, end it through
# the error path: the error line and the end block are logged and the image
# files are deleted. Closing the window, or losing the X server, ends the
# program without the end block, but the files go too.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1 request_close=$2
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

check_stopped() {
  local message=$1
  grep -qx "  ERROR MESSAGE $message " BMPTime.txt || fail "no error line for $message"
  grep -q '^  Memory Status Maximum Use$' BMPTime.txt || fail "no end block after $message"
  grep -qE '^                    End at ' BMPTime.txt || fail "no end line after $message"
  ls ./*.bmp 2>/dev/null && fail "image files left behind after $message"
  return 0
}

# What each case does once the run scrolls, and what it checks after.
escape() { escape_until_ended $pid "$id" || fail "Escape did not end the run"; }
term() { kill -TERM $pid; }
close() { "$request_close" "$id"; }
lose_server() { kill "$SUITE_XVFB_PID"; }
escape_stopped() { check_stopped "Escape Pressed"; grep -q 'Escape Pressed' err.txt || fail "Escape not reported on standard error"; }
term_stopped() { check_stopped "Interrupted"; }
no_end_block() { grep -q 'End at' BMPTime.txt && fail "an end block after the window was closed"; return 0; }

# what | action | exit status | check. Closing the window ends the program
# at once, without the end block; losing the X server comes last, since it
# takes the server away. In every case the image files go.
while read -r -u 3 what act status check; do
  "$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
  pid=$!
  id=$(wait_window_like "Rasterhold Scrolling" 30) || fail "$what: the run never scrolled"
  ls ./*.bmp >/dev/null 2>&1 || fail "$what: no image file on disk during the run"
  $act
  wait_exit $pid 30
  got=$?
  [[ $got == "$status" ]] || fail "$what: exit status $got, expected $status ($(cat err.txt))"
  ls ./*.bmp 2>/dev/null && fail "$what: image files left behind"
  $check
  note "$what: $(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt) result lines before it"
  rm -f BMPTime.txt
done 3<<'CASES'
Escape      escape       0    escape_stopped
SIGTERM     term         143  term_stopped
closed      close        0    no_end_block
lost-server lose_server  2    true
CASES
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
