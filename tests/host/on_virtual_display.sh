#!/usr/bin/env bash
# Runs a command on a fresh virtual X display and returns its status. Two xvfb-run -a started
# at once can pick the same display, and one server then fails to start: try again then.
#
# usage: on_virtual_display.sh COMMAND [ARGS...]
set -uo pipefail
command -v xvfb-run > /dev/null || { echo "FAIL: xvfb-run is missing (bash scripts/setup)"; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for attempt in 1 2 3; do
  : > "$log"
  xvfb-run -a -e "$log" -s "-screen 0 1280x1024x24" "$@"
  status=$?
  grep -q "Xvfb failed to start" "$log" || exit "$status"
  echo "Xvfb did not start (attempt $attempt):"
  cat "$log"
  sleep "$attempt"
done
echo "FAIL: could not start Xvfb"
exit 1
