# The shared part of the end-to-end scripts, sourced by them: the check of
# the X tools, an X server of our own (Xvfb on a display it picks itself)
# with openbox, the clean-up of everything started, the check bookkeeping
# and the helpers for polling, window titles and screenshots.
#
# The sourcing script sets `out` (the folder for screenshots and logs) and
# then calls start_x_session; processes it starts go into `pids` so that
# they end with the script.  It sets `wid` before using title.
#   source tests/support/x_session.sh; start_x_session; ...; finish LOG...
set -u
failures=0
pids=()

cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else fail "$what"; fi
}
# Exit 1 when a check failed, showing the given logs; 0 otherwise.
finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed; screenshots and logs in $out"
    local log
    for log in "$@"; do cat "$log"; done
    exit 1
  fi
  echo "all end-to-end checks passed; screenshots in $out"
  exit 0
}

# Every xdotool call is bounded: windowactivate --sync waits for ever on a
# window that never becomes active, and on a busy machine that is a hung
# test rather than a failed check.
xdotool() { timeout 10 xdotool "$@"; }

# Polls COMMAND every 0.1 s for at most SECONDS.
wait_for() {
  local seconds=$1; shift
  local i
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
title() { xdotool getwindowname "$wid" 2>/dev/null; }
window_centre() {  # "X Y" of the middle of window $1 on the screen
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
shot() { /usr/bin/import -window root "$out/$1.png"; }
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Mean brightness (0..1) of a screenshot region WxH+X+Y.
brightness() { /usr/bin/convert "$out/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }

# Skips the test (exit 77) when a tool is missing; then Xvfb at 1024x768x24
# on a free display (DISPLAY exported) and openbox on it.
start_x_session() {
  local tool
  for tool in Xvfb openbox xdotool xprop xwininfo xdpyinfo /usr/bin/import /usr/bin/convert /usr/bin/compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (apt-get install xvfb openbox xdotool x11-utils imagemagick)"
      exit 77
    fi
  done
  mkdir -p "$out"
  rm -f "$out"/*.png "$out"/*.log
  # The programs keep their set-up in a folder of this session's own, so
  # that every session starts from the start-up values.
  export XDG_CONFIG_HOME=$out/settings
  rm -rf "$XDG_CONFIG_HOME"
  # Xvfb writes the number of the display it chose to the descriptor.
  local number_file=$out/display.number
  rm -f "$number_file"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >"$out/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$number_file" || { echo "FAIL: Xvfb did not start"; cat "$out/xvfb.log"; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  wait_for 10 xdpyinfo || { echo "FAIL: Xvfb did not answer on $DISPLAY"; exit 1; }
  start_window_manager || { echo "FAIL: openbox did not start"; cat "$out/openbox.log"; exit 1; }
}

# openbox on $DISPLAY, as `wm_pid`: it manages the windows once it has
# named itself on the root window and is still running a moment later.  On
# a busy machine it can fail to open a display that has just answered, and
# without it no window is ever active (and Qt then takes no Alt shortcut):
# tried three times.
wm_pid=
wm_running() {
  [ -n "$wm_pid" ] && kill -0 "$wm_pid" 2>/dev/null &&
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
start_window_manager() {
  local attempt
  for attempt in 1 2 3; do
    openbox >>"$out/openbox.log" 2>&1 &
    wm_pid=$!
    pids+=($wm_pid)
    if wait_for 10 wm_running && sleep 0.3 && wm_running; then return 0; fi
    echo "openbox attempt $attempt failed" >>"$out/openbox.log"
    kill "$wm_pid" 2>/dev/null
  done
  return 1
}
# Starts openbox again when it has gone (its log says so); the windows it
# manages are then managed again.
keep_window_manager() {
  wm_running && return 0
  echo "note: openbox had gone; started again" | tee -a "$out/openbox.log"
  start_window_manager
}
