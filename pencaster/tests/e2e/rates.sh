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
result=$(checked_result_line "$bits") || exit 1
grep -q 'ERROR 0X' VideoLog.txt && fail "pixel read-back error: $(grep ERROR VideoLog.txt)"
note "result line: $result"
