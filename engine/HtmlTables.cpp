// Tables: cells and rows from their elements, the grid normalised once, column widths from the
// cells' width ranges, row heights with row spans, layout of captions and cells, painting with
// backgrounds and borders, the printer's page-break rule, and the hit tests and searches.
#include "engine/HtmlTables.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <typeinfo>
#include <utility>

#include "engine/HtmlScanner.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/SysUtils.h"

const char* const TooManyColumnsMessage = "Table has too many Columns";

// Meant for an index past the end: resize(k + 1) makes k the last index, so a k below the current
// size would cut off the values behind it. The reference returned lasts until the next growth.
int& TColumnValues::Grow(size_t k) {
  FValues.resize(k + 1);
  return FValues[k];
}

namespace {

constexpr int MaxCellPadding = 50;
constexpr int MaxCellSpacing = 40;
constexpr int MaxHSpace = 40;  // both fit the block's bytes
constexpr int MaxVSpace = 200;
// The narrowest the columns of a table get, spacing left aside.
constexpr int MinGridWidth = 20;
// The width at which percentages summing to 100% leave room for columns without one.
constexpr int FullPercentWidth = 30000;
// Start of the falling limit in SpreadPercentsWithoutWidth. It lies far above ordinary page
// widths, so that the first round there is bound by the room that is left and only later rounds by
// the limit.
constexpr int PercentLimitStart = 0x0FFFFFFF;
// Each pass of SpreadPercentWidths that stops a column at its minimum raises the cut of the
// columns still free. The passes end here even if columns keep stopping; the closing step on the
// total takes what is then left.
constexpr int MaxCuttingPasses = 4;
// The origin of the containing box that cells give their sections.
constexpr int CellOrigin = 1000;
// Rows from which a table keeps its column ranges over layout passes.
constexpr int KeptColumnRows = 64;

// The argument is a long long so that the sum is formed in 64 bits and narrowed once at the end.
// Callers therefore start their sums with 0LL; a sum formed in int would overflow before it got
// here.
int Sat(long long v) { return Saturate(v); }

bool Floats(uint8_t kind) { return kind == AlignLeft || kind == AlignRight; }

// A document length from an attribute, kept within the range a page can have.
int AttributeLength(int value) { return std::clamp(value, -MaxLayoutLength, MaxLayoutLength); }

// Leaves color as it was when the text is not a colour, so a caller can pass a member that holds
// its default and ignore the answer, as the table does for its light and dark border colours.
bool ReadColor(const std::string& text, TColor& color) {
  TColor c = clNone;
  if (!ParseColor(text, false, c)) return false;
  color = c;
  return true;
}

// The cells of the table whose ColSpan is above 0, grouped by span (in ascending order), each
// group in rows top to bottom and positions left to right: the order in which column widths
// take them. visit is called with each in turn; a table without spanning cells is visited in
// place, with no list made.
struct SpanEntry {
  int Span;
  int Row;
  int Col;
  TCellObj* Cell;
};

// Single cells come first so that a spanning cell finds what its columns already need and only
// adds the shortfall. With spans 2 and 1 in row 0 and 1 in row 1, the order is both single cells,
// then the spanning one.
template <class Visit>
void ForEachCellBySpan(const TOwnedList<TCellList>& rows, Visit&& visit) {
  // Walks the cells row by row; the callback answers false to end the whole walk, not just the
  // row. Cells with ColSpan 0 are the placeholders of ExpandSpans and are passed over, as are null
  // entries.
  auto spans = [&](auto&& each) {
    for (int r = 0; r < rows.Count(); ++r) {
      const TCellList* row = rows.Items(r);
      for (int c = 0; c < row->Count(); ++c)
        if (TCellObj* cell = row->Items(c); cell != nullptr && cell->ColSpan > 0)
          if (!each(SpanEntry{static_cast<int>(cell->ColSpan), r, c, cell})) return;
    }
  };
  bool spanned = false;
  // Stops at the first cell that spans columns, so a table with a span near its top learns this
  // after a few cells.
  spans([&](const SpanEntry& e) { return !(spanned = e.Span > 1); });
  if (!spanned) {
    spans([&](const SpanEntry& e) {
      visit(e);
      return true;
    });
    return;
  }
  std::vector<SpanEntry> entries;
  spans([&](const SpanEntry& e) {
    entries.push_back(e);
    return true;
  });
  // The sort has to be stable: entries were collected by row and position, and that order must
  // survive among equal spans, since each visit changes the column widths that the next one reads.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SpanEntry& a, const SpanEntry& b) { return a.Span < b.Span; });
  for (const SpanEntry& e : entries) visit(e);
}

// Sums in 64 bits, so that columns already saturated at the int limit do not overflow together;
// callers narrow the result with Sat. The range from up to from + count must lie within the
// columns.
template <class Columns>
long long SumOf(const Columns& a, int from, int count) {
  long long sum = 0;
  for (int k = from; k < from + count; ++k) sum += a[static_cast<size_t>(k)];
  return sum;
}

// A spanning cell can raise the minima of its columns past their maxima; a column is never to be
// spread below what its cells need.
void KeepMaximaAboveMinima(const TColumnArray& minWidths, TColumnArray& maxWidths, int count) {
  // The spreading steps add a part of maximum less minimum to the minimum, so a maximum left below
  // would make that part negative. A column with minimum 80 and maximum 60 gets the maximum 80.
  for (size_t k = 0; k < static_cast<size_t>(count); ++k) maxWidths[k] = std::max(maxWidths[k], minWidths[k]);
}

// Fills the part of r inside the clip rectangle with a plain colour.
void FillPart(TCanvas& canvas, const TRect& r, const TRect& clip, TColor color) {
  TRect part;
  if (!IntersectRect(part, r, clip)) return;
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  canvas.FillRect(part);
}

// Fills area less the rectangles cut out of it, band by band.
void FillLessCutOuts(TCanvas& canvas, const TRect& area, const std::vector<TRect>& cuts, TColor color) {
  if (area.IsEmpty()) return;
  // The area is cut into horizontal bands at each top and bottom of a cut-out inside it. Within a
  // band a cut-out then covers the full height or nothing. An area from 0 to 10 with a cut-out
  // from 2 to 5 gives the bands 0 to 2, 2 to 5 and 5 to 10.
  std::vector<int> ys{area.Top, area.Bottom};
  for (const TRect& c : cuts) {
    if (c.Top > area.Top && c.Top < area.Bottom) ys.push_back(c.Top);
    if (c.Bottom > area.Top && c.Bottom < area.Bottom) ys.push_back(c.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  // Cells of a row share their tops and often their bottoms; without this step the repeated edges
  // would give bands of no height.
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int top = ys[i];
    const int bottom = ys[i + 1];
    spans.clear();
    for (const TRect& c : cuts)
      if (c.Top <= top && c.Bottom >= bottom && c.Right > area.Left && c.Left < area.Right)
        spans.emplace_back(std::max(c.Left, area.Left), std::min(c.Right, area.Right));
    std::sort(spans.begin(), spans.end());
    int x = area.Left;
    for (const auto& [left, right] : spans) {
      if (left > x) canvas.FillRect(Rect(x, top, left, bottom));
      // Cut-outs may overlap, as neighbouring cells do when their bevels are included, so x must
      // not move back. After a span of 0 to 50, one of 10 to 30 leaves x at 50; taking its right
      // edge as it is would paint over the first.
      x = std::max(x, right);
    }
    if (x < area.Right) canvas.FillRect(Rect(x, top, area.Right, bottom));
  }
}

}  // namespace

// ---- TCellContents --------------------------------------------------------------------------

TCellContents::~TCellContents() {
  // A borrowed manager belongs to the section list and serves other cells as well, so only one
  // made for this cell is deleted here.
  if (OwnsIndents()) delete IMgr;
}

namespace {

// A text section whose layout depends on nothing but its top, width and first position.
bool PlainTextSection(const TSectionBase& section) {
  // The exact type is asked for, not a base: a class derived from TSection could lay out in its
  // own way, and LayOutContents moves the sections accepted here without laying them out again.
  if (typeid(section) != typeid(TSection)) return false;
  const auto& text = static_cast<const TSection&>(section);
  return text.Images().Empty() && text.PlacedControls().Empty();
}

}  // namespace

// Contents without sections count as plain text too.
bool TCellContents::PlainText() const {
  return std::all_of(begin(), end(), [](const TSectionBase* section) { return PlainTextSection(*section); });
}

// Decides which indent manager Indents may lend. One section that is neither plain text nor a
// table block in the flow is enough for Other, whatever came before it, so the walk ends there; a
// floating table block counts as such a section.
TCellContents::TContentKind TCellContents::ContentKind() const {
  bool table = false;
  for (const TSectionBase* section : *this) {
    if (PlainTextSection(*section)) continue;
    if (typeid(*section) != typeid(TTableBlock) || Floats(static_cast<const TTableBlock&>(*section).FloatKind))
      return TContentKind::Other;
    table = true;
  }
  return table ? TContentKind::TextAndTables : TContentKind::PlainText;
}

// Picks the manager for a layout or paint: the cell's own if it has one, else one lent by the
// document according to the contents, else a new one. Cells of plain text can share a single
// manager because none of them is laid out inside another.
IndentManager& TCellContents::Indents() {
  if (OwnsIndents()) return *IMgr;
  if (OwnerList != nullptr) {
    switch (ContentKind()) {
      case TContentKind::PlainText:
        return OwnerList->PlainCellIndents;
      case TContentKind::TextAndTables: {
        std::vector<std::unique_ptr<IndentManager>>& lent = OwnerList->TableCellIndents;
        // A cell that holds tables is still using its manager while the cells of those tables are
        // laid out, so each nesting depth has its own. The list holds pointers, so that growing it
        // does not move a manager that an outer cell's IMgr refers to.
        const auto depth = static_cast<size_t>(OwnerList->LentDepth);
        while (lent.size() <= depth) lent.push_back(std::make_unique<IndentManager>(true));
        return *lent[depth];
      }
      case TContentKind::Other:
        break;
    }
  }
  // The caller has to store the result in IMgr at once, as LayOutAll and PaintAll do; otherwise
  // nothing would free it.
  return *std::make_unique<IndentManager>().release();  // owned through IMgr from now on
}

namespace {

// Counts a table cell as laid out or painted around those inside it while it lives.
class TLentDepth {
 public:
  // A null root is accepted, since contents may exist without a document; nothing is counted then.
  explicit TLentDepth(TSectionList* root) : FRoot(root) {
    if (FRoot != nullptr) ++FRoot->LentDepth;
  }
  ~TLentDepth() {
    if (FRoot != nullptr) --FRoot->LentDepth;
  }
  // A copy would lower the count a second time when it is destroyed.
  TLentDepth(const TLentDepth&) = delete;
  TLentDepth& operator=(const TLentDepth&) = delete;

 private:
  TSectionList* FRoot;
};

}  // namespace

int TCellContents::LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) {
  // Chosen anew at each layout, as the contents or the nesting depth may differ from last time.
  // This must come before the depth is raised below: an outermost cell takes the manager at depth
  // 0 and then counts itself, so a cell inside it takes the one at depth 1.
  IMgr = &Indents();
  // Top and width are kept for later: PaintAll puts the width back into a borrowed manager, and
  // LayOutContents compares both with a new request to see whether this layout can stand.
  FWidth = width;
  YValue = y;
  const TLentDepth depth(OwnerList);
  return LayOutWithinEdges(canvas, y, width, availHeight, maxWidth, curs);
}

int TCellContents::PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) {
  // Contents that come to painting without a manager choose one here in the same way as a layout
  // does.
  if (IMgr == nullptr) IMgr = &Indents();
  const TLentDepth depth(OwnerList);
  // A borrowed manager holds what the cell laid out last; only its width is the cell's own.
  if (!OwnsIndents()) IMgr->Width = FWidth;
  IMgr->ResetEdges(x, Saturate(0LL + x + IMgr->Width));
  IMgr->ClipWidth = clipWidth;
  // For a table's cell this is the top of the contents; PaintCell replaces it with the top of the
  // row once the contents are painted.
  CellTop = y;
  return TCellBasic::PaintAll(canvas, clip, clipWidth, x, y, cbx, cby);
}

namespace {

// Paddings not given (negative) take the table's; answers whether one did.
bool TakeCellPadding(TCellBox& box, int cellPadding) {
  // Below zero means not given; a padding of 0 is a given one and stays. With a table padding of
  // 4, the paddings -1, 0, 10 and -1 become 4, 0, 10 and 4.
  bool taken = false;
  for (int* pad : {&box.PadTop, &box.PadRight, &box.PadBottom, &box.PadLeft})
    if (*pad < 0) {
      *pad = cellPadding;
      taken = true;
    }
  return taken;
}

}  // namespace

// ---- TCellObj ------------------------------------------------------------------------------

TCellObj::TCellObj(TSectionList* document, uint8_t vAlign, const TAttributeList* attributes, TProperties* props,
                   int cellPadding)
    : ContentCell(document), VAlign(vAlign) {
  // The box is gathered in a local and stored once at the end, since stored boxes may be shared
  // between cells. Attributes are read first and style properties after them, so that a style
  // value replaces the attribute it competes with.
  TCellBox box;
  std::string background;
  if (attributes != nullptr) {
    for (const TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case BgcolorSy:
          box.BkGnd = ReadColor(a->Text, box.BkColor);
          break;
        case BackgroundSy:
          background = a->Text;
          break;
        case ColspanSy:
          if (a->Value > 1) ColSpan = static_cast<unsigned>(std::min(a->Value, MaxColSpan));
          break;
        case RowspanSy:
          // Not limited here, because the number of rows is not known yet; ExpandSpans cuts it to
          // the rows that are left below the cell.
          if (a->Value > 1) RowSpan = a->Value;
          break;
        case WidthSy:
          if (a->Text.find('%') != std::string::npos) {
            // Percentages are kept in tenths, so 25% becomes 250. One outside 1 to 100 is ignored
            // and leaves the width as it was.
            if (a->Value >= 1 && a->Value <= 100) {
              WidthAttr = a->Value * 10;
              WidthIsPercent = true;
            }
          } else if (a->Value > 0) {
            WidthAttr = AttributeLength(a->Value);
            WidthIsPercent = false;
          }
          break;
        case HeightSy:
          box.SpecHeight = AttributeLength(a->Value);
          break;
        default:
          break;
      }
    }
  }
  if (props == nullptr) {
    // Cells made without attributes and properties, such as the placeholders of the grid, come
    // through here; a box equal to NoBox() is not stored.
    if (!(box == NoBox())) SetBox(box);
    return;
  }

  ::BoxProps BoxProps;  // the box values and their pixels: the cell keeps only what it uses
  ::BoxEdges BoxEdges{};
  props->CopyBoxProps(BoxProps);
  const int EmSize = props->EmSize;
  const int ExSize = props->ExSize;
  int autoCount = 0;
  BoxEdgesInPixels(BoxProps, 100, 0, EmSize, ExSize, autoCount, BoxEdges);
  box.BorderColor = BoxEdges[BorderColorE];
  if (const int width = BoxEdges[WidthE]; width > 0) {
    const PropValue& given = BoxProps[WidthE];
    if (given.IsText() && given.Text().find('%') != std::string::npos) {
      // Percentages were resolved against a base of 100, so a style width of 40% arrives as 40 and
      // is kept as 400. One of 100% or more is passed over, and the width from the attribute, if
      // there was one, stays.
      if (width < 100) {
        WidthAttr = width * 10;
        WidthIsPercent = true;
      }
    } else {
      WidthAttr = std::min(width, MaxLayoutLength);
      WidthIsPercent = false;
    }
  }
  if (BoxEdges[HeightE] > 0) box.SpecHeight = std::min(BoxEdges[HeightE], MaxLayoutLength);
  if (const TColor own = props->OwnBackgroundColor(); own != clNone) {
    box.BkGnd = true;
    box.BkColor = own;
  }
  std::string address;
  // An image from the style takes the place of the one named by the attribute; the position comes
  // from the style properties in both cases.
  if (props->BackgroundImageUrl(address)) background = address;
  if (!background.empty()) {
    PlacementPair place{};
    props->BackgroundPlacement(EmSize, ExSize, place);
    SetBackgroundImage(document, background, place);
  }
  box.HasBorder = props->HasVisibleBorder();
  ::BoxEdges paddings = BoxEdges;
  PaddingInPixels(BoxProps, EmSize, ExSize, paddings);
  box.PadTop = paddings[PaddingTopE];
  box.PadRight = paddings[PaddingRightE];
  box.PadBottom = paddings[PaddingBottomE];
  box.PadLeft = paddings[PaddingLeftE];
  // Border widths are taken over only with a visible border. Otherwise they stay at their
  // defaults, so that the box reserves no room for a border that PaintCell does not draw.
  if (box.HasBorder) {
    box.BorderTop = std::max(0, BoxEdges[BorderTopE]);
    box.BorderRight = std::max(0, BoxEdges[BorderRightE]);
    box.BorderBottom = std::max(0, BoxEdges[BorderBottomE]);
    box.BorderLeft = std::max(0, BoxEdges[BorderLeftE]);
  }
  // A negative cellPadding means that the table's padding is not known here; the paddings that
  // were not given then stay negative until InitCell supplies them.
  if (cellPadding >= 0) TakeCellPadding(box, cellPadding);
  SetBox(box);
}

TCellObj::TCellObj(TSectionList* document, const TCellObj& source)
    : ContentCell(document, source.ContentCell),
      RowSpan(source.RowSpan),
      SpanWidth(source.SpanWidth),
      SpanHeight(source.SpanHeight),
      ContentHeight(source.ContentHeight),
      VertOffset(source.VertOffset),
      WidthAttr(source.WidthAttr),
      ColSpan(source.ColSpan),
      VAlign(source.VAlign),
      WidthIsPercent(source.WidthIsPercent),
      FBox(source.FBox) {
  // The copy takes over the measured spans, heights and offset, so it can be painted as the source
  // was laid out. Backgrounds go along only when the receiving document prints them.
  const bool backgrounds = document != nullptr && document->PrintTableBackground;
  if (!backgrounds && source.Box().BkGnd) {
    // The box is copied, changed and stored again, because FBox was taken from the source;
    // switching the background off in place could take it from the source as well.
    TCellBox box = source.Box();
    box.BkGnd = false;
    SetBox(box);
  }
  if (const TImageObj* image = source.BackgroundImage(); backgrounds && image != nullptr) {
    // Only the image and its placement are taken over. The tiles made for the source are left
    // behind and have to be made again for the copy's canvas.
    auto picture = std::make_unique<TBackgroundPicture>();
    picture->BackgroundImage = TBlock::CloneBackgroundImage(document, *image);
    picture->BackgroundPlace = source.Background()->BackgroundPlace;
    ContentCell->SetRarePart(std::move(picture));
  }
}

TCellObj::~TCellObj() = default;

void TCellObj::SetBackgroundImage(TSectionList* document, const std::string& address, const PlacementPair& place) {
  // An address that yields no image also removes an earlier picture, so the cell does not keep one
  // that no longer applies.
  std::unique_ptr<TImageObj> image = TBlock::CreateBackgroundImage(document, address);
  if (!image) {
    ContentCell->SetRarePart(nullptr);
    return;
  }
  TBackgroundPicture* picture = Background();
  if (picture == nullptr) {
    auto made = std::make_unique<TBackgroundPicture>();
    picture = made.get();
    ContentCell->SetRarePart(std::move(made));
  }
  picture->BackgroundImage = std::move(image);
  picture->BackgroundPlace = place;
}

// Supplies the paddings still missing once the table's padding is known. Cells that have all four
// return at once and do not store their box again; calling it twice with a padding of 0 or more
// therefore changes nothing the second time.
void TCellObj::InitCell(int cellPadding) {
  const TCellBox& given = Box();
  if (given.PadTop >= 0 && given.PadRight >= 0 && given.PadBottom >= 0 && given.PadLeft >= 0) return;
  TCellBox box = given;
  TakeCellPadding(box, cellPadding);
  SetBox(box);
}

void TCellObj::SetBackgroundColor(TColor color) {
  TCellBox box = Box();
  box.BkGnd = true;
  box.BkColor = color;
  SetBox(box);
}

// Within a document the box comes from a common pool, so cells that look alike can share one. A
// stored box must therefore be replaced through this method and not altered in place, which is why
// the callers work on a copy.
void TCellObj::SetBox(const TCellBox& box) {
  if (TSectionList* document = ContentCell->OwnerList)
    FBox = document->CellBoxes.Intern(box);
  else
    FBox = TSharedRef<TCellBox>::Make(box);
}

void TCellObj::ContentWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  // Within a pass the range stands even when a picture changes size meanwhile.
  FRange.Get(*ContentCell, canvas, minWidth, maxWidth);
}

// ---- TCellList -----------------------------------------------------------------------------

TCellList::TCellList(const TAttributeList* attributes, TProperties* props) {
  // As with cells, the style's colour and image replace those of the attributes. The row itself
  // paints nothing: ExpandSpans hands what is gathered here to the cells that have no background
  // of their own.
  bool hasColor = false;
  TColor color = clNone;
  std::string image;
  if (attributes != nullptr) {
    for (const TAttribute* a : *attributes) {
      if (a->Symbol == BgcolorSy)
        hasColor = ReadColor(a->Text, color);
      else if (a->Symbol == BackgroundSy)
        image = a->Text;
    }
  }
  if (props != nullptr) {
    if (const TColor own = props->OwnBackgroundColor(); own != clNone) {
      hasColor = true;
      color = own;
    }
    std::string address;
    if (props->BackgroundImageUrl(address)) image = address;
  }
  // Look stays null for a row without colour and picture, which is how ExpandSpans knows that
  // there is nothing to hand out.
  if (!hasColor && image.empty()) return;
  Look = std::make_unique<TRowLook>();
  Look->HasColor = hasColor;
  Look->Color = color;
  if (image.empty()) return;
  Look->PictureAddress = std::move(image);
  if (props != nullptr) props->BackgroundPlacement(props->EmSize, props->ExSize, Look->Place);
}

TCellList::TCellList(TSectionList* document, const TCellList& source) {
  for (const TCellObj* cell : source) {
    std::unique_ptr<TCellObj> copy;
    // A null entry stands for a column covered by a spanning cell, so it is copied as null;
    // leaving it out would shift the cells behind it into other columns.
    if (cell != nullptr) copy = std::make_unique<TCellObj>(document, *cell);
    // Ownership passes to the list only once Add has succeeded. If Add throws, the unique pointer
    // still holds the copy and frees it. The same pattern is used wherever cells and rows join a
    // list.
    Add(copy.get());
    copy.release();
  }
}

// ---- ThtmlTable: creation and the grid -----------------------------------------------------

ThtmlTable::ThtmlTable(TSectionList* document, const TAttributeList* attributes)
    : TSectionBase(document) {
  if (attributes != nullptr) {
    for (const TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case BorderSy:
          BorderAttr = a->Value > 0;
          break;
        case CellpaddingSy:
          if (a->Value >= 0) CellPadding = std::min(a->Value, MaxCellPadding);
          break;
        case CellspacingSy:
          if (a->Value >= 0) CellSpacing = std::min(a->Value, MaxCellSpacing);
          break;
        case BordercolorSy:
          BorderColorGiven = ReadColor(a->Text, BorderColor);
          break;
        case BordercolorlightSy:
          ReadColor(a->Text, LightColor);
          break;
        case BordercolordarkSy:
          ReadColor(a->Text, DarkColor);
          break;
        default:
          break;
      }
    }
  }
  // A table with a border needs two more pixels between cells: PaintCell draws each bevel one
  // pixel outside the cell's box, and neighbours must not share that line. CELLSPACING 0 becomes
  // 2, and 2 becomes 4.
  if (BorderAttr) CellSpacing = std::max(1, CellSpacing + 2);
  // This waits for the end of the loop because attributes come in any order. A light or dark
  // colour still at its default takes the border colour; painting uses the same two defaults to
  // tell a plain bevel from a coloured one.
  if (BorderColorGiven) {
    if (LightColor == clBtnHighlight) LightColor = BorderColor;
    if (DarkColor == clBtnShadow) DarkColor = BorderColor;
  }
}

// Widths, heights and the expanded grid are taken over, so that the copy can be painted without
// being laid out and its spans are not expanded a second time, which would insert the covered
// positions again.
ThtmlTable::ThtmlTable(TSectionList* document, const ThtmlTable& source)
    : TSectionBase(document, source),
      NumCols(source.NumCols),
      GridWidth(source.GridWidth),
      TotalWidth(source.TotalWidth),
      WidthAttr(source.WidthAttr),
      TableHeight(source.TableHeight),
      CaptionHeight(source.CaptionHeight),
      GridHeight(source.GridHeight),
      CellPadding(source.CellPadding),
      CellSpacing(source.CellSpacing),
      Widths(source.Widths),
      LightColor(source.LightColor),
      DarkColor(source.DarkColor),
      SpansExpanded(source.SpansExpanded),
      BorderAttr(source.BorderAttr),
      TopCaption(source.TopCaption),
      HasPixelCellWidth(source.HasPixelCellWidth),
      FDropped(source.FDropped) {
  if (const TCellObj* caption = source.CaptionMade()) Rare().Caption = std::make_unique<TCellObj>(document, *caption);
  for (const TCellList* row : source.Rows) {
    auto copy = std::make_unique<TCellList>(document, *row);
    Rows.Add(copy.get());
    copy.release();
  }
  // Without this the border colour counts as not given, so PaintTable collects no cut-outs and
  // fills nothing between the cells of the copy.
  if (document != nullptr && document->PrintTableBackground) {
    CellsTakeTableColor = source.CellsTakeTableColor;
    BorderColorGiven = source.BorderColorGiven;
    TableColor = source.TableColor;
    BorderColor = source.BorderColor;
  }
}

ThtmlTable::~ThtmlTable() = default;

std::unique_ptr<TSectionBase> ThtmlTable::Clone(TSectionList* owner) const {
  return std::make_unique<ThtmlTable>(owner, *this);
}

// Answers 0 for a table without a document. The results kept between calls are used only for a
// pass above 0, so such a table is measured afresh each time.
int ThtmlTable::LayoutPass() const { return OwnerList != nullptr ? OwnerList->LayoutPass : 0; }

// Turns the rows into a regular grid in which an entry's index is its column. Column spans are
// opened first, within each row; row spans follow, column by column. The widths, the painting and
// the hit tests all count on this, so they ask for it or check SpansExpanded first. False means
// that the table is dropped; it stays so, and the message is not shown again.
bool ThtmlTable::ExpandSpans() {
  if (SpansExpanded) return true;
  if (FDropped) return false;
  // A row that would pass the column limit ends the work at once: the table is dropped, with one
  // message, and takes no room from then on.
  auto drop = [this] {
    FDropped = true;
    if (OwnerList != nullptr) OwnerList->Host().ShowErrorBox(TooManyColumnsMessage);
    return false;
  };
  auto placeholder = [this](int rowSpan) {
    auto cell = std::make_unique<TCellObj>(OwnerList, AlignTop, nullptr, nullptr);
    // ColSpan 0 marks a covered position: it is not measured, and the tree dump leaves it out. The
    // row span is that of the covering cell where the second step still has to carry the position
    // down, and 0 where that is already done.
    cell->ColSpan = 0;
    cell->RowSpan = rowSpan;
    return cell;
  };

  NumCols = 0;
  HasPixelCellWidth = false;
  for (TCellList* row : Rows) {
    if (row->Count() > MaxTableColumns) return drop();
    const TCellList::TRowLook* look = row->Look.get();
    // The row's colour is given out before the table's colour in the loop below, and each goes
    // only to cells without a background. A cell's own colour thus wins over the row's, and the
    // row's over the table's.
    if (look != nullptr && look->HasColor)
      for (TCellObj* cell : *row)
        if (cell != nullptr && !cell->Box().BkGnd) cell->SetBackgroundColor(look->Color);
    // From right to left, so that inserting behind position i does not move the cells still to be
    // visited. A row of A spanning 2 and B becomes A, a covered entry and B, with B now in column
    // 2.
    for (int i = row->Count() - 1; i >= 0; --i) {
      TCellObj* cell = row->Items(i);
      if (cell == nullptr) continue;
      cell->InitCell(CellPadding);
      if (look != nullptr && !look->PictureAddress.empty() && !cell->BackgroundImage())
        cell->SetBackgroundImage(OwnerList, look->PictureAddress, look->Place);
      // Noted for the choice of method: with a cell width in pixels and no width for the table,
      // the columns are measured by ColumnWidthRange, otherwise by PercentWidthRange.
      if (cell->WidthAttr > 0 && !cell->WidthIsPercent) HasPixelCellWidth = true;
      if (CellsTakeTableColor && !cell->Box().BkGnd) cell->SetBackgroundColor(TableColor);
      for (int k = 1; k < cell->ColSpan; ++k) {
        // Checked before every insertion, so one cell with a huge span cannot make the row longer
        // than the limit allows.
        if (row->Count() >= MaxTableColumns) return drop();
        std::unique_ptr<TCellObj> entry;
        // A cell of one row covers its further columns with null entries. With a row span each
        // covered column needs a placeholder, so that the next step pushes the rows below aside in
        // that column too.
        if (cell->RowSpan > 1) entry = placeholder(cell->RowSpan);
        row->Insert(i + k, entry.get());
        entry.release();
      }
    }
    NumCols = std::max(NumCols, row->Count());
  }

  const int rowCount = Rows.Count();
  // Columns are taken from left to right because an insertion moves the rest of a lower row one
  // column on; what lies left of j is settled by then. With A spanning two rows before B, and C
  // alone in the second row, C moves from column 0 to column 1 under B.
  for (int j = 0; j < NumCols; ++j) {
    for (int r = 0; r < rowCount; ++r) {
      TCellList* row = Rows.Items(r);
      if (j >= row->Count()) continue;
      TCellObj* cell = row->Items(j);
      if (cell == nullptr) continue;
      // A span that runs past the last row ends at it: ROWSPAN 5 in the second of three rows
      // counts as 2. FindRowHeights and the span heights rely on this.
      cell->RowSpan = std::min(cell->RowSpan, rowCount - r);
      for (int n = 1; n < cell->RowSpan; ++n) {
        TCellList* next = Rows.Items(r + n);
        // A lower row too short to reach column j is filled up first; an insertion beyond its end
        // would have no valid place.
        while (next->Count() < j) {
          if (next->Count() >= MaxTableColumns) return drop();
          auto entry = placeholder(0);
          next->Add(entry.get());
          entry.release();
        }
        if (next->Count() >= MaxTableColumns) return drop();
        auto entry = placeholder(0);
        next->Insert(j, entry.get());
        entry.release();
      }
    }
  }
  // Counted again, since the row spans may have made rows longer than the column spans alone did.
  NumCols = 0;
  for (const TCellList* row : Rows) NumCols = std::max(NumCols, row->Count());
  SpansExpanded = true;
  return true;
}

// ---- ThtmlTable: column widths ---------------------------------------------------------------

void ThtmlTable::CellWidthRange(TCanvas& canvas, TCellObj& cell, int& cMin, int& cMax) {
  int contentMin = 0;
  int contentMax = 0;
  cell.ContentWidthRange(canvas, contentMin, contentMax);
  // Collects over all cells of a measurement whether their ranges hold beyond this pass. The
  // caller sets the flag to true beforehand, and a single cell whose range is not kept turns it
  // off for the table.
  FCellRangesFixed = FCellRangesFixed && cell.WidthRangeKept();
  // Each column carries the spacing on its left; the one spacing to the right of the last column
  // is added by those who use the sums.
  const long long extra = 0LL + CellSpacing + cell.HorzExtra();
  cMin = Sat(contentMin + extra);
  cMax = Sat(contentMax + extra);
}

// Finds the column ranges for a table without a width whose cells give widths in pixels. Single
// cells set their column directly; spanning cells then raise the columns they cover by what is
// missing. The sums leave out the spacing at the right edge.
void ThtmlTable::ColumnWidthRange(TCanvas& canvas, int& minSum, int& maxSum, TColumnArray& minWidths,
                                  TColumnArray& maxWidths) {
  minWidths.fill(0);
  maxWidths.fill(0);
  ForEachCellBySpan(Rows, [&](const SpanEntry& e) {
    TCellObj& cell = *e.Cell;
    const long long extra = 0LL + CellSpacing + cell.HorzExtra();
    int cMin = 0;
    int cMax = 0;
    CellWidthRange(canvas, cell, cMin, cMax);
    const bool pixels = cell.WidthAttr > 0 && !cell.WidthIsPercent;
    const auto c = static_cast<size_t>(e.Col);
    if (e.Span == 1) {
      // A pixel width sets how wide the column would like to be and leaves its minimum to the
      // contents, so a narrow page can still squeeze it. It does not go below the minimum: width
      // 50 with contents that need 80 gives 80.
      if (pixels) cMax = std::max(cMin, Sat(cell.WidthAttr + extra));
      minWidths[c] = std::max(minWidths[c], cMin);
      maxWidths[c] = std::max(maxWidths[c], cMax);
      return;
    }
    const long long sMin = SumOf(minWidths, e.Col, e.Span);
    const long long sMax = SumOf(maxWidths, e.Col, e.Span);
    // For a spanning cell the pixel width raises the minimum as well, so the covered columns
    // together do not fall below it.
    if (pixels) {
      cMin = std::max(cMin, Sat(cell.WidthAttr + extra));
      cMax = cMin;
    }
    // The covered columns grow in proportion to what they have; columns that have nothing give
    // it all to the first.
    auto grow = [&](TColumnArray& widths, long long sum, int need) {
      // Columns of 30 and 60 under a cell that needs 120 are 30 short; they grow by 10 and 20 to
      // 40 and 80. Columns that already hold enough are left alone.
      if (sum >= need) return;
      if (sum <= 0) {
        widths[c] = need;
        return;
      }
      for (size_t k = c; k < c + static_cast<size_t>(e.Span); ++k)
        widths[k] = Sat(0LL + widths[k] + MulDiv(widths[k], Sat(need - sum), Sat(sum)));
    };
    grow(minWidths, sMin, cMin);
    grow(maxWidths, sMax, cMax);
  });
  KeepMaximaAboveMinima(minWidths, maxWidths, NumCols);
  minSum = Sat(SumOf(minWidths, 0, NumCols));
  maxSum = Sat(SumOf(maxWidths, 0, NumCols));
}

// Finds the column ranges together with a share per column in thousandths, to which cells with
// percentages contribute, and cells with pixel widths once a base is known. A long table can
// answer from the ranges of an earlier measurement; all others go through the cells by span.
void ThtmlTable::PercentWidthRange(TCanvas& canvas, int& minSum, int& maxSum, TColumnArray& minWidths,
                                   TColumnArray& maxWidths, int base, TColumnValues& percents) {
  minWidths.fill(0);
  maxWidths.fill(0);
  const int pass = LayoutPass();
  // The kept ranges hold only for the same grid and the same count of size changes. The base
  // matters only if some cell had a pixel width, since such a width is turned into a share of the
  // base; without one, any base gives the same result.
  if (const KeptColumns* kept = FRare && FRare->Columns ? &*FRare->Columns : nullptr;
      kept != nullptr && pass > 0 && (kept->Base == base || !kept->ByBase) && kept->Rows == Rows.Count() && kept->Cols == NumCols &&
      kept->Sizes == (OwnerList != nullptr ? OwnerList->SizeChanges : 0)) {
    std::copy(kept->MinWidths.begin(), kept->MinWidths.end(), minWidths.begin());
    std::copy(kept->MaxWidths.begin(), kept->MaxWidths.end(), maxWidths.begin());
    percents = kept->Percents;
    minSum = kept->MinSum;
    maxSum = kept->MaxSum;
    return;
  }
  // Dropped before measuring starts, so that a failure on the way does not leave old ranges behind
  // for a later call.
  if (FRare) FRare->Columns.reset();
  // The flag is also being collected by WidthRange around this call. It is set aside here, found
  // for this measurement alone and combined with the earlier value at the end.
  const bool fixedBefore = FCellRangesFixed;
  FCellRangesFixed = true;
  bool byBase = false;
  percents.Reset(NumCols);
  ForEachCellBySpan(Rows, [&](const SpanEntry& e) {
    TCellObj& cell = *e.Cell;
    int cMin = 0;
    int cMax = 0;
    CellWidthRange(canvas, cell, cMin, cMax);
    int pm = 0;
    if (cell.WidthIsPercent) {
      pm = cell.WidthAttr;
    } else if (cell.WidthAttr > 0) {
      byBase = true;
      // A pixel width counts as its share of the base: 150 of 600 becomes 250, and more than the
      // base counts as 1000. With a base of 0 there is nothing to relate it to and it gives no
      // share.
      if (base > 0) pm = std::min(1000, MulDiv(cell.WidthAttr, 1000, base));
    }
    const auto c = static_cast<size_t>(e.Col);
    const auto end = c + static_cast<size_t>(e.Span);
    if (e.Span == 1) {
      maxWidths[c] = std::max(maxWidths[c], cMax);
      minWidths[c] = std::max(minWidths[c], cMin);
      percents[c] = std::max(percents[c], pm);
      return;
    }
    const long long sMin = SumOf(minWidths, e.Col, e.Span);
    const long long sMax = SumOf(maxWidths, e.Col, e.Span);
    long long pmSum = 0;
    int free = 0;
    for (size_t k = c; k < end; ++k) {
      if (percents[k] > 0)
        pmSum += percents[k];
      else
        ++free;
    }
    const int dMin = Sat(cMin - sMin);
    const int dMax = Sat(cMax - sMax);
    if (pm > 0 || pmSum > 0) {
      // What the cell's share exceeds that of its columns is divided among those without one. A
      // cell of 500 over columns of 200 and 0 gives the second column 300.
      const int share = free > 0 ? std::max(0, Sat((pm - pmSum) / free)) : 0;
      // When every covered column has a share but the sum falls short, the shares are scaled up in
      // proportion: 100 and 300 under a cell of 600 become 150 and 450.
      if (free == 0 && pm > pmSum) {
        for (size_t k = c; k < end; ++k) percents[k] = MulDiv(percents[k], pm, Sat(pmSum));
      } else if (share > 0) {
        for (size_t k = c; k < end; ++k)
          if (percents[k] == 0) percents[k] = share;
      }
      const int t = Sat(std::max<long long>(pmSum, pm));
      if (dMin > 0) {
        if (free > 0) {
          // With free columns around, the shortfall of the minimum goes by how wide the columns
          // would like to be, so that a column with much text gets more of it than a narrow one.
          const long long coveredMax = SumOf(maxWidths, e.Col, e.Span);
          // Columns that no cell of their own has measured share the shortfall evenly.
          for (size_t k = c; k < end; ++k)
            minWidths[k] = Sat(0LL + minWidths[k] +
                               (coveredMax > 0 ? MulDiv(dMin, maxWidths[k], Sat(coveredMax)) : dMin / e.Span));
        } else {
          for (size_t k = c; k < end; ++k) minWidths[k] = Sat(0LL + minWidths[k] + MulDiv(dMin, percents[k], t));
        }
      }
      if (dMax > 0) {
        if (free > 0) {
          const int add = dMax / free;
          for (size_t k = c; k < end; ++k)
            if (percents[k] == 0) maxWidths[k] = Sat(0LL + maxWidths[k] + add);
        } else {
          for (size_t k = c; k < end; ++k) maxWidths[k] = std::max(MulDiv(cMax, percents[k], t), maxWidths[k]);
        }
      }
    } else {
      // Without shares the columns are stretched in proportion to what they have: 40 and 60 under
      // a cell that needs 150 become 60 and 90. Columns that have nothing yet split the width
      // evenly, which also avoids a division by 0.
      if (dMin > 0)
        for (size_t k = c; k < end; ++k)
          minWidths[k] = sMin == 0 ? cMin / e.Span : MulDiv(cMin, minWidths[k], Sat(sMin));
      if (dMax > 0)
        for (size_t k = c; k < end; ++k)
          maxWidths[k] = sMax == 0 ? cMax / e.Span : MulDiv(cMax, maxWidths[k], Sat(sMax));
    }
  });
  KeepMaximaAboveMinima(minWidths, maxWidths, NumCols);
  minSum = Sat(SumOf(minWidths, 0, NumCols));
  maxSum = Sat(SumOf(maxWidths, 0, NumCols));
  const bool fixed = FCellRangesFixed;
  FCellRangesFixed = fixedBefore && fixed;
  // Only a long grid is worth the copy: a short one is measured again at little cost.
  if (fixed && pass > 0 && Rows.Count() >= KeptColumnRows) {
    KeptColumns& kept = Rare().Columns.emplace(KeptColumns{});
    kept.Base = base;
    kept.ByBase = byBase;
    kept.Sizes = OwnerList != nullptr ? OwnerList->SizeChanges : 0;
    kept.Rows = Rows.Count();
    kept.Cols = NumCols;
    kept.MinSum = minSum;
    kept.MaxSum = maxSum;
    // Only the columns in use are copied. The arrays were filled with 0 at the start, so taking
    // the ranges back leaves the remaining slots at 0 as a fresh measurement would.
    kept.MinWidths.assign(minWidths.begin(), minWidths.begin() + NumCols);
    kept.MaxWidths.assign(maxWidths.begin(), maxWidths.begin() + NumCols);
    kept.Percents = percents;
  }
}

void ThtmlTable::WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  minWidth = 0;
  maxWidth = 0;
  if (!ExpandSpans()) return;
  // Found once per layout pass for a table width: the tables around this one ask it again.
  const int pass = LayoutPass();
  const unsigned sizes = OwnerList != nullptr ? OwnerList->SizeChanges : 0;
  // The range stands within one pass, and also in later passes if no cell's range can change and
  // no size has changed since. The width attribute belongs to the key because TTableBlock sets it
  // differently from one question to the next.
  if (pass > 0 && FRangeKey.WidthAttr == WidthAttr &&
      (FRangeKey.Pass == pass || (FRangeFixed && FRangeKey.Sizes == sizes))) {
    minWidth = FRangeMin;
    maxWidth = FRangeMax;
    return;
  }
  FCellRangesFixed = true;
  TColumnArray minWidths{};
  TColumnArray maxWidths{};
  TColumnValues percents;
  int minSum = 0;
  int maxSum = 0;
  if (HasPixelCellWidth && WidthAttr == 0)
    ColumnWidthRange(canvas, minSum, maxSum, minWidths, maxWidths);
  else
    PercentWidthRange(canvas, minSum, maxSum, minWidths, maxWidths, WidthAttr, percents);
  // Adds the closing spacing that the column sums leave out. A width in pixels is a lower bound
  // for both ends of the range.
  minWidth = std::max(Sat(0LL + minSum + CellSpacing), WidthAttr);
  maxWidth = std::max(Sat(0LL + maxSum + CellSpacing), WidthAttr);
  int captionMin = 0;
  int captionMax = 0;
  CaptionWidthRange(canvas, captionMin, captionMax);
  minWidth = std::max(minWidth, captionMin);
  // The caption's minimum is used here as well, not its maximum: a long caption wraps within the
  // table and does not make it wider than its longest unbreakable part asks for.
  maxWidth = std::max(maxWidth, captionMin);
  const TCellObj* caption = CaptionMade();
  const bool fixed = FCellRangesFixed && (caption == nullptr || caption->WidthRangeKept());
  FRangeKey = {pass, WidthAttr, OwnerList != nullptr ? OwnerList->SizeChanges : 0};
  FRangeFixed = fixed;
  FRangeMin = minWidth;
  FRangeMax = maxWidth;
}

// Gives each column its minimum plus the same fraction of its leeway. Minima of 40 and 60, maxima
// of 100 and 160 and a width of 180 leave 80 of 160 to hand out, so the columns get 70 and 110.
// When the minima fill the width or the maxima fit in it, those are taken as they are.
void ThtmlTable::SpreadWidths(TCanvas& canvas, int w, TColumnArray& minWidths, TColumnArray& maxWidths) {
  int minSum = 0;
  int maxSum = 0;
  ColumnWidthRange(canvas, minSum, maxSum, minWidths, maxWidths);
  for (size_t k = 0; k < static_cast<size_t>(NumCols); ++k) {
    if (minSum >= w)
      Widths[k] = minWidths[k];
    else if (maxSum <= w)
      Widths[k] = maxWidths[k];
    else
      Widths[k] = Sat(0LL + minWidths[k] + MulDiv(Sat(0LL + maxWidths[k] - minWidths[k]), w - minSum, maxSum - minSum));
  }
}

// For a table without a width of its own: it becomes only as wide as its shares and contents ask
// for, up to w. If that is more than w, the shares are reduced until they fit beside the minima of
// the other columns, and finalStep spreads the rest.
void ThtmlTable::SpreadPercentsWithoutWidth(int w, int& minSum, int& maxSum, TColumnArray& minWidths,
                                            TColumnArray& maxWidths, TColumnValues& percents) {
  const auto n = static_cast<size_t>(NumCols);
  auto finalStep = [&] {
    for (size_t k = 0; k < n; ++k) {
      if (maxSum <= w || maxSum == minSum)
        Widths[k] = maxWidths[k];
      else
        Widths[k] =
            Sat(0LL + minWidths[k] + MulDiv(Sat(0LL + maxWidths[k] - minWidths[k]), w - minSum, maxSum - minSum));
    }
  };

  const long long p = SumOf(percents, 0, NumCols);
  // Without shares, or with shares above 100% together, the shares say nothing usable about a
  // total, and the columns are spread by their ranges alone.
  if (p <= 0 || p > 1000) return finalStep();
  long long others = 0;  // the maxima of the columns without a per mille
  int need = 0;
  for (size_t k = 0; k < n; ++k) {
    if (percents[k] > 0)
      need = std::max(need, MulDiv(maxWidths[k], 1000, percents[k]));
    else
      others += maxWidths[k];
  }
  const int nOthers = Sat(others);
  // The total at which the columns without a share get their maxima from what the shares leave.
  // Maxima of 300 beside a share of 250 ask for 300 * 1000 / 750 = 400. Shares of 100% leave them
  // nothing, so a very large total stands in for it.
  const int e = p < 1000 ? MulDiv(nOthers, 1000, Sat(1000 - p)) : (nOthers > 0 ? FullPercentWidth : 0);
  // The table must satisfy both sides. A column with maximum 100 and share 250 needs a total of
  // 400, and so do others of 300 beside it; the table is then 400 wide, of which the columns get
  // 100 and 300.
  const int t = std::max(need, e);
  if (t <= w) {
    const int rest = MulDiv(t, Sat(1000 - p), 1000);
    for (size_t k = 0; k < n; ++k) {
      if (percents[k] > 0)
        Widths[k] = MulDiv(t, percents[k], 1000);
      else
        Widths[k] = nOthers > 0 ? MulDiv(maxWidths[k], rest, nOthers) : 0;
    }
    return;
  }

  int limit = PercentLimitStart;
  for (;;) {
    long long pctPx = 0;
    long long other = 0;
    bool kept = false;
    for (size_t k = 0; k < n; ++k) {
      if (percents[k] > 0) {
        const int px = MulDiv(w, percents[k], 1000);
        // A column whose minimum is above its share gives up the share and joins the others at its
        // minimum. This takes room from the remaining shares, which is why the sums are checked
        // again in each round.
        if (minWidths[k] > px) {
          percents[k] = 0;
          other += minWidths[k];
        } else {
          pctPx += px;
          kept = true;
        }
      } else {
        other += minWidths[k];
      }
    }
    if (!kept || pctPx <= 0) break;
    if (pctPx + other <= w) {
      // Minimum and maximum are set to the same value, so that finalStep, which spreads between
      // the two, leaves these columns exactly at their share.
      for (size_t k = 0; k < n; ++k)
        if (percents[k] > 0) minWidths[k] = maxWidths[k] = MulDiv(w, percents[k], 1000);
      minSum = Sat(SumOf(minWidths, 0, NumCols));
      maxSum = Sat(SumOf(maxWidths, 0, NumCols));
      break;
    }
    // The shares are scaled down to the room beside the others. With w at 400, shares of 600 and
    // 300 take 240 and 120; beside others of 100 only 300 is left, so the shares become 500 and
    // 250 and fit in the next round.
    int num = Sat(w - other);
    // Rounding could give the same room again and again. Forcing it below that of the round before
    // makes the shares shrink until they fit or none is left, so the loop comes to an end.
    if (num >= limit) num = limit - 1;
    limit = num;
    for (size_t k = 0; k < n; ++k)
      if (percents[k] > 0) percents[k] = MulDiv(percents[k], num, Sat(pctPx));
  }
  finalStep();
}

// For a table with a width of its own, which its columns have to fill exactly. Columns start at
// their share or, without one, at their minimum; then missing width is handed out or surplus taken
// away, and a last step evens out the rest. The caller has made sure that the minima together stay
// below w.
void ThtmlTable::SpreadPercentWidths(const TColumnArray& maxWidths, const TColumnArray& minWidths, int w,
                                     TColumnValues& percents) {
  const auto n = static_cast<size_t>(NumCols);
  std::array<bool, TableColumnSlots> held{};
  long long pmFree = 0;
  int free = 0;
  long long spare = 0;
  for (size_t k = 0; k < n; ++k) {
    if (percents[k] > 0) {
      const int px = MulDiv(w, percents[k], 1000);
      if (px > minWidths[k]) {
        Widths[k] = px;
        pmFree += percents[k];
      } else {
        // The share is no more than the minimum, so the column stays at the minimum and takes part
        // neither in growing nor in cutting.
        Widths[k] = minWidths[k];
        held[k] = true;
      }
    } else {
      Widths[k] = minWidths[k];
      ++free;
      spare += 0LL + maxWidths[k] - minWidths[k];
    }
  }
  long long excess = SumOf(Widths, 0, NumCols) - w;
  if (excess < 0) {
    const int room = Sat(-excess);
    if (free > 0) {
      // Room goes to the columns by their leeway as long as it is at most about twice that leeway;
      // beyond it, evenly. A room of 100 with a leeway of 60 is given by leeway, with a leeway of
      // 40 evenly.
      const bool byRoom = spare > 0 && room / 2 <= spare;
      for (size_t k = 0; k < n; ++k)
        if (percents[k] == 0)
          Widths[k] = Sat(0LL + Widths[k] + (byRoom ? MulDiv(room, Sat(0LL + maxWidths[k] - minWidths[k]), Sat(spare))
                                                   : room / free));
    } else if (pmFree > 0) {
      // Columns that all keep their minimum leave the room to the rounding step below.
      for (size_t k = 0; k < n; ++k)
        if (percents[k] > 0 && !held[k]) Widths[k] = Sat(0LL + Widths[k] + MulDiv(room, percents[k], Sat(pmFree)));
    }
  } else if (excess > 0) {
    // Finds the columns that cannot bear their part of the cut. Each is put at its minimum, and
    // the excess shrinks by what it gave; the others then carry more each, so they have to be
    // tested again. The cut itself is made only after these passes.
    for (int pass = 0; pass < MaxCuttingPasses; ++pass) {
      bool newlyHeld = false;
      for (size_t k = 0; k < n && pmFree > 0; ++k) {
        if (percents[k] <= 0 || held[k]) continue;
        const int cut = MulDiv(Sat(excess), percents[k], Sat(pmFree));
        if (0LL + Widths[k] - cut < minWidths[k]) {
          held[k] = true;
          newlyHeld = true;
          pmFree -= percents[k];
          excess -= 0LL + Widths[k] - minWidths[k];
          Widths[k] = minWidths[k];
        }
      }
      if (!newlyHeld) break;
    }
    if (pmFree > 0)
      for (size_t k = 0; k < n; ++k)
        if (percents[k] > 0 && !held[k]) Widths[k] = Sat(0LL + Widths[k] - MulDiv(Sat(excess), percents[k], Sat(pmFree)));
  }
  // Division leaves the sum a little off w. The first column not held at its minimum takes a
  // surplus, the first column a shortfall: a room of 100 split over three columns gives 33 each,
  // and column 0 gets the last pixel.
  const long long total = SumOf(Widths, 0, NumCols);
  if (total > w) {
    for (size_t k = 0; k < n; ++k)
      if (!held[k]) {
        Widths[k] = Sat(Widths[k] - (total - w));
        break;
      }
  } else if (n > 0) {
    Widths[0] = Sat(Widths[0] + (w - total));
  }
}

void ThtmlTable::FindColumnWidths(TCanvas& canvas, int lineWidth) {
  int w = WidthAttr >= 1 ? WidthAttr : lineWidth;
  // The columns carry the spacing on their left, so only the one at the right edge is taken off
  // before spreading and added again to GridWidth. With a width of 600 and a spacing of 2, the
  // columns share 598.
  w = std::max(Sat(0LL + w - CellSpacing), MinGridWidth);
  Widths.Reset(NumCols);
  TColumnArray minWidths{};
  TColumnArray maxWidths{};
  if (HasPixelCellWidth && WidthAttr == 0) {
    SpreadWidths(canvas, w, minWidths, maxWidths);
  } else {
    int minSum = 0;
    int maxSum = 0;
    TColumnValues percents;
    PercentWidthRange(canvas, minSum, maxSum, minWidths, maxWidths, w, percents);
    // Even the minima do not fit, so they are used as they are and the grid becomes wider than the
    // line; contents are not squeezed below what they need.
    if (minSum >= w)
      std::copy(minWidths.begin(), minWidths.begin() + NumCols, Widths.begin());
    else if (WidthAttr >= 1)
      SpreadPercentWidths(maxWidths, minWidths, w, percents);
    else
      SpreadPercentsWithoutWidth(w, minSum, maxSum, minWidths, maxWidths, percents);
  }
  GridWidth = Sat(CellSpacing + SumOf(Widths, 0, NumCols));
  int captionMin = 0;
  int captionMax = 0;
  CaptionWidthRange(canvas, captionMin, captionMax);
  // A caption can need more than the grid has. The table as a whole then gets wider while the
  // columns keep their widths, which is why GridWidth and TotalWidth are held apart.
  TotalWidth = std::max(GridWidth, captionMin);
}

// ---- ThtmlTable: heights and layout ------------------------------------------------------------

namespace {

// Whether contents other than plain text, laid out again in a pass with the top, width and start
// of their latest layout, would give what that layout gave. Not in a document with pictures, whose
// sizing may measure text in the font that the layout canvas holds from the layouts before it, or
// with panels or form controls.
bool LayoutsRepeat(const TSectionList* root) {
  return root != nullptr && root->PicturesMade == 0 && root->PanelList.Empty() && root->FormControlList.Empty();
}

// Whether contents lay out alike at any top: not when they hold a positioned block, which a cell
// places from a fixed origin.
bool LaysOutAlikeAtAnyTop(const TSectionList* root, const TCellContents& contents) {
  return root == nullptr || root->PositionedBlocks == 0 || !contents.HoldsPositionedBlock();
}

}  // namespace

// Lays out a cell's contents or keeps their latest layout if it would come out the same. curs
// comes in as the first position of the contents and goes out behind them, also when nothing is
// laid out. This spares nested tables a second layout for every level around them.
int ThtmlTable::LayOutContents(TCellObj& cell, TCanvas& canvas, int y, int width, int& curs) {
  const int pass = LayoutPass();
  TCellObj::ContentsLayout& last = cell.LastLayout;
  TCellContents& contents = *cell.ContentCell;
  // The latest layout's top, width and positions are those the contents keep.
  const int lastY = contents.YValue;
  // The start position is compared as well as pass and width, since the sections store positions
  // of the document; the same lines with other positions would be of no use.
  const bool same = pass > 0 && last.Pass == pass && contents.LaidOutWidth() == width && contents.StartCurs == curs;
  const bool plain = same && contents.PlainText();
  // Other contents whose trial layout stands where the final one goes keep it (a table's cells
  // lay out their own tables once, not once for the trial and again for the final layout).
  if (same && lastY == y && !plain && LayoutsRepeat(OwnerList)) {
    curs = Sat(0LL + contents.StartCurs + contents.Len);
    return last.Height;
  }
  // Plain text lays out alike at any top from 0 down while it stays clear of the indents' open end.
  auto clear = [&](int top) { return top >= 0 && 0LL + top + last.Height < IndentManager::OpenBottom; };
  if (plain && (lastY == y || (clear(lastY) && clear(y)))) {
    // A row that moves the cell down (a taller cell beside it) moves that layout with it.
    if (lastY != y) {
      // PlainText has accepted only sections that are exactly TSection, so the cast is valid here.
      for (TSectionBase* section : contents) static_cast<TSection*>(section)->MoveLayoutBy(y - lastY);
      contents.YValue = y;
    }
    // The canvas is left as that layout would leave it: in the font its last measuring section
    // gave it (picture boxes sized later measure their text in what the canvas holds).
    for (int i = contents.Count() - 1; i >= 0; --i)
      if (static_cast<const TSection*>(contents.Items(i))->RestoreLayoutFont(canvas)) break;
    curs = Sat(0LL + contents.StartCurs + contents.Len);
    return last.Height;
  }
  // Marks the old layout as void before the new one begins. If the layout ends in an exception,
  // half-made results are not taken for a finished layout later in the pass.
  last.Pass = -1;
  int maxWidth = 0;
  const int height = contents.LayOutAll(canvas, y, width, 0, maxWidth, curs);
  last = TCellObj::ContentsLayout{pass, height};
  return height;
}

// Measures the cells of a row whose row span equals span and returns the height they need; more
// tells that the row has cells with larger spans. It also sets SpanWidth for all cells of the row,
// on which the width of the later final layout depends.
int ThtmlTable::RowFindHeights(TCellList& row, TCanvas& canvas, int span, bool& more, int rowTop, int& rowCurs) {
  int result = 0;
  for (int c = 0; c < row.Count(); ++c) {
    TCellObj* cell = row.Items(c);
    if (cell == nullptr) continue;
    if (cell->ColSpan > 0) {
      cell->SpanWidth = Sat(SumOf(Widths, c, std::min(static_cast<int>(cell->ColSpan), TableColumnSlots - c)));
      if (cell->RowSpan == span) {
        const int width = std::max(0, Sat(0LL + cell->SpanWidth - cell->HorzExtra() - CellSpacing));
        // Plain text, and other contents where layouts repeat and come out alike at any top, are
        // measured where they are expected to go (below the row's top, the cell the tallest of its
        // row); anything else, and text that would reach the indents' open end there, at 0 with
        // no position.
        bool measured = false;
        if (span == 1 && (cell->ContentCell->PlainText() ||
                          (LayoutsRepeat(OwnerList) && LaysOutAlikeAtAnyTop(OwnerList, *cell->ContentCell)))) {
          const int offset = cell->VAlign == AlignTop || cell->VAlign == AlignMiddle || cell->VAlign == AlignBaseline ||
                                     cell->VAlign == AlignBottom
                                 ? 0
                                 : cell->VertOffset;
          const int y = Sat(0LL + rowTop + CellSpacing + cell->Box().PadTop + cell->Box().BorderTop + offset);
          if (y >= 0 && y < IndentManager::OpenBottom) {
            // A copy is passed on, because the trial must not advance the row's own count; that is
            // moved on below by the length found.
            int curs = rowCurs;
            cell->ContentHeight = LayOutContents(*cell, canvas, y, width, curs);
            measured = 0LL + y + cell->ContentHeight < IndentManager::OpenBottom;
          }
        }
        if (!measured) {
          int scratchCurs = 0;
          cell->ContentHeight = LayOutContents(*cell, canvas, 0, width, scratchCurs);
        }
        // The height of the attribute or style is a minimum: contents of 20 with 6 around them and
        // a height of 40 need 40, contents of 50 need 56.
        result = std::max(result, std::max(Sat(0LL + cell->ContentHeight + cell->VertExtra()), cell->Box().SpecHeight));
      } else if (cell->RowSpan > span) {
        more = true;
      }
    }
    // Where the next cell's contents are expected to start: the final layout takes the cells in
    // this order, each as long as its latest layout found it.
    if (cell->ContentCell->Count() > 0) rowCurs = Sat(0LL + rowCurs + cell->ContentCell->Len);
  }
  return result;
}

// Finds the height of each row in three steps: from cells of a single row, then from cells over
// several rows where these rows are too low, then from a height given for the table. Every height
// includes one spacing; the one below the last row is added by LayOut.
void ThtmlTable::FindRowHeights(TCanvas& canvas, TSmallInts& heights, int gridTop, int gridCurs) {
  const int rowCount = Rows.Count();
  heights.assign(static_cast<size_t>(rowCount), 0);
  // Row spans above 1, each with the rows that hold a cell of that span; the passes by span take
  // only those rows, since a row without such a cell never needs more than its height already.
  std::vector<std::pair<int, int>> spans;
  int rowTop = gridTop;
  int rowCurs = gridCurs;
  for (int r = 0; r < rowCount; ++r) {
    bool more = false;
    const int h = RowFindHeights(*Rows.Items(r), canvas, 1, more, rowTop, rowCurs);
    heights[static_cast<size_t>(r)] = Sat(0LL + h + CellSpacing);
    rowTop = Sat(0LL + rowTop + heights[static_cast<size_t>(r)]);
    if (!more) continue;
    for (const TCellObj* cell : *Rows.Items(r))
      if (cell != nullptr && cell->ColSpan > 0 && cell->RowSpan > 1) spans.emplace_back(cell->RowSpan, r);
  }
  // Smaller spans come first, so that the rows they raise are already counted when a larger span
  // over the same rows is compared. Removing repeats spares a row with several cells of one span a
  // second measurement.
  std::sort(spans.begin(), spans.end());
  spans.erase(std::unique(spans.begin(), spans.end()), spans.end());
  for (const auto& [span, r] : spans) {
    if (r + span > rowCount) continue;
    bool more = false;
    int rowCurs = 0;
    const long long h = 0LL + RowFindHeights(*Rows.Items(r), canvas, span, more, 0, rowCurs) + CellSpacing;
    long long sum = 0;
    for (int k = r; k < r + span; ++k) sum += heights[static_cast<size_t>(k)];
    if (h <= sum) continue;
    // What a spanning cell lacks is divided evenly, and the last row takes the remainder. A need
    // of 101 over rows of 30 and 40 lacks 31: both get 15, the last one 1 more, which makes 45 and
    // 56.
    const long long each = (h - sum) / span;
    for (int k = r; k < r + span; ++k) heights[static_cast<size_t>(k)] = Sat(heights[static_cast<size_t>(k)] + each);
    auto& last = heights[static_cast<size_t>(r + span - 1)];
    last = Sat(last + (h - sum) - span * each);
  }

  // A table height spreads what the rows leave over them, the last row taking the rest.
  long long sum = 0;
  for (int h : heights) sum += h;
  // With a table height of 202, a spacing of 2 and three rows of 50, 50 are left over. The first
  // two rows grow by 16 to 66 and the last gets 200 - 132 = 68, so the sum is exact whatever the
  // division drops.
  if (rowCount > 0 && 0LL + TableHeight - CellSpacing > sum) {
    const long long add = (0LL + TableHeight - sum - CellSpacing) / rowCount;
    long long others = 0;
    for (int r = 0; r + 1 < rowCount; ++r) {
      heights[static_cast<size_t>(r)] = Sat(heights[static_cast<size_t>(r)] + add);
      others += heights[static_cast<size_t>(r)];
    }
    heights.back() = Sat(0LL + TableHeight - CellSpacing - others);
  }
}

void ThtmlTable::LayOutCell(TCellObj& cell, TCanvas& canvas, int y, int& curs) {
  if (cell.ContentCell->Count() == 0) return;
  // The height left over in the rows that the cell covers, once contents, padding, border and
  // spacing are taken off. The vertical alignment decides how much of it goes above the contents;
  // with 30 left, middle puts 15 there.
  const int rest = Sat(0LL + cell.SpanHeight - cell.ContentHeight - (0LL + cell.VertExtra() + CellSpacing));
  switch (cell.VAlign) {
    case AlignTop:
      cell.VertOffset = 0;
      break;
    case AlignMiddle:
      cell.VertOffset = rest / 2;
      break;
    case AlignBaseline:
    case AlignBottom:
      cell.VertOffset = rest;
      break;
    default:
      break;
  }
  // Has to be the same width as in RowFindHeights. With any other, LayOutContents could not keep
  // the trial layout, and the height of the row would not fit the final one.
  const int width = std::max(0, Sat(0LL + cell.SpanWidth - cell.HorzExtra() - CellSpacing));
  LayOutContents(cell, canvas, Sat(0LL + y + CellSpacing + cell.Box().PadTop + cell.Box().BorderTop + cell.VertOffset),
                 width,
                 curs);
  if (cell.BackgroundImage() != nullptr && OwnerList != nullptr && OwnerList->ShowImages) {
    TCellObj::TBackgroundPicture& picture = *cell.Background();
    // The image is sized only when the cell's place is settled. TilePending tells
    // PaintBackgroundTiles that the tiles of an earlier layout may no longer fit.
    TBlock::MeasureBackgroundImage(picture.BackgroundImage, OwnerList, canvas);
    if (picture.BackgroundImage) picture.TilePending = true;
  }
}

void ThtmlTable::LayOutRow(TCellList& row, TCanvas& canvas, int y, int& curs) {
  for (TCellObj* cell : row) {
    if (cell == nullptr) continue;
    // The row's top as painting records it: a row that the next paint does not reach must not
    // answer hit tests where an earlier layout had put it.
    cell->ContentCell->CellTop = y;
    LayOutCell(*cell, canvas, y, curs);
  }
}

// Finds widths and heights, or keeps those of this pass, then lays out the caption and the rows
// from top to bottom at their final places. curs runs through all of them in the order in which
// they are shown, so the positions in the table rise with it.
int ThtmlTable::LayOut(TCanvas& canvas, int, int y, int, int, int, int, IndentManager& imgr, int& maxWidth,
                       int& curs) {
  StartY = YValue = DrawTop = y;
  StartCurs = curs;
  const int y0 = y;
  // A dropped table still gets a place and a start position, with no height and no length, so that
  // what follows it begins where the table would have stood.
  if (!ExpandSpans()) {
    SectionHeight = DrawHeight = Len = 0;
    SectionBottom = DrawBot = y;
    maxWidth = 0;
    return 0;
  }
  // A table that starts a list item puts the item's marker at its bottom; nothing inside the
  // table takes the marker meanwhile.
  int* hook = nullptr;
  if (OwnerList != nullptr && OwnerList->FirstLineHook != nullptr && *OwnerList->FirstLineHook == 0) {
    hook = OwnerList->FirstLineHook;
    OwnerList->FirstLineHook = nullptr;
  }
  // Puts the hook back on every way out, also when the layout of a cell throws. The hook's value
  // itself is written only at the regular end.
  struct HookRestore {
    TSectionList* Root;
    int* Hook;
    ~HookRestore() {
      if (Hook != nullptr) Root->FirstLineHook = Hook;
    }
  } restore{OwnerList, hook};

  // Column widths and row heights for this line width are found once per layout pass: a table
  // laid out again at the same width (the final layout of a cell after its trial one) keeps them.
  const int lineWidth = Sat(0LL + imgr.RightEdgeAt(y) - imgr.LeftEdgeAt(y));
  const LayoutKey key{LayoutPass(), lineWidth, WidthAttr, TableHeight};
  if (key.Pass <= 0 || !(key == FLayoutKey) || FHeights.size() != static_cast<size_t>(Rows.Count())) {
    // The key is cleared first and set again only after both steps have succeeded; widths without
    // matching heights would otherwise count as valid for the next layout.
    FLayoutKey = LayoutKey{};
    FindColumnWidths(canvas, lineWidth);
    const TCellObj* caption = CaptionMade();
    const bool captionAbove = TopCaption && caption != nullptr && caption->ContentCell->Count() > 0;
    // The rows' trial layouts stand where their final ones go, so that those can keep them: below
    // a caption above, whose height is this layout's, found first. The latest layout's height
    // would put them elsewhere after a caption changed height, and contents that do not lay out
    // alike at every top (a cell places its positioned boxes from a fixed origin) would then get
    // other row heights than a fresh layout gives them.
    int gridY = y;
    if (captionAbove) {
      // The scratch position keeps curs where it is: this layout of the caption only serves to
      // find its height, and the one further down counts its characters.
      int captionMin = 0, captionMax = 0, scratch = curs;
      CaptionWidthRange(canvas, captionMin, captionMax);
      gridY = Sat(0LL + y + LayOutCaption(canvas, y, captionMax, scratch));
    }
    FindRowHeights(canvas, FHeights, gridY, captionAbove ? Sat(0LL + curs + caption->ContentCell->Len) : curs);
    FLayoutKey = key;
  }

  int captionMin = 0;
  int captionMax = 0;
  CaptionWidthRange(canvas, captionMin, captionMax);
  long long height = 0;
  if (TopCaption) {
    CaptionHeight = LayOutCaption(canvas, y, captionMax, curs);
    height = CaptionHeight;
    y = Sat(0LL + y + CaptionHeight);
  }

  const long long gridTop = height;
  // The height of a span is then one subtraction. Rows of 20, 30 and 40 give 0, 20, 50 and 90, and
  // a cell over the last two rows gets 90 - 20 = 70. A placeholder with row span 0 gets 0.
  std::vector<long long> below(FHeights.size() + 1, 0);  // sums of the row heights from the top
  for (size_t r = 0; r < FHeights.size(); ++r) below[r + 1] = below[r] + FHeights[r];
  for (int r = 0; r < Rows.Count(); ++r) {
    TCellList& row = *Rows.Items(r);
    row.RowHeight = FHeights[static_cast<size_t>(r)];
    height += row.RowHeight;
    row.RowSpanHeight = 0;
    for (TCellObj* cell : row) {
      if (cell == nullptr) continue;
      const int last = std::min(r + cell->RowSpan, Rows.Count());
      cell->SpanHeight = last > r ? Sat(below[static_cast<size_t>(last)] - below[static_cast<size_t>(r)]) : 0;
      row.RowSpanHeight = std::max(row.RowSpanHeight, cell->SpanHeight);
    }
    LayOutRow(row, canvas, y, curs);
    y = Sat(0LL + y + row.RowHeight);
  }
  // The spacing below the last row, which the row heights do not contain.
  height += CellSpacing;
  GridHeight = Sat(height - gridTop);

  if (!TopCaption) {
    CaptionHeight = LayOutCaption(canvas, Sat(0LL + y0 + GridHeight), captionMax, curs);
    height += CaptionHeight;
  }

  SectionHeight = Sat(height);
  Len = curs - StartCurs;
  maxWidth = TotalWidth;
  DrawHeight = SectionHeight;
  SectionBottom = Sat(0LL + y0 + SectionHeight);
  DrawBot = Sat(0LL + y0 + DrawHeight);
  if (hook != nullptr) *hook = SectionBottom;
  return SectionHeight;
}

// ---- ThtmlTable: painting --------------------------------------------------------------------

int ThtmlTable::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager&, int x, int, int) {
  const int result = Sat(0LL + StartY + SectionHeight);
  if (FDropped || !SpansExpanded || OwnerList == nullptr) return result;
  TSectionList& root = *OwnerList;
  const long long top = 0LL + StartY - root.YOff;
  const long long pageHeight = 0LL + clip.Bottom - clip.Top;
  // Moves the table to the next page if it starts in the last third of this one, would be cut and
  // is lower than a page. On a page of 900, a table of 400 starting at 650 moves; one starting at
  // 500 stays and is broken between its rows by PaintRow.
  if (root.Printing && top > clip.Top + pageHeight * 2 / 3 && 0LL + StartY + DrawHeight > root.PageBottom &&
      pageHeight > DrawHeight) {
    // The table would be cut by the page's end and fits on a page: it starts the next one.
    root.PageBottom = std::min(root.PageBottom, StartY);
    return result;
  }
  if (top + DrawHeight >= clip.Top && top < clip.Bottom && (!root.Printing || StartY < root.PageBottom))
    PaintTable(canvas, clip, x, StartY);
  return result;
}

void ThtmlTable::PaintExtent(int& top, int& bottom) const {
  if (FDropped || !SpansExpanded || OwnerList == nullptr) {
    NoPaintRows(top, bottom);
    return;
  }
  top = StartY;
  bottom = Sat(0LL + StartY + DrawHeight);
}

void ThtmlTable::PaintTable(TCanvas& canvas, const TRect& clip, int x, int y) {
  TSectionList& root = *OwnerList;
  const int gx = Sat(0LL + x + GridIndent());
  // Kept for the hit tests, which get window coordinates and no left edge; they therefore refer to
  // the latest paint.
  PaintLeft = gx;
  if (TopCaption) y = PaintCaption(canvas, clip, x, y);

  const int gridTop = y;
  std::vector<TRect> cutOuts;
  // Cut-outs are collected only for a given border colour. Cells that paint add their place, and
  // what remains of the grid is filled afterwards.
  std::vector<TRect>* cuts = BorderColorGiven ? &cutOuts : nullptr;
  constexpr int IndexedRows = 32;
  // Printing asks every row in turn, because PaintRow may move the page's end and the rows after
  // it have to see that. The index also needs coordinates that stay within an int.
  if (!root.Printing && !root.PaintEverySection && Rows.Count() >= IndexedRows && IndexRows() &&
      0LL + gridTop + FRare->Index->Height <= std::numeric_limits<int>::max() && gridTop >= 0) {
    const RowIndex& index = *FRare->Index;
    // A row paints nothing unless its rows with their spans meet the clip's: only those are asked.
    const long long top = 0LL + clip.Top + root.YOff - gridTop;
    const long long bottom = 0LL + clip.Bottom + root.YOff - gridTop;
    // The first row that reaches the clip with its spans, and below it the first row that starts
    // under the clip. Both lists rise from row to row, as a binary search needs. Rows between the
    // two that still miss the clip are turned away by PaintRow.
    const auto from = std::lower_bound(index.Reach.begin(), index.Reach.end(), top,
                                       [](int reach, long long rows) { return reach < rows; });
    const auto to = std::lower_bound(index.Tops.begin(), index.Tops.end(), bottom,
                                     [](int rowTop, long long rows) { return rowTop < rows; });
    const int end = static_cast<int>(to - index.Tops.begin());
    for (int r = static_cast<int>(from - index.Reach.begin()); r < end; ++r)
      PaintRow(*Rows.Items(r), r, canvas, clip, gx, gridTop + index.Tops[static_cast<size_t>(r)], cuts);
    // The same value that the loop over all rows would end with; the outer border below needs it.
    y = static_cast<int>(gridTop + index.Height);
  } else {
    for (int r = 0; r < Rows.Count(); ++r) y = PaintRow(*Rows.Items(r), r, canvas, clip, gx, y, cuts);
  }

  if (cuts != nullptr) {
    // What the cells leave of the grid shows the border colour.
    const TRect area{gx, std::max(clip.Top - 1, Sat(0LL + gridTop - root.YOff)), Sat(0LL + gx + GridWidth),
                     std::min(clip.Bottom, Sat(0LL + gridTop + GridHeight - root.YOff))};
    FillLessCutOuts(canvas, area, cutOuts, BorderColor | PaletteRelative);
  }
  if (BorderAttr) {
    const int left = gx;
    const int top = Sat(0LL + gridTop - root.YOff);
    const int right = Sat(0LL + gx + GridWidth - 1);
    const int bottom = Sat(0LL + y + CellSpacing - root.YOff - 1);
    if (LightColor == clBtnHighlight && DarkColor == clBtnShadow)
      DrawBevelRect(&root, canvas, left, top, right, bottom, true);
    else
      DrawBevelRectColored(&root, canvas, left, top, right, bottom, LightColor, DarkColor, true);
  }
  if (!TopCaption) PaintCaption(canvas, clip, x, Sat(0LL + gridTop + GridHeight));
}

void ThtmlTable::CaptionWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  minWidth = 0;
  maxWidth = 0;
  if (TCellObj* caption = CaptionMade()) caption->ContentWidthRange(canvas, minWidth, maxWidth);
}

int ThtmlTable::LayOutCaption(TCanvas& canvas, int y, int availHeight, int& curs) {
  if (TCellObj* caption = CaptionMade()) {
    int widest = 0;
    return caption->ContentCell->LayOutAll(canvas, y, TotalWidth, availHeight, widest, curs);
  }
  return MaxOfTwo(0, Saturate(0LL - y));  // what an empty cell answers: down to Y 0 when above it
}

int ThtmlTable::PaintCaption(TCanvas& canvas, const TRect& clip, int x, int y) {
  if (TCellObj* caption = CaptionMade())
    return caption->ContentCell->PaintAll(canvas, clip, TotalWidth, x, y, CellOrigin, CellOrigin);
  return y;
}

// The caption, the kept column ranges and the row index are made on first need, so that a small
// plain table carries no more than one pointer for them.
ThtmlTable::RareParts& ThtmlTable::Rare() {
  if (!FRare) FRare = std::make_unique<RareParts>();
  return *FRare;
}

// Creates the caption if there is none, so it is for the parser, which is about to fill it. Code
// that only looks asks CaptionMade, which may be null; otherwise every table would come to have an
// empty caption.
TCellObj& ThtmlTable::Caption() {
  std::unique_ptr<TCellObj>& caption = Rare().Caption;
  if (!caption) caption = std::make_unique<TCellObj>(OwnerList, AlignTop, nullptr, nullptr);
  return *caption;
}

bool ThtmlTable::IndexRows() {
  const int pass = LayoutPass();
  if (pass <= 0) return false;
  std::optional<RowIndex>& made = Rare().Index;
  if (!made) made.emplace(RowIndex{});
  RowIndex& index = *made;
  // Made once per layout pass. Empty lists from this pass stand for an index that could not be
  // made, so the attempt is not repeated at each paint.
  if (index.Pass == pass && index.Tops.size() == static_cast<size_t>(Rows.Count())) return !index.Tops.empty();
  index.Pass = pass;
  index.Tops.clear();
  index.Reach.clear();
  constexpr long long Far = std::numeric_limits<int>::max() / 2;
  long long top = 0;
  long long reach = std::numeric_limits<int>::min();
  for (const TCellList* row : Rows) {
    // A negative height would break the rising order that the search needs, and sums near the int
    // limit would not fit the lists. In both cases the index is given up and PaintTable walks all
    // rows.
    if (row->RowHeight < 0 || row->RowSpanHeight < 0 || top + row->RowSpanHeight >= Far) {
      index.Tops.clear();
      index.Reach.clear();
      return false;
    }
    // The largest bottom so far, not the row's own. With three rows of 20 and a cell over all of
    // them in the first, the list holds 60, 60 and 60: a clip that starts at 30 then finds row 0,
    // which still has that cell to paint.
    reach = std::max(reach, top + row->RowSpanHeight);
    index.Tops.push_back(static_cast<int>(top));
    index.Reach.push_back(static_cast<int>(reach));
    top += row->RowHeight;
  }
  index.Height = top;
  return top < Far;
}

// Paints a row where it meets the clip and returns the top of the next one, also when nothing is
// painted, so that the walk over the rows stays in step. y is a position in the document; less
// YOff it is one on the canvas.
int ThtmlTable::PaintRow(TCellList& row, int rowIndex, TCanvas& canvas, const TRect& clip, int x, int y,
                         std::vector<TRect>* cutOut) {
  TSectionList& root = *OwnerList;
  const int result = Sat(0LL + y + row.RowHeight);
  const long long top = 0LL + y - root.YOff;
  const long long pageHeight = 0LL + clip.Bottom - clip.Top;
  // The rule for whole tables applied to a row, with the height of its longest span, so that a
  // cell over several rows is moved together with its row where it fits on a page.
  if (root.Printing && top > clip.Top + pageHeight * 2 / 3 && 0LL + y + row.RowSpanHeight > root.PageBottom &&
      pageHeight > row.RowSpanHeight) {
    // The row would be cut by the page's end and fits on a page: it starts the next one.
    root.PageBottom = std::min(root.PageBottom, Sat(0LL + y + (rowIndex > 0 ? CellSpacing / 2 : 0)));
    return result;
  }
  if (top + row.RowSpanHeight < clip.Top || top >= clip.Bottom || (root.Printing && root.PageBottom <= y))
    return result;
  long long cx = x;
  for (int c = 0; c < row.Count(); ++c) {
    if (TCellObj* cell = row.Items(c)) PaintCell(*cell, canvas, clip, Sat(cx), y, cutOut);
    // Null entries and placeholders advance x too, since they stand for columns that a cell beside
    // or above them covers.
    cx += Widths[static_cast<size_t>(std::min(c, MaxTableColumns))];
  }
  return result;
}

void ThtmlTable::PaintCell(TCellObj& cell, TCanvas& canvas, const TRect& clip, int x, int y,
                           std::vector<TRect>* cutOut) {
  // A cell without content paints nothing, and the border colour shows through its place.
  if (cell.ContentCell->Count() == 0) return;
  TSectionList& root = *OwnerList;
  // Boxes and borders are drawn in canvas coordinates and use ys; the contents are given y and
  // handle the scroll offset themselves.
  const int ys = Sat(0LL + y - root.YOff);
  // The spacing on the left and above belongs to the cell's span, so the box starts after it and
  // ends with the span. A cell at 0 with a span of 100 and a spacing of 2 has its box from 2 to
  // 100.
  const TRect border{Sat(0LL + x + CellSpacing), Sat(0LL + ys + CellSpacing), Sat(0LL + x + cell.SpanWidth),
                     Sat(0LL + ys + cell.SpanHeight)};
  const TCellBox& box = cell.Box();
  const TRect padding{Sat(0LL + border.Left + box.BorderLeft), Sat(0LL + border.Top + box.BorderTop),
                      Sat(0LL + border.Right - box.BorderRight), Sat(0LL + border.Bottom - box.BorderBottom)};
  // The box is drawn down from 2 rows above the clip rectangle, as blocks draw theirs.
  TRect boxClip = clip;
  boxClip.Top = Sat(0LL + clip.Top - 2);
  try {
    if (box.BkGnd) FillPart(canvas, padding, boxClip, box.BkColor | PaletteRelative);
    if (TImageObj* image = cell.BackgroundImage();
        image != nullptr && root.ShowImages && !TBlock::IsPlaceholderBackground(*image)) {
      TRect visible;
      if (IntersectRect(visible, padding, boxClip)) {
        TCellObj::TBackgroundPicture& picture = *cell.Background();
        TBlock::PaintBackgroundTiles(canvas, *image, picture.BackgroundPlace, padding, visible, padding.Width(),
                                     padding.Height(), picture.TiledPicture, picture.TileMask, picture.TiledBand,
                                     picture.TileOpaque, picture.TilePending);
      }
    }
  } catch (const Exception&) {
    // A background that cannot be drawn still leaves the contents to paint.
  }

  cell.ContentCell->PaintAll(canvas, clip, Sat(0LL + cell.SpanWidth - cell.HorzExtra() - CellSpacing),
                             Sat(0LL + x + CellSpacing + box.PadLeft + box.BorderLeft),
                             Sat(0LL + y + box.PadTop + box.BorderTop + cell.VertOffset), CellOrigin, CellOrigin);
  // PaintAll has set this to the top of the contents, which lies below padding, border and offset.
  // CellAt compares it together with SpanHeight, so it has to be the top of the row again.
  cell.ContentCell->CellTop = y;

  try {
    if (box.HasBorder) {
      const TColor color = box.BorderColor != clNone ? box.BorderColor : TColor{0};
      // The upper and lower strips run over the full width and include the corners; the strips at
      // the sides fit between them, so no part is filled twice.
      FillPart(canvas, {border.Left, border.Top, border.Right, padding.Top}, boxClip, color);
      FillPart(canvas, {border.Left, padding.Bottom, border.Right, border.Bottom}, boxClip, color);
      FillPart(canvas, {border.Left, padding.Top, padding.Left, padding.Bottom}, boxClip, color);
      FillPart(canvas, {padding.Right, padding.Top, border.Right, padding.Bottom}, boxClip, color);
    } else if (BorderAttr) {
      // The bevel lies one pixel outside the cell's box, in the spacing that the constructor
      // widened for it.
      const int left = Sat(0LL + x + CellSpacing - 1);
      const int top = Sat(0LL + ys + CellSpacing - 1);
      const int right = Sat(0LL + x + cell.SpanWidth);
      const int bottom = Sat(0LL + ys + cell.SpanHeight);
      if (LightColor == clBtnHighlight && DarkColor == clBtnShadow)
        DrawBevelRect(&root, canvas, left, top, right, bottom, false);
      else
        DrawBevelRectColored(&root, canvas, left, top, right, bottom, LightColor, DarkColor, false);
    }
  } catch (const Exception&) {
  }

  if (cutOut != nullptr) {
    // With bevels the cut-out is one pixel larger on each side, so that filling in the border
    // colour does not paint over them.
    const int m = BorderAttr ? 1 : 0;
    cutOut->push_back({Sat(0LL + x + CellSpacing - m), std::max(Sat(0LL + ys + CellSpacing - m), -200),
                       Sat(0LL + x + cell.SpanWidth + m), std::min(Sat(0LL + ys + cell.SpanHeight + m), 3000)});
  }
}

// ---- ThtmlTable: hit tests, searches and positions -------------------------------------------

bool ThtmlTable::InCaptionBand(int y) const {
  // Expects a y that lies within the table, as its callers have checked; it then only has to tell
  // the caption from the grid, on whichever side the caption is.
  return TopCaption ? 0LL + y < 0LL + YValue + CaptionHeight : 0LL + y >= 0LL + YValue + GridHeight;
}

bool ThtmlTable::InCaptionColumns(int x) const {
  const long long left = 0LL + PaintLeft - GridIndent();
  return left <= x && x <= left + TotalWidth;
}

// Uses the left edge of the latest paint and the row tops set by layout and paint. Ranges leave
// out their right and lower ends, so a point on a shared edge belongs to one cell. A cell over
// several rows is found from its first row through its SpanHeight.
TCellObj* ThtmlTable::CellAt(int x, int y) {
  if (!(PaintLeft <= x && 0LL + x <= 0LL + PaintLeft + GridWidth)) return nullptr;
  for (TCellList* row : Rows) {
    long long cx = PaintLeft;
    for (int c = 0; c < row->Count(); ++c) {
      TCellObj* cell = row->Items(c);
      if (cell != nullptr && cx <= x && x < cx + cell->SpanWidth) {
        const long long top = cell->ContentCell->CellTop;
        if (top <= y && y < top + cell->SpanHeight) return cell;
      }
      cx += Widths[static_cast<size_t>(std::min(c, MaxTableColumns))];
    }
  }
  return nullptr;
}

bool ThtmlTable::LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) {
  if (!(YValue <= y && y < SectionBottom)) return false;
  if (InCaptionBand(y)) {
    if (!InCaptionColumns(x)) return false;
    if (TCellObj* caption = CaptionMade()) return caption->ContentCell->LinkAt(canvas, x, y, link, formControl);
    // In the caption's band without a caption the results are cleared. Where the point lies
    // outside the table or beside the caption they stay as the caller set them, so the answer has
    // to be looked at first.
    link = nullptr;
    formControl = nullptr;
    return false;
  }
  TCellObj* cell = CellAt(x, y);
  return cell != nullptr && cell->ContentCell->LinkAt(canvas, x, y, link, formControl);
}

bool ThtmlTable::ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) {
  if (!(YValue <= y && y < SectionBottom)) return false;
  if (InCaptionBand(y)) {
    if (!InCaptionColumns(x)) return false;
    if (TCellObj* caption = CaptionMade()) return caption->ContentCell->ObjectAt(x, y, object, xInside, yInside);
    object = nullptr;
    return false;
  }
  TCellObj* cell = CellAt(x, y);
  return cell != nullptr && cell->ContentCell->ObjectAt(x, y, object, xInside, yInside);
}

int ThtmlTable::CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) {
  if (!(YValue <= y && y < SectionBottom)) return -1;
  if (InCaptionBand(y)) {
    TCellObj* caption = CaptionMade();
    return InCaptionColumns(x) && caption != nullptr
               ? caption->ContentCell->CaretAt(canvas, x, y, caretX, lineTop, lineHeight, onText)
               : -1;
  }
  TCellObj* cell = CellAt(x, y);
  return cell != nullptr ? cell->ContentCell->CaretAt(canvas, x, y, caretX, lineTop, lineHeight, onText) : -1;
}

// Visits the contents in the order in which they are laid out, with the caption first or last
// according to its side, so positions rise from one to the next. A visit that answers true ends
// the walk; CopySelection answers false to reach every cell.
template <class Visit>
bool ThtmlTable::VisitInOrder(Visit visit) {
  TCellObj* caption = CaptionMade();
  if (TopCaption && caption != nullptr && visit(*caption->ContentCell)) return true;
  for (TCellList* row : Rows)
    for (TCellObj* cell : *row)
      if (cell != nullptr && visit(*cell->ContentCell)) return true;
  return !TopCaption && caption != nullptr && visit(*caption->ContentCell);
}

void ThtmlTable::CopySelection() {
  VisitInOrder([](TCellContents& cell) {
    cell.CopySelection();
    return false;
  });
}

int ThtmlTable::SearchText(int start, const std::string& pattern, bool matchCase) {
  int result = -1;
  VisitInOrder([&](TCellContents& cell) { return (result = cell.SearchText(start, pattern, matchCase)) >= 0; });
  return result;
}

int ThtmlTable::ToSourcePos(int pos) {
  int result = -1;
  VisitInOrder([&](TCellContents& cell) { return (result = cell.ToSourcePos(pos)) >= 0; });
  return result;
}

// Forwards, the first hit from the start is wanted, backwards the last one, so the two walks are
// mirror images. The caption is asked first forwards and last backwards, whichever side it is
// shown on.
int ThtmlTable::FromSourcePos(int sourcePos, bool lookBack) {
  if (!lookBack) {
    if (TCellObj* caption = CaptionMade())
      if (int pos = caption->ContentCell->FromSourcePos(sourcePos, false); pos >= 0) return pos;
    for (TCellList* row : Rows)
      for (TCellObj* cell : *row)
        if (cell != nullptr)
          if (int pos = cell->ContentCell->FromSourcePos(sourcePos, false); pos >= 0) return pos;
    return -1;
  }
  for (int r = Rows.Count() - 1; r >= 0; --r) {
    TCellList& row = *Rows.Items(r);
    for (int c = row.Count() - 1; c >= 0; --c)
      if (TCellObj* cell = row.Items(c))
        if (int pos = cell->ContentCell->FromSourcePos(sourcePos, true); pos >= 0) return pos;
  }
  TCellObj* caption = CaptionMade();
  return caption != nullptr ? caption->ContentCell->FromSourcePos(sourcePos, true) : -1;
}

bool ThtmlTable::CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) {
  // The position directly behind the last character is still accepted, since the caret can stand
  // there: with a start of 10 and a length of 5, positions up to 15 pass.
  if (Len == 0 || 0LL + pos > 0LL + StartCurs + Len) return false;
  return VisitInOrder([&](TCellContents& cell) { return cell.CaretToPoint(canvas, pos, x, y); });
}

bool ThtmlTable::CharAt(int pos, char& ch, TSectionBase*& section) {
  if (Len == 0 || pos < StartCurs || 0LL + pos > 0LL + StartCurs + Len) return false;
  if (TCellObj* caption = CaptionMade(); caption != nullptr && caption->ContentCell->CharAt(pos, ch, section))
    return true;
  for (TCellList* row : Rows)
    for (TCellObj* cell : *row)
      if (cell != nullptr && cell->ContentCell->CharAt(pos, ch, section)) return true;
  return false;
}

// Looks through the contents of all cells and of the caption, and through them into nested tables.
// RowFindHeights needs the answer to decide whether contents may be measured at their expected
// place.
bool ThtmlTable::HoldsPositionedBlock() const {
  if (const TCellObj* caption = CaptionMade(); caption != nullptr && caption->ContentCell->HoldsPositionedBlock())
    return true;
  for (const TCellList* row : Rows)
    for (const TCellObj* cell : *row)
      if (cell != nullptr && cell->ContentCell->HoldsPositionedBlock()) return true;
  return false;
}

// ---- TTableBlock -------------------------------------------------------------------------------

TTableBlock::TTableBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell,
                         const TAttributeList* attributes, int nestingLevel)
    : TBlock(owner, props, parentCell, NoMarginCollapse) {
  // The base class is told to leave the margins alone, because the attributes read below can still
  // change the block; CollapseMargins is called once they are in.
  TColor bgColor = clNone;
  bool bgColorGiven = false;
  if (attributes != nullptr) {
    for (const TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case AlignSy: {
          // CENTER only sets how the block is placed in its line, while LEFT and RIGHT make it
          // float, unless the style has already chosen a float.
          const std::string align = AnsiUpperCase(a->Text);
          if (align == "CENTER")
            Justify = 2;
          else if (align == "LEFT" && FloatKind == AlignNone)
            FloatKind = AlignLeft;
          else if (align == "RIGHT" && FloatKind == AlignNone)
            FloatKind = AlignRight;
          break;
        }
        case BgcolorSy:
          bgColorGiven = ReadColor(a->Text, bgColor);
          break;
        case BackgroundSy:
          if (!BackgroundImage() && !a->Text.empty()) {
            SetBackgroundImage(CreateBackgroundImage(owner, a->Text));
            SetBackgroundPlace({PlacementRec{PlaceLength, 0, true}, PlacementRec{PlaceLength, 0, true}});
          }
          break;
        case WidthSy:
          if (a->Text.find('%') != std::string::npos) {
            // In tenths of a percent, as for cells. A percentage outside 1 to 100 gives 0, which
            // counts as no width.
            WidthAttr = a->Value >= 1 && a->Value <= 100 ? a->Value * 10 : 0;
            WidthIsPercent = true;
          } else {
            WidthAttr = AttributeLength(a->Value);
            WidthIsPercent = false;
          }
          break;
        case HeightSy:
          if (a->Text.find('%') != std::string::npos) {
            // A height in percent is taken only for an outermost table; ParseTable raises the
            // depth before it reads, so that one has level 1.
            if (nestingLevel == 1 && a->Value >= 1 && a->Value <= 110) {
              HeightAttr = a->Value * 10;
              HeightIsPercent = true;
            }
          } else {
            HeightAttr = AttributeLength(a->Value);
            HeightIsPercent = false;
          }
          break;
        case HspaceSy:
          // The absolute value is formed in 64 bits, since the smallest int has no positive
          // counterpart in an int, and is limited before it is narrowed to a byte.
          HSpace = static_cast<uint8_t>(std::min<long long>(MaxHSpace, std::llabs(a->Value)));
          break;
        case VspaceSy:
          VSpace = static_cast<uint8_t>(std::min<long long>(MaxVSpace, std::llabs(a->Value)));
          break;
        default:
          break;
      }
    }
  }
  if (bgColorGiven) TakeBackgroundColor(bgColor);
  CollapseMargins(parentCell);
  if (Floats(FloatKind) && ZOrder == 0) ZOrder = 1;
}

TTableBlock::TTableBlock(TSectionList* owner, const TTableBlock& source)
    : TBlock(owner, source),
      HSpace(source.HSpace),
      Justify(source.Justify),
      VSpace(source.VSpace),
      WidthAttr(source.WidthAttr),
      WidthIsPercent(source.WidthIsPercent),
      HeightAttr(source.HeightAttr),
      HeightIsPercent(source.HeightIsPercent) {}

// The table is the first section of the block's contents. The answer is null for a block that is
// empty or starts with something else, so callers have to test it.
ThtmlTable* TTableBlock::Table() const {
  const TBlockCell& cell = *ContentCell;
  if (cell.Count() == 0) return nullptr;
  TSectionBase* first = cell.Items(0);
  return typeid(*first) == typeid(ThtmlTable) ? static_cast<ThtmlTable*>(first) : nullptr;
}

std::unique_ptr<TSectionBase> TTableBlock::Clone(TSectionList* owner) const {
  return std::make_unique<TTableBlock>(owner, *this);
}

// Answers true if there is nothing to lay out, after giving the block and its table the same empty
// place. By asking ExpandSpans it also makes sure that the grid is ready before the widths are
// resolved.
bool TTableBlock::LayOutDropped(int y, int& maxWidth, int& curs) {
  ThtmlTable* const table = Table();
  if (table != nullptr && table->ExpandSpans()) return false;
  PaintEveryRow();
  for (TSectionBase* section : {static_cast<TSectionBase*>(this), static_cast<TSectionBase*>(table)}) {
    if (section == nullptr) continue;
    section->StartY = section->YValue = section->DrawTop = y;
    section->StartCurs = curs;
    section->Len = section->SectionHeight = section->DrawHeight = 0;
    section->SectionBottom = section->DrawBot = y;
  }
  maxWidth = 0;
  return true;
}

int TTableBlock::LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight,
                        IndentManager& imgr, int& maxWidth, int& curs) {
  if (LayOutDropped(y, maxWidth, curs)) return 0;
  if (!Floats(FloatKind)) {
    // Fitted between the floats at its top.
    const int left = std::max(x, imgr.LeftEdgeAt(y));
    const int right = std::min(Sat(0LL + x + width), imgr.RightEdgeAt(y));
    return TBlock::LayOut(canvas, left, y, cbx, cby, Sat(0LL + right - left), availHeight, imgr, maxWidth, curs);
  }
  return TBlock::LayOut(canvas, x, y, cbx, cby, width, availHeight, imgr, maxWidth, curs);
}

int TTableBlock::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) {
  if (const ThtmlTable* table = Table(); table == nullptr || table->Dropped()) return Sat(0LL + StartY + SectionHeight);
  // Repeats the shift that LayOut made for floats on the left. ChildInputs makes it too, so the
  // three have to agree, or the contents would be painted beside the place where they were laid
  // out.
  if (!Floats(FloatKind)) x = std::max(x, imgr.LeftEdgeAt(StartY));
  return TBlock::PaintSection(canvas, clip, imgr, x, cbx, cby);
}

void TTableBlock::PaintExtent(int& top, int& bottom) const {
  if (const ThtmlTable* table = Table(); table == nullptr || table->Dropped()) {
    NoPaintRows(top, bottom);
    return;
  }
  TBlock::PaintExtent(top, bottom);
}

bool TTableBlock::ChildInputs(const IndentManager* imgr, int left, int x, int cbx, int cby, int& childX,
                              int& childCbx, int& childCby) const {
  if (const ThtmlTable* table = Table(); table == nullptr || table->Dropped()) return false;
  if (!Floats(FloatKind)) x = std::max(x, imgr != nullptr ? imgr->LeftEdgeAt(StartY) : left);
  return TBlock::ChildInputs(imgr, left, x, cbx, cby, childX, childCbx, childCby);
}

void TTableBlock::WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  ThtmlTable* const table = Table();
  minWidth = 0;
  maxWidth = 0;
  if (table == nullptr || !table->ExpandSpans()) return;
  // The table must know the width before it is measured, as its range depends on it. A percentage
  // cannot be resolved here, where no available width is known, and counts as none.
  table->WidthAttr = WidthIsPercent ? 0 : std::max(0, WidthAttr);
  TBlock::WidthRange(canvas, minWidth, maxWidth);
  // A pixel width makes the range a single value, raised if the contents need more: width 300 with
  // a minimum of 340 gives 340 for both.
  if (WidthAttr > 0 && !WidthIsPercent) {
    minWidth = std::max(minWidth, WidthAttr);
    maxWidth = minWidth;
  }
}

void TTableBlock::RegisterPosition() {
  ThtmlTable* const table = Table();
  // A dropped table holds no position of the document.
  if (table != nullptr && !table->Dropped()) table->RegisterPosition();
}

// Settles margins, width and height of the block and passes them to the table, which reads
// WidthAttr, TableHeight and the colours in its own layout. A style width comes before the
// attribute, and without either the table is fitted to its contents.
int TTableBlock::ResolveWidth(TCanvas& canvas, int availWidth, int availHeight, int) {
  int& ml = BoxEdges.Side(MarginLeftE);
  int& mr = BoxEdges.Side(MarginRightE);
  if (ml == PropAuto) ml = 0;
  if (mr == PropAuto) mr = 0;
  if (Floats(FloatKind)) {
    if (ml == 0) ml = HSpace;
    if (mr == 0) mr = HSpace;
    if (BoxEdges[MarginTopE] == 0) BoxEdges.Side(MarginTopE) = VSpace;
    if (BoxEdges[MarginBottomE] == 0) BoxEdges.Side(MarginBottomE) = VSpace;
  }
  ThtmlTable* const table = Table();
  if (table == nullptr) return 0;
  // Cells take the table's colour as their own only if the block has no picture; otherwise they
  // would cover it.
  table->CellsTakeTableColor = BoxEdges[BgColorE] != clNone && !BackgroundImage();
  table->TableColor = BoxEdges[BgColorE];

  const long long left = 0LL + ml + BoxEdges[PaddingLeftE] + BoxEdges[BorderLeftE];
  const long long right = 0LL + mr + BoxEdges[PaddingRightE] + BoxEdges[BorderRightE];
  int w = BoxEdges[WidthE] == PropAuto ? 0 : BoxEdges[WidthE];
  // Cleared first, because the value of an earlier layout would count as a given width while the
  // table is measured.
  table->WidthAttr = 0;
  int tableMin = 0;
  int tableMax = 0;
  if (w > 0) {
    w = std::min<long long>(w, availWidth - left - right);
    table->WidthAttr = std::max(0, w);
  } else if (WidthAttr > 0) {
    const int n = WidthIsPercent ? MulDiv(availWidth, WidthAttr, 1000) : WidthAttr;
    // A percentage is not handed over before measuring: 50% of 600 gives 300, but the table is
    // asked for its minimum without a width and then set to the larger of the two.
    if (!WidthIsPercent) table->WidthAttr = n;
    table->WidthRange(canvas, tableMin, tableMax);
    w = std::max(tableMin, n);
    table->WidthAttr = w;
  } else {
    table->WidthRange(canvas, tableMin, tableMax);
    const long long room = availWidth - left - right;
    // Without a width the table is as wide as it would like to be if there is room, else as wide
    // as the room, but not below its minimum. A range of 200 to 500 gives 400 in a room of 400 and
    // 200 in one of 150.
    w = room >= tableMax ? tableMax : Sat(std::max<long long>(room, tableMin));
  }
  BoxEdges.Side(WidthE) = w;
  // Placing in the line is done through the left margin and only if no margins are given. A table
  // of 400 in 600 gets 100 when centred and 200 when set to the right.
  if (w < availWidth && ml == 0 && mr == 0) {
    if (Justify == 2)
      ml = Sat((0LL + availWidth - w) / 2);
    else if (Justify == 3)
      ml = Sat(0LL + availWidth - w);
  }
  if (BoxEdges[HeightE] <= 0 && HeightAttr > 0)
    BoxEdges.Side(HeightE) = HeightIsPercent ? MulDiv(availHeight, HeightAttr, 1000) : HeightAttr;
  // FindRowHeights spreads this height over the rows if they need less; 0 leaves them as they are.
  table->TableHeight = std::max(0, BoxEdges[HeightE]);
  return w;
}

// ---- The tree dump -----------------------------------------------------------------------------

namespace {

// The first text of a cell, looked for through its blocks and tables.
const TSection* FirstText(const TCellBasic& cell) {
  // Goes depth first in the order of the sections and ends at the first text that is not empty. Of
  // a table only the rows are searched, not the caption.
  for (const TSectionBase* section : cell) {
    if (auto* text = dynamic_cast<const TSection*>(section); text != nullptr && !text->Text.empty()) return text;
    if (auto* block = dynamic_cast<const TBlock*>(section))
      if (const TSection* text = FirstText(*block->ContentCell)) return text;
    if (auto* table = dynamic_cast<const ThtmlTable*>(section))
      for (const TCellList* row : table->Rows)
        for (const TCellObj* cellObj : *row)
          if (cellObj != nullptr)
            if (const TSection* text = FirstText(*cellObj->ContentCell)) return text;
  }
  return nullptr;
}

void DumpLine(std::string& out, int depth, const std::string& head, long long top, int height,
              const TCellBasic* textOf) {
  constexpr size_t DumpTextChars = 40;
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += head + " top=" + std::to_string(top) + " height=" + std::to_string(height);
  if (textOf != nullptr)
    if (const TSection* text = FirstText(*textOf))
      out += " text=\"" + DumpQuoted(text->Text.substr(0, DumpTextChars)) + "\"";
  out += '\n';
}

}  // namespace

// Writes the caption on the side where it is shown, and rows and cells with tops counted up from
// the row heights. Covered positions are left out, but columns keep their grid numbers, so a cell
// behind a span of 2 in column 0 appears as column 2.
void ThtmlTable::Dump(std::string& out, int depth) const {
  TSectionBase::Dump(out, depth);
  if (FDropped) return;
  const TCellObj* captionCell = CaptionMade();
  auto dumpCaption = [&] {
    if (captionCell == nullptr || captionCell->ContentCell->Count() == 0) return;
    const TCellContents& caption = *captionCell->ContentCell;
    DumpLine(out, depth + 1, "TCaption", caption.YValue, CaptionHeight, &caption);
    caption.Dump(out, depth + 2);
  };
  if (TopCaption) dumpCaption();
  long long y = 0LL + StartY + (TopCaption ? CaptionHeight : 0);
  for (int r = 0; r < Rows.Count(); ++r) {
    const TCellList& row = *Rows.Items(r);
    DumpLine(out, depth + 1, "TCellList row=" + std::to_string(r), y, row.RowHeight, nullptr);
    for (int c = 0; c < row.Count(); ++c) {
      const TCellObj* cell = row.Items(c);
      if (cell == nullptr || cell->ColSpan == 0) continue;
      DumpLine(out, depth + 2, "TCellObj col=" + std::to_string(c), y, cell->SpanHeight, cell->ContentCell.get());
      cell->ContentCell->Dump(out, depth + 3);
    }
    y += row.RowHeight;
  }
  if (!TopCaption) dumpCaption();
}
