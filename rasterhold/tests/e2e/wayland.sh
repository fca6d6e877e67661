#!/usr/bin/env bash
# wayland.sh RASTERHOLD: on a headless weston of its own with no X server
# (scripts/with-weston, weston's timeline in SUITE_WESTON_TIMELINE), an
# unattended run chooses the Wayland back end by itself, runs to its end,
# marks its entry as timed on Wayland, logs the output's size and records
# the compositor; every frame it counted as presented is one the compositor
# showed, and the scroll steps come no faster than the compositor presented
# them. An interactive run, and a back end not known, are refused; a
# compositor that goes away ends the run.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
rasterhold=$1
showlog() { [[ -f BMPTime.txt ]] && { echo "--- BMPTime.txt:" >&2; cat BMPTime.txt >&2; }; }
trap 'showlog; rm -rf "$E2E_DIR"' EXIT
[[ -z ${DISPLAY:-} && -n ${WAYLAND_DISPLAY:-} && -n ${SUITE_WESTON_TIMELINE:-} ]] ||
  fail "needs with-weston and with-timeline, without DISPLAY"

timeout 120 "$rasterhold" AUTO MAXSIZE 1 RUNSECS 1 >out.txt 2>err.txt
status=$?
[[ $status == 0 ]] || fail "exit status $status ($(cat err.txt))"
[[ -s err.txt ]] && fail "standard error of a completed run: $(cat err.txt)"
[[ $(count_lines 'Scroll/Repeat [0-9.]+ ms' out.txt) == 2 ]] || fail "size lines: $(cat out.txt)"
grep -qE '^ BMP Benchmark Version 2\.2x for 64 bit Linux on Wayland [A-Z][a-z]{2} ' BMPTime.txt ||
  fail "no Wayland title line"
grep -q '^  Screen setting 1024 x 768 x 32 bits =  3.1 MB$' BMPTime.txt || fail "no screen line of the output's size"
mapfile -t rows < <(grep -E '^ +[0-9]+\.[0-9] +[0-9]+\.[0-9]{2} ' BMPTime.txt)
[[ ${#rows[@]} == 2 ]] || fail "expected 2 result lines, got ${#rows[@]}"
ls ./*.bmp 2>/dev/null && fail "image files left behind"

# weston writes the timeline as it repaints: wait until it has the run's
# last frame (its count stops growing).
surface_flushes() {
  local id
  id=$(grep -o '"id":[0-9]*, "type":"weston_surface", "desc":"top-level window .* of Rasterhold"' \
         "$SUITE_WESTON_TIMELINE" | head -n1 | grep -o '^"id":[0-9]*' | cut -d: -f2)
  [[ -n $id ]] || { echo 0; return; }
  grep -c "\"N\":\"core_flush_damage\", \"ws\":$id," "$SUITE_WESTON_TIMELINE"
}
last=-1
for _ in $(seq 1 40); do
  now=$(surface_flushes)
  [[ $now == "$last" && $now -gt 0 ]] && break
  last=$now
  sleep 0.1
done
[[ $now -gt 0 ]] || fail "the compositor's timeline has no repaint of the window"
python3 - BMPTime.jsonl "$now" "${rows[@]}" <<'PY' || fail "record: $(tail -c 600 BMPTime.jsonl)"
import json, sys
record = json.loads(open(sys.argv[1]).read().splitlines()[-1])
flushes = int(sys.argv[2])
display = record["setup"]["display"]
assert display["server"] == "wayland", display
assert display["compositor"] == "weston", display
assert "xdg_wm_base" in display["protocols"] and "wp_presentation" in display["protocols"], display
assert display["screen"] == {"width": 1024, "height": 768}, display
frames = display["frames"]
# Each drawing call of the run is a frame; paced by the compositor, each
# one is presented. The compositor repainted the window for each of them
# and once more for the black frame that mapped it.
assert frames["committed"] > 0 and frames["presented"] == frames["committed"], frames
assert frames["discarded"] == 0, frames
assert frames["presented"] + 1 == flushes, (frames, flushes)
refresh = frames["measured_refresh_hz"]
assert 5 < refresh < 240, frames
# One scroll step a presented frame: paced by the output, not as fast as
# the program could draw (an unpaced step takes well under a millisecond).
# The refresh is the median of the last presentation intervals, and on a
# busy machine the compositor's intervals vary around it, so a size's own
# steps may run somewhat faster than that median: half again is allowed.
for row in sys.argv[3:]:
    ms_per_step = float(row.split()[4])
    assert 1000 / ms_per_step <= refresh * 1.5, (row, refresh)
print(f"-- {frames['presented']} frames presented at {refresh:.1f} Hz; the compositor repainted {flushes}")
PY

# An interactive run needs the X dialogs: refused on Wayland when asked
# for, and without X it has nowhere else to go.
timeout 20 "$rasterhold" --backend wayland MAXSIZE 1 >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] || fail "interactive run on Wayland: status $status"
grep -q 'an interactive run needs an X display' err.txt || fail "interactive run: $(cat err.txt)"
timeout 20 "$rasterhold" MAXSIZE 1 >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] || fail "interactive run with no X server: status $status ($(cat err.txt))"
# A back end not known is an error before anything opens; --help takes the option.
timeout 20 "$rasterhold" --backend vesa AUTO >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] || fail "an unknown back end: status $status"
grep -q vesa err.txt || fail "an unknown back end: $(cat err.txt)"
SUITE_BACKEND=bogus timeout 20 "$rasterhold" AUTO >out.txt 2>err.txt
status=$?
[[ $status == 2 ]] || fail "an unknown SUITE_BACKEND: status $status"
grep -q 'SUITE_BACKEND=bogus' err.txt || fail "an unknown SUITE_BACKEND: $(cat err.txt)"
timeout 20 "$rasterhold" --backend wayland --help >out.txt 2>err.txt || fail "--help with --backend"
grep -q -- '--backend' out.txt || fail "--help says nothing of --backend"
[[ $(count_lines '^ #{68}$' BMPTime.txt) == 1 ]] || fail "a refused run wrote to the log"

# The compositor going away mid-run ends it as a lost X server does: a
# message, status 2, the image files deleted, and no figure from the frames
# nobody showed. (Last: the compositor is gone afterwards.)
rm -f BMPTime.txt BMPTime.jsonl
timeout 120 "$rasterhold" AUTO MAXSIZE 8 RUNSECS 5 >out.txt 2>err.txt &
pid=$!
wait_file_has BMPTime.txt '^     0\.5 ' 60 || fail "the run did not get past its first size ($(cat err.txt))"
kill "$SUITE_WESTON_PID"
status=0
wait_exit $pid 20 || status=$?
[[ $status == 2 ]] || fail "exit status $status after losing the compositor ($(cat err.txt))"
grep -q 'the Wayland compositor went away' err.txt || fail "no message: $(cat err.txt)"
grep -qE '^     1\.0 ' BMPTime.txt && fail "a result line of the size the compositor left during"
ls ./*.bmp 2>/dev/null && fail "image files left behind after losing the compositor"
trap 'rm -rf "$E2E_DIR"' EXIT
exit 0
