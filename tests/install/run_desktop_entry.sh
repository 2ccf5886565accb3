#!/usr/bin/env bash
# End to end, as a desktop starts the program: the build tree installed into
# a fresh prefix, a double-click on a sample space in a folder whose name
# has a space, i.e. GIO launching the installed desktop entry with that
# file (its Exec line expanded by the desktop's rules), from a working
# directory that holds no data.  The window must show the space with its
# textures (found beside the installed program), carry the icon and the
# class that the entry names, and show no error box.
#   run_desktop_entry.sh BUILD_DIR WORK_DIR
# Exits 77 (skipped) when the X tools or gio are missing.
build=$1 work=$2
out=$work/output
source "$(dirname "$0")/../support/x_session.sh"
source "$(dirname "$0")/../support/e2e_flying.sh"
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v gio >/dev/null 2>&1 || { echo "SKIP: gio is missing (apt-get install libglib2.0-bin)"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  echo "FAIL: cmake --install"
  cat "$work/install.log"
  exit 1
}
start_x_session


entry=$(grep -l '^TryExec=orvex-complete-gl$' "$prefix"/share/applications/*.desktop | head -n 1)
[ -n "$entry" ] || { echo "FAIL: no installed desktop entry for orvex-complete-gl"; exit 1; }
space_folder="$work/My Spaces"
mkdir -p "$space_folder" "$work/home"
cp "$source_dir/data/spaces/flat/CubeTorus.gen" "$space_folder/"
cd "$work/home" || exit 1
echo "launching $(basename "$entry"): $(sed -n 's/^Exec=//p' "$entry") with \"$space_folder/CubeTorus.gen\""
env PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/home/data" \
  XDG_CONFIG_HOME="$work/home/config" ASAN_OPTIONS=detect_leaks=0 \
  gio launch "$entry" "$space_folder/CubeTorus.gen" >"$out/program.log" 2>&1
wait_for 30 window_named CubeTorus || {
  fail "no window titled CubeTorus after launching the entry"
  xdotool search --name . getwindowname %@ 2>/dev/null | sort -u
  finish "$out/program.log"
}
wid=$(xdotool search --name "^CubeTorus$" | head -1)
pid=$(xdotool getwindowpid "$wid" 2>/dev/null)
[ -n "$pid" ] && pids+=("$pid")
check "the program runs from the installed prefix" \
  test "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$prefix/bin/orvex-complete-gl"
check "no File Error box" no_window_named "File Error"
check "no Texture Failure box" no_window_named "Texture Failure"
check "the window's class is the entry's StartupWMClass" \
  bash -c "xprop -id $wid WM_CLASS | grep -q '\"$(sed -n 's/^StartupWMClass=//p' "$entry")\"'"
check "the window carries an icon" bash -c "xprop -id $wid _NET_WM_ICON | grep -q 'Icon (16 x 16)'"

eval "$(xdotool getwindowgeometry --shell "$wid")"
gl_w=$WIDTH gl_x=$X gl_y=$((Y + HEIGHT - WIDTH))
e=$((gl_w / 28))
centre="$((2 * e))x$((2 * e))+$((gl_x + gl_w / 2 - e))+$((gl_y + gl_w / 2 - e))"
sleep 1
shot started
earth=$(fraction started "$centre" 'max(g, b) - r > 0.06')
check "the Earth ahead is drawn with its colour texture ($earth coloured)" less_than 0.1 "$earth"
beams=$(fraction started "${gl_w}x${gl_w}+${gl_x}+${gl_y}" 'r > 0.2 && r > b + 0.1')
check "the beams are drawn with their texture ($beams of the pixels)" less_than 0.005 "$beams"
finish "$out/program.log"
