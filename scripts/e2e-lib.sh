# Helpers for the end-to-end tests: sourced by a test script that runs under
# scripts/with-xvfb or scripts/with-xwayland, so DISPLAY names a server of
# the test's own.
set -uo pipefail

E2E_DIR=$(mktemp -d)
trap 'rm -rf "$E2E_DIR"' EXIT
cd "$E2E_DIR" || exit 1

fail() { echo "FAIL: $*" >&2; [[ -f VideoLog.txt ]] && { echo "--- VideoLog.txt:" >&2; cat VideoLog.txt >&2; }; exit 1; }
note() { echo "-- $*"; }

# The tests wait for what they need to see (a window, a line in a file, a
# process gone) rather than for a fixed time: a loaded machine then only
# makes them slower, and an idle one does not make them wait for nothing.
# Each wait has a time limit in whole seconds; one that runs out says on
# standard error what it waited for and returns 1, so that the caller can
# add what it means (`wait_file_has out.txt '^ +1 ' 30 || fail "test 1 did
# not end"`).

# wait_until SECONDS CMD...: runs the command every tenth of a second until
# it succeeds (status 0) or SECONDS have passed; returns 1 in the second
# case, saying nothing.
wait_until() {
  local limit=$1 end
  shift
  end=$(( ${EPOCHREALTIME/./} + limit * 1000000 ))
  until "$@"; do
    (( ${EPOCHREALTIME/./} < end )) || return 1
    sleep 0.1
  done
}

# wait_for SECONDS WHAT CMD...: wait_until, and a time limit that runs out
# says "gave up waiting N s for WHAT".
wait_for() {
  local limit=$1 what=$2
  shift 2
  wait_until "$limit" "$@" && return 0
  echo "gave up waiting $limit s for $what" >&2
  return 1
}

# wait_window NAME [SECONDS]: prints the id of the first window whose name is
# exactly NAME once it exists.
wait_window() { first_window "${2:-20}" --name "^${1}\$"; }

# first_window SECONDS SEARCH...: prints the id of the first window that
# `xdotool search SEARCH...` finds, once there is one, waiting SECONDS at most.
first_window() {
  local limit=$1
  shift
  wait_for "$limit" "a window: xdotool search $*" found_window "$@" && echo "$found_window_id"
}
# found_window SEARCH...: a window that `xdotool search SEARCH...` finds
# exists now (its id in found_window_id).
found_window() { found_window_id=$(xdotool search "$@" 2>/dev/null | head -n1); [[ -n $found_window_id ]]; }

# wait_file_has FILE PATTERN [SECONDS]: waits (10 s unless told) until a
# line of FILE matches the extended regex PATTERN.
wait_file_has() { wait_for "${3:-10}" "a line matching '$2' in $1" file_has "$1" "$2"; }
file_has() { grep -qE -- "$2" "$1" 2>/dev/null; }

# process_gone PID: the process has ended.
process_gone() { ! kill -0 "$1" 2>/dev/null; }

# has_focus ID: the window, or the one of its ancestors that has a class,
# holds the input focus.
has_focus() { [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$1" || $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# focus_window ID [SECONDS]: gives the window the input focus and waits
# (5 s unless told) until the server says it has it, so that keys typed
# next go to it.
focus_window() {
  xdotool windowfocus "$1" 2>/dev/null
  wait_for "${2:-5}" "the focus on window $1" has_focus "$1"
}

# press_in WINDOW-ID KEY: gives the window the focus and types the key as
# the keyboard would.
press_in() {
  focus_window "$1" || return 1
  xdotool key "$2"
}

# escape_until_ended PID WINDOW-ID [SECONDS]: types Escape in the window
# about once a second until the process has ended (30 s at most). A
# program takes the key's state as its tests begin and ignores a tap that
# comes before; the taps go on until one lands in a test, however long the
# program took to get there. Collect the exit status with wait_exit.
escape_until_ended() {
  local pid=$1 id=$2 limit=${3:-30} end
  end=$(( ${EPOCHREALTIME/./} + limit * 1000000 ))
  until process_gone "$pid"; do
    (( ${EPOCHREALTIME/./} < end )) || { echo "gave up typing Escape for $limit s: process $pid still runs" >&2; return 1; }
    focus_window "$id" 1 2>/dev/null
    xdotool key Escape
    wait_until 1 process_gone "$pid"
  done
}

# refuses_device_log LOG CMD...: with LOG a link to /dev/full, the command
# exits with status 1 and says the log is a device, not a regular file.
refuses_device_log() {
  local log=$1 status=0
  shift
  ln -s /dev/full "$log"
  "$@" >out.txt 2>err.txt || status=$?
  rm "$log"
  (( status == 1 )) || fail "exit status $status with a device as the log"
  grep -qF "$log is a character device, not a regular file" err.txt || fail "no reason: $(cat err.txt)"
}

# count_lines PATTERN FILE: how many lines of FILE match the extended regex.
count_lines() { grep -cE -- "$1" "$2" 2>/dev/null || true; }

# window_of_class CLASS: the id of the first window of that WM_CLASS, once
# it exists (20 seconds at most).
window_of_class() { first_window 20 --class "^$1\$"; }

# window_geometry ID: "X Y W H" of the window on the root, from xwininfo.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                          /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# wait_exit PID SECONDS: waits for the process to end, at most SECONDS; a
# process still running then is killed and the test fails. Returns the
# process's exit status.
wait_exit() {
  local pid=$1 limit=$2
  wait_until "$limit" process_gone "$pid" || { kill "$pid"; fail "still running after $limit s"; }
  wait "$pid"
}

# cancel_leaves_log_untouched BOX CMD...: runs the command, answers its
# confirmation box (named BOX) with Cancel, and checks the run ends with
# status 0 and no log.
cancel_leaves_log_untouched() {
  local box=$1 id pid
  shift
  "$@" >out.txt 2>err.txt &
  pid=$!
  id=$(wait_window "$box") || fail "no confirmation box"
  press_in "$id" Escape
  wait_exit $pid 10 || fail "exit status $? after Cancel"
  [[ -e VideoLog.txt ]] && fail "Cancel must not touch the log"
  return 0
}

# checked_result_line BITS: prints the one result line of VideoLog.txt after
# checking it holds the resolution 1024 768 BITS and eight cells above zero,
# nothing more; exits the test on a failed check (call it as
# result=$(checked_result_line BITS) || exit 1).
checked_result_line() {
  local bits=$1 result w h b cells extra cell
  result=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ +[0-9.]+ ' VideoLog.txt)
  [[ -n $result && $(wc -l <<<"$result") == 1 ]] || fail "expected one result line"
  read -r w h b cells <<<"$result"
  [[ $w == 1024 && $h == 768 && $b == "$bits" ]] || fail "resolution columns $w $h $b, expected 1024 768 $bits"
  read -ra cells <<<"$cells"
  (( ${#cells[@]} == 8 )) || fail "expected eight cells: $result"
  for cell in "${cells[@]}"; do
    awk -v c="$cell" 'BEGIN { exit !(c > 0) }' || fail "a cell is not above zero: $result"
  done
  echo "$result"
}

# closed_window_keeps_header WINDOW HEADER RESULT REQUEST-CLOSE CMD...: runs
# the command, asks its window to close once the log holds the line matching
# HEADER (the run has begun), and checks the run ends with status 0 and a
# log holding that line but none matching RESULT (extended regexes).
closed_window_keeps_header() {
  local window=$1 header=$2 result=$3 request_close=$4 id pid
  shift 4
  "$@" >out.txt 2>err.txt &
  pid=$!
  id=$(wait_window "$window") || fail "no window"
  wait_file_has VideoLog.txt "$header" 20 || fail "the run did not begin ($(cat err.txt))"
  "$request_close" "$id"
  wait_exit $pid 10 || fail "exit status $? after closing the window ($(cat err.txt))"
  grep -qE -- "$header" VideoLog.txt || fail "no header"
  grep -qE -- "$result" VideoLog.txt && fail "closing the window must not write results"
  rm -f VideoLog.txt
}

# lost_server_ends_run WINDOW HEADER RESULT CMD...: runs the command, kills
# the X server of the test once the log holds the line matching HEADER (the
# run has begun), and checks the run ends with a message and a failure
# status (not a crash) and no line matching RESULT.
lost_server_ends_run() {
  local window=$1 header=$2 result=$3 pid status=0
  shift 3
  [[ -n ${SUITE_XVFB_PID:-} ]] || fail "not run under with-xvfb"
  "$@" >out.txt 2>err.txt &
  pid=$!
  wait_window "$window" >/dev/null || fail "no window"
  wait_file_has VideoLog.txt "$header" 20 || fail "the run did not begin ($(cat err.txt))"
  kill "$SUITE_XVFB_PID"
  wait_exit $pid 10 || status=$?
  (( status != 0 && status < 128 )) || fail "exit status $status after losing the X server"
  grep -q 'Lost the connection to the X server' err.txt || fail "no message: $(cat err.txt)"
  [[ -f VideoLog.txt ]] && grep -qE -- "$result" VideoLog.txt && fail "no results without a server"
  return 0
}

# destroyed_window_ends_run WINDOW HEADER RESULT CMD...: runs the command,
# has another client destroy its window once the log holds the line
# matching HEADER (the run has begun), and checks the run ends with a
# message and a failure status, no line matching RESULT.
destroyed_window_ends_run() {
  local window=$1 header=$2 result=$3 pid status=0
  shift 3
  "$@" >out.txt 2>err.txt &
  pid=$!
  wait_window "$window" >/dev/null || fail "no window"
  wait_file_has VideoLog.txt "$header" 20 || fail "the run did not begin ($(cat err.txt))"
  xdotool search --name "^$window\$" windowclose
  wait_exit $pid 10 || status=$?
  (( status != 0 && status < 128 )) || fail "exit status $status after the window was destroyed"
  grep -q 'destroyed the window' err.txt || fail "no message: $(cat err.txt)"
  [[ -f VideoLog.txt ]] && grep -qE -- "$result" VideoLog.txt && fail "no results without a window"
  rm -f VideoLog.txt
}

# wait_window_like PATTERN [SECONDS]: prints the id of the first window whose
# name matches the regular expression PATTERN once it exists.
wait_window_like() { first_window "${2:-20}" --name "$1"; }

# signal_ends_run PID SIG: sends the signal to a run under way and checks it
# ends as a closed window does: exit status 128 + signal, the header kept,
# no line cut, no result line.
signal_ends_run() {
  local pid=$1 sig=$2 status=0 want
  kill -s "$sig" "$pid"
  wait_exit "$pid" 10 || status=$?
  want=$((128 + $(kill -l "$sig")))
  (( status == want )) || fail "SIG$sig: exit status $status, expected $want ($(cat err.txt))"
  grep -q 'Millions of Pixels Per Second' VideoLog.txt || fail "SIG$sig: header lost"
  [[ $(tail -c1 VideoLog.txt | od -An -c | tr -d ' ') == '\n' ]] || fail "SIG$sig: last line cut"
  grep -qE '^ +1024 +768 ' VideoLog.txt && fail "SIG$sig: a result line after a signal"
  return 0
}

# signal_at_box_leaves_no_log SIG BOX CMD...: runs the command, sends the
# signal while its confirmation box (window name BOX) is up, and checks the
# exit status 128 + signal and that the log was not touched.
signal_at_box_leaves_no_log() {
  local sig=$1 box=$2 pid status=0 want
  shift 2
  "$@" >out.txt 2>err.txt &
  pid=$!
  wait_window "$box" >/dev/null || fail "no confirmation box"
  kill -s "$sig" "$pid"
  wait_exit "$pid" 10 || status=$?
  want=$((128 + $(kill -l "$sig")))
  (( status == want )) || fail "exit status $status after SIG$sig at the box, expected $want ($(cat err.txt))"
  [[ -e VideoLog.txt ]] && fail "a signal at the box must not touch the log"
  return 0
}
