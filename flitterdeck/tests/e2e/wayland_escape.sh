#!/usr/bin/env bash
# wayland_escape.sh FLITTERDECK: Escape typed while a native Wayland run
# times its tests ends the run with its rates so far and the "ESCAPE
# PRESSED" line, status 0. Runs under scripts/with-xvfb and
# scripts/with-weston with WESTON_ON_X=1: weston in a window on Xvfb, whose
# keyboard is weston's seat, so xdotool can type into the program's window.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
x_display=${SUITE_WESTON_X_DISPLAY:?weston is not on an X server (WESTON_ON_X=1)}

"$flitterdeck" --backend wayland SECS 5 RUN >out.txt 2>err.txt &
pid=$!
# The first test has begun once the header is in the log and a line of it
# is on the terminal; without the key the run would go on for 20 s more.
wait_file_has VideoLog.txt '^  Resolution  bltfast' 20 || { kill "$pid"; fail "no header"; }
wait_file_has out.txt '^  1  bltfast vid_ram' 30 || { kill "$pid"; fail "the first test never ended"; }
weston_window=$(DISPLAY=$x_display xdotool search --class '^Weston Compositor$' | head -n1)
[[ -n $weston_window ]] || { kill "$pid"; fail "no weston window on $x_display"; }
typed=0
until process_gone "$pid"; do
  # A click on the program's full-screen surface gives it weston's keyboard
  # focus, should weston not have given it yet (a busy machine maps late).
  DISPLAY=$x_display xdotool windowfocus --sync "$weston_window" mousemove --window "$weston_window" 50 50 \
    click 1 key Escape
  typed=$((typed + 1))
  wait_until 2 process_gone "$pid" && break
done
note "Escape typed $typed times"
wait_exit "$pid" 10
status=$?
(( status == 0 )) || fail "exit status $status ($(cat err.txt))"
grep -q 'on Wayland, ' VideoLog.txt || fail "the title does not say Wayland"
grep -q '^ ESCAPE PRESSED' VideoLog.txt || fail "no ESCAPE PRESSED line after $typed Escapes ($(cat out.txt))"
grep -qE '^ 1024  768 32 +[0-9]+\.[0-9] ' VideoLog.txt || fail "no result line with the first test's rate"
grep -q '"state":"escape"' VideoLog.jsonl || fail "the record's state is not escape: $(cat VideoLog.jsonl)"
note "$(grep -E '^ 1024' VideoLog.txt)"
