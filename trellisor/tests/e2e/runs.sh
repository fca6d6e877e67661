#!/usr/bin/env bash
# runs.sh TRELLISOR BITS: unattended runs of tests 1, 2, 3, 7 and 8 of five
# seconds each append one well-formed single-test block apiece, with rates
# above zero; test 2, synchronised with the display, stays at or below 70
# frames per second; the header names the build. Standard output has one
# line per test with its number, its column's name in the log's table, the
# rate the log holds and the test's longer name, then the
# absolute path of the log.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1 bits=$2

tests=(1 2 3 7 8)
for test in "${tests[@]}"; do
  "$trellisor" T $test A S 5 >out.txt 2>err.txt || fail "test $test: exit status $? ($(cat err.txt))"
  [[ -s err.txt ]] && fail "test $test: unexpected messages: $(cat err.txt)"
  cat out.txt >>all-out.txt
done
n=${#tests[@]}
[[ $(count_lines '^ #{75}$' VideoLog.txt) == "$n" ]] || fail "expected $n headers"
[[ $(count_lines "^      DirectX9 D3D Test $bits Bit Version 1\\.1, " VideoLog.txt) == "$n" ]] || fail "no $bits-bit version text"
names=(" Egg Gouraud shading" " Egg Wireframe, Vsync" " Wireframe 500 Cubes" " Pixel Shader 2.0" " Vertex Shader 2.0")
columns=("Shaded Egg" "WireEgg Vsync" "500 Cubes" "Pixel Shader2" "Vertex Shader2")
for i in "${!tests[@]}"; do
  grep -qxF " ${names[$i]} at 1024 x 768 x 32 bits" VideoLog.txt || fail "no heading for test ${tests[$i]}"
done
mapfile -t rates < <(grep -E '^ *[0-9]+\.[0-9] Frames Per Second Overall$' VideoLog.txt | awk '{print $1}')
[[ ${#rates[@]} == "$n" ]] || fail "expected $n overall lines"
for r in "${rates[@]}"; do awk -v r="$r" 'BEGIN { exit !(r > 0) }' || fail "a rate is not above zero: ${rates[*]}"; done
awk -v r="${rates[1]}" 'BEGIN { exit !(r <= 70) }' || fail "test 2 ran at ${rates[1]} frames per second, faster than the display"
[[ $(count_lines '^  Test Seconds 5$' VideoLog.txt) == "$n" ]] || fail "expected $n Test Seconds lines"
[[ $(count_lines '^  Adapter  .+' VideoLog.txt) == "$n" ]] || fail "expected $n Adapter lines"
[[ $(count_lines '^  CPUID' VideoLog.txt) == "$n" ]] || fail "expected the system information $n times"
mapfile -t printed <all-out.txt
(( ${#printed[@]} == 2 * n )) || fail "expected a test line and a path line per run: $(cat all-out.txt)"
for i in "${!tests[@]}"; do
  expected=$(printf '%3d  %-16s %10s frames/s  (%s)' "${tests[$i]}" "${columns[$i]}" "${rates[$i]}" "${names[$i]# }")
  [[ ${printed[2 * i]} == "$expected" ]] || fail "standard output '${printed[2 * i]}', expected '$expected'"
  [[ ${printed[2 * i + 1]} == "Results appended to $PWD/VideoLog.txt" ]] || fail "no log path: '${printed[2 * i + 1]}'"
done
note "rates: ${rates[*]}"
# One run record a run, of this build, with the rate its block shows.
python3 - "$bits" "${rates[@]}" <<'PY' || fail "run records: $(cat VideoLog.jsonl)"
import json, sys
bits, rates = int(sys.argv[1]), sys.argv[2:]
records = [json.loads(l) for l in open("VideoLog.jsonl")]
assert len(records) == len(rates), len(records)
names = ["Shaded Egg", "WireEgg Vsync", "500 Cubes", "Pixel Shader2", "Vertex Shader2"]
for r, name, rate in zip(records, names, rates):
    assert r["program"] == "trellisor" and r["bits"] == bits and r["state"] == "complete", r
    assert r["version"] == "%d Bit Version 1.1" % bits, r["version"]
    [t] = r["tests"]
    assert t["name"] == name and "%.1f" % t["value"] == rate, (t, rate)
    assert r["setup"]["gl"]["renderer"], r["setup"]
PY
