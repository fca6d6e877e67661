#!/usr/bin/env bash
# wayland.sh FLITTERDECK: a short unattended run on a compositor of its own
# with no X server (scripts/with-weston, its timeline stream written where
# SUITE_WESTON_TIMELINE says): status 0, a block marked as timed on Wayland
# with the output's size and all eight cells above zero, a record that says
# wayland and weston, and paced fills that read no more frames a second than
# the presentation feedback counted, which itself matches the compositor's
# own count of the window's repaints.
source "$(dirname "$0")/../../../scripts/e2e-lib.sh"
flitterdeck=$1

[[ -z ${DISPLAY:-} ]] || fail "an X server is in reach (DISPLAY=$DISPLAY): this test is for Wayland alone"

# The back-end option before the keywords: with --help, mistyped, naming a
# back end with no display here, or a compositor that is not there. None
# of them touches the log.
cases=(
  "0|Back end:|--backend wayland --help"
  "0|Back end:|--help --backend=x11"
  "2|unknown back end 'vulkan'|--backend vulkan RUN"
  "2|--backend needs a name|RUN --backend"
  "2|SUITE_BACKEND=wl is not x11, wayland or auto|env:SUITE_BACKEND=wl RUN"
  "2|the X11 back end found no display|--backend x11 RUN"
  "2|the Wayland back end found no compositor|env:WAYLAND_DISPLAY=nowhere --backend wayland RUN"
)
for case in "${cases[@]}"; do
  IFS='|' read -r want text args <<<"$case"
  envs=()
  [[ $args == env:* ]] && { envs=("${args%% *}"); envs=("${envs[0]#env:}"); args=${args#* }; }
  # shellcheck disable=SC2086
  env "${envs[@]}" "$flitterdeck" $args >out.txt 2>err.txt
  status=$?
  [[ $status == "$want" ]] || fail "'$args' ended with $status, expected $want ($(cat err.txt))"
  grep -qF -- "$text" out.txt err.txt || fail "'$args' did not say '$text': $(cat out.txt err.txt)"
  [[ -e VideoLog.txt ]] && fail "'$args' touched the log"
done
note "the back-end option: ${#cases[@]} cases"
timeline=${SUITE_WESTON_TIMELINE:?run under tests/with-timeline}
# The stream is subscribed once weston-debug has opened its file.
wait_for 10 "weston's timeline stream" test -e "$timeline"

"$flitterdeck" SECS 1 RUN >out.txt 2>err.txt || fail "exit status $? ($(cat err.txt))"
[[ -s err.txt ]] && fail "unexpected messages: $(cat err.txt)"
grep -qE '^  Direct Draw Test Version 4\.1x for (64|32) bit Linux on Wayland, ' VideoLog.txt ||
  fail "the title does not say Wayland"
grep -q '^  Resolution  bltfast blt_and bltfill bltrect bltfast  vsynch bltfast bltfast$' VideoLog.txt ||
  fail "no column headings"
result=$(checked_result_line 32) || exit 1
read -r _ _ _ _ _ _ _ _ refresh _ <<<"$result"
note "result line: $result"

# The record: the display part, the paced test's presented frames, the
# run's frames; the compositor's count from its timeline.
python3 - VideoLog.jsonl "$timeline" "$refresh" <<'PY' || fail "the record or the compositor's count disagree"
import json, re, sys
record = json.loads(open(sys.argv[1]).read().splitlines()[-1])
timeline = open(sys.argv[2]).read()
refresh_cell = float(sys.argv[3])
ok = True
def check(what, good):
    global ok
    print(("ok   " if good else "FAIL ") + what)
    ok = ok and good
display = record["setup"]["display"]
check("server wayland: %s" % display.get("server"), display.get("server") == "wayland")
check("compositor weston: %s" % display.get("compositor"), display.get("compositor") == "weston")
check("protocols name wp_presentation: %s" % display.get("protocols"), "wp_presentation" in display.get("protocols", ""))
check("screen 1024 x 768: %s" % display.get("screen"), display.get("screen") == {"width": 1024, "height": 768})
check("state complete: %s" % record["state"], record["state"] == "complete")
tests = {t["name"]: t for t in record["tests"]}
paced = tests["vsynch refresh"]
presented = paced["frames_presented_per_second"]
# The cell is the frames counted over the test's time; the feedback counts
# the same frames as they were shown: no more may be read than were shown
# (a hundredth for the rounding of the cell's one decimal).
check("paced fills %.1f/s, presented %.2f/s" % (refresh_cell, presented), refresh_cell <= presented + 0.05)
check("paced near the compositor's pace (20 to 45 a second): %.1f" % refresh_cell, 20 <= refresh_cell <= 45)
check("refresh measured from the presentations %.2f Hz" % paced.get("refresh_measured_hz", 0),
      20 <= paced.get("refresh_measured_hz", 0) <= 45)
system = tests["bltfast cpu_ram frames"]
check("copies from system memory: %.1f committed/s, %.1f presented/s" %
      (system["frames_committed_per_second"], system["frames_presented_per_second"]),
      0 < system["frames_presented_per_second"] <= system["frames_committed_per_second"])
frames = record["setup"]["frames"]
check("every frame committed presented or discarded: %s" % frames,
      frames["presented"] + frames["discarded"] == frames["committed"])
# weston names the window's surface once, then flushes its damage at each
# repaint that shows a new frame of it; the window's first black frame
# (shown before the blits begin) is one more than the blits' frames.
named = re.search(r'"id":(\d+), "type":"weston_surface", "desc":"top-level window \'[^"]*Direct Draw Function', timeline)
check("the compositor's timeline names the window", named is not None)
if named:
    shown = len(re.findall(r'"N":"core_flush_damage", "ws":%s,' % named.group(1), timeline))
    check("the compositor showed %d frames of the window, the feedback counted %d and the first one"
          % (shown, frames["presented"]), shown == frames["presented"] + 1)
sys.exit(0 if ok else 1)
PY
