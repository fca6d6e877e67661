#!/usr/bin/env bash
# A desktop of two monitors on one X screen: each program must take the
# primary monitor (here the right-hand one, so its origin is not 0, 0) as
# its screen, log its size and put its window exactly on it.
#   monitors.sh PENCASTER FLITTERDECK TRELLISOR RASTERHOLD
# Runs under scripts/with-xvfb with XVFB_MONITORS set (and XVFB_WM when a
# window manager is wanted); see tests/desktop/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
pencaster=$1 flitterdeck=$2 trellisor=$3 rasterhold=$4
read -r mx my mw mh < <(xrandr --listmonitors | awk '$2 ~ /^\*/ {split($3, g, /[\/x+]/); print g[5], g[6], g[1], g[3]}')
[[ -n ${mw:-} ]] || fail "no primary monitor: $(xrandr --listmonitors)"
note "primary monitor ${mw}x${mh}+${mx}+${my}; window manager: ${XVFB_WM:-none}"

# The windows are found by their class, which each program sets
# (window_of_class, window_geometry: scripts/e2e-lib.sh).

# placed CLASS EXACT: the program's window is where it belongs (sets x y w
# h): EXACT=1 the monitor itself, EXACT=0 inside the monitor (a maximised
# window with a frame). The window is looked up at each call: going full
# screen without a window manager makes a new window.
placed() {
  found_window --class "^$1\$" || return 1
  read -r x y w h < <(window_geometry "$found_window_id")
  if [[ $2 == 1 ]]; then
    [[ "$x $y $w $h" == "$mx $my $mw $mh" ]]
  else
    (( x >= mx && y >= my && x + w <= mx + mw && y + h <= my + mh ))
  fi
}

# check_window CLASS EXACT CMD...: runs the program and checks its window
# is placed (as above) once it is shown.
check_window() {
  local class=$1 exact=$2 pid
  shift 2
  "$@" >out.txt 2>err.txt &
  pid=$!
  window_of_class "$class" >/dev/null || fail "no window of class $class for $1 ($(cat err.txt))"
  x=- y=- w=- h=-
  if ! wait_until 10 placed "$class" "$exact"; then
    [[ $exact == 1 ]] && fail "$1: window ${w}x${h}+${x}+${y}, not the primary monitor"
    fail "$1: window ${w}x${h}+${x}+${y} is not inside the primary monitor"
  fi
  note "$(basename "$1"): window ${w}x${h}+${x}+${y}"
  wait_exit $pid 120 || fail "$1 ended with status $? ($(cat err.txt))"
}

check_window WinTest 1 "$pencaster" SECS 1 RUN
check_window DDTest 1 "$flitterdeck" SECS 4 RUN T1
check_window 'D3D9 Benchmark' 1 "$trellisor" T 1 S 5 A
[[ $(grep -c "^ *$mw  *$mh 32 " VideoLog.txt) == 2 ]] || fail "Pencaster and Flitterdeck do not both log ${mw} x ${mh}"
grep -q "Egg Gouraud shading at $mw x $mh x" VideoLog.txt || fail "Trellisor does not log ${mw} x ${mh}"
check_window Rasterhold 0 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1
grep -q "Screen setting $mw x $mh x" BMPTime.txt || fail "BMPTime.txt: $(grep -i screen BMPTime.txt)"
note "every program took the primary monitor"
