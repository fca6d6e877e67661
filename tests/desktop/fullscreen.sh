#!/usr/bin/env bash
# A desktop with a window manager and panels that reserve strips along the
# top and the bottom of the primary monitor: the screen-sized windows of
# Pencaster and Trellisor must be full-screen windows (_NET_WM_STATE_FULLSCREEN)
# that cover the primary monitor exactly, above both panels, and still log
# the monitor's size; Trellisor given a window size keeps an ordinary window.
#   fullscreen.sh X-DOCK PENCASTER TRELLISOR
# Runs under scripts/with-xvfb with XVFB_WM set (and XVFB_MONITORS for a
# desktop of two monitors); see tests/CMakeLists.txt.
source "$(dirname "$0")/../../scripts/e2e-lib.sh"
dock=$1 pencaster=$2 trellisor=$3
read -r mx my mw mh < <(xrandr --listmonitors | awk '$2 ~ /^\*/ || NR == 2 {split($3, g, /[\/x+]/); m = g[5] " " g[6] " " g[1] " " g[3]} $2 ~ /^\*/ {exit} END {print m}')
[[ -n ${mw:-} ]] || fail "no monitor: $(xrandr --listmonitors)"
note "primary monitor ${mw}x${mh}+${mx}+${my}; window manager: ${XVFB_WM:-none}"

# The panels: 30 pixels at the top of the primary monitor, 24 at its
# bottom (the bottom strip is counted from the screen's bottom edge).
start_dock() {
  "$dock" "$@" >"dock-$1.txt" 2>&1 &
  wait_file_has "dock-$1.txt" ready 5 || fail "the $1 panel did not start: $(cat "dock-$1.txt")"
}
start_dock top "$mx" "$mw" 30
dock_pids=$!
start_dock bottom "$mx" "$mw" 24
dock_pids="$dock_pids $!"
trap 'kill $dock_pids 2>/dev/null; rm -rf "$E2E_DIR"' EXIT
read -r wa_y < <(xprop -root _NET_WORKAREA | awk -F '[=,]' '{print $3 + 0}')
(( wa_y >= 30 )) || fail "the window manager reserves no strip for the top panel: $(xprop -root _NET_WORKAREA)"

# wait_viewable ID: waits (10 s at most) until the window is on screen.
wait_viewable() { wait_for 10 "window $1 on screen" viewable "$1"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# above_panels ID: the window stands above both panels in the window
# manager's stacking order (bottom to top).
above_panels() {
  local order own at panel
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' |
          while read -r w; do printf '%d\n' "$w"; done)
  own=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
  [[ -n $own ]] || return 1
  for panel in $(xdotool search --name '^x-dock$'); do
    at=$(grep -nx "$panel" <<<"$order" | cut -d: -f1)
    [[ -n $at ]] && (( at < own )) || return 1
  done
}

# full_screen_on_primary ID: the window is in the full-screen state and
# covers the primary monitor exactly (sets state x y w h).
full_screen_on_primary() {
  state=$(xprop -id "$1" _NET_WM_STATE 2>/dev/null)
  read -r x y w h < <(window_geometry "$1")
  [[ $state == *_NET_WM_STATE_FULLSCREEN* && "$x $y $w $h" == "$mx $my $mw $mh" ]]
}

# check_full_screen CLASS CMD...: runs the program and checks its window
# once it is shown: full-screen state, exactly the primary monitor, above
# the panels; the program must end with status 0.
check_full_screen() {
  local class=$1 id pid
  shift
  "$@" >out.txt 2>err.txt &
  pid=$!
  id=$(window_of_class "$class") || fail "no window of class $class for $1 ($(cat err.txt))"
  wait_viewable "$id" || fail "the window of $1 is never shown"
  wait_until 5 full_screen_on_primary "$id"
  note "$(basename "$1"): window ${w}x${h}+${x}+${y}, $state"
  [[ $state == *_NET_WM_STATE_FULLSCREEN* ]] || fail "$1: the window is not in the full-screen state"
  [[ "$x $y $w $h" == "$mx $my $mw $mh" ]] || fail "$1: window ${w}x${h}+${x}+${y}, not the primary monitor"
  above_panels "$id" || fail "$1: a panel stands above the window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
  wait_exit $pid 120 || fail "$1 ended with status $? ($(cat err.txt))"
}

check_full_screen WinTest "$pencaster" SECS 1 RUN
grep -qE "^ *$mw +$mh +32 " VideoLog.txt || fail "Pencaster does not log ${mw} x ${mh}"
check_full_screen 'D3D9 Benchmark' "$trellisor" T 1 S 5 A
grep -q "Egg Gouraud shading at $mw x $mh x" VideoLog.txt || fail "Trellisor does not log ${mw} x ${mh}"

# With a window size Trellisor's window is an ordinary one of that size.
"$trellisor" W 640 H 480 T 1 S 5 A >out.txt 2>err.txt &
pid=$!
id=$(window_of_class 'D3D9 Benchmark') || fail "no window for Trellisor W 640 H 480 ($(cat err.txt))"
wait_viewable "$id" || fail "Trellisor's window of 640 x 480 is never shown"
xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && fail "Trellisor W 640 H 480 went full screen"
read -r x y w h < <(window_geometry "$id")
[[ "$w $h" == "640 480" ]] || fail "Trellisor W 640 H 480: window ${w}x${h}+${x}+${y}"
wait_exit $pid 120 || fail "Trellisor W 640 H 480 ended with status $? ($(cat err.txt))"
grep -q "Egg Gouraud shading at 640 x 480 x" VideoLog.txt || fail "Trellisor does not log 640 x 480"
note "Pencaster and Trellisor cover the primary monitor above its panels"
