#!/usr/bin/env bash
# interactive.sh RASTERHOLD: the program started without AUTO, driven as a
# person would with the mouse and the keyboard: the settings dialog at
# start, the size list and the write-through tick box, RunTests twice (the
# dialog comes back with the maximum-use memory lines, each run appends an
# entry), the four help dialogs from the menu, the results viewer on
# BMPTime.txt and on another log, and Exit during a run.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
source "$(dirname "$0")/dialog-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT

entries() { count_lines '^ #{68}$' BMPTime.txt; }
result_rows() { count_lines '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt; }

"$rasterhold" >out.txt 2>err.txt &
pid=$!
dialog=$(wait_window "$settings") || fail "no settings dialog at start"
mainwin=$(wait_window "$main") || fail "no main window"
xprop -id "$mainwin" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the main window has no 32 x 32 icon"
geometry "$dialog"
# 300 x 212 dialog units: a unit is a quarter of an average character wide
# and an eighth of one high, so the width/height ratio is 300/4 : 212/8
# times the character's width/height ratio (between 0.35 and 0.65).
awk -v w="$W" -v h="$H" 'BEGIN { r = (w / 75) / (h / 26.5); exit !(r > 0.35 && r < 0.65) }' ||
  fail "settings dialog of $W x $H pixels is not 300 x 212 dialog units"
[[ -f BMPTime.txt ]] && fail "the log was touched before a run"
# The memory list holds nine lines at start; below them it is empty.
start_ink=$(ink "$dialog" 7 110 150 65)
[[ $start_ink == 0 ]] || fail "memory list has text below its start lines ($start_ink)"
[[ $(ink "$dialog" 7 37 150 70) -gt 200 ]] || fail "no memory start lines"
# Its values stand in a column at the tab stop, 120 units into the list,
# clear of the labels.
[[ $(ink "$dialog" 112 44 10 60) == 0 ]] || fail "memory values are not at their tab stop"
[[ $(ink "$dialog" 126 44 36 60) -gt 100 ]] || fail "no memory values in their column"
import -window "$dialog" system-before.png

# The smallest size: open the list, go to its first entry, take it.
popup click_units "$dialog" 235 76 300 212
for _ in $(seq 1 12); do xdotool key Up; done
xdotool key Return
wait_gone_id "$popup_id" || fail "the size list stayed open"
# Ticking the box makes the dialog anew with the other write-through line.
click_units "$dialog" 280 169 300 212
wait_gone_id "$dialog" || fail "the tick box did not make the dialog anew"
dialog=$(wait_window "$settings") || fail "no settings dialog after the tick box"
import -window "$dialog" system-after.png
geometry "$dialog"
line=$(convert system-before.png -crop "$((280 * W / 300))x$((9 * H / 212))+$((6 * W / 300))+$((19 * H / 212))" +repage png:- | md5sum)
line2=$(convert system-after.png -crop "$((280 * W / 300))x$((9 * H / 212))+$((6 * W / 300))+$((19 * H / 212))" +repage png:- | md5sum)
[[ $line != "$line2" ]] || fail "the write-through line did not change"

click_units "$dialog" 235 187 300 212   # RunTests
wait_gone "$settings" || fail "the settings dialog stayed during the run"
dialog=$(wait_window "$settings" 60) || fail "the settings dialog did not come back after the run"
[[ $(entries) == 1 ]] || fail "first run: $(entries) entries"
[[ $(result_rows) == 2 ]] || fail "first run: $(result_rows) result lines, expected 0.5 and 1.0 MB"
grep -q '^  Original CreateFile using FILE_FLAG_WRITE_THROUGH $' BMPTime.txt || fail "write-through not in the end block"
grep -q '^  Batch Commands' BMPTime.txt && fail "a batch commands line without a command line"
[[ $(ink "$dialog" 7 110 150 65) -gt 200 ]] || fail "no maximum-use memory lines after the run"
kill -0 $pid || fail "the program ended after the run"
note "first run: $(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt | tr -s ' ' | tr '\n' '|')"

# One size more for the second run; its files replace the first run's.
popup click_units "$dialog" 235 76 300 212
xdotool key Down Return
wait_gone_id "$popup_id" || fail "the size list stayed open"
click_units "$dialog" 235 187 300 212
wait_gone "$settings" || fail "the settings dialog stayed during the second run"
dialog=$(wait_window "$settings" 60) || fail "no settings dialog after the second run"
[[ $(entries) == 2 ]] || fail "second run: $(entries) entries"
[[ $(result_rows) == 5 ]] || fail "second run: $(( $(result_rows) - 2 )) result lines, expected 3"
[[ $(count_lines '^                    End at ' BMPTime.txt) == 2 ]] || fail "second run: no end block"
ls ./*.bmp >/dev/null 2>&1 || fail "the last run's image files should stay until the next run"

# Each help dialog from the Help menu, closed with OK; the settings
# dialog is gone while it is open and back after it.
geometry "$dialog"
SW=$W SH=$H
# The texts show one under the other: so many bands of text above OK
# (the About box's icon left out, its two empty lines show nothing).
for help in "a: About The Program:200:70:3" "v: Version Information:300:135:3" \
            "d: Test Description:285:200:18" "b: Batch Run Time Parameters:300:170:9"; do
  IFS=: read -r key caption width height lines <<<"$help"
  menu 95 "$key"
  box=$(wait_window "$caption" 10) || fail "no help dialog \"$caption\""
  xdotool search --name "^$settings\$" >/dev/null 2>&1 && fail "settings dialog open beside \"$caption\""
  geometry "$box"
  # Its size in dialog units, converted as the settings dialog's is.
  awk -v w="$W" -v h="$H" -v ew="$((width * SW / 300))" -v eh="$((height * SH / 212))" \
    'BEGIN { exit !(w - ew <= 2 && ew - w <= 2 && h - eh <= 2 && eh - h <= 2) }' ||
    fail "\"$caption\" is $W x $H pixels, not $width x $height dialog units"
  import -window "$box" help.png
  convert help.png -crop "$(((width - 30) * W / width))x$(((height - 22) * H / height))+$((25 * W / width))+0" +repage texts.png
  [[ $(text_rows texts.png) == "$lines" ]] || fail "\"$caption\" shows $(text_rows texts.png) lines of text, expected $lines"
  click_units "$box" $((width / 2)) $((height - 13)) "$width" "$height"   # OK
  wait_gone "$caption" || fail "OK did not close \"$caption\""
  dialog=$(wait_window "$settings") || fail "no settings dialog after \"$caption\""
done
note "help dialogs opened and closed"

# The results viewer: the entries of BMPTime.txt, the latest chosen, then
# the first; three heading lines, a blank one and the entry's sizes.
# pick_and_read UPS: in the entry list, picks the entry UPS above the
# latest (or, for "first", double-clicks the first); then counts the text lines of the results dialog (in rows) and
# closes it with OK.
pick_and_read() {
  local pick shown
  pick=$(wait_window "Results" 10) || fail "no entry list"
  if [[ $1 == first ]]; then  # a double click on the first line
    geometry "$pick"
    xdotool mousemove --window "$pick" $((60 * W / 220)) $((19 * H / 150)) click --repeat 2 --delay 80 1
  else
    focus_window "$pick" || fail "the entry list did not take the focus"
    for _ in $(seq 1 "$1"); do xdotool key Up; done
    xdotool key Return
  fi
  wait_gone_id "$pick" || fail "the entry list stayed"
  shown=$(wait_window "Results" 10) || fail "no results dialog"
  geometry "$shown"
  import -window "$shown" results.png
  convert results.png -crop "$((280 * W / 480))x$((125 * H / 160))+$((8 * W / 480))+$((7 * H / 160))" +repage list.png
  rows=$(text_rows list.png)
  # Beside the lines, the chart of the entry's times: its coloured lines
  # and points (saturated pixels; the dialog itself is grey).
  [[ -n ${E2E_SHOTS:-} ]] && cp results.png "$E2E_SHOTS/results-$1.png"
  convert results.png -crop "$((175 * W / 480))x$((130 * H / 160))+$((300 * W / 480))+$((5 * H / 160))" +repage chart.png
  chart_ink=$(convert chart.png -colorspace HSL -channel G -separate +channel -threshold 40% \
    -format '%[fx:round(mean*w*h)]' info:)
  focus_window "$shown" || fail "the results dialog did not take the focus"
  xdotool key Return
  wait_gone_id "$shown" || fail "OK did not close the results"
  dialog=$(wait_window "$settings") || fail "no settings dialog after the results"
}
view_entry() { menu 35 d; pick_and_read "$1"; }
view_entry 1
[[ $rows == 5 ]] || fail "entry before the latest shows $rows text lines, expected 3 headings and 2 sizes"
view_entry 0
[[ $rows == 6 ]] || fail "latest entry shows $rows text lines, expected 3 headings and 3 sizes"
(( chart_ink > 60 )) || fail "the latest entry's chart shows $chart_ink coloured pixels: no lines drawn"
view_entry first
[[ $rows == 5 ]] || fail "first entry (double click) shows $rows text lines, expected 3 headings and 2 sizes"
note "results viewer: latest and first entry"

# Another log through the file chooser: it opens in the start directory;
# the second time in the directory chosen the first time.
mkdir older
second=$(grep -n '^ #####' BMPTime.txt | sed -n 2p | cut -d: -f1)
head -n $((second - 1)) BMPTime.txt >older/old.txt
view_file() {  # view_file TYPED: types after the start path, picks the only entry
  menu 35 f
  local chooser
  chooser=$(wait_window "Open" 10) || fail "no file chooser"
  focus_window "$chooser" || fail "the file chooser did not take the focus"
  xdotool key End
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_gone_id "$chooser" || fail "the file chooser stayed"
  pick_and_read 0
}
view_file /older/old.txt
[[ $rows == 5 ]] || fail "the other log's entry shows $rows text lines, expected 3 headings and 2 sizes"
view_file /old.txt
[[ $rows == 5 ]] || fail "the chooser did not open in the directory chosen before ($rows text lines)"
note "results viewer: another log through the file chooser"

# A third run; a help dialog opened and closed during it brings the
# settings dialog back while the run goes on; Exit from the menu then
# ends the program without an end block for it, and deletes the files.
click_units "$dialog" 235 187 300 212
wait_gone "$settings" || fail "the settings dialog stayed during the third run"
[[ $(entries) == 3 ]] || fail "third run: no entry header"
menu 95 a
box=$(wait_window " About The Program" 10) || fail "no About box during the run"
focus_window "$box" || fail "the About box did not take the focus"
xdotool key Return
wait_gone " About The Program" || fail "Enter did not close the About box"
dialog=$(wait_window "$settings" 5) || fail "no settings dialog after the About box during the run"
[[ $(count_lines '^                    End at ' BMPTime.txt) == 2 ]] || fail "the third run ended before Exit"
menu 35 e
wait_exit $pid 20
status=$?
[[ $status == 0 ]] || fail "Exit: status $status ($(cat err.txt))"
[[ $(count_lines '^                    End at ' BMPTime.txt) == 2 ]] || fail "Exit wrote an end block"
ls ./*.bmp 2>/dev/null && fail "image files left behind after Exit"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
