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

"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Rasterhold Scrolling" 30) || fail "the run never scrolled"
sleep 1
press_in "$id" Escape
wait_exit $pid 30
status=$?
[[ $status == 0 ]] || fail "Escape: exit status $status ($(cat err.txt))"
check_stopped "Escape Pressed"
grep -q 'Escape Pressed' err.txt || fail "Escape not reported on standard error"
note "Escape: $(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt) result lines before it"
rm BMPTime.txt

"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "the second run never scrolled"
ls ./*.bmp >/dev/null 2>&1 || fail "no image file on disk during the run"
kill -TERM $pid
wait_exit $pid 30
status=$?
[[ $status == 143 ]] || fail "SIGTERM: exit status $status ($(cat err.txt))"
check_stopped "Interrupted"
rm BMPTime.txt

# Closing the window ends the program at once, without the end block.
"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Rasterhold Scrolling" 30) || fail "the closing run never scrolled"
"$request_close" "$id"
wait_exit $pid 30
status=$?
[[ $status == 0 ]] || fail "window closed: exit status $status ($(cat err.txt))"
grep -q 'End at' BMPTime.txt && fail "an end block after the window was closed"
ls ./*.bmp 2>/dev/null && fail "image files left behind after closing"
rm BMPTime.txt

# Last, since it takes the X server away: the files still go.
"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "the third run never scrolled"
kill "$SUITE_XVFB_PID"
wait_exit $pid 30
status=$?
[[ $status == 2 ]] || fail "lost server: exit status $status ($(cat err.txt))"
ls ./*.bmp 2>/dev/null && fail "image files left behind when the X server went"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
