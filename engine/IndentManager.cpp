// The indent manager's records and queries, and the registration of floating images, panels and
// blocks. Floats have no owner and narrow every block; owned indents count only for their owner.
#include "engine/IndentManager.h"

#include "engine/HtmlSections.h"

#include <algorithm>

namespace {

constexpr int AlignFloatLeft = 5;
constexpr int AlignFloatRight = 6;

IndentRec NewIndent(int x, int top, int bottom, TIndentOwner owner) {
  IndentRec rec;
  rec.X = x;
  rec.Top = top;
  rec.Bottom = bottom;
  rec.Owner = owner;
  return rec;
}

// Smallest owner-less Bottom greater than Y, or Y when there is none.
int NextBottom(const TIndentList& list, int y) {
  int result = y;
  for (const IndentRec& rec : list) {
    if (rec.Owner != nullptr || rec.Bottom <= y) continue;
    // Every bottom that gets this far is greater than y, so result == y can only mean that none
    // has been taken yet. With y 10 and float bottoms 40 and 25, result goes from 10 to 40 to 25.
    if (result == y || rec.Bottom < result) result = rec.Bottom;
  }
  return result;
}

// Largest owner-less Bottom, 0 when there is none.
int LowestBottom(const TIndentList& list) {
  int result = 0;
  bool found = false;
  for (const IndentRec& rec : list) {
    if (rec.Owner != nullptr) continue;
    // The found flag, not the start value 0, decides whether the first float is taken, so floats
    // that all end above 0 still give their own negative bottom.
    if (!found || rec.Bottom > result) result = rec.Bottom;
    found = true;
  }
  return result;
}

bool HasFloat(const TIndentList& list) {
  for (const IndentRec& rec : list)
    if (rec.Owner == nullptr) return true;
  return false;
}

}  // namespace

void IndentManagerBasic::Clear() {
  ++FChanges;
  // The count has to fall to zero together with the lists, because the edge and float queries
  // choose their path by it.
  FFloats = 0;
  LeftIndents.Clear();
  RightIndents.Clear();
  FCellOwner = nullptr;
  CurrentOwner = nullptr;
}

void IndentManagerBasic::SetCellEdges(TIndentOwner owner, int y, int right) {
  ++FChanges;
  FCellOwner = owner;
  FCellTop = y;
  FCellRight = right;
}

void IndentManagerBasic::ResetEdges(int leftOffset, int rightEdge) {
  ++FChanges;
  LeftOffset = leftOffset;
  RightEdge = rightEdge;
  CurrentOwner = nullptr;
}

bool IndentManagerBasic::Counts(const IndentRec& rec, int y) const {
  // The bottom is exclusive: a record from 10 to 30 counts at 29 but no longer at 30, so a line
  // placed at a float's Bottom is already free of it.
  return rec.Top <= y && y < rec.Bottom && (rec.Owner == nullptr || rec.Owner == CurrentOwner);
}

int IndentManagerBasic::LeftEdgeAt(int y) const {
  int x = NoLeftEdge;
  if (CellEdgesCount(y)) x = 0;
  if (FFloats == 0) {
    // Without floats only the current owner's records count: the owner is tested first.
    const TIndentOwner owner = CurrentOwner;
    for (const IndentRec& rec : LeftIndents)
      if (rec.Owner == owner && rec.Top <= y && y < rec.Bottom && rec.X > x) x = rec.X;
  } else {
    for (const IndentRec& rec : LeftIndents)
      if (Counts(rec, y) && rec.X > x) x = rec.X;
  }
  // Records are relative to the cell, so the offset is added once, after the search: X 30 with
  // LeftOffset 8 gives 38. The 0LL makes the sum 64 bits wide before it is saturated.
  return Saturate(0LL + (x == NoLeftEdge ? 0 : x) + LeftOffset);
}

int IndentManagerBasic::RightEdgeAt(int y) const {
  int x = NoRightEdge;
  if (CellEdgesCount(y) && FCellRight < x) x = FCellRight;
  if (FFloats == 0) {
    const TIndentOwner owner = CurrentOwner;
    for (const IndentRec& rec : RightIndents)
      if (rec.Owner == owner && rec.Top <= y && y < rec.Bottom && rec.X < x) x = rec.X;
  } else {
    for (const IndentRec& rec : RightIndents)
      if (Counts(rec, y) && rec.X < x) x = rec.X;
  }
  // RightEdge is already in the caller's coordinates and is returned as it is; only an X found in
  // the search still needs the offset.
  return x == NoRightEdge ? RightEdge : Saturate(0LL + x + LeftOffset);
}

int IndentManagerBasic::LowestFloatBottom() const {
  if (FFloats == 0) return 0;
  return MaxOfTwo(LowestBottom(LeftIndents), LowestBottom(RightIndents));
}

void IndentManagerBasic::FloatBottoms(int& leftBottom, int& rightBottom) const {
  if (FFloats == 0) {
    leftBottom = rightBottom = 0;
    return;
  }
  // A float reaching the end of the coordinate range keeps its bottom there.
  leftBottom = HasFloat(LeftIndents) ? Saturate(LowestBottom(LeftIndents) + 1LL) : 0;
  rightBottom = HasFloat(RightIndents) ? Saturate(LowestBottom(RightIndents) + 1LL) : 0;
}

int IndentManagerBasic::NextIndentEndY(int y) const {
  if (FFloats == 0) return y;
  int left = NextBottom(LeftIndents, y);
  int right = NextBottom(RightIndents, y);
  // An answer of y means that side has no float ending below. It has to be sorted out before the
  // minimum is taken: with y 10, no left float and a right one ending at 50, the minimum would be
  // 10 instead of 50.
  if (left == y) return right;
  if (right == y) return left;
  return MinOfTwo(left, right);
}

int IndentManagerBasic::AddLeftIndent(int x, int y) {
  // With no current owner the new record has a null owner, so Append counts it as a float.
  return Append(LeftIndents, NewIndent(x, y, OpenBottom, CurrentOwner));
}

int IndentManagerBasic::AddRightIndent(int x, int y) {
  return Append(RightIndents, NewIndent(x, y, OpenBottom, CurrentOwner));
}

void IndentManagerBasic::Remove(TIndentList& list, int index) {
  ++FChanges;
  // The owner is read before the erase destroys the record. For a bad index At is not reached, and
  // Delete throws before the float count is touched.
  const bool isFloat = index >= 0 && index < list.Count() && list.At(index).Owner == nullptr;
  list.Delete(index);
  if (isFloat) --FFloats;
}

// Erasing moves later records down by one, so indexes answered earlier for those records no longer
// fit; removing the newest first avoids this.
void IndentManagerBasic::RemoveLeftIndent(int index) { Remove(LeftIndents, index); }

void IndentManagerBasic::RemoveRightIndent(int index) { Remove(RightIndents, index); }

void IndentManagerBasic::TrimIndents(int leftCount, int rightCount) {
  ++FChanges;
  while (LeftIndents.Count() > std::max(leftCount, 0)) Remove(LeftIndents, LeftIndents.Count() - 1);
  while (RightIndents.Count() > std::max(rightCount, 0)) Remove(RightIndents, RightIndents.Count() - 1);
}

void IndentManager::AddImageFloat(int y, TFloatingObj* obj) {
  if (obj == nullptr) return;
  // Sizes come from documents: sums saturate rather than wrap.
  const long long totalWidth = 0LL + obj->DisplayWidth + obj->HSpaceLeft + obj->HSpaceRight;
  const int bottom = Saturate(0LL + y + obj->SpacedHeight());
  if (obj->Align == AlignFloatLeft) {
    // The edge is read before the float's own record is appended, or the float would be pushed
    // aside by itself. From edge 0, spaces 4 and 6 and width 100 give FloatX 4 and a record at
    // 110, where the next left float at this Y begins.
    const long long edge = 0LL + LeftEdgeAt(y) - LeftOffset;
    obj->FloatX = Saturate(edge + obj->HSpaceLeft);
    Append(LeftIndents, NewIndent(Saturate(edge + totalWidth), y, bottom, nullptr));
  } else if (obj->Align == AlignFloatRight) {
    // The spacing is part of the width taken: a right edge of 500 and a total width of 110 give a
    // record at 390, and a left space of 4 puts the picture at 394.
    const int x = Saturate(RightEdgeAt(y) - totalWidth);
    Append(RightIndents, NewIndent(x, y, bottom, nullptr));
    obj->FloatX = Saturate(0LL + x + obj->HSpaceLeft);
  }
}

void IndentManager::AddBlockFloat(int y, int extent, int height, int align) {
  // A height of 0 makes Top equal Bottom: such a record narrows no line, yet its bottom still
  // counts in the float bottom queries.
  const int bottom = Saturate(0LL + y + height);
  if (align == AlignFloatLeft)
    Append(LeftIndents, NewIndent(Saturate(0LL + extent - LeftOffset), y, bottom, nullptr));
  else if (align == AlignFloatRight)
    Append(RightIndents, NewIndent(Saturate(0LL + RightEdgeAt(y) - extent), y, bottom, nullptr));
}
