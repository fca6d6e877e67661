#!/usr/bin/env bash
# An XWayland desktop (weston with its desktop shell and window manager):
# each program runs unattended to its end with status 0, logs the size of
# the one output, and its run record names the server Xwayland; the windows
# of the display tests are full-screen windows over the whole output. The tests
# paced by the vertical blank (Flitterdeck's test 4, Trellisor's test 2)
# must end and never count more frames than the output shows.
# Windows are redirected there, so a window over a program's takes none of
# its drawing: such a run is still complete.
#   xwayland.sh X-COVER PENCASTER FLITTERDECK TRELLISOR RASTERHOLD [TRELLISOR32]
# Runs under scripts/with-xwayland; see tests/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
cover=$1 pencaster=$2 flitterdeck=$3 trellisor=$4 rasterhold=$5 trellisor32=${6:-}
read -r ow oh < <(xrandr --listmonitors | awk 'NR == 2 {split($3, g, /[\/x+]/); print g[1], g[3]}')
[[ -n ${oh:-} ]] || fail "no output: $(xrandr --listmonitors)"
[[ $(xrandr --listmonitors | head -n1) == "Monitors: 1" ]] || fail "one output expected: $(xrandr --listmonitors)"
dimensions=$(xdpyinfo | awk '/dimensions:/ {print $2}')
[[ $dimensions == "${ow}x${oh}" ]] || fail "the screen is ${dimensions}, the output ${ow}x${oh}"
note "output ${ow}x${oh} on $DISPLAY, $(xdpyinfo | awk '/vendor release/ {print "vendor release", $NF}')"

# check.py RECORDS PROGRAM WIDTH HEIGHT: the last record of the file is
# PROGRAM's, complete, taken on Xwayland with a screen and one monitor of
# that size; prints the setup and each measured test (name=value) on one
# line.
cat >check.py <<'PY'
import json, sys
path, program, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
lines = open(path).read().splitlines()
assert lines, "no record in " + path
r = json.loads(lines[-1])
assert r["program"] == program and r["state"] == "complete", (r["program"], r["state"], r.get("error"))
d = r["setup"]["display"]
assert d["server"] == "Xwayland", d
assert (d["screen"]["width"], d["screen"]["height"]) == (width, height), d["screen"]
assert [(m["width"], m["height"]) for m in d["monitors"]] == [(width, height)], d["monitors"]
assert d["refresh_hz"] and d["refresh_hz"] > 0, d
if program == "trellisor":
    assert r["setup"]["gl"]["renderer"], r["setup"]
measured = [t for t in r["tests"] if not t.get("not_run")]
# Times and rates are above 0; Rasterhold's count of device bitmaps may be 0.
assert measured and all(t["value"] > 0 or t["unit"] == "count" and t["value"] == 0 for t in measured), r["tests"]
print("%s on %s %s, refresh %s Hz, %s; %s" % (
    program, d["server"], d["release"], d["refresh_hz"], r["setup"].get("gl", {}).get("renderer", "no GL"),
    " ".join("%s=%.4g" % (t["name"].replace(" ", "_"), t["value"]) for t in measured)))
PY

# record_value RECORDS EXPRESSION: a Python expression over r, the last
# record of the file.
record_value() {
  python3 -c 'import json, sys
r = json.loads(open(sys.argv[1]).read().splitlines()[-1])
print(eval(sys.argv[2]))' "$@"
}
refresh='r["setup"]["display"]["refresh_hz"]'

# paced VALUE REFRESH WHAT: a rate paced by the vertical blank is above 0
# and at most the refresh rate (with room for the clock of one second).
paced() {
  awk -v v="$1" -v hz="$2" 'BEGIN { exit !(v > 0 && v <= hz * 1.05) }' ||
    fail "$3: $1 frames per second on a $2 Hz output"
}

# placed CLASS FULL: the program's window is where the window manager must
# put it (sets x y w h state): FULL=1 a full-screen window over the whole
# output, FULL=0 inside the output. The window is looked up at each call,
# in case the program has made a new one.
placed() {
  found_window --class "^$1\$" || return 1
  read -r x y w h < <(window_geometry "$found_window_id")
  state=$(xprop -id "$found_window_id" _NET_WM_STATE 2>/dev/null)
  if [[ $2 == 1 ]]; then
    [[ "$x $y $w $h" == "0 0 $ow $oh" && $state == *_NET_WM_STATE_FULLSCREEN* ]]
  else
    (( x >= 0 && y >= 0 && x + w <= ow && y + h <= oh ))
  fi
}

# run_on_desktop CLASS FULL CMD...: runs the program to its end (status 0
# within two minutes) and checks where the window manager put its window:
# FULL=1 a full-screen window that covers the whole output, weston's panel
# included; FULL=0 a maximised window with a frame, inside the output.
run_on_desktop() {
  local class=$1 full=$2 pid
  shift 2
  "$@" >out.txt 2>err.txt &
  pid=$!
  window_of_class "$class" >/dev/null || fail "no window of class $class for $1 ($(cat err.txt))"
  x=- y=- w=- h=- state=-
  if ! wait_until 10 placed "$class" "$full"; then
    [[ $full == 1 ]] && fail "$1: window ${w}x${h}+${x}+${y} ($state) is not a full-screen window over the output"
    fail "$1: window ${w}x${h}+${x}+${y} does not lie inside the output"
  fi
  note "$(basename "$1") $*: window ${w}x${h}+${x}+${y}, $state"
  wait_exit $pid 120 || fail "$1 ended with status $? ($(cat err.txt))"
  [[ ! -s err.txt ]] || fail "$1 wrote to standard error: $(cat err.txt)"
}

run_on_desktop WinTest 1 "$pencaster" SECS 1 RUN
grep -qE "^ *$ow +$oh +32 " VideoLog.txt || fail "Pencaster does not log ${ow} x ${oh}"
python3 check.py VideoLog.jsonl pencaster "$ow" "$oh" || fail "Pencaster's record: $(tail -c 600 VideoLog.jsonl)"
rm -f VideoLog.*

# All five tests: the MIT-SHM copies and the fills paced by the blank too.
run_on_desktop DDTest 1 "$flitterdeck" SECS 1 RUN
grep -qE "^ *$ow +$oh +32 " VideoLog.txt || fail "Flitterdeck does not log ${ow} x ${oh}"
python3 check.py VideoLog.jsonl flitterdeck "$ow" "$oh" || fail "Flitterdeck's record: $(tail -c 600 VideoLog.jsonl)"
paced "$(record_value VideoLog.jsonl '[t["value"] for t in r["tests"] if t["name"] == "vsynch refresh"][0]')" \
  "$(record_value VideoLog.jsonl "$refresh")" "Flitterdeck's vertical-blank test"
# The record says which tests were paced by Xwayland's own blank, and only those.
[[ $(record_value VideoLog.jsonl '",".join(t["name"] for t in r["tests"] if t.get("vertical_blank") == "xwayland")') == \
   "bltrect +vsynch,vsynch refresh" ]] || fail "Flitterdeck's paced tests are not marked: $(tail -c 600 VideoLog.jsonl)"
rm -f VideoLog.*

# Mesa's GLX (llvmpipe) on Xwayland: a shaded test and the one synchronised
# with the display.
for program in "$trellisor" $trellisor32; do
  for test in 1 2; do
    run_on_desktop 'D3D9 Benchmark' 1 "$program" T "$test" S 5 A
    grep -q "at $ow x $oh x 32 bits" VideoLog.txt || fail "$program test $test does not log ${ow} x ${oh}"
    python3 check.py VideoLog.jsonl trellisor "$ow" "$oh" || fail "Trellisor's record: $(tail -c 600 VideoLog.jsonl)"
    if [[ $test == 2 ]]; then
      paced "$(record_value VideoLog.jsonl 'r["tests"][0]["value"]')" "$(record_value VideoLog.jsonl "$refresh")" \
        "$(basename "$program") test 2"
    fi
    # Only the test synchronised with the display was paced by Xwayland's blank.
    want=none; [[ $test == 2 ]] && want=xwayland
    [[ $(record_value VideoLog.jsonl 'r["tests"][0].get("vertical_blank", "none")') == "$want" ]] ||
      fail "test $test's pacing is not marked $want: $(tail -c 600 VideoLog.jsonl)"
    rm -f VideoLog.*
  done
done

# A window over Flitterdeck's for the whole run (raised above it every
# 100 ms): the run completes, and its record says the windows are redirected.
"$cover" 300 300 200 150 >cover.txt &
cover_pid=$!
run_on_desktop DDTest 1 "$flitterdeck" SECS 1 RUN
kill $cover_pid
[[ -s cover.txt ]] || fail "the covering window was not shown"
python3 check.py VideoLog.jsonl flitterdeck "$ow" "$oh" || fail "Flitterdeck's covered run: $(tail -c 600 VideoLog.jsonl)"
[[ $(record_value VideoLog.jsonl 'r["setup"]["display"]["windows_redirected"]') == True ]] ||
  fail "the record does not say the windows are redirected"
rm -f VideoLog.*

run_on_desktop Rasterhold 0 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1
grep -q "Screen setting $ow x $oh x 32 bits" BMPTime.txt || fail "BMPTime.txt: $(grep -i screen BMPTime.txt)"
python3 check.py BMPTime.jsonl rasterhold "$ow" "$oh" || fail "Rasterhold's record: $(tail -c 600 BMPTime.jsonl)"
note "every program ran to its end on Xwayland"
