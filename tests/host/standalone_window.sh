#!/usr/bin/env bash
# Starts the built Standalone app on a virtual display and checks that it puts up a top-level
# window named "Orvella" showing the 900 x 400 editor; then quits it and removes the display.
#
# usage: standalone_window.sh STANDALONE_APP
set -euo pipefail

app=$1
[ -x "$app" ] || { echo "FAIL: no Standalone app at $app (build Orvella_Standalone)"; exit 1; }
for tool in xvfb-run xwininfo; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (bash scripts/setup)"; exit 1; }
done

if [ -z "${ORVELLA_INSIDE_XVFB:-}" ]; then
  # The app keeps its settings in the home folder: give it an empty one of its own.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # The editor asks the maker's update service when it opens: the app runs with no network at all
  # (a network namespace of its own), so it asks nothing beyond this machine.
  offline=()
  if unshare -n true 2> /dev/null; then offline=(unshare -n); elif unshare -rn true 2> /dev/null; then offline=(unshare -rn); fi
  # xvfb-run stops its Xvfb when this script's inner run returns, which is bounded below.
  # Two xvfb-run -a started at once can pick the same display and one server then fails to
  # start: try again when the inner run never began.
  for attempt in 1 2 3; do
    status=0
    ORVELLA_INSIDE_XVFB=1 HOME="$scratch" "${offline[@]}" xvfb-run -a -e "$scratch/xvfb.log" -s "-screen 0 1280x1024x24" \
      bash "$0" "$app" || status=$?
    [ -e "$scratch/started" ] && exit "$status"
    echo "Xvfb did not start (attempt $attempt):"
    cat "$scratch/xvfb.log" || true
    sleep "$attempt"
  done
  echo "FAIL: could not start Xvfb"
  exit 1
fi

touch "$HOME/started"
log=$HOME/standalone.log
"$app" > "$log" 2>&1 &
pid=$!

stop_app() {
  if kill -0 "$pid" 2> /dev/null; then
    kill -TERM "$pid" 2> /dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2> /dev/null || true
  fi
  wait "$pid" 2> /dev/null || true
}
trap stop_app EXIT

# The window is mapped once the editor is laid out: wait up to 20 s for it.
# xwininfo prints one line per window: id "name": ("res" "class")  WxH+x+y  +absX+absY
window=""
deadline=$((SECONDS + 20))
while [ "$SECONDS" -lt "$deadline" ]; do
  if ! kill -0 "$pid" 2> /dev/null; then
    echo "FAIL: the Standalone app exited early; its output:"
    cat "$log"
    exit 1
  fi
  window=$(xwininfo -root -tree 2> /dev/null | grep -E '^ +0x[0-9a-f]+ "Orvella": ' | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "FAIL: no window named \"Orvella\" appeared within 20 s; windows on the display:"
  xwininfo -root -tree || true
  cat "$log"
  exit 1
fi
id=$(awk '{ print $1 }' <<< "$window")

# Give the window a moment to reach its final size, then read it and its children.
sleep 1
tree=$(xwininfo -tree -id "$id")
info=$(xwininfo -id "$id")
width=$(awk '/^ +Width:/ { print $2 }' <<< "$info")
height=$(awk '/^ +Height:/ { print $2 }' <<< "$info")
state=$(awk '/^ +Map State:/ { print $3 }' <<< "$info")
echo "window $id: ${width} x ${height}, $state"
echo "$tree" | sed -n '/children/,$p'

# The editor is a 900 x 400 component. It is either a child window of its own or the content of
# the top-level window, which the standalone wrapper frames with a 1 px border, a 26 px title bar
# and, while the input is muted against feedback, a 30 px notification bar above the editor.
if [ "$state" != "IsViewable" ]; then
  echo "FAIL: the window is not viewable"
  exit 1
fi
if ! grep -qE '[^0-9]900x400\+' <<< "$tree" \
  && { [ "$width" -lt 900 ] || [ "$width" -gt 904 ] || [ "$height" -lt 400 ] || [ "$height" -gt 460 ]; }; then
  echo "FAIL: the window is ${width} x ${height} and has no 900 x 400 child: the editor is not 900 x 400"
  exit 1
fi

[ -s "$log" ] && { echo "the app printed:"; head -n 20 "$log"; }
echo "OK: the Standalone app shows a ${width} x ${height} window named \"Orvella\""
