#!/usr/bin/env bash
# End-to-end test of orvex-complete-d3d as a person uses it: its own Xvfb on
# a free display, openbox, the real program started as the README starts it
# (from the top of the source tree; first without a space, then with a sample
# space as argument), driven by xdotool, screenshots checked by pixel.  The
# Direct3D edition's own look: the hint and the frame-rate read-out drawn in
# the picture, the fog colour chosen in Options > Fog Color..., the beams
# fading into it, the backdrop blended with it.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"

source "$(dirname "$0")/../support/e2e_flying.sh"
more_than() { less_than "$2" "$1"; }
# A band of the GL square: rows from FROM to TO (fractions of its side) over
# its whole width.
band() { awk -v w="$gl_w" -v x="$gl_x" -v y="$gl_y" -v a="$1" -v b="$2" \
  'BEGIN { printf "%dx%d+%d+%d", w, int(w * (b - a)), x, y + int(w * a) }'; }
pure_red='r > 0.9 && g < 0.1 && b < 0.1'
cyan='r < 0.1 && g > 0.9 && b > 0.9'

start_x_session

# ---- No space: the edition's title and the cyan hint a tenth down ----
start_program "" "Orvex (Direct3D)"
hint_shows() { shot hint && less_than 0.01 "$(fraction hint "$(band 0.09 0.15)" "$cyan")"; }
wait_for 10 hint_shows  # the first frames may take a while on a busy machine
hint=$(fraction hint "$(band 0.09 0.15)" "$cyan") elsewhere=$(fraction hint "$(band 0.2 1)" "$cyan")
check "without a space the cyan hint shows a tenth down ($hint of its band cyan, $elsewhere below)" \
  bash -c "awk -v h=$hint -v e=$elsewhere 'BEGIN { exit !(h > 0.01 && e == 0) }'"
exit_from_menu

# ---- Start as the README says: the program and a sample space ----
start_program data/spaces/flat/CubeTorus.gen CubeTorus
check_earth_in_colour start
hint=$(fraction start "$(band 0.09 0.15)" "$cyan")
check "with a space loaded there is no hint ($hint cyan)" test "$hint" = 0

fly_and_stop at_start "right after start-up"

# ---- Fog: distant tiles darker with it than without ----
check_fog at_start_stopped_2

# ---- Beams: View > Beams hides and shows them ----
menu v b
beams=$(shot_changed no_beams fog_on 0.05)
check "View > Beams hides the beams ($beams of the pixels change)" less_than 0.05 "$beams"
menu v b
shot_changed beams_again no_beams 0.05 >/dev/null

# ---- Stereo: the left eye in red, the right in green and blue, the Earth grey ----
check_stereo beams_again

# ---- Frame rate: red text a twentieth down, the title left alone ----
menu o r
settle 1
shot frame_rate
readout=$(fraction frame_rate "$(band 0.045 0.09)" "$pure_red")
check "the frame rate shows in the picture ($readout of its band red)" less_than 0.002 "$readout"
check "the title stays the space's name ($(title))" title_is CubeTorus
menu o r
shot_changed no_frame_rate frame_rate 0.0005 >/dev/null
readout=$(fraction no_frame_rate "$(band 0.045 0.09)" "$pure_red")
check "frame rate off removes the read-out ($readout red)" test "$readout" = 0
check "and leaves the title alone ($(title))" title_is CubeTorus

# ---- Flying after menus used from the keyboard ----
fly_and_stop after_menus "after menus used from the keyboard"

# ---- Steering: a click, then mouse moves turn the view; a right click ends it ----
check_steering after_menus_stopped_2

# ---- Dialogs ----
check_dialogs
fly_and_stop after_dialogs "after dialogs closed from the keyboard"

# ---- Fog Color...: pure red clears the flat frame to red ----
black=$(fraction after_dialogs_stopped_2 "$region" "$pure_red")
menu o c
check "Options > Fog Color... opens the colour dialog" wait_for 5 window_named "Select Color"
settle 0.3
shot colour_dialog
xdotool key alt+h
xdotool key ctrl+a
xdotool type --delay 5 "#ff0000"
xdotool key Return
check "OK closes the colour dialog" wait_for 5 no_window_named "Select Color"
red=$(shot_changed fog_red after_dialogs_stopped_2 0.3)
red=$(fraction fog_red "$region" "$pure_red")
check "the flat frame is cleared to pure red ($red of the square red, $black before)" \
  bash -c "awk -v r=$red -v b=$black 'BEGIN { exit !(r > 0.5 && b == 0) }'"
# Stereo fogs toward black whatever the fog colour.
menu o s
shot_changed stereo_red fog_red 0.3 >/dev/null
red=$(fraction stereo_red "$region" "$pure_red")
check "in stereo the background is black, not the fog colour ($red red)" less_than "$red" 0.2
menu o s
shot_changed mono_red stereo_red 0.3 >/dev/null
fly_and_stop after_colour "after the colour dialog"

# ---- Another space through File > Open ----
open_from_dialog ../spherical/QuaternionSpace.mat QuaternionSpace
# Hiding the Earths (View > Earth) leaves the beams in front of the
# spaceship backdrop, which under fog is nine tenths fog colour (red now)
# and without fog the ship's hull, lit all over near the corners.
menu v e
no_earth_change=$(shot_changed no_earth spherical 0.02)
h=$((gl_w * 8 / 100))
hull="${h}x${h}+$((gl_x + h))+$((gl_y + h))"
reddish='r > 0.8 && g < 0.25 && b < 0.25'
fogged=$(fraction no_earth "$hull" "$reddish")
check "View > Earth hides the Earths ($no_earth_change); under fog the backdrop is mostly fog colour ($fogged)" \
  bash -c "awk -v c=$no_earth_change -v f=$fogged 'BEGIN { exit !(c > 0.02 && f > 0.95) }'"
menu o f
shot_changed clear_backdrop no_earth 0.3 >/dev/null
lit=$(fraction clear_backdrop "$hull" 'max(r, max(g, b)) > 0.015') fogged=$(fraction clear_backdrop "$hull" "$reddish")
check "without fog the backdrop is the ship ($lit of the hull lit, $fogged red)" \
  bash -c "awk -v l=$lit -v f=$fogged 'BEGIN { exit !(l > 0.95 && f < 0.5) }'"
menu o f
menu v e
shot_changed spherical_again clear_backdrop 0.05 >/dev/null
check_back_hemisphere spherical_again

# ---- File > Exit ends the program with code 0 ----
exit_from_menu
finish "$out/program.log"
