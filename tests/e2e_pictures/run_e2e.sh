#!/usr/bin/env bash
# End-to-end test of File > Save Picture... as a person uses it: the
# program in a real window under Xvfb and openbox, the menu through its
# access keys, a path typed into the save dialog and confirmed; the PNG
# is then there, has the size of the window's GL square and shows the
# space, not a blank frame.
#   run_e2e.sh PROGRAM SOURCE_DIR OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox, xdotool or ImageMagick is missing.
program=$1 source_dir=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"

start_x_session
# A home of its own, whose pictures folder the dialog starts in.
export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config
rm -rf "$HOME"
mkdir -p "$HOME/Pictures" "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Pictures"' >"$XDG_CONFIG_HOME/user-dirs.dirs"

start_program data/spaces/flat/CubeTorus.gen CubeTorus

saved=$out/saved-picture
rm -f "$saved.png"
menu f p
save_wid=
wait_for 10 bash -c "xdotool search --onlyvisible --name '^Save As\$' >/dev/null" &&
  save_wid=$(xdotool search --onlyvisible --name '^Save As$' | head -1)
if [ -z "$save_wid" ]; then
  shot no_save_dialog
  fail "File > Save Picture... shows no save dialog"
else
  settle 0.3
  xdotool windowactivate --sync "$save_wid" >/dev/null 2>&1
  xdotool key ctrl+a
  xdotool type --delay 5 "$saved"  # no extension: .png is added
  xdotool key Return
  check "the save dialog closes" wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Save As\$' >/dev/null"
  check "the picture is written as $saved.png" wait_for 10 test -s "$saved.png"
  size=$(/usr/bin/identify -format '%wx%h' "$saved.png" 2>/dev/null)
  check "the picture has the GL square's size ($size, the square ${gl_w}x${gl_w})" test "$size" = "${gl_w}x${gl_w}"
  lit=$(/usr/bin/convert "$saved.png" -fx 'max(r, max(g, b)) > 0.2' -format '%[fx:mean]' info: 2>/dev/null)
  check "the picture shows the beams ($lit of it lit)" \
    bash -c "awk -v l=${lit:-0} 'BEGIN { exit !(l > 0.05 && l < 0.95) }'"
  check "no Save Error box" no_window_named "Save Error"
  check "the title is still the space's" title_is CubeTorus
fi

exit_from_menu
finish "$out/program.log"
