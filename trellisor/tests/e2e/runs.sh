#!/usr/bin/env bash
# runs.sh TRELLISOR BITS: unattended runs of tests 1, 2 and 3 of five seconds
# each append one well-formed single-test block apiece, with rates above
# zero; test 2, synchronised with the display, stays at or below 70 frames
# per second; the header names the build.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1 bits=$2

for test in 1 2 3; do
  "$trellisor" T $test A S 5 >out.txt 2>err.txt || fail "test $test: exit status $? ($(cat err.txt))"
  [[ -s err.txt ]] && fail "test $test: unexpected messages: $(cat err.txt)"
done
[[ $(count_lines '^ #{75}$' VideoLog.txt) == 3 ]] || fail "expected three headers"
[[ $(count_lines "^      DirectX9 D3D Test $bits Bit Version 1\\.1, " VideoLog.txt) == 3 ]] || fail "no $bits-bit version text"
names=(" Egg Gouraud shading" " Egg Wireframe, Vsync" " Wireframe 500 Cubes")
for i in 0 1 2; do
  grep -qxF " ${names[$i]} at 1024 x 768 x 32 bits" VideoLog.txt || fail "no heading for test $((i + 1))"
done
mapfile -t rates < <(grep -E '^ *[0-9]+\.[0-9] Frames Per Second Overall$' VideoLog.txt | awk '{print $1}')
[[ ${#rates[@]} == 3 ]] || fail "expected three overall lines"
for r in "${rates[@]}"; do awk -v r="$r" 'BEGIN { exit !(r > 0) }' || fail "a rate is not above zero: ${rates[*]}"; done
awk -v r="${rates[1]}" 'BEGIN { exit !(r <= 70) }' || fail "test 2 ran at ${rates[1]} frames per second, faster than the display"
[[ $(count_lines '^  Test Seconds 5$' VideoLog.txt) == 3 ]] || fail "expected three Test Seconds lines"
[[ $(count_lines '^  Adapter  .+' VideoLog.txt) == 3 ]] || fail "expected three Adapter lines"
[[ $(count_lines '^  CPUID' VideoLog.txt) == 3 ]] || fail "expected the system information three times"
note "rates: ${rates[*]}"
