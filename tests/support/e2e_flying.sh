# What the end-to-end scripts of the complete editions share, sourced after
# x_session.sh (with e2e_menus.sh): differences between screenshots, the
# program started with its GL square found, flying forward and stopping,
# and the checks both editions make alike.  start_program sets `gl_w` (the
# side of the GL square) and `region` (the square as WxH+X+Y).
source "$(dirname "${BASH_SOURCE[0]}")/e2e_menus.sh"
title_is() { [ "$(title)" = "$1" ]; }
# Fraction of the region's pixels that differ between two screenshots.
changed() {
  local n
  n=$(/usr/bin/compare -metric AE -fuzz 8% "$out/$1.png[$3]" "$out/$2.png[$3]" null: 2>&1)
  awk -v n="${n%% *}" -v a="$gl_w" 'BEGIN { printf "%.4f", n / (a * a) }'
}
# Takes screenshot NAME until at least FRACTION of the scene's pixels differ
# from screenshot BASE (at most 10 s); prints the fraction.
shot_changed() {
  local name=$1 base=$2 want=$3 i f=0
  for ((i = 0; i < 40; i++)); do
    shot "$name"
    f=$(changed "$base" "$name" "$region")
    less_than "$want" "$f" && break
    sleep 0.25
  done
  echo "$f"
}

# The seconds between two frames while the view flies, at least 0.5: shots
# 0.2 s apart (for at most 30 s) until the picture has changed three times.
frame_gap() {
  local name=$1 i changes=0 first= last= now
  shot "${name}_gap_a"
  for ((i = 0; i < 150 && changes < 3; i++)); do
    sleep 0.2
    shot "${name}_gap_b"
    if less_than 0.01 "$(changed "${name}_gap_a" "${name}_gap_b" "$region")"; then
      now=$(date +%s.%N)
      changes=$((changes + 1))
      [ -z "$first" ] && first=$now
      last=$now
      cp "$out/${name}_gap_b.png" "$out/${name}_gap_a.png"
    fi
  done
  awk -v f="${first:-0}" -v l="${last:-0}" -v c=$changes 'BEGIN {
    g = c > 1 ? 1.5 * (l - f) / (c - 1) : 10; printf "%.1f", g < 0.5 ? 0.5 : g }'
}

# Five presses of the up arrow fly forward: the picture changes.  The space
# bar stops: two shots GAP seconds apart then differ only where the Earths
# spin, and so does one 4 GAP later.  GAP is half a second, or with `slow`
# one and a half times the time a frame takes while flying (a large space in
# the test build draws a frame in seconds).  A frame still drawing the
# flight when the space bar is pressed may show it: the pair is taken
# again, up to ten times.  No click into the scene first: the keys are the
# program's whenever its window is active.
#   fly_and_stop NAME WHEN [slow]
fly_and_stop() {
  local name=$1 when=$2 moved still later i gap=0.5
  shot "${name}_before"
  xdotool key Up Up Up Up Up
  moved=$(shot_changed "${name}_flying" "${name}_before" 0.05)
  check "the up arrow flies forward $when ($moved of the pixels change)" less_than 0.05 "$moved"
  if [ "${3:-}" = slow ]; then
    gap=$(frame_gap "$name")
    echo "   a frame while flying $when: about $(awk -v g="$gap" 'BEGIN { printf "%.1f", g / 1.5 }') s"
  fi
  xdotool key space
  for ((i = 0; i < 10; i++)); do
    settle "$gap"
    shot "${name}_stopped_1"
    settle "$gap"
    shot "${name}_stopped_2"
    still=$(changed "${name}_stopped_1" "${name}_stopped_2" "$region")
    less_than "$still" 0.03 && break
  done
  settle "$(awk -v g="$gap" 'BEGIN { print 4 * g }')"
  shot "${name}_stopped_3"
  later=$(changed "${name}_stopped_2" "${name}_stopped_3" "$region")
  check "the space bar stops the flight $when ($still, then $later of the pixels change)" \
    bash -c "awk -v a=$still -v b=$later 'BEGIN { exit !(a < 0.03 && b < 0.03) }'"
}

# Starts the program from the top of the source tree with FILE (a sample
# space, as the README starts it; none when empty) and waits for its window
# titled NAME; sets
# wid, the GL square (gl_w, gl_x, gl_y, its centre cx, cy, region) and
# `centre`, a patch within the disc of the Earth straight ahead.
#   start_program FILE NAME
start_program() {
  cd "$source_dir" || exit 1
  launch "$2" ${1:+"$1"}
  check "no texture failure box" no_window_named "Texture Failure"
  # The window manager activating the window hands the focus to its frame.
  xdotool windowactivate --sync "$wid" >/dev/null 2>&1
  settle 1
  # The GL square is the window's child below the menu bar; xwininfo gives
  # its place on the screen (xdotool's geometry of a framed window is not).
  # On a busy machine the window manager may still be placing the window:
  # the place counts once two looks agree.
  local child info previous= i
  for ((i = 0; i < 20; i++)); do
    child=$(xwininfo -tree -id "$wid" | awk '$1 ~ /^0x/ { print $1; exit }')
    info=$(xwininfo -id "${child:-$wid}")
    gl_w=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
    gl_x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
    gl_y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
    [ "$previous" = "$gl_w $gl_x $gl_y" ] && break
    previous="$gl_w $gl_x $gl_y"
    sleep 0.3
  done
  cx=$((gl_x + gl_w / 2)) cy=$((gl_y + gl_w / 2))
  region="${gl_w}x${gl_w}+${gl_x}+${gl_y}"
  echo "   the GL square: $region"
  local e=$((gl_w / 28))
  centre="$((2 * e))x$((2 * e))+$((cx - e))+$((cy - e))"
  shot start
}

# The Earth ahead, in the middle tile, in colour: blue or green, not grey.
coloured() { fraction "$1" "$centre" 'max(g, b) - r > 0.06'; }
grey() { fraction "$1" "$centre" 'max(r, max(g, b)) > 0.1 && max(abs(r - g), max(abs(g - b), abs(r - b))) < 0.03'; }
check_earth_in_colour() {  # check_earth_in_colour SHOT
  local earth earth_grey
  earth=$(coloured "$1") earth_grey=$(grey "$1")
  check "the middle tile's Earth is in colour, blue and green ($earth coloured, $earth_grey bright grey)" \
    bash -c "awk -v c=$earth -v g=$earth_grey 'BEGIN { exit !(c > 0.1 && g < c / 2) }'"
}

# Options > Fog off (screenshot `fog_off`, changed from BASE) and on again
# (`fog_on`): distant tiles darker with it than without (the fog colour
# black), the Earth ahead in colour either way.
check_fog() {  # check_fog BASE
  local fog_on fog_off earth
  menu o f
  shot_changed fog_off "$1" 0.05 >/dev/null
  menu o f
  shot_changed fog_on fog_off 0.05 >/dev/null
  fog_on=$(brightness fog_on "$region") fog_off=$(brightness fog_off "$region")
  check "fog darkens the distant tiles ($fog_on with, $fog_off without)" \
    awk -v a="$fog_on" -v b="$fog_off" 'BEGIN { exit !(a < 0.8 * b) }'
  earth=$(coloured fog_off)
  check "without fog the Earth is in colour too ($earth)" less_than 0.1 "$earth"
}

# Options > Stereo on (screenshot `stereo`, changed from BASE) and off again
# (`mono`): the left eye in red, the right in green and blue, the Earth grey.
check_stereo() {  # check_stereo BASE
  local red_only cyan_only tinted
  menu o s
  shot_changed stereo "$1" 0.05 >/dev/null
  red_only=$(fraction stereo "$region" 'r > 0.25 && g < 0.06 && b < 0.06')
  cyan_only=$(fraction stereo "$region" 'r < 0.06 && g > 0.25 && b > 0.25')
  tinted=$(fraction stereo "$centre" 'abs(g - b) > 0.1')
  check "stereo shows red-only and cyan-only images ($red_only red, $cyan_only cyan)" \
    bash -c "awk -v r=$red_only -v c=$cyan_only 'BEGIN { exit !(0.002 < r && 0.002 < c) }'"
  check "the right eye sees the grey Earth: green equals blue ($tinted tinted)" less_than "$tinted" 0.01
  menu o s
  shot_changed mono stereo 0.05 >/dev/null
}

# A click, then mouse moves turn the view; a right click ends it.  TURNED:
# the least fraction of the picture the turn changes (0.05); STILL: the
# most that mouse moves change after the right click (0.03), where the
# scene's own motion is the rest.
check_steering() {  # check_steering BASE [TURNED [STILL]]
  local turned unturned i least=${2:-0.05} most=${3:-0.03}
  xdotool mousemove "$cx" "$cy" click 1
  settle 0.3
  for i in 1 2 3 4 5; do xdotool mousemove_relative 12 5; sleep 0.1; done
  turned=$(shot_changed steered "$1" "$least")
  check "mouse moves while steering turn the view ($turned of the pixels)" less_than "$least" "$turned"
  xdotool click 3
  settle 0.3
  shot after_steering
  for i in 1 2 3; do xdotool mousemove_relative 15 0; sleep 0.1; done
  settle
  shot moved_after_steering
  unturned=$(changed after_steering moved_after_steering "$region")
  check "after a right click mouse moves turn nothing ($unturned)" less_than "$unturned" "$most"
}

# Perspective..., Instructions... and About..., each opened from the menu
# and closed from the keyboard.
check_dialogs() {
  menu o p
  check "Options > Perspective... opens Viewing Distances" wait_for 5 window_named "Viewing Distances"
  settle 0.3
  shot perspective
  xdotool key Escape
  check "Esc closes Viewing Distances" wait_for 5 no_window_named "Viewing Distances"

  menu h i
  check "Help > Instructions... opens its box" wait_for 5 window_named "Navigation in Orvex"
  settle 0.3
  shot instructions
  xdotool key Escape
  sleep 0.5
  check "Esc does not close the Instructions box" window_named "Navigation in Orvex"
  xdotool key Return
  check "Enter (OK) closes it" wait_for 5 no_window_named "Navigation in Orvex"

  menu h a
  check "Help > About... opens its box" wait_for 5 window_named "Orvex 1.8.0"
  settle 0.3
  shot about
  xdotool key Return
  check "OK closes the About box" wait_for 5 no_window_named "Orvex 1.8.0"
}

# File > Open...: the dialog opens at the last file chosen, the one from the
# command line, so that a name relative to its folder finds the space; the
# window takes the space's name (screenshot `spherical` once it shows).
#   open_from_dialog RELATIVE_NAME TITLE
open_from_dialog() {
  local open_wid=
  menu f o
  wait_for 10 bash -c "xdotool search --onlyvisible --name '^Open' >/dev/null" &&
    open_wid=$(xdotool search --onlyvisible --name '^Open' | head -1)
  if [ -z "$open_wid" ]; then
    fail "File > Open shows no file dialog"
  else
    settle 0.5
    shot open_dialog
    xdotool windowactivate --sync "$open_wid" >/dev/null 2>&1
    xdotool key ctrl+a
    xdotool type --delay 5 "$1"
    xdotool key Return
    check "the dialog opens in the last file's folder; the chosen space is loaded (title $2)" \
      wait_for 20 title_is "$2"
  fi
  settle 1
  shot spherical
}

# The back hemisphere adds the far tiles of a spherical space.
check_back_hemisphere() {  # check_back_hemisphere BASE
  local hemisphere
  menu o b
  hemisphere=$(shot_changed back_hemisphere "$1" 0.01)
  check "Back Hemisphere changes the spherical picture ($hemisphere)" less_than 0.01 "$hemisphere"
  menu o b
}
