#!/usr/bin/env bash
# wayland_escape.sh TRELLISOR: Escape typed into a native Wayland run (under
# scripts/with-xvfb and scripts/with-weston with WESTON_ON_X=1, whose X
# keyboard is weston's seat) ends it at once with "ESCAPE PRESSED", no
# results and status 0, the record in the escape state.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

[[ -n ${SUITE_WESTON_X_DISPLAY:-} ]] || fail "weston is not on an X server (WESTON_ON_X=1)"
# WAYLAND_DEBUG puts every event the program dispatches on its standard
# error, so the test knows when the key reached it.
WAYLAND_DEBUG=client "$trellisor" --backend wayland T 1 A S 60 >out.txt 2>err.txt &
pid=$!
program_errors() { grep -v '^\[[0-9. ]*\] ' err.txt; }
wait_file_has VideoLog.txt '^  Egg Gouraud shading at ' 30 || { kill "$pid"; fail "the test did not start"; }
weston_window=$(DISPLAY=$SUITE_WESTON_X_DISPLAY xdotool search --class '^Weston Compositor$' | head -n1)
[[ -n $weston_window ]] || { kill "$pid"; fail "no weston window"; }
# On a busy machine weston can take its keyboard focus from the program's
# surface soon after giving it (wl_keyboard.leave, and no enter again when
# its X window gets the focus), so the tap reaches no client: a click in the
# middle of the output, on the program's window, gives the focus back, and
# the key is typed again until the program has dispatched a press.
keyboard_events() {
  grep -E 'wl_keyboard@[0-9]+\.(enter|leave|key)\(' err.txt | tail -n 8
  echo "$(grep -c '^\[' err.txt) events and requests in all"
}
typed=0
until grep -qE 'wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, [0-9]+, 1\)' err.txt; do
  (( typed < 10 )) || { kill "$pid"; fail "no Escape press reached the program in $typed taps: $(keyboard_events)"; }
  process_gone "$pid" && break
  DISPLAY=$SUITE_WESTON_X_DISPLAY xdotool windowfocus --sync "$weston_window" \
    mousemove --window "$weston_window" 320 240 click 1 key Escape
  typed=$((typed + 1))
  wait_until 2 grep -qE 'wl_keyboard@[0-9]+\.key\([0-9]+, [0-9]+, [0-9]+, 1\)' err.txt
done
start=$SECONDS
wait_exit "$pid" 15 || fail "exit status $? after Escape ($(program_errors))"
(( SECONDS - start < 10 )) || fail "the run went on after Escape"
grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "an ended test has no result"
grep -q 'Version 1\.1 on Wayland, ' VideoLog.txt || fail "no Wayland title"
python3 -c 'import json,sys; r=json.loads(open("VideoLog.jsonl").readline()); sys.exit(r["state"] != "escape")' ||
  fail "record not in the escape state: $(cat VideoLog.jsonl)"
note "ended $((SECONDS - start)) s after the press reached it ($typed taps): $(grep -c . VideoLog.txt) log lines"
exit 0
