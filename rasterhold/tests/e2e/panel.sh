#!/usr/bin/env bash
# panel.sh RASTERHOLD: on a screen of two monitors with the primary one on
# the right, under a window manager (openbox), the progress panels of a
# run lie inside the main window on the primary monitor, clear of the
# drawing area below the menu bar, and show their texts (dark letters, the
# description's white box) rather than an empty or see-through window.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1

# geometry_of ID: sets X Y W H (absolute) of the window.
geometry_of() { read -r X Y W H < <(window_geometry "$1"); }

"$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt &
pid=$!
main=$(window_of_class Rasterhold) || fail "no main window ($(cat err.txt))"
checked=0 seen=0 last=""
while kill -0 $pid 2>/dev/null && (( checked == 0 )); do
  panel=$(xdotool search --name '^Progress Panel$' 2>/dev/null | head -n1)
  if [[ -z $panel ]]; then sleep 0.05; continue; fi
  seen=$((seen + 1))
  geometry_of "$panel"
  px=$X py=$Y pw=$W ph=$H
  geometry_of "$main"
  mx=$X my=$Y mw=$W mh=$H
  # The drawing area: the main window's child that is not the panel.
  area=$(xwininfo -children -id "$main" | awk '/^ +0x/ {print $1}' | while read -r c; do
           (( c != panel )) && echo "$c"; done | head -n1)
  [[ -n $area ]] || { last="no drawing area"; continue; }
  geometry_of "$area"
  ay=$Y
  # The whole screen, cut to the panel (a shot of the panel's own window
  # would make ImageMagick wait for it to be exposed).
  import -window root -crop "${pw}x${ph}+${px}+${py}" +repage shot.png 2>/dev/null || continue
  # Only a shot taken while the panel was still there counts.
  xwininfo -id "$panel" >/dev/null 2>&1 || continue
  dark=$(convert shot.png -colorspace Gray -threshold 30% -negate -format '%[fx:round(mean*w*h)]' info:)
  white=$(convert shot.png -fill black +opaque white -fill white -opaque white -format '%[fx:round(mean*w*h)]' info:)
  last="panel ${pw}x${ph}+${px}+${py}, main window ${mw}x${mh}+${mx}+${my}, drawing area from y $ay; $dark dark and $white white pixels"
  (( px >= 1024 && px + pw <= 2048 && py >= 0 && py + ph <= 768 )) || fail "not on the primary monitor: $last"
  (( px >= mx && px + pw <= mx + mw && py >= my && py + ph <= ay )) ||
    fail "not in the main window above its drawing area: $last"
  (( dark > 200 && white > 500 )) || fail "the panel is not painted: $last"
  checked=1
done
note "$last"
(( seen > 0 )) || fail "no progress panel during the run"
(( checked )) || fail "no panel could be looked at: $last"
wait_exit $pid 60 || fail "the run ended with status $? ($(cat err.txt))"
