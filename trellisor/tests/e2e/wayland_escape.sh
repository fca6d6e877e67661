#!/usr/bin/env bash
# wayland_escape.sh TRELLISOR: Escape typed into a native Wayland run (under
# scripts/with-xvfb and scripts/with-weston with WESTON_ON_X=1, whose X
# keyboard is weston's seat) ends it at once with "ESCAPE PRESSED", no
# results and status 0, the record in the escape state.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1

[[ -n ${SUITE_WESTON_X_DISPLAY:-} ]] || fail "weston is not on an X server (WESTON_ON_X=1)"
"$trellisor" --backend wayland T 1 A S 60 >out.txt 2>err.txt &
pid=$!
wait_file_has VideoLog.txt '^  Egg Gouraud shading at ' 30 || { kill "$pid"; fail "the test did not start"; }
weston_window=$(DISPLAY=$SUITE_WESTON_X_DISPLAY xdotool search --class '^Weston Compositor$' | head -n1)
[[ -n $weston_window ]] || { kill "$pid"; fail "no weston window"; }
start=$SECONDS
DISPLAY=$SUITE_WESTON_X_DISPLAY xdotool windowfocus --sync "$weston_window" key Escape
wait_exit "$pid" 15 || fail "exit status $? after Escape ($(cat err.txt))"
(( SECONDS - start < 10 )) || fail "the run went on after Escape"
grep -q '^ ESCAPE PRESSED$' VideoLog.txt || fail "no ESCAPE PRESSED line"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "an ended test has no result"
grep -q 'Version 1\.1 on Wayland, ' VideoLog.txt || fail "no Wayland title"
python3 -c 'import json,sys; r=json.loads(open("VideoLog.jsonl").readline()); sys.exit(r["state"] != "escape")' ||
  fail "record not in the escape state: $(cat VideoLog.jsonl)"
note "ended $((SECONDS - start)) s after Escape: $(grep -c . VideoLog.txt) log lines"
exit 0
