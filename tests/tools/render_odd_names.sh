#!/bin/sh
# The renderer given a pipe as its page fails at once (it does not wait on the pipe), and a name that
# the document character set cannot spell is refused rather than opened as some other name.
render="$1"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
mkfifo "$d/pipe.html" || exit 1
timeout 60 "$render" "$d/pipe.html" --width 100 --out "$d/a.png"
a=$?
: > "$d/?mega.html"
timeout 60 "$render" "$d/$(printf '\316\251')mega.html" --width 100 --out "$d/b.png"
b=$?
echo "pipe: $a, unspellable name: $b"
[ "$a" -eq 1 ] && [ "$b" -ne 0 ] && [ "$b" -ne 124 ]
