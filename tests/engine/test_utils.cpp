// The engine's shared tools: owning lists, URL-to-path decoding in its POSIX form, trimming, memory
// blocks and the frame and wrapped-text painters.
#include <gtest/gtest.h>

#include <vector>

#include "engine/HtmlSections.h"
#include "engine/HtmlUtils.h"

namespace {
struct Tracked {
  explicit Tracked(std::vector<int>& log, int id) : Log(log), Id(id) {}
  ~Tracked() { Log.push_back(Id); }
  std::vector<int>& Log;
  int Id;
};
}  // namespace

TEST(FreeList, ClearAndDestroyFreeInIndexOrderDeleteDoesNot) {
  std::vector<int> log;
  auto* kept = new Tracked(log, 9);
  {
    TFreeList<Tracked> list;
    list.Add(new Tracked(log, 1));
    list.Add(kept);
    list.Add(new Tracked(log, 2));
    list.Delete(1);
    EXPECT_TRUE(log.empty());
    list.Clear();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    list.Add(new Tracked(log, 3));
    list.Add(new Tracked(log, 4));
  }
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
  delete kept;
}

TEST(UrlToDosPath, DecodesEscapesAndDropsFileScheme) {
  struct Case { const char* in; const char* want; } cases[] = {
      {"file:///home/a%20b.htm", "/home/a b.htm"},
      {"FILE://x/y", "x/y"},
      {"a%41.htm", "aA.htm"},
      {"dir\\a%41.htm", "dir\\aA.htm"},  // no slash: backslashes kept
      {"%41b", "%41b"},                  // escape in the first position stops decoding
      {"a%4", "a%4"},
      {"a%", "a%"},
      {"x%zz1%41", "x%zz1%41"},          // decoding ends at the first invalid escape
      {"x%2541", "xA"},                  // an escaped percent sign is decoded again
      {"a|b/c", "a|b/c"},
      {"docs/file://x", "docs/file://x"},  // only a leading scheme is removed
  };
  for (auto c : cases) EXPECT_EQ(UrlToDosPath(c.in), c.want) << c.in;
}

TEST(QualifyDosPath, ServerRootGoesInFrontOfRootedPaths) {
  EXPECT_EQ(QualifyDosPath("\\docs\\a.htm", "/srv/site"), "/srv/site/docs/a.htm");
  EXPECT_EQ(QualifyDosPath("/docs/a.htm", "/srv/site/"), "/srv/site/docs/a.htm");
  EXPECT_EQ(QualifyDosPath("//host/share", "/srv/site"), "//host/share");
  EXPECT_EQ(QualifyDosPath("\\\\host\\share", "/srv/site"), "\\\\host\\share");
  EXPECT_EQ(QualifyDosPath("file:///docs/a.htm", "/srv/site"), "/docs/a.htm");
  EXPECT_EQ(QualifyDosPath("docs/a.htm", "/srv/site"), "docs/a.htm");
  EXPECT_EQ(QualifyDosPath("/docs/a.htm", ""), "/docs/a.htm");
  EXPECT_EQ(QualifyDosPath("/", "/srv"), "/srv/");
}

TEST(TrimBlanks, RemovesControlsAndBlanksAtBothEnds) {
  EXPECT_EQ(TrimBlanks("\x01\t a b \x1f"), "a b");
  EXPECT_EQ(TrimBlanks(" \t\r\n\x01"), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST(AllocBlock, LargeBlocksAreMarkedGlobal) {
  AllocRec* small = AllocBlock(65279);
  AllocRec* large = AllocBlock(65280);
  EXPECT_FALSE(small->Global);
  EXPECT_TRUE(large->Global);
  EXPECT_EQ(large->ASize, 65280u);
  large->Ptr[65279] = 1;
  FreeBlock(small);
  FreeBlock(large);
}

namespace {
int CountNonWhite(TBitmap& bmp, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (ColorToRGB(bmp.Canvas().Pixels(x, y)) != 0xFFFFFF) ++n;
  return n;
}
}  // namespace

TEST(DrawBevelRect, ClampsTallBoxesAndPicksColours) {
  TBitmap bmp;
  bmp.SetSize(40, 40);
  TSectionList root;
  root.Background = clWhite;
  DrawBevelRect(&root, bmp.Canvas(), 5, 2, 30, 30, true);
  // Light background: a raised rectangle has silver left and top sides, shadow right and bottom.
  EXPECT_EQ(ColorToRGB(bmp.Canvas().Pixels(5, 10)), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(bmp.Canvas().Pixels(10, 2)), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(bmp.Canvas().Pixels(30, 10)), 0x808080);
  EXPECT_EQ(ColorToRGB(bmp.Canvas().Pixels(10, 30)), 0x808080);

  // A box far taller than the window is drawn from 200 pixels above it to 3000 below it: its top
  // and bottom sides show there (the window origin puts Y -210 at the bitmap's top).
  TBitmap tall;
  tall.SetSize(40, 3220);
  tall.Canvas().Brush().SetColor(clWhite);
  tall.Canvas().FillRect(Rect(0, 0, 40, 3220));
  SetWindowOrgEx(tall.Canvas().Handle(), 0, -210, nullptr);
  DrawBevelRect(&root, tall.Canvas(), 5, -5000, 30, 5000, true);
  SetWindowOrgEx(tall.Canvas().Handle(), 0, 0, nullptr);
  EXPECT_EQ(ColorToRGB(tall.Canvas().Pixels(10, 10)), 0xC0C0C0);    // the top side at Y -200
  EXPECT_EQ(ColorToRGB(tall.Canvas().Pixels(10, 3210)), 0x808080);  // the bottom side at Y 3000
  EXPECT_EQ(ColorToRGB(tall.Canvas().Pixels(10, 3215)), 0xFFFFFF);

  TBitmap dark;
  dark.SetSize(20, 20);
  root.Background = clBlack;
  DrawBevelRect(&root, dark.Canvas(), 2, 2, 15, 15, false);
  EXPECT_EQ(ColorToRGB(dark.Canvas().Pixels(2, 8)), 0x808080);
  EXPECT_EQ(ColorToRGB(dark.Canvas().Pixels(15, 8)), 0xFFFFFF);
}

TEST(DrawWrappedText, NothingWhenLowerThanOneLine) {
  TBitmap bmp;
  bmp.SetSize(100, 40);
  int line = bmp.Canvas().TextHeight("A");
  DrawWrappedText(bmp.Canvas(), 0, 0, 100, line - 1, "Some words here");
  EXPECT_EQ(CountNonWhite(bmp, 0, 0, 100, 40), 0);
  DrawWrappedText(bmp.Canvas(), 0, 0, 100, line, "Some");
  EXPECT_GT(CountNonWhite(bmp, 0, 0, 100, line), 0);
}

TEST(DrawWrappedText, WrapsWordsAndClipsToTheRectangle) {
  TBitmap bmp;
  bmp.SetSize(200, 100);
  TCanvas& c = bmp.Canvas();
  int line = c.TextHeight("A");
  int w = c.TextWidth("word word ");
  DrawWrappedText(c, 10, 10, 10 + w, 10 + 3 * line, "word word word word word word word word");
  EXPECT_GT(CountNonWhite(bmp, 10, 10, 10 + w, 10 + line), 0);
  EXPECT_GT(CountNonWhite(bmp, 10, 10 + 2 * line, 10 + w, 10 + 3 * line), 0);
  EXPECT_EQ(CountNonWhite(bmp, 0, 10 + 3 * line, 200, 100), 0);  // the rest does not fit
  EXPECT_EQ(CountNonWhite(bmp, 11 + w, 0, 200, 100), 0);
}
