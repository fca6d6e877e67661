#!/usr/bin/env bash
# textures.sh TRELLISOR BITS: the textures F1 ... F5 may be PNG and JPEG
# files as well as BMP: test 4 runs to its result with one of each kind
# (baseline and progressive JPEG); a JPEG cut short is refused with its
# reason on standard error and ends the run at test 4 as a missing texture
# does.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
trellisor=$1
data=$(dirname "$trellisor")/trellisor_data
cp "$data"/* .
convert tile1.bmp tile1.png
convert windows.bmp -quality 90 windows.jpg
convert tile4.bmp -quality 90 -interlace JPEG tile4.jpg

note "PNG and JPEG textures"
"$trellisor" T 4 A S 5 F1 tile1.png F5 windows.jpg F3 tile4.jpg >out.txt 2>err.txt ||
  fail "exit status $? with PNG and JPEG textures ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
grep -qE '^ *[0-9]+\.[0-9] Frames Per Second Overall$' VideoLog.txt || fail "no result for test 4"
rm VideoLog.txt

note "truncated JPEG texture"
head -c 3000 windows.jpg >cut.jpg
"$trellisor" T 4 A S 5 F5 cut.jpg >out.txt 2>err.txt && fail "exit status 0 with a truncated JPEG texture"
grep -qF 'cut.jpg is refused: the JPEG file is truncated' err.txt || fail "no reason: $(cat err.txt)"
grep -qxF '  cut.jpg file not found' VideoLog.txt || fail "no log line for the texture: $(cat VideoLog.txt)"
grep -q 'Frames Per Second Overall' VideoLog.txt && fail "a test with a damaged texture has no result"
exit 0
