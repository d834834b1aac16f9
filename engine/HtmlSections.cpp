// The section base's default answers and the cells: ordered sections laid out one under another,
// painted, and asked in order for links, objects, carets, text, positions and widths.
#include "engine/HtmlSections.h"

#include "platform/Charset.h"

#include <algorithm>
#include <limits>

// ---- TSectionBase ---------------------------------------------------------------------------

TSectionBase::TSectionBase(TSectionList* owner) : OwnerList(owner) {}

// Only the height is carried over. Positions, Len and the draw bounds keep their zero defaults
// until the copy is laid out for its own root.
TSectionBase::TSectionBase(TSectionList* owner, const TSectionBase& source)
    : OwnerList(owner), SectionHeight(source.SectionHeight) {}

int TSectionBase::TopY() { return YValue; }

std::unique_ptr<TSectionBase> TSectionBase::Clone(TSectionList* owner) const {
  return std::make_unique<TSectionBase>(owner, *this);
}

void TSectionBase::CopySelection() {}

// Sections of a fixed height (page breaks) take their height and no document positions.
int TSectionBase::LayOut(TCanvas&, int, int y, int, int, int, int, IndentManager& imgr, int& maxWidth,
                         int& curs) {
  // The running position is recorded but not advanced, and Len is left alone, so the next section
  // starts at the same document position.
  StartCurs = curs;
  DrawHeight = SectionHeight;
  maxWidth = imgr.Width;
  YValue = y;
  DrawTop = y;
  StartY = y;
  // The 0LL makes the sum 64-bit, so a very large Y plus the height cannot overflow an int before
  // Saturate narrows it.
  SectionBottom = Saturate(0LL + y + SectionHeight);
  DrawBot = Saturate(0LL + y + DrawHeight);
  return SectionHeight;
}

// Draws nothing and answers the bottom worked out from the latest layout, so LayOut must have set
// StartY first.
int TSectionBase::PaintSection(TCanvas&, const TRect&, IndentManager&, int, int, int) {
  return Saturate(0LL + StartY + SectionHeight);
}

// A kind that keeps this default also widens the band index: its bottom raises BottomsTo for
// itself and all later sections, and its top lowers TopsFrom for itself and all earlier ones, so
// it stays inside the range that a paint asks.
void TSectionBase::PaintExtent(int& top, int& bottom) const {
  top = std::numeric_limits<int>::min();
  bottom = std::numeric_limits<int>::max();
}

bool TSectionBase::LinkAt(TCanvas&, int, int, TUrlTarget*&, TImageFormControlObj*&) { return false; }

bool TSectionBase::ObjectAt(int, int, TImageObj*&, int&, int&) { return false; }

int TSectionBase::CaretAt(TCanvas&, int, int, int&, int&, int&, bool&) { return -1; }

int TSectionBase::SearchText(int, const std::string&, bool) { return -1; }

int TSectionBase::ToSourcePos(int) { return -1; }

int TSectionBase::FromSourcePos(int, bool) { return -1; }

bool TSectionBase::CaretToPoint(TCanvas*, int, int&, int&) { return false; }

bool TSectionBase::CharAt(int, char&, TSectionBase*&) { return false; }

// Zeros add nothing to a cell's range, since WidthRangeAll takes maxima that start from zero.
void TSectionBase::WidthRange(TCanvas&, int& minWidth, int& maxWidth) {
  minWidth = 0;
  maxWidth = 0;
}

// The position list receives the bare pointer. That is why a cell that drops a section has to call
// ForgetPositions for it.
void TSectionBase::RegisterPosition() {
  if (OwnerList != nullptr) OwnerList->PositionList.Add(this);
}

// ---- TCellBasic -----------------------------------------------------------------------------

TCellBasic::TCellBasic(TSectionList* owner) : OwnerList(owner) {}

TCellBasic::TCellBasic(TSectionList* owner, const TCellBasic& source)
    : OwnerList(owner), OwnersTag(source.OwnersTag) {
  // Each copy goes through AddSection like a freshly parsed section, so it is packed, tested for
  // being empty and given the new root. The source's indent manager and placement are not copied;
  // the derived cell sets IMgr itself.
  for (TSectionBase* section : source) AddSection(section->Clone(owner));
}

TCellBasic::~TCellBasic() { FreeDropped(); }

// Only the dropped sections are freed. The rest of the rare parts stays, so Clear does not lose a
// part set with SetRarePart.
void TCellBasic::FreeDropped() {
  if (FRare) FRare->Dropped.clear();
}

void TCellBasic::SetRarePart(std::unique_ptr<TRarePart> part) {
  // Passing nullptr to a cell without rare parts does nothing, so clearing a part that was never
  // set allocates nothing.
  if (part || FRare) Rare().Part = std::move(part);
}

TCellBasic::RareParts& TCellBasic::Rare() {
  if (!FRare) FRare = std::make_unique<RareParts>();
  return *FRare;
}

void TCellBasic::Clear() {
  FreeDropped();
  TFreeList<TSectionBase>::Clear();
}

// Ownership passes to the list only when the section is kept. A caller must not hold on to a raw
// pointer to an empty section, because it may be freed before this returns.
void TCellBasic::AddSection(std::unique_ptr<TSectionBase> section) {
  if (!section) return;
  section->PackSourceIndex();
  if (section->Len == 0 && !section->KeepWhenEmpty()) {
    // The font runs must leave the link-font list before the section is destroyed on return, or
    // that list would be left with pointers into freed memory.
    section->UnlinkFonts();
    return;  // freed here
  }
  section->OwnerList = OwnerList;
  // Add comes before release so that the unique_ptr still frees the section if growing the list
  // throws.
  Add(section.get());
  section.release();
}

// Searches from the end and changes at most one section. Text and absolutely positioned blocks are
// passed over: with block A, a text section and an absolute block B, it is A whose margin is
// zeroed.
void TCellBasic::ZeroLastBottomMargin() {
  for (int i = Count() - 1; i >= 0; --i) {
    TSectionBase* section = Items(i);
    if (!section->IsBlockBox() || section->IsAbsolutelyPositioned()) continue;
    section->ZeroAutoBottomMargin();
    return;
  }
}

int TCellBasic::LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) {
  if (IMgr == nullptr) throw EInvalidOperation("Cell has no indent manager");
  StartCurs = curs;
  // The sum is kept in 64 bits and narrowed only when used, so many tall sections cannot overflow
  // it.
  long long total = 0;
  maxWidth = 0;
  int i = 0;
  while (i < Count()) {
    TSectionBase* section = Items(i);
    // What the section may leave behind when its layout fails part way.
    const int savedCurs = curs;
    const TIndentOwner savedOwner = IMgr->CurrentOwner;
    const int leftCount = IMgr->LeftIndents.Count();
    const int rightCount = IMgr->RightIndents.Count();
    int sectionMax = 0;
    // What the latest paint handed the section is taken before its layout changes what it keeps.
    section->TakePlacement(*this);
    try {
      // When this throws, total has not changed, so the next section takes the failed one's Y.
      // With y = 100 and sections of height 20, failing, and 30, the layouts start at 100, 120 and
      // 120, and the cell answers 50.
      total += section->LayOut(canvas, 0, Saturate(y + total), CellContainerX, CellContainerY, width,
                               availHeight, *IMgr, sectionMax, curs);
    } catch (const EProcessError& error) {
      // The failed section is dropped from the flow; its position, indents and owner are undone
      // so that the sections after it lay out as if it had never been there.
      curs = savedCurs;
      IMgr->CurrentOwner = savedOwner;
      IMgr->TrimIndents(leftCount, rightCount);
      // Takes the section out of the list without freeing it, as Dropped becomes its owner on the
      // next line.
      Delete(i);
      Rare().Dropped.emplace_back(section);
      if (OwnerList != nullptr) {
        OwnerList->ForgetPositions(*section);
        OwnerList->Host().ShowErrorBox(error.Message());
      }
      // The index is not advanced, because the section after the dropped one has moved into slot
      // i.
      continue;
    }
    maxWidth = MaxOfTwo(maxWidth, sectionMax);
    ++i;
  }
  // Covers the positions of the kept sections only, since a failed section's advance of curs was
  // undone. CharAt relies on this range.
  Len = curs - StartCurs;
  return Saturate(total);
}

// Sections stand one under another, so their widths are compared and not added: ranges of 40 to
// 200 and 70 to 120 give 70 to 200.
void TCellBasic::WidthRangeAll(TCanvas& canvas, int& minWidth, int& maxWidth) {
  minWidth = 0;
  maxWidth = 0;
  for (TSectionBase* section : *this) {
    int sectionMin = 0;
    int sectionMax = 0;
    section->WidthRange(canvas, sectionMin, sectionMax);
    minWidth = MaxOfTwo(minWidth, sectionMin);
    maxWidth = MaxOfTwo(maxWidth, sectionMax);
  }
}

int TCellBasic::PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) {
  if (IMgr == nullptr) return y;
  return PaintSections(*this, canvas, clip, *IMgr, x, y, cbx, cby);
}

int TCellBasic::PaintSections(const TList<TSectionBase>& order, TCanvas& canvas, const TRect& clip,
                              IndentManager& imgr, int x, int y, int cbx, int cby) {
  int result = y;
  TSectionList* root = OwnerList;
  const bool floats = !imgr.LeftIndents.Empty();
  // Asked before the full-paint branch below, so that a paint of every section is also recorded as
  // the latest placement.
  const bool changed = NewPlacement(PlaceKey{x, cbx, cby, imgr.LeftOffset}, floats);
  // A printed page lowers its bottom as it goes; it paints every section, as it always has.
  if (root == nullptr || root->Printing || root->PaintEverySection || root->LayoutPass <= 0) {
    for (TSectionBase* section : order) result = section->PaintSection(canvas, clip, imgr, x, cbx, cby);
    return result;
  }
  // Where floats narrow the cell, a table block's X depends on them: a paint with new inputs
  // then hands them to every block it leaves out at once.
  const bool placeNow = changed && floats;
  auto placeLeftOut = [&](TSectionBase* section) {
    // A section left out here for which neither case holds gets nothing now; it fetches its
    // placement later through TakePlacement, guided by the cell's stamp.
    if (placeNow || (changed && section->PlacedAtOnce())) section->PlaceUnpainted(imgr, x, cbx, cby);
  };
  // The clip is in window coordinates and the extents in document rows. A clip from 0 to 600 with
  // YOff 1000 asks for rows 1000 to 1600.
  const long long rowsTop = 0LL + clip.Top + root->YOff;
  const long long rowsBottom = 0LL + clip.Bottom + root->YOff;
  const int last = order.Count() - 1;
  // The index is passed over when placeNow is set, because then each section left out has to be
  // visited anyway.
  if (!placeNow && order.Count() >= IndexedOrder) {
    // Only the sections between the first that may reach the rows and the last that may start
    // above their end are asked, and the last section.
    const BandIndex& bands = Bands(order, root->LayoutPass);
    // Binary search works because both arrays never decrease. Shortened to four sections with
    // extents 0-100, 100-150, 50-400 and 400-500, BottomsTo is 100, 150, 400, 500 and TopsFrom is
    // 0, 50, 50, 400. Rows 200 to 300 then give first = 2 and end = 3, so only section 2 is tested
    // before the last is painted.
    const auto from = std::lower_bound(bands.BottomsTo.begin(), bands.BottomsTo.end(), rowsTop,
                                       [](int bottom, long long rows) { return bottom < rows; });
    const auto to = std::lower_bound(bands.TopsFrom.begin(), bands.TopsFrom.end(), rowsBottom,
                                     [](int top, long long rows) { return top < rows; });
    const int first = static_cast<int>(from - bands.BottomsTo.begin());
    // Capped at last so that the final section is not painted twice: the return below always
    // paints it.
    const int end = std::min(static_cast<int>(to - bands.TopsFrom.begin()), last);
    // Placing a section that is painted as well records nothing new.
    if (changed)
      for (int i : bands.AtOnce) order.Items(i)->PlaceUnpainted(imgr, x, cbx, cby);
    for (int i = first; i < end; ++i) {
      TSectionBase* section = order.Items(i);
      int top = 0;
      int bottom = 0;
      section->PaintExtent(top, bottom);
      // The test is still needed inside the range, since the running bounds only bracket it and a
      // section between may lie wholly outside the rows. The extent's bottom is inclusive, the end
      // of the rows exclusive.
      if (bottom >= rowsTop && top < rowsBottom) section->PaintSection(canvas, clip, imgr, x, cbx, cby);
    }
    return order.Items(last)->PaintSection(canvas, clip, imgr, x, cbx, cby);
  }
  int i = 0;
  for (TSectionBase* section : order) {
    int top = 0;
    int bottom = 0;
    section->PaintExtent(top, bottom);
    // The last section is painted even when it is out of sight, because its answer is the Y below
    // the cell.
    if (i == last || (bottom >= rowsTop && top < rowsBottom))
      result = section->PaintSection(canvas, clip, imgr, x, cbx, cby);
    else
      placeLeftOut(section);
    ++i;
  }
  return result;
}

// Equal inputs count as old only if stamped within the current pass. With PassStamp 7 and
// PlacedStamp 9 the same key answers false; once a new pass has raised PassStamp to 12 it answers
// true, and the sections are handed their placement again. Without a root the answer is always
// true.
bool TCellBasic::NewPlacement(const PlaceKey& key, bool floats) {
  if (OwnerList != nullptr && PlacedStamp > OwnerList->PassStamp && key == Placed && PlacedFloats == floats)
    return false;
  Placed = key;
  PlacedFloats = floats;
  // Stamped before the sections are painted, so that the cells they paint get later stamps.
  if (OwnerList != nullptr) PlacedStamp = ++OwnerList->PlaceStamps;
  return true;
}

const TCellBasic::BandIndex& TCellBasic::Bands(const TList<TSectionBase>& order, int pass) {
  BandIndex& bands = Rare().Bands;
  // The key does not notice extents that change within one pass, so a repeated layout must go
  // through IndexBandsAnew. Both callers pass a positive pass number, so a fresh index, whose Pass
  // is 0, never matches.
  if (bands.Pass == pass && bands.Order == &order && bands.Count == order.Count()) return bands;
  const size_t count = static_cast<size_t>(order.Count());
  bands.TopsFrom.assign(count, 0);
  bands.BottomsTo.assign(count, 0);
  bands.AtOnce.clear();
  int highest = std::numeric_limits<int>::min();
  for (size_t i = 0; i < count; ++i) {
    int top = 0;
    int bottom = 0;
    const TSectionBase* section = order.Items(static_cast<int>(i));
    section->PaintExtent(top, bottom);
    if (section->PlacedAtOnce()) bands.AtOnce.push_back(static_cast<int>(i));
    bands.TopsFrom[i] = top;
    // A section that never paints has the lowest int as its bottom and the highest as its top, so
    // it moves neither running bound.
    highest = std::max(highest, bottom);
    bands.BottomsTo[i] = highest;
  }
  // Runs backwards so that each entry takes the lowest top from its own section to the end. The
  // test before the decrement stops after i = 1, and for zero or one section the body never runs.
  for (size_t i = count; i-- > 1;) bands.TopsFrom[i - 1] = std::min(bands.TopsFrom[i - 1], bands.TopsFrom[i]);
  bands.Pass = pass;
  bands.Order = &order;
  bands.Count = order.Count();
  return bands;
}

void TCellBasic::IndexBandsAnew(const TList<TSectionBase>& order) {
  const TSectionList* root = OwnerList;
  // These are the cases in which PaintSections paints every section and never reads the index, so
  // building it would be wasted work.
  if (root == nullptr || root->Printing || root->PaintEverySection || root->LayoutPass <= 0)
    return;
  // A cell laid out again within one pass (a trial layout) is indexed again.
  Rare().Bands.Pass = 0;
  Bands(order, root->LayoutPass);
}

// Paints nothing, but stamps the cell as a paint would. It must therefore hand the placement to
// every section, or later calls with the same inputs would skip those missed.
void TCellBasic::PlaceSections(const TList<TSectionBase>& order, IndentManager& imgr, int x, int cbx, int cby) {
  if (!NewPlacement(PlaceKey{x, cbx, cby, imgr.LeftOffset}, !imgr.LeftIndents.Empty()))
    return;  // the sections hold what this hands them already
  for (TSectionBase* section : order) section->PlaceUnpainted(imgr, x, cbx, cby);
}

namespace {

// Half-open: a section drawn from 100 to 120 holds 119 but not 120, so a shared edge belongs to
// the section below.
bool InDrawRange(const TSectionBase* section, int y) { return section->DrawTop <= y && y < section->DrawBot; }

}  // namespace

// Draw ranges may overlap, so a section that answers false does not end the search. The first to
// answer true in list order wins.
bool TCellBasic::LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) {
  link = nullptr;
  formControl = nullptr;
  for (TSectionBase* section : *this)
    if (InDrawRange(section, y) && section->LinkAt(canvas, x, y, link, formControl)) return true;
  return false;
}

// xInside and yInside are not reset here, so they should be read only when the answer is true.
bool TCellBasic::ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) {
  object = nullptr;
  for (TSectionBase* section : *this)
    if (InDrawRange(section, y) && section->ObjectAt(x, y, object, xInside, yInside)) return true;
  return false;
}

int TCellBasic::CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) {
  for (TSectionBase* section : *this) {
    if (!InDrawRange(section, y)) continue;
    // A section scrolled out of view may not have been told its current X by the latest paint, and
    // its hit test would then measure from an old one.
    section->TakePlacement(*this);
    int pos = section->CaretAt(canvas, x, y, caretX, lineTop, lineHeight, onText);
    if (pos >= 0) return pos;
  }
  return -1;
}

// Every section gets the same start, so those lying before it must answer -1 themselves. The first
// hit is the nearest match because list order follows document positions.
int TCellBasic::SearchText(int start, const std::string& pattern, bool matchCase) {
  for (TSectionBase* section : *this) {
    int pos = section->SearchText(start, pattern, matchCase);
    if (pos >= 0) return pos;
  }
  return -1;
}

int TCellBasic::ToSourcePos(int pos) {
  for (TSectionBase* section : *this) {
    int result = section->ToSourcePos(pos);
    if (result >= 0) return result;
  }
  return -1;
}

int TCellBasic::FromSourcePos(int sourcePos, bool lookBack) {
  if (lookBack) {
    // Going backwards makes the first answer come from the latest section that has a position at
    // or before the source position; going forwards would stop at the earliest.
    for (int i = Count() - 1; i >= 0; --i) {
      int result = Items(i)->FromSourcePos(sourcePos, lookBack);
      if (result >= 0) return result;
    }
  } else {
    for (TSectionBase* section : *this) {
      int result = section->FromSourcePos(sourcePos, lookBack);
      if (result >= 0) return result;
    }
  }
  return -1;
}

bool TCellBasic::CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) {
  for (TSectionBase* section : *this)
    if (section->CaretToPoint(canvas, pos, x, y)) return true;
  return false;
}

bool TCellBasic::CharAt(int pos, char& ch, TSectionBase*& section) {
  // The end position is included: the character one past the last still asks the sections.
  if (pos < StartCurs || pos > StartCurs + Len) return false;
  for (TSectionBase* s : *this)
    if (s->CharAt(pos, ch, section)) return true;
  return false;
}

bool TCellBasic::HoldsPositionedBlock() const {
  return std::any_of(begin(), end(), [](const TSectionBase* section) { return section->HoldsPositionedBlock(); });
}

void TCellBasic::RegisterPosition() {
  for (TSectionBase* section : *this) section->RegisterPosition();
}

void TCellBasic::CopySelection() {
  // An empty or reversed selection copies nothing.
  if (OwnerList == nullptr || OwnerList->SelB >= OwnerList->SelE) return;
  for (TSectionBase* section : *this) {
    // The selection's end is exclusive. For a selection of 10 to 20, a section at 0 with Len 10 is
    // skipped, one at 10 is copied, and one at 20 ends the loop, which is sound because StartCurs
    // never falls along the list.
    if (section->StartCurs + section->Len <= OwnerList->SelB) continue;
    if (section->StartCurs >= OwnerList->SelE) break;
    section->CopySelection();
  }
}

// ---- TCell ----------------------------------------------------------------------------------

TCell::TCell(TSectionList* owner) : TCellBasic(owner) {
  IMgr = &FIndents;
}

TCell::TCell(TSectionList* owner, const TCell& source)
    : TCellBasic(owner, source) {
  // The copy must point at its own manager. The base copy leaves IMgr null, and sharing the
  // source's would mix the floats of two documents.
  IMgr = &FIndents;
}

TCell::~TCell() = default;

// IMgr must be set, since it is used at once without a test. The edges run from 0 to width here;
// painting later moves them to the real X.
int TCellBasic::LayOutWithinEdges(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) {
  IMgr->Clear();
  IMgr->ResetEdges(0, width);
  IMgr->Width = width;
  const TIndentOwner savedOwner = IMgr->CurrentOwner;
  IMgr->CurrentOwner = this;
  IMgr->SetCellEdges(this, y, width);
  // The qualified name avoids virtual dispatch: TCell::LayOutAll calls this method, so a virtual
  // call would come back here without end.
  const int height = TCellBasic::LayOutAll(canvas, y, width, availHeight, maxWidth, curs);
  IMgr->SetCellEdges(nullptr, 0, 0);
  const int floatBottom = IMgr->LowestFloatBottom();
  IMgr->CurrentOwner = savedOwner;
  // A float may hang below the flow. With y = 100, a flow height of 50 and a float ending at 180,
  // the cell is 80 high.
  return MaxOfTwo(height, Saturate(0LL + floatBottom - y));
}

int TCell::LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) {
  YValue = y;
  return LayOutWithinEdges(canvas, y, width, availHeight, maxWidth, curs);
}

int TCell::PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) {
  // Layout left the edges at 0 and width, so they are moved to the paint origin before any section
  // reads them: x = 20 and a width of 300 give 20 and 320.
  IMgr->ResetEdges(x, Saturate(0LL + x + IMgr->Width));
  IMgr->ClipWidth = clipWidth;
  CellTop = y;
  return TCellBasic::PaintAll(canvas, clip, clipWidth, x, y, cbx, cby);
}

// ---- TBlockCell -----------------------------------------------------------------------------

TBlockCell::Extent TBlockCell::LayOutBlockCell(TCanvas& canvas, int x, int y, int cbx, int cby, int width,
                                               int availHeight, int& maxWidth, int& curs) {
  if (IMgr == nullptr) throw EInvalidOperation("Cell has no indent manager");
  StartCurs = curs;
  long long total = 0;
  maxWidth = 0;
  // Kept in locals while the children are laid out, which the compiler may hold in registers.
  int inFlowBottom = 0;
  int drawBot = 0;
  for (TSectionBase* child : *this) {
    int childMax = 0;
    child->TakePlacement(*this);
    // A layout error here leaves the method at once and reaches the nearest LayOutAll above, which
    // drops the whole section containing this block and not just the child.
    total += child->LayOut(canvas, x, Saturate(y + total), cbx, cby, width, availHeight, *IMgr, childMax, curs);
    maxWidth = MaxOfTwo(maxWidth, childMax);
    // An absolutely positioned child does not extend the in-flow bottom, but its DrawBot still
    // counts below, so the block's draw range covers it. Both maxima start at 0, so bottoms above
    // the document's top count as 0.
    if (!child->IsAbsolutelyPositioned()) inFlowBottom = MaxOfTwo(inFlowBottom, child->SectionBottom);
    drawBot = MaxOfTwo(drawBot, child->DrawBot);
  }
  Len = curs - StartCurs;
  return Extent{Saturate(total), inFlowBottom, drawBot};
}

int TBlockCell::DrawTop() const {
  int top = DrawTopStart;
  for (const TSectionBase* child : *this) top = MinOfTwo(top, child->DrawTop);
  return top;
}

// ---- TDrawList ------------------------------------------------------------------------------

void TDrawList::QueueImage(TImageObj* image, TCanvas& canvas, int x, int y, int yBaseLine, TFontObj* fontObj) {
  // The record is owned by the list, but the image, canvas and font are only pointed at and must
  // outlive PaintQueuedImages.
  auto rec = std::make_unique<TImageRec>();
  rec->Image = image;
  rec->Canvas = &canvas;
  rec->X = x;
  rec->Y = y;
  rec->YBaseLine = yBaseLine;
  rec->FontObj = fontObj;
  Add(rec.get());
  rec.release();
}

// The records stay in the list after drawing, so a second call without clearing it draws the
// images again.
void TDrawList::PaintQueuedImages() {
  for (TImageRec* rec : *this)
    if (rec->Image != nullptr) rec->Image->PaintImage(*rec->Canvas, rec->X, rec->Y, rec->YBaseLine, rec->FontObj);
}

// ---- The tree dump ---------------------------------------------------------------------------

std::string DumpQuoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed. Without the cast, bytes from 128 up would compare below 32 and be
    // escaped as control characters. Byte 10 becomes \x0A, from 10 >> 4 = 0 and 10 & 15 = 10.
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u == 127) {
      static const char Hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += Hex[u >> 4];
      out += Hex[u & 15];
    } else {
      out += c;
    }
  }
  // Converted only after escaping, so the escape test sees single bytes; the escapes themselves
  // are plain ASCII.
  return BytesToUtf8(out, ANSI_CHARSET);
}

void TSectionBase::Dump(std::string& out, int depth) const {
  // The depth must not be negative, as the cast would turn it into an enormous count.
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += KindName();
  out += " top=" + std::to_string(StartY) + " height=" + std::to_string(SectionHeight) +
         " pos=" + std::to_string(StartCurs) + "-" + std::to_string(StartCurs + Len);
  DumpDetails(out);
  out += '\n';
}

void TCellBasic::Dump(std::string& out, int depth) const {
  // The cell writes no line of its own, so its sections appear at the depth the caller chose.
  for (const TSectionBase* section : *this) section->Dump(out, depth);
}
