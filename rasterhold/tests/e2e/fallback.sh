#!/usr/bin/env bash
# fallback.sh RASTERHOLD: on an X server that runs short of memory for large
# pixmaps, the images that get no device bitmap are drawn straight from
# their pixels, the BitBlt column counts only the bitmaps made, and the run
# completes. Starts its own Xvfb, with its address space capped at what it
# uses when idle plus 100 MB (so pixmaps of 4608 x 4608, 85 MB, no longer
# fit beside the others).
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }

Xvfb -displayfd 3 -screen 0 1024x768x24 +bs -nolisten tcp -noreset 3>display.txt 2>xvfb.log &
xvfb=$!
trap 'showlog; kill $xvfb 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
wait_for 5 "Xvfb's display number" test -s display.txt || fail "Xvfb did not start"
vsz=$(ps -o vsz= -p $xvfb) || fail "no Xvfb process"
prlimit --pid $xvfb --as=$(((vsz + 100 * 1024) * 1024)) || fail "cannot cap the server's memory"
export DISPLAY=":$(head -n1 display.txt)"

timeout 120 "$rasterhold" AUTO MAXSIZE 64 RUNSECS 1 >out.txt 2>err.txt
status=$?
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 8 ]] || fail "expected 8 result lines, got ${#rows[@]}"
read -r _ _ _ _ _ _ _ small <<<"${rows[0]}"
read -r _ _ _ _ _ rate _ large <<<"${rows[7]}"
[[ $small == 3 ]] || fail "the smallest size should get all its bitmaps: ${rows[0]}"
((large < 3)) || fail "the 64 MB size got every bitmap; the cap did not bite: ${rows[7]}"
awk -v r="$rate" 'BEGIN { exit !(r > 0) }' || fail "no scroll rate without a bitmap: ${rows[7]}"
ls ./*.bmp 2>/dev/null && fail "image files left behind"
note "64 MB entry: ${rows[7]}"
trap 'kill $xvfb 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
exit 0
