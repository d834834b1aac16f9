#!/bin/sh
# A page more than a million pixels tall at a narrow width: the picture is cut at the most rows a
# PNG file takes, the renderer says where it cut, and the dump still covers the whole document.
render="$1"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
printf '<div style="height:600000px">a</div><div style="height:600000px">b</div><p>end</p>' > "$d/tall.html"
"$render" "$d/tall.html" --width 10 --out "$d/tall.png" --dump >"$d/out" 2>"$d/err"
status=$?
cat "$d/err"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
[ -s "$d/tall.png" ] || { echo "no picture"; exit 1; }
grep -q 'shows the first 1000000' "$d/err" || { echo "no word on the cut"; exit 1; }
head -n 1 "$d/out" | grep -q 'height=12[0-9][0-9][0-9][0-9][0-9]' || { echo "dump: $(head -n 1 "$d/out")"; exit 1; }
