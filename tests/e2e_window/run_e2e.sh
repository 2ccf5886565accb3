#!/usr/bin/env bash
# End-to-end test of the main window's place, size and state and of the
# windows that belong to it, in orvex-complete-gl as a person meets them:
# its own Xvfb (1024x768) and openbox, the real program started from the
# top of the source tree.
#  - Hostile window sizes in the settings file: every start shows the
#    window within the screen, and a size that fits is kept.
#  - The window made full screen, then maximized, then left normal, each
#    ended by File > Exit: the next start shows it in that state, and back
#    in its normal state it is where it was moved, to the pixel, run after
#    run.
#  - A "File Error" box is centred on the window, not on the screen; the
#    progress dialog goes with the window as it is moved.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool, wmctrl or ImageMagick is
# missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"
command -v wmctrl >/dev/null 2>&1 || { echo "SKIP: wmctrl is not installed (apt-get install wmctrl)"; exit 77; }

name="Orvex (OpenGL)"
settings_file() { echo "$XDG_CONFIG_HOME/orvex/orvex-complete-gl.conf"; }
# "X Y W H" of a window's frame (its parent below the root, which the
# window manager made) or of the window itself.
geometry_of() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
       /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }' <<<"$info"
}
frame_of() {
  local parent
  parent=$(xwininfo -children -id "$1" | awk '/Parent window id:/ { print $4 }')
  if [ -n "$parent" ] && ! xwininfo -id "$parent" | grep -q '(the root window)'; then
    geometry_of "$parent"
  else
    geometry_of "$1"
  fi
}
state_of() { xprop -id "$wid" _NET_WM_STATE | sed 's/.*= *//'; }
within_screen() {  # within_screen "X Y W H"
  local x y w h
  read -r x y w h <<<"$1"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]
}
write_settings() { mkdir -p "$(dirname "$(settings_file)")" && printf "$1" >"$(settings_file)"; }
# A start with the settings file as it is; the GL square and the frame.
start_kept() {
  keep_settings=1
  start_program "" "$name"
  frame=$(frame_of "$wid")
  echo "   the frame: $frame; state: $(state_of)"
}

start_x_session

# ---- Hostile sizes: every start shows the whole window on the screen ----
cases=(
  'window-size = 32767 32767\nwindow-position = 0 0\n'
  'window-size = 16384 16384\nwindow-position = 0 0\n'
  'window-size = 20000 300\n'
  'window-size = 1025 700\nwindow-position = 0 0\n'
  'window-size = 32767 32767\nwindow-state = full-screen\n'
  'window-size = 300 300\nwindow-position = -32767 32767\n'
)
for settings in "${cases[@]}"; do
  write_settings "$settings"
  start_kept
  check "with $(printf "$settings" | paste -s -d ' ') the window is on the screen ($frame)" within_screen "$frame"
  exit_from_menu
done
write_settings 'window-size = 508 545\nwindow-position = 300 120\n'
start_kept
check "a size that fits is kept (the GL square $gl_w wide)" test "$gl_w" = 500
exit_from_menu

# ---- Full screen, maximized, normal: the state and the normal place kept ----
rm -rf "$XDG_CONFIG_HOME"
start_kept
xdotool windowmove "$wid" 140 90
moved_to() { [ "$(frame_of "$wid" | cut -d' ' -f1,2)" = "140 90" ]; }
check "the window moves to 140 90" wait_for 5 moved_to
settle 1
normal=$(frame_of "$wid")
exit_from_menu
for state in fullscreen maximized_vert,maximized_horz; do
  start_kept
  wmctrl -i -r "$wid" -b add,$state
  in_state() { state_of | grep -qi "${state%%,*}"; }
  check "the window manager makes it $state" wait_for 5 in_state
  settle 0.5
  exit_from_menu
  start_kept
  check "the next start shows it $state again ($(state_of))" wait_for 5 in_state
  wmctrl -i -r "$wid" -b remove,$state
  back() { [ "$(frame_of "$wid")" = "$normal" ]; }
  check "made normal, it is where it was moved ($normal; $(frame_of "$wid"))" wait_for 5 back
  wmctrl -i -r "$wid" -b add,$state
  wait_for 5 in_state
  settle 0.5
  exit_from_menu
  start_kept
  wmctrl -i -r "$wid" -b remove,$state
  check "and there again after a second run $state ($(frame_of "$wid"))" wait_for 5 back
  settle 0.5
  exit_from_menu
done
for run in 1 2; do
  start_kept
  check "left normal, run $run starts where it was ($frame)" test "$frame" = "$normal"
  exit_from_menu
done

# ---- Boxes and the progress dialog over the window ----
write_settings 'window-size = 408 445\nwindow-position = 560 280\n'
start_kept
centre_of() {  # centre_of "X Y W H": "CX CY"
  local x y w h
  read -r x y w h <<<"$1"
  echo "$((x + w / 2)) $((y + h / 2))"
}
near() {  # near "X Y" "X Y": within 8 pixels each way
  local ax ay bx by
  read -r ax ay <<<"$1"
  read -r bx by <<<"$2"
  [ $((ax - bx)) -le 8 ] && [ $((bx - ax)) -le 8 ] && [ $((ay - by)) -le 8 ] && [ $((by - ay)) -le 8 ]
}
mkdir -p "$out/files"
printf 'O.5\n' >"$out/files/bad.gen"
open_file "$out/files/bad.gen"
check "a bad file shows a File Error box" wait_for 10 window_named "File Error"
settle 0.5
box=$(xdotool search --onlyvisible --name '^File Error$' | head -1)
box_frame=$(frame_of "$box")
shot file_error
check "the File Error box is centred on the window ($(centre_of "$box_frame"), the window's $(centre_of "$frame"))" \
  near "$(centre_of "$box_frame")" "$(centre_of "$frame")"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
wait_for 5 no_window_named "File Error"

# The large filling loads for seconds on one thread: long enough to move
# the window meanwhile.
big=$source_dir/tests/space_domain/fillings/m004_27_25.gen
progress_title="Opening m004_27_25.gen"
exit_from_menu
ORVEX_LOAD_THREADS=1 start_kept
open_file "$big"
if check "the progress dialog shows" wait_for 10 window_named "$progress_title"; then
  progress=$(xdotool search --onlyvisible --name "$(name_pattern "$progress_title")" | head -1)
  settle 0.5
  check "the progress dialog starts centred on the window ($(frame_of "$progress"), the window $(frame_of "$wid"))" \
    near "$(centre_of "$(frame_of "$progress")")" "$(centre_of "$(frame_of "$wid")")"
  xdotool windowmove "$wid" 40 60
  followed() { near "$(centre_of "$(frame_of "$progress")")" "$(centre_of "$(frame_of "$wid")")"; }
  check "moved with the window ($(frame_of "$progress"), the window $(frame_of "$wid"))" wait_for 5 followed
  shot progress_moved
fi
exit_from_menu

finish "$out/program.log"
