#!/usr/bin/env bash
# end_states.sh LOGBOOK PENCASTER FLITTERDECK TRELLISOR RASTERHOLD X-REQUEST-CLOSE:
# runs that end early (Escape, a closed window, Rasterhold's SIGTERM) still append their
# run record, in that state, with the tests they did not finish marked not
# run; the logbook stores each such run once, from its record. A record
# that cannot be written fails the run and leaves the text log as it is; a
# record file that is no file refuses the run before it starts.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
logbook=$1 pencaster=$2 flitterdeck=$3 trellisor=$4 rasterhold=$5 request_close=$6

# check.py RECORDS PROGRAM STATE MEASURED: the last record of the file is
# PROGRAM's, ended in STATE, with the tests that ran (a leading run of the
# program's list) and those that did not (value null, not_run); MEASURED is
# "none", "some" (at least one, not all) or a count.
cat >check.py <<'PY'
import json, sys
path, program, state, measured = sys.argv[1:5]
lines = open(path).read().splitlines()
assert lines, "no record in " + path
r = json.loads(lines[-1])
assert r["format"] == "display-suite-run" and r["program"] == program, r.get("program")
assert r["state"] == state, (r["state"], r.get("error"))
assert r["bits"] in (32, 64) and r["version"], r
assert r["start"].endswith("Z") and r["end"].endswith("Z") and r["start"] <= r["end"], (r["start"], r["end"])
assert "test_seconds" in r["settings"], r["settings"]
assert r["setup"]["display"]["server"] == "Xvfb", r["setup"]["display"]
# The machine is described even where the text log leaves it out (SAVEHR).
assert r["setup"]["host"] and r["setup"]["cores"] > 0 and r["setup"]["cpu_mhz"] > 0, r["setup"]
tests = r["tests"]
assert tests, "no tests"
ran = [t for t in tests if not t.get("not_run")]
for t in tests:
    assert t["name"] and t["unit"], t
    if t.get("not_run"):
        assert t["value"] is None, t
    else:
        assert isinstance(t["value"], (int, float)) and t["value"] >= 0, t
# What ran comes first: a run ends, it does not skip. Flitterdeck's cells
# are its five tests' pixel rates, then frame rates of tests 4, 1 and 5.
flags = [bool(t.get("not_run")) for t in tests]
if program == "flitterdeck":
    per_test = {}
    for cell, test in enumerate([0, 1, 2, 3, 4, 3, 0, 4]):
        per_test.setdefault(test, set()).add(flags[cell])
    assert all(len(v) == 1 for v in per_test.values()), "a test with one cell measured and one not"
    flags = [per_test[i].pop() for i in range(5)]
assert flags == sorted(flags), [t["name"] for t in tests if not t.get("not_run")]
if measured == "none":
    assert not ran, ran
elif measured == "some":
    assert 0 < len(ran) < len(tests), (len(ran), len(tests))
else:
    assert len(ran) == int(measured), (len(ran), measured)
print("%s %s: %d of %d tests measured" % (program, state, len(ran), len(tests)))
PY

# stored_once LOG RECORDS PROGRAM STATE: a fresh logbook given the text log
# and the records keeps one run, the record's, in STATE.
stored_once() {
  local log=$1 records=$2 program=$3 state=$4 db out list
  db=$E2E_DIR/$program-$state.sqlite
  out=$("$logbook" --db "$db" import "$log" "$records" 2>&1) || fail "import: $out"
  grep -q "1 text run replaced by records" <<<"$out" || fail "the record did not replace its text run: $out"
  list=$("$logbook" --db "$db" list)
  [[ $(($(wc -l <<<"$list") - 1)) == 1 ]] || fail "one run expected: $list"
  grep -qE " $program .* $state .*\(record\)" <<<"$list" || fail "not stored as a $state record: $list"
}

record_is() { python3 check.py "$@" || fail "record of $2: $(tail -c 600 "$1")"; }
fresh() { rm -f VideoLog.* BMPTime.* ./*.sqlite; }
# The figures of Rasterhold's result lines: seven a line.
rasterhold_figures() { echo $((7 * $(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt))); }

note "pencaster: Escape during test 2"
"$pencaster" SECS 2 SAVEHR >out.txt 2>err.txt &
pid=$!
wait_window " Tarrowby's Windows Function Timing Test " >/dev/null || fail "no window"
sleep 3.5
xdotool key Escape
wait_exit $pid 10 || fail "exit status $? after Escape ($(cat err.txt))"
record_is VideoLog.jsonl pencaster escape some
stored_once VideoLog.txt VideoLog.jsonl pencaster escape
fresh

note "pencaster: window closed"
"$pencaster" SECS 1 RUN >out.txt 2>err.txt &
pid=$!
id=$(wait_window " Tarrowby's Windows Function Timing Test ") || fail "no window"
sleep 1.5
"$request_close" "$id"
wait_exit $pid 10 || fail "exit status $? after closing ($(cat err.txt))"
record_is VideoLog.jsonl pencaster closed some
stored_once VideoLog.txt VideoLog.jsonl pencaster closed
fresh

note "pencaster: SIGTERM during the run"
"$pencaster" SECS 1 RUN >out.txt 2>err.txt &
pid=$!
wait_window " Tarrowby's Windows Function Timing Test " >/dev/null || fail "no window"
sleep 1.5
kill -TERM $pid
wait_exit $pid 10
status=$?
[[ $status == 143 ]] || fail "SIGTERM: exit status $status, not 128 + 15 ($(cat err.txt))"
record_is VideoLog.jsonl pencaster interrupted some
fresh

note "flitterdeck: Escape during test 1"
"$flitterdeck" SECS 5 RUN >out.txt 2>err.txt &
pid=$!
id=$(wait_window " Tarrowby's Direct Draw Function Timingf Test ") || fail "no window"
sleep 2.5
press_in "$id" Escape
wait_exit $pid 15 || fail "exit status $? after Escape ($(cat err.txt))"
# Test 1 was cut short: its frame-rate cell holds a figure in the text log,
# but neither of its cells is a result.
grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
record_is VideoLog.jsonl flitterdeck escape none
stored_once VideoLog.txt VideoLog.jsonl flitterdeck escape
fresh

note "flitterdeck: window closed after test 1"
"$flitterdeck" SECS 1 RUN >out.txt 2>err.txt &
pid=$!
id=$(wait_window " Tarrowby's Direct Draw Function Timingf Test ") || fail "no window"
sleep 2.5
"$request_close" "$id"
wait_exit $pid 15 || fail "exit status $? after closing ($(cat err.txt))"
record_is VideoLog.jsonl flitterdeck closed some
stored_once VideoLog.txt VideoLog.jsonl flitterdeck closed
fresh

note "trellisor: Escape during test 1"
"$trellisor" T 1 A S 60 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Frames Per Second" 20) || fail "the test did not start"
press_in "$id" Escape
wait_exit $pid 15 || fail "exit status $? after Escape ($(cat err.txt))"
record_is VideoLog.jsonl trellisor escape none
python3 - <<'PY' || fail "no GL setup in the record"
import json
r = json.loads(open("VideoLog.jsonl").read().splitlines()[-1])
gl = r["setup"]["gl"]
assert gl["vendor"] and gl["renderer"] and gl["version"], gl
assert r["settings"]["tests"] == "1" and [t["name"] for t in r["tests"]] == ["Shaded Egg"], r
PY
stored_once VideoLog.txt VideoLog.jsonl trellisor escape
fresh

note "trellisor: window closed during test 2"
"$trellisor" S 5 A >out.txt 2>err.txt &
pid=$!
wait_window_like "Frames Per Second" 20 >/dev/null || fail "the test did not start"
id=$(wait_window_like "Egg Wireframe" 30) || fail "test 2 did not start"
sleep 1
"$request_close" "$id"
wait_exit $pid 15 || fail "exit status $? after closing ($(cat err.txt))"
record_is VideoLog.jsonl trellisor closed 1
stored_once VideoLog.txt VideoLog.jsonl trellisor closed
fresh

note "trellisor: a texture that is not there"
"$trellisor" T 4 S 5 A F1 nothere.bmp >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "exit status $status with a missing texture"
record_is VideoLog.jsonl trellisor error none
python3 - <<'PY' || fail "the record names the failure: $(cat VideoLog.jsonl)"
import json
r = json.loads(open("VideoLog.jsonl").read().splitlines()[-1])
assert r["error"] == "nothere.bmp file not found", r["error"]
PY
stored_once VideoLog.txt VideoLog.jsonl trellisor error
fresh

note "rasterhold: Escape while scrolling the second size"
"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Rasterhold Scrolling +1\.0 MB" 30) || fail "the run never scrolled the second size"
sleep 1
press_in "$id" Escape
wait_exit $pid 30 || fail "exit status $? after Escape ($(cat err.txt))"
[[ $(rasterhold_figures) -ge 7 ]] || fail "the first size must have its line"
record_is BMPTime.jsonl rasterhold escape "$(rasterhold_figures)"
stored_once BMPTime.txt BMPTime.jsonl rasterhold escape
fresh

note "rasterhold: window closed"
"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
id=$(wait_window_like "Rasterhold Scrolling" 30) || fail "the run never scrolled"
"$request_close" "$id"
wait_exit $pid 30 || fail "exit status $? after closing ($(cat err.txt))"
record_is BMPTime.jsonl rasterhold closed "$(rasterhold_figures)"
stored_once BMPTime.txt BMPTime.jsonl rasterhold closed
fresh

note "rasterhold: SIGTERM"
"$rasterhold" AUTO MAXSIZE 8 RUNSECS 3 >out.txt 2>err.txt &
pid=$!
wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "the run never scrolled"
kill -TERM $pid
wait_exit $pid 30
status=$?
[[ $status == 143 ]] || fail "SIGTERM: exit status $status, not 128 + 15 ($(cat err.txt))"
record_is BMPTime.jsonl rasterhold interrupted "$(rasterhold_figures)"
stored_once BMPTime.txt BMPTime.jsonl rasterhold interrupted
fresh

note "a record that cannot be written"
# A file size limit of 1024 bytes takes the short text block, not the record.
(ulimit -f 1; exec "$trellisor" T 3 S 5 A NOC >out.txt 2>err.txt)
status=$?
[[ $status == 1 ]] || fail "exit status $status with an unwritable record"
grep -q 'VideoLog.jsonl failed: File too large' err.txt || fail "the failure is not reported: $(cat err.txt)"
grep -q 'Frames Per Second Overall' VideoLog.txt || fail "the text block must stand"
[[ -s VideoLog.jsonl ]] && fail "a record cut short stayed in the file"
fresh
mkdir VideoLog.jsonl
"$trellisor" T 3 S 5 A NOC >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "exit status $status with a folder as the record"
grep -q 'VideoLog.jsonl is a directory, not a regular file' err.txt || fail "the refusal is not reported: $(cat err.txt)"
[[ -e VideoLog.txt ]] && fail "a refused run touched the text log"
rmdir VideoLog.jsonl
mkdir BMPTime.jsonl
"$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt
status=$?
[[ $status == 1 ]] || fail "rasterhold: exit status $status with a folder as the record"
grep -q 'BMPTime.jsonl is a directory, not a regular file' err.txt || fail "rasterhold: the refusal is not reported: $(cat err.txt)"
[[ -e BMPTime.txt ]] && fail "rasterhold: a refused run touched the text log"
ls ./*.bmp 2>/dev/null && fail "rasterhold: image files of a refused run"
echo "records of runs ended early: checked"
