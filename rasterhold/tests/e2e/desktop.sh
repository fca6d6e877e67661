#!/usr/bin/env bash
# desktop.sh RASTERHOLD: on a 2048 x 768 screen made of two monitors, the
# left one primary, under a window manager (openbox): the main window is
# maximised on the primary monitor with its caption on screen, the settings
# dialog and a help box are centred there, and a run logs the monitor's
# 1024 x 768.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
source "$(dirname "$0")/dialog-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

# centred ID: the window's middle within 40 pixels of the monitor's.
centred() {
  eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "x=" $NF} /Absolute upper-left Y/ {print "y=" $NF}
                                   /Width:/ {print "w=" $NF} /Height:/ {print "h=" $NF}')"
  local dx=$((x + w / 2 - 512)) dy=$((y + h / 2 - 384))
  (( dx * dx < 1600 && dy * dy < 1600 ))
}

"$rasterhold" >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog"
mainwin=$(wait_window "$main") || fail "no main window"
# maximised: the window manager has maximised the main window;
# on_primary: it lies on the left monitor with a caption above its top
# (sets x y w h).
maximised() { xprop -id "$mainwin" _NET_WM_STATE | grep -q '_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ'; }
on_primary() {
  eval "$(xwininfo -id "$mainwin" | awk '/Absolute upper-left X/ {print "x=" $NF} /Absolute upper-left Y/ {print "y=" $NF}
                                         /Width:/ {print "w=" $NF} /Height:/ {print "h=" $NF}')"
  (( x >= 0 && y >= 10 && x + w <= 1024 && y + h <= 768 && w >= 1000 && h >= 600 ))
}
wait_until 5 maximised || fail "the main window is not maximised: $(xprop -id "$mainwin" _NET_WM_STATE)"
wait_until 5 on_primary || fail "main window at $x,$y ${w}x$h, not on the primary monitor with its caption"
centred "$dialog" || fail "settings dialog at $x,$y ${w}x$h is not centred on the primary monitor"
menu 95 a
box=$(wait_window " About The Program" 10) || fail "no About box"
centred "$box" || fail "About box at $x,$y ${w}x$h is not centred on the primary monitor"
press_in "$box" Return
wait_gone " About The Program" || fail "the About box stayed"
dialog=$(wait_window "$settings" 10) || fail "no settings dialog after the About box"
click_units "$dialog" 275 187 300 212   # Exit
wait_exit $pid 20 || fail "Exit: status $?"

timeout 60 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt || fail "the run: $(cat err.txt)"
grep -q '^  Screen setting 1024 x 768 x 32 bits =  3.1 MB$' BMPTime.txt || fail "the run did not log the primary monitor"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
