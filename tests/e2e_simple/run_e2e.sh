#!/usr/bin/env bash
# End-to-end test of a simple edition as a person uses it: its own Xvfb on a
# free display, openbox, the real program started as the README starts it
# (no arguments, from any folder), driven by xdotool, screenshots checked by
# pixel.
#   run_e2e.sh PROGRAM gl|d3d OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 edition=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"

if [ "$edition" = d3d ]; then
  title="Sample Code (Direct3D)"
  near_face=red near_test='r > 0.9 && g < 0.1 && b < 0.1'
else
  title="Sample Code (OpenGL)"
  near_face=cyan near_test='r < 0.1 && g > 0.9 && b > 0.9'
fi
source "$(dirname "$0")/../support/e2e_menus.sh"
# The light grey background, 192 of 255 in each channel.
grey_test='abs(r - 0.753) < 0.02 && abs(g - 0.753) < 0.02 && abs(b - 0.753) < 0.02'
# Width in pixels of what is drawn on the middle row of the picture.
drawn_width() { fraction "$1" "${gl_w}x1+${gl_x}+${cy}" "!($grey_test)" | awk -v w="$gl_w" '{ printf "%d", $1 * w + 0.5 }'; }
# Column of the middle of what is drawn on the middle row, from the left of
# the picture (-1 when nothing is).
drawn_centre() {
  /usr/bin/convert "$out/$1.png" -crop "${gl_w}x1+${gl_x}+${cy}" +repage -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { d = ($3 - 192) ^ 2 + ($4 - 192) ^ 2 + ($5 - 192) ^ 2;
      if (d > 48) { s += $1; n++ } } END { printf "%d", n ? s / n : -1 }'
}
# Screenshots NAME_1 and, SECONDS later, NAME_2; sets a and b to the widths
# drawn in them.
#   widths_apart NAME SECONDS
widths_apart() {
  shot "$1_1"
  settle "$2"
  shot "$1_2"
  a=$(drawn_width "$1_1") b=$(drawn_width "$1_2")
}
# One line of xwininfo's report on window $1: the value after "$2".
window_info() { xwininfo -id "$1" | awk -v k="$2" '$0 ~ k { print $NF }'; }
# Takes screenshot NAME until the fx expression holds for at least FRACTION
# of REGION (at most 10 s).
shot_until() {
  local name=$1 region=$2 test=$3 want=$4 i f
  for ((i = 0; i < 40; i++)); do
    shot "$name"
    f=$(fraction "$name" "$region" "$test")
    less_than "$want" "$f" && return 0
    sleep 0.25
  done
  return 1
}
# Opens the Space popup, takes screenshot NAME, closes it; checks that row
# ROW (0 Spherical, 1 Flat, 2 Hyperbolic) alone bears the check mark: dark
# pixels in the square at the left end of the row.
space_check_mark_is() {
  local name=$1 row=$2 i f marks="" ok=0 X Y HEIGHT
  wait_for 5 no_popup
  xdotool key --clearmodifiers "alt+s"
  wait_for 5 popup_open || { fail "Alt+s opened no menu"; return 1; }
  local popup
  popup=$(popup_window)
  X=$(window_info "$popup" "Absolute upper-left X") Y=$(window_info "$popup" "Absolute upper-left Y")
  HEIGHT=$(window_info "$popup" "Height:")
  settle 0.3
  shot "$name"
  # The first Esc closes the popup, the second leaves the menu bar.
  xdotool key Escape
  wait_for 5 no_popup
  xdotool key Escape
  local h=$((HEIGHT / 3))
  for i in 0 1 2; do
    f=$(fraction "$name" "${h}x$((h - 4))+$X+$((Y + i * h + 2))" 'max(r, max(g, b)) < 0.3')
    marks="$marks $f"
    if [ "$i" = "$row" ]; then less_than 0.01 "$f" || ok=1; else less_than "$f" 0.01 || ok=1; fi
  done
  echo "   check-mark squares, dark fraction by row:$marks"
  return $ok
}

start_x_session

# ---- Start as the README says: the program, no arguments, from anywhere ----
cd "$out" || exit 1
: >"$out/program.log"
launch "$title"
# Placed once the window manager has framed it.
wait_for 10 bash -c "xprop -id $wid _NET_FRAME_EXTENTS | grep -q ="
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
settle 1
# The client (menu bar and picture) as X has it; xdotool's position is off
# by the frame under openbox.
X=$(window_info "$wid" "Absolute upper-left X") Y=$(window_info "$wid" "Absolute upper-left Y")
WIDTH=$(window_info "$wid" "Width:") HEIGHT=$(window_info "$wid" "Height:")
gl_w=$WIDTH gl_x=$X
gl_y=$((Y + HEIGHT - 400))
check "the picture is 400 pixels wide ($WIDTH, the client at $X, $Y, $WIDTH x $HEIGHT)" test "$WIDTH" = 400
cx=$((gl_x + 200)) cy=$((gl_y + 200))
centre="20x20+$((cx - 10))+$((cy - 10))"
corners_grey() {
  local a b
  a=$(fraction "$1" "40x40+${gl_x}+$((gl_y + 360))" "$grey_test")
  b=$(fraction "$1" "40x40+$((gl_x + 360))+$((gl_y + 360))" "$grey_test")
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(a > 0.99 && b > 0.99) }'
}

# ---- The start: the cube straight ahead on light grey, its near face in the middle ----
shot start
# The picture's top and bottom rows are the background, the rows beyond
# them the menu bar and the window's frame.
row_grey() { fraction start "400x1+${gl_x}+$((gl_y + $1))" "$grey_test"; }
rows="$(row_grey -1) $(row_grey 0) $(row_grey 399) $(row_grey 400)"
check "the picture below the menu bar is 400 high (grey fractions of the rows around it: $rows)" \
  awk -v r="$rows" 'BEGIN { split(r, f, " "); exit !(f[1] < 0.01 && f[2] > 0.99 && f[3] > 0.99 && f[4] < 0.01) }'
check "the background is light grey" corners_grey start
# The cube turns at 45 degrees a second: its near face comes round every 8 s.
check "the cube shows its $near_face face in the middle" shot_until near_face "$centre" "$near_test" 0.95
width=$(drawn_width near_face)
check "the near face spans a third of the picture ($width of 400 pixels)" \
  awk -v w="$width" 'BEGIN { exit !(w > 125 && w < 145) }'
if [ "$edition" = d3d ]; then
  hint=$(fraction start "240x14+$((gl_x + 40))+$((gl_y + 40))" 'r < 0.2 && g > 0.8 && b > 0.8')
  check "the hint text shows in cyan at the top left ($hint of its box)" less_than 0.05 "$hint"
fi
check "Space shows Flat checked at the start" space_check_mark_is menu_flat 1

# ---- Flying: the up arrow brings the cube nearer; the wheel and middle button do nothing ----
xdotool mousemove "$cx" "$((gl_y + 380))"
for i in 1 2 3 4 5; do xdotool click 4; done  # wheel away from the user
xdotool click 2
settle 1.5
shot after_wheel
width=$(drawn_width after_wheel)
check "the wheel and the middle button do not fly ($width pixels drawn)" \
  awk -v w="$width" 'BEGIN { exit !(w > 125 && w < 150) }'
xdotool key Up Up
settle 1.5
xdotool click 2  # does not stop the flight either
settle 0.5
shot flying
near=$(drawn_width flying)
check "the up arrow flies towards the cube ($near pixels drawn)" less_than 170 "$near"
xdotool key space
settle 0.3
# Two shots two seconds apart: had the flight gone on at 0.04 a second the
# cube would have come twice as near (or round the viewer); stopped, its
# outline changes only as it turns, by a tenth or so.
widths_apart stopped 2
check "the space bar stops ($a, then $b pixels drawn)" \
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(a > 160 && (a - b) ^ 2 < (a / 4) ^ 2) }'

# ---- Space > Hyperbolic while flying: back at the start, stopped; the check mark moves ----
xdotool key Up Up Up
settle 0.5
menu s h
settle 0.5
widths_apart hyperbolic 1
check "Space > Hyperbolic puts the viewer back at the start, stopped ($a, then $b pixels drawn)" \
  awk -v a="$a" -v b="$b" 'BEGIN { exit !(a > 120 && a < 150 && b > 120 && b < 150) }'
check "the check mark moves to Hyperbolic" space_check_mark_is menu_hyperbolic 2

# ---- Steering: a click, mouse moves turn the view; a right click ends it ----
eval "$(xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= \([0-9]*\), \([0-9]*\).*/fl=\1 fr=\2/p')"
outer=$((400 + ${fl:-0} + ${fr:-0}))
# Half a turn is pi outer widths of cursor travel; turns of a quarter
# radian here, 0.25 * outer pixels each.
step=$((outer / 4))
pointer_at() { [ "$(xdotool getmouselocation | sed 's/ screen.*//')" = "$1" ]; }
# turn N: N quarter radians to the right, one step at a time: each waits
# until the program has put the pointer back where steering holds it, so
# that no step is lost at the edge of the screen.  Steering must be on,
# the pointer held.
turn() {
  local i home
  home=$(xdotool getmouselocation | sed 's/ screen.*//')
  for ((i = 0; i < $1; i++)); do
    xdotool mousemove_relative -- "$step" 0
    wait_for 2 pointer_at "$home"
  done
}
xdotool mousemove "$cx" "$cy" click 1
settle 0.5
# Three quarter radians take the cube's middle well left of where its own
# turning alone can put it (a few dozen pixels either way).
turn 3
settle 0.5
shot steered
c=$(drawn_centre steered)
check "mouse moves while steering turn the view: the cube goes left ($c of 400)" \
  awk -v c="$c" 'BEGIN { exit !(c >= 0 && c < 140) }'
xdotool click 3
settle 0.3
for i in 1 2 3; do xdotool mousemove_relative 60 0; sleep 0.1; done
settle 0.5
shot after_steering
c2=$(drawn_centre after_steering)
# Steering on would take the cube 100 pixels further left; its own turning
# moves the middle of its outline by a few dozen at most.
check "after a right click mouse moves turn nothing ($c, then $c2)" \
  awk -v a="$c" -v b="$c2" 'BEGIN { exit !(a - b < 50 && b - a < 50) }'

# ---- Behind the viewer: nothing in hyperbolic space; in spherical space the far sides ----
# Space > ... puts the view back ahead; half a turn more (12.6 quarter
# radians: 13) faces away from the solids.
about_face() {
  xdotool mousemove "$cx" "$cy" click 1
  settle 0.5
  turn 13
  xdotool click 3
  settle 0.5
}
menu s h
about_face
shot hyperbolic_behind
# Below the hint text of the Direct3D edition.
below_hint="400x340+${gl_x}+$((gl_y + 60))"
behind=$(fraction hyperbolic_behind "$below_hint" "!($grey_test)")
check "turned away from the solids in hyperbolic space the picture is empty ($behind drawn)" less_than "$behind" 0.001
menu s s
settle 0.5
shot spherical
ahead=$(fraction spherical "$centre" "!($grey_test)")
check "Space > Spherical shows the cube ahead again ($ahead of the middle drawn)" test "$ahead" = 1
check "the check mark moves to Spherical" space_check_mark_is menu_spherical 0
about_face
shot spherical_behind
behind=$(fraction spherical_behind "$centre" "!($grey_test)")
far=$(drawn_width spherical_behind)
check "turned away in spherical space the back hemisphere shows the solids' far sides ($behind of the middle, $far pixels wide)" \
  awk -v b="$behind" -v w="$far" 'BEGIN { exit !(b > 0.99 && w > 100 && w < 160) }'

# ---- Dialogs: OK is the only way out ----
menu h i
check "Help > Instructions... opens its box" wait_for 5 window_named "Orvex - Simple Version"
settle 0.3
shot instructions
xdotool key Escape
sleep 0.5
check "Esc does not close the Instructions box" window_named "Orvex - Simple Version"
xdotool key Return
check "Enter (OK) closes it" wait_for 5 no_window_named "Orvex - Simple Version"

menu h a
check "Help > About... opens its box" wait_for 5 window_named "Orvex - Simple"
settle 0.3
shot about
xdotool key Return
check "OK closes the About box" wait_for 5 no_window_named "Orvex - Simple"

# ---- File > Exit ends the program with code 0 ----
exit_from_menu
finish "$out/program.log"
