#!/usr/bin/env bash
# end_states.sh LOGBOOK PENCASTER FLITTERDECK TRELLISOR RASTERHOLD X-REQUEST-CLOSE:
# runs that end early (Escape, a closed window, SIGTERM, a missing data
# file) still append their run record, in that state, with the tests they
# did not finish marked not run; the logbook stores each such run once,
# from its record. A record
# that cannot be written fails the run and leaves the text log as it is; a
# record file that is no file refuses the run before it starts.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
# shellcheck disable=SC2034 # the cases below name the program to run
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

# The checks some cases add to the record's.
flitterdeck_escape_line() {
  # Test 1 was cut short: its frame-rate cell holds a figure in the text
  # log, but neither of its cells is a result.
  grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
}
trellisor_gl_setup() {
  python3 - <<'PY' || fail "no GL setup in the record"
import json
r = json.loads(open("VideoLog.jsonl").read().splitlines()[-1])
gl = r["setup"]["gl"]
assert gl["vendor"] and gl["renderer"] and gl["version"], gl
assert r["settings"]["tests"] == "1" and [t["name"] for t in r["tests"]] == ["Shaded Egg"], r
PY
}
trellisor_error_named() {
  python3 - <<'PY' || fail "the record names the failure: $(cat VideoLog.jsonl)"
import json
r = json.loads(open("VideoLog.jsonl").read().splitlines()[-1])
assert r["error"] == "nothere.bmp file not found", r["error"]
PY
}
rasterhold_first_size() { [[ $(rasterhold_figures) -ge 7 ]] || fail "the first size must have its line"; }

# How a run ends, one case a line:
#   what the case is | program | its arguments |
#   the window acted on (a regular expression for its name; - for none) |
#   a file and the extended regex a line of it must match before acting,
#   the run then being where the case needs it (- for none) |
#   what is done: escape (Escape typed until the run ends), close (the
#   window asked to close), term (SIGTERM), - (nothing) |
#   exit status | state in the record | tests measured (none, some, a
#   count, or figures: seven a result line of BMPTime.txt) |
#   a further check (- for none)
# Each run's record is checked, and the logbook must store the run once,
# from its record.
while IFS='|' read -r -u 3 what program args window ready_file ready_line act status state measured check; do
  read -r what <<<"$what"; read -r program <<<"$program"; read -r window <<<"$window"
  read -r ready_file <<<"$ready_file"; read -r ready_line <<<"$ready_line"
  read -r act status state measured check <<<"$act $status $state $measured $check"
  note "$program: $what"
  # shellcheck disable=SC2086 # the arguments are words
  "${!program}" $args >out.txt 2>err.txt &
  pid=$!
  if [[ $window != - ]]; then
    id=$(wait_window_like "$window" 60) || fail "$what: no window named like '$window' ($(cat err.txt))"
  fi
  if [[ $ready_file != - ]]; then
    wait_file_has "$ready_file" "$ready_line" 60 || fail "$what: the run did not get there ($(cat err.txt))"
  fi
  case $act in
    escape) escape_until_ended $pid "$id" || fail "$what: Escape did not end the run" ;;
    close) "$request_close" "$id" ;;
    term) kill -TERM $pid ;;
    -) ;;
    *) fail "unknown action $act" ;;
  esac
  wait_exit $pid 30
  got=$?
  [[ $got == "$status" ]] || fail "$what: exit status $got, expected $status ($(cat err.txt))"
  [[ $check != - ]] && $check
  records=VideoLog.jsonl text=VideoLog.txt
  [[ $program == rasterhold ]] && records=BMPTime.jsonl text=BMPTime.txt
  [[ $measured == figures ]] && measured=$(rasterhold_figures)
  record_is "$records" "$program" "$state" "$measured"
  stored_once "$text" "$records" "$program" "$state"
  fresh
done 3<<'CASES'
Escape during test 2        | pencaster   | SECS 2 SAVEHR | Windows Function Timing Test | out.txt | ^ +1 +BitBlt1 | escape | 0 | escape | some | -
window closed after test 1  | pencaster   | SECS 1 RUN | Windows Function Timing Test | out.txt | ^ +1 +BitBlt1 | close | 0 | closed | some | -
SIGTERM after test 1        | pencaster   | SECS 1 RUN | Windows Function Timing Test | out.txt | ^ +1 +BitBlt1 | term | 143 | interrupted | some | -
Escape during test 1        | flitterdeck | SECS 5 RUN | Direct Draw Function Timingf Test | VideoLog.txt | Millions of Pixels Per Second | escape | 0 | escape | none | flitterdeck_escape_line
window closed after test 1  | flitterdeck | SECS 1 RUN | Direct Draw Function Timingf Test | out.txt | ^ +1 +bltfast vid_ram | close | 0 | closed | some | -
Escape during test 1        | trellisor   | T 1 A S 60 | Frames Per Second | - | - | escape | 0 | escape | none | trellisor_gl_setup
window closed during test 2 | trellisor   | S 5 A | Egg Wireframe | - | - | close | 0 | closed | 1 | -
a texture that is not there | trellisor   | T 4 S 5 A F1 nothere.bmp | - | - | - | - | 1 | error | none | trellisor_error_named
Escape while scrolling the second size | rasterhold | AUTO MAXSIZE 8 RUNSECS 3 | Rasterhold Scrolling +1\.0 MB | - | - | escape | 0 | escape | figures | rasterhold_first_size
window closed while scrolling | rasterhold | AUTO MAXSIZE 8 RUNSECS 3 | Rasterhold Scrolling | - | - | close | 0 | closed | figures | -
SIGTERM while scrolling     | rasterhold  | AUTO MAXSIZE 8 RUNSECS 3 | Rasterhold Scrolling | - | - | term | 143 | interrupted | figures | -
CASES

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
