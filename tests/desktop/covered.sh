#!/usr/bin/env bash
# A window mapped over each program during a run, as a lock screen, a
# notification or a full-screen video is: on a server that draws to the
# screen itself (Xvfb) the drawing under it is skipped, so no run may end
# complete. Each must end with exit status 4, its block's line in place of
# the rates, state covered in its record with the test named, and the
# logbook must store the run with that state and count none of its figures.
#   covered.sh LOGBOOK PENCASTER FLITTERDECK TRELLISOR RASTERHOLD X-COVER
# A window moved partly off the screen during a run is no result either,
# and under a window manager (XVFB_WM), where the programs' windows are
# framed, neither is a window minimised during a run.
# Runs under scripts/with-xvfb; see tests/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
logbook=$1 pencaster=$2 flitterdeck=$3 trellisor=$4 rasterhold=$5 cover=$6

# check.py RECORDS PROGRAM TEST MEASURED: the last record is PROGRAM's, in
# state covered with TEST named and the block's text as its error; MEASURED
# is how many of its tests have a value.
cat >check.py <<'PY'
import json, sys
path, program, test, measured = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
r = json.loads(open(path).read().splitlines()[-1])
assert r["program"] == program and r["state"] == "covered", (r["program"], r["state"], r.get("error"))
assert r["covered_test"] == test, r.get("covered_test")
assert r["error"].startswith("The window was covered during ") and r["error"].endswith(" are not valid"), r["error"]
assert r["setup"]["display"]["windows_redirected"] is False, r["setup"]["display"]
placed = r["settings"]["window"]["placed"]
assert placed["on_screen"] and placed["width"] > 0, placed
ran = [t for t in r["tests"] if not t.get("not_run")]
assert len(ran) == measured, (len(ran), measured, ran)
print("%s: %s" % (program, r["error"]))
PY

# covered_run CLASS CMD...: runs the program, maps a window over part of its
# own once it is on screen and keeps it there; the run must end with status
# 4 and say on standard error which test was covered.
covered_run() {
  local class=$1 pid cover_pid status=0
  shift
  "$@" >out.txt 2>err.txt &
  pid=$!
  window_of_class "$class" >/dev/null || fail "no window of class $class for $1 ($(cat err.txt))"
  "$cover" 300 300 200 150 >cover.txt &
  cover_pid=$!
  wait_for 5 "the covering window" test -s cover.txt
  wait_exit $pid 120 || status=$?
  kill $cover_pid
  wait $cover_pid 2>/dev/null
  (( status == 4 )) || fail "$(basename "$1") $*: exit status $status, expected 4 ($(cat err.txt))"
  grep -q 'The window was covered during .*; the .* are not valid' err.txt ||
    fail "$(basename "$1"): no reason on standard error: $(cat err.txt)"
}

covered_run WinTest "$pencaster" SECS 1 RUN
grep -qE '^ +ERROR The window was covered during test [1-8]; the rates are not valid$' VideoLog.txt ||
  fail "Pencaster's block has no line in place of the rates"
grep -qE '^ +1024 +768 ' VideoLog.txt && fail "Pencaster wrote a result line"
test=$(sed -nE 's/.*covered during test ([1-8]);.*/\1/p' VideoLog.txt)
names=(BitBlt1 Ellipse Rectfill SetPixel DrawLine BitBlt2 Lines10K Ellips1K)
python3 check.py VideoLog.jsonl pencaster "${names[test - 1]}" 0 || fail "Pencaster's record: $(tail -c 600 VideoLog.jsonl)"

covered_run DDTest "$flitterdeck" SECS 3 RUN T1
grep -q '^ERROR MESSAGE The window was covered during test 1; the rates are not valid $' VideoLog.txt ||
  fail "Flitterdeck's block has no error line"
python3 check.py VideoLog.jsonl flitterdeck "bltfast vid_ram" 0 || fail "Flitterdeck's record: $(tail -c 600 VideoLog.jsonl)"

covered_run 'D3D9 Benchmark' "$trellisor" T 1 S 5 A
grep -q '^ The window was covered during test 1; the rates are not valid$' VideoLog.txt ||
  fail "Trellisor's block has no line in place of the rate"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "Trellisor wrote a rate"
python3 check.py VideoLog.jsonl trellisor "Shaded Egg" 0 || fail "Trellisor's record: $(tail -c 600 VideoLog.jsonl)"

covered_run Rasterhold "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1
line=$(grep '^  ERROR MESSAGE The window was covered during the ' BMPTime.txt) || fail "Rasterhold's block has no error line"
# The sizes before the covered one have their result lines, and their
# figures in the record.
lines=$(count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
size=$(sed -nE 's/.* test of the ([0-9.]+) MB image.*/\1/p' <<<"$line")
column=$(sed -nE 's/.*covered during the ([a-z]+) test.*/\1/p' <<<"$line")
[[ $column == scroll ]] && column="scroll repeat"
python3 check.py BMPTime.jsonl rasterhold "$column $size MB" $((7 * lines)) ||
  fail "Rasterhold's record: $(tail -c 600 BMPTime.jsonl)"

# The logbook stores each run once, from its record, in state covered, and
# none of them counts as a result.
db=$E2E_DIR/logbook.sqlite
out=$("$logbook" --db "$db" import VideoLog.txt VideoLog.jsonl BMPTime.txt BMPTime.jsonl 2>&1) || fail "import: $out"
list=$("$logbook" --db "$db" list --all)
note "$list"
[[ $(grep -c ' covered ' <<<"$list") == 4 && $(($(wc -l <<<"$list") - 1)) == 4 ]] ||
  fail "four covered runs expected: $list"
[[ $("$logbook" --db "$db" list --state covered --ids | wc -l) == 4 ]] || fail "list --state covered: $list"
[[ -z $("$logbook" --db "$db" list --state complete --ids) ]] || fail "a covered run is listed as complete"
for program in pencaster flitterdeck trellisor rasterhold; do
  id=$("$logbook" --db "$db" list --program $program --ids | head -n1)
  out=$("$logbook" --db "$db" compare "$id" "$id" 2>&1)
  grep -q "run $id ended covered; it does not count as a result" <<<"$out" || fail "compare $program: $out"
done
# A machine's runs to compare are its complete ones: there are none.
machine=$(awk 'NR == 2 {print $2}' <<<"$list")
out=$("$logbook" --db "$db" compare "$machine" "$machine" 2>&1)
grep -qE 'Mpixels|frames/s' <<<"$out" && fail "compare counts a covered run's rates: $out"
note "every covered run ended with status 4 and counts as no result"

# A window moved partly off the screen during a run: the server draws
# nothing there either; the record gives where the window really lay.
rm -f VideoLog.*
"$trellisor" T 1 S 5 W 640 H 480 A >out.txt 2>err.txt &
pid=$!
id=$(window_of_class 'D3D9 Benchmark') || fail "no window for the run moved off the screen ($(cat err.txt))"
# Moved once the test has begun.
wait_window_like "Frames Per Second" 30 >/dev/null || fail "the run moved off the screen did not begin ($(cat err.txt))"
xdotool windowmove "$id" 700 500
status=0
wait_exit $pid 60 || status=$?
(( status == 4 )) || fail "moved off the screen: exit status $status, expected 4 ($(cat err.txt))"
grep -qE '^ The window (was covered|lay partly off the screen) during test 1; the rates are not valid$' VideoLog.txt ||
  fail "moved off the screen: no line in place of the rate"
python3 -c 'import json, sys
r = json.loads(open("VideoLog.jsonl").read().splitlines()[-1])
placed = r["settings"]["window"]["placed"]
assert r["state"] == "covered" and not placed["on_screen"] and placed["x"] + placed["width"] > 1024, placed' ||
  fail "moved off the screen: record $(tail -c 600 VideoLog.jsonl)"
note "a run whose window was moved partly off the screen ended with status 4"

if [[ -n ${XVFB_WM:-} ]]; then
  rm -f VideoLog.*
  "$pencaster" SECS 1 RUN >out.txt 2>err.txt &
  pid=$!
  id=$(window_of_class WinTest) || fail "no window for the minimised run ($(cat err.txt))"
  # Minimised once the run has begun.
  wait_file_has VideoLog.txt 'Millions of Pixels Per Second' 20 || fail "the minimised run did not begin ($(cat err.txt))"
  xdotool windowminimize "$id"
  status=0
  wait_exit $pid 60 || status=$?
  (( status == 4 )) || fail "minimised: exit status $status, expected 4 ($(cat err.txt))"
  grep -qE '^ +ERROR The window was hidden during test [1-8]; the rates are not valid$' VideoLog.txt ||
    fail "minimised: no line in place of the rates"
  note "a run whose window was minimised ended with status 4"
fi
