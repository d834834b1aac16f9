// Text sections on the canvas: painting lines with link looks, selection and the dummy caret, and
// the answers about points and positions (links, images, caret, find, copy) from the latest paint.
#include "engine/TextSection.h"

#include "engine/FormControls.h"

#include <algorithm>
#include <cstring>

#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

// ---- What painting and the hit tests ask of image inputs, image maps and the native controls of
// form controls.

// Keeps the latest point inside an INPUT of type image as its click point.
void KeepClickPoint(TImageFormControlObj& control, int x, int y) {
  control.LastX = x;
  control.LastY = y;
}
// The link of the first area of the map that holds the point (relative to the image): a new copy
// the caller takes over; false when that area has no link or no area holds the point.
bool AreaAtPoint(TMapItem& map, int x, int y, TUrlTarget*& link) { return map.AreaAtPoint(x, y, link); }
// The native control of a form control shown with its top-left corner at X, Y of the paint panel;
// a radio button's host panel takes the control's background colour or the document's.
void ShowNativeControlAt(TFormControlObj& control, int x, int y, TColor documentBackground) {
  if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(&control)) radio->SetPanelColor(documentBackground);
  control.ShowAt(x, y);
}

// ----

constexpr int UnlimitedPiece = 32000;  // the length of a piece that the selection does not limit
constexpr int MaxCaseFreeCompare = 255;
constexpr TColor PrintedNearWhite = 0x2A0A0A0;  // palette-relative grey 160, 160, 160

bool IsFloat(int align) { return align == AlignLeft || align == AlignRight; }

int FullHeight(const LineRec& line) { return line.SpaceBefore + line.TextHeight + line.SpaceAfter; }

}  // namespace

// ---- painting -------------------------------------------------------------------------------

int TSection::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int, int) {
  PaintX = x;
  int y = YValue;
  const int result = Saturate(0LL + YValue + SectionHeight);
  TSectionList* root = OwnerList;
  const int yOff = root ? root->YOff : 0;
  const bool printing = root && root->Printing;
  // On the screen, the ink of a superscript may rise above its line's box by as much as the
  // section's drawn top lies above it: a line that high under the rows is drawn too. (A page takes
  // whole lines.)
  const int raise = printing ? 0 : std::max(0, Saturate(0LL + YValue - DrawTop));
  if (Len == 0 || 0LL + y - yOff + DrawHeight < clip.Top || 0LL + y - yOff - raise >= clip.Bottom) return result;

  HDC dc = canvas.Handle();
  const int oldAlign = SetTextAlign(dc, TA_BASELINE);
  for (LineRec& line : Lines) {
    const int full = FullHeight(line);
    bool draw;
    if (!printing) {
      draw = 0LL + y - yOff + line.LineBoxHeight >= clip.Top && 0LL + y - yOff - raise < clip.Bottom;
    } else if (0LL + y + line.LineBoxHeight <= root->PageBottom) {
      draw = 0LL + y + line.LineBoxHeight > 0LL + clip.Top + yOff;
    } else if (clip.Height() > line.LineBoxHeight) {
      // The line would be cut by the page's bottom: it starts the next page instead.
      root->PageBottom = std::min(root->PageBottom, y);
      break;
    } else {
      draw = true;  // taller than a page: drawn on the page where it starts
    }
    if (!draw) {
      y = Saturate(0LL + y + full);
      continue;
    }
    y = Saturate(0LL + y + line.SpaceBefore + line.TextHeight);
    PaintLine(canvas, imgr, line, y);
    y = Saturate(0LL + y + line.SpaceAfter);
  }
  SetTextAlign(dc, oldAlign);
  return result;
}

void TSection::PaintExtent(int& top, int& bottom) const {
  // The rows PaintSection tests before it looks at any line.
  if (Len == 0) {
    NoPaintRows(top, bottom);
    return;
  }
  top = DrawTop;
  bottom = Saturate(0LL + YValue + DrawHeight);
}

void TSection::PlaceUnpainted(IndentManager&, int x, int, int) { PaintX = x; }

// Every paint of the cell hands all its sections the same X.
void TSection::TakePlacement(const TCellBasic& cell) {
  if (cell.PlacedStamp != 0) PaintX = cell.Placed.X;
}

void TSection::PaintLine(TCanvas& canvas, IndentManager& imgr, LineRec& line, int y) {
  TSectionList* root = OwnerList;
  const int yOff = root ? root->YOff : 0;
  const bool printing = root && root->Printing;
  const bool dummyCaret = root && root->ShowDummyCaret && !printing;
  const int selStart = root ? root->SelB - StartCurs : 0;
  const int selEnd = root ? root->SelE - StartCurs : 0;
  const bool hasSelection = selStart < selEnd;

  int xx = Saturate(0LL + PaintX + line.LineIndent);
  line.PaintTop = y - line.TextHeight;
  line.PaintX = xx;
  bool atLineStart = true;
  const int baseline = y - line.Descent;
  const int lineTop = y - line.TextHeight - line.SpaceBefore;

  const int end = line.LineStart + line.CharCount;
  for (int pos = line.LineStart; pos < end;) {
    const int toImage = Images().NextImagePos(pos);
    const int toControl = PlacedControls().NextControlPos(pos);

    if (toImage == 0) {
      TFloatingObj* obj = Images().FindImage(pos);
      TFontObj* run = Fonts.FontObjAt(pos);
      if (auto* image = dynamic_cast<TImageObj*>(obj)) {
        if (!IsFloat(image->Align)) {
          image->PaintImage(canvas, xx + image->HSpaceLeft, y - line.TextHeight, baseline, run);
          xx = Saturate(0LL + xx + image->DisplayWidth + image->HSpaceLeft + image->HSpaceRight);
          atLineStart = false;
        } else if (root) {
          // Floats are drawn after all the text, so that they cover it.
          root->DrawList.QueueImage(image, canvas, imgr.LeftOffset + image->FloatX, atLineStart ? lineTop : y,
                                    baseline, run);
        }
      } else if (auto* panel = dynamic_cast<TPanelObj*>(obj)) {
        panel->ShowIt = true;
        int px, py;
        if (IsFloat(panel->Align)) {
          px = imgr.LeftOffset + panel->FloatX;
          py = (atLineStart ? lineTop : y) + panel->VSpaceTop - yOff;
        } else {
          px = xx + panel->HSpaceLeft;
          switch (panel->Align) {
            case AlignTop: py = y - yOff - line.TextHeight; break;
            case AlignMiddle: py = y - yOff - run->tmHeight() / 2 - panel->DisplayHeight / 2; break;
            case AlignBaseline:
            case AlignBottom: py = y - yOff - panel->DisplayHeight - line.Descent; break;
            default: py = 0; break;
          }
          xx = Saturate(0LL + xx + panel->DisplayWidth + panel->HSpaceLeft + panel->HSpaceRight);
          atLineStart = false;
        }
        if (printing)
          panel->PaintPlaceholder(canvas, px, py);
        else
          panel->PlaceControl(px, py);
      }
      ++pos;
      continue;
    }

    if (toControl == 0) {
      TFormControlObj* control = PlacedControls().FindFormControl(pos);
      int cw = 0, ch = 0;
      if (control && control->NativeControlSize(cw, ch)) {
        control->ShowIt = true;
        int top;
        switch (control->VertAlign) {
          case 1: top = line.PaintTop - yOff; break;
          case 2: top = y - (line.TextHeight + ch) / 2 - yOff; break;
          case 3: top = y - ch - line.Descent - yOff; break;
          case 4: top = y - ch - yOff; break;
          default: top = y; break;
        }
        const int cx = xx + control->HSpaceLeft;
        if (printing)
          control->PaintOnCanvas(canvas, cx, top);
        else
          ShowNativeControlAt(*control, cx, top, root ? root->Background : clWindow);
        xx = Saturate(0LL + xx + cw + control->HSpaceLeft + control->HSpaceRight);
      }
      atLineStart = false;
      ++pos;
      continue;
    }

    // A piece of text: to the next run, object, selection boundary or the line's end.
    bool selected = false;
    int selLimit = UnlimitedPiece;
    if (!printing) {
      if (hasSelection && pos >= selStart && pos < selEnd) {
        selected = true;
        selLimit = selEnd - pos;
      } else if (pos < selStart) {
        selLimit = selStart - pos;
      } else if (pos == selStart && !hasSelection && dummyCaret) {
        selLimit = 1;  // the caret gets a piece of its own
      }
    }
    const int count = std::min({Fonts.RunLength(pos, Len), toImage, toControl, end - pos, selLimit});
    TFontObj* run = Fonts.FontObjAt(pos);

    TColor color = run->RunFont->Color();
    const TColor textBackground = run->RunFont->TextBackground;
    if (printing) {
      const int colors = GetDeviceCaps(canvas.Handle(), NUMCOLORS);
      const int32_t rgb = ColorToRGB(color);
      if (colors >= 0 && colors < 3)
        color = clBlack;
      else if (!root->PrintTableBackground && GetRValue(rgb) >= 0xE0 && GetGValue(rgb) >= 0xE0)
        color = PrintedNearWhite;  // it would not show on white paper
    }
    SelectRunFont(canvas, *run);
    if (selected) {
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(color);
      canvas.Font().SetColor(textBackground != clNone ? textBackground : (ColorToRGB(color) ^ 0xFFFFFF));
    } else {
      if (textBackground != clNone) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(textBackground);
      } else {
        canvas.Brush().SetStyle(bsClear);
      }
      canvas.Font().SetColor(color);
    }

    std::string piece(Text, static_cast<size_t>(pos), static_cast<size_t>(count));
    std::replace(piece.begin(), piece.end(), NbspChar, ' ');
    if (pos + count == end && !piece.empty() && (piece.back() == ' ' || piece.back() == LineBreakChar))
      piece.pop_back();  // the line's closing blank or break is not drawn

    const int textX = xx - run->Overhang() / 2;
    if (!piece.empty()) {
      // An inline image drawn before the piece may have set the alignment back.
      SetTextAlign(canvas.Handle(), TA_BASELINE);
      if (Preformatted()) {
        // Clipped to the cell's paint width and the line's height.
        TDCState& state = canvas.Handle()->State();
        const bool wasClipped = state.Clipped;
        const TRect oldClip = state.Clip;
        IntersectClipRect(canvas.Handle(), imgr.LeftOffset, lineTop - yOff, imgr.LeftOffset + imgr.Width,
                          y + 1 - yOff);
        canvas.TextOut(textX, baseline - yOff, piece);
        state.Clipped = wasClipped;
        state.Clip = oldClip;
      } else {
        canvas.TextOut(textX, baseline - yOff + run->ScriptOffset(), piece);
      }
    }

    if (dummyCaret && !selected && pos == selStart && !hasSelection) {
      const int bottom = baseline - yOff + (Preformatted() ? 0 : run->ScriptOffset()) + run->Descent();
      const int caretX = xx - run->Overhang();
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(color);
      canvas.FillRect(TRect{caretX, bottom - run->FontHeight(), caretX + 1, bottom});
    }

    xx = Saturate(0LL + xx + TextWidthOf(canvas.Handle(), Text.data() + pos, count) - run->Overhang());
    atLineStart = false;
    pos += count;
  }
}

// ---- measuring at a point -------------------------------------------------------------------

int TSection::CharsBeforeX(TCanvas& canvas, int x, int start, int count) {
  if (start < 0 || start >= Len) return 0;
  count = std::min(count, Len - start);
  long long used = 0;
  int counted = 0;
  const TFontObj* selectedRun = nullptr;
  while (counted < count) {
    const int pos = start + counted;
    const int toImage = Images().NextImagePos(pos);
    const int toControl = PlacedControls().NextControlPos(pos);
    if (toImage == 0 || toControl == 0) {
      long long add = 0;
      int hl = 0, hr = 0;
      if (toImage == 0) {
        int align = 0;
        TFloatingObj* obj;
        int w = Images().ImageWidth(pos, align, obj, hl, hr);
        if (!IsFloat(align)) add = 0LL + std::max(w, 0) + hl + hr;
      } else {
        add = 0LL + std::max(PlacedControls().ControlWidth(pos, hl, hr), 0) + hl + hr;
      }
      if (used + add > x) break;  // the object is not wholly left of X
      used += add;
      ++counted;
      continue;
    }
    const int n = std::min({Fonts.RunLength(pos, Len), toImage, toControl, count - counted});
    const TFontObj* run = Fonts.FontObjAt(pos);
    if (run != selectedRun) {
      SelectRunFont(canvas, *run);
      selectedRun = run;
    }
    HDC dc = canvas.Handle();
    const char* chars = Text.data() + pos;
    int low = 0, high = n - 1;
    while (low <= high) {
      const int m = (low + high) / 2;
      if (0LL + TextWidthOf(dc, chars, m + 1) - run->Overhang() <= x - used)
        low = m + 1;
      else
        high = m - 1;
    }
    counted += low;
    if (low < n) break;
    used += TextWidthOf(dc, chars, n) - run->Overhang();
  }
  return std::min(counted, count);
}

// ---- hit tests ------------------------------------------------------------------------------

bool TSection::LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) {
  TSectionList* root = OwnerList;
  if (!Images().Empty()) {
    int xInside = 0, yInside = 0, pos = 0;
    bool isMap = false, mapFound = false;
    TMapItem* map = nullptr;
    TImageObj* image = nullptr;
    if (Images().ImageLinkAt(x, y, xInside, yInside, pos, isMap, mapFound, map, image)) {
      if (root) root->HoverImage = image;
      if (TImageFormControlObj* control = image ? image->FormControl : nullptr) {
        KeepClickPoint(*control, xInside, yInside);
        formControl = control;
        return true;
      }
      if (mapFound && map) return AreaAtPoint(*map, xInside, yInside, link);
      TFontObj* run = Fonts.FontObjAt(pos);
      if (!run || run->UrlTarget().Url.empty()) return false;
      link = new TUrlTarget;
      link->CopyLink(run->UrlTarget());
      if (root) root->HoverFont = run;
      if (isMap) link->Url += "?" + IntToStr(xInside) + "," + IntToStr(yInside);
      return true;
    }
  }

  for (const LineRec& line : Lines) {
    if (!(line.PaintTop < y && 0LL + line.PaintTop + FullHeight(line) >= y)) continue;
    if (x < line.PaintX) return false;
    const int c = CharsBeforeX(canvas, x - line.PaintX, line.LineStart, line.CharCount);
    if (c >= line.CharCount) return false;
    const int pos = line.LineStart + c;
    const char ch = Text[static_cast<size_t>(pos)];
    if (ch == ImageChar || ch == NobrImageChar) return false;
    TFontObj* run = Fonts.FontObjAt(pos);
    if (!run || run->UrlTarget().Url.empty()) return false;
    link = new TUrlTarget;
    link->CopyLink(run->UrlTarget());
    if (root) root->HoverFont = run;
    return true;
  }
  return false;
}

bool TSection::ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) {
  if (Images().Empty()) return false;
  return Images().ImageAt(x, y, object, xInside, yInside);
}

int TSection::CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) {
  if (x < PaintX) return -1;
  long long top = YValue;
  int before = 0;
  const LineRec* found = nullptr;
  for (const LineRec& line : Lines) {
    if (top + FullHeight(line) > y) {
      found = &line;
      break;
    }
    top += FullHeight(line);
    before += line.CharCount;
  }
  if (!found) return -1;
  const LineRec& line = *found;
  if (0LL + line.PaintX + line.LineWidth < x) return -1;

  onText = true;
  lineHeight = line.TextHeight;
  lineTop = Saturate(top + line.SpaceBefore);
  if (x < line.PaintX) {
    onText = false;
    return StartCurs + before;
  }
  int c = CharsBeforeX(canvas, x - line.PaintX, line.LineStart, line.CharCount);
  caretX = line.PaintX + TextRunWidth(canvas, line.LineStart, false, c);
  if (c < line.CharCount) {
    // The caret goes to the nearer side of the character under X.
    const int width = TextRunWidth(canvas, line.LineStart + c, false, 1);
    if (0LL + caretX + width / 2 < x) {
      ++c;
      caretX += width;
    }
  }
  if (c >= line.CharCount) onText = false;
  return StartCurs + before + c;
}

bool TSection::CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) {
  int p = pos - StartCurs;
  if (Len == 0 || p < 0 || p >= Len) return false;
  long long top = YValue;
  for (const LineRec& line : Lines) {
    if (p < line.CharCount) {
      x = line.PaintX + (canvas ? TextRunWidth(*canvas, line.LineStart, false, p) : 0);
      y = Saturate(top);
      return true;
    }
    p -= line.CharCount;
    top += FullHeight(line);
  }
  return false;
}

// ---- find -----------------------------------------------------------------------------------

int TSection::SearchText(int start, const std::string& pattern, bool matchCase) {
  if (Len == 0 || start >= StartCurs + Len) return -1;
  // Both texts are searched as zero-terminated strings.
  const std::string_view what(pattern.c_str());
  const std::string_view text(Text.c_str());
  if (what.empty()) return -1;
  const size_t from = static_cast<size_t>(std::max(0LL + start - StartCurs, 0LL));
  if (from >= text.size()) return -1;

  if (matchCase) {
    size_t at = text.find(what, from);
    return at == std::string_view::npos ? -1 : StartCurs + static_cast<int>(at);
  }

  const std::string first(1, what[0]);
  const char lower = AnsiLowerCase(first)[0];
  const char upper = AnsiUpperCase(first)[0];
  const std::string_view head = what.substr(0, MaxCaseFreeCompare);
  for (size_t p = from;;) {
    const size_t a = text.find(lower, p);
    const size_t b = text.find(upper, p);
    const size_t at = std::min(a, b);
    if (at == std::string_view::npos || text.size() - at < head.size()) return -1;
    if (AnsiCompareText(text.substr(at, head.size()), head) == 0) return StartCurs + static_cast<int>(at);
    p = at + 1;
  }
}

// ---- copy -----------------------------------------------------------------------------------

void TSection::CopySelection() {
  TSectionList* root = OwnerList;
  if (!root || !root->ClipCollector) return;
  SelTextCount* collector = root->ClipCollector;
  const int selStart = root->SelB - StartCurs;
  const int selEnd = root->SelE - StartCurs;
  for (const LineRec& line : Lines) {
    if (line.CharCount == 0) continue;  // room below floats holds no text
    const int first = line.LineStart;
    const int end = first + line.CharCount;
    if (first >= selEnd || end - 1 < selStart) continue;
    if (selStart <= first) {
      // An indented line keeps its indent as blanks: 3 for every full 35 pixels.
      const int blanks = std::max(0, line.LineIndent / 35) * 3;
      if (blanks > 0) collector->AddSelChars(std::string(static_cast<size_t>(blanks), ' ').data(), blanks);
    }
    const int from = std::max(selStart, first);
    const int to = std::min(selEnd, end);
    // Each run's characters in its own font's character set.
    for (int pos = from; pos < to;) {
      const int piece = std::clamp(Fonts.RunLength(pos, to), 1, to - pos);
      if (const TFontObj* run = Fonts.FontObjAt(pos); run && run->RunFont) collector->SetCharset(run->RunFont->Charset());
      collector->AddSelChars(Text.data() + pos, piece);
      pos += piece;
    }
    if (selEnd >= end) collector->AddSelChars("\r\n", 2);
  }
}
