#!/bin/sh
# The picture tool on pictures it cannot show: a PNG file is recognised but not decoded, a missing
# file has no kind; each prints "unreadable kind=KIND" and exits with 1.
tool="$1"; data="$2"; out="$3"
check() {
  got=$("$tool" "$1" --out "$out")
  status=$?
  [ "$status" = 1 ] || { echo "exit status $status for $1"; exit 1; }
  [ "$got" = "$2" ] || { echo "printed '$got' for $1, want '$2'"; exit 1; }
}
check "$data/palette.png" "unreadable kind=png"
check "$data/no-such-picture.bmp" "unreadable kind=unknown"
echo ok
