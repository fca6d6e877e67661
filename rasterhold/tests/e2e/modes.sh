#!/usr/bin/env bash
# modes.sh RASTERHOLD: MINTIME leaves out scrolling and rotation, DEBUG logs
# every phase with a memory line, WRITETHRU is noted in the end block, a
# log whose name differs only in case is appended to, and a log that cannot
# be opened ends an unattended run with an error status and no box.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

timeout 60 "$rasterhold" AUTO MAXSIZE 1 MINTIME WRITETHRU >out.txt 2>err.txt || fail "MINTIME run: $(cat err.txt)"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 2 ]] || fail "MAXSIZE 1 runs two sizes, got ${#rows[@]}"
for row in "${rows[@]}"; do
  read -r _ _ _ _ scroll rate rotate bitblt <<<"$row"
  [[ "$scroll $rate $rotate" == "0.0 0.0 0.00" ]] || fail "MINTIME scrolled or rotated: $row"
  [[ $bitblt == 2 ]] || fail "MINTIME makes two device bitmaps per size: $row"
done
grep -q '^  Original CreateFile using FILE_FLAG_WRITE_THROUGH $' BMPTime.txt || fail "no write-through line"
rm BMPTime.txt

timeout 60 "$rasterhold" AUTO MAXSIZE 1 DEBUG RUNSECS 1 >out.txt 2>err.txt || fail "DEBUG run: $(cat err.txt)"
# Each phase line carries its memory line at once, on the same line.
mem=' MB Free RAM [0-9]+ PageFile [0-9]+'
for size in 499712 999424; do
  for phase in 1 2 3 4 5 6 7 8 9 10 11; do
    [[ $(count_lines "^ Phase +$phase Size $size $mem\$" BMPTime.txt) == 1 ]] || fail "phase $phase line of $size"
  done
  [[ $(count_lines "^ Phase 11 Size $size after displayBMP2 $mem\$" BMPTime.txt) == 1 ]] || fail "after displayBMP2 $size"
  [[ $(count_lines "^ Phase 12 Size $size after fprint $mem\$" BMPTime.txt) == 1 ]] || fail "after fprint $size"
done
[[ $(count_lines "^ Phase 13 Size 999424 after run $mem\$" BMPTime.txt) == 1 ]] || fail "after run of the first size"
[[ $(count_lines "^ Phase 13 Size 2097152 after run $mem\$" BMPTime.txt) == 1 ]] || fail "after run of the last size"
[[ $(count_lines "^ Phase 13 Size 2097152 $mem\$" BMPTime.txt) == 1 ]] || fail "phase 13 line"
grep -A1 -E '^ +0\.5 +[0-9]' BMPTime.txt | tail -n1 | grep -qE "^ Phase 12 Size 499712 after fprint $mem\$" ||
  fail "the result line is not followed by the after fprint line"
rm BMPTime.txt

# A log of the same name in other case is the log.
echo "earlier entries" >bmptime.txt
timeout 30 "$rasterhold" AUTO MAXSIZE 1 MINTIME >out.txt 2>err.txt || fail "run with bmptime.txt: $(cat err.txt)"
[[ -e BMPTime.txt ]] && fail "a second log was made beside bmptime.txt"
[[ $(head -n1 bmptime.txt) == "earlier entries" ]] || fail "the earlier entries are gone"
[[ $(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' bmptime.txt) == 2 ]] || fail "no entry appended to bmptime.txt"
rm bmptime.txt

mkdir BMPTime.txt
timeout 30 "$rasterhold" AUTO MAXSIZE 1 >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "unopenable log: exit status $status"
grep -qx 'rasterhold: results file BMPTime.txt is a directory, not a regular file: logs and records are written only to regular files (or /dev/null)' err.txt ||
  fail "no message with the reason on standard error: $(cat err.txt)"
rmdir BMPTime.txt
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
