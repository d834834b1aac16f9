// Tests of the text model: fonts sized in pixels, metrics, widths summed from the advance table,
// fit counts and positions, and text painted exactly where it was measured.
#include <gtest/gtest.h>

#include <climits>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

HFONT Font(const char* face, int px, TFontStyles style = 0, TFontCharset cs = DEFAULT_CHARSET) {
  return CreateFontHandle(face, px, style, cs);
}

int Width(HDC dc, const std::string& s) {
  TSize size;
  EXPECT_TRUE(GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &size));
  return size.cx;
}

struct Ink {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;  // inclusive; -1 when nothing is painted
  bool Empty() const { return Left < 0; }
};

Ink InkOf(TBitmap& bmp) {
  Ink ink;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.Canvas().Pixels(x, y) != clWhite) {
        if (ink.Left < 0 || x < ink.Left) ink.Left = x;
        if (x > ink.Right) ink.Right = x;
        if (ink.Top < 0) ink.Top = y;
        ink.Bottom = y;
      }
  return ink;
}

bool SamePixels(TBitmap& a, TBitmap& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Canvas().Pixels(x, y) != b.Canvas().Pixels(x, y)) return false;
  return true;
}

// A white bitmap whose DC draws transparent black text in font, top-aligned.
struct TextSurface {
  TBitmap Bmp;
  HDC DC;
  TextSurface(HFONT font, int w = 400, int h = 60) : Bmp(w, h), DC(&Bmp.DC()) {
    SelectObject(DC, font);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, clBlack);
  }
  void Draw(int x, int y, const std::string& s) {
    ASSERT_TRUE(TextOut(DC, x, y, s.data(), static_cast<int>(s.size())));
  }
};

TEST(Fonts, SizesInPointsBecomePixelsAt96PerInch) {
  struct Case {
    int Points, Height;
  } cases[] = {{12, -16}, {8, -11}, {10, -13}, {11, -15}, {36, -48}};
  for (const Case& c : cases) {
    TFont f;
    f.SetSize(c.Points);
    EXPECT_EQ(f.Height(), c.Height) << c.Points;
    EXPECT_EQ(f.Size(), c.Points) << c.Points;
    EXPECT_EQ(f.Handle()->PixelSize(), -c.Height) << c.Points;
  }
  TFont f;
  f.SetHeight(-16);
  EXPECT_EQ(f.Size(), 12);
  // Sizes at the ends of the integer range convert without overflow.
  f.SetSize(INT_MIN);
  EXPECT_EQ(f.Height(), INT_MAX);
  f.SetHeight(INT_MIN);
  EXPECT_EQ(f.Size(), -MulDiv(INT_MIN, 72, 96));
  EXPECT_GE(f.Handle()->PixelSize(), 1);
}

TEST(Fonts, PositiveHeightIsTheCellHeight) {
  TFont f;
  f.SetName("Times New Roman");
  f.SetHeight(40);
  HFONT h = f.Handle();
  int cell = h->Ascent() + h->Descent();
  EXPECT_LE(std::abs(cell - 40), 2);
  EXPECT_LT(h->PixelSize(), 40);
}

TEST(Fonts, HandlesAreInternedAndFollowChanges) {
  EXPECT_EQ(Font("Arial", 16), Font("arial", 16));
  EXPECT_NE(Font("Arial", 16), Font("Arial", 17));
  EXPECT_NE(Font("Arial", 16), Font("Arial", 16, fsBold));
  EXPECT_NE(Font("Arial", 16), Font("Arial", 16, 0, RUSSIAN_CHARSET));
  EXPECT_EQ(Font("", 16)->Name(), "Arial");

  TFont f;
  HFONT before = f.Handle();
  f.SetStyle(fsItalic);
  EXPECT_NE(f.Handle(), before);
  TFont g;
  g.Assign(f);
  EXPECT_EQ(g.Handle(), f.Handle());
  EXPECT_EQ(g.Style(), fsItalic);

  // An empty name leaves the face as it is.
  TFont named;
  named.SetName("Courier New");
  HFONT courier = named.Handle();
  named.SetName("");
  EXPECT_EQ(named.Name(), "Courier New");
  EXPECT_EQ(named.Handle(), courier);
}

TEST(Fonts, MetricsAreConsistent) {
  for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
    for (int px : {11, 16, 32}) {
      TBitmap bmp(1, 1);
      HDC dc = &bmp.DC();
      SelectObject(dc, Font(face, px));
      TEXTMETRIC tm;
      ASSERT_TRUE(GetTextMetrics(dc, tm));
      SCOPED_TRACE(std::string(face) + " " + std::to_string(px));
      EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
      EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, px);  // the em size
      EXPECT_GT(tm.tmAscent, tm.tmDescent);
      EXPECT_GE(tm.tmExternalLeading, 0);
      EXPECT_EQ(tm.tmOverhang, 0);
      EXPECT_EQ(tm.tmWeight, 400);
      EXPECT_GT(tm.tmAveCharWidth, 0);
      EXPECT_GE(tm.tmMaxCharWidth, Width(dc, "W"));
      EXPECT_GE(tm.tmMaxCharWidth, Width(dc, "m"));
    }
  }
  TBitmap bmp(1, 1);
  SelectObject(&bmp.DC(), Font("Arial", 16, fsBold | fsItalic | fsUnderline));
  TEXTMETRIC tm;
  GetTextMetrics(&bmp.DC(), tm);
  EXPECT_EQ(tm.tmWeight, 700);
  EXPECT_EQ(tm.tmItalic, 1);
  EXPECT_EQ(tm.tmUnderlined, 1);
  EXPECT_EQ(tm.tmStruckOut, 0);
}

TEST(Fonts, WindowsFacesMapOntoMetricCompatibleFaces) {
  // Courier New is monospaced: every printable character has the same advance.
  HFONT mono = Font("Courier New", 16);
  for (int b = 0x21; b < 0x7F; ++b) EXPECT_EQ(mono->Advance(b), mono->Advance('M')) << b;
  // Arial and Times New Roman are proportional and differ from each other.
  EXPECT_LT(Font("Arial", 16)->Advance('i'), Font("Arial", 16)->Advance('W'));
  EXPECT_NE(Font("Arial", 32)->TextWidth("Hamburgefonts", 13),
            Font("Times New Roman", 32)->TextWidth("Hamburgefonts", 13));
}

TEST(Fonts, ScreenFontsListsInstalledFacesAndWindowsAliases) {
  const TStringList& fonts = ScreenFonts();
  for (const char* face : {"arial", "Times New Roman", "COURIER NEW", "MS Sans Serif", "Tahoma",
                           "Lucida Handwriting", "Liberation Sans"})
    EXPECT_GE(fonts.IndexOf(face), 0) << face;
  EXPECT_EQ(fonts.IndexOf("No Such Face"), -1);
  for (int i = 1; i < fonts.Count(); ++i)
    EXPECT_LT(AnsiCompareText(fonts.Strings(i - 1), fonts.Strings(i)), 0);
}

TEST(Fonts, NumbersStayInTheCLocaleAfterStartUp) {
  EnsureGuiApplication();
  EnsureGuiApplication();
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}

TEST(TextExtent, WidthIsTheSumOfThePartsWidths) {
  const char* texts[] = {"Hello, World", "AVAVAV Ta To", "fi fl ffi", "\x80 \xE9t\xE9 \x93q\x94",
                         "iiiiWWWW", " "};
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    TBitmap bmp(1, 1);
    HDC dc = &bmp.DC();
    SelectObject(dc, Font(face, 16, fsItalic));
    for (const std::string s : texts) {
      int sum = 0;
      for (char c : s) sum += Width(dc, std::string(1, c));
      EXPECT_EQ(Width(dc, s), sum) << face << " '" << s << "'";
      for (size_t cut = 0; cut <= s.size(); ++cut)
        EXPECT_EQ(Width(dc, s.substr(0, cut)) + Width(dc, s.substr(cut)), Width(dc, s)) << s;
    }
  }
}

TEST(TextExtent, FitAndPositionsAgreeWithWidths) {
  TBitmap bmp(1, 1);
  HDC dc = &bmp.DC();
  SelectObject(dc, Font("Times New Roman", 20));
  const std::string s = "The quick brown fox";
  const int n = static_cast<int>(s.size());
  std::vector<int> dx(s.size());
  int fit = -1;
  TSize size;
  ASSERT_TRUE(GetTextExtentExPoint(dc, s.data(), n, 1000, &fit, dx.data(), &size));
  EXPECT_EQ(fit, n);
  EXPECT_EQ(size.cx, Width(dc, s));
  TEXTMETRIC tm;
  GetTextMetrics(dc, tm);
  EXPECT_EQ(size.cy, tm.tmHeight);
  for (int i = 0; i < n; ++i) EXPECT_EQ(dx[i], Width(dc, s.substr(0, i + 1))) << i;

  // The fit count is the number of leading characters whose cumulative width is within the limit.
  for (int limit : {-1, 0, dx[0] - 1, dx[0], dx[0] + 1, dx[5], dx[5] + 1, dx[n - 1] - 1,
                    dx[n - 1]}) {
    int expected = 0;
    while (expected < n && dx[expected] <= limit) ++expected;
    ASSERT_TRUE(GetTextExtentExPoint(dc, s.data(), n, limit, &fit, nullptr, nullptr));
    EXPECT_EQ(fit, expected) << "limit " << limit;
  }
}

TEST(TextExtent, EmptyAndInvalidArguments) {
  TBitmap bmp(1, 1);
  HDC dc = &bmp.DC();
  TSize size{5, 5};
  int fit = 7;
  ASSERT_TRUE(GetTextExtentExPoint(dc, "", 0, 10, &fit, nullptr, &size));
  EXPECT_EQ(size.cx, 0);
  EXPECT_GT(size.cy, 0);  // tmHeight of the stock font
  EXPECT_EQ(fit, 0);
  EXPECT_TRUE(GetTextExtentPoint32(dc, nullptr, 0, &size));
  EXPECT_FALSE(GetTextExtentPoint32(dc, "abc", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32(dc, nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPoint32(nullptr, "abc", 3, &size));
  EXPECT_FALSE(TextOut(dc, 0, 0, "abc", -2));
}

TEST(TextExtent, ControlCharactersHaveNoWidth) {
  HFONT f = Font("Arial", 16);
  for (int b : {0, 1, 4, 7, 8, 9, 10, 13, 0x1F, 0x7F}) EXPECT_EQ(f->Advance(b), 0) << b;
  HFONT symbol = Font("Arial", 16, 0, SYMBOL_CHARSET);  // bytes 0x80..0x9F are C1 controls there
  EXPECT_EQ(symbol->Advance(0x85), 0);
  EXPECT_EQ(symbol->Advance(0xE9), f->Advance(0xE9));
  EXPECT_GT(f->Advance(' '), 0);
  EXPECT_GT(f->Advance(0xA0), 0);
}

TEST(TextPaint, InkSpansTheMeasuredWidth) {
  // The ink of a string starts at its first glyph's left bearing and ends at the last glyph's
  // ink edge placed at the measured width less the last advance: paint = measure.
  const char* texts[] = {"Hello, World", "AVATAR Wolf", "mmmm.iiii", "x\xE9\x80y"};
  for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
    HFONT f = Font(face, 24);
    for (const std::string s : texts) {
      SCOPED_TRACE(std::string(face) + " '" + s + "'");
      const int x = 20;
      TextSurface whole(f);
      whole.Draw(x, 10, s);
      TextSurface first(f), last(f);
      first.Draw(x, 10, s.substr(0, 1));
      last.Draw(x, 10, s.substr(s.size() - 1));
      Ink w = InkOf(whole.Bmp), a = InkOf(first.Bmp), b = InkOf(last.Bmp);
      ASSERT_FALSE(w.Empty());
      int width = Width(whole.DC, s);
      int lastAdvance = Width(whole.DC, s.substr(s.size() - 1));
      EXPECT_EQ(w.Left, a.Left);
      EXPECT_EQ(w.Right, b.Right + width - lastAdvance);
      // Within the side bearings, the ink is as wide as the measured width.
      int bearings = (a.Left - x) + (x + lastAdvance - 1 - b.Right);
      EXPECT_EQ(w.Right - w.Left + 1 + bearings, width);
    }
  }
}

TEST(TextPaint, PiecesDrawnAtMeasuredOffsetsMatchTheWhole) {
  HFONT f = Font("Times New Roman", 22, fsItalic);
  const std::string s = "Typography: AV WA To.";
  TextSurface whole(f);
  whole.Draw(7, 5, s);
  for (size_t cut : {1u, 5u, 11u, 20u}) {
    TextSurface pieces(f);
    pieces.Draw(7, 5, s.substr(0, cut));
    pieces.Draw(7 + Width(pieces.DC, s.substr(0, cut)), 5, s.substr(cut));
    EXPECT_TRUE(SamePixels(whole.Bmp, pieces.Bmp)) << "cut at " << cut;
  }
}

TEST(TextPaint, AlignmentPlacesTheReferencePoint) {
  HFONT f = Font("Arial", 20);
  const std::string s = "Align";
  TextSurface reference(f);
  reference.Draw(100, 10, s);
  int w = Width(reference.DC, s);
  TEXTMETRIC tm;
  GetTextMetrics(reference.DC, tm);
  struct Case {
    int Align, X, Y;
  } cases[] = {
      {TA_BASELINE, 100, 10 + tm.tmAscent},
      {TA_BOTTOM, 100, 10 + tm.tmHeight},
      {TA_RIGHT | TA_TOP, 100 + w, 10},
      {TA_CENTER | TA_BASELINE, 100 + w / 2, 10 + tm.tmAscent},
  };
  for (const Case& c : cases) {
    TextSurface t(f);
    SetTextAlign(t.DC, c.Align);
    t.Draw(c.X, c.Y, s);
    EXPECT_TRUE(SamePixels(reference.Bmp, t.Bmp)) << "align " << c.Align;
  }
}

TEST(TextPaint, UpdateCurrentPositionAdvancesByTheWidth) {
  HFONT f = Font("Arial", 16);
  TextSurface t(f);
  SetTextAlign(t.DC, TA_UPDATECP);
  MoveToEx(t.DC, 10, 5, nullptr);
  t.Draw(0, 0, "ab");
  t.Draw(0, 0, "cd");
  TPoint p;
  GetCurrentPositionEx(t.DC, &p);
  EXPECT_EQ(p.X, 10 + Width(t.DC, "abcd"));
  EXPECT_EQ(p.Y, 5);
  TextSurface reference(f);
  reference.Draw(10, 5, "abcd");
  EXPECT_TRUE(SamePixels(reference.Bmp, t.Bmp));
}

TEST(TextPaint, OpaqueModeFillsTheTextCell) {
  HFONT f = Font("Arial", 16);
  TextSurface t(f, 100, 40);
  SetBkMode(t.DC, OPAQUE);
  SetBkColor(t.DC, clRed);
  t.Draw(10, 8, "Hi");
  int w = Width(t.DC, "Hi");
  TEXTMETRIC tm;
  GetTextMetrics(t.DC, tm);
  Ink ink = InkOf(t.Bmp);
  EXPECT_EQ(ink.Left, 10);
  EXPECT_EQ(ink.Right, 10 + w - 1);
  EXPECT_EQ(ink.Top, 8);
  EXPECT_EQ(ink.Bottom, 8 + tm.tmHeight - 1);
  EXPECT_EQ(t.Bmp.Canvas().Pixels(10, 8), clRed);
  EXPECT_EQ(t.Bmp.Canvas().Pixels(10 + w - 1, 8 + tm.tmHeight - 1), clRed);
}

TEST(TextPaint, UnderlineAndStrikeOutSpanTheWidth) {
  HFONT f = Font("Arial", 16, fsUnderline | fsStrikeOut);
  TextSurface t(f, 100, 40);
  t.Draw(10, 5, "a b");
  int w = Width(t.DC, "a b");
  int baseline = 5 + f->Ascent();
  int underline = baseline + f->UnderlinePos();
  int strike = baseline - f->StrikeOutPos();
  for (int x = 10; x < 10 + w; ++x) {
    EXPECT_EQ(t.Bmp.Canvas().Pixels(x, underline), clBlack) << x;
    EXPECT_EQ(t.Bmp.Canvas().Pixels(x, strike), clBlack) << x;
  }
  EXPECT_EQ(t.Bmp.Canvas().Pixels(9, underline), clWhite);
  EXPECT_EQ(t.Bmp.Canvas().Pixels(10 + w, underline), clWhite);
}

TEST(TextPaint, ExtTextOutClipsFillsAndTakesExplicitAdvances) {
  HFONT f = Font("Arial", 20);
  TextSurface clipped(f, 200, 40);
  TRect r{10, 0, 25, 40};
  ExtTextOut(clipped.DC, 5, 5, ETO_CLIPPED, &r, "WWWWWW", 6, nullptr);
  Ink ink = InkOf(clipped.Bmp);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GE(ink.Left, 10);
  EXPECT_LE(ink.Right, 24);
  // The clip applies to that call only.
  clipped.Draw(100, 5, "W");
  EXPECT_GT(InkOf(clipped.Bmp).Right, 100);

  TextSurface opaque(f, 60, 40);
  SetBkColor(opaque.DC, clLime);
  TRect box{2, 3, 50, 30};
  ExtTextOut(opaque.DC, 5, 5, ETO_OPAQUE, &box, "", 0, nullptr);
  EXPECT_EQ(opaque.Bmp.Canvas().Pixels(2, 3), clLime);
  EXPECT_EQ(opaque.Bmp.Canvas().Pixels(49, 29), clLime);
  EXPECT_EQ(opaque.Bmp.Canvas().Pixels(50, 29), clWhite);
  EXPECT_EQ(opaque.Bmp.Canvas().Pixels(49, 30), clWhite);

  TextSurface spaced(f), pieces(f);
  const int dx[] = {30, 30, 30};
  ExtTextOut(spaced.DC, 10, 5, 0, nullptr, "AoB", 3, dx);
  pieces.Draw(10, 5, "A");
  pieces.Draw(40, 5, "o");
  pieces.Draw(70, 5, "B");
  EXPECT_TRUE(SamePixels(spaced.Bmp, pieces.Bmp));
}

TEST(TextPaint, CharsetDecidesTheGlyphs) {
  // 0xC0 is the Cyrillic capital A in 1251 and A-grave in 1252.
  TextSurface cyrillic(Font("Arial", 24, 0, RUSSIAN_CHARSET));
  TextSurface latin(Font("Arial", 24, 0, ANSI_CHARSET));
  TextSurface plain(Font("Arial", 24, 0, ANSI_CHARSET));
  cyrillic.Draw(5, 5, "\xC0");
  latin.Draw(5, 5, "\xC0");
  plain.Draw(5, 5, "A");
  EXPECT_TRUE(SamePixels(cyrillic.Bmp, plain.Bmp));
  EXPECT_FALSE(SamePixels(latin.Bmp, plain.Bmp));
  EXPECT_LT(InkOf(latin.Bmp).Top, InkOf(plain.Bmp).Top);  // the accent
}

// A page of text drawn through one context: words again and again in several fonts and colours,
// over plain and mixed backgrounds, overlapping each other, cut by clips and the bitmap's edges,
// with and without a window origin.
void DrawWordsPage(HDC dc) {
  auto text = [&](int x, int y, const std::string& s) { TextOut(dc, x, y, s.data(), static_cast<int>(s.size())); };
  const std::string words = "the reader opens the set and the reader follows the links of the set";
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, clBlack);
  SelectObject(dc, Font("Arial", 13));
  for (int y = 0; y < 40; y += 14) text(3, y, words);
  text(430, 2, words);  // cut by the right edge, a pixel further each row
  text(431, 16, words);
  text(432, 30, words);
  SetTextColor(dc, RGB(0, 0, 200));
  text(3, 44, words);
  dc->FillSolidRect(TRect{0, 60, 500, 80}, RGB(255, 255, 160));  // a band of another colour
  text(3, 62, words);
  dc->FillSolidRect(TRect{120, 60, 121, 80}, clRed);  // and a line through it
  text(3, 66, words);
  SelectObject(dc, Font("Times New Roman", 22, fsItalic));  // italic ink reaches the next word
  SetTextColor(dc, clBlack);
  text(2, 82, "ff fff ff fj ff fff ff fj");
  text(2, 84, "ff fff ff fj ff fff ff fj");  // over its own ink
  const int tight[] = {9, 9, 9, 4, 9, 9, 9, 4, 9, 9, 9};
  ExtTextOut(dc, 300, 82, 0, nullptr, "the the the", 11, tight);
  SelectObject(dc, Font("Courier New", 40, fsBold));
  SetTextColor(dc, RGB(0, 128, 0));
  text(-12, 108, "set set set");       // cut by the left edge
  text(200, 130, "set set set");        // and by the bottom
  SelectObject(dc, Font("Arial", 8));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(200, 220, 255));
  text(350, 110, "the set the set the set");
  SetBkMode(dc, TRANSPARENT);
  const TRect clip{20, 112, 90, 122};  // cuts words through
  SelectObject(dc, Font("Arial", 13));
  SetTextColor(dc, clBlack);
  ExtTextOut(dc, 3, 110, ETO_CLIPPED, &clip, words.data(), static_cast<int>(words.size()), nullptr);
  SetWindowOrgEx(dc, 5, -3, nullptr);
  text(3, 120, words);
  text(3, 123, words);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  dc->FillSolidRect(TRect{0, 147, 180, 148}, clRed);  // a line across the lower rows of words
  text(3, 138, "the reader opens the set");             // kept over white above it
}

TEST(TextPaint, WordsDrawnAgainGiveThePixelsOfDrawingThemAnew) {
  // Copying words drawn before must give exactly the pixels of blending their glyphs again.
  for (int round = 0; round < 3; ++round) {  // words are kept once drawn twice
    TBitmap warm(500, 150);
    DrawWordsPage(&warm.DC());
  }
  TBitmap copied(500, 150), drawn(500, 150);
  DrawWordsPage(&copied.DC());
  SetCopyDrawnWords(false);
  DrawWordsPage(&drawn.DC());
  SetCopyDrawnWords(true);
  for (int y = 0; y < 150; ++y)
    ASSERT_EQ(0, std::memcmp(copied.RowPixels(y), drawn.RowPixels(y), 500 * sizeof(uint32_t))) << "row " << y;
}

TEST(TextPaint, WordsHoldingAnyByteAreDrawnAsWithoutCopying) {
  // Each byte inside a word: some have no glyph in the font, which leaves the word to be drawn.
  auto page = [](TBitmap& bitmap) {
    HDC dc = &bitmap.DC();
    SelectObject(dc, Font("Arial", 13));
    SetBkMode(dc, TRANSPARENT);
    for (int pass = 0; pass < 2; ++pass)  // a word is kept once a context draws it twice
      for (int b = 1; b < 256; ++b) {
        const std::string word = std::string("ab") + static_cast<char>(b) + "cd";
        TextOut(dc, 4 + (b % 16) * 40, 2 + (b / 16) * 16, word.data(), static_cast<int>(word.size()));
      }
  };
  TBitmap copied(660, 260), drawn(660, 260);
  page(copied);
  SetCopyDrawnWords(false);
  page(drawn);
  SetCopyDrawnWords(true);
  for (int y = 0; y < 260; ++y)
    ASSERT_EQ(0, std::memcmp(copied.RowPixels(y), drawn.RowPixels(y), 660 * sizeof(uint32_t))) << "row " << y;
}

TEST(TextPaint, ControlCharactersPaintNothing) {
  TextSurface t(Font("Arial", 16));
  t.Draw(5, 5, std::string("\x01\x08\x09\x0A\x7F", 5));
  EXPECT_TRUE(InkOf(t.Bmp).Empty());
}

}  // namespace
