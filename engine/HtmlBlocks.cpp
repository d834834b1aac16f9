// Block boxes: creation with margin collapsing, width resolution, layout around floats, positioned
// boxes, stacking order and painting; list items with their markers, the body block and rule blocks.
#include "engine/HtmlBlocks.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "engine/BitmapDrawing.h"
#include "engine/HorzLine.h"
#include "engine/SectionList.h"
#include "platform/SysUtils.h"

namespace {

using P = PropertyIndex;

// Expects one of the alignment kinds; kinds other than left and right, AlignNone among them, are
// not floats. The whole layout branches on this answer: a float takes no height in the flow and is
// placed by the indent manager.
bool Floats(uint8_t kind) { return kind == AlignLeft || kind == AlignRight; }

// Narrows a 64-bit sum to int at the limits instead of wrapping. The sums passed in start with
// 0LL, or already hold a long long, so that the addition itself is done in 64 bits; a plain int
// sum would overflow before it got here.
int Sat(long long v) { return Saturate(v); }

// Fills the part of r inside the clip rectangle with a plain colour.
void FillClipped(TCanvas& canvas, const TRect& r, const TRect& clip, TColor color) {
  TRect part;
  if (!IntersectRect(part, r, clip)) return;
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(color);
  canvas.FillRect(part);
}

// Roman numeral of 1 .. 3999.
std::string RomanNumeral(int n, bool upper) {
  // The subtractive pairs stand in the table next to the plain values, so taking the largest value
  // that fits is enough: 1994 gives m, cm, xc, iv. The two tables must keep the same order and
  // length. A number below 1 yields an empty string, which MarkerText treats as having no numeral.
  static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
  static const char* const lower[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
  std::string s;
  for (int i = 0; i < 13; ++i)
    while (n >= values[i]) {
      s += lower[i];
      n -= values[i];
    }
  return upper ? AnsiUpperCase(s) : s;
}

// Letters of a positive number: a .. z, aa, ab .. zz, aaa ...
std::string AlphaNumeral(int n, bool upper) {
  std::string s;
  long long v = n;
  while (v > 0) {
    // There is no letter for zero, so each digit runs from 1 to 26 and one is taken off before
    // dividing. For 28: 27 gives b and leaves 1, then 0 gives a and leaves 0, so the result is ab.
    --v;
    s.insert(s.begin(), static_cast<char>((upper ? 'A' : 'a') + v % 26));
    v /= 26;
  }
  return s;
}

}  // namespace

// ---- TBlock: creation ---------------------------------------------------------------------

TBlock::TBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell)
    : TBlock(owner, props, parentCell, DefaultCreate) {}

// The box values come first, then float, clear and position, and margin collapsing last because it
// reads all of these. Collapsing looks at the last section of parentCell and may change that
// section's bottom margin, so this block must not be in the cell yet.
TBlock::TBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell, unsigned options)
    : TSectionBase(owner), ContentCell(owner) {
  if (owner != nullptr)
    ContentCell->OwnersTag.Share(owner->TagNames.Intern(props.Tag));
  else
    ContentCell->OwnersTag = props.Tag;
  TBoxPropsPool* pool = owner != nullptr ? &owner->BoxPropsPool : nullptr;
  TSharedRef<TRunFont> markerFont;
  // Only list items carry a font for their marker; for other blocks the reference stays empty, and
  // it is part of the key under which box shapes are shared.
  if (options & ListItemCreate)
    markerFont = owner != nullptr ? owner->RunFonts.Intern(props.Font()) : TSharedRef<TRunFont>::Make(props.Font());
  HasBorder = props.HasVisibleBorder();
  const PropValue& borderColor = props.Props[P::BorderColor];
  const PropValue& color = props.Props[P::Color];
  if (HasBorder && (!borderColor.IsInteger() || borderColor.AsInteger() == clNone) && color.IsInteger() &&
      color.AsInteger() != clNone) {
    // A border without a colour of its own is drawn in the element's color.
    ::BoxProps values;
    // The border colour is set in a copy of the values, because the pooled ones may belong to
    // several blocks.
    props.CopyBoxProps(values);
    values[BorderColorE] = PropValue(color.AsInteger());
    ShareBox(ShareBoxProps(pool, values), props.EmSize, props.ExSize, markerFont);
  } else {
    ShareBox(ShareBoxProps(pool, props), props.EmSize, props.ExSize, markerFont);
  }

  ClearKind clear = ClearNone;
  if (props.ClearOf(clear)) ClearSide = clear;
  AlignmentKind floatKind = AlignNone;
  FloatKind = props.FloatOf(floatKind) ? floatKind : AlignNone;

  if (!(options & NoBackgroundImage)) {
    std::string address;
    // The side record is created only for a block that names a picture, so ordinary blocks can go
    // on sharing their shape.
    if (props.BackgroundImageUrl(address) && !address.empty()) {
      SetBackgroundImage(TImageObj::CreateFromUrl(owner, address));
      props.BackgroundPlacement(props.EmSize, props.ExSize, Extras().Place);
    }
  }

  Position = props.PositionOf();
  Visibility = props.VisibilityOf();

  // Stacking key: ten times the z-index for a positioned block; absolute blocks and floats
  // without one paint after the normal flow but below any z-index of 1.
  if (Position != PosStatic) {
    if (owner != nullptr) ++owner->PositionedBlocks;
    ZOrder = 10 * props.ZIndexOf();
    if (Position == PosAbsolute && ZOrder == 0) ZOrder = 1;
  }
  // Relative and static floats both get here with 0 when they have no z-index. With the key 1 they
  // sort after in-flow siblings at 0 and before a z-index of 1, whose key is 10.
  if (Floats(FloatKind) && ZOrder == 0) ZOrder = 1;

  if (!(options & NoMarginCollapse)) CollapseMargins(parentCell);
}

// The copy starts with the source's shape and gets a clone of its content under the new owner.
// Values that the constructor from properties worked out, such as the stacking key and the
// collapsed margins, are taken as they stand; no margins are collapsed again.
TBlock::TBlock(TSectionList* owner, const TBlock& source)
    : TSectionBase(owner, source),
      ZOrder(source.ZOrder),
      BoxEdges(source.BoxEdges),
      ContentCell(owner, source.ContentCell),
      FloatKind(source.FloatKind),
      ClearSide(source.ClearSide),
      Position(source.Position),
      Visibility(source.Visibility),
      HasBorder(source.HasBorder),
      ListIndent(source.ListIndent),
      BottomMarginAuto(source.BottomMarginAuto) {
  if (Position != PosStatic && owner != nullptr) ++owner->PositionedBlocks;
  // A shape that the source holds alone is copied (the copy is this block's own, without the
  // source's side record).
  if (BoxEdges.Shape->Own) BoxEdges.Shape = TSharedRef<TBoxShape>::Make(*source.BoxEdges.Shape);
  // Of the side record only the placement and, where allowed, the picture are carried over.
  // Offsets, paint order and tiled bitmaps belong to one layout and are made again for the copy.
  // Setting the placement also gives the copy a shape of its own.
  if (const TBlockExtras* extras = source.ExtrasIfAny()) SetBackgroundPlace(extras->Place);
  // Background pictures go to the printer only when table backgrounds are printed.
  if (const TImageObj* image = source.BackgroundImage(); image != nullptr && owner != nullptr &&
                                                         owner->PrintTableBackground)
    SetBackgroundImage(std::make_unique<TImageObj>(owner, *image));
}

TBlock::~TBlock() = default;

TBoxShape::TBoxShape(const Key& key)
    : Values(key.Values),
      EmSize(key.EmSize),
      ExSize(key.ExSize),
      ByWidth(BoxFixedEdgesUseWidth(Values)),
      MarkerFont(key.MarkerFont) {
  // Edges that do not depend on the width are converted once, here, and can then serve every block
  // sharing the shape. The others wait for ConvertBoxEdges, which knows the width.
  if (!ByWidth) BoxFixedEdgesInPixels(Values, 0, EmSize, ExSize, Pixels);
}

// The copy is marked as held by one block alone and starts without a side record; ShareBox moves
// the record over itself when it needs to.
TBoxShape::TBoxShape(const TBoxShape& source)
    : Values(source.Values),
      EmSize(source.EmSize),
      ExSize(source.ExSize),
      ByWidth(source.ByWidth),
      Own(true),
      Pixels(source.Pixels),
      MarkerFont(source.MarkerFont) {}

TBoxShape::~TBoxShape() = default;

// Replaces the block's shape after any change of its values. Blocks with equal values, font sizes
// and marker font get the same shape from the document's pool; without an owner there is no pool
// and the shape is the block's own.
void TBlock::ShareBox(const TSharedBoxProps& values, int emSize, int exSize, const TSharedRef<TRunFont>& markerFont) {
  const TBoxShape::Key key{values, emSize, exSize, markerFont};
  TSharedRef<TBoxShape> shape = OwnerList != nullptr ? OwnerList->BoxShapes.Intern(key) : nullptr;
  // A shape whose edges depend on the width cannot be shared: ConvertBoxEdges writes the pixels
  // into the shape, and a block of another width would then read the wrong ones.
  if (!shape || shape->ByWidth) {
    shape = TSharedRef<TBoxShape>::Make(key);
    shape->Own = true;
  }
  // The side record stays with the block.
  if (BoxEdges.Shape && BoxEdges.Shape->Extras) {
    // A side record describes one block, so it may hang only on a shape that this block holds
    // alone. A pooled shape is therefore copied before the record moves in.
    if (!shape->Own) shape = TSharedRef<TBoxShape>::Make(*shape);
    shape->Extras = std::move(BoxEdges.Shape->Extras);
  }
  BoxEdges.Shape = std::move(shape);
}

// Fills in a background colour only where the block has none; an integer colour other than clNone
// is kept. The values are changed in a copy and shared anew, since other blocks may use the
// present shape.
void TBlock::TakeBackgroundColor(TColor color) {
  const PropValue& given = BoxProps()[BgColorE];
  if (given.IsInteger() && given.AsInteger() != clNone) return;
  ::BoxProps values = BoxProps();
  values[BgColorE] = PropValue(color);
  ShareBox(ShareBoxProps(OwnerList != nullptr ? &OwnerList->BoxPropsPool : nullptr, values), EmSize(), ExSize(),
           BoxEdges.Shape->MarkerFont);
}

// Creates the side record on first use, which may also replace the shape. A reference into the old
// shape, such as one from BoxProps, must not be held across this call. Code that only reads asks
// ExtrasIfAny, so that asking does not cost the block its shared shape.
TBlockExtras& TBlock::Extras() {
  TSharedRef<TBoxShape>& shape = BoxEdges.Shape;
  if (!shape->Extras) {
    // A shared shape gives way to a copy of the block's own.
    if (!shape->Own) shape = TSharedRef<TBoxShape>::Make(*shape);
    shape->Extras = std::make_unique<TBlockExtras>();
  }
  return *shape->Extras;
}

// Answers with a default placement when there is no side record, so reading the placement does not
// create one.
const PlacementPair& TBlock::BackgroundPlace() const {
  static const PlacementPair none{};
  const TBlockExtras* extras = ExtrasIfAny();
  return extras != nullptr ? extras->Place : none;
}

void TBlock::SetBackgroundPlace(const PlacementPair& placement) { Extras().Place = placement; }

std::unique_ptr<TSectionBase> TBlock::Clone(TSectionList* owner) const {
  return std::make_unique<TBlock>(owner, *this);
}

// Settles the vertical margins once, at creation, and merges the top one with the bottom margin of
// the block before it. The whole gap ends up in this block's top margin, so layout can simply add
// heights and margins without looking at neighbours.
void TBlock::CollapseMargins(const TCellBasic* parentCell) {
  bool topAuto = false;
  bool bottomAuto = false;
  {
    ::BoxEdges pixels;
    VerticalMargins(BoxProps(), VerticalMarginPercentBase, EmSize(), ExSize(), pixels, topAuto, bottomAuto);
    BoxEdges.TakeVertical(pixels);
  }
  BottomMarginAuto = bottomAuto;
  int& top = BoxEdges.Side(MarginTopE);

  // An absolute block stands outside the flow, so its margins meet no neighbour; an automatic top
  // margin is simply none.
  if (Position == PosAbsolute) {
    if (topAuto) top = 0;
    return;
  }
  if (Floats(FloatKind)) return;

  // The predecessor: the last section of the parent cell, absolutely positioned blocks passed over.
  TSectionBase* previous = nullptr;
  if (parentCell != nullptr) {
    // The search runs backwards because only the nearest section counts. An absolute block takes
    // no room in the flow, so the margins on either side of it still meet.
    for (int i = parentCell->Count() - 1; i >= 0; --i) {
      TSectionBase* section = parentCell->Items(i);
      if (section->IsBlockBox() && section->IsAbsolutelyPositioned()) continue;
      previous = section;
      break;
    }
  }

  if (previous == nullptr) {
    // A block that starts its cell drops the paragraph spacing, except at the start of the
    // document or the body.
    const std::string tag = parentCell != nullptr ? parentCell->OwnersTag.str() : std::string();
    if (topAuto && tag != "default" && tag != "body") top = 0;
    return;
  }
  auto* before = dynamic_cast<TBlock*>(previous);
  if (before == nullptr) return;
  // An automatic top margin after a floating table is dropped, and the table keeps its own bottom
  // margin because the function returns before the merge below.
  if (topAuto && before->IsTableBlock() && Floats(before->FloatKind)) {
    top = 0;
    return;
  }
  const int b = before->BoxEdges[MarginBottomE];
  // The predecessor gives up its bottom margin, or the gap would count twice. Margins of 10 and 20
  // give 20, those of -5 and -8 give -8, and mixed signs add up, so 20 and -5 give 15.
  before->BoxEdges.Side(MarginBottomE) = 0;
  const int t = top;
  if (b >= 0 && t >= 0)
    top = MaxOfTwo(t, b);
  else if (b < 0 && t < 0)
    top = MinOfTwo(t, b);
  else
    top = Sat(0LL + t + b);
}

// Must run at the start of every layout: ResolveWidth overwrites automatic entries with numbers,
// and only a new conversion brings PropAuto back. autoCount receives the number of automatic
// entries that ResolveWidth then chooses its case by.
void TBlock::ConvertBoxEdges(int widthBase, int heightBase, int& autoCount) {
  TBoxShape& shape = *BoxEdges.Shape;
  BoxSideEdgesInPixels(shape.Values, widthBase, heightBase, shape.EmSize, shape.ExSize, autoCount,
                       BoxEdges.SideEdges());
  // Writing into the shape is allowed here only because ShareBox gives such a shape to a single
  // block.
  if (shape.ByWidth) BoxFixedEdgesInPixels(shape.Values, widthBase, shape.EmSize, shape.ExSize, shape.Pixels);
}

// Drops the bottom margin only if it was automatic. The flag is cleared as well, so a second call
// leaves a margin set in the meantime alone.
void TBlock::ZeroAutoBottomMargin() {
  if (!BottomMarginAuto) return;
  BoxEdges.Side(MarginBottomE) = 0;
  BottomMarginAuto = false;
}

// ---- TBlock: widths -----------------------------------------------------------------------

int TBlock::HorzExtras() const {
  // Meaningful only after ResolveWidth has replaced automatic margins; before that, PropAuto would
  // be added in as if it were a number of pixels.
  return Sat(0LL + BoxEdges[MarginLeftE] + BoxEdges[PaddingLeftE] + BoxEdges[BorderLeftE] + BoxEdges[MarginRightE] +
             BoxEdges[PaddingRightE] + BoxEdges[BorderRightE]);
}

// The result tells whether the range can outlive the layout pass: it can only if each section says
// so, and an empty cell counts as fixed. The sections are asked after measuring, because a block
// settles its own answer while it is being measured.
bool MeasureWidthRange(TCellBasic& content, TCanvas& canvas, int& minWidth, int& maxWidth) {
  content.WidthRangeAll(canvas, minWidth, maxWidth);
  return std::all_of(content.begin(), content.end(),
                     [](const TSectionBase* section) { return section->WidthRangeFixed(); });
}

// Keeps the range of a cell between calls. The sign of FPass holds a second fact: 7 means measured
// in pass 7, and -7 means measured then and fixed. A fixed range is used again in pass 9 if no
// picture size has changed, while one that is not fixed is measured again.
void TKeptWidthRange::Get(TCellBasic& content, TCanvas& canvas, int& minWidth, int& maxWidth) {
  const TSectionList* root = content.OwnerList;
  const int pass = root != nullptr ? root->LayoutPass : 0;
  const unsigned sizes = root != nullptr ? root->SizeChanges : 0;
  const int kept = Fixed() ? -FPass : FPass;
  const bool keep = pass > 0 && (pass == kept || (Fixed() && sizes == Sizes));
  if (!keep) {
    FPass = kept;  // not fixed while measuring
    const bool fixed = MeasureWidthRange(content, canvas, Min, Max) && pass > 0;
    // Measuring may itself size a picture (a percentage width counts as 0 here): the answer holds
    // for the count as it stands afterwards.
    Sizes = root != nullptr ? root->SizeChanges : 0;
    // Outside a pass the stamp is 0, which makes the next call measure again.
    FPass = pass <= 0 ? 0 : fixed ? -pass : pass;
  }
  minWidth = Min;
  maxWidth = Max;
}

// The same idea as TKeptWidthRange with a single stamp: a fixed range is compared with the count
// of size changes, any other with the document's range stamp. Without a root the pass is 0, and
// that test comes first, so the null root is not followed.
void TBlock::ContentWidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  TSectionList* root = ContentCell->OwnerList;
  const int pass = root != nullptr ? root->LayoutPass : 0;
  // (A stamp of 0, none, never equals the document's once a pass has begun.)
  const bool keep = pass > 0 && FRange.Stamp == (FRangeFixed ? root->SizeChanges : root->RangeStamp());
  if (!keep) {
    FRangeFixed = false;  // not fixed while measuring
    const bool fixed = MeasureWidthRange(*ContentCell, canvas, FRange.Min, FRange.Max);
    // Measuring may itself size a picture (a percentage width counts as 0 here): the answer holds
    // for the document as it stands afterwards.
    if (pass <= 0) {
      // A range measured outside a layout pass is handed out once but not kept.
      FRange.Stamp = 0;
    } else {
      FRangeFixed = fixed;
      FRange.Stamp = fixed ? root->SizeChanges : root->RangeStamp();
    }
  }
  minWidth = FRange.Min;
  maxWidth = FRange.Max;
}

// Compares exact types on purpose. A dynamic_cast would also accept derived kinds such as
// TBodyBlock and THRBlock, whose ranges this class cannot vouch for.
bool TBlock::WidthRangeFixed() const {
  // Plain blocks and list items: their range adds only their own fixed box values to the content's.
  // (Kinds with a width range of their own say nothing.)
  return FRangeFixed && (typeid(*this) == typeid(TBlock) || typeid(*this) == typeid(TBlockLI));
}

// Gives the narrowest and widest outer width, with margins, borders and padding. It may run while
// a width is still being sought, so it works on local copies and leaves BoxEdges and the shape
// alone.
void TBlock::WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  ContentWidthRange(canvas, minWidth, maxWidth);
  if (ListIndent) {
    minWidth = Sat(0LL + minWidth + ListIndentPixels);
    maxWidth = Sat(0LL + maxWidth + ListIndentPixels);
  }
  // Percentages count as 0 here: they depend on the width being sought. The entries are converted
  // apart from the block's own, which keep what the latest layout settled.
  const TBoxShape& shape = *BoxEdges.Shape;
  int autoCount = 0;
  BoxSideEdges side;
  BoxSideEdgesInPixels(shape.Values, 0, VerticalMarginPercentBase, shape.EmSize, shape.ExSize, autoCount, side);
  ::BoxEdges atZero;
  if (shape.ByWidth) BoxFixedEdgesInPixels(shape.Values, 0, shape.EmSize, shape.ExSize, atZero);
  // A width-dependent shape holds pixels for its latest layout width, which would not fit a base
  // of 0, so it is converted apart. Other shapes have pixels that hold for any width.
  const ::BoxEdges& fixed = shape.ByWidth ? atZero : shape.Pixels;
  auto given = [](int32_t v) { return v == PropAuto ? 0 : v; };
  const long long left = 0LL + given(side.MarginLeft) + fixed[BorderLeftE] + fixed[PaddingLeftE];
  const long long right = 0LL + given(side.MarginRight) + fixed[BorderRightE] + fixed[PaddingRightE];
  const int width = given(side.Width);
  // A given width fixes both ends unless the content needs more. With content of 50 to 300 and 10
  // pixels of edges on each side, a width of 120 gives 140 and 140; without a width the range is
  // 70 to 320.
  minWidth = Sat(MaxOfTwo(minWidth, width) + left + right);
  if (width > 0)
    maxWidth = minWidth;
  else
    maxWidth = Sat(MaxOfTwo(maxWidth, width) + left + right);
}

// Settles the content width and the side margins in place, by how many of left margin, width and
// right margin are automatic. Whatever is given, the width does not go below cmin, the narrowest
// the content can take. Afterwards none of the three is PropAuto.
int TBlock::ResolveWidth(TCanvas& canvas, int availWidth, int, int autoCount) {
  int cmin = 0;
  int cmax = 0;
  ContentWidthRange(canvas, cmin, cmax);
  const long long hbp =
      0LL + BoxEdges[BorderLeftE] + BoxEdges[BorderRightE] + BoxEdges[PaddingLeftE] + BoxEdges[PaddingRightE];
  int& ml = BoxEdges.Side(MarginLeftE);
  int& mr = BoxEdges.Side(MarginRightE);
  int& w = BoxEdges.Side(WidthE);
  // May be called only once both margins are numbers. An absolute block shrinks to its content and
  // to the room right of where it stands: with cmin 40, cmax 200, room 300 and PlacedX 150 it gets
  // 150. Other blocks take all the room.
  auto autoWidth = [&] {
    const long long room = availWidth - hbp - ml - mr;
    if (Position == PosAbsolute)
      w = MaxOfTwo(cmin, MinOfTwo(cmax, Sat(room - PlacedX())));
    else
      w = MaxOfTwo(cmin, Sat(room));
  };

  switch (autoCount) {
    case 0:
      // With everything given the margins stay as they are; the width is held to the available
      // width less borders and padding, and the margins are not part of that limit.
      w = MaxOfTwo(cmin, MinOfTwo(w, Sat(availWidth - hbp)));
      break;
    case 1:
      if (w == PropAuto) {
        autoWidth();
      } else {
        w = MaxOfTwo(w, cmin);
        // Just one value is automatic and it is not the width, so a given right margin means the
        // left one takes the rest. With 500 available, 20 of borders and padding, a width of 300
        // and a right margin of 50, the left margin becomes 130.
        if (mr != PropAuto)
          ml = MaxOfTwo(0, Sat(availWidth - hbp - mr - w));
        else if (Floats(FloatKind))
          mr = 0;
        else
          mr = MaxOfTwo(0, Sat(availWidth - hbp - ml - w));
      }
      break;
    case 2:
      // If the width is automatic, so is one of the margins, and that one becomes 0 before the
      // width takes the room. If the width is given, both margins are automatic.
      if (w == PropAuto) {
        if (ml == PropAuto)
          ml = 0;
        else
          mr = 0;
        autoWidth();
      } else {
        w = MaxOfTwo(w, cmin);
        // Equal margins centre the box: 500 available less 300 of width and 20 of borders and
        // padding leaves 90 on each side. A box wider than its room gets margins of 0 and starts
        // at the left.
        ml = mr = MaxOfTwo(0, Sat(availWidth - w - hbp)) / 2;
      }
      break;
    default:
      ml = mr = 0;
      autoWidth();
      break;
  }
  return w;
}

// ---- TBlock: layout -----------------------------------------------------------------------

int TBlock::LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
                   int& maxWidth, int& curs) {
  // The position before clearing and relative offsets is kept, because PaintOrigin adds the
  // offsets again when painting.
  StartY = y;
  int clearOffset = 0;
  if (ClearSide != ClearNone) {
    int leftBottom = 0;
    int rightBottom = 0;
    imgr.FloatBottoms(leftBottom, rightBottom);
    // The distance the block must move down to pass the floats on that side. With y at 100 and a
    // float bottom of 141 it is 40; floats that already end above y give 0.
    const int left = MaxOfTwo(0, Sat(0LL + leftBottom - y - 1));
    const int right = MaxOfTwo(0, Sat(0LL + rightBottom - y - 1));
    clearOffset = ClearSide == ClearLeft ? left : ClearSide == ClearRight ? right : MaxOfTwo(left, right);
  }
  // A zero is stored only if a record exists, where it must replace the offset of an earlier
  // layout. A block with neither keeps its shared shape.
  if (clearOffset != 0 || ExtrasIfAny() != nullptr) Extras().ClearOffset = clearOffset;
  StartCurs = curs;
  maxWidth = width;

  int autoCount = 0;
  ConvertBoxEdges(width, availHeight, autoCount);
  // A relative or absolute block's offsets; a static block has none.
  int offsetTop = 0;
  int offsetLeft = 0;
  if (Position != PosStatic) {
    TBlockExtras& moved = Extras();
    offsetTop = BoxEdges[TopE];
    offsetLeft = BoxEdges[LeftE];
    moved.AutoTop = moved.AutoLeft = false;
    // A relative block keeps its place in the flow: y stays as it is, and the offset is applied to
    // the content below and to the box when painting.
    if (Position == PosRelative) {
      if (offsetTop == PropAuto) offsetTop = 0;
      if (offsetLeft == PropAuto) offsetLeft = 0;
    } else {
      // Without top or left the box stays where the flow put it; the offset is then taken from
      // the container's origin so that nested containers place it there too.
      moved.AutoTop = offsetTop == PropAuto;
      moved.AutoLeft = offsetLeft == PropAuto;
      if (moved.AutoTop)
        offsetTop = Sat(0LL + y - cby);
      else
        y = Sat(0LL + offsetTop + cby);
      if (moved.AutoLeft)
        offsetLeft = Sat(0LL + x - cbx);
      else
        x = offsetLeft;
    }
    moved.OffsetTop = offsetTop;
    moved.OffsetLeft = offsetLeft;
    // An absolute box's room and widest line are measured from where it stands in the cell, which
    // is not its offset from the container when it has no left.
    moved.PlacedX = x;
  }

  // This has to follow the offsets, because the width of an absolute block depends on PlacedX. The
  // call is virtual; a rule block settles its width in its own way.
  SetContentWidth(ResolveWidth(canvas, width, availHeight, autoCount));

  // Painting goes by this pointer: a null one means the content was never laid out, and the
  // children are then skipped.
  ContentCell->IMgr = &imgr;
  const TIndentOwner savedOwner = imgr.CurrentOwner;
  imgr.CurrentOwner = this;

  // The edges are read only now, since ResolveWidth may have replaced automatic margins just
  // before.
  const int ml = BoxEdges[MarginLeftE], mr = BoxEdges[MarginRightE];
  const int mt = BoxEdges[MarginTopE], mb = BoxEdges[MarginBottomE];
  const int pl = BoxEdges[PaddingLeftE], pr = BoxEdges[PaddingRightE];
  const int pt = BoxEdges[PaddingTopE], pb = BoxEdges[PaddingBottomE];
  const int bl = BoxEdges[BorderLeftE], br = BoxEdges[BorderRightE];
  const int bt = BoxEdges[BorderTopE], bb = BoxEdges[BorderBottomE];
  const int extras = HorzExtras();
  const int boxTop = Sat(0LL + clearOffset + y);
  // A negative top margin pulls the drawn box above its starting row, so the drawing top follows
  // it.
  DrawTop = mt > 0 ? boxTop : Sat(0LL + boxTop + mt);

  // A float is placed against the edge that earlier floats leave free at its top row. For a left
  // float with x 0, a free edge at 120, margin 5, padding 3 and border 1, the content indent is
  // 129. The indent is relative to x, so painting can start from another x.
  if (FloatKind == AlignLeft)
    ContentIndent = Sat(0LL + MaxOfTwo(x, imgr.LeftEdgeAt(boxTop)) + ml + pl + bl - x);
  else if (FloatKind == AlignRight)
    ContentIndent = Sat(0LL + MinOfTwo(width, Sat(0LL + imgr.RightEdgeAt(boxTop) - x)) - mr - pr - br - ContentWidth());
  else
    ContentIndent = Sat(0LL + ml + pl + bl);
  int contentX = Sat(0LL + x + ContentIndent);

  // The marker stands left of the content, so a float on that side must not cover its place. If
  // the content would start at 40 but has to start at 130, it moves by 90 and gets 90 narrower,
  // which keeps its right edge unless the width reaches 0.
  if (ListIndent) {
    const int edge = Sat(0LL + imgr.LeftEdgeAt(boxTop) + ListIndentPixels);
    if (contentX < edge) {
      const int shift = Sat(0LL + edge - contentX);
      ContentIndent = Sat(0LL + ContentIndent + shift);
      SetContentWidth(MaxOfTwo(0, Sat(0LL + ContentWidth() - shift)));
      contentX = edge;
    }
  }

  YValue = Sat(0LL + boxTop + mt + pt + bt);

  int childY = YValue;
  int childCbx = cbx;
  int childCby = cby;
  if (Position == PosRelative) {
    childY = Sat(0LL + YValue + offsetTop);
    childCby = childY;
  } else if (Position == PosAbsolute) {
    // Absolute children are measured from the inner side of the border, so margin and border are
    // added but not padding. Vertically, offsetTop plus cby is the box's own y in both cases, as
    // an automatic top was stored as y less cby.
    childCbx = Sat(0LL + offsetLeft + cbx + ml + bl);
    childCby = Sat(0LL + offsetTop + cby + mt + bt);
  }

  // The content box's edges hold from the content top down, or from where the content is laid
  // out when a relative block moves it up (a negative top), so that its lines keep to the box.
  const int indentTop = MinOfTwo(YValue, childY);
  // The two indents bound the lines and floats of the content. Their handles are kept because both
  // must be removed again below, or the following siblings would be laid out inside this box.
  const int leftIndent = imgr.AddLeftIndent(contentX, indentTop);
  const int rightIndent = imgr.AddRightIndent(Sat(0LL + contentX + ContentWidth()), indentTop);
  ContentLeft = contentX;
  int childMax = 0;
  const TBlockCell::Extent content = ContentCell->LayOutBlockCell(canvas, contentX, childY, childCbx, childCby,
                                                                 ContentWidth(), BoxEdges[HeightE], childMax, curs);

  Len = curs - StartCurs;
  if (Position != PosStatic)
    maxWidth = Sat(0LL + childMax + extras - mr + (Position == PosAbsolute ? x : offsetLeft));
  else
    maxWidth = Sat(0LL + childMax + extras);

  const int lowest = content.InFlowBottom;
  // The content of a relative block was laid out shifted, and the shift is taken off again so that
  // the flow does not notice it. With YValue 100, offsetTop 20 and 50 rows of content, the lowest
  // row is 170 and the content bottom 150.
  ContentBottom = MaxOfTwo(YValue, Position == PosRelative ? Sat(0LL + lowest - offsetTop) : lowest);
  const int height = BoxEdges[HeightE];
  // A given height is a minimum; taller content makes the box grow.
  if (0LL + ContentBottom - YValue < height) ContentBottom = Sat(0LL + YValue + height);
  SectionBottom = Sat(0LL + ContentBottom + pb + bb + mb);
  // Content may reach below the flow, as floats do. DrawBot covers that reach, while
  // SectionBottom, where the next section goes, does not.
  DrawBot = Sat(0LL + MaxOfTwo(ContentBottom, content.DrawBot) + pb + bb);

  if (TBlockExtras* extras = ExtrasIfAny();
      extras != nullptr && extras->BackgroundImage && OwnerList != nullptr && OwnerList->ShowImages) {
    MeasureBackgroundImage(extras->BackgroundImage, OwnerList, canvas);
    // Measuring can drop a broken picture, hence the second test. The mark makes the next paint
    // build the tiles anew, since the box may have a different size now.
    if (extras->BackgroundImage) extras->Pending = true;
  }

  SectionHeight = Sat(0LL + SectionBottom - y);
  imgr.RemoveLeftIndent(leftIndent);
  imgr.RemoveRightIndent(rightIndent);
  imgr.CurrentOwner = savedOwner;

  int result;
  if (Floats(FloatKind) || Position == PosAbsolute) {
    // The height must be read before it is set to 0 below. Floats and absolute blocks take no room
    // in the flow, so they report 0 and the next section starts at the same y. A float registers
    // itself only now, when its own indents are gone, and so narrows the lines that follow.
    DrawHeight = Position == PosAbsolute ? 0 : SectionHeight;
    const int floatHeight = Sat(0LL + DrawBot - y);
    if (FloatKind == AlignLeft)
      imgr.AddBlockFloat(y, Sat(0LL + contentX + ContentWidth() + mr + pr + br), floatHeight, AlignLeft);
    else if (FloatKind == AlignRight)
      imgr.AddBlockFloat(y, Sat(0LL + ContentWidth() + extras), floatHeight, AlignRight);
    SectionHeight = 0;
    result = 0;
  } else {
    // Floats may hang below the block, so the height to draw can exceed the height taken in the
    // flow.
    DrawHeight = MaxOfTwo(Sat(0LL + imgr.LowestFloatBottom() - y), SectionHeight);
    result = SectionHeight;
  }

  // The stacking order has to be settled before IndexBands, which is given that order. Both follow
  // the children's layout, since the paint extents are collected from them.
  SortByZIndex();
  FindPaintExtent();
  ContentCell->IndexBands(PaintOrder());
  return result;
}

// The qualified call takes the base class's answer. The override in this class would only hand
// back the two fields that are being set here.
void TBlock::PaintEveryRow() { TSectionBase::PaintExtent(FPaintTop, FPaintBottom); }

// Finds the rows that painting this block and its content can touch, so that a paint elsewhere may
// pass it over. It starts from every row, and each early return leaves that wider answer in place.
void TBlock::FindPaintExtent() {
  PaintEveryRow();
  const uint8_t position = Position;
  const bool floats = Floats(FloatKind);
  bool atOnce = position != PosStatic || floats;
  // An absolute block placed by its top stands where the paint's container origin puts it.
  if (position == PosAbsolute && !AutoTop()) {
    // The rows of such a block are known only when painting supplies the container's origin, so
    // just the flag is worked out. One child that must be placed at once makes its parent so too.
    for (const TSectionBase* child : *ContentCell) atOnce = atOnce || child->PlacedAtOnce();
    FPlaceAtOnce = atOnce;
    return;
  }
  // The box as PaintBlock draws it, down from 2 rows above the clip, with a margin for rounding.
  const long long y = position == PosRelative ? 0LL + StartY + OffsetTop() : StartY;
  const long long boxTop = y + ClearOffset() + BoxEdges[MarginTopE];
  // These cases must agree with the box that PaintBlock draws. If they gave fewer rows, part of
  // the border or background could be missing after a partial repaint.
  long long boxBottom;
  if (floats)
    boxBottom = DrawBot;
  else if (position == PosRelative)
    boxBottom = 0LL + SectionBottom + OffsetTop() - BoxEdges[MarginBottomE];
  else
    boxBottom = 0LL + SectionBottom - BoxEdges[MarginBottomE];
  long long top = std::min(boxTop, boxBottom) - 4;
  long long bottom = std::max(boxTop, boxBottom) + 4;
  for (const TSectionBase* child : *ContentCell) {
    atOnce = atOnce || child->PlacedAtOnce();
    int childTop = 0;
    int childBottom = 0;
    child->PaintExtent(childTop, childBottom);
    // Hidden children report no rows, and their marker values must not enter the minimum and
    // maximum.
    if (IsNoPaintRows(childTop, childBottom)) continue;
    top = std::min<long long>(top, std::min(childTop, childBottom));
    bottom = std::max<long long>(bottom, std::max(childTop, childBottom));
  }
  FPlaceAtOnce = atOnce;
  // Rows this far out are left to be painted every time.
  constexpr long long Far = std::numeric_limits<int>::max() / 2;
  if (top <= -Far || bottom >= Far) return;
  FPaintTop = static_cast<int>(top);
  FPaintBottom = static_cast<int>(bottom);
}

// A hidden block answers that it has no rows, which matches PaintSection leaving without painting
// it or its content.
void TBlock::PaintExtent(int& top, int& bottom) const {
  if (Visibility == VisibilityHidden) {
    NoPaintRows(top, bottom);
    return;
  }
  top = FPaintTop;
  bottom = FPaintBottom;
}

void TBlock::SortByZIndex() {
  auto key = [](const TSectionBase* s) { return s->IsBlockBox() ? static_cast<const TBlock*>(s)->ZOrder : 0; };
  auto before = [&](const TSectionBase* a, const TSectionBase* b) { return key(a) < key(b); };
  // Children in stacking order already (nearly always: no z-index, no float, nothing positioned)
  // are painted in the cell's own order, with no copy of it.
  if (std::is_sorted(ContentCell->begin(), ContentCell->end(), before)) {
    // An order left from an earlier layout is dropped, or painting would still follow it.
    if (TBlockExtras* extras = ExtrasIfAny()) extras->PaintOrder.reset();
    return;
  }
  std::vector<TSectionBase*> order(ContentCell->begin(), ContentCell->end());
  // The sort must be stable, so that equal keys keep their order in the document. Keys 0, 10, 0, 1
  // become 0, 0, 1, 10, with the two zeros as they were.
  std::stable_sort(order.begin(), order.end(), before);
  std::unique_ptr<TList<TSectionBase>>& kept = Extras().PaintOrder;
  if (!kept) kept = std::make_unique<TList<TSectionBase>>();
  kept->Clear();
  // The list refers to the cell's own sections, so a change to the cell's children calls for a new
  // layout before the next paint.
  for (TSectionBase* s : order) kept->Add(s);
}

// ---- TBlock: painting ---------------------------------------------------------------------

void TBlock::PaintOrigin(int x, int cbx, int cby, int& px, int& py) const {
  // Turns the place from layout into the place for this paint, still in document rows. Only
  // relative and absolute blocks differ from x and StartY; an absolute block uses the container's
  // origin for each side it gave and the flow's place for the other.
  if (Position == PosRelative) {
    px = Sat(0LL + x + OffsetLeft());
    py = Sat(0LL + StartY + OffsetTop());
  } else if (Position == PosAbsolute) {
    px = AutoLeft() ? x : Sat(0LL + cbx + OffsetLeft());
    py = AutoTop() ? StartY : Sat(0LL + cby + OffsetTop());
  } else {
    px = x;
    py = StartY;
  }
}

// The returned bottom is the one from layout, also for a hidden block, because hidden content
// still takes its room. Floats and absolute blocks return StartY, as their height was set to 0.
int TBlock::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) {
  const int result = Sat(0LL + StartY + SectionHeight);
  if (Visibility == VisibilityHidden) return result;
  int px = 0;
  int py = 0;
  PaintOrigin(x, cbx, cby, px, py);
  PaintBlock(canvas, clip, imgr, px, py, cbx, cby);
  return result;
}

// Takes x and y from PaintOrigin. Rows become window rows by taking off YOff, while the children
// still get document coordinates.
void TBlock::PaintBlock(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int y, int cbx, int cby) {
  const int yoff = OwnerList != nullptr ? OwnerList->YOff : 0;
  const bool printing = OwnerList != nullptr && OwnerList->Printing;
  const int ml = BoxEdges[MarginLeftE], mt = BoxEdges[MarginTopE], mb = BoxEdges[MarginBottomE];
  const int pl = BoxEdges[PaddingLeftE], pr = BoxEdges[PaddingRightE];
  const int pt = BoxEdges[PaddingTopE], pb = BoxEdges[PaddingBottomE];
  const int bl = BoxEdges[BorderLeftE], br = BoxEdges[BorderRightE];
  const int bt = BoxEdges[BorderTopE], bb = BoxEdges[BorderBottomE];

  // The content indent of a float includes the distance that other floats pushed it. Taking off
  // its own left edges gives the margin edge: with an indent of 129 and edges of 5, 3 and 1, the
  // box starts at x plus 120.
  const int xl = Floats(FloatKind) ? Sat(0LL + x + ContentIndent - ml - pl - bl) : x;

  long long marginBottom;
  if (Floats(FloatKind))
    marginBottom = 0LL + DrawBot + mb - yoff;
  else if (Position == PosRelative)
    marginBottom = 0LL + SectionBottom + OffsetTop() - yoff;
  else
    marginBottom = 0LL + SectionBottom - yoff;
  TRect border;
  border.Left = Sat(0LL + xl + ml);
  border.Right = Sat(0LL + border.Left + bl + pl + ContentWidth() + pr + br);
  border.Top = Sat(0LL + y + ClearOffset() + mt - yoff);
  border.Bottom = Sat(marginBottom - mb);
  const TRect padding{Sat(0LL + border.Left + bl), Sat(0LL + border.Top + bt), Sat(0LL + border.Right - br),
                      Sat(0LL + border.Bottom - bb)};

  try {
    // The box is drawn inside the clip rectangle extended by 2 rows above it, the window the
    // background picture uses too: the viewer's rectangle starts at row 1, and its row 0 must
    // still show the box rather than a stripe of the document background.
    TRect boxClip = clip;
    boxClip.Top = Sat(0LL + clip.Top - 2);
    const TColor background = BoxEdges[BgColorE];
    // When printing, colours appear only if table backgrounds are printed. printing can be true
    // only with an owner, so the owner is there whenever this reads it.
    if (background != clNone && (!printing || OwnerList->PrintTableBackground))
      FillClipped(canvas, padding, boxClip, background | PaletteRelative);

    if (const TImageObj* picture = BackgroundImage();
        picture != nullptr && OwnerList != nullptr && OwnerList->ShowImages && !picture->IsPlaceholder()) {
      // The rows of the padding box that meet the clip (2 pixels above it included).
      TRect visible;
      const TRect band{MaxOfTwo(padding.Left, clip.Left), MaxOfTwo(padding.Top, Sat(0LL + clip.Top - 2)),
                       MinOfTwo(padding.Right, clip.Right), MinOfTwo(padding.Bottom, clip.Bottom)};
      if (IntersectRect(visible, band, padding)) {
        // The placement of the tiles needs the height of the whole padding box, not of its visible
        // rows, or a centred picture would move with scrolling.
        const int bottom = Floats(FloatKind) ? DrawBot : ContentBottom;
        const int boxHeight = Sat(0LL + bottom - YValue + pt + pb);
        DrawBackgroundPicture(canvas, padding, visible, boxHeight);
      }
    }

    if (HasBorder) {
      const TColor borderColor = BoxEdges[BorderColorE];
      if (borderColor != clNone) {
        // The top and bottom strips take the full width with the corners, and the side strips fill
        // only the rows between them, so no part is painted twice.
        FillClipped(canvas, {border.Left, border.Top, border.Right, padding.Top}, boxClip, borderColor);
        FillClipped(canvas, {border.Left, padding.Bottom, border.Right, border.Bottom}, boxClip, borderColor);
        FillClipped(canvas, {border.Left, padding.Top, padding.Left, padding.Bottom}, boxClip, borderColor);
        FillClipped(canvas, {padding.Right, padding.Top, border.Right, padding.Bottom}, boxClip, borderColor);
      }
    }
  } catch (const Exception&) {
    // A box that cannot be drawn still gets its content painted.
  }

  int contentX = 0;
  int childCbx = 0;
  int childCby = 0;
  ChildOrigin(x, y, cbx, cby, contentX, childCbx, childCby);
  const TIndentOwner savedOwner = imgr.CurrentOwner;
  imgr.CurrentOwner = this;
  PaintChildren(canvas, clip, ContentWidth(), contentX, childCbx, childCby);
  imgr.CurrentOwner = savedOwner;
}

// Gives the content's left edge and the origin for absolute children. PaintBlock and ChildInputs
// both use it, so content that is only placed lands where painting would have put it.
void TBlock::ChildOrigin(int x, int y, int cbx, int cby, int& contentX, int& childCbx, int& childCby) const {
  const int ml = BoxEdges[MarginLeftE], mt = BoxEdges[MarginTopE];
  const int pl = BoxEdges[PaddingLeftE], pt = BoxEdges[PaddingTopE];
  const int bl = BoxEdges[BorderLeftE], bt = BoxEdges[BorderTopE];
  const int xl = Floats(FloatKind) ? Sat(0LL + x + ContentIndent - ml - pl - bl) : x;
  contentX = Sat(0LL + x + ContentIndent);
  childCbx = cbx;
  childCby = cby;
  if (Position == PosRelative) {
    childCbx = Sat(0LL + xl + ml + bl + pl);
    childCby = Sat(0LL + y + mt + bt + pt);
  } else if (Position == PosAbsolute) {
    childCbx = Sat(0LL + xl + ml + bl);
    childCby = Sat(0LL + y + mt + bt);
  }
}

// The content is painted with the indent manager it was laid out with, not with the one handed to
// PaintBlock.
void TBlock::PaintChildren(TCanvas& canvas, const TRect& clip, int, int x, int cbx, int cby) {
  if (ContentCell->IMgr == nullptr) return;  // never laid out
  ContentCell->PaintSections(PaintOrder(), canvas, clip, *ContentCell->IMgr, x, 0, cbx, cby);
}

// Works out what the children would be given in a paint, without painting. A false result means
// that there is nothing to place, and the outputs are then not to be used.
bool TBlock::ChildInputs(const IndentManager*, int, int x, int cbx, int cby, int& childX, int& childCbx,
                         int& childCby) const {
  if (Visibility == VisibilityHidden || ContentCell->IMgr == nullptr) return false;
  int px = 0;
  int py = 0;
  PaintOrigin(x, cbx, cby, px, py);
  ChildOrigin(px, py, cbx, cby, childX, childCbx, childCby);
  return true;
}

// Gives the content its place when the block is left out of a paint, by the same inputs and in the
// same stacking order as a real paint. The current owner is changed for the children and put back,
// as in PaintBlock.
void TBlock::PlaceUnpainted(IndentManager& imgr, int x, int cbx, int cby) {
  int childX = 0;
  int childCbx = 0;
  int childCby = 0;
  if (!ChildInputs(&imgr, imgr.LeftOffset, x, cbx, cby, childX, childCbx, childCby)) return;
  const TIndentOwner savedOwner = imgr.CurrentOwner;
  imgr.CurrentOwner = this;
  ContentCell->PlaceSections(PaintOrder(), *ContentCell->IMgr, childX, childCbx, childCby);
  imgr.CurrentOwner = savedOwner;
}

// Takes over a place that the enclosing cell noted but did not hand down. The stamps tell which is
// newer: with an equal or later stamp the content already has its place, so repeated calls do
// nothing.
void TBlock::TakePlacement(const TCellBasic& cell) {
  // Blocks between floats, and those placed at once, were placed by the paint itself.
  if (cell.PlacedStamp == 0 || cell.PlacedFloats || ContentCell->PlacedStamp >= cell.PlacedStamp) return;
  const TCellBasic::PlaceKey& given = cell.Placed;
  int childX = 0;
  int childCbx = 0;
  int childCby = 0;
  if (!ChildInputs(nullptr, given.Left, given.X, given.Cbx, given.Cby, childX, childCbx, childCby)) return;
  // The content gets its own inputs, derived from the cell's, together with the cell's stamp.
  // Blocks further down can then take theirs from this cell in the same way.
  ContentCell->Placed = TCellBasic::PlaceKey{childX, childCbx, childCby, given.Left};
  ContentCell->PlacedFloats = false;
  ContentCell->PlacedStamp = cell.PlacedStamp;
}

// To be called only when the block has a background picture, since the pointer is followed without
// a test. The bitmaps and the band live in the side record and so last from one paint to the next.
void TBlock::DrawBackgroundPicture(TCanvas& canvas, const TRect& padding, const TRect& visible, int boxHeight) {
  const int boxWidth = Sat(0LL + BoxEdges[PaddingLeftE] + ContentWidth() + BoxEdges[PaddingRightE]);
  TBlockExtras& tiles = Extras();
  PaintBackgroundTiles(canvas, *tiles.BackgroundImage, tiles.Place, padding, visible, boxWidth, boxHeight, tiles.Tiled,
                       tiles.Mask, tiles.Band, tiles.Opaque, tiles.Pending);
}

void TBlock::PaintBackgroundTiles(TCanvas& canvas, TImageObj& image, const PlacementPair& placement,
                                  const TRect& padding, const TRect& visible, int boxWidth, int boxHeight,
                                  std::unique_ptr<TBitmap>& tiled, std::unique_ptr<TBitmap>& mask, TRect& band,
                                  bool& opaque, bool& pending) {
  TBitmap* tile = image.GetBitmap();
  if (tile == nullptr) return;
  TBitmap* tileMask = image.Transparency != NotTransp ? image.Mask : nullptr;
  TRect wanted = visible;
  // The wanted part is measured from the padding box, so moving the box in the window does not by
  // itself call for new tiles. The bitmap is built again only when another part shows, none exists
  // yet or a layout marked it pending.
  OffsetRect(wanted, -padding.Left, -padding.Top);
  if (pending || !tiled || !(wanted == band)) {
    if (!BuildTiledBackground(canvas, boxWidth, boxHeight, wanted, tile, tileMask, placement, tiled, mask, opaque))
      return;
    // The band records which part the bitmap covers. Below it also gives the place where the
    // bitmap goes, so it must change together with the bitmap.
    IntersectRect(band, wanted, Rect(0, 0, boxWidth, boxHeight));
    pending = false;
  }
  HDC dc = canvas.Handle();
  if (dc == nullptr) return;
  const int left = Sat(0LL + padding.Left + band.Left);
  const int top = Sat(0LL + padding.Top + band.Top);
  const int w = tiled->Width(), h = tiled->Height();
  const bool masked = !opaque && mask;
  if (image.DocumentRoot != nullptr && image.DocumentRoot->Printing) {
    if (masked) StretchDrawMasked(canvas, left, top, w, h, tiled.get(), mask.get(), 0, h);
    else StretchDrawDib(canvas, left, top, w, h, tiled.get());
  } else if (masked) {
    DrawMaskedBitmap(dc, *tiled, *mask, left, top, w, h);
  } else {
    BitBlt(dc, left, top, w, h, &tiled->DC(), 0, 0, SRCCOPY);
  }
}

std::unique_ptr<TImageObj> TBlock::CreateBackgroundImage(TSectionList* owner, const std::string& source) {
  return TImageObj::CreateFromUrl(owner, source);
}

std::unique_ptr<TImageObj> TBlock::CloneBackgroundImage(TSectionList* owner, const TImageObj& source) {
  return std::make_unique<TImageObj>(owner, source);
}

// Drops a picture that turns out to be broken, so callers must test the pointer again afterwards.
void TBlock::MeasureBackgroundImage(std::unique_ptr<TImageObj>& image, TSectionList* owner, TCanvas& canvas) {
  if (!image) return;
  image->GetImageSize(canvas, nullptr, 100);
  if (image->IsBroken()) image.reset();
}

bool TBlock::IsPlaceholderBackground(const TImageObj& image) { return image.IsPlaceholder(); }

int TBlock::TileStart(const PlacementRec& placement, bool horizontal, int boxWidth, int boxHeight, int tileWidth,
                      int tileHeight) {
  const long long extent = horizontal ? boxWidth : boxHeight;
  const long long size = horizontal ? tileWidth : tileHeight;
  long long start = 0;
  switch (placement.Kind) {
    case PlaceTop:
    case PlaceLeft:
      start = 0;
      break;
    case PlaceCenter:
      // Box and tile are halved separately: a box of 300 and a tile of 100 start at 150 less 50,
      // which is 100.
      start = extent / 2 - size / 2;
      break;
    case PlaceBottom:
      start = 0LL + boxHeight - tileHeight;
      break;
    case PlaceRight:
      start = 0LL + boxWidth - tileWidth;
      break;
    case PlacePercent:
      // The percentage applies to the free space, so 0 puts the tile at the start and 100 at the
      // far end. With a box of 300, a tile of 100 and 25 percent, the start is 50.
      start = (extent - size) * placement.Value / 100;
      break;
    case PlaceLength:
      start = placement.Value;
      break;
  }
  start = std::clamp(start, -size, extent);
  // A repeating tile must also cover what lies before its start, so it steps back in whole tiles
  // to 0 or just before. A start of 100 with a size of 30 steps back 120 to -20, and the row still
  // passes through 100.
  if (placement.Tiled && size > 0 && start > 0) start -= (start + size - 1) / size * size;
  return Sat(start);
}

// Builds only the band that is needed, in a bitmap of the band's size, so a tall document does not
// need a bitmap of its full height. On false nothing has been changed and there is nothing to
// draw.
bool TBlock::BuildTiledBackground(TCanvas&, int boxWidth, int boxHeight, const TRect& band, TBitmap* tile,
                                  TBitmap* tileMask, const PlacementPair& placement, std::unique_ptr<TBitmap>& tiled,
                                  std::unique_ptr<TBitmap>& mask, bool& opaque) {
  // A picture without pixels has nothing to repeat.
  if (tile == nullptr || tile->Width() <= 0 || tile->Height() <= 0) return false;
  TRect part;
  if (!IntersectRect(part, band, Rect(0, 0, boxWidth, boxHeight))) return false;
  const int tw = tile->Width();
  const int th = tile->Height();
  const PlacementRec& horz = placement[0];
  const PlacementRec& vert = placement[1];
  // Without a mask and with repetition both ways the tiles cover every pixel, so plain copying is
  // enough. Otherwise a mask must say where the picture is.
  opaque = tileMask == nullptr && horz.Tiled && vert.Tiled;

  if (!tiled) tiled = std::make_unique<TBitmap>();
  tiled->SetSize(part.Width(), part.Height());
  tiled->DC().FillSolidRect(Rect(0, 0, part.Width(), part.Height()), clBlack);
  if (!opaque) {
    if (!mask) mask = std::make_unique<TBitmap>();
    mask->SetSize(part.Width(), part.Height());
    // The mask starts white, which lets the background show, and tiles then mark their part. Gaps
    // beside a picture that does not repeat so stay open.
    mask->DC().FillSolidRect(Rect(0, 0, part.Width(), part.Height()), clWhite);
    mask->SetMonochrome(true);
  }

  // The tile positions along one axis that meet [from, to): the first one at or before from.
  auto positions = [](int start, int size, bool repeat, int from, int to) {
    std::vector<int> result;
    if (!repeat) {
      if (0LL + start + size > from && start < to) result.push_back(start);
      return result;
    }
    long long p = start;
    // Jumps over the tiles that end before the band instead of stepping through them. With a start
    // of -20, a size of 30 and a band from 65, it adds 60 and begins at 40, the tile covering 40
    // to 70.
    if (p + size <= from) p += (from - p) / size * size;
    for (; p < to; p += size)
      if (p + size > from) result.push_back(static_cast<int>(p));
    return result;
  };
  const std::vector<int> xs =
      positions(TileStart(horz, true, boxWidth, boxHeight, tw, th), tw, horz.Tiled, part.Left, part.Right);
  const std::vector<int> ys =
      positions(TileStart(vert, false, boxWidth, boxHeight, tw, th), th, vert.Tiled, part.Top, part.Bottom);

  // One copy per tile that meets the band.
  for (int ty : ys)
    for (int tx : xs) {
      TRect cover;
      if (!IntersectRect(cover, Rect(tx, ty, tx + tw, ty + th), part)) continue;
      // The shared part is expressed once from the band and once from the tile. A tile at 40 with
      // a width of 30 and a band from 65 share 65 to 70: columns 0 to 5 of the bitmap, taken from
      // columns 25 to 30 of the tile.
      const TRect to{cover.Left - part.Left, cover.Top - part.Top, cover.Right - part.Left, cover.Bottom - part.Top};
      const TRect from{cover.Left - tx, cover.Top - ty, cover.Right - tx, cover.Bottom - ty};
      tiled->DC().StretchBits(to, *tile, from, SRCCOPY, clWhite);
      if (opaque) continue;
      if (tileMask != nullptr) {
        // Beyond a mask smaller than its tile the background shows.
        mask->DC().StretchBits(to, *tileMask, from, SRCCOPY, clWhite);
      } else {
        // A tile without a mask is solid, so its whole part is marked as picture.
        mask->DC().FillSolidRect(to, clBlack);
      }
    }
  return true;
}

// ---- TBlock: what the content cell answers --------------------------------------------------

void TBlock::CopySelection() { ContentCell->CopySelection(); }

bool TBlock::LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) {
  return ContentCell->LinkAt(canvas, x, y, link, formControl);
}

bool TBlock::ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) {
  return ContentCell->ObjectAt(x, y, object, xInside, yInside);
}

int TBlock::CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) {
  return ContentCell->CaretAt(canvas, x, y, caretX, lineTop, lineHeight, onText);
}

int TBlock::SearchText(int start, const std::string& pattern, bool matchCase) {
  return ContentCell->SearchText(start, pattern, matchCase);
}

int TBlock::ToSourcePos(int pos) { return ContentCell->ToSourcePos(pos); }

int TBlock::FromSourcePos(int sourcePos, bool lookBack) { return ContentCell->FromSourcePos(sourcePos, lookBack); }

bool TBlock::CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) {
  return ContentCell->CaretToPoint(canvas, pos, x, y);
}

bool TBlock::CharAt(int pos, char& ch, TSectionBase*& section) { return ContentCell->CharAt(pos, ch, section); }

void TBlock::RegisterPosition() { ContentCell->RegisterPosition(); }

// ---- TBlockLI ------------------------------------------------------------------------------

TBlockLI::TBlockLI(TSectionList* owner, TProperties& props, TCellBasic* parentCell, HtmlSymbol listSymbol, bool plain,
                   char indexType, int itemNumber, int level)
    : TBlock(owner, props, parentCell, ListItemCreate) {
  // The list symbol decides the kind and a first marker style; a style from the properties may
  // replace that further down, so the order of the two steps matters.
  switch (listSymbol) {
    case OlSy:
      ListKind = OrderedList;
      ListStyle = indexType == 'A'   ? ListUpperAlpha
                  : indexType == 'I' ? ListUpperRoman
                  : indexType == 'a' ? ListLowerAlpha
                  : indexType == 'i' ? ListLowerRoman
                                     : ListDecimal;
      break;
    case UlSy:
    case DirSy:
    case MenuSy:
      ListKind = UnorderedList;
      if (plain) {
        ListStyle = ListNone;
      } else {
        static const uint8_t byLevel[3] = {ListSquare, ListDisc, ListCircle};
        // The marker changes with the nesting level and repeats after three: level 1 is a disc, 2
        // a circle, 3 a square and 4 a disc again. The second modulo keeps a negative level inside
        // the table; -1 gives index 2.
        ListStyle = byLevel[(level % 3 + 3) % 3];
      }
      break;
    case DlSy:
      ListKind = DefinitionList;
      break;
    default: {
      ListKind = NoList;
      ListStyle = ListDisc;
      // An item outside a list has no list to indent it, so it gets a left margin of its own, but
      // only if none or 0 was given. The marker font is passed on, as ShareBox would otherwise
      // leave the new shape without it.
      const PropValue& margin = BoxProps()[MarginLeftE];
      if (margin.IsEmpty() || (margin.IsInteger() && (margin.AsInteger() == PropNotSet || margin.AsInteger() == 0))) {
        ::BoxProps values = BoxProps();
        values[MarginLeftE] = PropValue(LooseItemMargin);
        ShareBox(ShareBoxProps(owner != nullptr ? &owner->BoxPropsPool : nullptr, values), EmSize(), ExSize(),
                 BulletFont());
      }
      break;
    }
  }
  ItemNumber = itemNumber;
  // A style given in the properties wins over the one from the list symbol, the index type or the
  // level.
  if (uint8_t kind = props.ListStyleKind(); kind != ListBlank) ListStyle = kind;
  std::string address;
  props.ListImageUrl(address);
  if (!address.empty()) Extras().MarkerImage = TImageObj::CreateFromUrl(owner, address);
}

TBlockLI::TBlockLI(TSectionList* owner, const TBlockLI& source)
    : TBlock(owner, source),
      ListKind(source.ListKind),
      ListStyle(source.ListStyle),
      ItemNumber(source.ItemNumber) {
  // The marker picture is copied for the new owner. The baseline of the first line is not, since
  // laying out the copy finds it.
  if (const TImageObj* image = source.BulletImage()) Extras().MarkerImage = std::make_unique<TImageObj>(owner, *image);
}

TBlockLI::~TBlockLI() = default;

std::unique_ptr<TSectionBase> TBlockLI::Clone(TSectionList* owner) const {
  return std::make_unique<TBlockLI>(owner, *this);
}

// The space below an item may come from the item itself or from the last section inside it, so
// both are cleared.
void TBlockLI::ZeroAutoBottomMargin() {
  TBlock::ZeroAutoBottomMargin();
  ContentCell->ZeroLastBottomMargin();
}

int TBlockLI::LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
                     int& maxWidth, int& curs) {
  if (TImageObj* image = BulletImage()) {
    image->GetImageSize(canvas, nullptr, 100);
    // The record is there for certain, as the picture just came out of it. Once a broken picture
    // is gone, PaintMarker draws the list style instead.
    if (image->IsBroken()) ExtrasIfAny()->MarkerImage.reset();
  }
  // The first line laid out inside the item leaves its baseline here for the marker.
  struct HookGuard {
    // The hook points into this block, so it must not outlast the call. The destructor clears it
    // on an early exit through an exception too.
    TSectionList* Root;
    ~HookGuard() {
      if (Root != nullptr) Root->FirstLineHook = nullptr;
    }
  } guard{OwnerList};
  // Zero stands for no line so far. If the layout leaves it so, as with an empty item,
  // PaintSection draws no marker.
  FirstLineBaseline = 0;
  if (OwnerList != nullptr) OwnerList->FirstLineHook = &FirstLineBaseline;
  return TBlock::LayOut(canvas, x, y, cbx, cby, width, availHeight, imgr, maxWidth, curs);
}

int TBlockLI::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) {
  const int result = TBlock::PaintSection(canvas, clip, imgr, x, cbx, cby);
  if (Visibility == VisibilityHidden || FirstLineBaseline <= 0) return result;
  // The marker stands left of the content box, wherever the block was painted.
  int px = 0;
  int py = 0;
  // The origin is worked out again because the base class keeps it to itself, and the marker has
  // to move along with a relative or absolute item.
  PaintOrigin(x, cbx, cby, px, py);
  const int yoff = OwnerList != nullptr ? OwnerList->YOff : 0;
  PaintMarker(canvas, clip, Sat(0LL + px + ContentIndent), Sat(0LL + FirstLineBaseline - yoff));
  return result;
}

// Runs at the end of TBlock::LayOut, when the first baseline is already known. The marker is drawn
// by this class and may reach above or below the box, so the rows found by the base class are
// widened to hold it.
void TBlockLI::FindPaintExtent() {
  TBlock::FindPaintExtent();
  if (FirstLineBaseline <= 0) return;
  if (BulletImage() || !BulletFont()) {
    PaintEveryRow();
    return;
  }
  // The marker's rows: a shape up to 7 rows above the baseline, or the numbering's text.
  HFONT font = BulletFont()->Handle();
  const long long top = 0LL + FirstLineBaseline - std::max(font->Ascent(), 8) - 4;
  const long long bottom = 0LL + FirstLineBaseline + font->Descent() + 4;
  FPaintTop = Sat(std::min<long long>(FPaintTop, top));
  FPaintBottom = Sat(std::max<long long>(FPaintBottom, bottom));
}

// Letters need a number of at least 1 and numerals one from 1 to 3999. In lower roman, 4 gives
// "iv." while 0 gives "0." and 4000 gives "4000."; decimal style gets here with an empty text as
// well.
std::string TBlockLI::MarkerText(uint8_t listStyle, int itemNumber) {
  std::string text;
  switch (listStyle) {
    case ListLowerAlpha:
    case ListUpperAlpha:
      if (itemNumber >= 1) text = AlphaNumeral(itemNumber, listStyle == ListUpperAlpha);
      break;
    case ListLowerRoman:
    case ListUpperRoman:
      if (itemNumber >= 1 && itemNumber <= 3999) text = RomanNumeral(itemNumber, listStyle == ListUpperRoman);
      break;
    default:
      break;
  }
  // Numbers that no letter or numeral stands for are shown in decimal.
  if (text.empty()) text = IntToStr(itemNumber);
  return text + ".";
}

// x is the left edge of the content and y the baseline of its first line, in window coordinates. A
// picture that is switched off or still a placeholder falls through to the marker of the list
// style, so the item is not left bare.
void TBlockLI::PaintMarker(TCanvas& canvas, const TRect& clip, int x, int y) {
  const bool showImages = OwnerList != nullptr && OwnerList->ShowImages;
  if (TImageObj* image = BulletImage(); image != nullptr && showImages && !image->IsPlaceholder()) {
    image->BlitImage(canvas, Sat(0LL + x - 16), Sat(0LL + y - image->DisplayHeight));
    return;
  }
  if (ListKind == DefinitionList) return;

  switch (ListStyle) {
    case ListCircle:
    case ListDisc:
    case ListSquare: {
      TRect box;
      if (ListStyle == ListCircle)
        box = Rect(x - 16, y - 7, x - 9, y);
      else if (ListStyle == ListDisc && ListKind == NoList)
        box = Rect(x, y - 6, x + 5, y - 1);
      else
        box = Rect(x - 15, y - 6, x - 10, y - 1);
      TRect visible;
      if (!IntersectRect(visible, box, clip)) return;
      PenBrushSaver saver(canvas);
      const TColor color = BulletFont()->Color();
      canvas.Pen().SetStyle(psSolid);
      canvas.Pen().SetColor(color);
      canvas.Brush().SetStyle(bsSolid);
      canvas.Brush().SetColor(color);
      if (ListStyle == ListCircle) {
        // The clear brush leaves the circle hollow; this is what sets it apart from the filled
        // disc.
        canvas.Brush().SetStyle(bsClear);
        canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
      } else if (ListStyle == ListDisc) {
        canvas.Ellipse(box.Left, box.Top, box.Right, box.Bottom);
      } else {
        canvas.Rectangle(box);
      }
      break;
    }
    case ListDecimal:
    case ListLowerAlpha:
    case ListLowerRoman:
    case ListUpperAlpha:
    case ListUpperRoman: {
      const std::string text = MarkerText(ListStyle, ItemNumber);
      HFONT font = BulletFont()->Handle();
      const int width = font->TextWidth(text.data(), static_cast<int>(text.size()));
      // The text ends 10 pixels before the content whatever its length, so the dots of a list line
      // up. With x at 40 and a width of 12 it runs from 18 to 30.
      const int left = Sat(0LL + x - 10 - width);
      const TRect box{left, Sat(0LL + y - font->Ascent()), Sat(0LL + x - 10), Sat(0LL + y + font->Descent())};
      TRect visible;
      if (!IntersectRect(visible, box, clip)) return;
      // The font is saved and put back by hand, while the saver looks after pen and brush.
      TFont savedFont(canvas.Font());
      PenBrushSaver saver(canvas);
      canvas.SetFont(*BulletFont());
      // The clear brush draws the text without a background, and the canvas sets the background
      // mode from its brush again when the brush changes back. Setting the mode on the DC here
      // and back would leave it as it was before the canvas last chose it: text drawn later with
      // a clear brush would then get an opaque background.
      canvas.Brush().SetStyle(bsClear);
      HDC dc = canvas.Handle();
      // With baseline alignment y can be passed on as it is, and a marker in another font size
      // still stands on the line of the text.
      const int savedAlign = SetTextAlign(dc, TA_BASELINE);
      canvas.TextOut(left, y, text);
      SetTextAlign(dc, savedAlign);
      canvas.SetFont(savedFont);
      break;
    }
    default:
      break;  // blank and none
  }
}

// ---- TBodyBlock ----------------------------------------------------------------------------

TBodyBlock::TBodyBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell)
    : TBlock(owner, props, parentCell, NoBackgroundImage) {}

TBodyBlock::TBodyBlock(TSectionList* owner, const TBodyBlock& source) : TBlock(owner, source) {}

std::unique_ptr<TSectionBase> TBodyBlock::Clone(TSectionList* owner) const {
  return std::make_unique<TBodyBlock>(owner, *this);
}

// Lays out the outermost box. It starts at column 0 of its cell and fills the indent manager's
// whole width, so the position and container origin passed in are ignored and ResolveWidth is not
// used.
int TBodyBlock::LayOut(TCanvas& canvas, int, int y, int, int, int width, int availHeight, IndentManager& imgr,
                       int& maxWidth, int& curs) {
  StartY = y;
  StartCurs = curs;
  int autoCount = 0;
  ConvertBoxEdges(width, availHeight, autoCount);
  // The body always spans its cell: automatic side margins are none.
  for (int e : {MarginLeftE, MarginRightE})
    if (int32_t& v = BoxEdges.Side(e); v == PropAuto) v = 0;
  const int ml = BoxEdges[MarginLeftE], mr = BoxEdges[MarginRightE];
  const int mt = BoxEdges[MarginTopE], mb = BoxEdges[MarginBottomE];
  const int pl = BoxEdges[PaddingLeftE], pt = BoxEdges[PaddingTopE], pb = BoxEdges[PaddingBottomE];
  const int bl = BoxEdges[BorderLeftE], bt = BoxEdges[BorderTopE], bb = BoxEdges[BorderBottomE];

  // Needs margins that are numbers, hence the replacement above. A window narrower than the edges
  // gives a width of 0, not a negative one.
  SetContentWidth(MaxOfTwo(0, Sat(0LL + imgr.Width - HorzExtras())));
  const int contentX = Sat(0LL + ml + pl + bl);
  ContentIndent = contentX;
  ContentLeft = contentX;
  DrawTop = mt;

  ContentCell->IMgr = &imgr;
  const TIndentOwner savedOwner = imgr.CurrentOwner;
  imgr.CurrentOwner = this;
  const int leftIndent = imgr.AddLeftIndent(contentX, y);
  const int rightIndent = imgr.AddRightIndent(Sat(0LL + contentX + ContentWidth()), y);
  YValue = Sat(0LL + y + mt + pt + bt);

  int childMax = 0;
  const TBlockCell::Extent content = ContentCell->LayOutBlockCell(
      canvas, contentX, YValue, 0, 0, ContentWidth(), Sat(0LL + availHeight - mt - mb), childMax, curs);

  Len = curs - StartCurs;
  const int bottom = MaxOfTwo(YValue, content.InFlowBottom);
  ContentBottom = bottom;
  SectionBottom = Sat(0LL + bottom + pb + bb + mb);
  DrawBot = Sat(0LL + MaxOfTwo(bottom, content.DrawBot) + pb + bb);

  // Measured from the drawing bottom, not the flow bottom, so that content hanging below the flow
  // still counts in the height of the body.
  SectionHeight = Sat(0LL + DrawBot + mb - y);
  imgr.RemoveLeftIndent(leftIndent);
  imgr.RemoveRightIndent(rightIndent);
  DrawHeight = MaxOfTwo(Sat(0LL + imgr.LowestFloatBottom() - y), SectionHeight);
  imgr.CurrentOwner = savedOwner;

  // At least the full width is reported, and more if a child is wider than the content box.
  maxWidth = MaxOfTwo(imgr.Width, Sat(0LL + MaxOfTwo(childMax, ContentWidth()) + ml + mr));
  SortByZIndex();
  ContentCell->IndexBands(PaintOrder());
  return SectionHeight;
}

// Paints only the content; background and border are not drawn here. The left offset serves both
// as the start of the content and as the origin for absolute children.
int TBodyBlock::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int, int, int) {
  const TIndentOwner savedOwner = imgr.CurrentOwner;
  imgr.CurrentOwner = this;
  const int x = Sat(0LL + imgr.LeftOffset + BoxEdges[MarginLeftE] + BoxEdges[BorderLeftE] + BoxEdges[PaddingLeftE]);
  PaintChildren(canvas, clip, ContentWidth(), x, imgr.LeftOffset, 0);
  imgr.CurrentOwner = savedOwner;
  return Sat(0LL + StartY + SectionHeight);
}

// Must give the same values as PaintSection above, or content placed without painting would stand
// elsewhere than painted content. Visibility is not asked here, just as it is not asked there.
bool TBodyBlock::ChildInputs(const IndentManager*, int left, int, int, int, int& childX, int& childCbx,
                             int& childCby) const {
  if (ContentCell->IMgr == nullptr) return false;
  childX = Sat(0LL + left + BoxEdges[MarginLeftE] + BoxEdges[BorderLeftE] + BoxEdges[PaddingLeftE]);
  childCbx = left;
  childCby = 0;
  return true;
}

// ---- THRBlock ------------------------------------------------------------------------------

THRBlock::THRBlock(TSectionList* owner, TProperties& props, TCellBasic* parentCell)
    : TBlock(owner, props, parentCell) {}

THRBlock::THRBlock(TSectionList* owner, const THRBlock& source) : TBlock(owner, source), RuleAlign(source.RuleAlign) {}

std::unique_ptr<TSectionBase> THRBlock::Clone(TSectionList* owner) const {
  return std::make_unique<THRBlock>(owner, *this);
}

// A rule has no text to measure, so its width comes from the given width or the room alone and
// autoCount is not needed.
int THRBlock::ResolveWidth(TCanvas&, int availWidth, int, int) {
  // The rule's alignment places it; automatic side margins are none.
  for (int e : {MarginLeftE, MarginRightE})
    if (int32_t& v = BoxEdges.Side(e); v == PropAuto) v = 0;
  const long long left = 0LL + BoxEdges[MarginLeftE] + BoxEdges[PaddingLeftE] + BoxEdges[BorderLeftE];
  const long long right = 0LL + BoxEdges[MarginRightE] + BoxEdges[PaddingRightE] + BoxEdges[BorderRightE];
  int w = BoxEdges[WidthE];
  // A given width is cut to the room between the edges. Without one the rule fills the room, but
  // does not get shorter than MinRuleWidth.
  if (w > 0 && w != PropAuto)
    w = MinOfTwo(w, Sat(availWidth - left - right));
  else
    w = MaxOfTwo(MinRuleWidth, Sat(availWidth - left - right));
  if (RuleAlign != 1) {
    // The space left over goes into the left margin: half of it for alignment 2 and all of it for
    // 3. With 500 available, a width of 200 and no edges, the margin becomes 150 or 300. Each
    // layout converts the margins afresh first, so the shift does not add up.
    const long long rest = availWidth - w - left - right;
    if (rest > 0) {
      if (RuleAlign == 2)
        BoxEdges.Side(MarginLeftE) = Sat(BoxEdges[MarginLeftE] + rest / 2);
      else if (RuleAlign == 3)
        BoxEdges.Side(MarginLeftE) = Sat(BoxEdges[MarginLeftE] + rest);
    }
  }
  // The rule takes the block's height; a height that is automatic or not positive leaves it.
  if (Rule != nullptr && OwnerList != nullptr && !OwnerList->Printing && BoxEdges[HeightE] > 0)
    Rule->RuleSize = BoxEdges[HeightE];
  // The result is stored as well, so that later reads of the block's width find the settled value
  // and not an automatic one.
  BoxEdges.Side(WidthE) = w;
  return w;
}

// ---- The tree dump ---------------------------------------------------------------------------

void TBlock::Dump(std::string& out, int depth) const {
  TSectionBase::Dump(out, depth);
  ContentCell->Dump(out, depth + 1);
}
