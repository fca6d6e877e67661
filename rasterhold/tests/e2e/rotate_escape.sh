#!/usr/bin/env bash
# rotate_escape.sh RASTERHOLD: Escape typed while the largest image of the
# run (256 MB) is being turned ends the rotation at its next look-up: the
# run ends with the Escape line and without that size's result line (the
# rotation would otherwise have finished it), status 0, no files left.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

"$rasterhold" AUTO MAXSIZE 256 RUNSECS 1 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Rasterhold Rotate 9216 x 9216" 120) || fail "the run never rotated 9216 x 9216"
xdotool key --window "$id" Escape
pressed=$(date +%s.%N)
wait_exit $pid 30
status=$?
ended=$(date +%s.%N)
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
grep -qx "  ERROR MESSAGE Escape Pressed " BMPTime.txt || fail "no Escape line"
grep -qE '^ +256\.0 ' BMPTime.txt && fail "the rotation of the 256 MB image was not stopped"
grep -qE '^ +128\.0 ' BMPTime.txt || fail "no result line for 128 MB"
ls ./*.bmp 2>/dev/null && fail "image files left behind"
note "from the key to the end of the program: $(awk -v a="$pressed" -v b="$ended" 'BEGIN { printf "%.2f s", b - a }')"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
