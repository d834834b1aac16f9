#!/bin/sh
# The program without a display: one line on standard error, nothing on standard output, a
# non-zero exit. Usage: no_display.sh PROGRAM
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" >"$out" 2>"$err"
rc=$?
[ "$rc" -ne 0 ] || { echo "exit code 0 without a display"; exit 1; }
[ ! -s "$out" ] || { echo "standard output not empty:"; cat "$out"; exit 1; }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "not one line on standard error:"; cat "$err"; exit 1; }
grep -q "display" "$err" || { echo "the line does not name the display:"; cat "$err"; exit 1; }
