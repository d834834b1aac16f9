// The engine's shared tools: owning lists are header-only; this file holds path decoding, trimming,
// wrapped text, memory blocks, text widths and the frame painters.
#include "engine/HtmlUtils.h"

#include <new>

#include "engine/HtmlSections.h"
#include "platform/SysUtils.h"

namespace {
// Gives -1 for anything that is not a hex digit, which is how UrlToDosPath recognises an invalid
// escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UrlToDosPath(const std::string& url) {
  std::string s = url;
  // Each decoded escape restarts the search, so an escaped "%" may itself be decoded again.
  for (;;) {
    size_t p = s.find('%');
    // The last test needs two characters after the "%": in "a%2" p is 1 and 4 > 3, so the text
    // stays as it is.
    if (p == std::string::npos || p == 0 || p + 3 > s.size()) break;
    int h = HexDigit(s[p + 1]), l = HexDigit(s[p + 2]);
    if (h < 0 || l < 0) break;
    // "a%20b" gives 2 * 16 + 0 = 32, a blank, while "a%2541" becomes "a%41" and then "aA". Each
    // pass shortens the text by two, so the loop ends.
    s[p] = static_cast<char>(h * 16 + l);
    s.erase(p + 1, 2);
  }
  if (s.find('/') != std::string::npos) {
    if (s.size() >= 7 && LowerCase(s.substr(0, 7)) == "file://") s.erase(0, 7);
  }
  return s;
}

std::string QualifyDosPath(const std::string& url, const std::string& serverRoot) {
  std::string path = UrlToDosPath(url);
  bool fromFileUrl = LowerCase(TrimBlanks(url).substr(0, 5)) == "file:";
  auto isSep = [](char c) { return c == '/' || c == '\\'; };
  if (serverRoot.empty() || fromFileUrl || path.empty() || !isSep(path[0])) return path;
  if (path.size() > 1 && isSep(path[1])) return path;
  std::string root = serverRoot;
  while (!root.empty() && isSep(root.back())) root.pop_back();
  // With root "/srv/" the path "\img\a.gif" gives "/srv/img/a.gif". Only the part after the root
  // has its backslashes turned; those inside the root stay.
  std::string rest = path;
  for (char& c : rest)
    if (c == '\\') c = '/';
  return root + rest;
}

std::string TrimBlanks(const std::string& s) { return Trim(s); }

void DrawWrappedText(TCanvas& canvas, int left, int top, int right, int bottom, const std::string& text) {
  TBrushStyle savedStyle = canvas.Brush().Style();
  canvas.Brush().SetStyle(bsClear);
  int lineHeight = canvas.TextHeight("A");
  SetTextAlign(canvas.Handle(), TA_LEFT | TA_TOP);
  TRect clip{left, top, right, bottom};
  std::string rest = text;
  std::string line;
  int y = top;
  // A line is drawn only if its full height fits: from top 0 to bottom 30 with height 14, lines go
  // at 0 and 14, and 28 is refused since 42 > 30.
  while (!rest.empty() && bottom >= y + lineHeight) {
    // The remainder still starts with the blank that ended the previous word; without this trim
    // the next find would return an empty word.
    rest = TrimBlanks(rest);
    if (rest.empty()) break;
    size_t blank = rest.find(' ');
    std::string word = blank == std::string::npos ? rest : rest.substr(0, blank);
    rest = blank == std::string::npos ? std::string() : rest.substr(blank);
    if (canvas.TextWidth(line + word) > right - left) {
      // When even the first word is too wide, line is still empty, so no blank row is used up; the
      // word gets a line of its own and is clipped at the right.
      if (!line.empty()) {
        canvas.TextRect(clip, left, y, line);
        y += lineHeight;
      }
      line = word + " ";
    } else {
      line += word + " ";
    }
  }
  // The loop draws a line only when the next word overflows it, so the last one is still pending
  // here.
  if (!line.empty() && bottom >= y + lineHeight) canvas.TextRect(clip, left, y, line);
  canvas.Brush().SetStyle(savedStyle);
}

// The caller owns the record and gives it back through FreeBlock. The bytes are not initialised.
AllocRec* AllocBlock(size_t size) {
  auto rec = std::make_unique<AllocRec>();
  rec->ASize = size;
  rec->Global = size >= 65280;
  // A size of 0 still allocates one byte, so a null Ptr can only mean failure; ASize keeps the
  // requested 0. The non-throwing new lets the code below choose the exception by block size.
  rec->Ptr.reset(new (std::nothrow) unsigned char[size ? size : 1]);
  if (!rec->Ptr) {
    if (rec->Global) throw EAbort();
    throw EOutOfMemory("Out of memory");
  }
  return rec.release();
}

void FreeBlock(AllocRec* block) { delete block; }

int TextWidthOf(HDC dc, const char* s, int count) {
  TSize size{};
  // With no fit count requested, the maximum width of 0 is ignored and the whole run is measured.
  GetTextExtentExPoint(dc, s, count, 0, nullptr, nullptr, &size);
  return size.cx;
}

namespace {
bool IsMonochrome(TCanvas& canvas) {
  return GetDeviceCaps(canvas.Handle(), BITSPIXEL) == 1 && GetDeviceCaps(canvas.Handle(), PLANES) == 1;
}

// Bottom-left, top-left, top-right in the first colour, then bottom-right, bottom-left in the second.
void FramePath(TCanvas& canvas, int left, int top, int right, int bottom, TColor first, TColor second) {
  canvas.Pen().SetColor(first);
  canvas.MoveTo(left, bottom);
  canvas.LineTo(left, top);
  canvas.LineTo(right, top);
  // The current position stays at the top right corner, so the second colour carries on from
  // there.
  canvas.Pen().SetColor(second);
  canvas.LineTo(right, bottom);
  canvas.LineTo(left, bottom);
}
}  // namespace

void DrawControlFrame(TCanvas& canvas, int left, int top, int right, int bottom, bool raised) {
  bool mono = IsMonochrome(canvas);
  // The right and bottom edges are exclusive, so the frame must run one pixel inside them: with
  // right 50 its line is at x = 49.
  --right;
  --bottom;
  TColor savedBrushColor = canvas.Brush().Color();
  TBrushStyle savedBrushStyle = canvas.Brush().Style();
  canvas.Brush().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(TRect{left, top, right, bottom});
  canvas.Brush().SetColor(savedBrushColor);
  canvas.Brush().SetStyle(savedBrushStyle);

  TPenStyle savedPenStyle = canvas.Pen().Style();
  int savedPenWidth = canvas.Pen().Width();
  TColor savedPenColor = canvas.Pen().Color();
  canvas.Pen().SetStyle(psInsideFrame);
  TColor first, second;
  // One bit per pixel cannot show two shades, so raised and sunken frames look the same here.
  if (mono) {
    canvas.Pen().SetWidth(1);
    first = second = clBlack;
  } else {
    canvas.Pen().SetWidth(2);
    first = raised ? clSilver : clBtnShadow;
    second = raised ? clBtnShadow : clSilver;
  }
  FramePath(canvas, left, top, right, bottom, first, second);
  canvas.Pen().SetStyle(savedPenStyle);
  canvas.Pen().SetWidth(savedPenWidth);
  canvas.Pen().SetColor(savedPenColor);
}

void DrawBevelRect(const TSectionList* root, TCanvas& canvas, int left, int top, int right, int bottom,
                   bool raised) {
  // Limits the height of the vertical lines for very tall boxes: -5000 to 9000 is drawn as -200 to
  // 3000. The horizontal extent is not limited.
  top = MaxOfTwo(top, -200);
  bottom = MinOfTwo(bottom, 3000);
  // A null root is allowed and counts as not printing, on the window colour.
  bool printing = root && root->Printing;
  TColor background = root ? root->Background : clWindow;
  // clWindow is a symbolic colour, so it has to be resolved before it can be compared with white.
  bool light = printing || (background & 0xFFFFFF) == 0xFFFFFF ||
               (background == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
  bool mono = printing && IsMonochrome(canvas);
  TColor first, second;
  if (mono) {
    first = second = clBlack;
  } else if (raised) {
    // A highlight edge, commonly white, would vanish on a white background, so silver replaces it
    // there.
    first = light ? clSilver : clBtnHighlight;
    second = clBtnShadow;
  } else {
    first = clBtnShadow;
    second = light ? clSilver : clBtnHighlight;
  }
  FramePath(canvas, left, top, right, bottom, first, second);
}

void DrawBevelRectColored(const TSectionList*, TCanvas& canvas, int left, int top, int right, int bottom,
                          TColor light, TColor dark, bool raised) {
  top = MaxOfTwo(top, -200);
  bottom = MinOfTwo(bottom, 3000);
  // The light colour goes to the left and top edges when raised, and to the right and bottom edges
  // when sunken.
  FramePath(canvas, left, top, right, bottom, raised ? light : dark, raised ? dark : light);
}
