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
result=$(checked_result_line "$bits") || exit 1
read -r _ _ _ _ _ _ _ _ c6 _ <<<"$result"
awk -v r="$c6" 'BEGIN { exit !(r >= 50 && r <= 70) }' || fail "refresh rate $c6 is not near 60: $result"
note "result line: $result"
