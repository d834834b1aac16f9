// Lists, rules and page breaks: how OL, UL, DIR, MENU, DL and their items are parsed and numbered,
// how they nest and indent, the rule of HR with its attributes on screen and in a copy, and PAGE.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "engine/HorzLine.h"
#include "engine/HtmlBlocks.h"
#include "engine/SelText.h"
#include "engine/StyleTypes.h"
#include "platform/Graphics.h"

namespace {

std::vector<TBlockLI*> Items(const Doc& d) { return SectionsOf<TBlockLI>(d); }

// The markers of the items, "disc", "circle", "square" or "none" for bullets, the marker text for
// numbers, "-" for the items of definition lists.
std::string Markers(const Doc& d) {
  std::string out;
  for (TBlockLI* item : Items(d)) {
    if (!out.empty()) out += ' ';
    if (item->ListKind == TBlockLI::DefinitionList) {
      out += "-";
      continue;
    }
    switch (item->ListStyle) {
      case ListDisc:
        out += "disc";
        break;
      case ListCircle:
        out += "circle";
        break;
      case ListSquare:
        out += "square";
        break;
      case ListNone:
        out += "none";
        break;
      default:
        out += TBlockLI::MarkerText(item->ListStyle, item->ItemNumber);
        break;
    }
  }
  return out;
}

template <class T>
T* First(const Doc& d) {
  std::vector<T*> all = SectionsOf<T>(d);
  return all.empty() ? nullptr : all.front();
}

// A document parsed, laid out and painted on a white bitmap.
struct Page {
  Doc D;
  TBitmap Bitmap{500, 400};
  int Height = 0;
  int MaxWidth = 0;

  explicit Page(const std::string& html, int width = 400) {
    D.Parse(html);
    int curs = 0;
    Height = D.Root->LayOutAll(Canvas(), 0, width, 400, MaxWidth, curs);
    Canvas().Brush().SetColor(clWhite);
    Canvas().FillRect(Rect(0, 0, 500, 400));
    D.Root->PaintAll(Canvas(), Rect(0, 0, 500, 400), 6000, 0, 0, 0, 0);
  }
  TCanvas& Canvas() { return Bitmap.Canvas(); }
  TColor PixelAt(int x, int y) { return Canvas().Pixels(x, y); }
  // Pixels of the row that are not white, from x0 to x1 (exclusive).
  int InkInRow(int y, int x0, int x1) {
    int n = 0;
    for (int x = x0; x < x1; ++x) n += PixelAt(x, y) != clWhite;
    return n;
  }
  int InkIn(const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y) n += InkInRow(y, r.Left, r.Right);
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Parsing lists

TEST(Lists, StructureOfListsAndItems) {
  struct Case {
    const char* Html;
    const char* Dump;
  } cases[] = {
      {"<ul><li>a<li>b</ul>after", "ul[li[\"a\"] li[\"b\"]] \"after\""},
      {"<ul><li>a<ul><li>b</ul>c</ul>", "ul[li[\"a\" ul[li[\"b\"]] \"c\"]]"},
      {"<ol><li>x<p>para<li>y</ol>", "ol[li[\"x\" p[\"para\"]] li[\"y\"]]"},
      {"<dl><dt>T<dd>D</dl>", "dl[dt[\"T\"] dd[\"D\"]]"},
      {"<dir><li>d</dir><menu><li>m</menu>", "dir[li[\"d\"]] menu[li[\"m\"]]"},
      // Text directly inside a list lands in no item.
      {"<ul>text<li>x</ul>", "ul[\"text\" li[\"x\"]]"},
      {"<ul></ul>x", "ul[] \"x\""},
      {"<ol></ul>x", "ol[] \"x\""},
      // An end tag of another list inside a list is skipped.
      {"<ol><li>a</ul><li>b</ol>", "ol[li[\"a\"] li[\"b\"]]"},
      // An item outside any list ends at a paragraph.
      {"<li>x<p>y", "li[\"x\"] p[\"y\"]"},
      {"<dd>def", "dd[\"def\"]"},
      {"<blockquote><p>q</blockquote>r", "blockquote[p[\"q\"]] \"r\""},
      {"<address></address>after", "address[] \"after\""},
      {"<ul><li><div>in</div>out</ul>", "ul[li[div[\"in\"] \"out\"]]"},
      {"<ul><li>a<h2>head</h2>b</ul>", "ul[li[\"a\" h2[\"head\"] \"b\"]]"},
      {"<ul><li>a<hr>b</ul>", "ul[li[\"a\"] hr[rule] \"b\"]"},
      {"<ul><li>a<pre>p</pre>b</ul>", "ul[li[\"a\"] pre[\"p\"] \"b\"]"},
      {"<ul><li>a", "ul[li[\"a\"]]"},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(BodyDump(d), c.Dump) << c.Html;
  }
}

TEST(Lists, NumbersAndBullets) {
  struct Case {
    const char* Html;
    const char* Markers;
  } cases[] = {
      {"<ol><li>a<li>b<li>c</ol>", "1. 2. 3."},
      {"<ol start=5 type=a><li>x<li>y</ol>", "e. f."},
      {"<ol type=A start=26><li>x<li>y</ol>", "Z. AA."},
      {"<ol type=I><li>x<li>y<li>z</ol>", "I. II. III."},
      {"<ol type=i start=1999><li>x</ol>", "mcmxcix."},
      {"<ol type=1 start=10><li>x</ol>", "10."},
      {"<ol type=disc><li>x</ol>", "1."},
      {"<ol type=\"\"><li>x</ol>", "1."},
      {"<ol start=0><li>x<li>y</ol>", "0. 1."},
      {"<ol start=-4><li>x</ol>", "1."},
      {"<ol start=0 type=i><li>x</ol>", "0."},
      // The number never wraps round past the largest one.
      {"<ol start=2147483647><li>x<li>y</ol>", "2147483647. 2147483647."},
      {"<ul><li>a<ul><li>b<ul><li>c<ul><li>d</ul></ul></ul></ul>", "disc circle square disc"},
      {"<ul plain><li>x</ul>", "none"},
      {"<ul plain><li>x<ul><li>y</ul></ul>", "none circle"},
      {"<dir><li>d</dir><menu><li>m</menu>", "disc disc"},
      // Every item counts, DT and DD included.
      {"<dl><dt>T<dd>D</dl>", "- -"},
      {"<ol><li>a<ol><li>b<li>c</ol><li>d</ol>", "1. 1. 2. 2."},
      // An empty list does not raise the level.
      {"<ul></ul><ul><li>x</ul>", "disc"},
      {"<ul><li style=\"list-style-type: square\">x</ul>", "square"},
      {"<ol><li style=\"list-style-type: none\">x</ol>", "none"},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(Markers(d), c.Markers) << c.Html;
  }

  Doc dl;
  dl.Parse("<dl><dt>T<dd>D</dl><li>loose");
  auto items = Items(dl);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->ItemNumber, 1);
  EXPECT_EQ(items[1]->ItemNumber, 2);
  EXPECT_EQ(items[2]->ListKind, TBlockLI::NoList);
  EXPECT_EQ(items[2]->ItemNumber, 1);
  EXPECT_EQ(ListLevel, 0);
}

TEST(Lists, OnlyNumberedAndBulletedListsIndent) {
  Doc d;
  d.Parse("<ol><li>o</ol><ul><li>u</ul><dir><li>d</dir><menu><li>m</menu><dl><dd>x</dl><blockquote>q</blockquote>");
  std::vector<bool> indents;
  for (TSectionBase* s : *d.Body()->ContentCell) indents.push_back(dynamic_cast<TBlock*>(s)->ListIndent);
  EXPECT_EQ(indents, (std::vector<bool>{true, true, true, true, false, false}));
}

TEST(Lists, EntriesOfAListEndWithIt) {
  // Whatever ends the list, its style stops there; the entries of the enclosing blocks stay.
  for (const char* html : {"<ul><li>a</ul>b", "<div><ul><li>a</div>b", "<ol></ul>b",
                           "<div style=\"color: green\"><ul><li>a</div>b"}) {
    Doc d;
    d.Parse(std::string("<style>ul { color: red } li { font-style: italic }</style>") + html);
    EXPECT_NE(DrawColor(FontAt(d, "b").Color()), 0x0000FF) << html;
    EXPECT_FALSE(FontAt(d, "b").Style() & fsItalic) << html;
  }
  Doc d;
  d.Parse("<div style=\"color: green\"><p>x<ul><li>a</ul>c</div>");
  EXPECT_EQ(DrawColor(FontAt(d, "c").Color()), 0x008000);
}

TEST(Lists, DeepListsAreCapped) {
  for (const char* open : {"<ul><li>", "<ol><li>", "<dl><dd>", "<ul>"}) {
    // Twice as many levels as the cap allows.
    std::string html;
    for (int i = 0; i < 2 * MaxBlockNesting; ++i) html += std::string(open) + "x";
    Doc d;
    d.Parse(html);
    const int depth = LastChildDepth(d);
    EXPECT_LE(depth, MaxBlockNesting) << open;
    EXPECT_GE(depth, MaxBlockNesting - 2) << open;
    EXPECT_EQ(ListLevel, 0);
    // The deepest text is still in the document, and the document lays out.
    TBitmap bitmap(100, 100);
    int maxWidth = 0, curs = 0;
    d.Root->LayOutAll(bitmap.Canvas(), 0, 800, 400, maxWidth, curs);
    EXPECT_GE(curs, 2 * MaxBlockNesting) << open;
  }
}

// ---------------------------------------------------------------------------------------------
// Laying out and painting lists

TEST(Lists, NestedListsIndentAndShowTheirMarkers) {
  Page page("<ul><li>one<ul><li>two</ul></ul><ol><li>first<li>second</ol>");
  auto items = Items(page.D);
  ASSERT_EQ(items.size(), 4u);
  // Each level of a numbered or bulleted list takes 35 pixels; the body's margin is 10.
  EXPECT_EQ(items[0]->ContentLeft, 10 + ListIndentPixels);
  EXPECT_EQ(items[1]->ContentLeft, 10 + 2 * ListIndentPixels);
  EXPECT_EQ(items[2]->ContentLeft, 10 + ListIndentPixels);
  for (TBlockLI* item : items) EXPECT_GT(item->FirstLineBaseline, 0);
  EXPECT_LT(items[0]->FirstLineBaseline, items[1]->FirstLineBaseline);
  // The markers stand left of the content box, on the first line's baseline.
  for (TBlockLI* item : items) {
    const int base = item->FirstLineBaseline;
    const int x = item->ContentLeft;
    EXPECT_GT(page.InkIn(Rect(x - 35, base - 12, x - 1, base + 3)), 0) << x << "," << base;
  }
  // DIR and MENU indent as UL; a definition list does not, and draws no marker.
  Page other("<dir><li>d</dir><menu><li>m</menu><dl><dt>term<dd>definition</dl>");
  auto more = Items(other.D);
  ASSERT_EQ(more.size(), 4u);
  EXPECT_EQ(more[0]->ContentLeft, 10 + ListIndentPixels);
  EXPECT_EQ(more[1]->ContentLeft, 10 + ListIndentPixels);
  EXPECT_EQ(more[2]->ContentLeft, 10);
  EXPECT_GT(more[3]->ContentLeft, 10);  // the definition keeps its own margin
  EXPECT_EQ(other.InkIn(Rect(0, more[2]->YValue, 10, more[2]->YValue + 15)), 0);
  EXPECT_GT(more[3]->YValue, more[2]->YValue);
  // A disc is filled, a circle is not.
  const int discX = items[0]->ContentLeft - 13, discY = items[0]->FirstLineBaseline - 4;
  EXPECT_NE(page.PixelAt(discX, discY), clWhite);
  const int circleX = items[1]->ContentLeft - 13, circleY = items[1]->FirstLineBaseline - 4;
  EXPECT_EQ(page.PixelAt(circleX, circleY), clWhite);
}

// ---------------------------------------------------------------------------------------------
// Rules

TEST(Rules, AttributesOfTheRule) {
  struct Case {
    const char* Html;
    int Size;
    uint8_t Align;
    bool NoShade;
    TColor Color;
  } cases[] = {
      {"<hr>", 2, 2, false, clNone},
      {"<hr size=20>", 20, 2, false, clNone},
      {"<hr size=25>", 2, 2, false, clNone},
      {"<hr size=0>", 2, 2, false, clNone},
      {"<hr size=1 align=left>", 1, 1, false, clNone},
      {"<hr align=RIGHT>", 2, 3, false, clNone},
      {"<hr align=rightmost>", 2, 2, false, clNone},
      {"<hr noshade>", 2, 2, true, clNone},
      {"<hr color=red>", 2, 2, false, clRed},
      {"<hr color=\"#0000ff\">", 2, 2, false, clBlue},
      // A bare hexadecimal number is no colour here.
      {"<hr color=ff0000>", 2, 2, false, clNone},
      {"<hr style=\"color: lime\">", 2, 2, false, clLime},
      {"<hr style=\"text-align: right\">", 2, 3, false, clNone},
      {"<hr align=right style=\"text-align: left\">", 2, 1, false, clNone},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    auto* rule = First<THorzLine>(d);
    auto* block = First<THRBlock>(d);
    ASSERT_TRUE(rule && block) << c.Html;
    EXPECT_EQ(rule->RuleSize, c.Size) << c.Html;
    EXPECT_EQ(rule->RuleAlign, c.Align) << c.Html;
    EXPECT_EQ(block->RuleAlign, c.Align) << c.Html;
    EXPECT_EQ(block->Rule, rule) << c.Html;
    EXPECT_EQ(rule->NoShade, c.NoShade) << c.Html;
    if (c.Color == clNone)
      EXPECT_EQ(rule->RuleColor, clNone) << c.Html;
    else
      EXPECT_EQ(ColorToRGB(rule->RuleColor), ColorToRGB(c.Color)) << c.Html;
  }
}

TEST(Rules, WidthAndPlacement) {
  // The body's content box is 380 pixels wide from X 10.
  struct Case {
    const char* Html;
    int X;
    int Width;
    int Height;
  } cases[] = {
      {"<hr>", 10, 380, 2},
      {"<hr width=100>", 10 + 140, 100, 2},
      {"<hr width=100 align=left>", 10, 100, 2},
      {"<hr width=100 align=right>", 10 + 280, 100, 2},
      {"<hr width=50%>", 10 + 95, 190, 2},
      {"<hr width=150%>", 10, 380, 2},
      {"<hr width=0 size=7>", 10, 380, 7},
      {"<hr width=1000>", 10, 380, 2},
      {"<hr style=\"width: 60px; height: 9px\" width=100 size=3>", 10 + 160, 60, 9},
      {"<hr style=\"height: auto\" size=4>", 10, 380, 4},
  };
  for (const Case& c : cases) {
    Page page(c.Html);
    auto* rule = First<THorzLine>(page.D);
    ASSERT_TRUE(rule) << c.Html;
    EXPECT_EQ(rule->RuleX, c.X) << c.Html;
    EXPECT_EQ(rule->RuleWidth, c.Width) << c.Html;
    EXPECT_EQ(rule->SectionHeight, c.Height) << c.Html;
    EXPECT_EQ(rule->RuleSize, c.Height) << c.Html;
  }
}

TEST(Rules, EndsBesideARightFloat) {
  Page page("<div style=\"float: right; width: 100px; height: 50px\"></div><hr>");
  auto* rule = First<THorzLine>(page.D);
  ASSERT_TRUE(rule);
  EXPECT_EQ(rule->RuleX, 10);
  EXPECT_EQ(rule->RuleX + rule->RuleWidth, 290);
}

TEST(Rules, ShadedSolidAndOutlinedLooks) {
  const int32_t shadow = ColorToRGB(clBtnShadow);
  {
    // Engraved: the shadow on the top and left, silver on the right and bottom of a white page.
    Page page("<hr size=6>");
    auto* rule = First<THorzLine>(page.D);
    const int y = rule->YValue, left = 10, right = 389;
    EXPECT_EQ(ColorToRGB(page.PixelAt(100, y)), shadow);
    EXPECT_EQ(ColorToRGB(page.PixelAt(left, y + 3)), shadow);
    EXPECT_EQ(page.PixelAt(100, y + 5), clSilver);
    EXPECT_EQ(page.PixelAt(right, y + 3), clSilver);
    EXPECT_EQ(page.PixelAt(100, y + 3), clWhite);  // hollow inside
    EXPECT_EQ(page.PixelAt(right + 1, y + 3), clWhite);
  }
  {
    Page page("<hr size=6 noshade>");
    const int y = First<THorzLine>(page.D)->YValue;
    EXPECT_EQ(page.PixelAt(100, y), clBlack);
    EXPECT_EQ(page.PixelAt(100, y + 5), clBlack);
    EXPECT_EQ(page.PixelAt(100, y + 3), clWhite);
  }
  {
    Page page("<hr size=6 color=red width=100>");
    const int y = First<THorzLine>(page.D)->YValue;
    EXPECT_EQ(page.PixelAt(200, y + 3), clRed);
    EXPECT_EQ(page.PixelAt(150, y), clRed);
    EXPECT_EQ(page.PixelAt(249, y + 5), clRed);
    EXPECT_EQ(page.PixelAt(250, y + 3), clWhite);
    EXPECT_EQ(page.PixelAt(149, y + 3), clWhite);
    EXPECT_EQ(page.PixelAt(200, y + 6), clWhite);
  }
}

TEST(Rules, PrintedOnlyOnTheirPage) {
  // On paper the engraved rule is light, and a rule below a page break waits for the next page.
  Doc d;
  d.Parse("<hr size=4>text<page><hr size=4>");
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*d.Root);
  copy->Printing = true;
  TBitmap bitmap(400, 300);
  TCanvas& canvas = bitmap.Canvas();
  int maxWidth = 0, curs = 0;
  copy->LayOutAll(canvas, 0, 400, 300, maxWidth, curs);
  std::vector<THorzLine*> rules = SectionsOf<THorzLine>(*copy);
  ASSERT_EQ(rules.size(), 2u);
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, 400, 300));
  copy->PaintAll(canvas, Rect(0, 0, 400, 300), 400, 0, 0, 0, 0);
  EXPECT_EQ(canvas.Pixels(100, rules[0]->YValue + 3), clSilver);
  EXPECT_EQ(canvas.Pixels(100, rules[1]->YValue), clWhite);
  EXPECT_EQ(canvas.Pixels(100, rules[1]->YValue + 3), clWhite);
  EXPECT_LE(copy->PageBottom, rules[1]->YValue);
}

TEST(Rules, ARuleInACopiedSelectionIsAnEmptyLine) {
  Page page("<p>above<hr><p>below");
  TSectionList& root = *page.D.Root;
  root.SelB = 0;
  root.SelE = 1000;
  char buffer[200] = {};
  SelTextBuf collector(buffer, sizeof buffer);
  root.ClipCollector = &collector;
  root.CopySelection();
  root.ClipCollector = nullptr;
  collector.Finish();
  EXPECT_EQ(std::string(buffer), "above\r\n\r\nbelow\r\n");
}

// ---------------------------------------------------------------------------------------------
// Page breaks

TEST(PageBreaks, TakeNoRoomAndEndThePrintedPage) {
  Doc d;
  d.Parse("a<page>b<p>c<page>");
  EXPECT_EQ(BodyDump(d), "\"a\" page \"b\" p[\"c\" page]");

  TBitmap bitmap(400, 300);
  int maxWidth = 0, curs = 0;
  d.Root->LayOutAll(bitmap.Canvas(), 0, 400, 300, maxWidth, curs);
  std::vector<TPage*> pages = SectionsOf<TPage>(d);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->SectionHeight, 0);
  auto sections = Sections(d);
  EXPECT_EQ(pages[0]->YValue, sections[1]->YValue);  // "b" starts where the break stands

  // On screen a break does nothing.
  d.Root->PaintAll(bitmap.Canvas(), Rect(0, 0, 400, 300), 400, 0, 0, 0, 0);
  EXPECT_EQ(d.Root->PageBottom, 300);

  // On a printing copy the page ends at the first break below the page's top.
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*d.Root);
  copy->Printing = true;
  copy->LayOutAll(bitmap.Canvas(), 0, 400, 300, maxWidth, curs);
  std::vector<TPage*> copied;
  CollectOf(*copy, copied);
  ASSERT_EQ(copied.size(), 2u);
  const int first = copied[0]->YValue;
  ASSERT_GT(first, TPage::TopSlack);
  copy->PaintAll(bitmap.Canvas(), Rect(0, 0, 400, 300), 400, 0, 0, 0, 0);
  EXPECT_EQ(copy->PageBottom, first);

  // The next page starts at that break: it does not end that page again.
  copy->YOff = first;
  copy->PaintAll(bitmap.Canvas(), Rect(0, 0, 400, 300), 400, 0, 0, 0, 0);
  EXPECT_EQ(copy->PageBottom, copied[1]->YValue);
  copy->YOff = copied[1]->YValue - TPage::TopSlack;
  copy->PaintAll(bitmap.Canvas(), Rect(0, 0, 400, 300), 400, 0, 0, 0, 0);
  EXPECT_EQ(copy->PageBottom, copy->YOff + 300);
}

}  // namespace
