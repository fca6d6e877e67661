# Helpers for the end-to-end tests: sourced by a test script that runs under
# scripts/with-xvfb, so DISPLAY names a server of the test's own.
set -uo pipefail

E2E_DIR=$(mktemp -d)
trap 'rm -rf "$E2E_DIR"' EXIT
cd "$E2E_DIR" || exit 1

fail() { echo "FAIL: $*" >&2; [[ -f VideoLog.txt ]] && { echo "--- VideoLog.txt:" >&2; cat VideoLog.txt >&2; }; exit 1; }
note() { echo "-- $*"; }

# wait_window NAME [SECONDS]: prints the id of the first window whose name is
# exactly NAME once it exists.
wait_window() {
  local name=$1 limit=${2:-20} id
  for _ in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --name "^${name}\$" 2>/dev/null | head -n1)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# press_in WINDOW-ID KEY: gives the window the focus and types the key as
# the keyboard would.
press_in() {
  xdotool windowfocus "$1"
  sleep 0.2
  xdotool key "$2"
}

# count_lines PATTERN FILE: how many lines of FILE match the extended regex.
count_lines() { grep -cE -- "$1" "$2" 2>/dev/null || true; }

# wait_exit PID SECONDS: waits for the process to end, at most SECONDS; a
# process still running then is killed and the test fails. Returns the
# process's exit status.
wait_exit() {
  local pid=$1 limit=$2
  for _ in $(seq 1 $((limit * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "still running after $limit s"; fi
  wait "$pid"
}

# wait_window_like PATTERN [SECONDS]: prints the id of the first window whose
# name matches the regular expression PATTERN once it exists.
wait_window_like() {
  local pattern=$1 limit=${2:-20} id
  for _ in $(seq 1 $((limit * 10))); do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n1)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}
