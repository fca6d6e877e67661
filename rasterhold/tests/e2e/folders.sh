#!/usr/bin/env bash
# folders.sh RASTERHOLD: one run at a time in a folder. A second run there
# says so and exits 1 without touching the first run's files, which then
# completes as usual; a run in another folder is not held up. Every ladder
# size's file name is cleared at the start and the end, also one a smaller
# run would not write.
scripts=$(cd "$(dirname "$0")/../../../scripts" && pwd)
source "$scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT
rows='^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} '

"$rasterhold" AUTO MAXSIZE 8 RUNSECS 2 >first.txt 2>first-err.txt &
first=$!
wait_window_like "Rasterhold Scrolling" 30 >/dev/null || fail "the first run never scrolled"
before=$(ls -l --time-style=+%s.%N ./*.bmp)
[[ -n $before ]] || fail "no image files during the first run"
timeout 20 "$rasterhold" AUTO MAXSIZE 1 >second.txt 2>second-err.txt
status=$?
[[ $status == 1 ]] || fail "second run in the folder: exit status $status"
grep -q "Another run of Rasterhold uses this folder ($E2E_DIR); this one ends." second-err.txt ||
  fail "the second run did not say why: $(cat second-err.txt)"
[[ $(ls -l --time-style=+%s.%N ./*.bmp) == "$before" ]] || fail "the second run touched the first run's files"
[[ $(count_lines '^ #{68}$' BMPTime.txt) == 1 ]] || fail "the second run wrote to the log"

# On an X server of its own: its window would cover the first run's, whose
# times would then not be valid.
mkdir other
(cd other && timeout 60 "$scripts/with-xvfb" -- "$rasterhold" AUTO MINTIME MAXSIZE 1 >out.txt 2>err.txt) || fail "a run in another folder: $(cat other/err.txt)"

wait_exit $first 60
status=$?
[[ $status == 0 ]] || fail "the first run: exit status $status ($(cat first-err.txt))"
[[ $(count_lines "$rows" BMPTime.txt) == 5 ]] || fail "the first run did not complete"
grep -q 'ERROR MESSAGE' BMPTime.txt && fail "the first run failed"
ls ./*.bmp 2>/dev/null && fail "image files left behind"

# Files of a killed larger run: a small run clears every ladder size.
for name in B1k6x1k6.bmp B6k5x6k5.bmp B13kx13k.bmp; do echo stale >"$name"; done
timeout 60 "$rasterhold" AUTO MINTIME MAXSIZE 1 >out.txt 2>err.txt || fail "the small run: $(cat err.txt)"
ls ./*.bmp 2>/dev/null && fail "a larger run's files are left"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
