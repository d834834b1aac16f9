// Block boxes (TBlock) with margins, borders, padding, sizes, floats, positions and backgrounds,
// and the blocks of list items, the document body and horizontal rules that derive from them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "engine/BoxShape.h"
#include "engine/HtmlSections.h"
#include "engine/HtmlSymbols.h"
#include "engine/IndentManager.h"
#include "engine/StyleBase.h"
#include "engine/StyleTypes.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TSectionList;
class THorzLine;

// Indent that the content of an OL, UL, DIR or MENU list keeps from the left edge (and from a left
// float beside it).
constexpr int ListIndentPixels = 35;
// Percentage base of vertical margins (a top or bottom margin given in percent).
constexpr int VerticalMarginPercentBase = 400;

// Measures the width range of a cell's content; true when every section of it answered a fixed
// range (WidthRangeFixed).
bool MeasureWidthRange(TCellBasic& content, TCanvas& canvas, int& minWidth, int& maxWidth);

// The width range of a table cell's content as the cell keeps it: measured once per layout pass,
// and kept over later passes while every section of the content answered a fixed range and no
// size changed.
struct TKeptWidthRange {
  void Get(TCellBasic& content, TCanvas& canvas, int& minWidth, int& maxWidth);
  // Every section of the content answered a fixed range.
  bool Fixed() const { return FPass < 0; }
  unsigned Sizes = 0;  // the size count the answer holds for
  int Min = 0;
  int Max = 0;

 private:
  int FPass = 0;  // the layout pass the answer holds for (none: 0), negated when Fixed
};

// The width range of a block's content as the block keeps it (TBlock::ContentWidthRange): the
// answer and what it holds for, the document's RangeStamp, or its SizeChanges when the block's
// FRangeFixed says that every section of the content answered a fixed range; 0: none.
struct TBlockRange {
  int Min = 0;
  int Max = 0;
  unsigned Stamp = 0;
};

// A block's box values in pixels (colours as colours), indexed by BoxEntry. The entries that layout
// settles for each block (margins, width and height) are the block's own; the others are read from
// the box shape it shares (Shape).
class TBlockEdges {
 public:
  int32_t operator[](int e) const {
    const int32_t* own = Own(e);
    return own != nullptr ? *own : Shape->Pixels[e];
  }
  // One of the block's own entries (no other entry is ever written).
  int32_t& Side(int e) {
    int32_t* own = const_cast<int32_t*>(Own(e));
    if (own == nullptr) std::abort();
    return *own;
  }
  // The entries that BoxSideEdgesInPixels converts: side margins, width and height.
  BoxSideEdges& SideEdges() { return FSide; }
  // Takes those that VerticalMargins converts (top and bottom margins) from pixels.
  void TakeVertical(const ::BoxEdges& pixels) {
    FMarginTop = pixels[MarginTopE];
    FMarginBottom = pixels[MarginBottomE];
  }

  TSharedRef<TBoxShape> Shape;

 private:
  // The block's own entry, none for the shape's.
  const int32_t* Own(int e) const {
    switch (e) {
      case MarginTopE: return &FMarginTop;
      case MarginRightE: return &FSide.MarginRight;
      case MarginBottomE: return &FMarginBottom;
      case MarginLeftE: return &FSide.MarginLeft;
      case WidthE: return &FSide.Width;
      case HeightE: return &FSide.Height;
      default: return nullptr;
    }
  }
  BoxSideEdges FSide;
  int32_t FMarginTop = 0;
  int32_t FMarginBottom = 0;
};

// What few blocks have, made on first use and kept in the block's own box shape (TBoxShape::Extras):
// a background picture with its placement and the tiles built for the band last drawn, a painting
// order that differs from the content cell's, what a positioned or cleared block's layout keeps,
// and a list item's picture marker.
struct TBlockExtras {
  std::unique_ptr<TImageObj> BackgroundImage;
  PlacementPair Place{};
  std::unique_ptr<TBitmap> Tiled;
  std::unique_ptr<TBitmap> Mask;
  TRect Band;  // the band of the box that Tiled holds
  bool Pending = false;
  bool Opaque = false;
  bool AutoTop = false;   // an absolute block without top: it stays where the flow put it
  bool AutoLeft = false;  // likewise without left
  int ClearOffset = 0;
  int OffsetTop = 0;
  int OffsetLeft = 0;
  int PlacedX = 0;  // X of an absolute block's margin box in the cell, from the latest layout
  std::unique_ptr<TList<TSectionBase>> PaintOrder;
  std::unique_ptr<TImageObj> MarkerImage;
};

// A cell held in its owner itself (one allocation less per owner) and reached as through a
// pointer: ->, * and get().
template <class Cell>
class TCellInPlace {
 public:
  explicit TCellInPlace(TSectionList* owner) : FCell(owner) {}
  TCellInPlace(TSectionList* owner, const TCellInPlace& source) : FCell(owner, source.FCell) {}
  Cell* operator->() { return &FCell; }
  const Cell* operator->() const { return &FCell; }
  Cell& operator*() { return FCell; }
  const Cell& operator*() const { return FCell; }
  Cell* get() { return &FCell; }
  const Cell* get() const { return &FCell; }

 private:
  [[no_unique_address]] Cell FCell;  // an owner's next member may take the padding after it
};
// A block's content cell, held in the block.
using TContentCell = TCellInPlace<TBlockCell>;

// A block box: an element laid out as a rectangle with margins, borders, padding, an optional
// width and height, float, clear, relative or absolute position, stacking order, visibility, a
// background colour and a tiled background picture. Its children live in ContentCell and are laid
// out inside the content box. Hit tests, searches and position mappings go to the content cell.
class TBlock : public TSectionBase {
 public:
  const char* KindName() const override { return "TBlock"; }
  // The block's line, then the lines of its content one level deeper.
  void Dump(std::string& out, int depth) const override;
  // A block for the element of props, about to be added to parentCell (which is read only here:
  // its last section is the block's predecessor for margin collapsing).
  TBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell);
  // The copy made for printing and the preview (see Clone).
  TBlock(TSectionList* owner, const TBlock& source);
  ~TBlock() override;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;

  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // The rows of the box and of everything it holds, from the latest layout (every row before one,
  // and for an absolute block placed by its top, whose origin the paint gives); none when hidden.
  void PaintExtent(int& top, int& bottom) const override;
  // Hands the children the X and origins that painting would.
  void PlaceUnpainted(IndentManager& imgr, int x, int cbx, int cby) override;
  void TakePlacement(const TCellBasic& cell) override;
  // A block that moves, floats or holds one that does: margins that measuring rewrites decide
  // what it hands its children.
  bool PlacedAtOnce() const override { return FPlaceAtOnce; }
  void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) override;
  bool WidthRangeFixed() const override;

  void CopySelection() override;
  bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) override;
  bool ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) override;
  int CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) override;
  int SearchText(int start, const std::string& pattern, bool matchCase) override;
  int ToSourcePos(int pos) override;
  int FromSourcePos(int sourcePos, bool lookBack) override;
  bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) override;
  bool CharAt(int pos, char& ch, TSectionBase*& section) override;
  void RegisterPosition() override;

  bool IsBlockBox() const override { return true; }
  bool IsAbsolutelyPositioned() const override { return Position == PosAbsolute; }
  bool HoldsPositionedBlock() const override { return Position != PosStatic || ContentCell->HoldsPositionedBlock(); }
  void ZeroAutoBottomMargin() override;

  // The content width for the available width; also settles automatic margins and the width
  // entry in BoxEdges. autoCount: automatic values among margin-left, margin-right and width.
  virtual int ResolveWidth(TCanvas& canvas, int availWidth, int availHeight, int autoCount);
  // The width range of the content cell, measured once per layout pass while no picture or panel
  // in the document changes size: every level of nested blocks asks for it again. Content whose
  // sections all keep a fixed range keeps it over later passes too.
  void ContentWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth);

  // BoxEdgesInPixels into BoxEdges for the given bases. The fixed entries were converted with the
  // shared shape unless they depend on the width (the shape is then the block's own); the side
  // entries, which layout rewrites, are converted every time.
  void ConvertBoxEdges(int widthBase, int heightBase, int& autoCount);
  // Paints the box (background, picture, border) with its top-left margin corner at X, Y
  // (document Y), then the children.
  void PaintBlock(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int y, int cbx, int cby);
  // Paints the children in PaintOrder that meet the clip's rows.
  void PaintChildren(TCanvas& canvas, const TRect& clip, int contentWidth, int x, int cbx, int cby);
  // The X and container origin that the children get when the block's margin corner is at X, Y.
  void ChildOrigin(int x, int y, int cbx, int cby, int& contentX, int& childCbx, int& childCby) const;
  // Orders the children for painting: negative stacking keys first, then the normal flow, then
  // positive keys; equal keys keep document order. Each layout orders them anew, since a layout
  // error may have dropped one.
  void SortByZIndex();

  // The background picture repeated over a box of boxWidth by boxHeight pixels, built only for
  // the band of the box that is to be drawn (box coordinates), so that the bitmaps never grow
  // with the box. tiled gets the band's pixels (black where no tile lies); unless opaque, mask is
  // white where the background shows through. A tile without pixels, or an empty band, makes
  // nothing and answers false.
  static bool BuildTiledBackground(TCanvas& canvas, int boxWidth, int boxHeight, const TRect& band, TBitmap* tile,
                                   TBitmap* tileMask, const PlacementPair& placement,
                                   std::unique_ptr<TBitmap>& tiled, std::unique_ptr<TBitmap>& mask, bool& opaque);
  // Draws a background picture over the visible part (window coordinates) of a padding box of
  // boxWidth by boxHeight pixels, building the tiles for that band only (again when pending is set
  // or the band moved; band keeps the band that tiled holds).
  static void PaintBackgroundTiles(TCanvas& canvas, TImageObj& image, const PlacementPair& placement,
                                   const TRect& padding, const TRect& visible, int boxWidth, int boxHeight,
                                   std::unique_ptr<TBitmap>& tiled, std::unique_ptr<TBitmap>& mask, TRect& band,
                                   bool& opaque, bool& pending);
  // The image object of a background picture named by a document, its copy for printing, its
  // measuring at layout (a picture that cannot be read is freed and forgotten) and whether it is
  // the placeholder of a picture still to come.
  static std::unique_ptr<TImageObj> CreateBackgroundImage(TSectionList* owner, const std::string& source);
  static std::unique_ptr<TImageObj> CloneBackgroundImage(TSectionList* owner, const TImageObj& source);
  static void MeasureBackgroundImage(std::unique_ptr<TImageObj>& image, TSectionList* owner, TCanvas& canvas);
  static bool IsPlaceholderBackground(const TImageObj& image);
  // Where the first tile starts along one axis (horizontal: along the width) of a box for a tile
  // of the given size; on a repeating axis it is moved back by whole tiles to at most 0.
  static int TileStart(const PlacementRec& placement, bool horizontal, int boxWidth, int boxHeight, int tileWidth,
                       int tileHeight);

  // The box values shared with the document's other blocks of equal values. A bordered block
  // without a border-color holds its element's color there, which its border then takes.
  const TSharedBoxProps& BoxProps() const { return BoxEdges.Shape->Values; }
  int EmSize() const { return BoxEdges.Shape->EmSize; }
  int ExSize() const { return BoxEdges.Shape->ExSize; }

  // Stacking key for the paint order of the children of a block: 0 in the normal flow. It fills
  // the room the base leaves at its end.
  int ZOrder = 0;
  // The box properties in pixels, by BoxEntry; the next members take the padding after it.
  [[no_unique_address]] TBlockEdges BoxEdges;
  // The width of the content box from the latest layout. It takes the place of the width entry
  // (BoxEdges[WidthE]), which layout reads only before it settles the content width.
  int ContentWidth() const { return BoxEdges[WidthE]; }

  int ContentIndent = 0;  // X of the content box relative to the X given to LayOut
  int ContentLeft = 0;    // X of the content box, from the latest layout
  int ContentBottom = 0;  // document Y of the bottom of the content box

 protected:
  // The rows PaintExtent answers; the default is every row.
  int FPaintTop = std::numeric_limits<int>::min();
  int FPaintBottom = std::numeric_limits<int>::max();

 public:
  TBlockRange FRange;  // ContentWidthRange's answer
  [[no_unique_address]] TContentCell ContentCell;
  // The codes and flags share two bytes, last, so that a derived block's first members take the
  // padding after them.
  uint8_t FloatKind : 3 = AlignNone;  // AlignLeft, AlignRight or AlignNone
  uint8_t ClearSide : 2 = ClearNone;
  uint8_t Position : 2 = PosStatic;
  uint8_t Visibility : 2 = VisibilityVisible;
  bool HasBorder : 1 = false;
  bool ListIndent : 1 = false;  // OL, UL, DIR, MENU: the content keeps ListIndentPixels from the edge
  bool BottomMarginAuto : 1 = false;  // the bottom margin is the automatic paragraph spacing

 protected:
  // A block that moves, floats or holds one that does (PlacedAtOnce).
  bool FPlaceAtOnce : 1 = true;
  // FRange holds over later passes: every section of the content answered a fixed range.
  bool FRangeFixed : 1 = false;

 public:

  // Where the background picture is placed in the box (kept with the tiles; none without a picture).
  const PlacementPair& BackgroundPlace() const;
  void SetBackgroundPlace(const PlacementPair& placement);
  // The background picture, none for most blocks.
  TImageObj* BackgroundImage() const { return ExtrasIfAny() ? ExtrasIfAny()->BackgroundImage.get() : nullptr; }
  void SetBackgroundImage(std::unique_ptr<TImageObj> image) { Extras().BackgroundImage = std::move(image); }
  // How far the latest layout moved the block down to clear floats.
  int ClearOffset() const { return ExtrasIfAny() ? ExtrasIfAny()->ClearOffset : 0; }
  // A relative or absolute block's offsets from the latest layout; 0 for other blocks.
  int OffsetTop() const { return ExtrasIfAny() ? ExtrasIfAny()->OffsetTop : 0; }
  int OffsetLeft() const { return ExtrasIfAny() ? ExtrasIfAny()->OffsetLeft : 0; }
  // The children in painting order (not owned): the content cell's own order, unless stacking
  // keys change it.
  const TList<TSectionBase>& PaintOrder() const {
    if (const TBlockExtras* extras = ExtrasIfAny(); extras != nullptr && extras->PaintOrder) return *extras->PaintOrder;
    return *ContentCell;
  }

 protected:
  // What the creation of a derived block leaves out: the background picture (the body block's is
  // the document's) and margin collapsing (a table block collapses after reading its attributes);
  // and what it adds: a list item's marker font, which its shape holds.
  enum CreateOption : unsigned { DefaultCreate = 0, NoBackgroundImage = 1, NoMarginCollapse = 2, ListItemCreate = 4 };
  TBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell, unsigned options);
  // Takes the shape of the values and sizes: the document's shared one, or a copy of its own when
  // its entries depend on the width.
  void ShareBox(const TSharedBoxProps& values, int emSize, int exSize, const TSharedRef<TRunFont>& markerFont);
  void SetContentWidth(int width) { BoxEdges.Side(WidthE) = width; }
  // A background colour for a box whose values give none (a table's BGCOLOR attribute): the block
  // then shares values that hold it.
  void TakeBackgroundColor(TColor color);
  // Settles the vertical margins once, collapsing the top margin with the bottom margin of the
  // block before this one in parentCell (the cell the block is about to be added to).
  void CollapseMargins(const TCellBasic* parentCell);
  // True for a table block, whose floating predecessor gives up an automatic top margin.
  virtual bool IsTableBlock() const { return false; }
  // Margins, padding and border widths of both sides.
  int HorzExtras() const;
  // Where PaintSection puts the block's margin corner for the X and container origin it is given.
  void PaintOrigin(int x, int cbx, int cby, int& px, int& py) const;
  // What painting hands the children for the X and container origin the block is given; imgr
  // (none: a cell without floats, whose left edge is left) for what the X depends on. False when
  // the block hands nothing.
  virtual bool ChildInputs(const IndentManager* imgr, int left, int x, int cbx, int cby, int& childX, int& childCbx,
                           int& childCby) const;
  // Sets the rows PaintExtent answers, once the block and its children are laid out.
  virtual void FindPaintExtent();
  // Every row: what a block answers until its layout has found its rows.
  void PaintEveryRow();

  // The side record, made when first asked for; none until then.
  TBlockExtras& Extras();
  TBlockExtras* ExtrasIfAny() const { return BoxEdges.Shape->Extras.get(); }

 private:
  // Draws the background picture over the part of the padding box (window coordinates) that
  // the visible band covers.
  void DrawBackgroundPicture(TCanvas& canvas, const TRect& padding, const TRect& visible, int boxHeight);
  int PlacedX() const { return ExtrasIfAny() ? ExtrasIfAny()->PlacedX : 0; }
  bool AutoTop() const { return ExtrasIfAny() && ExtrasIfAny()->AutoTop; }
  bool AutoLeft() const { return ExtrasIfAny() && ExtrasIfAny()->AutoLeft; }
};

// The box of a list item, which paints the item's marker (bullet, number, letter, roman numeral or
// picture) left of its first line.
class TBlockLI : public TBlock {
 public:
  const char* KindName() const override { return "TBlockLI"; }
  // listSymbol: the start tag of the enclosing list (another symbol for an item outside a list);
  // plain, indexType and level: the list's PLAIN flag, TYPE character and nesting depth.
  TBlockLI(TSectionList* owner, TProperties& props, TCellBasic* parentCell, HtmlSymbol listSymbol, bool plain,
           char indexType, int itemNumber, int level);
  TBlockLI(TSectionList* owner, const TBlockLI& source);
  ~TBlockLI() override;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  void ZeroAutoBottomMargin() override;

  // The marker text of an item number in a numbering style (decimal, letters, roman), "." included.
  static std::string MarkerText(uint8_t listStyle, int itemNumber);

  static constexpr uint8_t OrderedList = 1;
  static constexpr uint8_t UnorderedList = 2;
  static constexpr uint8_t DefinitionList = 3;
  static constexpr uint8_t NoList = 4;
  // margin-left of an item outside any list.
  static constexpr int LooseItemMargin = 16;

  // (The codes first, then the numbers: they fill the space after the block's last member.)
  uint8_t ListKind = NoList;
  uint8_t ListStyle = ListBlank;  // a ListStyleTypeKind
  int32_t ItemNumber = 0;
  int32_t FirstLineBaseline = 0;  // document Y of the first line's baseline; 0 until laid out
  // The marker's font, held by the box shape.
  const TSharedRef<TRunFont>& BulletFont() const { return BoxEdges.Shape->MarkerFont; }
  // The picture marker (list-style-image), none for most items.
  TImageObj* BulletImage() const { return ExtrasIfAny() ? ExtrasIfAny()->MarkerImage.get() : nullptr; }

 protected:
  // Adds the marker's rows; a picture marker is drawn wherever the item is painted.
  void FindPaintExtent() override;

 private:
  void PaintMarker(TCanvas& canvas, const TRect& clip, int x, int y);
};

// The box of the document body: it spans the whole width of the document's cell and paints no box
// of its own (the viewer paints the document background).
class TBodyBlock : public TBlock {
 public:
  const char* KindName() const override { return "TBodyBlock"; }
  TBodyBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell);
  TBodyBlock(TSectionList* owner, const TBodyBlock& source);

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // The body is always painted, hidden or not; its children get their X from the cell's left edge.
  void PaintExtent(int& top, int& bottom) const override { TSectionBase::PaintExtent(top, bottom); }

 protected:
  bool ChildInputs(const IndentManager* imgr, int left, int x, int cbx, int cby, int& childX, int& childCbx,
                   int& childCby) const override;
};

// The box around a horizontal rule: sizes the rule and aligns it left, centred or right.
class THRBlock : public TBlock {
 public:
  const char* KindName() const override { return "THRBlock"; }
  THRBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell);
  THRBlock(TSectionList* owner, const THRBlock& source);

  // The narrowest a rule of automatic width gets.
  static constexpr int MinRuleWidth = 15;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  int ResolveWidth(TCanvas& canvas, int availWidth, int availHeight, int autoCount) override;

  uint8_t RuleAlign = 2;       // 1 left, 2 centre, 3 right
  THorzLine* Rule = nullptr;  // the rule in the block's cell; not owned, none in a printing copy
};
