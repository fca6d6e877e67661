#!/usr/bin/env bash
# rates.sh FLITTERDECK BITS: a short unattended run appends one block whose
# eight cells are all above zero, with the vertical-blank rate near the
# 60 Hz of the X server's Present clock, at the server's depth.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1 bits=$2

"$flitterdeck" SECS 1 RUN >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
[[ $(count_lines '^      \*{64}$' VideoLog.txt) == 1 ]] || fail "expected one header"
grep -q '^  Resolution  bltfast blt_and bltfill bltrect bltfast  vsynch bltfast bltfast$' VideoLog.txt ||
  fail "no column headings"
grep -q '^                     1 seconds tests, .*,$' VideoLog.txt || fail "no test-time line"
grep -q 'CPUID and RDTSC Assembly Code' VideoLog.txt || fail "no system information"
grep -q 'Run Time Each Test 1 seconds, end at ' VideoLog.txt || fail "no run-time line"
result=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9.]+ ' VideoLog.txt)
[[ $(wc -l <<<"$result") == 1 ]] || fail "expected one result line"
read -r w h b c1 c2 c3 c4 c5 c6 c7 c8 extra <<<"$result"
[[ $w == 1024 && $h == 768 && $b == "$bits" ]] || fail "resolution columns $w $h $b, expected 1024 768 $bits"
[[ -z ${extra:-} ]] || fail "extra fields in the result line"
for c in "$c1" "$c2" "$c3" "$c4" "$c5" "$c6" "$c7" "$c8"; do
  awk -v c="$c" 'BEGIN { exit !(c > 0) }' || fail "a cell is not above zero: $result"
done
awk -v r="$c6" 'BEGIN { exit !(r >= 50 && r <= 70) }' || fail "refresh rate $c6 is not near 60: $result"
note "result line: $result"
