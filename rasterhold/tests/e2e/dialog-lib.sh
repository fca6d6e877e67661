# Helpers for driving Rasterhold's dialogs: sourced after scripts/e2e-lib.sh.
# Sizes and points are given in dialog units and converted through the
# window's size in pixels, so the tests need not know the font.
settings="  Tarrowby's BMP Save/Load/Move/Edit Benchmark"
main=" BMP Save/Load/Move/Edit Benchmark "

# geometry ID: sets W and H, the window's size in pixels.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; W=$WIDTH; H=$HEIGHT; }
# click_units ID X Y WIDTH HEIGHT: clicks the point X, Y (dialog units) of a
# dialog WIDTH x HEIGHT dialog units in size.
click_units() {
  geometry "$1"
  xdotool mousemove --window "$1" $(($2 * W / $4)) $(($3 * H / $5)) click 1
}
# ink ID X Y W H (dialog units of the settings dialog): how many pixels of
# that part of the dialog are text-dark.
ink() {
  geometry "$1"
  import -window "$1" shot.png
  convert shot.png -crop "$(($4 * W / 300))x$(($5 * H / 212))+$(($2 * W / 300))+$(($3 * H / 212))" +repage \
    -colorspace Gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:
}
# text_rows FILE: the number of separate bands of text in a picture (an
# underline a few pixels below its letters belongs to their band).
text_rows() {
  convert "$1" -colorspace Gray -threshold 50% -negate -scale "1x$(identify -format %h "$1")!" -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 && ($3 + 0) > 0 { if (!seen || NR - last > 4) n++; seen = 1; last = NR } END { print n + 0 }'
}
toplevels() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | sort; }
# popup COMMAND...: runs the command (a click) and waits until the pop-up
# menu it opens is on screen; popup_id is then its window.
popup() {
  local before
  before=$(toplevels)
  "$@"
  wait_for 5 "a pop-up window" new_toplevel "$before" || fail "no pop-up after $*"
}
# new_toplevel BEFORE: a visible top-level window not in the list BEFORE
# has come (its id in popup_id).
new_toplevel() { popup_id=$(comm -13 <(echo "$1") <(toplevels) | head -n1); [[ -n $popup_id ]]; }
menu() {  # menu X KEY: opens the menu bar's pop-up at X and picks KEY
  popup xdotool mousemove --window "$mainwin" "$1" 10 click 1
  xdotool key "$2"
}
# wait_gone_id ID: waits (5 s at most) until the window no longer exists;
# wait_gone NAME: until no window has that name (10 s at most).
wait_gone_id() { wait_for 5 "window $1 to go" window_gone "$1"; }
window_gone() { ! xdotool getwindowname "$1" >/dev/null 2>&1; }
wait_gone() { wait_for 10 "no window named '$1'" name_gone "$1"; }
name_gone() { ! xdotool search --name "^$1\$" >/dev/null 2>&1; }
