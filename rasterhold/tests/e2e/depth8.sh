#!/usr/bin/env bash
# depth8.sh RASTERHOLD (on an 8-bit screen): a run shows its images through
# the colour cube, with a device bitmap for every image, and logs the
# screen's 8 bits; the settings dialog's labels are text, not dark bars.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
source "$(dirname "$0")/dialog-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

timeout 120 "$rasterhold" AUTO MAXSIZE 2 RUNSECS 1 >out.txt 2>err.txt &
pid=$!
# The rotated image stays up for a second: it is in colour once drawn.
id=$(wait_window_like "Rasterhold Rotate 816" 60) || fail "the run never rotated 816 x 816"
in_colour() {
  import -window root shot.png
  colours=$(convert shot.png -crop 400x400+0+30 +repage -format '%k' info:)
  (( colours >= 20 ))
}
wait_until 5 in_colour
wait_exit $pid 60
status=$?
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 3 ]] || fail "expected 3 result lines, got ${#rows[@]}"
for row in "${rows[@]}"; do [[ ${row##* } == 3 ]] || fail "a device bitmap was not made: $row"; done
grep -q '^  Screen setting 1024 x 768 x 8 bits =  0.8 MB$' BMPTime.txt || fail "no 8-bit screen line"
(( colours >= 20 )) || fail "the image shows only $colours colours"
[[ -s err.txt ]] && fail "standard error: $(cat err.txt)"
note "8-bit run: ${rows[*]}; $colours colours on screen"

"$rasterhold" >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog"
# "Maximum Image MBytes" at 193,58 (100 x 8 units) and the RunTests button:
# letters mark part of the box, a bar all of it (once the dialog is drawn).
labels_are_text() {
  local box x y w h
  for box in "193 58 100 8" "215 180 40 14"; do
    read -r x y w h <<<"$box"
    dark=$(ink "$dialog" "$x" "$y" "$w" "$h")
    geometry "$dialog"
    area=$(( w * W / 300 * h * H / 212 ))
    label="$x,$y"
    (( dark > 0 && dark * 3 < area )) || return 1
  done
}
wait_until 5 labels_are_text || fail "label at $label: $dark of $area pixels dark"
click_units "$dialog" 275 187 300 212   # Exit
wait_exit $pid 20 || fail "Exit: status $?"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
