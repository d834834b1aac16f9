// Block boxes, list items, the body block and rule blocks: margins and their collapsing, widths,
// floats and clearing, positioned boxes, stacking order, painting and list markers. Documents are
// built by hand: a body block in the document root holding blocks and text sections.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/HorzLine.h"
#include "engine/HtmlBlocks.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"

using P = PropertyIndex;

namespace {

// BoxEdges has its own numbering, so a PropertyIndex such as MarginTop cannot index it directly.
// BoxEntry converts the four margins once, at compile time.
constexpr int MarginTopE = BoxEntry(P::MarginTop);
constexpr int MarginBottomE = BoxEntry(P::MarginBottom);
constexpr int MarginLeftE = BoxEntry(P::MarginLeft);
constexpr int MarginRightE = BoxEntry(P::MarginRight);

using Style = std::vector<std::pair<P, PropValue>>;

// An element's property set: Arial 12 in black, no margins, then the given properties.
std::unique_ptr<TProperties> MakeProps(const std::string& tag, const Style& style = {}) {
  // The given properties are written last and in order, so they override the defaults above them,
  // and a property that occurs twice keeps its later value.
  auto props = std::make_unique<TProperties>();
  props->Tag = tag;
  props->Props[P::FontFamily] = "Arial";
  props->Props[P::FontSize] = 12.0;
  props->Props[P::FontWeight] = "normal";
  props->Props[P::FontStyle] = "normal";
  props->Props[P::TextDecoration] = "none";
  props->Props[P::TextAlign] = "left";
  props->Props[P::Color] = static_cast<int32_t>(clBlack);
  // Twelve points at 96 dots per inch are 16 pixels, and the ex is taken as half of that. Both are
  // fixed numbers: a style that sets another FontSize does not change them.
  props->EmSize = 16;
  props->ExSize = 8;
  for (const auto& [index, value] : style) props->Props[index] = value;
  return props;
}

// A solid border of the given width on all four sides.
Style Border(const std::string& width, TColor color) {
  // The color is given once for the whole border, while style and width are repeated for each
  // side. Geometry tests count the width twice per axis, so "3px" takes 6 pixels from the width
  // and 6 from the height.
  Style s{{P::BorderStyle, "solid"}, {P::BorderColor, static_cast<int32_t>(color)}};
  for (P side : {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
    s.push_back({side, "solid"});
  for (P side : {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth})
    s.push_back({side, width});
  return s;
}

// The right operand's entries go behind the left's. As MakeProps applies entries in order, the
// right side wins where both set the same property.
Style operator+(Style a, const Style& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A document of one body (no margins) that the tests fill and lay out.
class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body's properties live in the fixture, not in NewBody, so a test can change them and
    // build another body from them.
    BodyProps = MakeProps("body");
    NewBody();
  }

  // An empty document of one body block.
  void NewBody() {
    // Clearing the root gives up the earlier body and what was in it, so a block or section
    // pointer taken before this call must not be used after it. Tests that loop over cases call
    // this first, so that no case sees margins or floats left by the one before.
    Root.Clear();
    auto body = std::make_unique<TBodyBlock>(&Root, *BodyProps, &Root);
    Body = body.get();
    Root.AddSection(std::move(body));
  }

  // A block made as the parser makes it: created for the cell, then added to it.
  template <class Block = TBlock, class... Args>
  Block* AddBlock(TCellBasic& cell, const std::string& tag, const Style& style = {}, Args... args) {
    // The property set is held through its own unique_ptr, so its address stays the same while the
    // vector grows, and it outlives this call. NewBody does not empty the vector.
    Props.push_back(MakeProps(tag, style));
    // The block is told its cell while the cell still ends with the previous section. Margins
    // between neighbours are already collapsed when AddBlock returns, which is why several tests
    // read BoxEdges without calling Layout.
    auto block = std::make_unique<Block>(&Root, *Props.back(), &cell, args...);
    Block* result = block.get();
    cell.AddSection(std::move(block));
    return result;
  }
  TBlock* AddBlock(const std::string& tag, const Style& style = {}) { return AddBlock(*Body->ContentCell, tag, style); }

  TSection* AddText(TCellBasic& cell, const std::string& text) {
    Props.push_back(MakeProps("span"));
    auto section = std::make_unique<TSection>(&Root, nullptr, *Props.back(), nullptr, &cell);
    TokenObj token;
    // The whole string, spaces included, goes in as one token, and each character's source
    // position is its index in the string. Every section therefore starts again at position 0.
    for (size_t i = 0; i < text.size(); ++i) token.AppendChar(text[i], static_cast<int>(i));
    section->AddToken(token);
    TSection* result = section.get();
    cell.AddSection(std::move(section));
    return result;
  }

  // Lays the document out from the top at the given width and returns its height. The default
  // width equals the bitmap's, so layout coordinates can be used directly as pixel coordinates
  // while the document is not scrolled. The widest extent and the cursor count are dropped.
  int Layout(int width = 400) {
    int maxWidth = 0;
    int curs = 0;
    return Root.LayOutAll(Canvas(), 0, width, 600, maxWidth, curs);
  }

  // Paints the document on white; the clip rectangle defaults to the whole bitmap.
  void Paint(TRect clip = {0, 0, 400, 300}) {
    // The whole bitmap is whitened even when the clip is smaller, so a white pixel in a test means
    // that this call painted nothing visible there, not that an earlier picture was left over.
    Canvas().Brush().SetColor(clWhite);
    Canvas().FillRect(Rect(0, 0, 400, 300));
    Root.PaintAll(Canvas(), clip, 6000, 0, 0, 0, 0);
  }

  TColor PixelAt(int x, int y) { return Canvas().Pixels(x, y); }

  // Height of a line of the test font.
  int LineHeight() {
    // The probe goes into Scratch and not into the body, so measuring adds nothing to the document
    // under test. The height comes from the font of the section itself, with the same Arial 12
    // that AddText gives every text.
    TSection* probe = AddText(Scratch, "x");
    int descent = 0;
    return probe->Fonts[0]->GetHeight(descent);
  }

  TCanvas& Canvas() { return Bitmap.Canvas(); }

  // Blocks, cells and text sections of a test are all created with this one root, including those
  // in Scratch, which is never added to it as a section.
  TSectionList Root;
  TBitmap Bitmap{400, 300};
  std::unique_ptr<TProperties> BodyProps;
  TBodyBlock* Body = nullptr;
  std::vector<std::unique_ptr<TProperties>> Props;
  TBlockCell Scratch{&Root};
};

// ---------------------------------------------------------------------------------------------
// Vertical margins

TEST_F(BlocksTest, AdjacentMarginsCollapse) {
  struct Case {
    int bottom, top, gap;
  };
  // Two positive margins give the larger (20 and 10 make 20), mixed signs give the sum (-5 and 10
  // make 5), and two negative ones give the lower (-5 and -10 make -10). A zero bottom margin
  // leaves the top margin as it is.
  for (const Case& c : {Case{20, 10, 20}, Case{-5, 10, 5}, Case{-5, -10, -10}, Case{0, 14, 14}}) {
    SCOPED_TRACE(std::to_string(c.bottom) + " / " + std::to_string(c.top));
    NewBody();
    TBlock* first = AddBlock("div", {{P::MarginBottom, c.bottom}});
    AddText(*first->ContentCell, "one");
    TBlock* second = AddBlock("div", {{P::MarginTop, c.top}});
    AddText(*second->ContentCell, "two");
    Layout();
    // The collapsed gap is stored wholly in the second block's top margin and the first block's
    // bottom becomes 0. If both kept a share, the gap would be counted twice.
    EXPECT_EQ(first->BoxEdges[MarginBottomE], 0);
    EXPECT_EQ(second->YValue - first->ContentBottom, c.gap);
  }
}

TEST_F(BlocksTest, ParagraphSpacingDependsOnWhereTheBlockStarts) {
  const Style spaced{{P::MarginTop, PropAutoSpacing}, {P::MarginBottom, PropAutoSpacing}};
  // Starting the body keeps it.
  TBlock* p = AddBlock("p", spaced);
  // The automatic value has already been turned into pixels here, so BottomMarginAuto is what
  // still tells this bottom margin from one that was given as a number.
  EXPECT_EQ(p->BoxEdges[MarginTopE], AutoSpacingPixels);
  EXPECT_TRUE(p->BottomMarginAuto);
  // Starting another block or a list item drops it.
  TBlock* div = AddBlock("div");
  // The paragraph is the first thing in the div's cell, so there is nothing above it inside that
  // cell to be spaced from, and its automatic top margin becomes 0.
  EXPECT_EQ(AddBlock(*div->ContentCell, "p", spaced)->BoxEdges[MarginTopE], 0);
  TBlockLI* item = AddBlock<TBlockLI>(*Body->ContentCell, "li", {}, UlSy, false, '\0', 1, 1);
  TBlock* inItem = AddBlock(*item->ContentCell, "p", spaced);
  EXPECT_EQ(inItem->BoxEdges[MarginTopE], 0);
  // The bottom spacing stays for now, because another block could still follow in the item. It can
  // be dropped only once the cell is known to be complete.
  EXPECT_EQ(inItem->BoxEdges[MarginBottomE], AutoSpacingPixels);
  // When the cell ends, the last block's automatic bottom spacing goes, also inside a list item.
  Body->ContentCell->ZeroLastBottomMargin();
  // The call was made on the body's cell, yet it reaches the paragraph: the last block of the body
  // is the list item, and the last block of the item's cell is this one.
  EXPECT_EQ(inItem->BoxEdges[MarginBottomE], 0);
  EXPECT_EQ(p->BoxEdges[MarginBottomE], 0);  // collapsed into the div's top margin
}

TEST_F(BlocksTest, AbsoluteBlockIsPassedOverWhenCollapsing) {
  TBlock* first = AddBlock("div", {{P::MarginBottom, 20}});
  AddBlock("div", {{P::Position, "absolute"}, {P::MarginBottom, 50}});
  TBlock* third = AddBlock("div", {{P::MarginTop, 10}});
  // The first and third blocks collapse with each other: the larger of 20 and 10 moves to the
  // third, and the 50 of the absolute block between them plays no part.
  EXPECT_EQ(first->BoxEdges[MarginBottomE], 0);
  EXPECT_EQ(third->BoxEdges[MarginTopE], 20);
}

// ---------------------------------------------------------------------------------------------
// Widths

TEST_F(BlocksTest, WidthsAndHorizontalMargins) {
  struct Case {
    const char* name;
    Style style;
    int left, width;
  };
  // All cases share a 400 pixel wide body. Padding 5 and border 2 on each side leave 400 - 14 =
  // 386, starting at 7. Two automatic margins split the spare 300 into 150 each, while a single
  // automatic left margin takes all 300. A width of 900 is cut to 400, but the left margin of 10
  // stays.
  const std::vector<Case> cases = {
      {"no style", Style{{P::PaddingLeft, 5}, {P::PaddingRight, 5}} + Border("2px", clRed), 7, 386},
      {"percent", {{P::Width, "50%"}}, 0, 200},
      {"pixels", {{P::Width, "150px"}}, 0, 150},
      {"centred", {{P::Width, 100}, {P::MarginLeft, "auto"}, {P::MarginRight, "auto"}}, 150, 100},
      {"right-aligned", {{P::Width, 100}, {P::MarginLeft, "auto"}}, 300, 100},
      {"too wide", {{P::Width, 900}, {P::MarginLeft, 10}}, 10, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewBody();
    TBlock* block = AddBlock("div", c.style);
    Layout();
    EXPECT_EQ(block->ContentLeft, c.left);
    EXPECT_EQ(block->ContentWidth(), c.width);
  }
}

TEST_F(BlocksTest, WidthNeverBelowWidestWord) {
  TBlock* block = AddBlock("div", {{P::Width, 10}});
  TSection* text = AddText(*block->ContentCell, "Unbreakable");
  Layout();
  int minWidth = 0, maxWidth = 0;
  text->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_GT(minWidth, 10);
  // A width of 10 is too small for the word, so the block grows to the text's minimum width, which
  // is that of its widest unbreakable piece.
  EXPECT_EQ(block->ContentWidth(), minWidth);
}

TEST_F(BlocksTest, WidthRangeLeavesTheLatestLayout) {
  TBlock* block = AddBlock("div", {{P::MarginLeft, "10%"}, {P::PaddingLeft, "5%"}, {P::Width, "50%"}});
  AddText(*block->ContentCell, "words");
  Layout();
  // Percentages are taken from the 400 pixel layout width: 10% is 40, 5% is 20 and 50% is 200.
  // Measuring with WidthRange afterwards must leave these values alone, because painting still
  // uses the latest layout.
  EXPECT_EQ(block->BoxEdges[MarginLeftE], 40);
  EXPECT_EQ(block->BoxEdges[PaddingLeftE], 20);
  EXPECT_EQ(block->ContentWidth(), 200);
  int minWidth = 0, maxWidth = 0;
  block->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(block->BoxEdges[MarginLeftE], 40);
  EXPECT_EQ(block->BoxEdges[PaddingLeftE], 20);
  EXPECT_EQ(block->ContentWidth(), 200);
}

TEST_F(BlocksTest, FloatWithAutomaticRightMarginGetsNone) {
  TBlock* block = AddBlock("div", {{P::Float, "left"}, {P::Width, 100}, {P::MarginRight, "auto"}});
  Layout();
  // In the normal flow an automatic margin takes up spare room. A float is as wide as its box, so
  // the automatic margin counts as 0 and not as the remaining 300 pixels.
  EXPECT_EQ(block->BoxEdges[MarginRightE], 0);
}

TEST_F(BlocksTest, WidthRangeAddsPaddingAndBorders) {
  TBlock* fixed = AddBlock("div", {{P::Width, 100}, {P::PaddingLeft, 5}, {P::MarginRight, "auto"}});
  int minWidth = 0, maxWidth = 0;
  fixed->WidthRange(Canvas(), minWidth, maxWidth);
  // The given width covers the content only, so the padding is added: 100 + 5. An automatic margin
  // adds nothing, and with a fixed width the minimum and maximum are equal.
  EXPECT_EQ(minWidth, 105);
  EXPECT_EQ(maxWidth, 105);

  TBlock* list = AddBlock("ul", Border("3px", clBlack));
  list->ListIndent = true;
  TSection* text = AddText(*list->ContentCell, "a few words");
  int textMin = 0, textMax = 0;
  text->WidthRange(Canvas(), textMin, textMax);
  list->WidthRange(Canvas(), minWidth, maxWidth);
  // The 6 is the 3 pixel border on the left and on the right. The list indent counts in both
  // limits, so a container sized from them has room for the markers.
  EXPECT_EQ(minWidth, textMin + ListIndentPixels + 6);
  EXPECT_EQ(maxWidth, textMax + ListIndentPixels + 6);
}

// ---------------------------------------------------------------------------------------------
// Geometry and painting of the box

TEST_F(BlocksTest, BordersAndPaddingInTheGeometry) {
  const Style style = Style{{P::MarginTop, 10}, {P::MarginLeft, 10}, {P::MarginBottom, 10}, {P::PaddingTop, 5},
                            {P::PaddingLeft, 5}, {P::PaddingBottom, 5}, {P::PaddingRight, 5},
                            {P::BackgroundColor, static_cast<int32_t>(clBlue)}} +
                      Border("3px", clRed);
  TBlock* block = AddBlock("div", style);
  AddText(*block->ContentCell, "Text");
  const int height = Layout();
  const int line = LineHeight();
  // Content starts after the margin, border and padding: 10 + 3 + 5 = 18 on both axes. In the
  // width, the 10 is the left margin alone and the 16 is border and padding on both sides, 2 * (3
  // + 5). SectionHeight includes the vertical margins too, as it is the distance to whatever
  // follows.
  EXPECT_EQ(block->YValue, 18);
  EXPECT_EQ(block->ContentLeft, 18);
  EXPECT_EQ(block->ContentWidth(), 400 - 10 - 16);
  EXPECT_EQ(block->SectionHeight, 10 + 3 + 5 + line + 5 + 3 + 10);
  EXPECT_EQ(height, block->SectionHeight);

  Paint();
  EXPECT_EQ(PixelAt(10, 10), clRed);    // border corner
  EXPECT_EQ(PixelAt(399, 12), clRed);   // right border
  EXPECT_EQ(PixelAt(14, 14), clBlue);   // padding box
  EXPECT_EQ(PixelAt(9, 10), clWhite);   // margin
  EXPECT_EQ(PixelAt(12, 9), clWhite);
  // This is the first row below the box: everything down to the bottom border is counted, but not
  // the bottom margin. The row above it must therefore be red and this one white.
  const int borderBottom = 10 + 3 + 5 + line + 5 + 3;
  EXPECT_EQ(PixelAt(50, borderBottom - 1), clRed);
  EXPECT_EQ(PixelAt(50, borderBottom), clWhite);
}

TEST_F(BlocksTest, PaintingStaysInsideTheClipRectangle) {
  AddBlock("div", Style{{P::Height, 200}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}} + Border("4px", clRed));
  Layout();
  // The clip lies inside the box, away from its borders. Only its top edge is exceeded: column 49
  // stays white, and so does 100, since the right and bottom edges of a rectangle are exclusive.
  Paint(Rect(50, 50, 100, 100));
  EXPECT_EQ(PixelAt(60, 60), clBlue);
  EXPECT_EQ(PixelAt(60, 48), clBlue);  // the box's window reaches 2 rows above the clip
  EXPECT_EQ(PixelAt(60, 47), clWhite);
  EXPECT_EQ(PixelAt(49, 60), clWhite);
  EXPECT_EQ(PixelAt(1, 1), clWhite);  // border outside the clip
  EXPECT_EQ(PixelAt(100, 100), clWhite);
}

TEST_F(BlocksTest, ScrolledBoxCoversTheTopRowOfTheWindow) {
  // The viewer paints with a rectangle that starts at row 1: a box crossing the window's top
  // edge still covers row 0, background and borders alike.
  AddBlock("div", Style{{P::Height, 500}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}} + Border("4px", clRed));
  Layout();
  // The box is 508 pixels high with its borders, more than the 300 rows of the bitmap, so after
  // scrolling by 100 its top border is out of sight and row 0 cuts through its middle. Column 1
  // then shows the left border and column 200 the background.
  Root.ScrollTo(100);
  Paint(Rect(0, 1, 400, 300));
  EXPECT_EQ(PixelAt(200, 0), clBlue);
  EXPECT_EQ(PixelAt(1, 0), clRed);
  EXPECT_EQ(PixelAt(200, 1), clBlue);
}

TEST_F(BlocksTest, HiddenBlockTakesRoomButPaintsNothing) {
  TBlock* hidden = AddBlock("div", {{P::Height, 40}, {P::Visibility, static_cast<int32_t>(VisibilityHidden)},
                                     {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  // The child has no visibility of its own, as MakeProps does not inherit. That it leaves no red
  // shows that a hidden block keeps its whole content from being painted.
  AddBlock(*hidden->ContentCell, "div", {{P::Height, 10}, {P::BackgroundColor, static_cast<int32_t>(clRed)}});
  TBlock* after = AddBlock("div");
  Layout();
  EXPECT_EQ(hidden->SectionHeight, 40);
  EXPECT_EQ(after->YValue, 40);
  Paint();
  EXPECT_EQ(PixelAt(5, 5), clWhite);
  EXPECT_EQ(PixelAt(5, 30), clWhite);
}

TEST_F(BlocksTest, BackgroundNotPrintedWithoutTableBackgrounds) {
  AddBlock("div", {{P::Height, 20}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  Root.Printing = true;
  Layout();
  Paint();
  EXPECT_EQ(PixelAt(5, 5), clWhite);
  // The option is looked up while painting: the second Paint shows the background without a new
  // layout.
  Root.PrintTableBackground = true;
  Paint();
  EXPECT_EQ(PixelAt(5, 5), clBlue);
}

// ---------------------------------------------------------------------------------------------
// Floats and clearing

TEST_F(BlocksTest, TextFlowsBesideFloats) {
  TBlock* left = AddBlock("div", {{P::Float, "left"}, {P::Width, 100}, {P::Height, 60}});
  TBlock* right = AddBlock("div", {{P::Float, "right"}, {P::Width, 80}, {P::Height, 60}});
  TSection* text = AddText(*Body->ContentCell, "Words beside the floats");
  Layout();
  EXPECT_EQ(left->SectionHeight, 0);  // a float takes no room in the flow
  EXPECT_EQ(left->DrawBot, 60);
  // The right float is 80 wide and ends at the body's edge, 400 - 80. The text starts at the same
  // height as both floats, and only its lines are narrowed, to the 220 pixels left between them.
  EXPECT_EQ(right->ContentLeft, 320);
  EXPECT_EQ(text->YValue, 0);
  ASSERT_FALSE(text->Lines.empty());
  EXPECT_EQ(text->Lines[0].LineIndent, 100);
  EXPECT_EQ(text->Lines[0].LineWidth, 400 - 100 - 80);
}

// A floating block's box (background and border) is painted where the float lies, with its margin.
TEST_F(BlocksTest, FloatingBoxesArePaintedWhereTheyLie) {
  AddBlock("div", Style{{P::Float, "left"}, {P::Width, 100}, {P::Height, 40}, {P::MarginLeft, 10}, {P::MarginBottom, 6},
                        {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  AddBlock("div", Style{{P::Float, "right"}, {P::Width, 80}, {P::Height, 30}, {P::MarginRight, 5},
                        {P::BackgroundColor, static_cast<int32_t>(clYellow)}} +
                      Border("2px", clRed));
  // The left float's blue box covers columns 10 to 109 and rows 0 to 39. The other ends 5 pixels
  // before the edge, so its border runs from 400 - 5 - 84 = 311 to 394 and down to row 33, with
  // yellow in columns 313 to 392 and rows 2 to 31. The points lie on both sides of these edges.
  Layout();
  Paint();
  struct Case {
    int X, Y;
    TColor Color;
  } cases[] = {
      {10, 0, clBlue},    {109, 39, clBlue},  {9, 5, clWhite},    {110, 5, clWhite},  {50, 40, clWhite},
      {311, 0, clRed},    {394, 33, clRed},   {313, 2, clYellow}, {392, 31, clYellow}, {310, 5, clWhite},
      {395, 5, clWhite},  {350, 34, clWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelAt(c.X, c.Y), c.Color) << c.X << "," << c.Y;
}

TEST_F(BlocksTest, ClearMovesBelowFloats) {
  AddBlock("div", {{P::Float, "left"}, {P::Width, 100}, {P::Height, 120}});
  AddBlock("div", {{P::Height, 100}});
  TBlock* cleared = AddBlock("div", {{P::Clear, "both"}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  TBlock* rightOnly = AddBlock("div", {{P::Clear, "right"}});
  Layout();
  // The cleared block would start at 100, below the block before it, but the left float reaches
  // down to 120. The missing 20 are its clear offset. A block that clears only the right side
  // finds no right float and is not moved.
  EXPECT_EQ(cleared->StartY, 100);
  EXPECT_EQ(cleared->ClearOffset(), 20);
  EXPECT_EQ(cleared->YValue, 120);
  EXPECT_EQ(rightOnly->ClearOffset(), 0);
}

TEST_F(BlocksTest, ListContentKeepsItsIndentFromALeftFloat) {
  AddBlock("div", {{P::Float, "left"}, {P::Width, 100}, {P::Height, 50}});
  TBlock* list = AddBlock("ul");
  list->ListIndent = true;
  // This spacer pushes the next list to 60, past the float's bottom at 50, so one list is laid out
  // beside the float and the other below it.
  AddBlock("div", {{P::Height, 60}});
  TBlock* away = AddBlock("ul", {{P::MarginLeft, 40}});
  away->ListIndent = true;
  Layout();
  // The float's edge at 100 has replaced the room where the markers would stand, so the indent is
  // added after it and taken from the width as well.
  EXPECT_EQ(list->ContentLeft, 100 + ListIndentPixels);
  EXPECT_EQ(list->ContentWidth(), 400 - 100 - ListIndentPixels);
  EXPECT_EQ(away->ContentLeft, 40);  // below the float: far enough from the edge
}

TEST_F(BlocksTest, FloatInsideAFloatKeepsToItsParent) {
  AddBlock("div", {{P::Float, "left"}, {P::Width, 100}, {P::Height, 50}});
  TBlock* outer = AddBlock("div", {{P::Float, "left"}, {P::Width, 200}});
  TBlock* inner = AddBlock(*outer->ContentCell, "div", {{P::Float, "right"}, {P::Width, 30}, {P::Height, 10}});
  Layout();
  EXPECT_EQ(outer->ContentLeft, 100);
  EXPECT_EQ(outer->ContentWidth(), 200);
  // The outer float spans 100 to 300, and the inner one is set against that right edge, at 270.
  // Measured from the body's edge it would be at 370.
  EXPECT_EQ(inner->ContentLeft, 100 + 200 - 30);
}

// ---------------------------------------------------------------------------------------------
// Positioned boxes and stacking order

TEST_F(BlocksTest, AbsoluteBlocksTakeNoRoom) {
  AddBlock("div", {{P::Height, 30}});
  TBlock* inFlow = AddBlock("div", {{P::Position, "absolute"}, {P::Width, 50}, {P::Height, 10}, {P::MarginTop, 4}});
  TBlock* placed = AddBlock("div", {{P::Position, "absolute"}, {P::Top, 50}, {P::Left, 60}, {P::Width, 30},
                                     {P::Height, 20}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  TBlock* after = AddBlock("div", {{P::Height, 10}});
  const int height = Layout();
  // Without a top value the block stays at its place in the flow: 30 for the block above plus its
  // own margin of 4. It still adds no height, so the block after it also starts at 30.
  EXPECT_EQ(inFlow->YValue, 34);  // where it would have started
  EXPECT_EQ(inFlow->SectionHeight, 0);
  EXPECT_EQ(inFlow->DrawHeight, 0);
  EXPECT_EQ(placed->YValue, 50);
  EXPECT_EQ(placed->ContentLeft, 60);
  EXPECT_EQ(placed->ContentWidth(), 30);
  EXPECT_EQ(after->YValue, 30);
  // The last block in the flow ends at 40, but the positioned box ends at 50 + 20 = 70, and the
  // document has to be high enough to scroll to it.
  EXPECT_EQ(height, 70);  // the document reaches down to the positioned box
  Paint();
  EXPECT_EQ(PixelAt(65, 55), clBlue);
  EXPECT_EQ(PixelAt(59, 55), clWhite);
  EXPECT_EQ(PixelAt(65, 70), clWhite);
}

// A cell of its own (as a table cell is) lays its sections out from X 0 with the container origin
// 1000, 1000: an absolute block without left still measures its room from where it stands.
TEST_F(BlocksTest, AbsoluteBlockWithoutLeftFitsItsCell) {
  TCell cell(&Root);
  TBlock* block = AddBlock(cell, "div", {{P::Position, "absolute"}});
  TSection* text = AddText(*block->ContentCell, "Words enough to run far wider than the cell they stand in");
  int textMin = 0, textMax = 0;
  text->WidthRange(Canvas(), textMin, textMax);
  // Guards the test itself: unless the text is wider than the cell on a single line, the checks
  // for wrapping below would prove nothing.
  ASSERT_GT(textMax, 200);
  int maxWidth = 0, curs = 0;
  cell.LayOutAll(Canvas(), 0, 200, 600, maxWidth, curs);
  EXPECT_EQ(block->ContentLeft, 0);
  EXPECT_EQ(block->ContentWidth(), 200);
  EXPECT_GT(text->Lines.size(), 1u);
  EXPECT_GE(maxWidth, textMin);
  EXPECT_LE(maxWidth, 200);
}

TEST_F(BlocksTest, RelativeBlockMovesWithoutMovingOthers) {
  TBlock* moved = AddBlock("div", {{P::Position, "relative"}, {P::Top, 10}, {P::Left, 5}, {P::Height, 20},
                                    {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  TSection* text = AddText(*moved->ContentCell, "Moved");
  TBlock* after = AddBlock("div");
  Layout();
  // YValue of a relative block stays at its place in the flow, and the offset is applied only to
  // its content and its painting. The block after it therefore starts at 20, while the blue box
  // covers rows 10 to 29 from column 5 on.
  EXPECT_EQ(moved->YValue, 0);
  EXPECT_EQ(text->YValue, 10);  // laid out, and so hit, at the moved place
  EXPECT_EQ(moved->SectionHeight, 20);
  EXPECT_EQ(after->YValue, 20);
  Paint();
  EXPECT_EQ(PixelAt(6, 29), clBlue);
  EXPECT_EQ(PixelAt(6, 9), clWhite);
  EXPECT_EQ(PixelAt(4, 15), clWhite);
}

TEST_F(BlocksTest, RelativeBlockMovedUpKeepsItsLinesInTheBox) {
  AddBlock("div", {{P::Height, 30}});
  TBlock* moved = AddBlock("div", {{P::Position, "relative"}, {P::Top, -10}, {P::MarginLeft, 25}, {P::MarginRight, 15}});
  TSection* text = AddText(*moved->ContentCell, "Moved up");
  Layout();
  EXPECT_EQ(moved->YValue, 30);
  EXPECT_EQ(text->YValue, 20);
  ASSERT_FALSE(text->Lines.empty());
  // Line indents count from the content box and not from the document's edge, so the 25 pixel
  // margin must not show up here. It only narrows the line, together with the right margin, to
  // 360.
  EXPECT_EQ(text->Lines[0].LineIndent, 0);  // from the content box's left edge
  EXPECT_EQ(text->Lines[0].LineWidth, 400 - 25 - 15);
}

TEST_F(BlocksTest, ChildrenPaintInStackingOrder) {
  TBlock* staticA = AddBlock("div", {{P::ZIndex, 5}});  // no effect without position
  TBlock* minus = AddBlock("div", {{P::Position, "relative"}, {P::ZIndex, -1}});
  TBlock* two = AddBlock("div", {{P::Position, "absolute"}, {P::ZIndex, 2}});
  TSection* text = AddText(*Body->ContentCell, "text");
  TBlock* one = AddBlock("div", {{P::Position, "relative"}, {P::ZIndex, 1}});
  TBlock* floating = AddBlock("div", {{P::Float, "right"}, {P::Width, 10}});
  TBlock* staticB = AddBlock("div");
  // A z-index counts ten per step, which leaves room for floats between normal content and
  // positioned boxes: a float has 1 and a relative block with z-index 1 has more.
  EXPECT_EQ(two->ZOrder, 20);
  EXPECT_EQ(floating->ZOrder, 1);
  Layout();
  // Sections with equal keys keep their document order, as staticA, text and staticB do. The
  // z-index of 5 on staticA is ignored because the block is not positioned.
  const std::vector<TSectionBase*> expected = {minus, staticA, text, staticB, floating, one, two};
  std::vector<TSectionBase*> order(Body->PaintOrder().begin(), Body->PaintOrder().end());
  EXPECT_EQ(order, expected);
}

TEST_F(BlocksTest, LaterLayerPaintsOverEarlier) {
  AddBlock("div", {{P::Position, "absolute"}, {P::Top, 0}, {P::Left, 0}, {P::Width, 50}, {P::Height, 50},
                   {P::ZIndex, 2}, {P::BackgroundColor, static_cast<int32_t>(clRed)}});
  AddBlock("div", {{P::Position, "absolute"}, {P::Top, 0}, {P::Left, 0}, {P::Width, 50}, {P::Height, 50},
                   {P::ZIndex, 1}, {P::BackgroundColor, static_cast<int32_t>(clBlue)}});
  Layout();
  Paint();
  // Both boxes cover the same square. The blue one comes later in the document, so red can only be
  // on top because of its higher z-index.
  EXPECT_EQ(PixelAt(10, 10), clRed);
}

// ---------------------------------------------------------------------------------------------
// Body and rule blocks

TEST_F(BlocksTest, BodyLaysOutFromItsOwnMargin) {
  BodyProps->Props[P::MarginLeft] = 10;
  BodyProps->Props[P::MarginTop] = 8;
  // SetUp has already built a body with no margins, and a block takes its box values from the
  // properties when it is created, so changing them needs a new body.
  Root.Clear();
  auto body = std::make_unique<TBodyBlock>(&Root, *BodyProps, &Root);
  Body = body.get();
  Root.AddSection(std::move(body));
  TSection* text = AddText(*Body->ContentCell, "Body text");
  // The body is laid out directly here and not through the root, so the test must supply the
  // indent manager with its edges and width, and hand it to the cell before the call.
  IndentManager imgr;
  imgr.ResetEdges(0, 400);
  imgr.Width = 400;
  int maxWidth = 0, curs = 0;
  Body->ContentCell->IMgr = &imgr;
  Body->LayOut(Canvas(), 50, 0, 1000, 1000, 400, 600, imgr, maxWidth, curs);
  // The starting value of 50 passed in has no influence: the left edge comes from the body's own
  // margin of 10, and the width is what remains of 400.
  EXPECT_EQ(Body->ContentLeft, 10);
  EXPECT_EQ(Body->ContentWidth(), 390);
  EXPECT_EQ(Body->DrawTop, 8);
  EXPECT_EQ(text->Lines.at(0).LineIndent, 0);
  EXPECT_EQ(maxWidth, 400);
}

TEST_F(BlocksTest, RuleBlockAlignsItsRule) {
  struct Case {
    uint8_t align;
    int left;
  };
  // Alignment 1 puts the 50 pixel rule at the left edge, 2 in the middle at (400 - 50) / 2 = 175,
  // and 3 at the right at 400 - 50 = 350.
  for (const Case& c : {Case{1, 0}, Case{2, 175}, Case{3, 350}}) {
    NewBody();
    THRBlock* block = AddBlock<THRBlock>(*Body->ContentCell, "hr", {{P::Width, 50}, {P::Height, 6}});
    block->RuleAlign = c.align;
    TProperties ruleProps;
    THorzLine rule(&Root, ruleProps, nullptr);
    block->Rule = &rule;
    Layout();
    EXPECT_EQ(block->ContentLeft, c.left);
    EXPECT_EQ(block->ContentWidth(), 50);
    EXPECT_EQ(rule.RuleSize, 6);
    // The rule is a local object that the block merely points to, and the block stays in the
    // document after this pass. The pointer must be reset before the rule is destroyed.
    block->Rule = nullptr;
  }
  // A margin of 395 leaves 5 pixels of the 400, and the block then takes the smallest allowed rule
  // width.
  THRBlock* narrow = AddBlock<THRBlock>(*Body->ContentCell, "hr", {{P::MarginLeft, 395}});
  Layout();
  EXPECT_EQ(narrow->ContentWidth(), THRBlock::MinRuleWidth);
}

// ---------------------------------------------------------------------------------------------
// List items

TEST(ListMarkers, NumberingStyles) {
  struct Case {
    uint8_t style;
    int number;
    const char* text;
  };
  // Letters count without a zero: 26 is z, 27 starts again as aa, 702 = 26 * 26 + 26 is ZZ and 703
  // is AAA. Roman numerals cover 1 to 3999. Numbers that a style cannot express are written in
  // decimal. The lowest int is spelled as a subtraction because its digits alone do not fit an int
  // literal.
  const Case cases[] = {
      {ListDecimal, 1, "1."},          {ListDecimal, 1234567, "1234567."}, {ListDecimal, -3, "-3."},
      {ListLowerAlpha, 1, "a."},       {ListLowerAlpha, 26, "z."},         {ListLowerAlpha, 27, "aa."},
      {ListUpperAlpha, 28, "AB."},     {ListUpperAlpha, 702, "ZZ."},       {ListUpperAlpha, 703, "AAA."},
      {ListLowerAlpha, 0, "0."},       {ListUpperRoman, 1, "I."},          {ListUpperRoman, 3, "III."},
      {ListUpperRoman, 25, "XXV."},    {ListLowerRoman, 4, "iv."},         {ListLowerRoman, 1994, "mcmxciv."},
      {ListUpperRoman, 3999, "MMMCMXCIX."}, {ListUpperRoman, 4000, "4000."}, {ListUpperRoman, 0, "0."},
      {ListLowerRoman, -2147483647 - 1, "-2147483648."},
  };
  for (const Case& c : cases) EXPECT_EQ(TBlockLI::MarkerText(c.style, c.number), c.text) << int(c.style);
}

TEST_F(BlocksTest, ItemStyleFromItsList) {
  struct Case {
    HtmlSymbol list;
    bool plain;
    char type;
    int level;
    const char* css;
    uint8_t kind, style;
  };
  // The type letter picks the style in an ordered list, and a list-style-type overrides it without
  // changing the kind. Unordered lists go by level: disc, circle, square, then disc again at level
  // 4. A plain list shows no marker, and an item outside any list gets a disc.
  const Case cases[] = {
      {OlSy, false, 'I', 1, nullptr, TBlockLI::OrderedList, ListUpperRoman},
      {OlSy, false, 'a', 1, nullptr, TBlockLI::OrderedList, ListLowerAlpha},
      {OlSy, false, '1', 1, nullptr, TBlockLI::OrderedList, ListDecimal},
      {OlSy, false, '1', 1, "square", TBlockLI::OrderedList, ListSquare},
      {UlSy, false, 0, 1, nullptr, TBlockLI::UnorderedList, ListDisc},
      {UlSy, false, 0, 2, nullptr, TBlockLI::UnorderedList, ListCircle},
      {MenuSy, false, 0, 3, nullptr, TBlockLI::UnorderedList, ListSquare},
      {DirSy, false, 0, 4, nullptr, TBlockLI::UnorderedList, ListDisc},
      {UlSy, true, 0, 1, nullptr, TBlockLI::UnorderedList, ListNone},
      {UlSy, false, 0, 1, "none", TBlockLI::UnorderedList, ListNone},
      {DlSy, false, 0, 1, nullptr, TBlockLI::DefinitionList, ListBlank},
      {BodySy, false, 0, 0, nullptr, TBlockLI::NoList, ListDisc},
  };
  for (const Case& c : cases) {
    Style style;
    // The property is added only when the case names one, so the other cases test an item for
    // which it was never set.
    if (c.css) style.push_back({P::ListStyleType, c.css});
    TBlockLI* item = AddBlock<TBlockLI>(*Body->ContentCell, "li", style, c.list, c.plain, c.type, 1, c.level);
    EXPECT_EQ(item->ListKind, c.kind) << int(c.list) << " level " << c.level;
    EXPECT_EQ(item->ListStyle, c.style) << int(c.list) << " level " << c.level;
  }
}

TEST_F(BlocksTest, ItemOutsideAListIsIndented) {
  TBlockLI* loose = AddBlock<TBlockLI>(*Body->ContentCell, "li", {}, BodySy, false, '\0', 1, 0);
  TBlockLI* given = AddBlock<TBlockLI>(*Body->ContentCell, "li", {{P::MarginLeft, 30}}, BodySy, false, '\0', 1, 0);
  AddText(*loose->ContentCell, "Loose");
  Layout();
  // The item has no list to make room for its marker, so it brings a margin of its own, but only
  // where the style gives none: the second item keeps its 30.
  EXPECT_EQ(loose->ContentLeft, TBlockLI::LooseItemMargin);
  EXPECT_EQ(given->ContentLeft, 30);
  // Its disc stands at the left edge of the content, on the first line's baseline.
  Paint();
  ASSERT_GT(loose->FirstLineBaseline, 0);
  EXPECT_EQ(PixelAt(TBlockLI::LooseItemMargin + 2, loose->FirstLineBaseline - 4), clBlack);
}

TEST_F(BlocksTest, MarkersPaintLeftOfTheFirstLine) {
  TBlock* list = AddBlock("ul", {{P::MarginLeft, 40}});
  TBlockLI* disc = AddBlock<TBlockLI>(*list->ContentCell, "li", {{P::Color, static_cast<int32_t>(clRed)}}, UlSy,
                                      false, '\0', 1, 1);
  AddText(*disc->ContentCell, "Disc");
  TBlockLI* square = AddBlock<TBlockLI>(*list->ContentCell, "li", {}, UlSy, false, '\0', 2, 3);
  AddText(*square->ContentCell, "Square");
  TBlockLI* number = AddBlock<TBlockLI>(*list->ContentCell, "li", {}, OlSy, false, '1', 7, 1);
  AddText(*number->ContentCell, "Seven");
  TBlockLI* empty = AddBlock<TBlockLI>(*list->ContentCell, "li", {}, OlSy, false, '1', 8, 1);
  Layout();
  ASSERT_GT(disc->FirstLineBaseline, 0);
  // An item without text has no first line, so its baseline stays 0.
  EXPECT_EQ(empty->FirstLineBaseline, 0);
  // The hook is kept in the root and shared by all items. It must be empty after layout, or it
  // would still refer to an item when later lines are laid out.
  EXPECT_EQ(Root.FirstLineHook, nullptr);
  Paint();
  const int y = disc->FirstLineBaseline;
  // The list's margin puts the content at 40, and markers are placed leftwards from there and
  // upwards from the baseline. The disc takes its item's own color, and nothing of it reaches
  // below the baseline.
  EXPECT_EQ(PixelAt(40 - 13, y - 4), clRed);
  EXPECT_EQ(PixelAt(40 - 13, y + 1), clWhite);
  const int ys = square->FirstLineBaseline;
  EXPECT_EQ(PixelAt(40 - 15, ys - 6), clBlack);
  EXPECT_EQ(PixelAt(40 - 11, ys - 2), clBlack);
  // The number's text ends 10 pixels left of the content.
  const int yn = number->FirstLineBaseline;
  // The exact shape of the digits depends on the installed font, so the test only looks for some
  // ink left of column 30 and for none in column 30 itself, which is 40 - 10.
  bool inked = false;
  for (int x = 0; x < 30; ++x)
    for (int row = yn - 12; row <= yn; ++row) inked = inked || PixelAt(x, row) != clWhite;
  EXPECT_TRUE(inked);
  for (int row = yn - 12; row <= yn + 3; ++row) EXPECT_EQ(PixelAt(30, row), clWhite);
}

TEST_F(BlocksTest, BrokenBulletPictureFallsBackToTheBullet) {
  Root.ShowImages = true;
  TBlock* list = AddBlock("ul", {{P::MarginLeft, 40}});
  TBlockLI* item = AddBlock<TBlockLI>(*list->ContentCell, "li", {{P::ListStyleImage, "url(missing.gif)"}}, UlSy,
                                      false, '\0', 1, 1);
  AddText(*item->ContentCell, "Item");
  ASSERT_TRUE(item->BulletImage());
  Layout();
  // The picture is present until layout tries to get it. When that fails it is dropped, and
  // painting falls back to the disc of a first-level list.
  EXPECT_FALSE(item->BulletImage());
  Paint();
  EXPECT_EQ(PixelAt(40 - 13, item->FirstLineBaseline - 4), clBlack);
}

// ---------------------------------------------------------------------------------------------
// Copies for printing

TEST_F(BlocksTest, CloneKeepsTheBoxAndItsChildren) {
  TBlock* block = AddBlock("div", {{P::MarginTop, 7}, {P::BackgroundImage, "url(tile.bmp)"}});
  AddText(*block->ContentCell, "Copied");
  ASSERT_TRUE(block->BackgroundImage());
  // Declared before the copies made for it, so it is destroyed after them.
  TSectionList copyRoot;
  auto copy = block->Clone(&copyRoot);
  auto* clone = dynamic_cast<TBlock*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->BoxEdges[MarginTopE], 7);
  EXPECT_EQ(clone->ContentCell->Count(), 1);
  EXPECT_FALSE(clone->BackgroundImage());  // backgrounds are not printed
  // The setting is read from the root that the copy is made for, at the time of cloning. The copy
  // made before this line stays without a background.
  copyRoot.PrintTableBackground = true;
  auto printed = block->Clone(&copyRoot);
  EXPECT_TRUE(dynamic_cast<TBlock*>(printed.get())->BackgroundImage());
  TBlock* raised = AddBlock("div", {{P::Position, "relative"}, {P::ZIndex, 3}});
  // The copy is a temporary that lives until the end of the whole statement, so its pointer may be
  // used inside the check but must not be stored.
  EXPECT_EQ(dynamic_cast<TBlock*>(raised->Clone(&copyRoot).get())->ZOrder, 30);  // the stacking key

  TBlockLI* item = AddBlock<TBlockLI>(*Body->ContentCell, "li", {}, OlSy, false, 'i', 4, 1);
  auto itemCopy = item->Clone(&copyRoot);
  auto* itemClone = dynamic_cast<TBlockLI*>(itemCopy.get());
  ASSERT_NE(itemClone, nullptr);
  EXPECT_EQ(itemClone->ListStyle, ListLowerRoman);
  EXPECT_EQ(itemClone->ItemNumber, 4);
  EXPECT_NE(dynamic_cast<TBodyBlock*>(Body->Clone(&copyRoot).get()), nullptr);
}

TEST_F(BlocksTest, ASideRecordStaysWithItsBlock) {
  // Equal plain blocks share one shape; one with a background picture holds a copy of its own.
  TBlock* plain = AddBlock("div", {{P::MarginTop, 7}});
  TBlock* twin = AddBlock("div", {{P::MarginTop, 7}});
  // Compares addresses and not values: equal blocks refer to the same shape object, so a block
  // that needs something of its own must take a copy before changing it.
  EXPECT_EQ(plain->BoxEdges.Shape, twin->BoxEdges.Shape);
  TBlock* pictured = AddBlock("div", {{P::MarginTop, 7}, {P::BackgroundImage, "url(tile.bmp)"}});
  ASSERT_TRUE(pictured->BackgroundImage());
  EXPECT_FALSE(plain->BackgroundImage());
  // An item outside a list takes other box values after its block has made its side record.
  TBlockLI* loose = AddBlock<TBlockLI>(*Body->ContentCell, "li",
                                       {{P::BackgroundImage, "url(tile.bmp)"}, {P::ListStyleImage, "url(dot.gif)"}},
                                       BodySy, false, '\0', 1, 0);
  EXPECT_TRUE(loose->BackgroundImage());
  EXPECT_TRUE(loose->BulletImage());
  Layout();
  EXPECT_EQ(loose->BoxEdges[MarginLeftE], TBlockLI::LooseItemMargin);
  // A copy makes a record of its own; the source keeps its picture when the copy goes.
  TSectionList copyRoot;
  copyRoot.PrintTableBackground = true;
  {
    // The inner scope ends the copies' lives before the checks that follow it. If source and copy
    // shared one picture, the source would lose it here.
    auto copy = pictured->Clone(&copyRoot);
    auto* clone = dynamic_cast<TBlock*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->BoxEdges.Shape, pictured->BoxEdges.Shape);
    EXPECT_TRUE(clone->BackgroundImage());
    EXPECT_NE(clone->BackgroundImage(), pictured->BackgroundImage());
    auto plainCopy = plain->Clone(&copyRoot);
    EXPECT_FALSE(dynamic_cast<TBlock*>(plainCopy.get())->BackgroundImage());
  }
  EXPECT_TRUE(pictured->BackgroundImage());
  EXPECT_FALSE(twin->BackgroundImage());
}

// ---------------------------------------------------------------------------------------------
// Background tiles

class TilesTest : public ::testing::Test {
 protected:
  // A 4 by 4 red tile.
  void SetUp() override { Tile.DC().FillSolidRect(Rect(0, 0, 4, 4), clRed); }

  // Entry 0 is the horizontal axis and entry 1 the vertical one. The offset is always 0, so only
  // placements that need no number can be built this way.
  static PlacementPair Placement(PlacementKind h, PlacementKind v, bool tiledH, bool tiledV) {
    PlacementPair p;
    p[0] = PlacementRec{h, 0, tiledH};
    p[1] = PlacementRec{v, 0, tiledV};
    return p;
  }

  TBitmap Tile{4, 4};
  // One pixel is enough: the results go into bitmaps of their own, whose size follows from the
  // requested area and not from this one.
  TBitmap Target{1, 1};
  std::unique_ptr<TBitmap> Tiled, Mask;
  bool Opaque = false;
};

TEST_F(TilesTest, CentredSinglePicture) {
  ASSERT_TRUE(TBlock::BuildTiledBackground(Target.Canvas(), 20, 20, Rect(0, 0, 20, 20), &Tile, nullptr,
                                           Placement(PlaceCenter, PlaceCenter, false, false), Tiled, Mask, Opaque));
  EXPECT_FALSE(Opaque);
  // The 4 pixel tile starts at (20 - 4) / 2 = 8 and covers 8 to 11 on each axis, so 12 is the
  // first pixel outside it.
  EXPECT_EQ(Tiled->DC().ReadPixel(8, 8), clRed);
  EXPECT_EQ(Tiled->DC().ReadPixel(11, 11), clRed);
  EXPECT_EQ(Tiled->DC().ReadPixel(12, 8), clBlack);
  EXPECT_EQ(Mask->DC().ReadPixel(8, 8), clBlack);  // the tile shows
  EXPECT_EQ(Mask->DC().ReadPixel(0, 0), clWhite);  // the background shows
}

TEST_F(TilesTest, RepeatAlongOneAxis) {
  ASSERT_TRUE(TBlock::BuildTiledBackground(Target.Canvas(), 20, 20, Rect(0, 0, 20, 20), &Tile, nullptr,
                                           Placement(PlaceLeft, PlaceTop, true, false), Tiled, Mask, Opaque));
  // The columns lie in the first, second and last of the five tiles. Rows 0 to 3 are covered, and
  // row 4 is already free because the picture does not repeat downwards.
  for (int x : {0, 5, 19}) {
    EXPECT_EQ(Mask->DC().ReadPixel(x, 3), clBlack) << x;
    EXPECT_EQ(Mask->DC().ReadPixel(x, 4), clWhite) << x;
  }
  // Both axes repeating without a mask: nothing shows through.
  ASSERT_TRUE(TBlock::BuildTiledBackground(Target.Canvas(), 20, 20, Rect(0, 0, 20, 20), &Tile, nullptr,
                                           Placement(PlaceCenter, PlaceCenter, true, true), Tiled, Mask, Opaque));
  EXPECT_TRUE(Opaque);
  EXPECT_EQ(Tiled->DC().ReadPixel(0, 0), clRed);
  EXPECT_EQ(Tiled->DC().ReadPixel(19, 19), clRed);
}

TEST_F(TilesTest, OnlyTheBandIsBuilt) {
  // A box a million pixels high: the bitmaps are as large as the band, not the box.
  ASSERT_TRUE(TBlock::BuildTiledBackground(Target.Canvas(), 300, 1000000, Rect(0, 500000, 300, 500100), &Tile,
                                           nullptr, Placement(PlaceLeft, PlaceTop, true, true), Tiled, Mask, Opaque));
  EXPECT_EQ(Tiled->Width(), 300);
  EXPECT_EQ(Tiled->Height(), 100);
  EXPECT_EQ(Tiled->DC().ReadPixel(150, 50), clRed);
}

TEST_F(TilesTest, PictureWithoutPixelsIsAbsent) {
  // A bitmap made without a size has no pixels. The builder reports failure and leaves the output
  // pointer empty, as it was at the start of the test.
  TBitmap empty;
  EXPECT_FALSE(TBlock::BuildTiledBackground(Target.Canvas(), 20, 20, Rect(0, 0, 20, 20), &empty, nullptr,
                                            Placement(PlaceLeft, PlaceTop, true, true), Tiled, Mask, Opaque));
  EXPECT_FALSE(Tiled);
}

TEST(TileStart, PlacementsAlongAnAxis) {
  struct Case {
    PlacementRec placement;
    int start;
  };
  // The axis is 20 long and the tile 4. A single tile sits at (20 - 4) / 2 = 8 when centred or at
  // 50%, and at 16 on the right. Lengths are limited to between -4 and 20, where the tile is just
  // out of view. A repeating tile is moved back in steps of 4 until it starts at or before 0: 8
  // becomes 0, and 7 becomes -1.
  const Case cases[] = {
      {{PlaceCenter, 0, false}, 8},  {{PlaceCenter, 0, true}, 0},   {{PlaceRight, 0, false}, 16},
      {{PlacePercent, 50, false}, 8}, {{PlaceLength, 30, false}, 20}, {{PlaceLength, -9, false}, -4},
      {{PlaceLength, 7, true}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TBlock::TileStart(c.placement, true, 20, 20, 4, 4), c.start);
}

}  // namespace
