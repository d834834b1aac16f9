#!/bin/sh
# render_expect.sh RENDERER PAGE PATTERN...: renders PAGE at 500 pixels and fails unless every
# PATTERN (a grep pattern) matches a line of the section dump and a picture was written.
render="$1"
page="$2"
shift 2
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
timeout 60 "$render" "$page" --width 500 --out "$d/page.png" --dump > "$d/dump.txt" || exit 1
cat "$d/dump.txt"
for pattern in "$@"; do
  grep -q -- "$pattern" "$d/dump.txt" || { echo "missing: $pattern"; exit 1; }
done
[ -s "$d/page.png" ]
