// The section contract every kind of section answers (TSectionBase), the cells that hold ordered
// sections (TCellBasic, TCell, TBlockCell) and the queue of floating images drawn after the text.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HtmlBase.h"
#include "engine/HtmlUtils.h"
#include "engine/IndentManager.h"
#include "engine/StyleTypes.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TSectionList;
class TCellBasic;
class TUrlTarget;
class TImageFormControlObj;
class TImageObj;
class TFontObj;

// A layout error of one section (a table with too many columns). The nearest cell that lays the
// section out shows the message and drops the section; the rest of the document is laid out.
class EProcessError : public Exception {
  using Exception::Exception;
};

// Origin of the containing box that a cell passes to its sections for absolutely positioned blocks.
constexpr int CellContainerX = 1000;
constexpr int CellContainerY = 1000;
// Start value of a block cell's DrawTop search (above any real Y).
constexpr int DrawTopStart = 990000;

// The abstract section. Coordinates are document pixels, Y growing downwards; a document position
// is an index into the document's text in which every image, panel and form control counts one
// character; a source position is an index into the HTML source.
class TSectionBase : public TIDObject {
 public:
  explicit TSectionBase(TSectionList* owner);
  // The copy made for printing: SectionHeight of the source, owned by the given root.
  TSectionBase(TSectionList* owner, const TSectionBase& source);
  TSectionBase(const TSectionBase&) = delete;
  TSectionBase& operator=(const TSectionBase&) = delete;
  ~TSectionBase() override = default;

  // Y of the section's content top.
  int TopY() override;
  // A new copy of the section for the given document root.
  virtual std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const;
  // Appends the part of the section inside the document's selection to the clip collector.
  virtual void CopySelection();
  // Lays the section out at X, Y; answers the height it takes in the flow. CBX, CBY: origin of the
  // containing box for absolutely positioned blocks; width: of the containing line; availHeight:
  // the viewer's window height; maxWidth receives the widest line; curs is the running document
  // position, recorded as StartCurs and advanced by the section's length.
  virtual int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight,
                     IndentManager& imgr, int& maxWidth, int& curs);
  // Paints where the section meets the clip rectangle (window coordinates, less the root's scroll
  // offset); X is the horizontal paint origin. Answers the Y below the section.
  virtual int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby);
  // The document rows, top to bottom inclusive, outside which PaintSection draws and changes
  // nothing but what PlaceUnpainted records: a paint whose rows miss them may leave the section
  // out. top > bottom: it never paints. Default: every row.
  virtual void PaintExtent(int& top, int& bottom) const;
  // The extent of a section that never paints, and whether an extent is that.
  static void NoPaintRows(int& top, int& bottom) {
    top = std::numeric_limits<int>::max();
    bottom = std::numeric_limits<int>::min();
  }
  static bool IsNoPaintRows(int top, int bottom) {
    return top == std::numeric_limits<int>::max() && bottom == std::numeric_limits<int>::min();
  }
  // What a paint that leaves the section out records as painting it would have: the X given to
  // each text section, which its hit tests read. Default: nothing.
  virtual void PlaceUnpainted(IndentManager& imgr, int x, int cbx, int cby) {}
  // Takes what the latest paint of the cell that holds the section handed it, when that paint
  // left it out: asked before the section's hit tests and before its next layout. Default: nothing.
  virtual void TakePlacement(const TCellBasic& cell) {}
  // True when a paint that leaves the section out must hand it its placement at once: what it
  // hands its children depends on more than what its layout keeps. Default: false.
  virtual bool PlacedAtOnce() const { return false; }
  // True when a link or an image form control lies at the point. The link, when given, is a new
  // object that the caller takes over; the form control is not the caller's.
  virtual bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl);
  // True when an image lies at the point; the inner X and Y are relative to its top-left corner.
  virtual bool ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside);
  // The document position at the point, or -1, with the caret X and the line's top and height;
  // onText is false when the point lies left of the line's first character.
  virtual int CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText);
  // Position of the next match at or after start, or -1.
  virtual int SearchText(int start, const std::string& pattern, bool matchCase);
  // Source position of the document position, or -1.
  virtual int ToSourcePos(int pos);
  // Document position of the source position (with lookBack the nearest at or before it, else the
  // nearest at or after it), or -1.
  virtual int FromSourcePos(int sourcePos, bool lookBack);
  // X and Y of the position's character; with no canvas X is the start of its line. True when the
  // position lies in the section.
  virtual bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y);
  // The character stored at the position and the section that holds it.
  virtual bool CharAt(int pos, char& ch, TSectionBase*& section);
  virtual void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth);
  // Whether WidthRange answers from now on what it answered last, whatever the layout pass: the
  // blocks around may then keep their measured range from one pass to the next.
  virtual bool WidthRangeFixed() const { return false; }
  // Adds the section (a block: its children) to the document's position list.
  virtual void RegisterPosition();
  // The section kind's own name, as the tree dump shows it.
  virtual const char* KindName() const { return "TSectionBase"; }
  // Appends the section's line of the tree dump (indented two blanks per depth):
  //   KIND top=T height=H pos=START-END
  // followed by what the kind adds (DumpDetails), then the lines of the sections it holds.
  virtual void Dump(std::string& out, int depth) const;
  // What the kind adds to its dump line, each item starting with a blank. Default: nothing.
  virtual void DumpDetails(std::string& out) const {}

  // What a cell asks of a section it is handed (AddSection). Text sections pack their per-character
  // source positions, and an ordinary text section that stayed empty, without CLEAR and without a
  // named anchor, is not kept: it first takes its font runs out of the document's link-font list.
  virtual void PackSourceIndex() {}
  virtual bool KeepWhenEmpty() const { return true; }
  virtual void UnlinkFonts() {}
  // What a cell asks of block boxes: whether the section is one, whether it is absolutely
  // positioned, and (ZeroLastBottomMargin) to zero a bottom margin that is the automatic paragraph
  // spacing, a list item doing the same inside its content cell.
  virtual bool IsBlockBox() const { return false; }
  virtual bool IsAbsolutelyPositioned() const { return false; }
  virtual void ZeroAutoBottomMargin() {}
  // Whether the section is or holds a positioned block (a table: in any of its cells).
  virtual bool HoldsPositionedBlock() const { return false; }

  TSectionList* OwnerList = nullptr;
  int SectionHeight = 0;  // height taken in the flow
  int DrawHeight = 0;     // height painting may cover below the section's top
  int StartCurs = 0;      // first document position
  int Len = 0;            // number of document positions
  int YValue = 0;         // Y of the content top
  int SectionBottom = 0;  // Y at which the following section starts
  int DrawTop = 0;        // highest Y painting may touch
  int DrawBot = 0;        // lowest Y (exclusive) painting may touch
  int StartY = 0;         // Y given to the latest LayOut
};

// Text as one line of the tree dump holds it: quotes, backslashes and control characters escaped,
// the bytes (cp1252) written as UTF-8.
std::string DumpQuoted(const std::string& text);

// A tag name as a cell keeps it: one copy of each distinct name, shared by the document's cells
// (Share), or a copy of its own when assigned. It reads as the std::string it holds.
class TTagName {
 public:
  TTagName& operator=(std::string_view name) {
    FName = name.empty() ? nullptr : TSharedRef<std::string>::Make(name);
    return *this;
  }
  void Share(TSharedRef<std::string> name) { FName = std::move(name); }
  const std::string& str() const { return FName ? *FName : Empty(); }
  operator const std::string&() const { return str(); }
  bool empty() const { return str().empty(); }
  friend bool operator==(const TTagName& a, std::string_view b) { return std::string_view(a.str()) == b; }

 private:
  static const std::string& Empty() {
    static const std::string none;
    return none;
  }
  TSharedRef<std::string> FName;
};

// An ordered list of sections, owned, laid out one under another.
class TCellBasic : public TFreeList<TSectionBase> {
 public:
  explicit TCellBasic(TSectionList* owner);
  // Copies OwnersTag and every section (through its class's Clone) for the given root.
  TCellBasic(TSectionList* owner, const TCellBasic& source);
  ~TCellBasic() override;

  // Frees the sections, and those dropped by layout errors.
  void Clear() override;

  // Takes over the section, or frees it when it is an empty text section not worth keeping.
  void AddSection(std::unique_ptr<TSectionBase> section);
  // Zeroes the automatic bottom margin of the last in-flow block box.
  void ZeroLastBottomMargin();

  // Lays the sections out from Y; answers the total height. A section whose layout raises
  // EProcessError is reported and dropped, and layout goes on with the next.
  virtual int LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs);
  // The largest minimum and the largest maximum width over the sections.
  virtual void WidthRangeAll(TCanvas& canvas, int& minWidth, int& maxWidth);
  // Paints every section; answers the Y below the last one, or Y when the cell is empty.
  virtual int PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby);
  virtual bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl);

  // Paints the sections of order (the cell's own, or a block's painting order of them) that meet
  // the clip's rows, and always the last, whose answer it gives (y for none). Those left out take
  // what the paint hands them when they are asked (TakePlacement), or at once (PlaceUnpainted)
  // where floats decide the X of a table block; nothing when the paint hands what the latest did.
  int PaintSections(const TList<TSectionBase>& order, TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x,
                    int y, int cbx, int cby);
  // LayOutAll for a cell whose own edges bound its content (the root, table cells): IMgr cleared
  // and set to the width, the floats' bottom counted in the height.
  int LayOutWithinEdges(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs);
  // Makes the band index of a long order anew from the extents its sections have now. A block
  // calls it at the end of its layout, while those sections are still in the processor's caches,
  // so that the first paint after a layout does not walk the whole cell through main memory.
  void IndexBands(const TList<TSectionBase>& order) {
    if (order.Count() >= IndexedOrder) IndexBandsAnew(order);
  }
  // PlaceUnpainted for every section of order, remembered as this cell's latest paint.
  void PlaceSections(const TList<TSectionBase>& order, IndentManager& imgr, int x, int cbx, int cby);

  bool ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside);
  int CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText);
  int SearchText(int start, const std::string& pattern, bool matchCase);
  int ToSourcePos(int pos);
  int FromSourcePos(int sourcePos, bool lookBack);
  bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y);
  bool CharAt(int pos, char& ch, TSectionBase*& section);
  bool HoldsPositionedBlock() const;
  void RegisterPosition();
  void CopySelection();
  // The dump lines of every section, at the depth.
  void Dump(std::string& out, int depth) const;

  // What one kind of cell keeps only where it needs it (a table cell's background picture): held
  // with the cell's rare parts, made on first use.
  struct TRarePart {
    virtual ~TRarePart() = default;
  };
  TRarePart* RarePart() const { return FRare ? FRare->Part.get() : nullptr; }
  // Takes the part over; nullptr drops it.
  void SetRarePart(std::unique_ptr<TRarePart> part);

  // The members are in an order that leaves no gaps, and the last ints end the cell four bytes
  // short of a word, which a table cell's contents and the members of a block fill.
  TSectionList* OwnerList = nullptr;
  IndentManager* IMgr = nullptr;  // a TCell's own; a TBlockCell's is its block's
  TTagName OwnersTag;  // tag of the element whose box holds the content; empty for the root

 private:
  // What few cells need, made on first use (RareParts, below).
  struct RareParts;
  std::unique_ptr<RareParts> FRare;

 public:
  // What the latest paint of the cell handed its sections: X, container origin and the indent
  // manager's left offset.
  struct PlaceKey {
    int X = 0;
    int Cbx = 0;
    int Cby = 0;
    int Left = 0;
    bool operator==(const PlaceKey&) const = default;
  };
  PlaceKey Placed;
  // When Placed last changed (the root's count, 0 for never); a block whose content cell holds an
  // older one was left out by that paint and takes its placement from this cell. A stamp above the
  // root's PassStamp was given in the current layout pass.
  unsigned PlacedStamp : 31 = 0;
  // Whether the indent manager held floats at that paint.
  unsigned PlacedFloats : 1 = 0;
  int StartCurs = 0;
  int Len = 0;

 private:
  // Records the paint's inputs; true when they differ from the latest, or the latest was in an
  // earlier layout pass.
  bool NewPlacement(const PlaceKey& key, bool floats);
  // For a long order: from the latest layout, the lowest top of the extents from each section
  // on and the highest bottom up to it, so that a paint goes straight to the sections of its rows.
  struct BandIndex {
    int Pass = 0;
    const TList<TSectionBase>* Order = nullptr;
    int Count = 0;
    std::vector<int> TopsFrom;
    std::vector<int> BottomsTo;
    std::vector<int> AtOnce;  // the sections that are PlacedAtOnce
  };
  static constexpr int IndexedOrder = 32;
  const BandIndex& Bands(const TList<TSectionBase>& order, int pass);
  void IndexBandsAnew(const TList<TSectionBase>& order);
  void FreeDropped();
  // What few cells need, made on first use: the band index of a long order, the sections
  // dropped by a layout error, and the part of a kind of cell. Other lists of the document may
  // still refer to what the dropped sections hold (link runs, images, panels, anchors), so they
  // live on, out of the flow, until the cell is cleared with the rest of the document.
  struct RareParts {
    BandIndex Bands;
    std::vector<std::unique_ptr<TSectionBase>> Dropped;
    std::unique_ptr<TRarePart> Part;
  };
  RareParts& Rare();
};

// A cell with its own indent manager: the document root and every table cell.
class TCell : public TCellBasic {
 public:
  explicit TCell(TSectionList* owner);
  TCell(TSectionList* owner, const TCell& source);
  ~TCell() override;

  int LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) override;
  int PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) override;

  int CellTop = 0;  // document Y at which the cell was last painted
  int YValue = 0;   // the Y the cell was last laid out at

 private:
  IndentManager FIndents;
};

// The children of a block box, laid out inside the block's indent manager.
class TBlockCell : public TCellBasic {
 public:
  using TCellBasic::TCellBasic;

  // What LayOutBlockCell found of the children; the block reads it at once, so the cell keeps none
  // of it.
  struct Extent {
    int Height = 0;        // sum of the children's heights
    int InFlowBottom = 0;  // lowest bottom of the in-flow children
    int DrawBot = 0;       // lowest Y (exclusive) they may paint
  };
  // Lays the children out from X, Y; no layout error is caught here.
  Extent LayOutBlockCell(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight,
                         int& maxWidth, int& curs);
  // Highest Y the children may paint, DrawTopStart for none: worked out when asked, since no
  // layout reads it.
  int DrawTop() const;
};

// A floating image met while painting text, drawn after it.
struct TImageRec {
  TImageObj* Image = nullptr;
  TCanvas* Canvas = nullptr;
  int X = 0;
  int Y = 0;
  int YBaseLine = 0;
  TFontObj* FontObj = nullptr;
};

class TDrawList : public TFreeList<TImageRec> {
 public:
  void QueueImage(TImageObj* image, TCanvas& canvas, int x, int y, int yBaseLine, TFontObj* fontObj);
  // Draws every queued image in the order queued.
  void PaintQueuedImages();
};

// Images and panels placed in text.
#include "engine/ImageObjects.h"

// The document root completes this header: whoever reaches the root through the sections gets it.
#include "engine/SectionList.h"
