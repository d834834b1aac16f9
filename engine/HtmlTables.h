// Tables: the table block (TTableBlock) around the table section (ThtmlTable), its rows (TCellList)
// of cells (TCellObj), the normalised grid, column widths, row heights, layout, painting and hit tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/CellBox.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlSections.h"
#include "platform/SmallArray.h"
#include "engine/StyleBase.h"
#include "engine/StyleTypes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TAttributeList;
class TSectionList;

// The most columns a table may have; a table with more is shown as an error and left out.
constexpr int MaxTableColumns = 200;
constexpr int TableColumnSlots = MaxTableColumns + 1;
using TColumnArray = std::array<int, TableColumnSlots>;

// Most tables have few columns and rows: their per-column and per-row values then cost no
// allocation.
using TSmallInts = TSmallArray<int, 4>;

// A table's column values kept between layouts: entry k answers 0 until it is written, and the
// entries are held only up to the highest written, so that a table of few columns keeps few.
class TColumnValues {
 public:
  int operator[](size_t k) const { return k < FValues.size() ? FValues[k] : 0; }
  int& operator[](size_t k) { return k < FValues.size() ? FValues[k] : Grow(k); }
  // Every entry back to 0, with the first count held.
  void Reset(int count) { FValues.assign(static_cast<size_t>(std::max(count, 0)), 0); }
  int* begin() { return FValues.begin(); }
  const int* begin() const { return FValues.begin(); }

 private:
  // Makes room for entry k and answers it.
  int& Grow(size_t k);
  TSmallInts FValues;
};
// The message of a table with too many columns.
extern const char* const TooManyColumnsMessage;

// The contents of a table cell: its sections, laid out in an indent manager of their own. Plain text
// (text sections without pictures, panels or controls) leaves no indent behind and keeps no hold
// on the manager, so such contents borrow the document's one for each layout and paint; any other
// contents make one of their own on their first layout and keep it. IMgr owns the manager it
// points to unless that is the document's: a cell has no other member to hold it in.
class TCellContents : public TCellBasic {
 public:
  explicit TCellContents(TSectionList* owner) : TCellBasic(owner) {}
  // The copy for printing: the sections copied, no indent manager until it is laid out.
  TCellContents(TSectionList* owner, const TCellContents& source) : TCellBasic(owner, source) {}
  ~TCellContents() override;
  TCellContents(const TCellContents&) = delete;
  TCellContents& operator=(const TCellContents&) = delete;

  int LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) override;
  int PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) override;
  // Text sections without pictures, panels or controls only: contents whose layout depends on
  // nothing but their top, width and first position, and is the same at any top as at 0 while it
  // stays clear of the indents' open end.
  bool PlainText() const;

  // The width of the latest layout.
  int LaidOutWidth() const { return FWidth; }

  int CellTop = 0;  // document Y at which the cell was last painted
  int YValue = 0;   // the Y the cell was last laid out at

 private:
  // IMgr is a manager the cell made and owns.
  bool OwnsIndents() const { return IMgr != nullptr && !IMgr->Lent; }
  // What the sections are: plain text; plain text and table blocks that do not float, at least
  // one (contents that leave no indent and no float in their manager: a table block adds its two
  // edges and removes them before its layout ends, and its table only asks its manager for edges,
  // as its cells lay out in managers of their own); or anything else.
  enum class TContentKind : uint8_t { PlainText, TextAndTables, Other };
  TContentKind ContentKind() const;
  // The manager to lay out in: one of the document's for plain text and for text and tables, else
  // the cell's own.
  IndentManager& Indents();
  int FWidth = 0;  // the width of the latest layout, which the borrowed manager does not keep
};

// One cell of a row: a TD or TH element, a placeholder for a position that a row span covers, or the
// caption. Its contents live in a cell of their own.
class TCellObj {
 public:
  // A cell of the element whose attributes and properties are given; a placeholder and the caption
  // have neither. Paddings not given take cellPadding when it is 0 or more (the table's, known
  // already), else InitCell's.
  TCellObj(TSectionList* document, uint8_t vAlign, const TAttributeList* attributes, TProperties* props,
           int cellPadding = -1);
  // The copy for printing (table backgrounds only when the new document prints them).
  TCellObj(TSectionList* document, const TCellObj& source);
  ~TCellObj();
  TCellObj(const TCellObj&) = delete;
  TCellObj& operator=(const TCellObj&) = delete;

  // Paddings not given (or given in percent) take the table's padding.
  void InitCell(int cellPadding);
  // The paddings, borders, border colour, height and background colour, shared with the
  // document's other cells of equal ones (the starting values in placeholders and the caption).
  const TCellBox& Box() const { return FBox ? *FBox : NoBox(); }
  void SetBox(const TCellBox& box);
  // The background colour painted from now on.
  void SetBackgroundColor(TColor color);
  // PadLeft + BorderLeft + BorderRight + PadRight, and PadTop + BorderTop + BorderBottom + PadBottom.
  int HorzExtra() const {
    const TCellBox& b = Box();
    return Saturate(0LL + b.PadLeft + b.BorderLeft + b.BorderRight + b.PadRight);
  }
  int VertExtra() const {
    const TCellBox& b = Box();
    return Saturate(0LL + b.PadTop + b.BorderTop + b.BorderBottom + b.PadBottom);
  }
  // ContentWidthRange's answer stands over later passes while no size changes.
  bool WidthRangeKept() const { return FRange.Fixed(); }
  // The content's width range, measured once per layout pass of the document; content whose
  // sections all keep a fixed range keeps it over later passes too, while no picture or panel in
  // the document changes size.
  void ContentWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth);

  // The contents, held in the cell.
  TCellInPlace<TCellContents> ContentCell;
  int RowSpan = 1;
  int SpanWidth = 0;      // sum of the widths of its columns (from layout)
  int SpanHeight = 0;     // sum of the heights of its rows (from layout)
  int ContentHeight = 0;  // height of the laid-out contents
  int VertOffset = 0;     // offset of the contents below the top padding
  // A table has many cells, so these share one word.
  unsigned WidthAttr : 20 = 0;  // pixels (at most MaxLayoutLength), or per mille when WidthIsPercent
  // 0 in placeholders. A span above MaxColSpan is held as MaxColSpan: any span above
  // MaxTableColumns drops the table alike.
  unsigned ColSpan : 8 = 1;
  unsigned VAlign : 3 = AlignTop;
  bool WidthIsPercent : 1 = false;
  static constexpr int MaxColSpan = 255;

 private:
  static const TCellBox& NoBox() {
    static constexpr TCellBox none{};
    return none;
  }
  TSharedRef<TCellBox> FBox;  // empty: every value 0

 public:
  // The cell's background picture (its own or its row's) with the tiles that painting keeps of it;
  // most cells have none, so it is held apart and made only for a cell that has one.
  struct TBackgroundPicture : TCellBasic::TRarePart {
    std::unique_ptr<TImageObj> BackgroundImage;
    PlacementPair BackgroundPlace{};
    std::unique_ptr<TBitmap> TiledPicture;
    std::unique_ptr<TBitmap> TileMask;
    TRect TiledBand{};  // the band of the padding box that TiledPicture holds
    bool TilePending = false;
    bool TileOpaque = false;
  };
  // nullptr: no background picture. The contents keep it with their rare parts.
  TBackgroundPicture* Background() const { return static_cast<TBackgroundPicture*>(ContentCell->RarePart()); }
  // The background picture, or nullptr.
  TImageObj* BackgroundImage() const {
    const TBackgroundPicture* picture = Background();
    return picture ? picture->BackgroundImage.get() : nullptr;
  }
  // Gives the cell the picture at the address (its own, or its row's) placed as given.
  void SetBackgroundImage(TSectionList* document, const std::string& address, const PlacementPair& place);
  // The latest layout of the contents: its pass and height (Pass -1: none, or one that did not
  // finish). Its top, width, first position and length are the contents' own YValue,
  // LaidOutWidth(), StartCurs and Len.
  struct ContentsLayout {
    int Pass = -1;
    int Height = 0;
  };
  ContentsLayout LastLayout;

 private:
  TKeptWidthRange FRange;  // ContentWidthRange's answer
};

// The items of a row or the rows of a table, owned and freed with the list, in the order given. Most
// tables have a row or two and most rows a cell or two: the first two cost no allocation.
template <class T>
class TOwnedList : private TPointerArray<T, 2> {
  using Items_ = TPointerArray<T, 2>;

 public:
  TOwnedList() = default;
  ~TOwnedList() { Clear(); }

  using Items_::Count;
  using Items_::Empty;
  using Items_::Items;  // EListError when there is none
  // Add and Insert take the item over (which may be nullptr).
  using Items_::Add;
  using Items_::Insert;
  using Items_::begin;
  using Items_::end;
  // Frees every item, in index order.
  void Clear() {
    for (T* item : *this) delete item;
    this->FItems.clear();
  }
};

// A row: cells in column order, an entry left empty where a column span covers the position.
class TCellList : public TOwnedList<TCellObj> {
 public:
  // A row of a TR element; an implied row has no attributes and no properties.
  TCellList(const TAttributeList* attributes, TProperties* props);
  // A row of copies of the source's cells.
  TCellList(TSectionList* document, const TCellList& source);

  int RowHeight = 0;      // from the latest layout
  int RowSpanHeight = 0;  // the tallest cell starting in the row, its row span included
  // The row's own background, which its cells without one of their own take: its colour
  // (HasColor), and BACKGROUND or its background-image address with its placement (an empty
  // address for none). Most rows have neither.
  struct TRowLook {
    bool HasColor = false;
    TColor Color = clNone;
    std::string PictureAddress;
    PlacementPair Place{};
  };
  std::unique_ptr<TRowLook> Look;  // nullptr: neither
};

// The table section: the grid of rows and the caption. It normalises its grid once (ExpandSpans),
// then computes column widths and row heights at each layout.
class ThtmlTable : public TSectionBase {
 public:
  // Reads the TABLE attributes.
  ThtmlTable(TSectionList* document, const TAttributeList* attributes);
  ThtmlTable(TSectionList* document, const ThtmlTable& source);
  ~ThtmlTable() override;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  void CopySelection() override;
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // From the table's top to its bottom; nothing for a dropped table.
  void PaintExtent(int& top, int& bottom) const override;
  bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) override;
  bool ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) override;
  int CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) override;
  int SearchText(int start, const std::string& pattern, bool matchCase) override;
  int ToSourcePos(int pos) override;
  int FromSourcePos(int sourcePos, bool lookBack) override;
  bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) override;
  bool CharAt(int pos, char& ch, TSectionBase*& section) override;
  bool HoldsPositionedBlock() const override;
  void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) override;
  const char* KindName() const override { return "ThtmlTable"; }
  // The table's line, then its caption and rows, each row with its cells and their sections:
  //   TCaption top=T height=H[ text="..."]
  //   TCellList row=R top=T height=H
  //   TCellObj col=C top=T height=H[ text="its first text"]
  // A cell's top is its row's and its height that of the rows it spans; placeholders of spans are
  // left out, and so is everything of a dropped table.
  void Dump(std::string& out, int depth) const override;

  // Turns row and column spans into placeholder entries once, so that position i of every row is
  // column i. A table of more than MaxTableColumns columns shows the error once and is dropped:
  // from then on it takes no room and shows nothing. Answers whether the table is usable.
  bool ExpandSpans();
  // The table was dropped for having too many columns.
  bool Dropped() const { return FDropped; }

  // The caption cell, made now when there is none. Most tables have no caption, and a table whose
  // caption was never made lays out, paints and answers exactly as one with an empty caption.
  TCellObj& Caption();
  // The caption cell when it has been made, else nullptr.
  TCellObj* CaptionMade() const { return FRare ? FRare->Caption.get() : nullptr; }

  // In this order, so that they pack: the column count fills the room the base leaves at its end.
  int NumCols = 0;
  TOwnedList<TCellList> Rows;
  int GridWidth = 0;
  int TotalWidth = 0;   // the grid's width, or the caption's minimum when that is wider
  int WidthAttr = 0;    // pixels, 0 for none (set by the table block)
  int TableHeight = 0;  // pixels, 0 for none (set by the table block)
  int CaptionHeight = 0;
  int GridHeight = 0;
  int PaintLeft = 0;  // screen X of the grid at the latest paint
  int16_t CellPadding = 1;  // at most MaxCellPadding
  int16_t CellSpacing = 2;  // at most MaxCellSpacing + 2
  // The grid's offset from the table's left: it is centred under a wider caption.
  int GridIndent() const { return TotalWidth > GridWidth ? (TotalWidth - GridWidth) / 2 : 0; }
  TColumnValues Widths;
  TColor LightColor = clBtnHighlight;
  TColor DarkColor = clBtnShadow;
  TColor TableColor = clNone;
  TColor BorderColor = clNone;
  bool SpansExpanded : 1 = false;
  bool BorderAttr : 1 = false;
  bool TopCaption : 1 = true;
  bool HasPixelCellWidth : 1 = false;
  bool CellsTakeTableColor : 1 = false;
  bool BorderColorGiven : 1 = false;

 private:
  // The caption's content width range; 0 and 0 without a caption cell.
  void CaptionWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth);
  // Lays the caption out at Y; answers its height (an empty caption's height without a cell).
  int LayOutCaption(TCanvas& canvas, int y, int availHeight, int& curs);
  // Paints the caption at Y; answers the Y below it.
  int PaintCaption(TCanvas& canvas, const TRect& clip, int x, int y);
  // A cell's width range with its padding, borders and the spacing to its left.
  void CellWidthRange(TCanvas& canvas, TCellObj& cell, int& cMin, int& cMax);
  // Column widths: minimum and maximum per column from the cells (pixel cell widths lower the
  // maximum), and the spreading of a width over them.
  void ColumnWidthRange(TCanvas& canvas, int& minSum, int& maxSum, TColumnArray& minWidths, TColumnArray& maxWidths);
  // The same where per-mille widths count; fills percents with each column's per mille (which
  // the spreading below reads and changes). base turns pixel cell widths into per mille when it
  // is above 0.
  void PercentWidthRange(TCanvas& canvas, int& minSum, int& maxSum, TColumnArray& minWidths,
                         TColumnArray& maxWidths, int base, TColumnValues& percents);
  void SpreadWidths(TCanvas& canvas, int w, TColumnArray& minWidths, TColumnArray& maxWidths);
  void SpreadPercentWidths(const TColumnArray& maxWidths, const TColumnArray& minWidths, int w,
                           TColumnValues& percents);
  void SpreadPercentsWithoutWidth(int w, int& minSum, int& maxSum, TColumnArray& minWidths, TColumnArray& maxWidths,
                                  TColumnValues& percents);
  // Widths, GridWidth and TotalWidth for the line width at the table's top.
  void FindColumnWidths(TCanvas& canvas, int lineWidth);
  // Heights of the rows, row spans spread over the rows they cover.
  // gridTop and gridCurs are where the grid is expected to start: the rows' cells of plain text are
  // measured where they are expected to go, so that their final layout is found already done.
  void FindRowHeights(TCanvas& canvas, TSmallInts& heights, int gridTop, int gridCurs);
  int RowFindHeights(TCellList& row, TCanvas& canvas, int span, bool& more, int rowTop, int& rowCurs);
  // The cell's contents laid out at Y from position curs (availHeight 0); answers their height.
  // Contents of plain text already laid out with the same top, width and position in this pass
  // are left as they are: laying them out again would find the same.
  int LayOutContents(TCellObj& cell, TCanvas& canvas, int y, int width, int& curs);
  void LayOutRow(TCellList& row, TCanvas& canvas, int y, int& curs);
  void LayOutCell(TCellObj& cell, TCanvas& canvas, int y, int& curs);
  void PaintTable(TCanvas& canvas, const TRect& clip, int x, int y);
  int PaintRow(TCellList& row, int rowIndex, TCanvas& canvas, const TRect& clip, int x, int y,
               std::vector<TRect>* cutOut);
  void PaintCell(TCellObj& cell, TCanvas& canvas, const TRect& clip, int x, int y, std::vector<TRect>* cutOut);
  // The cell under the point of a hit test, or nullptr.
  TCellObj* CellAt(int x, int y);
  // The caption when it answers for the point (its band and across the caption's width).
  bool InCaptionBand(int y) const;
  bool InCaptionColumns(int x) const;
  // The cells in document order (caption first when above, last when below).
  template <class Visit>
  bool VisitInOrder(Visit visit);
  int LayoutPass() const;

  bool FDropped : 1 = false;
  bool FCellRangesFixed : 1 = false;  // every cell that CellWidthRange measured keeps a fixed range
  bool FRangeFixed : 1 = false;       // FRangeKey's answer holds over later passes (see RangeKey)
  // What the latest full layout found for a line width, kept for the layouts of the same pass
  // (a table inside a cell is laid out once to find its row's height and again where it goes).
  struct LayoutKey {
    int Pass = -1;
    int LineWidth = 0;
    int WidthAttr = 0;
    int TableHeight = 0;
    bool operator==(const LayoutKey&) const = default;
  } FLayoutKey;
  TSmallInts FHeights;
  // For painting a long grid, from the pass's layout: each row's top below the grid's top, and the
  // lowest bottom that any row up to it reaches with its spans. Empty when rows cannot be indexed.
  // Made by the first paint that uses it: short grids are painted row by row.
  struct RowIndex {
    int Pass = -1;
    std::vector<int> Tops;
    std::vector<int> Reach;
    long long Height = 0;
  };
  bool IndexRows();
  // The width range of the latest query, for its pass and table width; kept over later passes
  // (FRangeFixed) while every cell's content and the caption's keep a fixed range and no size
  // changes.
  struct RangeKey {
    int Pass = -1;
    int WidthAttr = 0;
    unsigned Sizes = 0;
  } FRangeKey;
  int FRangeMin = 0;
  int FRangeMax = 0;
  // What the latest PercentWidthRange of a long grid found for its base, while every cell keeps a
  // fixed range and no size changes: the column ranges and per-mille widths stand as they were.
  struct KeptColumns {
    int Base = 0;
    bool ByBase = false;  // a cell's pixel width made per mille of the base
    unsigned Sizes = 0;
    int Rows = 0;
    int Cols = 0;
    int MinSum = 0;
    int MaxSum = 0;
    std::vector<int> MinWidths;
    std::vector<int> MaxWidths;
    TColumnValues Percents;
  };
  // What few tables keep, made on first use: the caption, and what only long grids keep (the row
  // index, the kept columns).
  struct RareParts {
    std::unique_ptr<TCellObj> Caption;
    std::optional<RowIndex> Index;
    std::optional<KeptColumns> Columns;
  };
  std::unique_ptr<RareParts> FRare;
  RareParts& Rare();
};

// The block box of a TABLE element: its content cell holds exactly the table.
class TTableBlock : public TBlock {
 public:
  // nestingLevel: 1 for an outermost table.
  TTableBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell, const TAttributeList* attributes,
              int nestingLevel);
  TTableBlock(TSectionList* owner, const TTableBlock& source);

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // Nothing for a dropped table; else the block's, from the X that painting fits between floats.
  void PaintExtent(int& top, int& bottom) const override;
  void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) override;
  void RegisterPosition() override;
  int ResolveWidth(TCanvas& canvas, int availWidth, int availHeight, int autoCount) override;
  const char* KindName() const override { return "TTableBlock"; }

  // The table, which the content cell holds as its first section (nullptr without one).
  ThtmlTable* Table() const;
  // In this order, so that they pack: the first two bytes fill the room the block leaves at its
  // end, and each length shares its word with its percent flag.
  uint8_t HSpace : 6 = 3;   // at most 40
  uint8_t Justify : 2 = 0;  // 2 centre, 3 right
  uint8_t VSpace = 0;       // at most 200
  int WidthAttr : 31 = 0;   // pixels (at most MaxLayoutLength either way), or per mille when WidthIsPercent
  bool WidthIsPercent : 1 = false;
  int HeightAttr : 31 = 0;  // pixels (at most MaxLayoutLength either way), or per mille when HeightIsPercent
  bool HeightIsPercent : 1 = false;
  static_assert(MaxLayoutLength < (1 << 30));

 protected:
  bool IsTableBlock() const override { return true; }
  bool ChildInputs(const IndentManager* imgr, int left, int x, int cbx, int cby, int& childX, int& childCbx,
                   int& childCby) const override;

 private:
  // The table was dropped: the block takes no room either.
  bool LayOutDropped(int y, int& maxWidth, int& curs);
};
