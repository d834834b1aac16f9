// Preformatted text: PRE parsed line by line with its blanks, line ends and inline elements, the
// preformatted section's unwrapped layout, widths and clipped paint, and plain-text files.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "engine/HtmlBlocks.h"
#include "engine/PreFormated.h"
#include "engine/SelText.h"
#include "platform/Graphics.h"

namespace {

// Feeds short HTML sources, and at the end a list of plain strings, to the parser and checks the
// TPreFormated sections that result. Parsing tests compare the text of those sections, or a dump
// of the element tree, with expected values. Layout tests first call LayOut on the same Doc,
// because line records, heights and positions are read only after it, and then paint or copy from
// the root section list. Each test builds its own Doc, so no state passes between tests.
std::vector<TPreFormated*> PreLines(const Doc& d) { return SectionsOf<TPreFormated>(d); }

std::vector<std::string> PreTexts(const Doc& d) {
  std::vector<std::string> out;
  for (TPreFormated* line : PreLines(d)) out.push_back(line->Text);
  return out;
}

// The widest extent comes back through maxWidth only when the caller passes a pointer. It can be
// larger than the given width, because preformatted lines do not wrap.
int LayOut(Doc& d, TCanvas& canvas, int width, int* maxWidth = nullptr) {
  int widest = 0, curs = 0;
  const int height = d.Root->LayOutAll(canvas, 0, width, 400, widest, curs);
  if (maxWidth) *maxWidth = widest;
  return height;
}

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Parsing PRE

TEST(PreParse, LinesKeepTheirBlanks) {
  // Each line end closes one section, and CR LF counts as a single end. Text that finishes with a
  // line end therefore leaves an empty last line, and one right after the opening tag leaves an
  // empty first line. A line end directly after BR adds nothing, so "a<br>\nb<br>c" gives three
  // lines, not four. A tab becomes one blank, and "<3" stays text because no tag name follows the
  // bracket.
  struct Case {
    const char* Html;
    Lines Texts;
  } cases[] = {
      {"<pre>a  b\n\tc</pre>", {"a  b", " c"}},
      {"<pre>\na</pre>", {"", "a"}},
      {"<pre>a\r\n\r\nb\r\n</pre>", {"a", "", "b", ""}},
      {"<pre>   lead</pre>", {"   lead"}},
      {"<pre>x < y</pre>", {"x < y"}},
      {"<pre>a<3 && b>2</pre>", {"a<3 && b>2"}},
      {"<pre>&lt;tag&gt; &amp;</pre>", {"<tag> &"}},
      {"<pre>a<br>\nb<br>c</pre>", {"a", "b", "c"}},
      {"<pre>a<tt>b</tt><h1>c</h1><table>d<nobr>e</pre>", {"abcde"}},
      {"<pre>a<!-- note -->b</pre>", {"ab"}},
      {"<pre>a<script>var x = '<b>';</script>b</pre>", {"ab"}},
      {"<pre>a<map name=m><area></map>b</pre>", {"ab"}},
      {"<pre>a</td>b", {"a"}},
      {"<pre>open to the end", {"open to the end"}},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(PreTexts(d), c.Texts) << c.Html;
  }
}

// In the dump, quotes hold text and brackets hold children. A new P or FORM closes the open one of
// its kind, closing a FORM also closes a P inside it, and PRE closes an open P or LI but stays
// inside the UL. An empty PRE still yields one empty line.
TEST(PreParse, Structure) {
  struct Case {
    const char* Html;
    const char* Dump;
  } cases[] = {
      {"<pre>a\nb</pre>after", "pre[\"a\" \"b\"] \"after\""},
      {"<pre><b>bold</b><p>more</pre>", "pre[\"bold\" p[\"more\"]]"},
      {"<pre><p>x</p>y</pre>", "pre[p[\"x\"] \"y\"]"},
      {"<pre>a<p>b<p>c</pre>", "pre[\"a\" p[\"b\"] p[\"c\"]]"},
      {"<pre>a<page>b</pre>", "pre[\"a\" page \"b\"]"},
      {"<pre>a<form>b</form>c</pre>", "pre[\"a\" form[\"b\"] \"c\"]"},
      {"<pre>a<form>b<form>c</pre>", "pre[\"a\" form[\"b\"] form[\"c\"]]"},
      {"<pre>a<form>b<p>c</form>d</pre>", "pre[\"a\" form[\"b\" p[\"c\"]] \"d\"]"},
      {"<p>x<pre>y</pre>", "p[\"x\"] pre[\"y\"]"},
      {"<ul><li>a<pre>p</pre></ul>", "ul[li[\"a\"] pre[\"p\"]]"},
      {"a<pre></pre>b", "\"a\" pre[\"\"] \"b\""},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(BodyDump(d), c.Dump) << c.Html;
  }
}

// However long the source line is, it must end as one section with its full length. For 450
// characters the last index, 449, maps to source position 454.
TEST(PreParse, LongLinesArriveInPiecesAndStayWhole) {
  for (int length : {450, 30000}) {
    Doc d;
    d.Parse("<pre>" + std::string(static_cast<size_t>(length), 'x') + "</pre>");
    auto lines = PreLines(d);
    ASSERT_EQ(lines.size(), 1u) << length;
    EXPECT_EQ(lines[0]->Len, length);
    // Every character keeps its source position (the text starts after "<pre>").
    EXPECT_EQ(lines[0]->ToSourcePos(length - 1), 5 + length - 1);
  }
}

TEST(PreParse, FontsAndLinksInside) {
  Doc d;
  d.Parse("<pre>plain <b>bold</b> <i>it</i> <a href=\"x.htm\">link</a> after</pre>");
  auto lines = PreLines(d);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Text, "plain bold it link after");
  EXPECT_TRUE(FontAt(d, "bold").Style() & fsBold);
  EXPECT_FALSE(FontAt(d, "plain").Style() & fsBold);
  EXPECT_TRUE(FontAt(d, "it").Style() & fsItalic);
  EXPECT_EQ(RunAt(d, "link")->LinkUrl(), "x.htm");
  // The address must stop at the closing tag, or text after a link would be clickable too.
  EXPECT_EQ(RunAt(d, "after")->LinkUrl(), "");
  EXPECT_EQ(FontAt(d, "plain").Name(), "Liberation Mono");
  // FONT sizes inside PRE come from the preformatted table.
  Doc f;
  f.Parse("<pre><font size=7>big</font></pre>");
  EXPECT_EQ(FontAt(f, "big").Size(), 30);
}

TEST(PreParse, StyleEndsWithTheElement) {
  // An end tag inside PRE that closes an element opened before it does not leave PRE's style on.
  for (const char* html : {"<pre>x</pre>z", "<b><pre>x</b>y</pre>z", "<pre><i>x</pre>z", "<font size=7><pre>x</font>y</pre>z"}) {
    Doc d;
    d.Parse(html);
    EXPECT_NE(FontAt(d, "z").Name(), "Liberation Mono") << html;
    EXPECT_FALSE(FontAt(d, "z").Style() & fsItalic) << html;
  }
  Doc d;
  // The end tag of B closes an element opened outside PRE, so y is already plain while PRE is
  // still open, and z must not become bold again when PRE ends.
  d.Parse("<b><pre>x</b>y</pre>z");
  EXPECT_FALSE(FontAt(d, "y").Style() & fsBold);
  EXPECT_FALSE(FontAt(d, "z").Style() & fsBold);
}

TEST(PreParse, AnAnchorKeepsItsEmptyLine) {
  Doc d;
  d.Parse("<pre><a name=top><p>text</pre>");
  int index = -1;
  // The name is written in small letters in the source but found in capitals.
  ASSERT_TRUE(d.Root->IDNameList->Find("TOP", index));
  auto* target = dynamic_cast<TSectionBase*>(d.Root->IDNameList->Objects(index));
  auto sections = Sections(d);
  // Comparing pointers with the document's live sections shows that the name still leads to a
  // section that is kept, even though the line before the P holds no text.
  EXPECT_NE(std::find(sections.begin(), sections.end(), target), sections.end());
}

TEST(PreParse, BadInputEndsQuietly) {
  // These inputs leave elements open, break off inside a tag or entity, or close things that were
  // never opened. Parsing and the layout after it must both finish without an exception.
  const char* inputs[] = {
      "<pre>", "<pre><", "<pre>&", "<pre><p><form><p></form></p>", "<pre></form></p></a></font>",
      "<pre><b><b><b><i><font size=+9>", "<pre><map><b><i>", "<pre><script>", "<pre>\x1a tail",
  };
  for (const char* html : inputs) {
    Doc d;
    EXPECT_NO_THROW(d.Parse(html)) << html;
    TBitmap bitmap(200, 100);
    EXPECT_NO_THROW(LayOut(d, bitmap.Canvas(), 200)) << html;
  }
  std::string deep = "<pre>";
  // None of the 5000 elements is closed, so the parser has to carry that nesting to the end of the
  // input and still give the text the bold font.
  for (int i = 0; i < 5000; ++i) deep += "<b>";
  deep += "x";
  Doc d;
  d.Parse(deep);
  EXPECT_TRUE(FontAt(d, "x").Style() & fsBold);
}

// ---------------------------------------------------------------------------------------------
// Layout, widths and paint

TEST(PreLayout, ALongLineStaysOneLineAndIsClipped) {
  Doc d;
  d.Parse("<pre>" + std::string(500, 'm') + "</pre>");
  TBitmap bitmap(600, 200);
  TCanvas& canvas = bitmap.Canvas();
  int maxWidth = 0;
  LayOut(d, canvas, 300, &maxWidth);
  TPreFormated* line = PreLines(d).at(0);
  // The layout width is 300 and the text is over 3000 pixels wide, yet there is one line record
  // holding all 500 characters.
  ASSERT_EQ(line->Lines.size(), 1u);
  EXPECT_EQ(line->Lines[0].CharCount, 500);
  int minW = 0, maxW = 0;
  line->WidthRange(canvas, minW, maxW);
  EXPECT_EQ(maxW, line->TextRunWidth(canvas, 0, false, 500));
  EXPECT_GT(maxW, 3000);
  // The minimum is capped while the maximum stays the full text width, so one long line cannot
  // force a table column to its whole length.
  EXPECT_EQ(minW, TPreFormated::MaxMinWidth);
  EXPECT_GE(maxWidth, maxW);

  // The white fill comes first because inkAt counts every pixel that is not white as text.
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(Rect(0, 0, 600, 200));
  // The bitmap is 600 wide but the paint width is 300, which leaves room for unclipped text to
  // show up on the right.
  d.Root->PaintAll(canvas, Rect(0, 0, 600, 200), 300, 0, 0, 0, 0);
  auto inkAt = [&](int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = x0; x < x1; ++x) n += canvas.Pixels(x, y) != clWhite;
    return n;
  };
  EXPECT_GT(inkAt(10, 300), 0);
  EXPECT_EQ(inkAt(301, 600), 0);  // nothing past the cell's paint width
}

TEST(PreLayout, WidthsAndEmptyLines) {
  Doc d;
  d.Parse("<pre>short\n\nxx</pre>");
  TBitmap bitmap(400, 200);
  TCanvas& canvas = bitmap.Canvas();
  LayOut(d, canvas, 400);
  auto lines = PreLines(d);
  ASSERT_EQ(lines.size(), 3u);
  int minW = -1, maxW = -1;
  lines[0]->WidthRange(canvas, minW, maxW);
  // A line that cannot wrap needs its whole width, so below the cap the minimum equals the
  // maximum.
  EXPECT_EQ(minW, maxW);
  EXPECT_EQ(maxW, lines[0]->TextRunWidth(canvas, 0, false, 5));
  // The variables still hold the widths of the first line, so the zeros checked next must have
  // been written by this call.
  lines[1]->WidthRange(canvas, minW, maxW);
  EXPECT_EQ(minW, 0);
  EXPECT_EQ(maxW, 0);
  // An empty line is as many pixels high as its font has points; the lines follow one another.
  const int size = lines[1]->Fonts.First()->RunFont->Size();
  EXPECT_EQ(lines[1]->SectionHeight, size);
  EXPECT_EQ(lines[1]->YValue, lines[0]->YValue + lines[0]->SectionHeight);
  EXPECT_EQ(lines[2]->YValue, lines[1]->YValue + size);
  // A table column asks for no more than the capped minimum.
  Doc wide;
  wide.Parse("<pre>" + std::string(1000, 'w') + "</pre>");
  // This document has not been laid out: WidthRange measures the text by itself.
  PreLines(wide).at(0)->WidthRange(canvas, minW, maxW);
  EXPECT_EQ(minW, TPreFormated::MaxMinWidth);
}

TEST(PreLayout, CopyKeepsEveryLine) {
  Doc d;
  d.Parse("<p>x<pre>a  b\n\n  c</pre>y");
  TBitmap bitmap(400, 200);
  LayOut(d, bitmap.Canvas(), 400);
  TSectionList& root = *d.Root;
  // Copies the text between two cursor positions as a string. The collector lives on this
  // function's stack, so it is detached from the root before returning, otherwise the root would
  // keep a pointer to a dead object. The zeroed buffer holds 200 bytes, ample for the short text
  // here.
  auto copy = [&](int from, int to) {
    root.SelB = from;
    root.SelE = to;
    char buffer[200] = {};
    SelTextBuf collector(buffer, sizeof buffer);
    root.ClipCollector = &collector;
    root.CopySelection();
    root.ClipCollector = nullptr;
    collector.Finish();
    return std::string(buffer);
  };
  // The end position 1000 lies beyond the text, so the selection runs to the end. The empty line
  // adds its own line end, which gives two in a row after "a  b".
  EXPECT_EQ(copy(0, 1000), "x\r\na  b\r\n\r\n  c\r\ny\r\n");
  // A selection that starts at the line after an empty line leaves the empty line out.
  auto lines = PreLines(d);
  EXPECT_EQ(copy(lines[2]->StartCurs, 1000), "  c\r\ny\r\n");
}

TEST(PreLayout, StartsBelowAFloat) {
  Doc d;
  d.Parse("<div style=\"float: left; width: 50px; height: 40px\"></div><pre>code</pre>");
  TBitmap bitmap(400, 200);
  LayOut(d, bitmap.Canvas(), 400);
  TPreFormated* line = PreLines(d).at(0);
  ASSERT_FALSE(line->Lines.empty());
  // The section may begin beside the float and move its text down with leading line records that
  // hold no characters. Adding their heights gives the real top of the text: a section at 0 with
  // one empty record 40 high has its text at 40.
  int textTop = line->YValue;
  for (const LineRec& rec : line->Lines) {
    if (rec.CharCount > 0) break;
    textTop += rec.TextHeight;
  }
  EXPECT_GE(textTop, 40);
}

// ---------------------------------------------------------------------------------------------
// Plain text

TEST(PlainText, RendersLineForLine) {
  Doc d;
  TStringList lines;
  lines.Add("first  line");
  lines.Add("");
  lines.Add("        eight blanks");
  lines.Add("\ttab");
  lines.Add("<b>not markup</b> &amp;");
  ParseTextStrings(d.Root.get(), lines);
  // Five strings give six sections, since the last string is also ended and an empty line follows
  // it. Tags and entities stay as typed, while a tab becomes one blank as in PRE.
  EXPECT_EQ(PreTexts(d), (Lines{"first  line", "", "        eight blanks", " tab", "<b>not markup</b> &amp;", ""}));
  TBitmap bitmap(400, 300);
  LayOut(d, bitmap.Canvas(), 400);
  auto pre = PreLines(d);
  for (size_t i = 1; i < pre.size(); ++i) {
    // Each section must start exactly where the one before it ends, and the empty ones need a
    // height of their own or the following lines would move up.
    EXPECT_EQ(pre[i]->YValue, pre[i - 1]->YValue + pre[i - 1]->SectionHeight) << i;
    EXPECT_GT(pre[i]->SectionHeight, 0) << i;
  }
  // The indent is kept: eight blanks are eight character widths.
  EXPECT_EQ(pre[2]->TextRunWidth(bitmap.Canvas(), 0, false, 8), 8 * pre[2]->TextRunWidth(bitmap.Canvas(), 0, false, 1));
}

}  // namespace
