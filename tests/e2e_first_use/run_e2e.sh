#!/usr/bin/env bash
# End to end, what a new user meets when first trying orvex-complete-gl:
# a short error box shows its whole title; the open dialog's first size
# shows its columns and its first filter both kinds of space file; menus
# driven fast from the keyboard right after start-up while the frames are
# heavy lose no key; a unit of 0 in Viewing Distances is refused with the
# dialog kept open; a file of no known kind on the command line is named in
# a box.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

named() { xdotool search --name "^$1\$" | head -n 1; }
# Outer width of a window with its frame; the frame's title bar height.
outer_width() {
  local left right
  read -r left right _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo $(($(xwininfo -id "$1" | sed -n 's/ *Width: //p') + left + right))
}
title_bar_height() { xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' | awk '{ print $3 }'; }
# The width openbox's title font (sans 8 bold) gives a text.
title_text_width() { /usr/bin/convert -density 100 -font DejaVu-Sans-Bold -pointsize 8 label:"$1" -format '%w' info:; }

start_x_session
mkdir -p "$out/files"
: >"$out/files/Empty.mat"

# ---- A short box: "File is empty." under the title "File Error" ----
cd "$out/files" || exit 1
"$program" Empty.mat >"$out/program.log" 2>&1 &
pids+=($!)
wait_for 30 window_named "File Error" || {
  fail "no File Error box for an empty matrix file"
  finish "$out/program.log"
}
box=$(named "File Error")
wait_for 5 bash -c "xprop -id $box _NET_FRAME_EXTENTS | grep -q ="
shot short_box
needed=$(($(title_text_width "File Error") + 4 * $(title_bar_height "$box")))
width=$(outer_width "$box")
check "the box \"File is empty.\" is as wide as its title bar needs ($width >= $needed pixels)" test "$width" -ge "$needed"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key Return
wait_for 10 window_named "Orvex (OpenGL)" || { fail "no main window after the box"; finish "$out/program.log"; }
wid=$(named "Orvex \\(OpenGL\\)")
xdotool windowactivate --sync "$wid" >/dev/null 2>&1

# ---- The open dialog: its first size, and both kinds shown first ----
open_dialog() {  # shows File > Open and sets open_wid
  open_wid=
  menu f o
  wait_for 10 bash -c "xdotool search --onlyvisible --name '^Open' >/dev/null" || { fail "File > Open shows no dialog"; return 1; }
  open_wid=$(xdotool search --onlyvisible --name '^Open' | head -n 1)
  sleep 0.5
  xdotool windowactivate --sync "$open_wid" >/dev/null 2>&1
}
if open_dialog; then
  shot open_dialog
  eval "$(xdotool getwindowgeometry --shell "$open_wid")"
  check "the open dialog opens at a comfortable size (${WIDTH}x${HEIGHT})" test "$WIDTH" -ge 720 -a "$HEIGHT" -ge 440
  # The name field completes from what the dialog lists: in the spherical
  # samples "Qua" completes to QuaternionSpace.mat only if the first filter
  # shows matrix files.
  xdotool key ctrl+a
  xdotool type --delay 5 "$source_dir/data/spaces/spherical/Qua"
  # The completer lists the folder in the background and offers its list
  # only at a key typed after that: on a busy machine the last letter can
  # come first, so it is typed again, as a person would.
  if ! wait_for 5 popup_open; then
    xdotool key BackSpace
    xdotool type "a"
    wait_for 10 popup_open
  fi
  sleep 0.3
  shot open_dialog_completion
  xdotool key Down Return
  sleep 0.3
  xdotool key Return
  check "the first filter shows matrix files: \"Qua\" completes to QuaternionSpace.mat, which opens" \
    wait_for 20 window_named QuaternionSpace
  window_named "File Error" && { xdotool windowactivate --sync "$(named "File Error")"; xdotool key Return; }
  wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Open' >/dev/null" || xdotool key Escape
fi
wid=$(xdotool search --name "^(QuaternionSpace|Orvex \\(OpenGL\\))$" | head -n 1)
xdotool windowactivate --sync "$wid" >/dev/null 2>&1

# ---- A unit of 0: refused, the dialog stays ----
menu o p
wait_for 5 window_named "Viewing Distances" || fail "Options > Perspective... opens no dialog"
dialog=$(named "Viewing Distances")
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1
# The focus starts on OK: Cancel, then the four fields in order.
for i in 1 2 3 4 5; do xdotool key Tab; done  # to "Length of one intrinsic unit"
xdotool key ctrl+a
xdotool type "0"
xdotool key Return
check "a unit of 0 is refused in a box" wait_for 5 window_named "Distance Error"
shot unit_refused
xdotool windowactivate --sync "$(named "Distance Error")" >/dev/null 2>&1
xdotool key Return
wait_for 5 no_window_named "Distance Error"
check "the dialog stays open after the refusal" window_named "Viewing Distances"
xdotool key Escape
wait_for 5 no_window_named "Viewing Distances"
menu f x
wait_for 10 bash -c "! xdotool search --name '^(QuaternionSpace|Orvex \\(OpenGL\\))$' >/dev/null"

# ---- Menus from the keyboard while the frames are heavy ----
# Each run starts the program on the Poincare dodecahedral space (120
# tiles, drawn by one rendering thread), flies towards the beams with the
# keyboard alone (the keys go to the GL area, which holds the focus after
# start-up), then sends Alt+O and P 12 ms apart.
runs=6 opened=0
for ((run = 1; run <= runs; run++)); do
  LP_NUM_THREADS=0 "$program" "$source_dir/data/spaces/spherical/PoincareDodecahedralSpace.mat" \
    >"$out/program_keys.log" 2>&1 &
  keys_pid=$!
  pids+=($keys_pid)
  wait_for 30 window_named PoincareDodecahedralSpace || { fail "run $run: no window"; break; }
  sleep 1
  xdotool key Up Up Up Up Up
  sleep 1.5
  [ $run -eq 1 ] && shot heavy
  xdotool key alt+o p
  if wait_for 5 window_named "Viewing Distances"; then opened=$((opened + 1)); else shot "keys_lost_$run"; fi
  kill "$keys_pid" 2>/dev/null
  wait "$keys_pid" 2>/dev/null
  wait_for 10 no_window_named PoincareDodecahedralSpace
done
check "Alt+O then P 12 ms later opens Viewing Distances in every run ($opened of $runs)" test "$opened" -eq "$runs"

# ---- A file of no known kind on the command line ----
cp "$source_dir/data/spaces/flat/CubeTorus.gen" "$out/files/CubeTorus.txt"
"$program" CubeTorus.txt >"$out/program_txt.log" 2>&1 &
pids+=($!)
check "a .txt file on the command line gets a File Error box" wait_for 30 window_named "File Error"
shot unknown_kind
xdotool windowactivate --sync "$(named "File Error")" >/dev/null 2>&1
xdotool key Return
check "the program runs on with its empty window" wait_for 10 window_named "Orvex (OpenGL)"

finish "$out/program.log" "$out/program_keys.log" "$out/program_txt.log"
