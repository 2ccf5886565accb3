#!/usr/bin/env bash
# End-to-end test of flight in a large space in a complete edition: its own
# Xvfb and openbox, the real program started from the top of the source
# tree with the cube torus, driven by xdotool, screenshots checked by pixel.
# The filling m004(27,25), 1,805,335 tiles, is opened and waited for; its
# first picture shows at once; then the File menu opens, the keys fly and
# File > Exit ends the program, each within its time while the frames of
# the filling are drawn in slices.
#   run_e2e_flight.sh PROGRAM gl|d3d SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 edition=$2 source_dir=$3 out=$4
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

big=$source_dir/tests/space_domain/fillings/m004_27_25.gen
now() { date +%s.%N; }
since() { awk -v s="$1" -v e="$(now)" 'BEGIN { printf "%.3f", e - s }'; }
# Polls COMMAND as fast as it can for at most SECONDS.
wait_closely() {
  local seconds=$1 started
  shift
  started=$(now)
  while ! "$@" >/dev/null 2>&1; do
    less_than "$(since "$started")" "$seconds" || return 1
  done
}

start_x_session
start_program data/spaces/flat/CubeTorus.gen CubeTorus

# ---- The filling, opened and waited for ----
started=$(now)
open_file "$big"
check "the filling loads (title m004_27_25)" wait_for 300 title_is m004_27_25
echo "   the load took $(since "$started") s from File > Open"
check "the progress dialog is gone once the filling is in" wait_for 10 no_window_named "Opening m004_27_25.gen"
# Its first picture, the nearest part of it at least, at once: shots until
# the picture is another than the cube torus's; then its beams must be lit
# (a black frame would be another picture too).
started=$(now) differs=0
for ((i = 0; i < 50; i++)); do
  shot filling
  differs=$(changed filling start "$region")
  less_than 0.03 "$differs" && break
done
echo "   the filling's first picture showed within $(since "$started") s (with the screenshots' own time)"
lit=$(fraction filling "$region" 'max(r, max(g, b)) > 0.1')
check "the filling's first picture is another ($differs of the pixels changed) with its beams lit ($lit)" \
  bash -c "awk -v d=$differs -v l=$lit 'BEGIN { exit !(d > 0.03 && l > 0.02) }'"

# ---- The window answers while the filling's frames are drawn ----
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
keep_window_manager
answers=()
for i in 1 2 3; do
  started=$(now)
  xdotool key --clearmodifiers alt+f
  if wait_closely 5 popup_open; then answers+=("$(since "$started")"); else answers+=(none); fi
  # The first Escape closes the menu, the second leaves the menu bar,
  # which would open the menu again at an arrow key.
  xdotool key Escape
  wait_for 5 no_popup
  xdotool key Escape
  settle 0.3
done
echo "   the File menu opened in ${answers[*]} s (with the tools' own time to send the key and look)"
for a in "${answers[@]}"; do
  check "the File menu opens within half a second while the filling is drawn ($a s)" less_than "$a" 0.5
done

shot before_flight
xdotool key Up Up Up Up Up
moved=$(shot_changed flying before_flight 0.02)
check "the keys fly in the filling ($moved of the pixels change)" less_than 0.02 "$moved"
xdotool key space

# ---- File > Exit, timed from the key to the window's end ----
wait_for 5 no_popup
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key --clearmodifiers alt+f
check "the File menu opens for Exit" wait_for 5 popup_open
started=$(now)
xdotool key x
if wait_closely 10 bash -c "! kill -0 $program_pid"; then
  took=$(since "$started")
  wait "$program_pid"
  code=$?
  check "File > Exit ends the program within a second ($took s)" less_than "$took" 1
  check "the program ends with code 0 ($code)" test "$code" = 0
else
  fail "File > Exit did not end the program within 10 s"
fi
finish "$out/program.log"
