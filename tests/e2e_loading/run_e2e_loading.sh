#!/usr/bin/env bash
# End-to-end test of opening a space in the background in a complete
# edition: its own Xvfb and openbox, the real program started from
# the top of the source tree with the cube torus, driven by xdotool,
# screenshots checked by pixel.  A large filling chosen through File > Open
# shows the progress dialog while the cube torus flies on; Cancel leaves the
# cube torus; a filling that draws in a second or so here, chosen and
# waited for, loads and flies.  Then the
# names File > Open must answer as the command line does (a text file in a
# "File Error" box, an upper-case name, a path of over 300 characters), the
# space's title back after the frame-rate read-out (the OpenGL edition's;
# the Direct3D edition's is drawn in the picture), and File > Exit while a
# load runs.
#   run_e2e_loading.sh PROGRAM gl|d3d SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 edition=$2 source_dir=$3 out=$4
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

# The large filling, 1,805,335 elements: seconds to load on one thread on
# any machine, and too many tiles for a frame of it in this build.
big=$source_dir/tests/space_domain/fillings/m004_27_25.gen
progress_title="Opening m004_27_25.gen"
# The one flown in, 133,017 tiles: a frame in about a second here.
flown=$source_dir/tests/e2e_loading/m003_-24_1.gen
others() {  # the titles of visible windows other than the main window
  xdotool search --onlyvisible --name . 2>/dev/null | grep -v -x "$wid" |
    while read -r w; do xdotool getwindowname "$w"; done | paste -s -d ,
}
progress_wid() { xdotool search --onlyvisible --name "$(name_pattern "$progress_title")" 2>/dev/null | head -1; }

# One thread loads, so that the large filling takes seconds on any machine:
# long enough to be seen loading and cancelled.
export ORVEX_LOAD_THREADS=1

start_x_session
files=$out/files
mkdir -p "$files"

# ---- The cube torus from the command line ----
start_program data/spaces/flat/CubeTorus.gen CubeTorus
check_earth_in_colour start

# ---- The large filling through File > Open: the progress dialog, the cube ----
# ---- torus flying on meanwhile, and Cancel ----
open_file "$big"
check "the progress dialog shows" wait_for 10 window_named "$progress_title"
check "the title stays CubeTorus while the filling loads" title_is CubeTorus
shot progress
xdotool key Up Up Up Up Up
moved=$(shot_changed loading_flying progress 0.05)
check "the keys fly the cube torus on while the filling loads ($moved of the pixels change)" less_than 0.05 "$moved"
xdotool key space
# Cancel is the dialog's one button, at its bottom right; xwininfo gives
# the dialog's place on the screen (xdotool's of a framed window is not).
# (xwininfo without a window waits for a click: not when the dialog is gone.)
if pwid=$(progress_wid) && [ -n "$pwid" ]; then
  info=$(xwininfo -id "$pwid")
  x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info") y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
  w=$(awk '/^ *Width:/ { print $2 }' <<<"$info") h=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
  xdotool mousemove $((x + w - 50)) $((y + h - 22)) click 1
fi
check "Cancel closes the progress dialog" wait_for 5 no_window_named "$progress_title"
shot cancelled
sleep 15  # longer than the load takes
check "after Cancel the cube torus stays (title $(title))" title_is CubeTorus
check "after Cancel no box shows (other windows: $(others))" test -z "$(others)"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
fly_and_stop after_cancel "after Cancel"

# ---- A filling opened and waited for: it loads and flies ----
# Not in the Direct3D edition: in this build its frame of the filling's
# 133,017 tiles takes many seconds (each tile's beams drawn one by one).
current=CubeTorus
if [ "$edition" = gl ]; then
  current=m003_-24_1
  started=$(date +%s.%N)
  open_file "$flown"
  check "the filling loads (title m003_-24_1)" wait_for 120 title_is m003_-24_1
  echo "   the load took $(awk -v s="$started" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }') s from File > Open"
  check "the progress dialog is gone once the filling is in" wait_for 5 no_window_named "Opening m003_-24_1.gen"
  check "the filling opens without a box (other windows: $(others))" test -z "$(others)"
  # The domain's beams, meeting at its corners, in place of the cube's grid:
  # both seen from their start, so the pictures differ whatever the cube torus
  # flew meanwhile (in the flat torus a flight can come back to much the same
  # picture). Shots until the first frame of the filling is in (seconds here).
  differs=$(shot_changed filling start 0.03) lit=$(fraction filling "$region" 'max(r, max(g, b)) > 0.1')
  check "the filling's picture is another ($differs of the pixels changed, $lit lit)" \
    bash -c "awk -v d=$differs -v l=$lit 'BEGIN { exit !(d > 0.03 && l > 0.05) }'"
  fly_and_stop in_filling "in the filling" slow
fi

# ---- File > Open answers as the command line ----
printf '1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1\n' >"$files/notes.txt"
open_file "$files/notes.txt"
check "a text file is refused in a File Error box" wait_for 10 window_named "File Error"
shot text_file_box
box=$(xdotool search --onlyvisible --name '^File Error$' | head -1)
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
check "the box closes" wait_for 5 no_window_named "File Error"
check "the space stays after the refused name (title $current)" title_is "$current"
deep=$files/$(printf 'a%.0s' {1..100})/$(printf 'b%.0s' {1..100})/$(printf 'c%.0s' {1..100})
mkdir -p "$deep"
cp "$source_dir/data/spaces/flat/HalfTurnSpace.gen" "$deep/"
open_file "$deep/HalfTurnSpace.gen"
check "a path of ${#deep} characters and more loads (title HalfTurnSpace)" wait_for 20 title_is HalfTurnSpace
cp "$source_dir/data/spaces/flat/CubeTorus.gen" "$files/CubeTorus.GEN"
open_file "$files/CubeTorus.GEN"
check "an upper-case name loads (title CubeTorus)" wait_for 20 title_is CubeTorus
check "no box after these (other windows: $(others))" test -z "$(others)"

# ---- Frame rate on and off: the space's title back ----
if [ "$edition" = gl ]; then
  menu o r
  check "the frame rate shows in the title" wait_for 5 bash -c "xdotool getwindowname $wid | grep -q 'milliseconds per frame'"
  menu o r
  check "frame rate off puts the space's title back" wait_for 5 title_is CubeTorus
fi

# ---- File > Exit while the filling loads ----
open_file "$big"
check "the progress dialog shows for the last load (other windows: $(others))" wait_for 10 window_named "$progress_title"
exit_from_menu
finish "$out/program.log"
