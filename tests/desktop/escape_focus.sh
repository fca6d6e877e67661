#!/usr/bin/env bash
# Escape held while another program's window has the focus ends each
# program's run: on a desktop with a window manager an xclock takes the
# focus once the run is under way, Escape goes down (typed to no window in
# particular, so it goes to the focus) and stays down until the program has
# ended, with status 0, its Escape line in the log and state "escape" in its
# record.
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
# focus, holds Escape until the program ends (30 s at most) and checks it
# ends with status 0, the extended regex LINE in LOG and state escape in
# LOG's record.
escape_elsewhere() {
  local log=$1 line=$2 ready=$3 pid name records ended
  shift 3
  name=$(basename "$1")
  records=${log%.txt}.jsonl
  "$@" >out.txt 2>err.txt &
  pid=$!
  $ready || fail "$name: the run did not get under way ($(cat err.txt))"
  focus_window "$clock"
  focus_is_clock "$name, before Escape"
  xdotool keydown Escape
  wait_until 30 process_gone $pid
  ended=$?
  focus_is_clock "$name, with Escape down"
  xdotool keyup Escape
  (( ended == 0 )) || fail "$name: the run went on with Escape held"
  wait_exit $pid 30 || fail "$name: exit status $? after Escape ($(cat err.txt))"
  grep -qE -- "$line" "$log" || fail "$name: no Escape line in $log: $(tail -n 5 "$log")"
  [[ $(state_of "$records") == escape ]] || fail "$name: record state $(state_of "$records")"
  note "$name: Escape held with the focus on the xclock ended the run"
  rm -f VideoLog.* BMPTime.*
}

# The run is under way, the key's state before it taken: Pencaster and
# Flitterdeck have ended test 1 (2 s), Trellisor's test and Rasterhold's
# phase of the run are named in the window's title.
pencaster_ready() { wait_file_has out.txt '^ +1 +BitBlt1 ' 30; }
flitterdeck_ready() { wait_file_has out.txt '^ +1 +bltfast vid_ram ' 30; }
trellisor_ready() { wait_window_like "Frames Per Second" 30 >/dev/null; }
rasterhold_ready() { wait_window_like "^ Rasterhold (Enlarge|Saving|Loading|Scrolling|Rotate) " 30 >/dev/null; }

escape_elsewhere VideoLog.txt '^ ESCAPE Pressed$' pencaster_ready "$pencaster" SECS 2 RUN
escape_elsewhere VideoLog.txt '^ ESCAPE PRESSED$' flitterdeck_ready "$flitterdeck" SECS 2 RUN
for program in "$trellisor" ${trellisor32:+"$trellisor32"}; do
  escape_elsewhere VideoLog.txt '^ ESCAPE PRESSED$' trellisor_ready "$program" T 1 A S 60
done
escape_elsewhere BMPTime.txt 'ERROR MESSAGE Escape Pressed' rasterhold_ready "$rasterhold" AUTO MAXSIZE 4 RUNSECS 60
