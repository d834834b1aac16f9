#!/bin/sh
# A long document printed to PDF: the page count the tool reports is the one pdfinfo reads, the
# preview records as many pages and writes each as a picture; a range prints only its pages; a
# missing file fails with its reason.
print="$1"
d=$(mktemp -d) || exit 1
trap 'rm -rf "$d"' EXIT
{
  printf '<html><head><title>Long</title></head><body>'
  i=1
  while [ $i -le 250 ]; do
    printf '<p>Paragraph %d of the long document, with words enough to wrap onto a second line at page width.</p>' $i
    i=$((i + 1))
  done
  printf '</body></html>'
} > "$d/long.html"
"$print" "$d/long.html" --out "$d/long.pdf" --preview "$d/page" >"$d/out" 2>"$d/err"
status=$?
cat "$d/err"
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
pages=$(sed -n 's/^pages=//p' "$d/out")
preview=$(sed -n 's/^preview=//p' "$d/out")
[ -n "$pages" ] && [ "$pages" -gt 3 ] || { echo "pages: $pages"; exit 1; }
[ "$preview" = "$pages" ] || { echo "preview=$preview pages=$pages"; exit 1; }
info=$(pdfinfo "$d/long.pdf" | sed -n 's/^Pages: *//p')
[ "$info" = "$pages" ] || { echo "pdfinfo says $info, the tool $pages"; exit 1; }
[ -s "$d/page-1.png" ] && [ -s "$d/page-$pages.png" ] || { echo "preview pictures missing"; exit 1; }
# Every paragraph's number shows once: no line is cut by a page break.
pdftotext "$d/long.pdf" "$d/long.txt"
for n in 1 37 120 250; do
  c=$(grep -c "^Paragraph $n of the long" "$d/long.txt")
  [ "$c" -eq 1 ] || { echo "paragraph $n shows $c times"; exit 1; }
done
"$print" "$d/long.html" --out "$d/range.pdf" --from 2 --to 3 >"$d/out2" || exit 1
grep -q '^pages=2$' "$d/out2" || { echo "range: $(cat "$d/out2")"; exit 1; }
[ "$(pdfinfo "$d/range.pdf" | sed -n 's/^Pages: *//p')" = 2 ] || { echo "range pdf"; exit 1; }
if "$print" "$d/none.html" --out "$d/none.pdf" 2>"$d/err3"; then echo "a missing file printed"; exit 1; fi
grep -q "Can't locate file" "$d/err3" || { echo "no reason: $(cat "$d/err3")"; exit 1; }
exit 0
