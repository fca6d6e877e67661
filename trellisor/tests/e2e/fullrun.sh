#!/usr/bin/env bash
# fullrun.sh TRELLISOR BITS: an unattended run of all eight tests of five
# seconds each appends the table block: header, the three heading lines, one
# row of eight rates above zero (test 2, synchronised with the display, at
# most 70), the run details and the nine system lines.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1 bits=$2

"$trellisor" S 5 A >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
expected=$(cat <<END


 ###########################################################################
      DirectX9 D3D Test $bits Bit Version 1.1, DATE
                      Trellisor: OpenGL 3D rendering speed on Linux

               ..................... Frames Per Second ......................
 Resolution    Shaded WireEgg     500 Texture  Colour Texture   Pixel  Vertex
                  Egg   Vsync   Cubes  Tunnel Objects Objects Shader2 Shader2

ROW

  Test Seconds 5
  Commands: S 5 A
END
)
# The date and the row vary; the rest is checked line by line.
head -n 14 VideoLog.txt | sed -E 's/(Version 1\.1, ).*/\1DATE/; s/^ 1024  768 32 .*/ROW/' >shape.txt
diff <(echo "$expected") shape.txt >&2 || fail "the block's first lines differ"
row=$(sed -n 11p VideoLog.txt)
[[ $row =~ ^\ 1024\ \ 768\ 32\ ((\ *[0-9]+\.[0-9]\ ){8})$ ]] || fail "not a row of eight cells: '$row'"
(( ${#row} == 14 + 8 * 8 )) || fail "the row is ${#row} characters long"
read -r -a rates <<<"${BASH_REMATCH[1]}"
for r in "${rates[@]}"; do awk -v r="$r" 'BEGIN { exit !(r > 0) }' || fail "a rate is not above zero: ${rates[*]}"; done
awk -v r="${rates[1]}" 'BEGIN { exit !(r <= 70) }' || fail "test 2 ran at ${rates[1]} frames per second"
[[ $(sed -n 15p VideoLog.txt) =~ ^\ \ Adapter\ \ .+ ]] || fail "no Adapter line"
[[ $(sed -n 16p VideoLog.txt) =~ ^\ \ CPUID ]] || fail "the system lines do not follow"
(( $(wc -l <VideoLog.txt) == 25 )) || fail "expected 25 lines: nine system lines and an empty line end the block"
[[ -z $(tail -n 1 VideoLog.txt) ]] || fail "the block ends with an empty line"
note "rates: ${rates[*]}"
exit 0
