#!/usr/bin/env bash
# End-to-end test of the census by name in a complete edition: its own Xvfb
# and openbox, the real program started from the top of the source tree,
# driven by xdotool, screenshots checked by pixel.  The Weeks manifold from
# the command line (--census) is flown in; File > Open Census Manifold...
# shows the search list, a name typed there opens the Meyerhoff manifold,
# titled by its name, and it flies; the dialog offers the last search again
# and Esc leaves the space; a double-click on a listed row opens it; View >
# Space Info... shows the space's facts in
# a box; an unknown name on the command line is one "File Error" box, and
# the program starts without a space.  How long the dialog takes to show is
# printed.
#   run_e2e_census.sh PROGRAM gl|d3d SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 edition=$2 source_dir=$3 out=$4
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

dialog_title="Open Census Manifold"
edition_title="Orvex (OpenGL)"
[ "$edition" = d3d ] && edition_title="Orvex (Direct3D)"
others() {  # the titles of visible windows other than the main window
  xdotool search --onlyvisible --name . 2>/dev/null | grep -v -x "$wid" |
    while read -r w; do xdotool getwindowname "$w"; done | paste -s -d ,
}
# Seconds since START (from date +%s.%N), to a hundredth.
since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }'; }
activate_named() {
  local w
  w=$(xdotool search --onlyvisible --name "$(name_pattern "$1")" 2>/dev/null | head -1)
  [ -n "$w" ] && xdotool windowactivate --sync "$w" >/dev/null 2>&1
}

start_x_session

# ---- The Weeks manifold by name on the command line ----
start_program "--census=m003(-3,1)" "m003(-3,1)"
check "--census opens the Weeks manifold without a box (other windows: $(others))" test -z "$(others)"
lit=$(fraction start "$region" 'max(r, max(g, b)) > 0.1')
check "the Weeks manifold is drawn ($lit of the pixels lit)" less_than 0.05 "$lit"
fly_and_stop weeks "in the Weeks manifold"

# ---- File > Open Census Manifold...: a name typed, opened and flown in ----
# Timed from the item's key, the File menu open, to the dialog's window
# (the first opening reads the census's catalogue too).
wait_for 5 no_popup
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key --clearmodifiers alt+f
wait_for 5 popup_open || fail "Alt+F opened no menu"
started=$(date +%s.%N)
xdotool key c
for ((i = 0; i < 1000; i++)); do
  window_named "$dialog_title" && break
  sleep 0.01
done
echo "   the dialog showed $(since "$started") s after File > Open Census Manifold... was chosen"
check "File > Open Census Manifold... shows the search list" wait_for 10 window_named "$dialog_title"
shot census_dialog
activate_named "$dialog_title"
xdotool type --delay 40 "m003(-2"
settle 0.5
shot census_typed
check "typing changes the list" less_than 0.002 "$(/usr/bin/compare -metric AE -fuzz 8% "$out/census_dialog.png" "$out/census_typed.png" null: 2>&1 | awk '{ print $1 / (1024 * 768) }')"
xdotool type --delay 40 ",3)"
xdotool key Return
check "Enter closes the dialog" wait_for 10 no_window_named "$dialog_title"
check "the Meyerhoff manifold opens, titled by its name" wait_for 30 title_is "m003(-2,3)"
check "it opens without a box (other windows: $(others))" test -z "$(others)"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
differs=$(shot_changed meyerhoff weeks_stopped_3 0.03)
check "the Meyerhoff manifold's picture is another ($differs of the pixels changed)" less_than 0.03 "$differs"
fly_and_stop meyerhoff "in the Meyerhoff manifold"

# ---- The last search offered again; Esc leaves the space ----
menu f c
check "the search list shows again" wait_for 10 window_named "$dialog_title"
shot census_again
activate_named "$dialog_title"
xdotool key Escape
check "Esc closes the search list" wait_for 10 no_window_named "$dialog_title"
settle 1
check "after Esc the Meyerhoff manifold stays (title $(title))" title_is "m003(-2,3)"

# ---- A double-click on a listed row opens it ----
menu f c
check "the search list shows for a double-click" wait_for 10 window_named "$dialog_title"
activate_named "$dialog_title"
xdotool type --delay 40 "m007("
settle 0.5
# The second row listed (m007(1,2); the first, m007(3,1), is the one
# chosen so far): in the dialog's client area 60 to the right and 84 down,
# below the column headings and the first row.
dialog_wid=$(xdotool search --onlyvisible --name "$(name_pattern "$dialog_title")" | head -1)
info=$(xwininfo -id "$dialog_wid")
x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info") y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
shot census_double_click
xdotool mousemove $((x + 60)) $((y + 84)) click --repeat 2 --delay 80 1
check "the double-click closes the dialog" wait_for 10 no_window_named "$dialog_title"
check "the manifold double-clicked opens (title m007(1,2))" wait_for 30 title_is "m007(1,2)"

# ---- View > Space Info... ----
menu v i
check "View > Space Info... shows a box" wait_for 10 window_named "Space Info"
shot space_info
activate_named "Space Info"
xdotool key Return
check "the box closes" wait_for 5 no_window_named "Space Info"
exit_from_menu

# ---- An unknown name on the command line ----
cd "$source_dir" || exit 1
"$program" --census 'm003(-3,2)' >>"$out/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
check "an unknown name is a File Error box" wait_for 30 window_named "File Error"
shot unknown_name
activate_named "File Error"
xdotool key Return
check "the box closes" wait_for 5 no_window_named "File Error"
check "the program starts without a space ($edition_title)" wait_for 10 window_named "$edition_title"
wid=$(xdotool search --onlyvisible --name "$(name_pattern "$edition_title")" | head -1)
exit_from_menu
finish "$out/program.log"
