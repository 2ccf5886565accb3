#!/usr/bin/env bash
# End-to-end test of hostile space files in orvex-complete-gl: its own Xvfb
# and openbox, the real program driven by xdotool.  Each file either shows
# its box, which is seen and dismissed, and the program carries on with the
# file's tiles, or loads as a sound space; a good space then opens and draws.
# The program must neither crash nor hang on any of them.
#   run_e2e_hostile.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_menus.sh"
hostile=$source_dir/tests/space_domain/hostile

title_is() { [ "$(title)" = "$1" ]; }
alive() { kill -0 "$program_pid" 2>/dev/null; }
# The scene is drawn: a good part of it is neither black nor the clear colour.
drawn() { less_than 0.02 "$(fraction "$1" "$region" 'max(r, max(g, b)) > 0.1')"; }
# Fraction of the scene's pixels that differ between two screenshots.
changed() {
  local n
  n=$(/usr/bin/compare -metric AE -fuzz 8% "$out/$1.png[$region]" "$out/$2.png[$region]" null: 2>&1)
  awk -v n="${n%% *}" -v a="$gl_w" 'BEGIN { printf "%.4f", n / (a * a) }'
}

# The box titled CAPTION shows within SECONDS: screenshot NAME, then OK
# (Enter) closes it.
see_and_dismiss() {
  local caption=$1 seconds=$2 name=$3 box
  if ! wait_for "$seconds" window_named "$caption"; then
    fail "$name: no \"$caption\" box within $seconds s"
    return 1
  fi
  echo "ok: $name shows the \"$caption\" box"
  box=$(xdotool search --name "^$caption\$" | head -1)
  sleep 0.3
  shot "$name"_box
  xdotool windowactivate --sync "$box" >/dev/null 2>&1
  xdotool key Return
  check "$name: OK closes the box" wait_for 5 no_window_named "$caption"
}

start_x_session
cd "$source_dir" || exit 1

# ---- On the command line: the domain that once freed live edges ----
# Built from the file's exact elements it is unbounded: the box of a domain
# too big to display.
"$program" "$hostile/domain_uaf_min.mat" >"$out/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
see_and_dismiss "Dirichlet Domain Too Big" 30 command_line_domain_uaf_min
wait_for 10 window_named domain_uaf_min || { fail "no window titled domain_uaf_min"; finish "$out/program.log"; }
wid=$(xdotool search --onlyvisible --name "^domain_uaf_min$" | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
gl_w=$WIDTH gl_x=$X gl_y=$((Y + HEIGHT - WIDTH))
region="${gl_w}x${gl_w}+${gl_x}+${gl_y}"
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
settle 1
shot domain_uaf_min
check "the space's tiles are drawn without a domain" drawn domain_uaf_min
xdotool key Up Up Up
settle 1
xdotool key space
check "flying in a space without a domain keeps the program running" alive

# ---- Through File > Open: each file's box, then its tiles ----
# A file the readers refuse (a non-isometry) leaves the space before it in
# place; a domain that cannot be built leaves the file's tiles.
current=domain_uaf_min
for entry in "shear_nonisometry.gen:File Error" "nonisometry_mated_flat.mat:File Error" \
  "screw_and_offset_rotation.gen:" "thin_slab_inexact.mat:Dirichlet Domain Too Big" \
  "many_faces_2000.mat:" "cubic_offset_1e-06.gen:"; do
  file=${entry%%:*} caption=${entry#*:} name=${file%.*}
  shot "$name"_before
  open_file "$hostile/$file" || continue
  if [ -n "$caption" ]; then see_and_dismiss "$caption" 20 "$name"; fi
  [ "$caption" = "File Error" ] || current=$name
  check "$name: the program runs on and shows the space (title $current)" wait_for 20 title_is "$current"
  settle 1
  shot "$name"
  if [ "$caption" = "File Error" ]; then
    kept=$(changed "$name"_before "$name")
    check "$name: the space before it stays on screen ($kept of the pixels change)" less_than "$kept" 0.03
  else
    check "$name: the tiles are drawn" drawn "$name"
  fi
done

# ---- A good space afterwards ----
open_file "$source_dir/data/spaces/flat/CubeTorus.gen"
check "a good space opens after the hostile ones (title CubeTorus)" wait_for 20 title_is CubeTorus
check "it shows no box" no_window_named "Dirichlet Domain"
settle 1
shot good_space
check "the good space draws" drawn good_space
before=$(fraction good_space "$region" 'max(r, max(g, b)) > 0.1')
xdotool key Up Up Up Up Up
settle 1
shot good_space_flying
xdotool key space
check "the good space flies ($before lit before)" alive

# ---- File > Exit ends the program with code 0 ----
exit_from_menu
finish "$out/program.log"
