#!/usr/bin/env bash
# run.sh RASTERHOLD: short unattended runs append a whole entry to
# BMPTime.txt (header, one result line per size, end block), delete the
# image files they wrote, and a second run appends a second entry.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

# A file of a ladder name from an earlier run is replaced and deleted.
echo stale >B408x408.bmp
timeout 120 "$rasterhold" AUTO MAXSIZE 2 RUNSECS 1 >out.txt 2>err.txt
status=$?
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
# On the terminal: a line per finished size with its times and units, then
# the log's absolute path; nothing on standard error.
mapfile -t said <out.txt
[[ ${#said[@]} == 4 ]] || fail "expected 4 lines on standard output: $(cat out.txt)"
for i in 0 1 2; do
  [[ ${said[$i]} =~ ^\ \ $((i + 1))\ \ [0-9.]+\ MB\ [0-9]+\ x\ [0-9]+\ +Enlarge/Display\ [0-9.]+\ s\ \ Save\ [0-9.]+\ s\ \ Load/Display\ [0-9.]+\ s\ \ Scroll/Repeat\ [0-9.]+\ ms\ \ Scroll\ Overall\ [0-9.]+\ MB/s\ \ Rotate\ 90\ deg\ [0-9.]+\ s\ \ Use\ Fast\ BitBlt\ 3\ device\ bitmaps$ ]] ||
    fail "size line: ${said[$i]}"
done
[[ ${said[0]} == "  1  0.5 MB 408 x 408 "* && ${said[2]} == "  3  2.0 MB 816 x 816 "* ]] || fail "sizes: ${said[*]}"
[[ ${said[3]} == "Results appended to $(realpath BMPTime.txt)" ]] || fail "log path: ${said[3]}"
[[ -s err.txt ]] && fail "standard error of a completed run: $(cat err.txt)"
[[ $(count_lines '^ #{68}$' BMPTime.txt) == 1 ]] || fail "no entry header"
grep -qE '^ BMP Benchmark Version 2\.2x for 64 bit Linux [A-Z][a-z]{2} ' BMPTime.txt || fail "no title line"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 3 ]] || fail "expected 3 result lines, got ${#rows[@]}"
sizes=""
for row in "${rows[@]}"; do
  read -r mb enlarge save load scroll rate rotate bitblt <<<"$row"
  sizes+="$mb "
  [[ $bitblt == 3 ]] || fail "three device bitmaps expected per size: $row"
  awk -v r="$rate" -v s="$scroll" 'BEGIN { exit !(r > 0 && s >= 0) }' || fail "no scroll rate: $row"
done
[[ $sizes == "0.5 1.0 2.0 " ]] || fail "sizes $sizes"
grep -q '^  Memory Status Maximum Use$' BMPTime.txt || fail "no memory block"
grep -q '^  Screen setting 1024 x 768 x 32 bits =  3.1 MB$' BMPTime.txt || fail "no screen line"
grep -q '^  Batch Commands: AUTO MAXSIZE 2 RUNSECS 1$' BMPTime.txt || fail "no batch commands line"
grep -qE '^                    End at .+ [0-9]{4}$' BMPTime.txt || fail "no end line"
[[ $(tail -n1 BMPTime.txt) == " " ]] || fail "the entry does not end with a line holding one space"
grep -q 'ERROR MESSAGE' BMPTime.txt && fail "error line in a completed run"
ls ./*.bmp 2>/dev/null && fail "image files left behind"
note "first entry: ${rows[*]}"

timeout 60 "$rasterhold" auto maxsize 1 runsecs 1 mintime >out.txt 2>err.txt || fail "second run: $(cat err.txt)"
grep -qE '^  2  1\.0 MB 576 x 576 +Enlarge/Display [0-9.]+ s  Save [0-9.]+ s  Load [0-9.]+ s  Use Fast BitBlt [0-9] device bitmaps$' out.txt ||
  fail "MINTIME size line: $(cat out.txt)"
[[ $(count_lines '^ #{68}$' BMPTime.txt) == 2 ]] || fail "the second run did not append its own entry"
[[ $(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt) == 5 ]] || fail "second run result lines"
ls ./*.bmp 2>/dev/null && fail "image files left behind by the second run"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
