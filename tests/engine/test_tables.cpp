// Tables: the parse of TABLE elements, the normalised grid, column widths on both roads, row heights
// with row spans and table heights, vertical alignment, painting of cells, hit tests, the column
// limit and the cost of nested tables. Grids with exact sizes are built by hand from sections of a
// fixed width range and height; the rest comes from parsed HTML.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FontRuns.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlReader.h"
#include "engine/HtmlTables.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"
#include "TestHost.h"

namespace {

// A document root whose host keeps the error messages instead of showing them.
using TestRoot = HostedRoot;

// A section of a given width range and height that counts its layouts.
class FixedSection : public TSectionBase {
 public:
  FixedSection(TSectionList* owner, int minWidth, int maxWidth, int height)
      : TSectionBase(owner), Min(minWidth), Max(maxWidth), Height(height) {}
  void WidthRange(TCanvas&, int& minWidth, int& maxWidth) override {
    minWidth = Min;
    maxWidth = Max;
  }
  int LayOut(TCanvas&, int, int y, int, int, int, int, IndentManager&, int& maxWidth, int& curs) override {
    ++Layouts;
    StartY = YValue = DrawTop = y;
    StartCurs = curs++;
    Len = 1;
    SectionHeight = DrawHeight = Height;
    SectionBottom = DrawBot = y + Height;
    maxWidth = Max;
    return Height;
  }
  int Min, Max, Height;
  static inline int Layouts = 0;
};

// ---------------------------------------------------------------------------------------------
// Grids built by hand

class GridTest : public ::testing::Test {
 protected:
  // A table without spacing or padding unless a test sets them.
  ThtmlTable& NewTable(int spacing = 0) {
    Table = std::make_unique<ThtmlTable>(&Root, nullptr);
    Table->CellSpacing = spacing;
    Table->CellPadding = 0;
    return *Table;
  }
  TCellList& AddRow() {
    auto row = std::make_unique<TCellList>(nullptr, nullptr);
    TCellList* result = row.get();
    Table->Rows.Add(row.release());
    return *result;
  }
  // A cell holding one fixed section (none when height is negative).
  TCellObj& AddCell(TCellList& row, int minWidth, int maxWidth, int height = 10, int colSpan = 1, int rowSpan = 1) {
    auto cell = std::make_unique<TCellObj>(&Root, AlignTop, nullptr, nullptr);
    cell->ColSpan = colSpan;
    cell->RowSpan = rowSpan;
    if (height >= 0) cell->ContentCell->AddSection(std::make_unique<FixedSection>(&Root, minWidth, maxWidth, height));
    TCellObj* result = cell.get();
    row.Add(cell.release());
    return *result;
  }
  // Lays the table out in a line of the given width.
  int LayOut(int width) {
    IndentManager imgr;
    imgr.ResetEdges(0, width);
    imgr.Width = width;
    int maxWidth = 0;
    int curs = 0;
    return Table->LayOut(Bitmap.Canvas(), 0, 0, 0, 0, width, 600, imgr, maxWidth, curs);
  }
  std::vector<int> Widths() const { return {Table->Widths.begin(), Table->Widths.begin() + Table->NumCols}; }
  std::vector<int> RowHeights() const {
    std::vector<int> heights;
    for (const TCellList* row : Table->Rows) heights.push_back(row->RowHeight);
    return heights;
  }

  TestRoot Root;
  TBitmap Bitmap{400, 300};
  std::unique_ptr<ThtmlTable> Table;
};

// Column and row values live in the table itself up to four, on the heap beyond: growing,
// resetting and copying keep every value across that line.
TEST(TableValues, SmallArraysKeepTheirValuesInPlaceAndOnTheHeap) {
  TSmallInts small;
  small.assign(3, 7);
  small.resize(9);
  EXPECT_EQ(std::vector<int>(small.begin(), small.end()), (std::vector<int>{7, 7, 7, 0, 0, 0, 0, 0, 0}));
  small[8] = 5;
  TSmallInts copy = small;
  small.assign(2, 1);
  EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), (std::vector<int>{7, 7, 7, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(std::vector<int>(small.begin(), small.end()), (std::vector<int>{1, 1}));
  copy = small;
  EXPECT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy.back(), 1);

  TColumnValues columns;
  columns.Reset(2);
  columns[6] = 4;  // writing past the held entries holds them, 0 between
  const TColumnValues& read = columns;
  EXPECT_EQ(read[5], 0);
  EXPECT_EQ(read[6], 4);
  EXPECT_EQ(read[7], 0);  // past the held entries: 0
  columns.Reset(1);
  EXPECT_EQ(read[6], 0);
}

TEST_F(GridTest, SpansBecomePlaceholders) {
  NewTable();
  TCellList& first = AddRow();
  AddCell(first, 0, 0, 10, 3, 2);
  AddCell(first, 0, 0);
  TCellList& second = AddRow();
  AddCell(second, 0, 0);
  TCellList& third = AddRow();
  AddCell(third, 0, 0, 10, 1, 5);  // more rows than there are: cut to what is left
  AddCell(third, 0, 0);
  ASSERT_TRUE(Table->ExpandSpans());
  EXPECT_EQ(Table->NumCols, 4);
  ASSERT_EQ(first.Count(), 4);
  for (int c : {1, 2}) {
    ASSERT_NE(first.Items(c), nullptr);
    EXPECT_EQ(first.Items(c)->ColSpan, 0);
    EXPECT_EQ(first.Items(c)->RowSpan, 2);
  }
  ASSERT_EQ(second.Count(), 4);
  for (int c : {0, 1, 2}) EXPECT_EQ(second.Items(c)->RowSpan, 0);
  EXPECT_EQ(second.Items(3)->ColSpan, 1);
  EXPECT_EQ(third.Count(), 2);
  EXPECT_EQ(third.Items(0)->RowSpan, 1);

  // A column span without a row span leaves empty entries; short rows stay short.
  NewTable();
  TCellList& a = AddRow();
  AddCell(a, 0, 0, 10, 2);
  AddCell(a, 0, 0);
  AddCell(a, 0, 0);
  TCellList& b = AddRow();
  for (int i = 0; i < 5; ++i) AddCell(b, 0, 0);
  ASSERT_TRUE(Table->ExpandSpans());
  EXPECT_EQ(Table->NumCols, 5);
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(a.Items(1), nullptr);
}

TEST_F(GridTest, ColumnWidthsFromPixelCellWidths) {
  // Minima 50 and 60, maxima 200 and 100, spread over 200 pixels.
  NewTable();
  TCellList& row = AddRow();
  AddCell(row, 50, 200);
  AddCell(row, 60, 100).WidthAttr = 100;
  LayOut(200);
  EXPECT_EQ(Widths(), (std::vector<int>{121, 79}));

  // A pixel width lowers a cell's maximum, never below its minimum.
  NewTable();
  TCellList& narrow = AddRow();
  AddCell(narrow, 20, 300).WidthAttr = 80;
  AddCell(narrow, 90, 300).WidthAttr = 10;
  int minWidth = 0;
  int maxWidth = 0;
  Table->WidthRange(Bitmap.Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, 110);
  EXPECT_EQ(maxWidth, 170);

  // A cell spanning two columns that no other cell measures gives its minimum to the first.
  NewTable();
  AddCell(AddRow(), 100, 100, 10, 2).WidthAttr = 40;
  LayOut(60);
  EXPECT_EQ(Widths(), (std::vector<int>{100, 0}));
}

TEST_F(GridTest, PercentageColumnsWithoutTableWidth) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> columns;  // per mille, maximum
    int width;
    std::vector<int> widths;
  };
  const std::vector<Case> cases = {
      {"30% and 70%", {{300, 60}, {700, 100}}, 400, {60, 140}},
      {"50% and a plain column", {{500, 100}, {0, 100}}, 400, {100, 100}},
      {"the same, wider", {{500, 100}, {0, 100}}, 900, {100, 100}},
      // More than 100% is not honoured: the columns get their maxima.
      {"over 100%", {{600, 50}, {600, 70}}, 400, {50, 70}},
      // 100% leaves a plain column no room: the percentage is cut until both fit.
      {"100% and a plain column", {{1000, 50}, {0, 50}}, 400, {390, 10}},
      // However narrow the line, the columns get 20 pixels to share.
      {"a line narrower than 20 pixels", {{0, 50}, {0, 50}}, 5, {10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewTable();
    TCellList& row = AddRow();
    for (auto [pm, max] : c.columns) {
      TCellObj& cell = AddCell(row, 10, max);
      cell.WidthAttr = pm;
      cell.WidthIsPercent = pm > 0;
    }
    LayOut(c.width);
    EXPECT_EQ(Widths(), c.widths);
  }
}

TEST_F(GridTest, PercentageColumnsWithTableWidth) {
  // A 10% column whose minimum is more than 10% keeps its minimum; the others share the rest.
  NewTable();
  Table->WidthAttr = 400;
  TCellList& row = AddRow();
  for (auto [pm, min] : {std::pair{100, 80}, std::pair{300, 10}, std::pair{600, 10}}) {
    TCellObj& cell = AddCell(row, min, min);
    cell.WidthAttr = pm;
    cell.WidthIsPercent = true;
  }
  LayOut(800);
  const std::vector<int> widths = Widths();
  EXPECT_EQ(widths[0], 80);
  EXPECT_EQ(widths[0] + widths[1] + widths[2], 400);
  EXPECT_NEAR(widths[2], 2 * widths[1], 2);

  // Columns that all keep their minimum get the room that is left through the first column, and
  // none falls below its minimum.
  NewTable();
  Table->WidthAttr = 500;
  TCellList& tiny = AddRow();
  for (int i = 0; i < 2; ++i) {
    TCellObj& cell = AddCell(tiny, 50, 50);
    cell.WidthAttr = 10;
    cell.WidthIsPercent = true;
  }
  LayOut(800);
  EXPECT_EQ(Widths(), (std::vector<int>{450, 50}));
}

TEST_F(GridTest, SpanningPercentageOverUnmeasuredColumnsSpreadsEvenly) {
  // No cell of its own measures either column: the spanning cell's minimum is shared evenly rather
  // than shrinking the columns.
  NewTable();
  TCellObj& wide = AddCell(AddRow(), 100, 100, 10, 2);
  wide.WidthAttr = 500;
  wide.WidthIsPercent = true;
  int minWidth = 0;
  int maxWidth = 0;
  Table->WidthRange(Bitmap.Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, 100);
  LayOut(300);
  for (int w : Widths()) EXPECT_GE(w, 50);
}

TEST_F(GridTest, RowSpansAndTableHeightSpreadOverRows) {
  struct Case {
    int spanNeed;
    std::vector<int> heights;
  };
  for (const Case& c : {Case{100, {45, 55}}, Case{101, {45, 56}}, Case{60, {30, 40}}}) {
    SCOPED_TRACE(c.spanNeed);
    NewTable(2);
    TCellList& first = AddRow();
    AddCell(first, 10, 10, 28);
    AddCell(first, 10, 10, c.spanNeed - 2, 1, 2);
    AddCell(AddRow(), 10, 10, 38);
    LayOut(200);
    EXPECT_EQ(RowHeights(), c.heights);
    EXPECT_EQ(first.Items(1)->SpanHeight, c.heights[0] + c.heights[1]);
  }

  NewTable(2);
  for (int r = 0; r < 3; ++r) AddCell(AddRow(), 10, 10, 48);
  Table->TableHeight = 300;
  EXPECT_EQ(LayOut(200), 300);
  EXPECT_EQ(RowHeights(), (std::vector<int>{99, 99, 100}));
}

TEST_F(GridTest, VerticalAlignmentOfCells) {
  struct Case {
    uint8_t align;
    int offset;
  };
  for (const Case& c : {Case{AlignTop, 0}, Case{AlignMiddle, 28}, Case{AlignBottom, 56}}) {
    NewTable(2);
    TCellList& row = AddRow();
    AddCell(row, 10, 10, 98);  // the row is 100 high with the spacing
    TCellObj& cell = AddCell(row, 10, 10, 40);
    cell.VAlign = c.align;
    TCellBox box = cell.Box();
    box.PadTop = box.PadBottom = 1;
    cell.SetBox(box);
    LayOut(200);
    EXPECT_EQ(cell.VertOffset, c.offset);
    EXPECT_EQ(cell.ContentCell->Items(0)->StartY, 2 + 1 + c.offset);
  }
}

TEST_F(GridTest, CaptionWiderThanTheGridCentresIt) {
  NewTable(2);
  AddCell(AddRow(), 50, 50);
  Table->Caption().ContentCell->AddSection(std::make_unique<FixedSection>(&Root, 100, 100, 20));
  EXPECT_EQ(LayOut(300), 20 + 10 + 2 + 2);
  EXPECT_EQ(Table->GridWidth, 54);
  EXPECT_EQ(Table->TotalWidth, 100);
  EXPECT_EQ(Table->GridIndent(), 23);
  // Positions: the caption first, then the cell.
  EXPECT_EQ(Table->Caption().ContentCell->Items(0)->StartCurs, 0);
  EXPECT_EQ(Table->Rows.Items(0)->Items(0)->ContentCell->Items(0)->StartCurs, 1);

  // Below the grid, the caption comes after the cells.
  Table->TopCaption = false;
  LayOut(300);
  EXPECT_EQ(Table->Caption().ContentCell->Items(0)->StartY, 14);
  EXPECT_EQ(Table->Caption().ContentCell->Items(0)->StartCurs, 1);
}

// ---------------------------------------------------------------------------------------------
// Parsed tables

// A document parsed from HTML and laid out, with its table blocks in document order.
class TableDocTest : public ::testing::Test {
 protected:
  void Parse(const std::string& html) {
    Root.ClearDocument();
    Root.ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                       true, 1, 0, 0);
    ParseHtmlBuffer(&Root, html.data(), static_cast<int>(html.size()));
    Tables.clear();
    Collect(Root);
  }
  int Layout(int width = 400) {
    int maxWidth = 0;
    int curs = 0;
    return Root.LayOutAll(Bitmap.Canvas(), 0, width, 300, maxWidth, curs);
  }
  void Paint() {
    Bitmap.Canvas().Brush().SetColor(clWhite);
    Bitmap.Canvas().FillRect(Rect(0, 0, 400, 300));
    Root.PaintAll(Bitmap.Canvas(), Rect(0, 0, 400, 300), 6000, 0, 0, 0, 0);
  }
  void Collect(const TCellBasic& cell) {
    for (TSectionBase* s : cell) {
      if (auto* table = dynamic_cast<TTableBlock*>(s)) Tables.push_back(table);
      if (auto* block = dynamic_cast<TBlock*>(s)) Collect(*block->ContentCell);
      if (auto* table = dynamic_cast<ThtmlTable*>(s)) {
        for (TCellList* row : table->Rows)
          for (TCellObj* c : *row)
            if (c != nullptr) Collect(*c->ContentCell);
      }
    }
  }
  // The text of a cell's sections, joined.
  static std::string TextOf(const TCellBasic& cell) {
    std::string text;
    for (TSectionBase* s : cell) {
      if (auto* section = dynamic_cast<TSection*>(s)) text += section->Text;
      if (auto* block = dynamic_cast<TBlock*>(s)) text += TextOf(*block->ContentCell);
    }
    return text;
  }
  ThtmlTable& TableAt(size_t i) { return *Tables.at(i)->Table(); }
  TCellObj& CellAt(size_t table, int row, int col) { return *TableAt(table).Rows.Items(row)->Items(col); }
  TColor PixelAt(int x, int y) { return Bitmap.Canvas().Pixels(x, y) & 0xFFFFFF; }

  TestRoot Root;
  TBitmap Bitmap{400, 300};
  std::vector<TTableBlock*> Tables;
};

TEST_F(TableDocTest, RowsCellsAndTextAroundThem) {
  Parse("<table><td>a<td>b</table>");
  ASSERT_EQ(Tables.size(), 1u);
  ASSERT_EQ(TableAt(0).Rows.Count(), 1);
  EXPECT_EQ(TableAt(0).Rows.Items(0)->Count(), 2);
  EXPECT_EQ(TextOf(*CellAt(0, 0, 1).ContentCell), "b");

  // Text between cells goes before the table; rows end at TR and /TR.
  Parse("<p>x<table><tr><td>a</td>between<td>b<tr><td>c</tr><tr><td>d</table>after");
  ASSERT_EQ(Tables.size(), 1u);
  EXPECT_EQ(TableAt(0).Rows.Count(), 3);
  const TCellBasic& body = *dynamic_cast<TBlock*>(Root.Items(0))->ContentCell;
  const std::string all = TextOf(body);
  EXPECT_LT(all.find("between"), all.find("after"));
  int tableIndex = -1;
  int betweenIndex = -1;
  for (int i = 0; i < body.Count(); ++i) {
    if (body.Items(i) == Tables[0]) tableIndex = i;
    if (auto* s = dynamic_cast<TSection*>(body.Items(i)); s && s->Text.find("between") != std::string::npos)
      betweenIndex = i;
  }
  EXPECT_GE(betweenIndex, 0);
  EXPECT_LT(betweenIndex, tableIndex);

  // A parse that fails inside a cell (a comment left open) keeps the cell, its row and its table.
  Parse("<table><tr><td>a<td><a href=x>link</a> more<!-- open");
  ASSERT_EQ(Tables.size(), 1u);
  ASSERT_EQ(TableAt(0).Rows.Count(), 1);
  ASSERT_EQ(TableAt(0).Rows.Items(0)->Count(), 2);
  EXPECT_NE(TextOf(*CellAt(0, 0, 1).ContentCell).find("link"), std::string::npos);
  EXPECT_EQ(TableNestingDepth, 0);
  Layout();
  for (TFontObj* run : Root.LinkFonts) EXPECT_EQ(run->UrlTarget().Url, "x");
}

TEST_F(TableDocTest, CaptionsAlignmentsAndWrapping) {
  Parse("<table><caption align=bottom>C</caption><tr><td>a</table>"
        "<table><caption>D</caption><tr><th>h<td>d<td align=right>r</table>"
        "<table><tr valign=bottom><td>x<td valign=baseline>y<td valign=middle>z</table>"
        "<table><tr><td nowrap width=100>w w<td nowrap>n n<td nowrap width=50%>p p</table>");
  ASSERT_EQ(Tables.size(), 4u);
  EXPECT_FALSE(TableAt(0).TopCaption);
  EXPECT_EQ(TextOf(*TableAt(0).Caption().ContentCell), "C");
  EXPECT_TRUE(TableAt(1).TopCaption);
  auto alignOf = [](TCellObj& cell) {
    auto* section = dynamic_cast<TSection*>(cell.ContentCell->Items(0));
    return section != nullptr ? section->TextAlign : -1;
  };
  EXPECT_EQ(alignOf(CellAt(1, 0, 0)), 2);
  EXPECT_EQ(alignOf(CellAt(1, 0, 1)), 1);
  EXPECT_EQ(alignOf(CellAt(1, 0, 2)), 3);
  EXPECT_EQ(CellAt(2, 0, 0).VAlign, AlignBottom);
  EXPECT_EQ(CellAt(2, 0, 1).VAlign, AlignTop);
  EXPECT_EQ(CellAt(2, 0, 2).VAlign, AlignMiddle);
  auto wraps = [this](TCellObj& cell) {
    int minWidth = 0;
    int maxWidth = 0;
    cell.ContentCell->WidthRangeAll(Bitmap.Canvas(), minWidth, maxWidth);
    return minWidth < maxWidth;
  };
  EXPECT_TRUE(wraps(CellAt(3, 0, 0)));
  EXPECT_FALSE(wraps(CellAt(3, 0, 1)));
  EXPECT_FALSE(wraps(CellAt(3, 0, 2)));
}

TEST_F(TableDocTest, TableAttributes) {
  struct Case {
    const char* attributes;
    int spacing, padding;
    bool border;
  };
  const std::vector<Case> cases = {
      {"", 2, 1, false},
      {"border", 4, 1, true},
      {"border cellspacing=0", 2, 1, true},
      {"border=\"0\"", 2, 1, false},
      {"cellspacing=50 border", 42, 1, true},
      {"cellpadding=-5", 2, 1, false},
      {"cellpadding=80", 2, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Parse(std::string("<table ") + c.attributes + "><tr><td>a</table>");
    ASSERT_EQ(Tables.size(), 1u);
    EXPECT_EQ(TableAt(0).CellSpacing, c.spacing);
    EXPECT_EQ(TableAt(0).CellPadding, c.padding);
    EXPECT_EQ(TableAt(0).BorderAttr, c.border);
  }
  Parse("<table bordercolor=red><tr><td>a</table><table bordercolor=red bordercolorlight=blue><tr><td>a</table>");
  EXPECT_EQ(TableAt(0).LightColor, clRed);
  EXPECT_EQ(TableAt(0).DarkColor, clRed);
  EXPECT_EQ(TableAt(1).LightColor, clBlue);
  EXPECT_EQ(TableAt(1).DarkColor, clRed);

  Parse("<table align=left hspace=-60><tr><td>a</table><table align=left style=\"float:right\"><tr><td>a</table>"
        "<table height=50%><tr><td><table height=50%><tr><td>a</table></table>");
  Layout();
  EXPECT_EQ(Tables[0]->FloatKind, AlignLeft);
  EXPECT_EQ(Tables[0]->BoxEdges[BoxEntry(PropertyIndex::MarginLeft)], 40);
  EXPECT_EQ(Tables[1]->FloatKind, AlignRight);
  EXPECT_EQ(Tables[2]->HeightAttr, 500);
  EXPECT_EQ(Tables[2]->Table()->TableHeight, 150);
  EXPECT_EQ(Tables[3]->HeightAttr, 0);
}

TEST_F(TableDocTest, PlacementBesideFloatsAndByAlignment) {
  Parse("<table width=100 align=center><tr><td>c</table>"
        "<div align=right><table width=100><tr><td>r</table></div>"
        "<center><table width=100><tr><td>m</table></center>"
        "<table width=100 align=left><tr><td>floating</table><p>beside the float"
        "<table width=50><tr><td>next to it</table>");
  ASSERT_EQ(Tables.size(), 5u);
  Layout(400);
  Paint();
  EXPECT_EQ(Tables[0]->Justify, 2);
  EXPECT_EQ(Tables[1]->Justify, 3);
  EXPECT_EQ(Tables[2]->Justify, 2);
  EXPECT_EQ(TableAt(0).PaintLeft, 150);
  EXPECT_EQ(TableAt(1).PaintLeft, 300);
  EXPECT_EQ(TableAt(2).PaintLeft, 150);
  // A floating table leaves its side margins of 3 pixels; what follows keeps to its right.
  EXPECT_EQ(Tables[3]->FloatKind, AlignLeft);
  EXPECT_EQ(TableAt(3).PaintLeft, 3);
  EXPECT_GE(TableAt(4).PaintLeft, 3 + 100 + 3);
}

TEST_F(TableDocTest, CellAttributesAndStyles) {
  Parse("<table><tr bgcolor=yellow><td width=50%>a<td width=150%>b<td style=\"width:50%\">c"
        "<td style=\"width:100%\">d<td width=80 style=\"width:120px\">e<td bgcolor=red>f"
        "<td style=\"background-color:blue\" bgcolor=red>g<td style=\"padding:10%\">h</table>");
  ASSERT_EQ(Tables.size(), 1u);
  Layout();
  struct Case {
    int col, width;
    bool percent;
  };
  for (const Case& c : {Case{0, 500, true}, Case{1, 0, false}, Case{2, 500, true}, Case{3, 0, false},
                        Case{4, 120, false}}) {
    SCOPED_TRACE(c.col);
    EXPECT_EQ(CellAt(0, 0, c.col).WidthAttr, c.width);
    EXPECT_EQ(CellAt(0, 0, c.col).WidthIsPercent, c.percent);
  }
  EXPECT_EQ(CellAt(0, 0, 0).Box().BkColor & 0xFFFFFF, clYellow);
  EXPECT_EQ(CellAt(0, 0, 5).Box().BkColor & 0xFFFFFF, clRed);
  EXPECT_EQ(CellAt(0, 0, 6).Box().BkColor & 0xFFFFFF, clBlue);
  EXPECT_EQ(CellAt(0, 0, 7).Box().PadTop, 1);  // a padding in percent counts as CELLPADDING
}

TEST_F(TableDocTest, NestingStopsAtTenTables) {
  std::string html;
  for (int i = 0; i < 11; ++i) html += "<table><tr><td>t" + std::to_string(i);
  html += "<td>extra";
  for (int i = 0; i < 11; ++i) html += "</table>";
  html += "<table><tr><td>next</table>";
  Parse(html);
  ASSERT_EQ(Tables.size(), 11u);  // ten nested, then one more at the top level
  ThtmlTable& tenth = TableAt(9);
  ASSERT_EQ(tenth.Rows.Count(), 2);  // the eleventh table's row joined the tenth
  EXPECT_EQ(TextOf(*tenth.Rows.Items(1)->Items(1)->ContentCell), "extra");
  EXPECT_EQ(TableNestingDepth, 0);

  // A link open at TABLE ends there.
  Parse("<a href=x>l<table><tr><td>y</table>");
  ASSERT_EQ(Tables.size(), 1u);
  auto* cellText = dynamic_cast<TSection*>(CellAt(0, 0, 0).ContentCell->Items(0));
  ASSERT_NE(cellText, nullptr);
  for (TFontObj* run : cellText->Fonts) EXPECT_TRUE(run->UrlTarget().Url.empty());
}

TEST_F(TableDocTest, TooManyColumnsDropsOnlyThatTable) {
  struct Case {
    const char* name;
    std::string html;
  };
  std::string wide = "<table><tr>";
  for (int i = 0; i < 201; ++i) wide += "<td><a href=x" + std::to_string(i) + ">c</a>";
  wide += "</table>";
  const std::vector<Case> cases = {
      {"201 cells", "<p>before" + wide + "<p>after"},
      {"a huge span", "<p>before<table><tr><td colspan=2000000000>c<td>d</table><p>after"},
      {"row spans push a row over", "<p>before<table><tr><td rowspan=2>r" + std::string(199 * 4, ' ') +
                                         "<tr>" + [] {
                                           std::string s;
                                           for (int i = 0; i < 200; ++i) s += "<td>x";
                                           return s;
                                         }() + "</table><p>after"},
      {"nested in a table", "<p>before<table><tr><td>outer" + wide + "<td>kept</table><p>after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Root.Recorder.Errors.clear();
    Parse(c.html);
    const int height = Layout();
    Paint();
    EXPECT_EQ(Root.Recorder.Errors, std::vector<std::string>{"Table has too many Columns"});
    Layout();
    EXPECT_EQ(Root.Recorder.Errors.size(), 1u);  // shown once
    // The rest of the document is laid out and can be found.
    const int after = Root.SearchText(0, "after", false);
    EXPECT_GE(after, 0);
    int x = 0;
    int y = 0;
    EXPECT_TRUE(Root.CaretToPoint(nullptr, after, x, y));
    EXPECT_GT(y, 0);
    EXPECT_LT(y, height);
    // Hovering anywhere and asking for every link run of the document touches nothing freed.
    for (int py = 0; py < height; py += 5) {
      TUrlTarget* link = nullptr;
      TImageFormControlObj* control = nullptr;
      Root.LinkAt(Bitmap.Canvas(), 20, py, link, control);
      delete link;
    }
    for (TFontObj* run : Root.LinkFonts) EXPECT_FALSE(run->UrlTarget().Url.empty());
    // The dropped table holds no place in the position list.
    for (TSectionBase* section : Root.PositionList)
      if (auto* table = dynamic_cast<ThtmlTable*>(section)) EXPECT_FALSE(table->Dropped());
  }
  // An outer table keeps its other cell.
  EXPECT_GE(Root.SearchText(0, "kept", false), 0);
}

TEST_F(TableDocTest, SpansPaddingAndSpacingPlaceTheCells) {
  Parse("<table border=1 cellspacing=2 cellpadding=3><tr><td colspan=2>wide cell<td rowspan=2>tall"
        "<tr><td>a<td>b</table>");
  Layout();
  Paint();
  ThtmlTable& table = TableAt(0);
  EXPECT_EQ(table.NumCols, 3);
  EXPECT_EQ(table.CellSpacing, 4);
  const TCellObj& wide = CellAt(0, 0, 0);
  const TCellObj& tall = CellAt(0, 0, 2);
  EXPECT_EQ(wide.SpanWidth, table.Widths[0] + table.Widths[1]);
  EXPECT_EQ(tall.SpanHeight, table.Rows.Items(0)->RowHeight + table.Rows.Items(1)->RowHeight);
  EXPECT_EQ(table.GridWidth, 4 + table.Widths[0] + table.Widths[1] + table.Widths[2]);
  // The second row's first entries are its own cells; the third is the tall cell's placeholder.
  EXPECT_EQ(TextOf(*CellAt(0, 1, 1).ContentCell), "b");
  EXPECT_EQ(CellAt(0, 1, 2).RowSpan, 0);
  // Text starts after the spacing and the padding, on the row's top plus both.
  auto* b = dynamic_cast<TSection*>(CellAt(0, 1, 1).ContentCell->Items(0));
  ASSERT_NE(b, nullptr);
  ASSERT_FALSE(b->Lines.empty());
  EXPECT_EQ(b->Lines[0].PaintX, table.PaintLeft + table.Widths[0] + 4 + 3);
  EXPECT_EQ(b->YValue, table.StartY + table.Rows.Items(0)->RowHeight + 4 + 3);
  EXPECT_EQ(table.SectionHeight, table.GridHeight);
  EXPECT_EQ(table.GridHeight, table.Rows.Items(0)->RowHeight + table.Rows.Items(1)->RowHeight + 4);
}

TEST_F(TableDocTest, CellsPaintSideBySideWithBackgroundsAndBorders) {
  Parse("<table cellspacing=4 cellpadding=5 bordercolor=lime>"
        "<tr><td bgcolor=red width=60>aa<td bgcolor=blue width=60>bb<td></td>"
        "<td style=\"border:3px solid black\" bgcolor=yellow width=60>cc</table>");
  Layout();
  Paint();
  ThtmlTable& table = TableAt(0);
  const int top = table.StartY;
  const int left = table.PaintLeft;
  const TCellObj& red = CellAt(0, 0, 0);
  const TCellObj& blue = CellAt(0, 0, 1);
  const TCellObj& yellow = CellAt(0, 0, 3);
  const int middle = top + red.SpanHeight / 2 + 2;
  EXPECT_EQ(PixelAt(left + 4 + 2, middle), clRed);
  const int blueLeft = left + table.Widths[0];
  EXPECT_EQ(PixelAt(blueLeft + 4 + 2, middle), clBlue);
  EXPECT_EQ(PixelAt(blueLeft + 1, middle), clLime);  // the spacing shows the border colour
  // The empty cell paints nothing: the border colour shows through its place.
  const int emptyLeft = blueLeft + table.Widths[1];
  EXPECT_EQ(PixelAt(emptyLeft + table.Widths[2] / 2, middle), clLime);
  const int yellowLeft = emptyLeft + table.Widths[2];
  EXPECT_EQ(PixelAt(yellowLeft + 4 + 1, middle), clBlack);   // its CSS border
  EXPECT_EQ(PixelAt(yellowLeft + 4 + 3 + 1, middle), clYellow);
  EXPECT_EQ(red.SpanWidth, table.Widths[0]);
  EXPECT_EQ(blue.ContentCell->CellTop, top);

  // Hit tests find the text of the cell under the point.
  int caretX = 0, lineTop = 0, lineHeight = 0;
  bool onText = false;
  const int pos = Root.CaretAt(Bitmap.Canvas(), blueLeft + 4 + 5 + 1, middle, caretX, lineTop, lineHeight, onText);
  char ch = 0;
  TSectionBase* section = nullptr;
  ASSERT_TRUE(Root.CharAt(pos, ch, section));
  EXPECT_EQ(ch, 'b');
  EXPECT_EQ(Root.CaretAt(Bitmap.Canvas(), emptyLeft + 5, middle, caretX, lineTop, lineHeight, onText), -1);
  (void)yellow;
}

TEST_F(TableDocTest, LinksInCellsAndThePositionList) {
  Parse("<table><tr><td>plain<td><a href=\"target.htm\">link</a></table>");
  Layout();
  Paint();
  ThtmlTable& table = TableAt(0);
  // The table itself stands in the position list, not its block.
  EXPECT_GE(Root.PositionList.IndexOf(&table), 0);
  EXPECT_LT(Root.PositionList.IndexOf(Tables[0]), 0);
  const int x = table.PaintLeft + table.Widths[0] + 6;
  const int y = table.StartY + table.Rows.Items(0)->RowHeight / 2;
  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  ASSERT_TRUE(Root.LinkAt(Bitmap.Canvas(), x, y, link, control));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Url, "target.htm");
  delete link;
  link = nullptr;
  EXPECT_FALSE(Root.LinkAt(Bitmap.Canvas(), table.PaintLeft + 6, y, link, control));
  delete link;

  // A selection over the table copies the cells' text in order.
  Root.SelB = 0;
  Root.SelE = Root.StartCurs + Root.Len;
  Root.ClipboardCopy();
  ASSERT_EQ(Root.Recorder.Copied.size(), 1u);
  const std::string& copied = Root.Recorder.Copied[0];
  EXPECT_LT(copied.find("plain"), copied.find("link"));
  EXPECT_NE(copied.find("link"), std::string::npos);
}

TEST_F(TableDocTest, HitTestsAfterARelayoutFindTheRowsWhereTheyAreNow) {
  // Laid out narrow, the rows are two lines high; laid out wide, one line. Painting then reaches
  // only the third row: the second, painted last where it stood before, must not answer there.
  Parse("<table cellspacing=0><tr><td>aaaa bbbb<tr><td>cccc dddd<tr><td><a href=x>eeee</a> ffff</table>");
  Layout(30);
  Paint();
  ThtmlTable& table = TableAt(0);
  const int tallSecond = table.StartY + table.Rows.Items(0)->RowHeight;
  Layout(400);
  const int rowTop = table.StartY + table.Rows.Items(0)->RowHeight + table.Rows.Items(1)->RowHeight;
  const int y = rowTop + table.Rows.Items(2)->RowHeight / 2;
  ASSERT_GE(y, tallSecond);  // where the second row was
  Root.PaintAll(Bitmap.Canvas(), Rect(0, rowTop + 1, 400, rowTop + table.Rows.Items(2)->RowHeight), 6000, 0, 0, 0,
                0);
  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  EXPECT_TRUE(Root.LinkAt(Bitmap.Canvas(), table.PaintLeft + 8, y, link, control));
  delete link;
}

TEST_F(TableDocTest, LinksInNestedTablesAnswerWhereTheyArePainted) {
  // Each table sits in the second cell of the one around it, so each is painted further right;
  // the cells holding tables and those holding text lay out and paint at every depth in turn.
  Parse("<table cellspacing=0 cellpadding=0><tr><td>aaaa<td><table cellspacing=0 cellpadding=0><tr><td>bbbb"
        "<td><table cellspacing=0 cellpadding=0><tr><td>cccc<td><a href=\"deep.htm\">dddd</a></table></table>"
        "<tr><td>eeee<td><table cellspacing=0 cellpadding=0><tr><td><a href=\"side.htm\">ffff</a></table></table>");
  ASSERT_EQ(Tables.size(), 4u);
  for (const int width : {400, 250}) {
    Layout(width);
    Paint();
    auto linkAt = [&](int x, int y) {
      TUrlTarget* link = nullptr;
      TImageFormControlObj* control = nullptr;
      const bool found = Root.LinkAt(Bitmap.Canvas(), x, y, link, control);
      const std::string url = found && link != nullptr ? link->Url : std::string();
      delete link;
      return url;
    };
    ThtmlTable& deep = TableAt(2);
    ThtmlTable& side = TableAt(3);
    const int deepY = deep.StartY + deep.Rows.Items(0)->RowHeight / 2;
    EXPECT_GT(deep.PaintLeft, TableAt(1).PaintLeft) << width;
    EXPECT_EQ(linkAt(deep.PaintLeft + deep.Widths[0] + 4, deepY), "deep.htm") << width;
    EXPECT_EQ(linkAt(deep.PaintLeft + 2, deepY), "") << width;
    EXPECT_EQ(linkAt(side.PaintLeft + 4, side.StartY + side.Rows.Items(0)->RowHeight / 2), "side.htm") << width;
  }
}

TEST_F(TableDocTest, PrintCopyKeepsTheGridAndDropsBackgrounds) {
  Parse("<table bgcolor=yellow bordercolor=red><tr><td bgcolor=blue rowspan=2>a<td>b<tr><td>c</table>");
  const int height = Layout();
  for (bool backgrounds : {false, true}) {
    SCOPED_TRACE(backgrounds);
    Root.PrintTableBackground = backgrounds;
    std::unique_ptr<TSectionList> copy = TSectionList::Clone(Root);
    copy->Printing = true;
    int maxWidth = 0;
    int curs = 0;
    EXPECT_EQ(copy->LayOutAll(Bitmap.Canvas(), 0, 400, 300, maxWidth, curs), height);
    auto* body = dynamic_cast<TBlock*>(copy->Items(0));
    ASSERT_NE(body, nullptr);
    auto* block = dynamic_cast<TTableBlock*>(body->ContentCell->Items(0));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->Table(), nullptr);
    EXPECT_EQ(block->Table()->Rows.Count(), 2);
    EXPECT_EQ(block->Table()->Rows.Items(0)->Items(0)->Box().BkGnd, backgrounds);
    EXPECT_EQ(block->Table()->BorderColorGiven, backgrounds);
    copy->PageBottom = 300;
    copy->PaintAll(Bitmap.Canvas(), Rect(0, 0, 400, 300), 6000, 0, 0, 0, 0);
  }
}

TEST_F(TableDocTest, CellAndRowPicturesAreTiledForTheVisibleBandOnly) {
  Root.ShowImages = true;
  Root.Recorder.OnBitmapRequest = [](const std::string& name, std::unique_ptr<TBitmap>& bitmap, TColor&) {
    bitmap = std::make_unique<TBitmap>(4, 4);
    bitmap->DC().FillSolidRect(Rect(0, 0, 4, 4), name == "row.bmp" ? clLime : clFuchsia);
  };
  Parse("<table cellspacing=0 cellpadding=0><tr background=\"row.bmp\"><td width=100 height=40>a"
        "<td width=100 background=\"cell.bmp\">b<tr><td background=\"cell.bmp\" height=200000>tall</table>");
  Layout();
  Paint();
  ThtmlTable& table = TableAt(0);
  const int y = table.StartY + 30;
  EXPECT_EQ(PixelAt(table.PaintLeft + 80, y), clLime);                      // the row's picture
  EXPECT_EQ(PixelAt(table.PaintLeft + table.Widths[0] + 80, y), clFuchsia);  // the cell's own wins
  // A cell 200,000 pixels high keeps tiles for the rows of the window only.
  TCellObj& tall = CellAt(0, 1, 0);
  ASSERT_TRUE(tall.Background() && tall.Background()->TiledPicture);
  EXPECT_LE(tall.Background()->TiledPicture->Height(), 300 + 2);
  EXPECT_EQ(PixelAt(table.PaintLeft + 80, table.StartY + 100), clFuchsia);
}

TEST_F(TableDocTest, BorderAttributeDrawsBevels) {
  Parse("<table border=1 cellspacing=0 bordercolorlight=red bordercolordark=blue><tr><td>a<td>b</table>");
  Layout();
  Paint();
  ThtmlTable& table = TableAt(0);
  const int left = table.PaintLeft;
  const int top = table.StartY;
  // The outer frame is raised: light on the top and left, dark on the bottom and right.
  EXPECT_EQ(PixelAt(left, top + table.GridHeight / 2), clRed);
  EXPECT_EQ(PixelAt(left + table.GridWidth - 1, top + table.GridHeight / 2), clBlue);
  // Each cell is sunken: dark on its top-left.
  EXPECT_EQ(PixelAt(left + table.Widths[0] + 5, top + table.CellSpacing - 1), clBlue);
}

TEST_F(TableDocTest, BgcolorAttributeGivesWayToTheStyle) {
  Parse("<table bgcolor=yellow><tr><td>a</table><table bgcolor=yellow style='background-color:blue'><tr><td>b</table>"
        "<table><tr><td>c</table>");
  ASSERT_EQ(Tables.size(), 3u);
  for (int width : {400, 150}) {
    SCOPED_TRACE(width);
    Layout(width);
    int minWidth = 0;
    int maxWidth = 0;
    for (TTableBlock* block : Tables) block->WidthRange(Bitmap.Canvas(), minWidth, maxWidth);
    EXPECT_EQ(Tables[0]->BoxEdges[BgColorE] & 0xFFFFFF, clYellow);
    EXPECT_EQ(Tables[1]->BoxEdges[BgColorE] & 0xFFFFFF, clBlue);
    EXPECT_EQ(Tables[2]->BoxEdges[BgColorE], clNone);
    for (size_t i = 0; i < Tables.size(); ++i) {
      EXPECT_EQ(TableAt(i).TableColor, Tables[i]->BoxEdges[BgColorE]) << i;
      EXPECT_EQ(TableAt(i).CellsTakeTableColor, i < 2) << i;
    }
  }
}

TEST_F(TableDocTest, NestedTablesCostLinearTime) {
  // Four tables nested, the innermost holding a section that counts its layouts: each table lays
  // its cells out once to find row heights and once where they go, and keeps what it found for
  // the next layout at the same width, so the count grows with the depth, not as a power of it.
  // A cell whose trial layout stands where its final layout goes keeps it, so the section is laid
  // out once at any depth; a form control in the document (after the tables) turns that off.
  auto layoutsAtDepth = [this](int depth, const std::string& after) {
    std::string html;
    for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
    html += "<td>";
    for (int i = 0; i < depth; ++i) html += "</table>";
    Parse(html + after);
    ThtmlTable& inner = TableAt(static_cast<size_t>(depth - 1));
    inner.Rows.Items(0)->Items(1)->ContentCell->AddSection(std::make_unique<FixedSection>(&Root, 30, 60, 12));
    FixedSection::Layouts = 0;
    Layout();
    return FixedSection::Layouts;
  };
  for (int depth : {1, 4, 8}) EXPECT_EQ(layoutsAtDepth(depth, ""), 1) << depth;
  const std::string control = "<input name=x>";
  EXPECT_EQ(layoutsAtDepth(1, control), 2);
  EXPECT_LE(layoutsAtDepth(4, control), 4 * 2 + 2);
  EXPECT_LE(layoutsAtDepth(8, control), 8 * 2 + 2);
  // A picture in an earlier document of the same root leaves nothing behind.
  Parse("<img src=\"none.gif\" alt=x>");
  Layout();
  EXPECT_EQ(layoutsAtDepth(4, ""), 1);
}

TEST_F(TableDocTest, CellsOfTextAndTablesBorrowTheDocumentsManagers) {
  // Outer cells: text and a table that holds a float; text and a table of text and a table; a
  // right float with a table beside it. The first two leave no indent behind and borrow the
  // manager of their depth, as does the cell inside the second; the third keeps its own, and so
  // does the inner cell that holds the float.
  Parse("<table><tr><td>one <table><tr><td>in <table align=left><tr><td>float</td></tr></table> beside the "
        "float</td></tr></table> after</td><td>two<table><tr><td>mid<table><tr><td>x</td></tr></table></td></tr></table></td><td><table "
        "align=right><tr><td>R</td></tr></table><table><tr><td>beside R</td></tr></table></td></tr></table>");
  ASSERT_EQ(Tables.size(), 7u);
  Layout();
  Paint();
  const IndentManager* first = CellAt(0, 0, 0).ContentCell->IMgr;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Lent);
  EXPECT_NE(first, &Root.PlainCellIndents);
  EXPECT_EQ(CellAt(0, 0, 1).ContentCell->IMgr, first);
  const IndentManager* deeper = CellAt(3, 0, 0).ContentCell->IMgr;
  ASSERT_NE(deeper, nullptr);
  EXPECT_TRUE(deeper->Lent);
  EXPECT_NE(deeper, first);
  EXPECT_NE(deeper, &Root.PlainCellIndents);
  EXPECT_EQ(CellAt(4, 0, 0).ContentCell->IMgr, &Root.PlainCellIndents);
  const IndentManager* beside = CellAt(0, 0, 2).ContentCell->IMgr;
  ASSERT_NE(beside, nullptr);
  EXPECT_FALSE(beside->Lent);
  const IndentManager* holdsFloat = CellAt(1, 0, 0).ContentCell->IMgr;
  ASSERT_NE(holdsFloat, nullptr);
  EXPECT_FALSE(holdsFloat->Lent);
  EXPECT_EQ(CellAt(2, 0, 0).ContentCell->IMgr, &Root.PlainCellIndents);

  // The float inside the inner table narrows the text beside it, and the table beside the right
  // float starts left of it.
  const ThtmlTable& floating = TableAt(2);
  const TCellContents& inner = *CellAt(1, 0, 0).ContentCell;
  const auto* text = dynamic_cast<const TSection*>(inner.Items(inner.Count() - 1));
  ASSERT_NE(text, nullptr);
  EXPECT_GE(text->Lines[0].PaintX, floating.PaintLeft + floating.GridWidth);
  const ThtmlTable& right = TableAt(5);
  const ThtmlTable& besideRight = TableAt(6);
  EXPECT_LT(besideRight.PaintLeft + besideRight.GridWidth / 2, right.PaintLeft);

  // Layouts at other widths leave nothing behind in the shared managers: laid out again at the
  // first width, the document is as it was, and so is a fresh copy laid out once.
  std::string before;
  Root.Dump(before, 0);
  for (int width : {150, 600, 400}) {
    Layout(width);
    Paint();
  }
  std::string after;
  Root.Dump(after, 0);
  EXPECT_EQ(after, before);
  Parse("<table><tr><td>one <table><tr><td>in <table align=left><tr><td>float</td></tr></table> beside the "
        "float</td></tr></table> after</td><td>two<table><tr><td>mid<table><tr><td>x</td></tr></table></td></tr></table></td><td><table "
        "align=right><tr><td>R</td></tr></table><table><tr><td>beside R</td></tr></table></td></tr></table>");
  Layout();
  std::string fresh;
  Root.Dump(fresh, 0);
  EXPECT_EQ(fresh, before);
}

TEST_F(TableDocTest, ListMarkerStandsAtTheBottomOfATableThatStartsTheItem) {
  Parse("<ul><li><table><tr><td>x<tr><td>y</table>after</ul>");
  Layout();
  TBlockLI* item = nullptr;
  std::vector<const TCellBasic*> cells{&Root};
  while (!cells.empty() && item == nullptr) {
    const TCellBasic* cell = cells.back();
    cells.pop_back();
    for (TSectionBase* s : *cell) {
      if ((item = dynamic_cast<TBlockLI*>(s)) != nullptr) break;
      if (auto* block = dynamic_cast<TBlock*>(s)) cells.push_back(block->ContentCell.get());
    }
  }
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(Tables.size(), 1u);
  EXPECT_EQ(item->FirstLineBaseline, TableAt(0).SectionBottom);
}

TEST_F(TableDocTest, PrintedTableMovesToTheNextPage) {
  Parse("<table><tr><td>one<tr><td>two<tr><td>three</table>");
  Layout();
  ThtmlTable& table = TableAt(0);
  Root.Printing = true;
  // The page ends a little below the table's top, which lies in the page's lower third.
  Root.YOff = 0;
  Root.PageBottom = table.StartY + table.DrawHeight - 5;
  const TRect page = Rect(0, table.StartY - 200, 400, table.StartY + 20);
  Root.PaintAll(Bitmap.Canvas(), page, 6000, 0, 0, 0, 0);
  EXPECT_EQ(Root.PageBottom, table.StartY);

  // A table taller than the lower third of a page goes row by row: the row that would be cut
  // starts the next page, half the spacing above it.
  Root.Printing = false;
  Parse("<table><tr><td height=100>one<tr><td height=100>two<tr><td height=100>three</table>");
  Layout();
  ThtmlTable& tall = TableAt(0);
  const int t = tall.StartY;
  ASSERT_EQ(tall.Rows.Items(1)->RowHeight, 102);
  Root.Printing = true;
  Root.PageBottom = t + 180;
  Root.PaintAll(Bitmap.Canvas(), Rect(0, t - 100, 400, t + 180), 6000, 0, 0, 0, 0);
  EXPECT_EQ(Root.PageBottom, t + 102 + 1);
  Root.Printing = false;
}

}  // namespace
