#!/usr/bin/env bash
# second_screen.sh FLITTERDECK: on a server with a second screen of
# 800 x 600 x 16, "G2" puts the window, the surfaces and the mode there: the
# row holds screen 1's mode with every cell above zero and no X error.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1
window=" Tarrowby's Direct Draw Function Timingf Test "

"$flitterdeck" SECS 1 RUN G2 >out.txt 2>err.txt &
pid=$!
on_screen_1() { DISPLAY="${DISPLAY%.*}.1" xwininfo -root -tree 2>/dev/null | grep -qF "\"$window\""; }
found=""
wait_for 10 "the window on screen 1" on_screen_1 && found=1
wait_exit $pid 60 || fail "exit status $? ($(cat err.txt))"
[[ -n $found ]] || fail "the window never showed on screen 1"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
grep -q 'seconds tests, .*, screen 1,$' VideoLog.txt || fail "the header does not name screen 1"
row=$(grep -E '^ +[0-9]+ +[0-9]+ +[0-9]+ ' VideoLog.txt) || fail "no result line"
read -r w h b cells <<<"$row"
[[ $w == 800 && $h == 600 && $b == 16 ]] || fail "mode $w $h $b, expected 800 600 16: $row"
read -ra cells <<<"$cells"
(( ${#cells[@]} == 8 )) || fail "expected eight cells: $row"
for cell in "${cells[@]}"; do
  awk -v c="$cell" 'BEGIN { exit !(c > 0) }' || fail "a cell is not above zero: $row"
done
note "result line: $row"
