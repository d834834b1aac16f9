#!/bin/sh
# The renderer's --dump writes the section tree and nothing else to standard output: the first line
# is the document line, every other line a section line as the sections name themselves (a plain
# text file gives preformatted sections), and messages go to standard error.
render="$1"
data="$2"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
status=0
for page in "$data/page.html" "$data/plain.txt"; do
  "$render" "$page" --width 300 --out "$d/page.png" --dump >"$d/out" 2>"$d/err" || { cat "$d/err"; exit 1; }
  head -n 1 "$d/out" | grep -q '^document title="[^"]*" height=[0-9]* width=300$' || { echo "$page: first line"; status=1; }
  if tail -n +2 "$d/out" | grep -v '^\( \)*T[A-Za-z]* top=-\{0,1\}[0-9]* height=-\{0,1\}[0-9]* pos=[0-9]*-[0-9]*\( .*\)\{0,1\}$'; then
    echo "$page: lines above are not section lines"
    status=1
  fi
done
grep -q '^ *TPreFormated top=' "$d/out" || { echo "plain text: no TPreFormated line"; status=1; }
exit "$status"
