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
# menu it opens is on screen.
popup() {
  local before
  before=$(toplevels)
  "$@"
  for _ in $(seq 1 50); do
    [[ -n $(comm -13 <(echo "$before") <(toplevels)) ]] && { sleep 0.1; return 0; }
    sleep 0.1
  done
  fail "no pop-up after $*"
}
menu() {  # menu X KEY: opens the menu bar's pop-up at X and picks KEY
  popup xdotool mousemove --window "$mainwin" "$1" 10 click 1
  xdotool key "$2"
}
wait_gone_id() { for _ in $(seq 1 50); do xdotool getwindowname "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
wait_gone() { for _ in $(seq 1 100); do xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
