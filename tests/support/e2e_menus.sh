# What every program's end-to-end script uses to find its windows and work
# its menu, sourced after x_session.sh by a script that has set `program`:
# windows by title, pixel fractions of screenshots, the open menu, a menu
# item through the access keys, a pause for a few frames, the program's
# start and the end by File > Exit.
# The titles hold parentheses: searched for as a regular expression, escaped.
name_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][().*+?^$|\\]/\\&/g')"; }
window_named() { xdotool search --onlyvisible --name "$(name_pattern "$1")" >/dev/null 2>&1; }
no_window_named() { ! window_named "$1"; }
# Starts the program with ARGS from the current folder, its output added
# to program.log, and waits for its window titled NAME; sets program_pid and
# wid.  No such window ends the script, its windows and log shown.
# Each start begins from the start-up values (no kept set-up) unless the
# script sets keep_settings=1.
#   launch NAME [ARG...]
launch() {
  local name=$1
  shift
  # Each start begins with no kept set-up, unless the script keeps it.
  [ "${keep_settings:-0}" = 1 ] || rm -rf "${XDG_CONFIG_HOME:?}"
  "$program" "$@" >>"$out/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  wait_for 30 window_named "$name" || {
    echo "FAIL: no window titled $name"
    xdotool search --name . getwindowname %@ 2>/dev/null | sort -u
    cat "$out/program.log"
    exit 1
  }
  # A search dies with an X error when a window it looks at goes away
  # meanwhile (the program's windows come and go as it starts): ask again.
  local i
  wid=""
  for ((i = 0; i < 50 && ${#wid} == 0; i++)); do
    wid=$(xdotool search --onlyvisible --name "$(name_pattern "$name")" 2>/dev/null | head -1)
    [ -n "$wid" ] || sleep 0.1
  done
  [ -n "$wid" ] || { echo "FAIL: the window titled $name went away"; cat "$out/program.log"; exit 1; }
}
# Fraction of the region's pixels for which the fx expression holds.
fraction() { /usr/bin/convert "$out/$1.png" -crop "$2" +repage -fx "$3" -format '%[fx:mean]' info:; }
# An open menu is the program's one override-redirect window (its class is
# the program's file name).
popup_window() {
  local w
  for w in $(xdotool search --onlyvisible --class "$(basename "$program")" 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" && { echo "$w"; return 0; }
  done
  return 1
}
popup_open() { popup_window >/dev/null; }
no_popup() { ! popup_open; }
# A menu item through the access keys, as a person uses them: Alt and the
# popup's letter, then the item's letter once the popup shows.
# The program's window is made active first: Qt takes Alt shortcuts only
# in the active window.
menu() {
  wait_for 5 no_popup
  keep_window_manager
  if [ -n "${wid:-}" ]; then xdotool windowactivate --sync "$wid" >/dev/null 2>&1; fi
  xdotool key --clearmodifiers "alt+$1"
  if ! wait_for 5 popup_open; then
    shot "menu_alt_$1_failed"
    fail "Alt+$1 opened no menu (active window: $(xdotool getactivewindow getwindowname 2>&1))"
    return 1
  fi
  xdotool key "$2"
  wait_for 5 no_popup
}
# File > Open..., PATH typed into the dialog's name field and confirmed;
# returns once the dialog has gone.
#   open_file PATH
open_file() {
  local open_wid=
  menu f o
  wait_for 10 bash -c "xdotool search --onlyvisible --name '^Open\$' >/dev/null" &&
    open_wid=$(xdotool search --onlyvisible --name '^Open$' | head -1)
  [ -n "$open_wid" ] || { fail "File > Open shows no file dialog"; return 1; }
  settle 0.3
  xdotool windowactivate --sync "$open_wid" >/dev/null 2>&1
  xdotool key ctrl+a
  xdotool type --delay 5 "$1"
  xdotool key Return
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Open\$' >/dev/null" ||
    { shot open_file_stays; fail "the file dialog stays after $1 was typed and confirmed"; return 1; }
}
# Time for a few frames.
settle() { sleep "${1:-0.5}"; }

# File > Exit ends the program (started as `program_pid`) with code 0.
exit_from_menu() {
  local code
  menu f x
  if wait_for 10 bash -c "! kill -0 $program_pid"; then
    wait "$program_pid"
    code=$?
  else
    fail "the program did not end"
    code=none
  fi
  check "the program ends with code 0 ($code)" test "$code" = 0
}
