#!/usr/bin/env bash
# Each window program started without a display, or with one that cannot be
# opened, says so in one line of its own on standard error and exits 1,
# before any window and without Qt's plugin text.
#   check_no_display.sh PROGRAM...
set -u
failures=0
for program in "$@"; do
  name=$(basename "$program")
  while IFS='|' read -r what display expected; do
    if [ -z "$display" ]; then
      run=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program")
    else
      run=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$program")
    fi
    err=$(timeout 60 "${run[@]}" 2>&1 >/dev/null) status=$?
    want="$name: cannot open the display $expected; set DISPLAY or run under a desktop session"
    if [ $status -eq 1 ] && [ "$err" = "$want" ]; then
      echo "ok: $name $what"
    else
      echo "FAIL: $name $what: exit $status, standard error:"
      echo "$err"
      failures=$((failures + 1))
    fi
  done <<'CASES'
without DISPLAY||(DISPLAY is not set)
with a display nobody serves|:4711|":4711"
with a display name that is no name|nowhere:x|"nowhere:x"
CASES
done
[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
