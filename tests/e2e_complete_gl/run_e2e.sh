#!/usr/bin/env bash
# End-to-end test of orvex-complete-gl as a person uses it: its own Xvfb on a
# free display, openbox, the real program started as the README starts it
# (from the top of the source tree, with a sample space as argument), driven
# by xdotool, screenshots checked by pixel.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"

source "$(dirname "$0")/../support/e2e_flying.sh"

start_x_session

# ---- Start as the README says: the program and a sample space ----
start_program data/spaces/flat/CubeTorus.gen CubeTorus
check_earth_in_colour start

fly_and_stop at_start "right after start-up"

# ---- Fog: distant tiles darker with it than without ----
check_fog at_start_stopped_2

# ---- Stereo: the left eye in red, the right in green and blue, the Earth grey ----
check_stereo fog_on

# ---- Frame rate in the title, and the edition's title back ----
menu o r
check "the frame rate shows in the title" wait_for 5 bash -c "xdotool getwindowname $wid | grep -q -v -x CubeTorus"
echo "   title: $(title)"
menu o r
check "frame rate off puts the space's title back" wait_for 5 title_is CubeTorus

# ---- Flying after menus used from the keyboard ----
fly_and_stop after_menus "after menus used from the keyboard"

# ---- Steering: a click, then mouse moves turn the view; a right click ends it ----
check_steering after_menus_stopped_2

# ---- Dialogs ----
check_dialogs
fly_and_stop after_dialogs "after dialogs closed from the keyboard"

# ---- Another space through File > Open ----
open_from_dialog ../spherical/QuaternionSpace.mat QuaternionSpace
# Hiding the Earths (View > Earth) leaves the beams in front of the
# spaceship backdrop of a spherical space: the ship's hull lit all over
# near the corners, where a flat space is black between its beams.
# The Earth at the antipode fills most of the picture and turns; with its
# dark oceans ahead it hardly differs from the fogged backdrop, so the
# Earths' return is watched until its lands come round.
menu v e
shot_changed no_earth spherical 0.02 >/dev/null
h=$((gl_w * 8 / 100))
hull="${h}x${h}+$((gl_x + h))+$((gl_y + h))"
lit=$(fraction no_earth "$hull" 'max(r, max(g, b)) > 0.015')
menu v e
no_earth_change=$(shot_changed spherical_again no_earth 0.05)
check "View > Earth hides the Earths ($no_earth_change come back) and shows the backdrop ($lit of the hull lit)" \
  bash -c "awk -v c=$no_earth_change -v l=$lit 'BEGIN { exit !(c > 0.02 && l > 0.95) }'"
check_back_hemisphere spherical_again

# ---- File > Exit ends the program with code 0 ----
exit_from_menu
finish "$out/program.log"
