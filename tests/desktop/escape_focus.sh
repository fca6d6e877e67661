#!/usr/bin/env bash
# Escape held while another program's window has the focus ends each
# program's run: on a desktop with a window manager an xclock takes the
# focus once the run is under way, Escape goes down for 1.5 s (typed to no
# window in particular, so it goes to the focus), and the program ends with
# status 0, its Escape line in the log and state "escape" in its record.
#   escape_focus.sh PENCASTER FLITTERDECK TRELLISOR RASTERHOLD [TRELLISOR32]
# Runs under scripts/with-xvfb with XVFB_WM=openbox; see tests/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
pencaster=$1 flitterdeck=$2 trellisor=$3 rasterhold=$4 trellisor32=${5:-}
command -v xclock >/dev/null || fail "xclock is not installed (x11-apps, scripts/install-deps)"

xclock -geometry 120x120+10+10 >/dev/null 2>&1 &
clock_pid=$!
trap 'kill $clock_pid 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
clock=$(first_window 20 --class '^XClock$') || fail "no xclock window"

# state_of RECORDS: the state of the last record of the file.
state_of() { python3 -c 'import json, sys; print(json.loads(open(sys.argv[1]).read().splitlines()[-1])["state"])' "$1"; }

# focus_is_clock WHEN: fails the test unless the xclock holds the focus.
focus_is_clock() {
  local focus
  focus=$(xdotool getwindowfocus)
  [[ $focus == "$clock" ]] || fail "$1: the focus is on $focus ($(xdotool getwindowname "$focus" 2>/dev/null)), not the xclock"
}

# escape_elsewhere LOG LINE READY CMD...: runs the program, waits for READY
# (a command that succeeds once the run is under way), gives the xclock the
# focus, holds Escape for 1.5 s and checks the program ends with status 0,
# the extended regex LINE in LOG and state escape in LOG's record.
escape_elsewhere() {
  local log=$1 line=$2 ready=$3 pid name records
  shift 3
  name=$(basename "$1")
  records=${log%.txt}.jsonl
  "$@" >out.txt 2>err.txt &
  pid=$!
  $ready || fail "$name: the run did not get under way ($(cat err.txt))"
  xdotool windowfocus --sync "$clock"
  focus_is_clock "$name, before Escape"
  xdotool keydown Escape
  sleep 1.5
  xdotool keyup Escape
  focus_is_clock "$name, after Escape"
  wait_exit $pid 30 || fail "$name: exit status $? after Escape ($(cat err.txt))"
  grep -qE -- "$line" "$log" || fail "$name: no Escape line in $log: $(tail -n 5 "$log")"
  [[ $(state_of "$records") == escape ]] || fail "$name: record state $(state_of "$records")"
  note "$name: Escape held with the focus on the xclock ended the run"
  rm -f VideoLog.* BMPTime.*
}

# The window, then a moment for the first test to start.
window_then() { window_of_class "$1" >/dev/null && sleep "$2"; }
pencaster_ready() { window_then WinTest 2; }
flitterdeck_ready() { window_then DDTest 2; }
trellisor_ready() { wait_window_like "Frames Per Second" 30 >/dev/null; }
rasterhold_ready() { window_then Rasterhold 2; }

escape_elsewhere VideoLog.txt '^ ESCAPE Pressed$' pencaster_ready "$pencaster" SECS 60 RUN
escape_elsewhere VideoLog.txt '^ ESCAPE PRESSED$' flitterdeck_ready "$flitterdeck" SECS 60 RUN
for program in "$trellisor" ${trellisor32:+"$trellisor32"}; do
  escape_elsewhere VideoLog.txt '^ ESCAPE PRESSED$' trellisor_ready "$program" T 1 A S 60
done
escape_elsewhere BMPTime.txt 'ERROR MESSAGE Escape Pressed' rasterhold_ready "$rasterhold" AUTO MAXSIZE 4 RUNSECS 60
