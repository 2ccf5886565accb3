#!/usr/bin/env bash
# End-to-end test of the set-up kept between runs, in orvex-complete-d3d as
# a person uses it: its own Xvfb and openbox, the real program started from
# the top of the source tree without a space.  The first run changes the
# viewing distances in their dialog, turns Fog off, picks a red fog colour
# and moves the window, then ends by File > Exit; the second run finds them
# all again (the dialog, the Options menu's check mark, the red frame, the
# window's place).  A corrupt settings file then starts with the start-up
# values.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

pure_red='r > 0.9 && g < 0.1 && b < 0.1'
settings_file() { echo "$XDG_CONFIG_HOME/orvex/orvex-complete-d3d.conf"; }
# A screenshot of one window alone (a dialog, an open menu).
window_shot() { /usr/bin/import -window "$1" "$out/$2.png"; }
# Pixels that differ between two screenshots of the same window.
differing() { /usr/bin/compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 | awk '{ print $1 }'; }
same_picture() { [ "$(differing "$1" "$2")" = 0 ]; }
other_picture() { ! same_picture "$1" "$2"; }
# Options > Perspective...: the dialog's picture as NAME, then Esc.
distances_dialog_shot() {
  menu o p
  wait_for 5 window_named "Viewing Distances" || { fail "Options > Perspective... shows no dialog"; return 1; }
  settle 0.5
  window_shot "$(xdotool search --onlyvisible --name '^Viewing Distances$' | head -1)" "$1"
  xdotool key Escape
  wait_for 5 no_window_named "Viewing Distances"
}
# The Options popup's picture (its Fog check mark) as NAME, then Esc.
options_popup_shot() {
  wait_for 5 no_popup
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1
  xdotool key --clearmodifiers alt+o
  wait_for 5 popup_open || { fail "Alt+O opened no menu"; return 1; }
  settle 0.3
  window_shot "$(popup_window)" "$1"
  xdotool key Escape
  wait_for 5 no_popup
}
red_fraction() { fraction "$1" "$region" "$pure_red"; }

start_x_session

# ---- First run: start-up values, then the user's own ----
start_program "" "Orvex (Direct3D)"
check "a first start writes no settings before it ends" test ! -e "$(settings_file)"
distances_dialog_shot distances_default
options_popup_shot options_default
check "the frame starts black ($(red_fraction start) red)" test "$(red_fraction start)" = 0

# Each field clicked (at its place in the dialog, fractions of its size),
# its text replaced.
menu o p
wait_for 5 window_named "Viewing Distances" || fail "Options > Perspective... shows no dialog"
settle 0.3
dialog=$(xdotool search --onlyvisible --name '^Viewing Distances$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
row=0
for value in 150 80 6.5 300; do
  xdotool mousemove --window "$dialog" $((WIDTH * 77 / 100)) $((HEIGHT * (14 + 17 * row) / 100)) click 1
  xdotool key ctrl+a
  xdotool type --delay 5 "$value"
  row=$((row + 1))
done
xdotool key Return
check "OK takes the new distances" wait_for 5 no_window_named "Viewing Distances"
distances_dialog_shot distances_set
check "the dialog shows the new distances" other_picture distances_set distances_default

menu o f
options_popup_shot options_set
check "Options > Fog takes the check mark off" other_picture options_set options_default

menu o c
check "Options > Fog Color... opens the colour dialog" wait_for 5 window_named "Select Color"
settle 0.3
xdotool key alt+h
xdotool key ctrl+a
xdotool type --delay 5 "#ff0000"
xdotool key Return
check "OK closes the colour dialog" wait_for 5 no_window_named "Select Color"
red_frame_shows() { shot red && less_than 0.5 "$(red_fraction red)"; }
check "the frame is cleared to the red fog colour" wait_for 10 red_frame_shows

xdotool windowmove "$wid" 120 90
moved_there() {
  local info
  info=$(xwininfo -id "$(xwininfo -tree -id "$wid" | awk '$1 ~ /^0x/ { print $1; exit }')")
  moved_x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
  moved_y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
  [ "$moved_x $moved_y" != "$gl_x $gl_y" ]
}
wait_for 5 moved_there || fail "the window did not move"
settle 0.5
moved_there
echo "   the GL square moved to $moved_x $moved_y"
exit_from_menu
check "File > Exit writes the settings file" test -s "$(settings_file)"
kept() { grep -qx "$1" "$(settings_file)"; }
for line in "window-width-cm = 150" "viewer-distance-cm = 80" "eye-separation-cm = 6.5" \
  "intrinsic-unit-cm = 300" "fog = 0" "fog-color = 0xFF0000"; do
  check "the settings file holds $line" kept "$line"
done
cp "$(settings_file)" "$out/kept.conf" 2>/dev/null

# ---- Second run: everything as the first run left it ----
keep_settings=1
start_program "" "Orvex (Direct3D)"
check "the window is where it was moved ($gl_x $gl_y, was $moved_x $moved_y)" test "$gl_x $gl_y" = "$moved_x $moved_y"
red=$(red_fraction start)
check "the frame is the kept red fog colour ($red red)" less_than 0.5 "$red"
distances_dialog_shot distances_kept
check "the dialog shows the kept distances" same_picture distances_kept distances_set
options_popup_shot options_kept
check "Fog stays off in the Options menu" same_picture options_kept options_set
exit_from_menu

# ---- A corrupt settings file: the start-up values ----
{
  printf 'fog = 7\nwindow-width-cm = -4\nfog-color = 0xZZZZZZ\nwindow-position = 99999 99999\n'
  printf '\x00\x01\x02 binary\xff\xfe = \x00\n'
  head -c 200000 /dev/zero | tr '\0' 'x'
  printf '\nviewer-distance-cm = 0\n'
} >"$(settings_file)"
start_program "" "Orvex (Direct3D)"
check "from a corrupt file the frame starts black ($(red_fraction start) red)" test "$(red_fraction start)" = 0
distances_dialog_shot distances_after_junk
check "the dialog shows the start-up distances" same_picture distances_after_junk distances_default
options_popup_shot options_after_junk
check "Fog is on again" same_picture options_after_junk options_default
exit_from_menu

finish "$out/program.log"
