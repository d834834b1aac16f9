#!/bin/sh
# The data folder: the sample set beside the program in the build tree, every page of it loading
# through the renderer, and an install that puts the program in bin and its data, desktop file and
# icon under share. Usage: data_folder.sh BUILD-DIR PROGRAM RENDERER
set -u
build=$1 program=$2 render=$3
dir=$(dirname "$program")
fail=0
for f in index.html settings.txt side.html links.txt help.html about.html frames.html form.html; do
  [ -f "$dir/$f" ] || { echo "missing beside the program: $f"; fail=1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for page in "$dir"/*.html; do
  "$render" "$page" --width 500 --out "$tmp/page.png" >/dev/null 2>"$tmp/err" ||
    { echo "does not load: $page"; cat "$tmp/err"; fail=1; }
done
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null || { echo "install failed"; exit 1; }
for f in bin/vandrel share/vandrel/index.html share/vandrel/settings.txt share/vandrel/pictures/rolling.gif \
         share/applications/vandrel.desktop share/icons/hicolor/48x48/apps/vandrel.png; do
  [ -e "$tmp/prefix/$f" ] || { echo "not installed: $f"; fail=1; }
done
exit $fail
