#!/usr/bin/env bash
# End-to-end test of the long-view sample (the cube torus listed 16 cells
# out, about 20,000 tiles) in a complete edition: its own Xvfb and openbox,
# the real program started from the top of the source tree with the file as
# argument, driven by xdotool, screenshots checked by pixel.  With the fog on
# it shows the near tiles only; with the fog off the far ones, the beams
# filling the picture and, with the beams hidden, the Earths shrinking toward
# its middle.  The frame-rate read-out is turned on and its figures (the
# title's in the OpenGL edition, a picture of the Direct3D edition's) go to
# the log; they are not judged.
#   run_e2e_long_view.sh PROGRAM gl|d3d SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 edition=$2 source_dir=$3 out=$4
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

# Fraction of the picture that is not black.
lit() { fraction "$1" "$region" 'max(r, max(g, b)) > 0.05'; }
# Fraction of the middle two fifths of the picture lit by something other
# than the Earth straight ahead: outside a disc of three times its radius.
far_lit() {
  local side=$((gl_w * 2 / 5))
  fraction "$1" "${side}x${side}+$((cx - side / 2))+$((cy - side / 2))" \
    "hypot(i - w / 2, j - h / 2) > $((gl_w * 3 / 40)) && max(r, max(g, b)) > 0.1"
}

start_x_session

# ---- The file on the command line: its tiles, and no box of any kind ----
start_program data/spaces/flat/CubeTorusLongView.gen CubeTorusLongView
others=$(xdotool search --onlyvisible --name . 2>/dev/null | grep -v -x "$wid" |
  while read -r w; do xdotool getwindowname "$w"; done | paste -s -d ,)
check "the space opens without a box (other windows: ${others:-none})" test -z "$others"
check_earth_in_colour start
near=$(lit start)

# ---- Fog off shows the far tiles ----
# The beams hidden first: with the fog on the Earths beyond distance 2 are
# black, so the middle of the picture holds the Earth ahead alone; with
# the fog off the lattice of Earths reaches 16 cells away, each smaller
# toward the middle.
menu v b
shot_changed near_earths start 0.05 >/dev/null
menu o f
shot_changed far_earths near_earths 0.01 >/dev/null
near_earths=$(far_lit near_earths) far_earths=$(far_lit far_earths)
check "without fog the far Earths show in the middle ($far_earths lit beside the Earth ahead, $near_earths with fog)" \
  bash -c "awk -v f=$far_earths -v n=$near_earths 'BEGIN { exit !(f > 0.01 && n < f / 5) }'"
# With the beams back the far beams fill the picture.
menu v b
shot_changed long_view far_earths 0.3 >/dev/null
far=$(lit long_view)
check "without fog the far beams fill the picture ($far lit, $near with fog)" \
  bash -c "awk -v f=$far -v n=$near 'BEGIN { exit !(f > 0.5 && f > 2.5 * n) }'"

# ---- Flying and steering in the long view ----
# Any move changes most of the picture, the far beams being so dense, while
# the spinning Earths alone change about a fiftieth of it: the checks sit
# far from both.
xdotool key Up Up Up Up Up
flown=$(shot_changed flying long_view 0.2)
check "the up arrow flies forward ($flown of the pixels change)" less_than 0.2 "$flown"
xdotool key space
settle
shot stopped
check_steering stopped 0.2 0.1

# ---- The frame-rate read-out, recorded ----
menu o r
if [ "$edition" = gl ]; then
  check "the frame rate shows in the title" \
    wait_for 5 bash -c "xdotool getwindowname $wid | grep -q 'milliseconds per frame'"
  for i in 1 2 3 4 5; do
    echo "   frame rate in the long view: $(title)"
    sleep 1
  done
  # With the fog back on, fog hides the far tiles.
  menu o f
  for i in 1 2 3 4 5; do
    sleep 1
    echo "   frame rate in the long view with fog: $(title)"
  done
else
  # Red text a twentieth of the way down the picture, its figures at the
  # left.
  top=$((gl_w * 45 / 1000))
  readout="${gl_w}x${top}+${gl_x}+$((gl_y + top))"
  settle 1
  for i in 1 2 3; do
    shot frame_rate_$i
    /usr/bin/convert "$out/frame_rate_$i.png" -crop "$((gl_w / 2))x${top}+${gl_x}+$((gl_y + top))" +repage \
      "$out/frame_rate_figures_$i.png"
    echo "   frame rate in the long view: drawn in the picture, $out/frame_rate_figures_$i.png"
    sleep 1
  done
  red=$(fraction frame_rate_1 "$readout" 'r > 0.9 && g < 0.1 && b < 0.1')
  check "the frame rate shows in the picture ($red of its band red)" less_than 0.002 "$red"
  # With the fog back on, fog hides the far tiles.
  menu o f
  settle 1
  shot frame_rate_fog
  /usr/bin/convert "$out/frame_rate_fog.png" -crop "$((gl_w / 2))x${top}+${gl_x}+$((gl_y + top))" +repage \
    "$out/frame_rate_figures_fog.png"
  echo "   frame rate in the long view with fog: drawn in the picture, $out/frame_rate_figures_fog.png"
fi
menu o r

# ---- File > Exit ends the program with code 0 ----
exit_from_menu
finish "$out/program.log"
