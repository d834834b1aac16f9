// Tests of the raster device context and the canvas: the GDI pixel rules of lines and shapes,
// clipping and window origin, canvas state selection, device capabilities and bitmaps.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace {

// A row of characters for the pixels of y from x0 to x1 (exclusive): '#' black, 'r' red, '.' white.
std::string Row(TCanvas& c, int y, int x0, int x1) {
  // Pixels takes logical coordinates, so the window origin must be back at 0,0 for x and y to mean
  // bitmap positions. Any other colour gives '?', and so does a point off the bitmap, where Pixels
  // answers CLR_INVALID.
  std::string s;
  for (int x = x0; x < x1; ++x) {
    TColor p = c.Pixels(x, y);
    s += p == clBlack ? '#' : p == clRed ? 'r' : p == clWhite ? '.' : '?';
  }
  return s;
}

std::string Column(TCanvas& c, int x, int y0, int y1) {
  std::string s;
  for (int y = y0; y < y1; ++y) {
    TColor p = c.Pixels(x, y);
    s += p == clBlack ? '#' : p == clRed ? 'r' : p == clWhite ? '.' : '?';
  }
  return s;
}

// Scans the w by h area from 0,0. Given the full bitmap size, an exact count also catches stray
// pixels that checks of single points would miss.
int CountColor(TCanvas& c, int w, int h, TColor color) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.Pixels(x, y) == color) ++n;
  return n;
}

// Each level, upright, diagonal and sloped line is drawn in both directions, since the pixel left
// out depends on which end is the target.
TEST(Lines, LeaveOutTheEndPixel) {
  struct Case {
    TPoint From, To;
  } cases[] = {
      {{2, 5}, {10, 5}}, {{10, 5}, {2, 5}}, {{5, 2}, {5, 12}}, {{5, 12}, {5, 2}},
      {{2, 2}, {9, 9}},  {{9, 9}, {2, 2}},  {{2, 3}, {14, 7}}, {{14, 7}, {2, 3}},
  };
  for (const Case& c : cases) {
    TBitmap bmp(20, 20);
    TCanvas& cv = bmp.Canvas();
    cv.MoveTo(c.From.X, c.From.Y);
    cv.LineTo(c.To.X, c.To.Y);
    SCOPED_TRACE(std::to_string(c.From.X) + "," + std::to_string(c.From.Y) + " -> " +
                 std::to_string(c.To.X) + "," + std::to_string(c.To.Y));
    EXPECT_EQ(cv.Pixels(c.From.X, c.From.Y), clBlack);
    EXPECT_EQ(cv.Pixels(c.To.X, c.To.Y), clWhite);
    // A line paints one pixel per step along its longer axis, counting the start but not the end:
    // 2,3 to 14,7 has distances 12 and 4, so 12 pixels are black.
    int steps = std::max(std::abs(c.To.X - c.From.X), std::abs(c.To.Y - c.From.Y));
    EXPECT_EQ(CountColor(cv, 20, 20, clBlack), steps);
    // The pen still moves onto the unpainted end point, which lets the next LineTo paint it as its
    // own start.
    EXPECT_EQ(cv.PenPos(), c.To);
  }
}

TEST(Lines, ConsecutiveLinesJoinWithoutGapsOrOverlap) {
  TBitmap bmp(20, 20);
  TCanvas& cv = bmp.Canvas();
  cv.MoveTo(2, 2);
  cv.LineTo(12, 2);
  cv.LineTo(12, 8);
  cv.LineTo(2, 8);
  cv.LineTo(2, 2);
  // The first side paints x 2 to 11 and the second starts by painting 12, so the row shows 11
  // black pixels without a gap.
  EXPECT_EQ(Row(cv, 2, 0, 14), "..###########.");
  EXPECT_EQ(Column(cv, 12, 0, 10), "..#######.");
  // The sides add up to 32 pixels. A corner missed or counted twice would change the sum.
  EXPECT_EQ(CountColor(cv, 20, 20, clBlack), 2 * 10 + 2 * 6);

  TBitmap poly(20, 20);
  const TPoint points[] = {{2, 2}, {12, 2}, {12, 8}};
  poly.Canvas().Polyline(points, 3);
  EXPECT_EQ(poly.Canvas().Pixels(12, 8), clWhite);  // the last point is left out
  EXPECT_EQ(poly.Canvas().Pixels(12, 7), clBlack);
  // The two segments give 10 + 6 pixels, the shared corner 12,2 being counted once, with the
  // second.
  EXPECT_EQ(CountColor(poly.Canvas(), 20, 20, clBlack), 16);
}

TEST(Lines, SolidLevelAndUprightLinesKeepTheirPixelsUnderClipAndOrigin) {
  TBitmap bmp(20, 20);
  TCanvas& cv = bmp.Canvas();
  // The right edge of the clip is exclusive, so columns 4 to 14 can be painted, 11 in all.
  IntersectClipRect(cv.Handle(), 4, 0, 15, 20);
  cv.MoveTo(0, 5);
  cv.LineTo(18, 5);
  cv.MoveTo(18, 7);
  cv.LineTo(0, 7);
  cv.MoveTo(10, 18);
  cv.LineTo(10, 0);
  cv.MoveTo(12, -5);
  cv.LineTo(12, 25);
  EXPECT_EQ(Row(cv, 5, 0, 20), "....###########.....");
  EXPECT_EQ(Row(cv, 7, 0, 20), "....###########.....");
  // Drawn upwards from 18 to 0, the line paints 18 down to 1: row 0 is the end left out and row 19
  // lies before the start.
  EXPECT_EQ(Column(cv, 10, 0, 20), ".##################.");
  EXPECT_EQ(Column(cv, 12, 0, 20), std::string(20, '#'));
  EXPECT_EQ(Column(cv, 16, 0, 20), std::string(20, '.'));

  TBitmap shifted(10, 10);
  HDC dc = &shifted.DC();
  // With this origin logical 103,52 is device 3,2. The line to 108 therefore paints device columns
  // 3 to 7.
  SetWindowOrgEx(dc, 100, 50, nullptr);
  shifted.Canvas().MoveTo(103, 52);
  shifted.Canvas().LineTo(108, 52);
  shifted.Canvas().MoveTo(101, 59);
  shifted.Canvas().LineTo(101, 54);
  // Row and Column read through the same origin, so it must be reset before they can address the
  // bitmap from 0,0.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  EXPECT_EQ(Row(shifted.Canvas(), 2, 0, 10), "...#####..");
  EXPECT_EQ(Column(shifted.Canvas(), 1, 0, 10), ".....#####");
}

TEST(Lines, PenStylesAndColours) {
  TBitmap bmp(60, 10);
  TCanvas& cv = bmp.Canvas();
  cv.Pen().SetStyle(psDot);
  cv.MoveTo(0, 1);
  cv.LineTo(12, 1);
  // The dots are three pixels on and three off, starting with the pen down at x 0. Position 12 is
  // the end point and stays white in any case.
  EXPECT_EQ(Row(cv, 1, 0, 13), "###...###....");
  cv.Pen().SetStyle(psClear);
  cv.MoveTo(0, 3);
  cv.LineTo(30, 3);
  EXPECT_EQ(Row(cv, 3, 0, 30), std::string(30, '.'));
  cv.Pen().SetStyle(psSolid);
  cv.Pen().SetColor(clRed);
  cv.MoveTo(0, 5);
  cv.LineTo(4, 5);
  EXPECT_EQ(Row(cv, 5, 0, 5), "rrrr.");
}

TEST(Shapes, RectangleCoversLeftToRightLessOne) {
  TBitmap bmp(12, 10);
  TCanvas& cv = bmp.Canvas();
  cv.Brush().SetColor(clRed);
  cv.Rectangle(2, 2, 8, 6);
  EXPECT_EQ(Row(cv, 1, 0, 10), "..........");
  EXPECT_EQ(Row(cv, 2, 0, 10), "..######..");
  // The right and bottom edges are exclusive: 2 to 8 covers columns 2 to 7, with the outline on 2
  // and 7 and the brush between them.
  EXPECT_EQ(Row(cv, 3, 0, 10), "..#rrrr#..");
  EXPECT_EQ(Row(cv, 5, 0, 10), "..######..");
  EXPECT_EQ(Row(cv, 6, 0, 10), "..........");

  TBitmap hollow(12, 10);
  hollow.Canvas().Brush().SetStyle(bsClear);
  hollow.Canvas().Rectangle(2, 2, 8, 6);
  EXPECT_EQ(Row(hollow.Canvas(), 3, 0, 10), "..#....#..");

  TBitmap filled(12, 10);
  filled.Canvas().Pen().SetStyle(psClear);
  filled.Canvas().Brush().SetColor(clRed);
  // Without an outline the fill reaches the places the pen would have taken, so row 2 is red over
  // all six columns.
  filled.Canvas().Rectangle(TRect{2, 2, 8, 6});
  EXPECT_EQ(Row(filled.Canvas(), 2, 0, 10), "..rrrrrr..");
  EXPECT_EQ(Row(filled.Canvas(), 6, 0, 10), "..........");
}

TEST(Shapes, InsideFramePenStaysInsideTheRectangle) {
  TBitmap bmp(14, 14);
  TCanvas& cv = bmp.Canvas();
  // A two pixel outline lies wholly within columns 2 to 9 here, leaving columns 4 to 7 for the
  // fill. Rows 1 and 10 show that nothing spills over.
  cv.Pen().SetStyle(psInsideFrame);
  cv.Pen().SetWidth(2);
  cv.Brush().SetColor(clRed);
  cv.Rectangle(2, 2, 10, 10);
  EXPECT_EQ(Row(cv, 1, 0, 12), "............");
  EXPECT_EQ(Row(cv, 2, 0, 12), "..########..");
  EXPECT_EQ(Row(cv, 3, 0, 12), "..########..");
  EXPECT_EQ(Row(cv, 4, 0, 12), "..##rrrr##..");
  EXPECT_EQ(Row(cv, 9, 0, 12), "..########..");
  EXPECT_EQ(Row(cv, 10, 0, 12), "............");
}

TEST(Shapes, FillRectUsesTheBrushOnly) {
  TBitmap bmp(10, 10);
  TCanvas& cv = bmp.Canvas();
  cv.Pen().SetColor(clBlack);
  cv.Brush().SetColor(clRed);
  cv.FillRect(TRect{1, 1, 5, 4});
  EXPECT_EQ(Row(cv, 1, 0, 6), ".rrrr.");
  EXPECT_EQ(Row(cv, 3, 0, 6), ".rrrr.");
  EXPECT_EQ(Row(cv, 4, 0, 6), "......");
  cv.Brush().SetStyle(bsClear);
  cv.FillRect(TRect{6, 6, 9, 9});
  // The first fill covers 4 by 3 pixels. The count staying at 12 shows that the clear brush added
  // nothing.
  EXPECT_EQ(CountColor(cv, 10, 10, clRed), 12);
  EXPECT_EQ(CountColor(cv, 10, 10, clBlack), 0);
}

TEST(Shapes, EllipseAndPolygonStayInTheirBounds) {
  TBitmap bmp(30, 30);
  TCanvas& cv = bmp.Canvas();
  cv.Brush().SetColor(clRed);
  // The bounds are exclusive on the right and bottom, so the outline touches columns 5 and 24 and
  // rows 5 and 14, and the pixels just beyond stay white.
  cv.Ellipse(5, 5, 25, 15);
  EXPECT_EQ(cv.Pixels(15, 10), clRed);
  EXPECT_EQ(cv.Pixels(5, 10), clBlack);
  EXPECT_EQ(cv.Pixels(24, 10), clBlack);
  EXPECT_EQ(cv.Pixels(15, 5), clBlack);
  EXPECT_EQ(cv.Pixels(15, 14), clBlack);
  EXPECT_EQ(Column(cv, 15, 15, 16), ".");
  EXPECT_EQ(Row(cv, 10, 25, 26), ".");
  EXPECT_EQ(cv.Pixels(5, 5), clWhite);  // corners are outside

  TBitmap tri(30, 30);
  const TPoint points[] = {{2, 2}, {20, 2}, {2, 20}};
  tri.Canvas().Brush().SetColor(clRed);
  tri.Canvas().Polygon(points, 3);
  EXPECT_EQ(tri.Canvas().Pixels(5, 5), clRed);
  EXPECT_EQ(tri.Canvas().Pixels(2, 2), clBlack);
  EXPECT_EQ(tri.Canvas().Pixels(20, 2), clBlack);  // the outline is closed
  // The slanted side runs where x + y is 22. The point 18,18 has the sum 36 and is outside, while
  // 5,5 with 10 is inside.
  EXPECT_EQ(tri.Canvas().Pixels(18, 18), clWhite);
}

TEST(Shapes, FarOutsideCoordinatesDrawOnlyWhatShows) {
  // The value fits in a 32-bit int, but the distance from -big to big is 4000000000 and does not,
  // so sizes and differences need a wider type or earlier clipping.
  const int big = 2000000000;
  TBitmap bmp(20, 20);
  TCanvas& cv = bmp.Canvas();
  cv.MoveTo(-big, -big);
  cv.LineTo(big, big);  // the diagonal through the bitmap
  for (int i = 0; i < 20; ++i) EXPECT_EQ(cv.Pixels(i, i), clBlack) << i;
  EXPECT_EQ(CountColor(cv, 20, 20, clBlack), 20);
  // The dashed line has no expectation of its own. It must finish in reasonable time, which
  // stepping through four billion pixels would not.
  cv.Pen().SetStyle(psDash);
  cv.MoveTo(big, 3);
  cv.LineTo(-big, 3);
  cv.Pen().SetStyle(psSolid);
  cv.Pen().SetWidth(3);
  cv.MoveTo(-big, 10);
  cv.LineTo(big, 10);
  EXPECT_EQ(cv.Pixels(15, 10), clBlack);

  cv.Pen().SetWidth(1);
  cv.Brush().SetColor(clRed);
  cv.Rectangle(-big, -big, big, big);  // its outline lies outside: only the fill shows
  EXPECT_EQ(CountColor(cv, 20, 20, clRed), 400);
  cv.Ellipse(-big, -big, big, big);
  EXPECT_EQ(cv.Pixels(10, 10), clRed);
  const TPoint tri[] = {{-big, -big}, {big, -big}, {-big, big}};
  // Black differs from the red left by the shapes before. The point 0,0 lies exactly on the
  // triangle's slanted side, where x + y is 0.
  cv.Brush().SetColor(clBlack);
  cv.Polygon(tri, 3);
  EXPECT_EQ(cv.Pixels(0, 0), clBlack);
  // Neither text reaches the bitmap. The calls check that extreme positions and a long string are
  // handled without failing.
  cv.TextOut(big, big, "far away");
  cv.TextOut(-big, 5, std::string(1000, 'W'));
  // Device 0,0 now has the logical position -big,-big, so the clip box must come back as -big to
  // -big + 20 without overflowing.
  SetWindowOrgEx(cv.Handle(), -big, -big, nullptr);
  cv.FillRect(TRect{-big, -big, -big + 5, -big + 5});
  EXPECT_EQ(cv.ClipRect(), (TRect{-big, -big, -big + 20, -big + 20}));
}

TEST(Clipping, ClipRectAndWindowOrigin) {
  TBitmap bmp(20, 20);
  HDC dc = &bmp.DC();
  TCanvas& cv = bmp.Canvas();
  EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 20, 20}));

  // The returned level is handed to RestoreDC below, which undoes both clip changes at once.
  int saved = SaveDC(dc);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 10, 10), SIMPLEREGION);
  cv.Brush().SetColor(clRed);
  cv.FillRect(TRect{0, 0, 20, 20});
  EXPECT_EQ(CountColor(cv, 20, 20, clRed), 25);
  EXPECT_EQ(cv.ClipRect(), (TRect{5, 5, 10, 10}));
  // Clips intersect with the one in force: 5 to 10 and 12 to 15 share nothing, so the region is
  // empty and the next fill leaves the 25 red pixels as they were.
  EXPECT_EQ(IntersectClipRect(dc, 12, 12, 15, 15), NULLREGION);
  cv.FillRect(TRect{0, 0, 20, 20});
  EXPECT_EQ(CountColor(cv, 20, 20, clRed), 25);
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(cv.ClipRect(), (TRect{0, 0, 20, 20}));
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing left to restore

  // Logical = device + origin: the clip box and the drawing follow the origin.
  TBitmap shifted(20, 20);
  HDC sdc = &shifted.DC();
  // Starts at a value other than the expected 0,0, so the check shows that the call really wrote
  // the old origin.
  TPoint old{1, 1};
  SetWindowOrgEx(sdc, 100, 50, &old);
  EXPECT_EQ(old, (TPoint{0, 0}));
  shifted.Canvas().Brush().SetColor(clRed);
  shifted.Canvas().FillRect(TRect{100, 50, 102, 52});
  EXPECT_EQ(shifted.Canvas().Pixels(100, 50), clRed);
  SetWindowOrgEx(sdc, 0, 0, nullptr);
  EXPECT_EQ(shifted.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(shifted.Canvas().Pixels(2, 2), clWhite);
  SetWindowOrgEx(sdc, 100, 50, nullptr);
  EXPECT_EQ(shifted.Canvas().ClipRect(), (TRect{100, 50, 120, 70}));
}

TEST(CanvasText, BrushDecidesTheBackgroundAndFontTheColour) {
  TBitmap bmp(120, 30);
  TCanvas& cv = bmp.Canvas();
  cv.Font().SetName("Arial");
  cv.Font().SetSize(12);
  cv.Font().SetColor(clRed);
  cv.Brush().SetColor(clBlack);
  cv.TextOut(2, 2, "I");
  int w = cv.TextWidth("I");
  EXPECT_EQ(cv.Pixels(2, 2), clBlack);  // the cell's corner is background
  EXPECT_EQ(cv.TextHeight("I"), cv.TextExtent("xyz").cy);
  // TextOut moves the pen to the right end of the text and keeps its y.
  EXPECT_EQ(cv.PenPos(), (TPoint{2 + w, 2}));
  // The glyph is antialiased over the black background: its ink is red and nothing else.
  bool red = false, other = false;
  for (int y = 2; y < 2 + cv.TextHeight("I"); ++y)
    for (int x = 2; x < 2 + w; ++x) {
      TColor p = cv.Pixels(x, y);
      red = red || GetRValue(p) > 128;
      // Blending red over black changes the red channel alone. Any green or blue would mean
      // another background or coloured glyph edges.
      other = other || GetGValue(p) != 0 || GetBValue(p) != 0;
    }
  EXPECT_TRUE(red);
  EXPECT_FALSE(other);

  // A clear brush leaves the cell unpainted, so its corner keeps the bitmap's white.
  cv.Brush().SetStyle(bsClear);
  cv.TextOut(60, 2, "I");
  EXPECT_EQ(cv.Pixels(60, 2), clWhite);
}

TEST(CanvasText, DirectDcSettingsHoldUntilTheCanvasChanges) {
  TBitmap bmp(120, 30);
  TCanvas& cv = bmp.Canvas();
  cv.Brush().SetColor(clRed);
  cv.TextOut(0, 0, "a");  // selects the canvas's objects
  // This has to follow a TextOut. Before it the red brush is still waiting to be selected, and
  // selecting it would set the background mode again.
  SetBkMode(cv.Handle(), TRANSPARENT);
  cv.TextOut(40, 0, "a");
  EXPECT_EQ(cv.Pixels(40, 0), clWhite);
  cv.Brush().SetColor(clBlack);  // a changed brush is selected again, with its mode
  cv.TextOut(80, 0, "a");
  EXPECT_EQ(cv.Pixels(80, 0), clBlack);
}

TEST(CanvasText, TextRectClipsAndFillsTheRectangle) {
  TBitmap bmp(100, 30);
  TCanvas& cv = bmp.Canvas();
  cv.Font().SetSize(14);
  cv.Brush().SetColor(clRed);
  TRect r{10, 5, 20, 25};
  // The text starts at x 0, left of the rectangle, and runs past its right edge, so both sides
  // have to be clipped. Columns 9 and 20 are the nearest ones outside.
  cv.TextRect(r, 0, 5, "WWWWWWWWWW");
  EXPECT_EQ(cv.Pixels(9, 10), clWhite);
  EXPECT_EQ(cv.Pixels(20, 10), clWhite);
  EXPECT_EQ(cv.Pixels(10, 24), clRed);  // below the text, inside the rectangle
  EXPECT_EQ(cv.Pixels(19, 24), clRed);
  EXPECT_EQ(cv.Pixels(15, 25), clWhite);
}

TEST(Colors, SystemAndPaletteRelativeColoursDrawAsRgb) {
  TBitmap bmp(10, 10);
  TCanvas& cv = bmp.Canvas();
  struct Case {
    TColor Given;
    TColor Drawn;
  } cases[] = {
      {clBtnFace, 0xC0C0C0},
      {clBtnShadow, 0x808080},
      {clWindow, 0xFFFFFF},
      {clWindowText, 0x000000},
      {0x2000000 | 0x123456, 0x123456},
      {0x00336699, 0x00336699},
  };
  for (const Case& c : cases) {
    cv.Brush().SetColor(c.Given);
    cv.FillRect(TRect{0, 0, 10, 10});
    EXPECT_EQ(cv.Pixels(5, 5), c.Drawn) << std::hex << c.Given;
  }
  EXPECT_EQ(cv.Pixels(10, 0), CLR_INVALID);
  EXPECT_EQ(cv.Pixels(-1, 0), CLR_INVALID);
}

TEST(Device, CapabilitiesOfScreenAndBitmaps) {
  HDC screen = GetScreenDC();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetScreenDC(), screen);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(screen, NUMCOLORS), -1);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  TBitmap bmp(33, 44);
  EXPECT_EQ(GetDeviceCaps(&bmp.DC(), HORZRES), 33);
  EXPECT_EQ(GetDeviceCaps(&bmp.DC(), VERTRES), 44);
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);

  // The colour depth is shared: the bitmap made before the change reports 8 bits as well.
  SetScreenColorBits(8);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(&bmp.DC(), BITSPIXEL), 8);
  // An unsupported depth falls back to 24 and does not keep the 8 set before.
  SetScreenColorBits(7);
  EXPECT_EQ(ScreenColorBits(), 24);
  // The setting outlives the test, so it is put back for those that follow.
  SetScreenColorBits(24);
}

TEST(Device, SelectObjectAnswersThePreviousFont) {
  TBitmap bmp(1, 1);
  HDC dc = &bmp.DC();
  HFONT a = CreateFontHandle("Arial", 12, 0, ANSI_CHARSET);
  // A new DC starts with the stock font, so that is the first answer. Selecting it again returns
  // the created font.
  EXPECT_EQ(SelectObject(dc, a), GetStockFont());
  EXPECT_EQ(SelectObject(dc, GetStockFont()), a);
  EXPECT_EQ(SetTextColor(dc, clRed), clBlack);
  EXPECT_EQ(GetTextColor(dc), clRed);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 99), 0);  // an unknown mode is refused
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_LEFT | TA_TOP);
}

TEST(Bitmaps, SizeKeepsPixelsAndNewOnesAreWhite) {
  TBitmap bmp;
  EXPECT_TRUE(bmp.Empty());
  bmp.Canvas().FillRect(TRect{0, 0, 5, 5});  // drawing on an empty bitmap does nothing
  bmp.SetSize(4, 3);
  EXPECT_EQ(bmp.Width(), 4);
  EXPECT_EQ(bmp.Height(), 3);
  EXPECT_EQ(CountColor(bmp.Canvas(), 4, 3, clWhite), 12);
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(TRect{0, 0, 4, 3});
  bmp.SetSize(6, 5);
  // The 12 old pixels stay red and the 18 added ones are white, although the canvas brush is red
  // at the time.
  EXPECT_EQ(CountColor(bmp.Canvas(), 6, 5, clRed), 12);
  EXPECT_EQ(CountColor(bmp.Canvas(), 6, 5, clWhite), 18);
  bmp.SetSize(-3, 5);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_THROW(bmp.SetSize(100000, 100000), EOutOfResources);
}

TEST(Bitmaps, SaveToPng) {
  TBitmap bmp(8, 8);
  bmp.Canvas().Brush().SetColor(clRed);
  bmp.Canvas().FillRect(TRect{0, 0, 4, 4});
  std::string path = ::testing::TempDir() + "vandrel_canvas_test.png";
  ASSERT_TRUE(bmp.SaveToPNG(path));
  std::ifstream in(path, std::ios::binary);
  // Zeroed so that a failed read compares as a mismatch and not as leftover bytes.
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, so the comparison begins at
  // the second byte.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
  // A folder that does not exist and an empty bitmap are both reported by the result, not by an
  // exception.
  EXPECT_FALSE(bmp.SaveToPNG("/nonexistent-folder/x.png"));
  EXPECT_FALSE(TBitmap().SaveToPNG(path));
}

}  // namespace
