#!/usr/bin/env bash
# End to end, the first view of a new user who starts a complete edition
# without a file: orvex-complete-gl shows the hint "Choose Instructions...
# from the Help menu." in cyan a tenth of the way in, as orvex-complete-d3d
# does, pixel for pixel; once a space is opened with File > Open the hint
# is gone.
#   run_e2e.sh PROGRAM_GL PROGRAM_D3D SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
gl_program=$1 d3d_program=$2 source_dir=$3 out=$4
program=$gl_program
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

start_x_session

# The band of the GL square where the hint's line lies, and the band above.
hint_band() { echo "$((gl_w * 8 / 10))x$((gl_w / 20))+$((gl_x + gl_w / 10))+$((gl_y + gl_w / 10))"; }
above_band() { echo "${gl_w}x$((gl_w / 10 - 1))+${gl_x}+${gl_y}"; }
cyan() { fraction "$1" "$2" 'r < 0.05 && g > 0.95 && b > 0.95'; }

# ---- Each edition started without a file ----
for edition in gl d3d; do
  if [ $edition = gl ]; then program=$gl_program name="Orvex (OpenGL)"; else program=$d3d_program name="Orvex (Direct3D)"; fi
  start_program "" "$name"
  settle 1
  shot "empty_$edition"
  band=$(hint_band) above=$(above_band)
  hint=$(cyan "empty_$edition" "$band")
  check "$name shows the cyan hint a tenth of the way in (${hint} of the band)" less_than 0.02 "$hint"
  check "$name draws nothing cyan above the hint" test "$(cyan "empty_$edition" "$above")" = 0
  /usr/bin/convert "$out/empty_$edition.png" -crop "$band" +repage "$out/hint_$edition.png"
  if [ $edition = gl ]; then
    # ---- Until a space is loaded ----
    menu f o
    if wait_for 10 bash -c "xdotool search --onlyvisible --name '^Open' >/dev/null"; then
      open_wid=$(xdotool search --onlyvisible --name '^Open' | head -n 1)
      settle 0.5
      xdotool windowactivate --sync "$open_wid" >/dev/null 2>&1
      xdotool key ctrl+a
      xdotool type --delay 5 "$source_dir/data/spaces/flat/CubeTorus.gen"
      xdotool key Return
      check "File > Open loads CubeTorus" wait_for 20 title_is CubeTorus
      settle 1
      shot loaded_gl
      check "the hint is gone once a space is loaded" test "$(cyan loaded_gl "$band")" = 0
    else
      fail "File > Open shows no dialog"
    fi
  fi
  exit_from_menu
done

differing=$(/usr/bin/compare -metric AE "$out/hint_gl.png" "$out/hint_d3d.png" null: 2>&1)
check "the OpenGL edition's hint is the Direct3D edition's, pixel for pixel (${differing%% *} differ)" \
  test "${differing%% *}" = 0

finish "$out/program.log"
