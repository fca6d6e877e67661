#!/usr/bin/env bash
# rates.sh PENCASTER BITS: a short unattended run appends one header and one
# result line whose eight rates are all above zero, at the server's depth.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
pencaster=$1 bits=$2

"$pencaster" SECS 1 SAVEHR >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
[[ $(count_lines '^    \*{75}$' VideoLog.txt) == 1 ]] || fail "expected one header"
grep -q 'BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K' VideoLog.txt || fail "no column headings"
grep -q 'CPUID' VideoLog.txt && fail "SAVEHR must not write the system information"
result=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9.]+ ' VideoLog.txt)
[[ $(wc -l <<<"$result") == 1 ]] || fail "expected one result line"
read -r w h b r1 r2 r3 r4 r5 r6 r7 r8 extra <<<"$result"
[[ $w == 1024 && $h == 768 && $b == "$bits" ]] || fail "resolution columns $w $h $b, expected 1024 768 $bits"
[[ -z ${extra:-} ]] || fail "extra fields in the result line"
for r in "$r1" "$r2" "$r3" "$r4" "$r5" "$r6" "$r7" "$r8"; do
  awk -v r="$r" 'BEGIN { exit !(r > 0) }' || fail "a rate is not above zero: $result"
done
grep -q 'ERROR 0X' VideoLog.txt && fail "pixel read-back error: $(grep ERROR VideoLog.txt)"
note "result line: $result"
