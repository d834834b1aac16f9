// Style property sets, value conversions, the default style sheet and the cascade, exercised on
// hand-built property stacks and style sheets.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "StyleTestSupport.h"
#include "engine/HtmlSections.h"
#include "engine/StyleBase.h"
#include "platform/SysUtils.h"

using P = PropertyIndex;

namespace {
// The flag that marks colours written as numbers. "#FFF" and "rgb(...)" come back with it set,
// while a named colour such as "white" comes back as plain 0xFFFFFF. Colours compare as whole
// integers, so an expected value must carry the flag exactly where the parser adds it.
constexpr TColor Bit = PaletteRelative;

// Gives null for a key the sheet does not hold, which lets a test prove that a rule is gone. The
// rule still belongs to the sheet: the pointer dies when its entry is deleted or the default sheet
// is loaded again.
TStyleRule* Rule(TStyleList& sheet, const std::string& key) {
  // Find fills this in, and it is read just when Find reports success, so it needs no starting
  // value.
  int at;
  return sheet.Find(key, at) ? sheet.RuleAt(at) : nullptr;
}

// Groups the tests that need open elements. The fixture supplies Sheet, ElementStack, Push and
// Pop. Push opens an element and runs the cascade on it at once, so rules must be in the sheet
// before the element they should style is pushed.
class StyleStack : public StyleStackFixture {};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Lengths, font sizes and numbers

TEST(StyleLengths, UnitsAndFallbacks) {
  // Relative decides how a bare number reads: "12" is 12 pixels without it, and with it a factor
  // of Base, so 12 * 20 = 240. Units do not depend on it.
  struct Case {
    const char* Text;
    bool Relative;
    // Base is what percentages are taken of (50% of 300 is 150), Em and Ex measure their own
    // units, and Def is returned for text that is no length. Absolute units follow 96 pixels to
    // the inch: 12pt is 12 * 96 / 72 = 16. An empty text or a lone "-" counts as the number 0, not
    // as a failure.
    int Base, Em, Ex, Def, Expected;
  } cases[] = {
      {"2em", false, 0, 16, 8, -1, 32},
      {"1.5ex", false, 0, 16, 7, -1, 10},  // 10.5 rounds to even
      {"12pt", false, 0, 0, 0, -1, 16},
      {"12", false, 20, 0, 0, -1, 12},
      {"12", true, 20, 0, 0, -1, 240},
      {"12abc", false, 0, 0, 0, -7, -7},
      {"5e2", false, 0, 0, 0, -1, 500},
      {"5e2px", false, 0, 0, 0, -7, -7},  // the unit is "e2px"
      {"1in", false, 0, 0, 0, -1, 96},
      {"2.54cm", false, 0, 0, 0, -1, 96},
      {"25.4mm", false, 0, 0, 0, -1, 96},
      {"1pc", false, 0, 0, 0, -1, 16},
      {"7px", false, 0, 0, 0, -1, 7},
      {"-3px", false, 0, 0, 0, -1, -3},
      {"2.5px", false, 0, 0, 0, -1, 2},
      {"3.5px", false, 0, 0, 0, -1, 4},
      {".5px", false, 0, 0, 0, -1, 0},
      {"50%", false, 300, 0, 0, -1, 150},
      {"auto", false, 0, 0, 0, -9, -9},
      {"", false, 10, 0, 0, -1, 0},
      {"-", false, 10, 0, 0, -1, 0},
      {"PX", false, 0, 0, 0, -9, -9},  // units are lower case
      // Document lengths are clamped to what a page can use (and never reach the markers).
      {"1e12", false, 0, 0, 0, -1, MaxLayoutLength},
      {"5E20px", false, 0, 0, 0, -1, MaxLayoutLength},
      {"-5E20px", false, 0, 0, 0, -1, -MaxLayoutLength},
      {"1E999px", false, 0, 0, 0, -1, MaxLayoutLength},
      {"99999999999999999999999%", false, 100, 0, 0, -1, MaxLayoutLength},
      {"-12348765px", false, 0, 0, 0, -1, -MaxLayoutLength},  // never read as the auto marker
      {"nanpx", false, 0, 0, 0, -9, -9},
  };
  // The text is attached to the message because a failing row would otherwise show two bare
  // numbers. EXPECT instead of ASSERT lets the remaining rows run.
  for (const Case& c : cases)
    EXPECT_EQ(LengthToPixels(c.Text, c.Relative, c.Base, c.Em, c.Ex, c.Def), c.Expected) << c.Text;
}

// The counterpart of LengthToPixels for fonts, with the result in points. A bare number is taken
// as pixels, so "12" gives 12 * 72 / 96 = 9. "2em" and "150%" scale the parent size 10 to 20 and
// 15, and "1ex" is half an em, 5. Unknown text such as "foo" gives 12, whereas empty text gives 0.
TEST(StyleLengths, FontSizesInPoints) {
  // This is a global that other tests can leave at another value. The expected keyword sizes below
  // hold for 12, so the test sets it itself and does not depend on the order of tests.
  DefaultPointSize = 12;
  struct Case {
    const char* Text;
    double Parent, Expected;
  } cases[] = {
      {"150%", 10, 15},   {"small", 10, 12},  {"medium", 10, 14.4}, {"12", 10, 9},      {"foo", 10, 12},
      {"2em", 10, 20},    {"1ex", 10, 5},     {"1in", 10, 72},      {"1pc", 10, 12},    {"16px", 10, 12},
      {"14pt", 10, 14},   {"2.54cm", 10, 72}, {"25.4mm", 10, 72},   {"smaller", 12, 9}, {"larger", 12, 15},
      {"xx-small", 0, 8}, {"x-small", 0, 10}, {"large", 0, 18},     {"x-large", 0, 24}, {"xx-large", 0, 36},
      {"", 10, 0},
  };
  // A tolerance is needed because sizes such as 14.4 or 2.54 cm have no exact binary form.
  for (const Case& c : cases) EXPECT_NEAR(FontSizeToPoints(c.Text, c.Parent), c.Expected, 1e-9) << c.Text;
  // Sizes stay finite whatever the text.
  EXPECT_TRUE(std::isfinite(FontSizeToPoints("1E308in", 10)));
  // Zero times infinity is not a number, so bounding the product alone would not help here. The
  // line above covers the other way out of range, where 1E308 times 72 overflows to infinity.
  EXPECT_TRUE(std::isfinite(FontSizeToPoints("0em", std::numeric_limits<double>::infinity())));
}

// An "e" after the digits is ambiguous, since it may start an exponent or a unit such as "em". The
// rows fix the choice: a small "e" is an exponent when nothing follows its digits, so "5e2" is 500
// but "5e2px" is 5 with unit "e2px". A capital "E" is an exponent before a unit too, so "5E3pt" is
// 5000 points.
TEST(StyleLengths, NumberAndUnitSplit) {
  struct Case {
    const char* Text;
    double Number;
    const char* Unit;
  } cases[] = {{"2em", 2, "em"},   {"1.5ex", 1.5, "ex"}, {"5e2", 500, ""}, {"5e2px", 5, "e2px"},
               {"  7px", 7, "px"}, {"-.5%", -0.5, "%"},  {"+3", 3, ""},    {"small", 0, "small"},
               {"5e", 5, "e"},     {"5E3pt", 5000, "pt"}};
  for (const Case& c : cases) {
    // Starts at a value that no row expects, so a number left unwritten shows up. For "small" the
    // split must store 0 itself.
    double n = -1;
    std::string unit;
    SplitNumberAndUnit(c.Text, n, unit);
    EXPECT_DOUBLE_EQ(n, c.Number) << c.Text;
    EXPECT_EQ(unit, c.Unit) << c.Text;
  }
}

// ---------------------------------------------------------------------------------------------
// Colours

TEST(StyleColors, NamesAndNotations) {
  // HashRequired forbids bare hexadecimal words: "ff0000" then fails, while "white" is still found
  // as a name. The odd rows record leniency that documents may rely on, such as blanks around a
  // name, short or overlong digit groups and text before "#".
  struct Case {
    const char* Text;
    bool HashRequired;
    bool Ok;
    // Red sits in the lowest byte and blue in the third, the reverse of the written order.
    // "#1234567" keeps 234567, so red is 23, green 45 and blue 67, which is stored as 0x674523. In
    // "rgb(10%, 20%, 30%)" the parts are 26, 51 and 76, or 1A, 33 and 4C, stored as 0x4C331A.
    TColor Expected;
  } cases[] = {
      {"#FFF", false, true, 0xFFFFFF | Bit},
      {"fff", false, true, 0xFFFFFF | Bit},
      {"#ffffff", false, true, 0xFFFFFF | Bit},
      {"white", false, true, 0xFFFFFF},
      {"  RED ", false, true, 0x0000FF},
      {"navy", false, true, 0x800000},
      {"aliceblue", false, true, 0xFFF8F0},
      {"lightgrey", false, true, 0xD3D3D3},
      {"darkslategray", false, true, 0x4F4F2F},
      {"yellowgreen", false, true, 0x32CD9A},
      {"transparent", false, true, clNone},
      {"#f00", false, true, 0x0000FF | Bit},
      {"#12", false, true, 0x221100 | Bit},       // doubled to 1122
      {"#1234567", false, true, 0x674523 | Bit},  // low 24 bits of a longer number
      {"x#00ff00", false, true, 0x00FF00 | Bit},  // text up to the last "#" is dropped
      {"#123456789", false, false, 0},            // more than 32 bits
      {"#xyz", false, false, 0},
      {"#", false, false, 0},
      {"", false, false, 0},
      {"ff0000", true, false, 0},
      {"white", true, true, 0xFFFFFF},
      {"lightgray", false, false, 0},
      {"rgb(100%,0,0)", false, true, 0x0000FF | Bit},
      {"rgb(300,-5,x)", false, true, 0x0000FF | Bit},
      {"rgb(10%, 20%, 30%)", false, true, 0x4C331A | Bit},  // 25.5 and 76.5 round to even
      {"rgb(1,2)", false, true, 0x020001 | Bit},            // a missing comma empties green
      {"rgb(99999999999999999999,0,0)", false, true, 0x0000FF | Bit},
      {"rgb 5", false, false, 0},
      {"rgbx", false, false, 0},
  };
  for (const Case& c : cases) {
    // Reset for each row, so a colour left from the row before cannot pass for this row's answer.
    TColor color = -1;
    EXPECT_EQ(ParseColor(c.Text, c.HashRequired, color), c.Ok) << c.Text;
    // For refused text the test checks the return value alone and makes no promise about what the
    // variable then holds.
    if (c.Ok) {
      EXPECT_EQ(color, c.Expected) << c.Text;
    }
  }
}

// Asks for the same text more than once, also with a different HashRequired. If answers are
// remembered between calls, the flag must be part of what is remembered: "fff" is accepted without
// the demand for "#" and refused with it. The second read of a hash colour and of a name must also
// keep its palette bit or the lack of it.
TEST(StyleColors, RepeatedReadsGiveTheSameAnswer) {
  TColor color;
  ASSERT_TRUE(ParseColor("fff", false, color));
  EXPECT_FALSE(ParseColor("fff", true, color));  // a bare word never reads as hexadecimal
  ASSERT_TRUE(ParseColor("#0000ff", true, color));
  EXPECT_TRUE(ParseColor("#0000ff", true, color));
  EXPECT_EQ(color, 0xFF0000 | Bit);
  ASSERT_TRUE(ParseColor("teal", true, color));
  EXPECT_TRUE(ParseColor("teal", true, color));
  EXPECT_EQ(color, 0x808000);
}

// ---------------------------------------------------------------------------------------------
// Box arrays

namespace {
// Takes the array from a new property set, so it starts as an element without box settings would.
// That is not the same as a value-initialised BoxProps, whose entries were never filled by
// CopyBoxProps; the float box test uses both.
BoxProps EmptyBox() {
  TProperties fresh;
  BoxProps v;
  fresh.CopyBoxProps(v);
  return v;
}
// BoxEntry turns a property index into a position in the box array. Going through it here and in
// Edge keeps the tests independent of the array's layout.
void SetBox(BoxProps& v, P index, PropValue value) { v[BoxEntry(index)] = std::move(value); }
int Edge(const BoxEdges& e, P index) { return e[BoxEntry(index)]; }
}  // namespace

// Follows a border from text to pixels. CopyBoxProps reduces the style to a number, 1 for "solid"
// and 0 for "none", and BoxEdgesInPixels gives a width where that number is not zero. A border
// with a style but no width gets BorderMediumPixels.
TEST(StyleBoxes, BordersNeedAStyle) {
  TProperties props;
  // Setting the shorthand also writes the four side styles, which is why the top side can be
  // checked although it was not named.
  props.SetPropertyByIndex(P::BorderStyle, "solid");
  BoxProps v;
  props.CopyBoxProps(v);
  EXPECT_EQ(v[BoxEntry(P::BorderTopStyle)], PropValue(1));
  BoxEdges e{};
  int autos = 0;
  BoxEdgesInPixels(v, 300, 200, 16, 8, autos, e);
  for (P side : {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth})
    EXPECT_EQ(Edge(e, side), BorderMediumPixels);

  TProperties none;
  none.SetPropertyByIndex(P::BorderStyle, "none");
  // "thick" would give 6 pixels on a drawn border. Here it must give 0, because the style "none"
  // outweighs any width.
  none.Props[P::BorderTopWidth] = "thick";
  none.CopyBoxProps(v);
  EXPECT_EQ(v[BoxEntry(P::BorderTopStyle)], PropValue(0));
  BoxEdgesInPixels(v, 300, 200, 16, 8, autos, e);
  EXPECT_EQ(Edge(e, P::BorderTopWidth), 0);

  // An unknown word such as "wide" falls back to the medium width of 4. "1em" gives 16 because the
  // call below passes 16 as the em size.
  struct Case {
    const char* Width;
    int Expected;
  } widths[] = {{"thin", 2}, {"medium", 4}, {"thick", 6}, {"3px", 3}, {"1em", 16}, {"wide", 4}};
  for (const Case& c : widths) {
    BoxProps b = EmptyBox();
    SetBox(b, P::BorderLeftStyle, 1);
    SetBox(b, P::BorderLeftWidth, c.Width);
    BoxEdgesInPixels(b, 300, 200, 16, 8, autos, e);
    EXPECT_EQ(Edge(e, P::BorderLeftWidth), c.Expected) << c.Width;
  }
}

// The box is resolved against a width of 300 and a height of 200. The right margin of 10% is
// therefore 30 and the height of 50% is 100. Unset entries resolve differently: width, top and
// left become PropAuto, while height, margins and padding become 0.
TEST(StyleBoxes, AutomaticValuesAndPercentages) {
  BoxProps v = EmptyBox();
  BoxEdges e{};
  // The count is written anew by each call and not added to. From -1 the first call gives 1 for
  // the unset width; the second gives 2 for the automatic width and left margin, not 3.
  int autos = -1;
  BoxEdgesInPixels(v, 300, 200, 16, 8, autos, e);
  EXPECT_EQ(autos, 1);  // an unset width is automatic
  EXPECT_EQ(Edge(e, P::Width), PropAuto);
  EXPECT_EQ(Edge(e, P::Top), PropAuto);
  EXPECT_EQ(Edge(e, P::Left), PropAuto);
  EXPECT_EQ(Edge(e, P::Height), 0);
  EXPECT_EQ(Edge(e, P::MarginLeft), 0);
  EXPECT_EQ(Edge(e, P::PaddingTop), 0);
  EXPECT_EQ(e[0], clNone);
  EXPECT_EQ(e[1], clNone);

  SetBox(v, P::Width, "auto");
  SetBox(v, P::MarginLeft, "auto");
  SetBox(v, P::MarginRight, "10%");
  SetBox(v, P::PaddingTop, "2em");
  SetBox(v, P::Height, "50%");
  SetBox(v, P::BackgroundColor, 0x123456);
  e[BoxEntry(P::MarginTop)] = 77;  // the vertical margins are not touched here
  BoxEdgesInPixels(v, 300, 200, 16, 8, autos, e);
  EXPECT_EQ(autos, 2);
  EXPECT_EQ(Edge(e, P::MarginLeft), PropAuto);
  EXPECT_EQ(Edge(e, P::MarginRight), 30);
  EXPECT_EQ(Edge(e, P::PaddingTop), 32);
  EXPECT_EQ(Edge(e, P::Height), 100);
  EXPECT_EQ(Edge(e, P::MarginTop), 77);
  EXPECT_EQ(e[0], 0x123456);

  // Both flags start as the opposite of what is expected, so the checks show that VerticalMargins
  // writes them. A margin of "auto" becomes 0 with the flag off. PropAutoSpacing becomes
  // AutoSpacingPixels with the flag on, which tells a default spacing from one the document gave.
  bool topAuto = true, bottomAuto = false;
  SetBox(v, P::MarginTop, "auto");
  SetBox(v, P::MarginBottom, PropAutoSpacing);
  VerticalMargins(v, 400, 16, 8, e, topAuto, bottomAuto);
  EXPECT_EQ(Edge(e, P::MarginTop), 0);
  EXPECT_FALSE(topAuto);
  EXPECT_EQ(Edge(e, P::MarginBottom), AutoSpacingPixels);
  EXPECT_TRUE(bottomAuto);
  SetBox(v, P::MarginTop, "25%");
  SetBox(v, P::MarginBottom, PropNotSet);
  // The 25% is taken of the 400 passed as the base, so the margin is 100. An unset margin is
  // plainly 0 here.
  VerticalMargins(v, 400, 16, 8, e, topAuto, bottomAuto);
  EXPECT_EQ(Edge(e, P::MarginTop), 100);
  EXPECT_EQ(Edge(e, P::MarginBottom), 0);
}

// Two conversions that keep more than pixels. PaddingInPixels returns a percentage as its
// negative, 10% as -10, and an unset side as -1, so a caller must not take a negative result for a
// length. FloatBoxInPixels leaves unset entries as PropNotSet, so a caller can tell them from 0
// and from PropAuto.
TEST(StyleBoxes, CellPaddingAndFloatBoxes) {
  BoxProps v = EmptyBox();
  SetBox(v, P::PaddingTop, "10%");
  SetBox(v, P::PaddingLeft, "5px");
  BoxEdges e{};
  PaddingInPixels(v, 16, 8, e);
  EXPECT_EQ(Edge(e, P::PaddingTop), -10);
  EXPECT_EQ(Edge(e, P::PaddingLeft), 5);
  EXPECT_EQ(Edge(e, P::PaddingRight), -1);

  SetBox(v, P::Width, "auto");
  SetBox(v, P::Height, "50%");
  SetBox(v, P::MarginLeft, "1em");
  FloatBoxInPixels(v, 200, 16, 8, e);
  EXPECT_EQ(Edge(e, P::Width), PropAuto);
  EXPECT_EQ(Edge(e, P::Height), 100);
  EXPECT_EQ(Edge(e, P::MarginLeft), 16);
  EXPECT_EQ(Edge(e, P::MarginTop), PropNotSet);
  // These entries were not filled from a property set, yet they must read as not set as well. The
  // edge array still holds PropAuto for the width from the call before, so the check also shows
  // that it is overwritten.
  BoxProps empty{};
  FloatBoxInPixels(empty, 200, 16, 8, e);
  EXPECT_EQ(Edge(e, P::Width), PropNotSet);
  EXPECT_EQ(Edge(e, P::MarginRight), PropNotSet);
}

// ---------------------------------------------------------------------------------------------
// Keyword accessors, addresses, placement, line height

TEST(StyleKeywords, Codes) {
  // A new set has no keywords yet. The getters with an out parameter return false for that and for
  // unknown words, leaving the choice to the caller; the others return a usable default, such as
  // PosStatic.
  TProperties p;
  AlignmentKind a;
  ClearKind c;
  EXPECT_FALSE(p.VerticalAlignOf(a));
  EXPECT_FALSE(p.FloatOf(a));
  EXPECT_FALSE(p.ClearOf(c));
  EXPECT_EQ(p.PositionOf(), PosStatic);
  EXPECT_EQ(p.VisibilityOf(), VisibilityVisible);
  EXPECT_EQ(p.ListStyleKind(), ListBlank);
  EXPECT_EQ(p.ZIndexOf(), 0);

  struct VCase {
    const char* Text;
    bool Ok;
    AlignmentKind Kind;
  } valign[] = {{"top", true, AlignTop},           {"text-top", true, AlignTop},  {"middle", true, AlignMiddle},
                {"baseline", true, AlignBaseline}, {"bottom", true, AlignBottom}, {"Top", false, AlignNone},
                {"sub", false, AlignNone}};
  // Matching is exact and respects case, so "Top" fails where "top" succeeds. "text-top" shares
  // the code of "top".
  for (const VCase& v : valign) {
    p.Props[P::VerticalAlign] = v.Text;
    a = AlignNone;
    EXPECT_EQ(p.VerticalAlignOf(a), v.Ok) << v.Text;
    if (v.Ok) {
      EXPECT_EQ(a, v.Kind) << v.Text;
    }
  }
  struct FCase {
    const char* Text;
    bool Ok;
    AlignmentKind Kind;
  } floats[] = {{"left", true, AlignLeft},
                {"right", true, AlignRight},
                {"none", true, AlignNone},
                {"both", false, AlignNone}};
  for (const FCase& f : floats) {
    p.Props[P::Float] = f.Text;
    // Starts at a value that no float row expects. The "none" row succeeds with AlignNone, and
    // this shows that the getter really wrote it.
    a = AlignTop;
    EXPECT_EQ(p.FloatOf(a), f.Ok) << f.Text;
    if (f.Ok) {
      EXPECT_EQ(a, f.Kind) << f.Text;
    }
  }
  struct CCase {
    const char* Text;
    bool Ok;
    ClearKind Kind;
  } clears[] = {{"left", true, ClearLeft},
                {"right", true, ClearRight},
                {"both", true, ClearBoth},
                {"none", true, ClearNone},
                {"all", false, ClearNone}};
  for (const CCase& k : clears) {
    p.Props[P::Clear] = k.Text;
    c = ClearBoth;
    EXPECT_EQ(p.ClearOf(c), k.Ok) << k.Text;
    if (k.Ok) {
      EXPECT_EQ(c, k.Kind) << k.Text;
    }
  }
  p.Props[P::Position] = "absolute";
  EXPECT_EQ(p.PositionOf(), PosAbsolute);
  p.Props[P::Position] = "relative";
  EXPECT_EQ(p.PositionOf(), PosRelative);
  // "fixed" is not supported as a placement of its own and reads as static.
  p.Props[P::Position] = "fixed";
  EXPECT_EQ(p.PositionOf(), PosStatic);
  // Visibility is stored as a number and not as text; 1 is what setting "hidden" stores.
  p.Props[P::Visibility] = PropValue(1);
  EXPECT_EQ(p.VisibilityOf(), VisibilityHidden);

  const char* lists[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                         "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  // The expected code is the word's position in the array, so the array must stay in the order of
  // the list style codes, from "blank" as 0 to "upper-roman" as 9.
  for (int i = 0; i < 10; ++i) {
    p.Props[P::ListStyleType] = lists[i];
    EXPECT_EQ(p.ListStyleKind(), i) << lists[i];
  }
  p.Props[P::ListStyleType] = "armenian";
  EXPECT_EQ(p.ListStyleKind(), ListBlank);

  // The index may be held as a number or as text. Text that is not a whole number counts as 0, so
  // "1.5" is not rounded. Values out of range are held to MaxZIndex on either side, and
  // 99999999999 would not even fit a 32-bit integer.
  struct ZCase {
    PropValue Value;
    int Expected;
  } zs[] = {{PropValue(3), 3},
            {PropValue("-2"), -2},
            {PropValue("auto"), 0},
            {PropValue("1.5"), 0},
            {PropValue("99999999999"), MaxZIndex},
            {PropValue(INT_MIN), -MaxZIndex}};
  for (const ZCase& z : zs) {
    p.Props[P::ZIndex] = z.Value;
    EXPECT_EQ(p.ZIndexOf(), z.Expected);
  }
}

// The return value and the address say different things. "none" succeeds with an empty address,
// meaning that the document asked for no image. "url()" and a bare file name fail, so the document
// said nothing usable.
TEST(StyleKeywords, ImageAddresses) {
  TProperties p;
  // The same string is used for the whole table. When the "url()" row runs it still holds "c.gif",
  // so expecting an empty address shows that a failed read clears it.
  std::string address = "x";
  EXPECT_FALSE(p.BackgroundImageUrl(address));
  struct Case {
    const char* Text;
    bool Ok;
    const char* Address;
  } cases[] = {{"none", true, ""},
               {"url(\"a b.gif\")", true, "a b.gif"},
               {"url('b.gif')", true, "b.gif"},
               {"url(c.gif)", true, "c.gif"},
               {"url()", false, ""},
               {"c.gif", false, ""}};
  for (const Case& c : cases) {
    p.Props[P::BackgroundImage] = c.Text;
    EXPECT_EQ(p.BackgroundImageUrl(address), c.Ok) << c.Text;
    EXPECT_EQ(address, c.Address) << c.Text;
  }
  p.Props[P::ListStyleImage] = "url(dot.gif)";
  p.ListImageUrl(address);
  EXPECT_EQ(address, "dot.gif");
}

// Keywords find their own axis whatever their order: in "top left " the second word is the
// horizontal one. A single value centres the other axis. In "50% left" the word takes the
// horizontal axis and the percentage moves to the vertical one, while the number 50 remains in
// both records.
TEST(StyleKeywords, BackgroundPlacement) {
  struct Case {
    const char* Position;  // nullptr: not given
    const char* Repeat;
    // Each record holds a kind, an amount and whether the image repeats along that axis.
    // "repeat-x" leaves the flag on for H and off for V, and without a repeat property both stay
    // on. "2em" is 32 because the call passes an em size of 16.
    PlacementRec H, V;
  } cases[] = {
      {nullptr, nullptr, {PlaceLength, 0, true}, {PlaceLength, 0, true}},
      {"top", nullptr, {PlaceCenter, 0, true}, {PlaceTop, 0, true}},
      {"left", nullptr, {PlaceLeft, 0, true}, {PlaceCenter, 0, true}},
      {"50% left", nullptr, {PlaceLeft, 50, true}, {PlacePercent, 50, true}},
      {"right bottom", nullptr, {PlaceRight, 0, true}, {PlaceBottom, 0, true}},
      {"top left ", nullptr, {PlaceLeft, 0, true}, {PlaceTop, 0, true}},
      {"center center", "no-repeat", {PlaceCenter, 0, false}, {PlaceCenter, 0, false}},
      {"10px 2em", "repeat-x", {PlaceLength, 10, true}, {PlaceLength, 32, false}},
      {"25%", "repeat-y", {PlacePercent, 25, false}, {PlaceCenter, 0, true}},
  };
  for (const Case& c : cases) {
    TProperties p;
    // A null position leaves the property untouched, which is a case of its own: both axes start
    // at length 0, whereas a lone keyword centres the axis it does not name.
    if (c.Position) p.Props[P::BackgroundPosition] = c.Position;
    if (c.Repeat) p.Props[P::BackgroundRepeat] = c.Repeat;
    PlacementPair pair;
    p.BackgroundPlacement(16, 8, pair);
    // A null character pointer must not be written to a stream, so the row without a position
    // needs a label.
    const char* label = c.Position ? c.Position : "(none)";
    EXPECT_EQ(pair[0], c.H) << label;
    EXPECT_EQ(pair[1], c.V) << label;
  }
}

// Two different sizes are in play. A bare factor multiplies the argument 20, so "1.5" gives 30. A
// percentage and "em" use EmSize, so "150%" gives 24 and "2em" gives 32. Unset and "normal" both
// give 0, which means that the element has no line height of its own.
TEST(StyleKeywords, LineHeight) {
  TProperties p;
  // CopyInheritedProps normally measures these from the parent's font. This set has no parent, so
  // they are given by hand.
  p.EmSize = 16;
  p.ExSize = 8;
  EXPECT_EQ(p.LineHeightPixels(20), 0);
  struct Case {
    const char* Text;
    int Expected;
  } cases[] = {{"1.5", 30},
               {"150%", 24},
               {"2em", 32},
               {"12px", 12},
               {"normal", 0},
               {"3", 60},
               // A factor is kept to what a page can use, as every length is.
               {"1e9", MaxLayoutLength},
               {"-1e9", -MaxLayoutLength},
               {"99999999999999999999", MaxLayoutLength},
               {"1e9999", MaxLayoutLength}};
  for (const Case& c : cases) {
    p.Props[P::LineHeight] = c.Text;
    EXPECT_EQ(p.LineHeightPixels(20), c.Expected) << c.Text;
  }
}

// ---------------------------------------------------------------------------------------------
// Property sets

TEST(StyleProperties, NamesMarkersAndNewSets) {
  // The markers share the number range of real lengths. They work because converted lengths are
  // clamped before they can reach them, so a change to a marker must keep it beyond
  // MaxLayoutLength on the negative side.
  EXPECT_EQ(PropertyCount, 42);
  EXPECT_EQ(PropNotSet, -12345678);
  EXPECT_EQ(PropAuto, -12348765);
  EXPECT_EQ(PropAutoSpacing, -12348766);
  // Turns every index into its name and back. A name that is missing, misspelt or listed twice
  // would break the round trip.
  for (int i = 0; i < PropertyCount; ++i) {
    PropertyIndex index;
    ASSERT_TRUE(LookUpPropertyIndex(PropertyName(static_cast<P>(i)), index));
    EXPECT_EQ(static_cast<int>(index), i);
  }
  PropertyIndex index;
  EXPECT_TRUE(LookUpPropertyIndex("z-index", index));
  EXPECT_EQ(index, P::ZIndex);
  EXPECT_FALSE(LookUpPropertyIndex("Color", index));
  EXPECT_FALSE(LookUpPropertyIndex("font-variant", index));

  TProperties p;
  for (int i = 0; i < PropertyCount; ++i) {
    EXPECT_FALSE(p.SetHere[i]);
    // The bounds 10, 29 and 37 are positions in PropertyIndex. Adding or moving a property shifts
    // them, so this test and the inheritance test need the same change.
    if (i >= 10 && i <= 29)
      EXPECT_EQ(p.Props[i], PropValue(PropNotSet)) << i;
    else if (i == 37)
      EXPECT_EQ(p.Props[i], PropValue(0));
    else
      EXPECT_TRUE(p.Props[i].IsEmpty()) << i;
  }
  EXPECT_EQ(p.TextBackground, clNone);
  EXPECT_FALSE(p.IsLink);
  // Values of different kinds differ; texts compare byte for byte.
  EXPECT_NE(PropValue(2), PropValue(2.0));
  EXPECT_NE(PropValue("a"), PropValue("A"));
  // A half goes to the even neighbour, so 2.5 becomes 2 and not 3.
  EXPECT_EQ(PropValue(2.5).AsInteger(), 2);
}

TEST(StyleProperties, CopiedTextsStayTheirOwnValues) {
  // Copies of a text share it; changing or dropping one leaves the others as they were (the
  // address sanitizer checks the sharing).
  auto original = std::make_unique<PropValue>(std::string(40, 'x'));
  PropValue copy = *original;
  PropValue moved = std::move(copy);
  EXPECT_EQ(copy, *original);  // a moved-from value keeps its value
  PropValue assigned(3);
  assigned = moved;
  // Self-assignment is a hazard for shared text: letting go of the old value before taking the new
  // one would free what is about to be taken.
  assigned = assigned;
  // The original lives on the heap so that it can end here, while the other values still share its
  // text. The text must last as long as its last holder.
  original.reset();
  copy = PropValue("other");
  moved.Clear();
  EXPECT_EQ(assigned.Text(), std::string(40, 'x'));
  EXPECT_EQ(copy.Text(), "other");
  EXPECT_TRUE(moved.IsEmpty());
  moved = assigned;
  // Both values share the text at this point. Turning one into a number must detach it without
  // touching the other.
  assigned.SetInteger(4);
  EXPECT_EQ(moved, PropValue(std::string(40, 'x')));
  EXPECT_EQ(assigned, PropValue(4));
}

TEST(StyleProperties, ARenewedSetIsANewSet) {
  // The property stack uses the sets of closed elements again: nothing of the old element stays.
  TProperties used;
  used.CachedFont = std::make_shared<TMyFont>();
  used.IsLink = true;
  used.Tag = "a";
  used.Class = "c";
  used.ID = "i";
  used.Pseudo = "link";
  used.StyleAttrProps = std::make_shared<TStyleRule>();
  used.TextBackground = 0x123456;
  used.Charset = 161;
  used.EmSize = 12;
  used.ExSize = 6;
  used.OwnTextBackground = true;
  used.OwnCharset = true;
  for (int i = 0; i < PropertyCount; ++i) {
    // Cycles through text, integer and floating values, so that Renew has to clear every kind and
    // in particular release the shared texts.
    used.Props[i] = i % 3 == 0 ? PropValue("text") : i % 3 == 1 ? PropValue(7) : PropValue(1.5);
    used.SetHere[i] = true;
  }
  used.LinkStateFonts = std::make_unique<TFontInfoArray>();
  used.Renew();
  // Comparing with a really new set, and not with fixed values, keeps the test valid when a
  // default changes. A member added to TProperties needs a line above and a check below.
  const TProperties fresh;
  EXPECT_FALSE(used.CachedFont);
  EXPECT_FALSE(used.IsLink);
  EXPECT_TRUE(used.Tag.empty() && used.Class.empty() && used.ID.empty() && used.Pseudo.empty());
  EXPECT_EQ(used.StyleAttrProps, nullptr);
  EXPECT_EQ(used.TextBackground, fresh.TextBackground);
  EXPECT_EQ(used.Charset, fresh.Charset);
  EXPECT_EQ(used.EmSize, 0);
  EXPECT_EQ(used.ExSize, 0);
  EXPECT_FALSE(used.OwnTextBackground || used.OwnCharset);
  for (int i = 0; i < PropertyCount; ++i) {
    EXPECT_EQ(used.Props[i], fresh.Props[i]) << i;
    EXPECT_FALSE(used.SetHere[i]) << i;
  }
  EXPECT_FALSE(used.LinkStateFonts);
}

// The set always stores something for a colour it cannot read: 0 for the text colour and clNone
// for the background. AddRuleProperty differs, since a bad text colour there leaves the earlier
// value standing.
TEST(StyleProperties, SettingFromText) {
  TProperties p;
  p.SetPropertyByIndex(P::Color, "no such colour");
  EXPECT_EQ(p.Props[P::Color], PropValue(0));
  p.SetPropertyByIndex(P::Color, "ff0000");  // no "#" needed
  EXPECT_EQ(p.Props[P::Color], PropValue(0x0000FF | Bit));
  p.SetPropertyByIndex(P::BackgroundColor, "no such colour");
  EXPECT_EQ(p.Props[P::BackgroundColor], PropValue(clNone));
  p.SetPropertyByIndex(P::BorderColor, "blue");
  EXPECT_EQ(p.Props[P::BorderColor], PropValue(0xFF0000));

  p.SetPropertyByIndex(P::Visibility, "hidden");
  EXPECT_EQ(p.Props[P::Visibility], PropValue(1));
  // "collapse" counts as hidden here, while a rule in the style sheet ignores it.
  p.SetPropertyByIndex(P::Visibility, "collapse");
  EXPECT_EQ(p.Props[P::Visibility], PropValue(1));
  p.SetPropertyByIndex(P::Visibility, "visible");
  EXPECT_EQ(p.Props[P::Visibility], PropValue(2));

  p.SetPropertyByIndex(P::BorderStyle, "dashed");
  for (P side : {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
    EXPECT_EQ(p.Props[side], PropValue("dashed"));
  // A side's style is written back to the shorthand but not to the other sides. The shorthand thus
  // holds the latest style given, and HasVisibleBorder looks at it. The top side keeps "dashed".
  p.SetPropertyFromText("border-left-style", "solid");
  EXPECT_EQ(p.Props[P::BorderStyle], PropValue("solid"));
  EXPECT_EQ(p.Props[P::BorderLeftStyle], PropValue("solid"));
  EXPECT_EQ(p.Props[P::BorderTopStyle], PropValue("dashed"));

  p.SetPropertyFromText("margin-top", "3px");
  p.SetPropertyFromText("font-size", "2em");
  p.SetPropertyFromText("z-index", "4");
  p.SetPropertyFromText("no-such-property", "1");
  EXPECT_EQ(p.Props[P::MarginTop], PropValue("3px"));
  EXPECT_EQ(p.Props[P::FontSize], PropValue("2em"));
  EXPECT_EQ(p.ZIndexOf(), 4);
  // These setters store values without marking them as set by the element, unlike
  // SetPropFromAttribute. A value stored this way can still be replaced by an HTML attribute.
  for (int i = 0; i < PropertyCount; ++i) EXPECT_FALSE(p.SetHere[i]);

  p.SetCharsetByName("greek_charset");
  EXPECT_EQ(p.Charset, GREEK_CHARSET);
  // An unknown name leaves the charset as it was and does not reset it to a default. Names match
  // without regard to case, as the first call shows.
  p.SetCharsetByName("KLINGON_CHARSET");
  EXPECT_EQ(p.Charset, GREEK_CHARSET);
  p.SetCharsetByName("OEM_CHARSET");
  EXPECT_EQ(p.Charset, OEM_CHARSET);
}

// SetHere is the gate. An attribute is stored when the flag is off, and storing it turns the flag
// on. So 120 is taken for the height and 130 is then refused, just as 200 is for a width that came
// from a style.
TEST(StyleProperties, HtmlAttributesLoseToStyle) {
  TProperties p;
  p.Props[P::Width] = "50px";
  p.SetHere[P::Width] = true;
  p.SetPropFromAttribute(PropValue(200), P::Width);
  EXPECT_EQ(p.Props[P::Width], PropValue("50px"));
  p.SetPropFromAttribute(PropValue(120), P::Height);
  EXPECT_EQ(p.Props[P::Height], PropValue(120));
  EXPECT_TRUE(p.SetHere[P::Height]);
  p.SetPropFromAttribute(PropValue(130), P::Height);  // the first attribute stays
  EXPECT_EQ(p.Props[P::Height], PropValue(120));

  // A link's four fonts follow FACE, SIZE and COLOR.
  TProperties link;
  link.IsLink = true;
  // A link gets this array from the cascade when it is pushed. This set was not pushed, so the
  // test makes the array itself.
  link.LinkStateFonts = std::make_unique<TFontInfoArray>();
  link.SetPropFromAttribute(PropValue("Arial"), P::FontFamily);
  link.SetPropFromAttribute(PropValue(13.5), P::FontSize);
  link.SetPropFromAttribute(PropValue(0x00FF00), P::Color);
  // The link looks are ready-made fonts and do not read Props when drawn, so an attribute must be
  // copied into each of them. The size 13.5 is rounded to 14 because fonts take whole points.
  for (const ThtFontInfo& f : link.LinkStateFonts->Ar) {
    EXPECT_EQ(f.Name, "Arial");
    EXPECT_EQ(f.Size, 14);
    EXPECT_EQ(f.Color, 0x00FF00);
  }
}

// Props alone does not say where a colour came from. The own-colour getters therefore return
// clNone until SetHere marks the colour as the element's own, and TakeTextBackground follows the
// same rule. Without it, an inherited colour would look like one the element had asked for.
TEST(StyleProperties, OwnColoursAndBorders) {
  TProperties p;
  p.Props[P::BackgroundColor] = PropValue(0x123);
  p.Props[P::Color] = PropValue(0x456);
  EXPECT_EQ(p.OwnBackgroundColor(), clNone);  // inherited or default, not set here
  EXPECT_EQ(p.OwnFontColor(), clNone);
  p.TakeTextBackground();
  EXPECT_EQ(p.TextBackground, clNone);
  p.SetHere[P::BackgroundColor] = p.SetHere[P::Color] = true;
  EXPECT_EQ(p.OwnBackgroundColor(), 0x123);
  EXPECT_EQ(p.OwnFontColor(), 0x456);
  p.TakeTextBackground();
  EXPECT_EQ(p.TextBackground, 0x123);

  EXPECT_FALSE(p.HasVisibleBorder());
  p.Props[P::BorderStyle] = "none";
  EXPECT_FALSE(p.HasVisibleBorder());
  p.Props[P::BorderStyle] = "groove";
  EXPECT_TRUE(p.HasVisibleBorder());
}

TEST(StyleFonts, DescriptionFromProperties) {
  // Numeric weights count as bold at 600 but not at 500. The decoration is compared as a whole
  // text, so "underline line-through" matches neither word and gives no decoration.
  struct Case {
    const char* Weight;
    const char* Style;
    const char* Decoration;
    TFontStyles Expected;
  } cases[] = {
      {"600", "normal", "none", fsBold},
      {"500", "normal", "none", 0},
      {"bolder", "italic", "none", fsBold | fsItalic},
      {"normal", "oblique", "underline", fsItalic | fsUnderline},
      {"900", "none", "line-through", fsBold | fsStrikeOut},
      {"normal", "none", "underline line-through", 0},
  };
  for (const Case& c : cases) {
    TProperties p;
    p.Props[P::FontWeight] = c.Weight;
    p.Props[P::FontStyle] = c.Style;
    p.Props[P::TextDecoration] = c.Decoration;
    ThtFontInfo info;
    p.FillFontInfo(info);
    EXPECT_EQ(info.Style, c.Expected) << c.Weight << " " << c.Style << " " << c.Decoration;
  }
  TProperties p;
  p.Props[P::FontSize] = PropValue(10.5);
  p.Props[P::Color] = PropValue(0x00FF00);
  // The first face is not installed and must be passed over. The second is quoted, and the quotes
  // must not become part of the font's name.
  p.Props[P::FontFamily] = "NoSuchFaceAtAll, 'Courier New'";
  p.TextBackground = 0x0000FF;
  p.Charset = RUSSIAN_CHARSET;
  ThtFontInfo info;
  p.FillFontInfo(info);
  EXPECT_EQ(info.Size, 10);  // halves to even
  EXPECT_EQ(info.Color, 0x00FF00);
  EXPECT_EQ(info.TextBackground, 0x0000FF);
  EXPECT_EQ(info.Charset, RUSSIAN_CHARSET);
  EXPECT_EQ(info.Name, "Courier New");
}

// These results depend on the fonts of the machine that runs the test, which needs Arial, Times
// New Roman, Courier New and Lucida Handwriting. A face keeps the spelling of the document, so
// "arial" stays in lower case, while a generic family is turned into a real face. An empty first
// entry ends the search, although Arial follows it.
TEST(StyleFonts, InstalledFaces) {
  struct Case {
    const char* Families;
    bool Found;
    const char* Name;
  } cases[] = {
      {"'Courier New', monospace", true, "Courier New"},
      {"\"arial\"", true, "arial"},
      {"sans-serif", true, "Arial"},
      {"serif", true, "Times New Roman"},
      {"monospace", true, "Courier New"},
      {"cursive", true, "Lucida Handwriting"},
      {", Arial", false, "kept"},
      {"NoSuchFaceOne, NoSuchFaceTwo", false, "kept"},
      {"", false, "kept"},
  };
  for (const Case& c : cases) {
    std::string name = "kept";
    EXPECT_EQ(InstalledFontName(c.Families, name), c.Found) << c.Families;
    EXPECT_EQ(name, c.Name) << c.Families;
  }
}

// MakeFont builds a font once, keeps it in CachedFont and hands out a separate copy that the
// caller owns. Code that changes Props after the first call must drop the cache to see the change,
// as ReinheritProps and Renew do. Here nothing drops it, so the size stays 12 although Props says
// 30.
TEST(StyleFonts, MakeFontIsCachedAndCarriesTheTextBackground) {
  TProperties p;
  p.Props[P::FontFamily] = "Courier New";
  p.Props[P::FontSize] = PropValue(12.0);
  p.Props[P::FontWeight] = "bold";
  p.Props[P::Color] = PropValue(0x0000FF);
  p.TextBackground = 0x00FFFF;
  std::unique_ptr<TMyFont> f = p.MakeFont();
  EXPECT_EQ(f->Name(), "Courier New");
  EXPECT_EQ(f->Size(), 12);
  EXPECT_EQ(f->Style(), fsBold);
  EXPECT_EQ(f->Color(), 0x0000FF);
  EXPECT_EQ(f->TextBackground, 0x00FFFF);
  ASSERT_TRUE(p.CachedFont);
  EXPECT_NE(p.CachedFont.get(), f.get());
  p.Props[P::FontSize] = PropValue(30.0);  // the cached font does not see later changes
  EXPECT_EQ(p.MakeFont()->Size(), 12);

  TProperties unnamed;
  unnamed.Props[P::FontSize] = PropValue(10.0);
  EXPECT_EQ(unnamed.MakeFont()->Name(), TFont().Name());  // no face given: the default face

  // Absurd sizes from a document stay within the bound that fonts can take; the font is made.
  for (double size : {-1e300, -3e9, 1e300}) {
    TProperties huge;
    huge.Props[P::FontSize] = PropValue(size);
    ThtFontInfo info;
    huge.FillFontInfo(info);
    // Values like these do not fit a 32-bit integer, and converting them unchecked would be
    // undefined. They must be bounded while still floating point, and the sign must survive the
    // bounding.
    EXPECT_EQ(info.Size, size < 0 ? -MaxFontPoints : MaxFontPoints) << size;
    EXPECT_TRUE(huge.MakeFont()) << size;
  }

  TMyFont plain;
  plain.TextBackground = 7;
  TFont base;
  base.SetSize(20);
  plain.Assign(base);  // a plain font has no text background to give
  EXPECT_EQ(plain.TextBackground, 7);
  EXPECT_EQ(plain.Size(), 20);
}

// The parent gets a value of every sort and the child takes over what flows down to text. Margins,
// borders, backgrounds, float and position stay behind, since a child that took them would repeat
// its parent's box. The z-index does pass on here.
TEST(StyleProperties, ChildrenInheritTextButNotBoxes) {
  TProperties parent;
  using V = PropValue;
  parent.Props[P::FontFamily] = "Arial";
  parent.Props[P::FontSize] = V(12.0);
  parent.Props[P::Color] = V(0x11);
  parent.Props[P::MarginLeft] = V(30);
  parent.Props[P::Width] = "50%";
  parent.Props[P::BorderStyle] = "solid";
  parent.Props[P::BackgroundColor] = V(0x22);
  parent.Props[P::BackgroundImage] = "url(a.gif)";
  parent.Props[P::Float] = "left";
  parent.Props[P::Position] = "absolute";
  parent.Props[P::VerticalAlign] = "top";
  parent.Props[P::Clear] = "both";
  parent.Props[P::ZIndex] = V(5);
  parent.Props[P::Visibility] = V(1);
  parent.Props[P::LineHeight] = "2";
  parent.Props[P::ListStyleType] = "square";
  parent.Props[P::ListStyleImage] = "url(b.gif)";
  parent.TextBackground = 0x33;
  parent.Charset = GREEK_CHARSET;

  TProperties child;
  child.Props[P::FontSize] = V(24.0);  // replaced by the parent's
  child.CopyInheritedProps(parent);
  // The positions 10 to 29 are the box properties, and in the child they must hold the not-set
  // marker and not be empty. The properties in the next loop must be empty.
  for (int i = 10; i <= 29; ++i) EXPECT_EQ(child.Props[i], V(PropNotSet)) << i;
  for (P empty : {P::BorderStyle, P::BackgroundColor, P::BorderColor, P::BackgroundImage, P::BackgroundPosition,
                  P::BackgroundRepeat, P::VerticalAlign, P::Position, P::Float, P::Clear})
    EXPECT_TRUE(child.Props[empty].IsEmpty()) << PropertyName(empty);
  for (P same : {P::FontFamily, P::FontSize, P::Color, P::ZIndex, P::Visibility, P::LineHeight, P::ListStyleType,
                 P::ListStyleImage})
    EXPECT_EQ(child.Props[same], parent.Props[same]) << PropertyName(same);
  EXPECT_EQ(child.TextBackground, 0x33);
  EXPECT_EQ(child.Charset, GREEK_CHARSET);
  // The em size comes from the parent's font (12 points: 16 pixels), not the child's own size.
  EXPECT_EQ(child.EmSize, 16);
  // The ex size is taken as half the em size and is not measured from the font.
  EXPECT_EQ(child.ExSize, 8);
  EXPECT_FALSE(child.IsLink);
}

TEST_F(StyleStack, ReinheritingTakesTheNewParentsTextButNoBoxes) {
  // The reference is used again after further pushes, here and in other tests. Entries of the
  // stack must therefore stay at their address while it grows.
  TProperties& outer = Push("div");
  outer.SetPropFromAttribute(PropValue(40), P::MarginLeft);
  outer.SetPropFromAttribute(PropValue(0xAA), P::BackgroundColor);
  outer.SetPropFromAttribute(PropValue(0xBB), P::Color);
  TProperties& inner = Push("span");
  inner.SetPropFromAttribute(PropValue(7), P::MarginTop);
  EXPECT_EQ(inner.Props[P::Color], PropValue(0xBB));
  // Fills the cache on purpose. A font kept over the change of parent would go on showing the old
  // parent's colour.
  inner.MakeFont();
  ASSERT_TRUE(inner.CachedFont);

  // The span is now re-inherited from the document defaults.
  inner.ReinheritProps(*ElementStack.PropsAt(0), Sheet, 2);
  EXPECT_EQ(inner.Props[P::Color], PropValue(clBtnText));        // inherited: the new parent's
  EXPECT_EQ(inner.Props[P::MarginTop], PropValue(7));            // set here: kept
  // The default rule does have a left margin of 10, but re-inheriting passes on text properties
  // alone, so the span stays without one.
  EXPECT_EQ(inner.Props[P::MarginLeft], PropValue(PropNotSet));  // not the defaults' margin
  EXPECT_EQ(inner.Props[P::MarginBottom], PropValue(PropNotSet));
  EXPECT_TRUE(inner.Props[P::BackgroundColor].IsEmpty());
  EXPECT_FALSE(inner.CachedFont);

  // Re-inherited from the div, it still does not double the div's box.
  inner.ReinheritProps(outer, Sheet, 2);
  EXPECT_EQ(inner.Props[P::Color], PropValue(0xBB));
  EXPECT_EQ(inner.Props[P::MarginLeft], PropValue(PropNotSet));
  EXPECT_TRUE(inner.Props[P::BackgroundColor].IsEmpty());
}

TEST_F(StyleStack, ReinheritingTakesTheNewParentsEmSizeTextBackgroundAndCharset) {
  TProperties& big = Push("span");
  // 40 points are about 53 pixels at 96 to the inch, and the default 12 points are 16. The bound
  // of 30 below separates the two without depending on rounding.
  big.SetPropFromAttribute(PropValue(40.0), P::FontSize);
  big.SetPropFromAttribute(PropValue(0xAA), P::BackgroundColor);
  big.TakeTextBackground();
  big.Charset = 204;
  TProperties& inner = Push("b");
  // Confirms the starting state. If the element had not inherited these values, the checks after
  // re-inheriting would pass without proving anything.
  ASSERT_GT(inner.EmSize, 30);
  ASSERT_EQ(inner.TextBackground, 0xAA);
  ASSERT_EQ(inner.Charset, 204);

  inner.ReinheritProps(*ElementStack.PropsAt(0), Sheet, 2);
  EXPECT_LT(inner.EmSize, 30);
  EXPECT_EQ(inner.ExSize, inner.EmSize / 2);
  EXPECT_EQ(inner.TextBackground, clNone);
  EXPECT_EQ(inner.Charset, ElementStack.PropsAt(0)->Charset);

  // What the element took for itself stays.
  inner.SetPropFromAttribute(PropValue(0xCC), P::BackgroundColor);
  // Marks the background as the element's own, which is what protects it in the next call. The em
  // size has no such protection and follows the new parent back above 30.
  inner.TakeTextBackground();
  inner.ReinheritProps(big, Sheet, 2);
  EXPECT_EQ(inner.TextBackground, 0xCC);
  EXPECT_GT(inner.EmSize, 30);
}

// ---------------------------------------------------------------------------------------------
// Style sheet

TEST(StyleSheet, DefaultRulesForTheViewersDefaults) {
  // The constructor argument is the section list that gets told about hover rules. Tests that do
  // not look at hovering pass null.
  TStyleList sheet(nullptr);
  LoadViewerDefaults(sheet);
  EXPECT_DOUBLE_EQ(DefaultPointSize, 12);
  TStyleRule* d = Rule(sheet, "default");
  ASSERT_TRUE(d);
  // DefaultProps points at the rule stored under "default" and is no copy, so a change to that
  // rule shows through both.
  EXPECT_EQ(sheet.DefaultProps, d);
  EXPECT_EQ(d->Tag, "default");
  EXPECT_EQ(d->Props[P::FontFamily], PropValue("Times New Roman"));
  // Written as 12.0 because values of different kinds are unequal. Font sizes resolved to points
  // are floating values, whereas the margins below are integers.
  EXPECT_EQ(d->Props[P::FontSize], PropValue(12.0));
  EXPECT_EQ(d->Props[P::FontStyle], PropValue("none"));
  EXPECT_EQ(d->Props[P::FontWeight], PropValue("normal"));
  EXPECT_EQ(d->Props[P::TextAlign], PropValue("left"));
  EXPECT_EQ(d->Props[P::TextDecoration], PropValue("none"));
  EXPECT_EQ(d->Props[P::Color], PropValue(clBtnText));  // as given, no palette bit
  EXPECT_EQ(d->Props[P::MarginTop], PropValue(5));
  EXPECT_EQ(d->Props[P::MarginBottom], PropValue(5));
  EXPECT_EQ(d->Props[P::MarginLeft], PropValue(10));
  EXPECT_EQ(d->Props[P::MarginRight], PropValue(10));
  EXPECT_EQ(d->Props[P::PaddingTop], PropValue(PropNotSet));
  EXPECT_EQ(d->Props[P::Visibility], PropValue(2));
  EXPECT_EQ(d->Charset, DEFAULT_CHARSET);

  EXPECT_EQ(Rule(sheet, "::link")->Props[P::Color], PropValue(0xFF0000 | Bit));
  EXPECT_EQ(Rule(sheet, "::link")->Props[P::TextDecoration], PropValue("underline"));
  EXPECT_EQ(Rule(sheet, "::visited")->Props[P::Color], PropValue(0x800080 | Bit));
  EXPECT_EQ(Rule(sheet, "::hover")->Props[P::Color], PropValue(0xFF0000 | Bit));

  TStyleRule* pre = Rule(sheet, "pre");
  EXPECT_EQ(pre->Props[P::FontFamily], PropValue("Courier New"));
  EXPECT_EQ(pre->Props[P::FontSize], PropValue(10.0));
  EXPECT_EQ(Rule(sheet, "p")->Props[P::MarginTop], PropValue(PropAutoSpacing));
  EXPECT_EQ(Rule(sheet, "p")->Props[P::MarginBottom], PropValue(PropAutoSpacing));
  EXPECT_EQ(Rule(sheet, "p 11pre")->Props[P::MarginTop], PropValue(0));

  for (const char* list : {"ul", "ol", "menu", "dir"}) {
    TStyleRule* r = Rule(sheet, list);
    ASSERT_TRUE(r) << list;
    EXPECT_EQ(r->Props[P::MarginLeft], PropValue(35)) << list;
    EXPECT_EQ(r->Props[P::MarginTop], PropValue(0)) << list;
    EXPECT_EQ(r->Props[P::ListStyleType], PropValue("blank")) << list;
  }
  EXPECT_EQ(Rule(sheet, "dl")->Props[P::ListStyleType], PropValue("none"));
  EXPECT_EQ(Rule(sheet, "dd")->Props[P::MarginLeft], PropValue(40));
  EXPECT_EQ(Rule(sheet, "blockquote")->Props[P::MarginTop], PropValue(PropAutoSpacing));
  EXPECT_EQ(Rule(sheet, "blockquote")->Props[P::MarginBottom], PropValue(14));
  EXPECT_EQ(Rule(sheet, "hr")->Props[P::MarginTop], PropValue(10));
  EXPECT_EQ(Rule(sheet, "hr")->Props[P::MarginLeft], PropValue(0));
  for (const char* mono : {"code", "tt", "kbd", "samp"}) {
    EXPECT_EQ(Rule(sheet, mono)->Props[P::FontSize], PropValue("0.833em")) << mono;
    EXPECT_EQ(Rule(sheet, mono)->Props[P::FontFamily], PropValue("Courier New")) << mono;
  }
  for (const char* bold : {"b", "strong", "th"})
    EXPECT_EQ(Rule(sheet, bold)->Props[P::FontWeight], PropValue("bold"));
  for (const char* it : {"i", "em", "cite", "var", "address"})
    EXPECT_EQ(Rule(sheet, it)->Props[P::FontStyle], PropValue("italic"));
  EXPECT_EQ(Rule(sheet, "sub")->Props[P::FontSize], PropValue("75%"));
  EXPECT_EQ(Rule(sheet, "big")->Props[P::FontSize], PropValue("1.25em"));
  EXPECT_EQ(Rule(sheet, "small")->Props[P::FontSize], PropValue("0.75em"));
  EXPECT_EQ(Rule(sheet, "table")->Props[P::TextAlign], PropValue("none"));
  EXPECT_EQ(Rule(sheet, "u")->Props[P::TextDecoration], PropValue("underline"));
  EXPECT_EQ(Rule(sheet, "strike")->Props[P::TextDecoration], PropValue("line-through"));
  EXPECT_EQ(Rule(sheet, "caption")->Props[P::TextAlign], PropValue("center"));
  EXPECT_EQ(Rule(sheet, "select")->Props[P::FontFamily], PropValue("MS sans serif, sans-serif"));
  EXPECT_EQ(Rule(sheet, "select")->Props[P::FontSize], PropValue("10pt"));
  EXPECT_EQ(Rule(sheet, "textarea")->Props[P::FontFamily], PropValue("Courier New"));
  EXPECT_EQ(Rule(sheet, "textarea")->Props[P::Color], PropValue(clBtnText));
  // Written as doubles for the same reason: an integer 24 would not equal the stored size.
  const double heading[6] = {24, 18, 14, 12, 10, 8};
  for (int h = 1; h <= 6; ++h) {
    TStyleRule* r = Rule(sheet, "h" + std::to_string(h));
    EXPECT_EQ(r->Props[P::FontSize], PropValue(heading[h - 1])) << h;
    EXPECT_EQ(r->Props[P::MarginTop], PropValue(19));
    EXPECT_EQ(r->Props[P::MarginBottom], PropValue(19));
    EXPECT_EQ(r->Props[P::FontWeight], PropValue("bold"));
  }
  // Rules that look alike are separate copies.
  sheet.AddRuleProperty("tt", "color", "red");
  EXPECT_TRUE(Rule(sheet, "code")->Props[P::Color].IsEmpty());

  // A second base size shows which defaults scale. With 18 in place of 12, "pre" goes from 10 to
  // 15 and "h1" from 24 to 36.
  TStyleList plain(nullptr);
  plain.LoadDefaultStyleSheet("Arial", "Courier New", 18, 0, 0, 0, 0, false, 0, 0, 0);
  EXPECT_EQ(Rule(plain, "::link")->Props[P::TextDecoration], PropValue("none"));
  EXPECT_EQ(Rule(plain, "pre")->Props[P::FontSize], PropValue(15.0));
  EXPECT_EQ(Rule(plain, "h1")->Props[P::FontSize], PropValue(36.0));
}

TEST(StyleSheet, DocumentRules) {
  TStyleList sheet(nullptr);
  LoadViewerDefaults(sheet);
  // The count is compared again and again below, to show that a property for a known key is merged
  // into the existing rule and adds no second one.
  int count = sheet.Count();

  sheet.AddRuleProperty("p", "color", "green");
  EXPECT_EQ(sheet.Count(), count);
  EXPECT_EQ(Rule(sheet, "p")->Props[P::Color], PropValue(0x008000));
  EXPECT_EQ(Rule(sheet, "p")->Props[P::MarginTop], PropValue(PropAutoSpacing));
  sheet.AddRuleProperty("P", "text-align", "right");  // keys ignore case
  EXPECT_EQ(Rule(sheet, "p")->Props[P::TextAlign], PropValue("right"));
  sheet.AddRuleProperty("p", "color", "not a colour");
  EXPECT_EQ(Rule(sheet, "p")->Props[P::Color], PropValue(0x008000));
  // A bad background does change the rule, storing clNone, unlike the bad text colour just before
  // it. An unreadable background thus means no background.
  sheet.AddRuleProperty("p", "background-color", "not a colour");
  EXPECT_EQ(Rule(sheet, "p")->Props[P::BackgroundColor], PropValue(clNone));
  sheet.AddRuleProperty("p", "visibility", "collapse");
  EXPECT_TRUE(Rule(sheet, "p")->Props[P::Visibility].IsEmpty());
  sheet.AddRuleProperty("p", "visibility", "hidden");
  EXPECT_EQ(Rule(sheet, "p")->Props[P::Visibility], PropValue(1));
  sheet.AddRuleProperty("p", "border-style", "dotted");
  EXPECT_EQ(Rule(sheet, "p")->Props[P::BorderBottomStyle], PropValue("dotted"));
  sheet.AddRuleProperty("p", "border-top-style", "double");
  EXPECT_EQ(Rule(sheet, "p")->Props[P::BorderStyle], PropValue("double"));
  // An unknown property must not leave an empty rule behind, which is why the count stays the
  // same. A known property with a bad value is different, as ".note" shows below: its rule is made
  // all the same.
  sheet.AddRuleProperty("p", "font-variant", "small-caps");
  sheet.AddRuleProperty("blink", "font-variant", "small-caps");  // unknown: no rule at all
  EXPECT_EQ(sheet.Count(), count);

  sheet.AddRuleProperty("H1", "color", "red");
  EXPECT_EQ(Rule(sheet, "h1")->Props[P::Color], PropValue(0x0000FF));
  EXPECT_EQ(sheet.Count(), count);

  sheet.AddRuleProperty(".note", "color", "not a colour");  // a new rule even without a value
  ASSERT_TRUE(Rule(sheet, ".note"));
  EXPECT_EQ(Rule(sheet, ".note")->Tag, ".note");
  EXPECT_TRUE(Rule(sheet, ".note")->Props[P::Color].IsEmpty());

  // Link colours: ":link" reaches visited and hover, ":visited" reaches hover, "a:link" neither.
  sheet.AddRuleProperty("a:link", "color", "lime");
  EXPECT_EQ(Rule(sheet, "::visited")->Props[P::Color], PropValue(0x800080 | Bit));
  sheet.AddRuleProperty(":link", "color", "#000001");
  EXPECT_EQ(Rule(sheet, "::visited")->Props[P::Color], PropValue(0x010000 | Bit));
  EXPECT_EQ(Rule(sheet, "::hover")->Props[P::Color], PropValue(0x010000 | Bit));
  // The document's ":link" is a rule of its own next to the built-in "::link", so the built-in
  // colour stays. Visited and hover had to be changed directly, or their built-in colours would
  // hide the one the document gave.
  EXPECT_EQ(Rule(sheet, "::link")->Props[P::Color], PropValue(0xFF0000 | Bit));
  sheet.AddRuleProperty(":visited", "color", "#000002");
  EXPECT_EQ(Rule(sheet, "::visited")->Props[P::Color], PropValue(0x010000 | Bit));
  EXPECT_EQ(Rule(sheet, "::hover")->Props[P::Color], PropValue(0x020000 | Bit));

  // Descendant numbers start at 10 again with every default sheet.
  EXPECT_EQ(sheet.NextDescendantNumber(), "10");
  EXPECT_EQ(sheet.NextDescendantNumber(), "11");
  // Loading the defaults is the step between two documents. It drops the old document's rules and
  // restarts the numbering.
  LoadViewerDefaults(sheet);
  EXPECT_EQ(sheet.DescendantCounter, 10);
  EXPECT_EQ(sheet.NextDescendantNumber(), "10");
  EXPECT_FALSE(Rule(sheet, ".note"));  // rules of the previous document are gone
}

// The list is sorted without regard to case, so "div" and "Div" are equal keys and both are kept.
// The newer one goes in front at index 0, and Find has to cope with such runs of equal keys.
// "div.x" is a longer key and sorts after both.
TEST(StyleSheet, EqualKeysAreKeptNewestFirst) {
  TStyleList sheet(nullptr);
  // The rules are made with a plain new because the list takes them over in AddObject. The test
  // must not delete them, and a pointer is dead once its entry is deleted.
  auto* first = new TStyleRule;
  auto* second = new TStyleRule;
  sheet.AddObject("Div", first);
  EXPECT_EQ(first->Tag, "Div");
  int at = sheet.AddObject("div", second);
  EXPECT_EQ(sheet.Count(), 2);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(sheet.RuleAt(0), second);
  EXPECT_EQ(sheet.RuleAt(1), first);
  sheet.AddObject("a", new TStyleRule);
  sheet.AddObject("div.x", new TStyleRule);
  sheet.AddObject("b", new TStyleRule);
  std::vector<std::string> keys;
  for (int i = 0; i < sheet.Count(); ++i) keys.push_back(sheet.Strings(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "div", "Div", "div.x"}));
  sheet.Delete(0);  // frees its rule (checked by the leak sanitizer)
  EXPECT_EQ(sheet.Count(), 4);
}

TEST(StyleSheet, HoverRulesSwitchHoverLooksOn) {
  TSectionList root;
  TStyleList sheet(&root);
  LoadViewerDefaults(sheet);
  // The defaults contain a "::hover" rule of their own. Clearing the flag after loading them means
  // that just the two document rules below can turn it on.
  root.HoverActive = false;
  sheet.AddRuleProperty("a:link", "color", "red");
  EXPECT_FALSE(root.HoverActive);
  sheet.AddRuleProperty("p 10div:hover ", "color", "red");
  EXPECT_TRUE(root.HoverActive);
}

// ---------------------------------------------------------------------------------------------
// Cascade

TEST(StyleCascade, DescendantKeysSplitIntoWords) {
  // A key names the styled element first and its ancestors after it. The digits after the first
  // space order the keys and belong to no word, so "210li.menu" gives tag "li" and class "menu".
  // The closing blank must not produce a fourth, empty word.
  auto words = SplitDescendantKey("a 210li.menu ul#nav:hover ");
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].Tag, "a");
  EXPECT_EQ(words[1].Tag, "li");
  EXPECT_EQ(words[1].Class, "menu");
  EXPECT_EQ(words[2].Tag, "ul");
  EXPECT_EQ(words[2].ID, "nav");
  EXPECT_EQ(words[2].Pseudo, "hover");

  words = SplitDescendantKey("p.c#i:link");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].Tag, "p");
  EXPECT_EQ(words[0].Class, "c");
  EXPECT_EQ(words[0].ID, "i");
  EXPECT_EQ(words[0].Pseudo, "link");

  words = SplitDescendantKey(".x 1234#y");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].Class, "x");
  EXPECT_EQ(words[1].ID, "y");

  // At most ten words: the rest stays in the tenth.
  words = SplitDescendantKey("a 1110b c d e f g h i j k l");
  ASSERT_EQ(words.size(), 10u);
  EXPECT_EQ(words[1].Tag, "b");
  // Nine words have been split off by then, "a" to "i". The tenth takes the remaining text uncut
  // as its tag, and since no element has such a tag, an overlong key fits nothing.
  EXPECT_EQ(words[9].Tag, "j k l");
}

// Adds rules from the weakest to the strongest and pushes a new element after each step. The blue
// byte of the colour tells which rule won: tag 1, class 2, tag with class 3, id 4, class with id
// 5, all three 6 and the style attribute 7.
TEST_F(StyleStack, OrderTagClassIdStyleAttribute) {
  Sheet.AddRuleProperty("p", "color", "#000001");
  Sheet.AddRuleProperty("p", "text-align", "right");
  Sheet.AddRuleProperty(".x", "color", "#000002");
  Sheet.AddRuleProperty(".x", "font-style", "italic");
  EXPECT_EQ(Push("p", "x").Props[P::Color], PropValue(0x020000 | Bit));
  Sheet.AddRuleProperty("p.x", "color", "#000003");
  // A new element is needed because the cascade ran when the earlier one was pushed. A rule added
  // later does not reach elements that are already open.
  TProperties& p = Push("p", "x");
  EXPECT_EQ(p.Props[P::Color], PropValue(0x030000 | Bit));
  EXPECT_EQ(p.Props[P::TextAlign], PropValue("right"));  // each rule applied
  EXPECT_EQ(p.Props[P::FontStyle], PropValue("italic"));
  EXPECT_TRUE(p.SetHere[P::Color]);
  EXPECT_FALSE(p.SetHere[P::FontFamily]);
  EXPECT_EQ(p.Props[P::MarginTop], PropValue(PropAutoSpacing));  // the built-in "p" rule
  EXPECT_EQ(p.Tag, "p");
  EXPECT_EQ(p.Class, "x");

  Sheet.AddRuleProperty("#top", "color", "#000004");
  Sheet.AddRuleProperty(".x#top", "color", "#000005");
  EXPECT_EQ(Push("p", "x", "top").Props[P::Color], PropValue(0x050000 | Bit));
  Sheet.AddRuleProperty("p.x#top", "color", "#000006");
  EXPECT_EQ(Push("p", "x", "top").Props[P::Color], PropValue(0x060000 | Bit));
  // Without the class, the stronger rules that name ".x" do not fit, and the plain "#top" rule
  // decides.
  EXPECT_EQ(Push("p", "", "top").Props[P::Color], PropValue(0x040000 | Bit));

  TProperties attribute;
  attribute.SetPropertyFromText("color", "#000007");
  auto style = std::make_shared<TStyleRule>();
  // Hands over the properties that the text has changed, so the style attribute overrides these
  // and leaves the rest to the rules. The alignment "right" from the "p" rule still shows below.
  style->Props.TakeChanged(attribute.Props);
  TProperties& styled = Push("p", "x", "top", "", style);
  EXPECT_EQ(styled.Props[P::Color], PropValue(0x070000 | Bit));
  EXPECT_EQ(styled.StyleAttrProps, style);
  EXPECT_EQ(styled.Props[P::TextAlign], PropValue("right"));

  // Rules and style attributes that give no z-index keep the one an earlier rule gave.
  Sheet.AddRuleProperty(".x", "z-index", "5");
  EXPECT_EQ(Push("p", "x", "top", "", style).ZIndexOf(), 5);
  // The inherited z-index counts as a value but not as one set here, so an attribute could still
  // replace it.
  EXPECT_FALSE(Push("p").SetHere[P::ZIndex]);

  // An HTML attribute after the cascade does not beat any of them.
  styled.SetPropFromAttribute(PropValue(0x999999), P::Color);
  EXPECT_EQ(styled.Props[P::Color], PropValue(0x070000 | Bit));
}

// The order from weak to strong is "a", the built-in "::link", the document's ":link", then
// "a:link". Each step adds the next stronger rule, and the colour of a newly pushed link shows
// that it wins.
TEST_F(StyleStack, LinksTakeTheirPseudoClassRules) {
  TProperties& a = Push("a", "", "", "link");
  EXPECT_TRUE(a.IsLink);
  EXPECT_EQ(a.Props[P::Color], PropValue(0xFF0000 | Bit));  // the built-in "::link"
  EXPECT_EQ(a.Props[P::TextDecoration], PropValue("underline"));

  Sheet.AddRuleProperty("a", "color", "#000001");
  Sheet.AddRuleProperty("a", "font-weight", "bold");
  EXPECT_EQ(Push("a", "", "", "link").Props[P::Color], PropValue(0xFF0000 | Bit));  // "::link" wins over "a"
  Sheet.AddRuleProperty(":link", "color", "#000002");
  EXPECT_EQ(Push("a", "", "", "link").Props[P::Color], PropValue(0x020000 | Bit));
  Sheet.AddRuleProperty("a:link", "color", "#000003");
  TProperties& link = Push("a", "", "", "link");
  EXPECT_EQ(link.Props[P::Color], PropValue(0x030000 | Bit));
  EXPECT_EQ(link.Props[P::FontWeight], PropValue("bold"));
  // A named anchor without an address is no link.
  EXPECT_EQ(Push("a").Props[P::Color], PropValue(0x010000 | Bit));
}

TEST_F(StyleStack, LinkStateFonts) {
  Sheet.AddRuleProperty(":hover", "background-color", "yellow");
  Sheet.AddRuleProperty("a:visited", "font-style", "italic");
  // Working out the looks for visited and hover puts temporary entries on the stack. One left
  // behind would become the parent of whatever is opened next.
  int depth = ElementStack.Count();
  TProperties& a = Push("a", "", "", "link");
  EXPECT_EQ(ElementStack.Count(), depth + 1);  // the temporary entries are gone
  ASSERT_TRUE(a.LinkStateFonts);
  // The four looks are, in order, normal, visited, hovered, and visited and hovered together. In
  // the last one the hover colour wins over the visited purple, while the italic of "a:visited"
  // and the yellow of ":hover" both apply.
  const TFontInfoArray& f = *a.LinkStateFonts;
  EXPECT_EQ(f[0].Color, 0xFF0000 | Bit);
  EXPECT_EQ(f[1].Color, 0x800080 | Bit);
  EXPECT_EQ(f[2].Color, 0xFF0000 | Bit);
  EXPECT_EQ(f[3].Color, 0xFF0000 | Bit);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(f[i].Style & fsUnderline) << i;
    EXPECT_EQ(f[i].Name, "Times New Roman") << i;
    EXPECT_EQ(f[i].Size, 12) << i;
  }
  EXPECT_FALSE(f[0].Style & fsItalic);
  EXPECT_TRUE(f[1].Style & fsItalic);
  EXPECT_TRUE(f[3].Style & fsItalic);  // visited and hovered
  EXPECT_FALSE(f[2].Style & fsItalic);
  EXPECT_EQ(f[0].TextBackground, clNone);
  EXPECT_EQ(f[1].TextBackground, clNone);
  EXPECT_EQ(f[2].TextBackground, 0x00FFFF);
  EXPECT_EQ(f[3].TextBackground, 0x00FFFF);

  // A B inside the link makes all four looks bold; its own size follows into them too.
  Sheet.AddRuleProperty("b", "font-size", "2em");
  TProperties& b = Push("b");
  EXPECT_TRUE(b.IsLink);
  ASSERT_TRUE(b.LinkStateFonts);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(b.LinkStateFonts->Ar[i].Style & fsBold) << i;
    EXPECT_EQ(b.LinkStateFonts->Ar[i].Size, 24) << i;
    // The nested element changes weight and size but must keep the backgrounds of the link it lies
    // in. The comparison reads the outer link's array again after a further push.
    EXPECT_EQ(b.LinkStateFonts->Ar[i].TextBackground, f[i].TextBackground) << i;
  }
  TFontInfoArray copy;
  b.CopyLinkFonts(copy);
  EXPECT_EQ(copy[2].TextBackground, 0x00FFFF);
  EXPECT_TRUE(copy[3].Style & fsBold);

  // An absurd size inside the link keeps the link looks within the bound fonts can take.
  TProperties tiny;
  tiny.SetPropertyFromText("font-size", "-1E300pt");
  auto tinyAttribute = std::make_shared<TStyleRule>();
  tinyAttribute->Props.TakeChanged(tiny.Props);
  TProperties& big = Push("span", "", "", "", tinyAttribute);
  ASSERT_TRUE(big.LinkStateFonts);
  EXPECT_EQ(big.LinkStateFonts->Ar[2].Size, -MaxFontPoints);
  // Takes the extra entry off again, so the bold element is back on top when it is re-inherited
  // below.
  ElementStack.RemoveProps(ElementStack.PropStackTopIndex());

  // Closed out of order below a non-link parent, the B loses its link looks.
  b.ReinheritProps(*ElementStack.PropsAt(0), Sheet, ElementStack.PropStackTopIndex());
  // A new parent outside the link must take both marks away, or the text would go on looking and
  // acting like a link.
  EXPECT_FALSE(b.IsLink);
  EXPECT_FALSE(b.LinkStateFonts);
}

TEST_F(StyleStack, AncestorRules) {
  Push("pre");
  Push("div");
  TProperties& inPre = Push("p");
  EXPECT_EQ(inPre.Props[P::MarginTop], PropValue(0));  // "p 11pre", across the div
  EXPECT_EQ(inPre.Props[P::MarginBottom], PropValue(PropAutoSpacing));
  // Starts again inside the same test. The stack must be emptied before SetUp, because it opens
  // the default entry that the first pushed element inherits from.
  ElementStack.Clear();
  SetUp();
  EXPECT_EQ(Push("p").Props[P::MarginTop], PropValue(PropAutoSpacing));

  // "p" inside "div", written as the reader writes it.
  std::string key = "p 1" + Sheet.NextDescendantNumber() + "div ";
  Sheet.AddRuleProperty(key, "color", "#000009");
  EXPECT_EQ(Push("div").Props[P::Color], PropValue(clBtnText));  // not the div itself
  Push("span");
  EXPECT_EQ(Push("p").Props[P::Color], PropValue(0x090000 | Bit));  // gaps allowed
  ElementStack.Clear();
  SetUp();
  Sheet.AddRuleProperty(key, "color", "#000009");
  EXPECT_EQ(Push("p").Props[P::Color], PropValue(clBtnText));

  // Class and id words on both sides, and a key whose last word is an id alone.
  Sheet.AddRuleProperty(".warn 1" + Sheet.NextDescendantNumber() + "div#main ", "font-weight", "bold");
  Sheet.AddRuleProperty("#only 1" + Sheet.NextDescendantNumber() + "div ", "font-style", "italic");
  Push("div", "", "main");
  TProperties& warn = Push("span", "warn", "only");
  EXPECT_EQ(warn.Props[P::FontWeight], PropValue("bold"));
  // A rule whose last word is an id without tag or class is not applied to descendants, although
  // the span has that id and a div is open.
  EXPECT_EQ(warn.Props[P::FontStyle], PropValue("none"));
  Push("div", "", "side");
  // The nearer div does not fit "div#main", so the search must go on outwards and not stop at the
  // first div.
  EXPECT_EQ(Push("span", "warn").Props[P::FontWeight], PropValue("bold"));  // the outer div#main
  ElementStack.Clear();
  SetUp();
  Push("div", "", "side");
  EXPECT_EQ(Push("span", "warn").Props[P::FontWeight], PropValue("normal"));
}

TEST_F(StyleStack, AncestorRulesAmongManyKeys) {
  // Thousands of keys that start like the element's own word: plain rules the scan passes and
  // descendant rules whose ancestors are not open. The one that fits is still found behind them.
  for (int i = 0; i < 3000; ++i) {
    Sheet.AddRuleProperty("p.c" + IntToStr(i), "margin-left", "1px");
    // Each descendant key gets a fresh number, which keeps keys with the same words apart. This
    // set names 3000 different ancestors, and none is open until the div of class c1500 is pushed.
    Sheet.AddRuleProperty("p 1" + Sheet.NextDescendantNumber() + "div.c" + IntToStr(i) + " ", "color", "#000001");
  }
  Sheet.AddRuleProperty("p.c2999 1" + Sheet.NextDescendantNumber() + "div#end ", "font-weight", "bold");
  Push("div", "", "end");
  TProperties& p = Push("p", "c2999");
  EXPECT_EQ(p.Props[P::FontWeight], PropValue("bold"));
  EXPECT_EQ(p.Props[P::MarginLeft], PropValue("1px"));
  // None of the 3000 ancestor rules may apply yet, so the colour is still the default one.
  EXPECT_EQ(p.Props[P::Color], PropValue(clBtnText));
  Push("div", "c1500");
  EXPECT_EQ(Push("p").Props[P::Color], PropValue(0x010000 | Bit));

  // A key whose last word is a bare "." or ":" names no class or pseudo-class: it styles nothing.
  ElementStack.Clear();
  SetUp();
  Sheet.AddRuleProperty(". 1" + Sheet.NextDescendantNumber() + "div ", "font-style", "italic");
  Sheet.AddRuleProperty(": 1" + Sheet.NextDescendantNumber() + "div ", "font-weight", "bold");
  Push("div");
  TProperties& plain = Push("span");
  EXPECT_EQ(plain.Props[P::FontStyle], PropValue("none"));
  EXPECT_EQ(plain.Props[P::FontWeight], PropValue("normal"));
}

TEST_F(StyleStack, RememberedAncestorRulesFindTheirAncestorsParts) {
  // Enough descendant rules for "span" (many for the depth) that a later span looks them up by its open elements'
  // ids, classes and tags: it must take exactly the rules that the first span's full scan took,
  // in the same order.
  for (int i = 0; i < 200; ++i)
    Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "div.k" + IntToStr(i) + " ", "margin-left",
                          IntToStr(i) + "px");
  Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "ul ", "margin-right", "1px");
  Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "ul#list ", "margin-top", "4px");
  Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "li ", "margin-bottom", "5px");
  Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "div#main ", "margin-bottom", "6px");
  Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "p.k7 ", "font-weight", "bold");
  // The three open elements offer an id, two of them, a class and three tags, so each kind of
  // lookup has something to find. The rule for "p.k7" must find nothing yet.
  Push("div", "k3", "main");
  Push("ul", "", "list");
  Push("li");
  PropValue looks[3][5];  // the later spans take the remembered rules
  for (auto& look : looks) {
    TProperties& span = Push("span");
    look[0] = span.Props[P::MarginLeft];
    look[1] = span.Props[P::MarginRight];
    look[2] = span.Props[P::MarginTop];
    look[3] = span.Props[P::FontWeight];
    look[4] = span.Props[P::MarginBottom];
    // Closing the span gives the next one exactly the same ancestors, so any difference between
    // the looks comes from how the rules were found.
    Pop();
  }
  for (const auto& look : looks) {
    EXPECT_EQ(look[0], PropValue("3px"));  // by class
    EXPECT_EQ(look[1], PropValue("1px"));  // by tag
    EXPECT_EQ(look[2], PropValue("4px"));  // by id
    EXPECT_EQ(look[3], PropValue("normal"));
  }
  EXPECT_EQ(looks[2][4], looks[0][4]);  // the later rule wins in every cascade
  // The remembered rules must be matched against the ancestors open now. This paragraph makes a
  // rule fit that did not fit for the spans before.
  Push("p", "k7");
  EXPECT_EQ(Push("span").Props[P::FontWeight], PropValue("bold"));

  // Outside those elements a span takes none of the rules that fitted the first one.
  ElementStack.Clear();
  SetUp();
  for (int i = 0; i < 200; ++i)
    Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "div.k" + IntToStr(i) + " ", "margin-left",
                          IntToStr(i) + "px");
  Push("div", "k3");
  EXPECT_EQ(Push("span").Props[P::MarginLeft], PropValue("3px"));
  Pop();
  Pop();
  Push("div", "k4");
  EXPECT_EQ(Push("span").Props[P::MarginLeft], PropValue("4px"));
  Pop();
  Pop();
  // With no div open none of the 200 rules fits. A result kept from the earlier spans would show
  // 3px or 4px here.
  EXPECT_EQ(Push("span").Props[P::MarginLeft], PropValue(PropNotSet));
}

TEST_F(StyleStack, SpansOfManyClassesShareOneCandidateIndex) {
  // The descendant rules of "span" are the same for every class of span: the remembered entries
  // of span.c0 ... span.c9 share one index of them, and each span still takes its own rules.
  for (int i = 0; i < 100; ++i)
    Sheet.AddRuleProperty("span 1" + Sheet.NextDescendantNumber() + "div.k" + IntToStr(i) + " ", "margin-left",
                          IntToStr(i) + "px");
  Sheet.AddRuleProperty(".c3", "margin-right", "3px");
  // Holds the entry of the class before, so each class is compared with its predecessor; equal
  // neighbours throughout mean one index for all ten.
  const TStyleList::ElementRules* first = nullptr;
  for (int c = 0; c < 10; ++c) {
    Push("div", "k" + IntToStr(c));
    TProperties& span = Push("span", "c" + IntToStr(c));
    EXPECT_EQ(span.Props[P::MarginLeft], PropValue(IntToStr(c) + "px"));
    EXPECT_EQ(span.Props[P::MarginRight], c == 3 ? PropValue("3px") : PropValue(PropNotSet));
    Pop();
    Pop();
    // Asks for the remembered entry by tag, class and id. It exists because the push above has
    // just run the cascade for that combination.
    const TStyleList::ElementRules* rules = Sheet.RulesFor("span", "c" + IntToStr(c), "");
    ASSERT_NE(rules, nullptr);
    ASSERT_NE(rules->Index, nullptr);
    // Compares the pointers, not the contents: equal copies would pass a test of the results but
    // cost memory for each class.
    if (first != nullptr) EXPECT_EQ(rules->Index, first->Index);
    first = rules;
  }
}

// Sizes are resolved to points when an element is pushed, so a child scales its parent's finished
// size and not its text. The chain runs from 10 to 20 by "2em", to 12 by "small" whatever the
// parent, to 9 by the built-in 75% of "sub", and to 24 by "h1".
TEST_F(StyleStack, FontSizesResolveAgainstTheParent) {
  Sheet.AddRuleProperty("div", "font-size", "10pt");
  Sheet.AddRuleProperty("span", "font-size", "2em");
  Sheet.AddRuleProperty("i", "font-size", "small");
  TProperties& div = Push("div");
  EXPECT_EQ(div.Props[P::FontSize], PropValue(10.0));
  TProperties& span = Push("span");
  EXPECT_EQ(span.Props[P::FontSize], PropValue(20.0));
  // The element's em size belongs to the parent's font: 10 points are 13 pixels after rounding.
  // Measured on its own 20 points, the size would be about twice that.
  EXPECT_EQ(span.EmSize, MulDiv(10, 96, 72));  // measured on the 10-point div
  EXPECT_EQ(Push("i").Props[P::FontSize], PropValue(12.0));
  EXPECT_EQ(Push("sub").Props[P::FontSize], PropValue(9.0));  // 75% of 12 points
  EXPECT_EQ(Push("h1").Props[P::FontSize], PropValue(24.0));
  TProperties& plain = Push("em");
  EXPECT_EQ(plain.Props[P::FontSize], PropValue(24.0));
  // The size was inherited and not given by a rule, so it is not marked and an attribute may still
  // set it.
  EXPECT_FALSE(plain.SetHere[P::FontSize]);
}
