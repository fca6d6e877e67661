#!/usr/bin/env bash
# wayland.sh TRELLISOR: an unattended run of every test at the shortest
# length on a compositor with no X server (under scripts/with-weston and
# tests/with-timeline, weston started with --debug). It ends with status 0
# and nothing on standard error; the block's title says Wayland and its row
# the output's size; the record names the compositor; and the frames agree
# with the compositor's own account of the repaints that showed the window:
# test 2, paced by the compositor, runs no faster than its frames were
# presented, the presentation feedback counts as often as weston repainted
# the window (never more frames than it showed), and every frame of an
# unpaced test was either presented or discarded. A termination signal in
# the middle of a run ends it at once, as on X: status 143, the record
# interrupted with the finished test's rate only.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

[[ -z ${DISPLAY:-} ]] || fail "DISPLAY is set ($DISPLAY): the run must not reach an X server"
[[ -n ${SUITE_WESTON_TIMELINE:-} ]] || fail "no timeline stream (run under with-timeline)"
"$trellisor" A S 5 >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
grep -qE '^      DirectX9 D3D Test 64 Bit Version 1\.1 on Wayland, ' VideoLog.txt || fail "no Wayland title line"
grep -qE '^  640  480 32 ' VideoLog.txt || fail "no row of the output's size, 640 x 480"
[[ $(grep -cE '^  [1-8]  .+ +[0-9]+\.[0-9] frames/s  \(.+\)$' out.txt) == 8 ]] || fail "not 8 test lines: $(cat out.txt)"
# Let weston write out what it saw.
sleep_until_quiet() { local a b; a=$(stat -c %s "$SUITE_WESTON_TIMELINE"); sleep 0.3; b=$(stat -c %s "$SUITE_WESTON_TIMELINE"); [[ $a == "$b" ]]; }
wait_for 10 "the timeline to settle" sleep_until_quiet || fail "the timeline kept growing"

python3 - VideoLog.jsonl "$SUITE_WESTON_TIMELINE" <<'PY' || fail "run record against the compositor: $(cat VideoLog.jsonl)"
import json, re, statistics, sys
records = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
assert len(records) == 1, f"{len(records)} records"
r = records[0]
assert r["state"] == "complete", r["state"]
d = r["setup"]["display"]
assert d["server"] == "wayland" and d["compositor"] == "weston", d
assert d["screen"] == {"width": 640, "height": 480}, d["screen"]
assert "wp_presentation" in d["protocols"], d["protocols"]
tests = {t["name"]: t for t in r["tests"]}
assert len(tests) == 8 and all(t.get("value", 0) > 0 for t in tests.values()), r["tests"]

# The compositor's account: the repaints that showed new content of the
# program's window, and the period between them.
surface, times = None, []
for line in open(sys.argv[2]):
    m = re.search(r'"id":(\d+), "type":"weston_surface", "desc":"top-level window \'D3D9 Benchmark', line)
    if m: surface = m.group(1)
    m = re.search(r'"T":\[(\d+), (\d+)\], "N":"core_flush_damage", "ws":(\d+),', line)
    if m and m.group(3) == surface: times.append(int(m.group(1)) + int(m.group(2)) / 1e9)
assert len(times) > 100, f"{len(times)} repaints of the window"
gaps = [b - a for a, b in zip(times, times[1:])]
shown_rate = 1 / statistics.median(gaps)
presented = sum(t["frames_presented"] for t in tests.values())
assert presented <= len(times), f"feedback presented {presented} frames, weston showed {len(times)}"

paced = tests["WireEgg Vsync"]
print(f"-- weston: {len(times)} repaints, {shown_rate:.1f} a second; test 2: {paced['value']:.1f} frames/s, "
      f"{paced['presented_per_second']:.1f} presented/s")
assert paced["value"] <= paced["presented_per_second"] * 1.05, paced
# The feedback counts what weston showed: never faster than its repaints,
# and (a loaded machine may draw a frame late now and then) not far below.
assert 0.75 * shown_rate <= paced["presented_per_second"] <= 1.05 * shown_rate, (paced, shown_rate)
assert paced["value"] <= shown_rate * 1.05, (paced, shown_rate)
for t in tests.values():
    assert t["frames_committed"] == t["frames_presented"] + t["frames_discarded"], t
PY
note "$(cat out.txt | tr '\n' ' ')"

"$trellisor" A S 5 L signal.txt >signal-out.txt 2>signal-err.txt &
pid=$!
wait_file_has signal-out.txt '^  1  ' 60 || { kill "$pid"; fail "test 1 did not end"; }
kill -TERM "$pid"
wait_exit "$pid" 5
status=$?
[[ $status == 143 ]] || fail "ended by SIGTERM with status $status ($(cat signal-err.txt))"
python3 - signal.jsonl <<'PY' || fail "record of the interrupted run: $(cat signal.jsonl)"
import json, sys
r = json.loads(open(sys.argv[1]).readline())
assert r["state"] == "interrupted", r["state"]
values = [t.get("value") for t in r["tests"]]
assert values[0] and values[0] > 0 and all(v is None for v in values[1:]), values
PY
