#!/usr/bin/env bash
# End-to-end test of the Qt platform backend on orvex-platform-demo: its own
# Xvfb on a free display, openbox, the demo, driven by xdotool.
#   run_e2e.sh DEMO CURSOR_PROBE OUTPUT_DIR
# Exits 77 (skipped) when Xvfb, openbox or xdotool is missing.
demo=$1 probe=$2 out=$3
source "$(dirname "$0")/../support/x_session.sh"
log=$out/demo.log

# Waits until the log holds line $1 at least $2 times.
wait_log() {
  local want=${2:-1}
  wait_for 10 bash -c "[ \"\$(grep -c -x -- '$1' '$log')\" -ge $want ]"
}
# The up arrow reaches the program: one more "key 38" in the log.  No click
# before it: the keyboard is the program's whenever its window is active.
up_reaches_program() {
  local before
  before=$(grep -c -x 'key 38' "$log")
  xdotool key Up
  wait_log "key 38" $((before + 1))
}
# The pointer's cursor as its size and hot spot (the wait cursor is animated:
# its pixels change from one reading to the next).
cursor_shape() { "$probe" | cut -d' ' -f1-4; }
frames_stopped() {  # the frame counter in the title does not move for a second
  local before after
  before=$(title); sleep 1; after=$(title)
  [ -n "$before" ] && [ "$before" = "$after" ]
}
frames_running() {
  local before after
  before=$(title); sleep 0.5; after=$(title)
  [ "$before" != "$after" ]
}

start_x_session

# ---- The demo ----
"$demo" >"$log" 2>"$out/demo.err" &
demo_pid=$!
pids+=($demo_pid)
wait_for 20 grep -q -x ready "$log" || { echo "FAIL: the demo did not start"; cat "$out/demo.err"; exit 1; }
wid=$(xdotool search --sync --name "^Orvex Platform Demo$" | head -1)
[ -n "$wid" ] || { echo "FAIL: no demo window"; exit 1; }
# The client's position and size (menu bar included), in screen coordinates.
client_geometry() {
  X=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ { print $NF }')
  Y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/ { print $NF }')
  WIDTH=$(xwininfo -id "$wid" | awk '/  Width:/ { print $NF }')
}
client_geometry
cx=$((X + 200)) cy=$((Y + 250))  # inside the GL area

check "the size arrives before the first frame" \
  bash -c "head -n \$(grep -n -x ready '$log' | cut -d: -f1) '$log' | grep -q -x 'size 400 400'"
check "the window icon has 32x32 and 16x16 images" \
  bash -c "xprop -id $wid _NET_WM_ICON | grep -q 'Icon (32 x 32)' && xprop -id $wid _NET_WM_ICON | grep -q 'Icon (16 x 16)'"

check "the keyboard reaches the program right after start-up" up_reaches_program
# The window manager activating the window gives the focus to its frame.
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
check "the keyboard reaches the program after the window manager activated it" up_reaches_program

# ---- The custom cursor ----
xdotool mousemove $cx $cy
sleep 0.3
read -r cw ch chx chy copaque cwhite < <("$probe")
check "the class cursor is the 32x32 starburst with its hot spot at 16,16 ($cw $ch $chx $chy, $cwhite white)" \
  bash -c "[ '$cw $ch $chx $chy' = '32 32 16 16' ] && [ $cwhite -gt 40 ]"

# ---- Menus: mouse, Alt and the access key, check marks, no frames while open ----
xdotool key alt+v
wait_log "popup 1" || fail "Alt+V opened no popup"
xdotool key f
wait_log "command 201" || fail "the access key F chose no command"
wait_for 5 bash -c "xdotool getwindowname $wid | grep -q '^Frames '" || fail "no frame counter in the title"
check "the keyboard reaches the program after a menu chosen by keyboard" up_reaches_program
check "frames run with no menu open" frames_running
xdotool mousemove $((X + 60)) $((Y + 8)) click 1  # on "View"
wait_log "popup 1" 2 || fail "a click on View opened no popup"
sleep 0.3
shot menu_view
check "no frames while a menu is open" frames_stopped
# The check mark sits left of "Frame Counter" (second item), none left of "Red".
red_mark=$(brightness menu_view "14x14+$((X + 46))+$((Y + 32))")
fc_mark=$(brightness menu_view "14x14+$((X + 46))+$((Y + 54))")
check "the check mark follows the flag (Red $red_mark, Frame Counter $fc_mark)" less_than "$fc_mark" "$red_mark"
xdotool key Escape
sleep 0.3
check "frames run again once the menu is closed" frames_running

# ---- A dialog and a box block frames ----
xdotool key alt+h
wait_log "popup 2"
xdotool key d
xdotool search --sync --name "^Demo Dialog$" >/dev/null
sleep 0.5
shot dialog
check "no frames while a dialog is open" frames_stopped
xdotool type 34
xdotool key Return
check "Enter gives the default button with the field's text" wait_log "dialog ok 34"
check "frames run again after the dialog" frames_running
check "the keyboard reaches the program after a dialog closed by keyboard" up_reaches_program
xdotool key alt+h
wait_log "popup 2" 2
xdotool key d
xdotool search --sync --name "^Demo Dialog$" >/dev/null
sleep 0.3
xdotool key Escape
check "Esc cancels a dialog with a close box" wait_log "dialog cancel"
xdotool key alt+h
wait_log "popup 2" 3
xdotool key b
box=$(xdotool search --sync --name "^Demo Box$" 2>/dev/null | head -1)
sleep 0.5
shot box
check "no frames while a message box is open" frames_stopped
# The box's own cursor, in its middle (the busy box below opens there too).
read -r box_x box_y < <(window_centre "$box")
xdotool mousemove "$box_x" "$box_y"
sleep 0.3
box_cursor=$(cursor_shape)
xdotool key Return
sleep 0.5
check "frames run again after the box" frames_running
check "the keyboard reaches the program after a box closed by keyboard" up_reaches_program

# ---- The wait cursor lasts until the next mouse move, over a box too ----
# The pointer waits in the GL area, which the box blocks: no move reaches
# the program there.
xdotool mousemove $cx $cy
sleep 0.3
xdotool key alt+h
wait_log "popup 2" 4
xdotool key u
xdotool search --sync --name "^Demo Busy Box$" >/dev/null 2>&1
sleep 0.5
busy_cursor=$(cursor_shape)
xdotool mousemove "$box_x" "$box_y"
sleep 0.3
moved_cursor=$(cursor_shape)
check "the wait cursor shows until the mouse moves over the box ($busy_cursor, then $moved_cursor)" \
  test "$busy_cursor" != "$moved_cursor"
check "after the move the box has its own cursor ($moved_cursor, plain box $box_cursor)" \
  test "$moved_cursor" = "$box_cursor"
xdotool key Return

# ---- The open dialog starts in the request's initial folder ----
xdotool key alt+f
wait_log "popup 0"
xdotool key o
xdotool search --sync --onlyvisible --name "^Open" >/dev/null 2>&1
sleep 0.5
xdotool type --delay 5 "orvex-e2e"
xdotool key Return
check "a bare name is taken in the initial folder, with the default extension" wait_log "open /orvex-e2e.gen cwd /"
check "the keyboard reaches the program after the open dialog" up_reaches_program

# ---- The progress dialog: frames, keys and menus go on under it; Cancel and Esc ----
progress_window() { xdotool search --onlyvisible --name '^Demo Progress$' 2>/dev/null | head -1; }
xdotool key alt+h
wait_log "popup 2" 5
xdotool key p
check "Help > Progress... shows the progress dialog" wait_for 5 progress_window
sleep 0.5
shot progress
check "frames run while the progress dialog is up" frames_running
check "the keyboard stays the program's while it is up" up_reaches_program
xdotool key alt+v
check "and so do the menus" wait_log "popup 1" 3
sleep 0.3
xdotool key Escape
sleep 0.3
# Cancel is the dialog's one button, at its bottom right.
info=$(xwininfo -id "$(progress_window)")
px=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info") py=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
pw=$(awk '/^ *Width:/ { print $2 }' <<<"$info") ph=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
xdotool mousemove $((px + pw - 50)) $((py + ph - 22)) click 1
check "Cancel reaches the program, which closes the dialog" wait_log "progress cancelled"
check "the dialog goes" wait_for 5 bash -c "! xdotool search --onlyvisible --name '^Demo Progress\$' >/dev/null"
xdotool key alt+h
wait_log "popup 2" 6
xdotool key p
wait_for 5 progress_window
sleep 0.3
xdotool windowactivate --sync "$(progress_window)" >/dev/null 2>&1
xdotool key Escape
check "Esc in the progress dialog cancels too" wait_log "progress cancelled" 2
xdotool windowactivate --sync "$wid" >/dev/null 2>&1

# ---- Steering: capture, blank cursor, warp back; Esc and right click end it ----
xdotool mousemove $cx $cy click 1
check "a left click starts steering" wait_log "steering on"
sleep 0.3
eval "$(xdotool getmouselocation --shell)"
centre_x=$X centre_y=$Y
read -r _ _ _ _ sopaque _ < <("$probe")
check "the cursor is blank while steering ($sopaque opaque pixels)" test "$sopaque" -eq 0
shot steering
xdotool mousemove_relative 10 0
check "a move turns by its offset" wait_log "steer 10 0 turn"
sleep 0.3
eval "$(xdotool getmouselocation --shell)"
check "the pointer is held at the centre ($X,$Y vs $centre_x,$centre_y)" test "$X,$Y" = "$centre_x,$centre_y"
xdotool keydown ctrl mousemove_relative -- -7 0 keyup ctrl
check "Ctrl turns the move into a roll" wait_log "steer -7 0 roll"
xdotool key Escape
check "Esc ends steering" wait_log "steering off"
xdotool mousemove $cx $cy click 1
wait_log "steering on" 2
xdotool click 3
check "a right click ends steering" wait_log "steering off" 2
xdotool mousemove $((cx + 5)) $cy
sleep 0.3
read -r _ _ _ _ _ rwhite < <("$probe")
check "the class cursor comes back after steering" test "$rwhite" -gt 40

# ---- Wheel ----
xdotool click 4
check "one notch forward gives +120" wait_log "wheel 120"
xdotool click 5
check "one notch back gives -120" wait_log "wheel -120"

# ---- Minimum client size ----
xdotool windowsize "$wid" 100 100
sleep 1
last_size=$(grep '^size ' "$log" | tail -1)
check "the client area stays at least 192x192 ($last_size)" \
  bash -c "set -- $last_size; [ \$2 -ge 192 ] && [ \$3 -ge 192 ] && [ \$2 -le 200 ] && [ \$3 -le 200 ]"
shot minimum

# ---- Closing only asks; the program quits and destroys the window itself ----
client_geometry
# The window manager's frame extents (left right top bottom); under load the
# property can lag behind the resize above, so wait for it.
extents=
for _ in $(seq 100); do
  extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -Eo '[0-9]+(, [0-9]+){3}' | tr -d ,)
  [ -n "$extents" ] && break
  sleep 0.1
done
[ -n "$extents" ] || fail "the window manager gives no frame extents"
read -r _ fr_right fr_top _ <<<"${extents:-4 4 20 4}"
xdotool mousemove $((X + WIDTH + fr_right - 10)) $((Y - fr_top + 9)) click 1
check "the close box sends close" wait_log "close"
if wait_for 10 bash -c "! kill -0 $demo_pid"; then
  wait "$demo_pid"
  code=$?
else
  fail "the demo did not end"
  code=-1
fi
check "the demo ends with code 0 after destroying its window ($code)" bash -c "[ $code -eq 0 ] && grep -q -x exit '$log'"

finish "$out/demo.err"
