// The indent manager of a cell: where a line at a given Y may start and end, narrowed by the edges
// of the block boxes being laid out and by left- and right-floating images, panels and blocks.
#pragma once

#include <memory>
#include <vector>

#include "engine/HtmlUtils.h"

class TFloatingObj;

// Identifies the block or cell that made an indent; only compared, never dereferenced.
using TIndentOwner = const void*;

// One indent. A left indent's X is where usable space begins to its right, a right indent's X where
// it ends, both relative to the cell's left edge. It covers Y when Top <= Y < Bottom.
struct IndentRec {
  int X = 0;
  int Top = 0;
  int Bottom = 0;
  TIndentOwner Owner = nullptr;  // nothing for a float, which counts for everybody
};

// The indents of one side: blocks add and remove theirs at every layout, and the list keeps its
// room between layouts. A cell that never holds a block or a float (most table cells) makes none.
class TIndentList {
 public:
  int Count() const { return FItems ? static_cast<int>(FItems->size()) : 0; }
  bool Empty() const { return !FItems || FItems->empty(); }
  const IndentRec* begin() const { return FItems ? FItems->data() : nullptr; }
  const IndentRec* end() const { return FItems ? FItems->data() + FItems->size() : nullptr; }

 private:
  // Changed only through the indent manager, which counts the changes.
  friend class IndentManagerBasic;
  // Appends the record; answers its index.
  int Add(const IndentRec& rec) {
    if (!FItems) FItems = std::make_unique<std::vector<IndentRec>>();
    FItems->push_back(rec);
    return Count() - 1;
  }
  // The record at the index, which must exist.
  const IndentRec& At(int index) const { return (*FItems)[static_cast<size_t>(index)]; }
  // Removes the record at the index (EListError when there is none).
  void Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds");
    FItems->erase(FItems->begin() + index);
  }
  void Clear() {
    if (FItems) FItems->clear();
  }

  std::unique_ptr<std::vector<IndentRec>> FItems;
};

class IndentManagerBasic {
 public:
  // Bottom of an indent that stays open until it is removed.
  static constexpr int OpenBottom = 9999999;
  // Start values of the edge searches, meaning "no indent found".
  static constexpr int NoLeftEdge = -99999;
  static constexpr int NoRightEdge = 99999;

  IndentManagerBasic() = default;
  IndentManagerBasic(const IndentManagerBasic&) = delete;
  IndentManagerBasic& operator=(const IndentManagerBasic&) = delete;
  ~IndentManagerBasic() = default;

  // Frees every record of both lists; no current owner.
  void Clear();
  // Sets the cell's edges in the caller's coordinates; no current owner (records kept).
  void ResetEdges(int leftOffset, int rightEdge);

  // X where a line at Y may start (LeftOffset when no indent covers Y).
  int LeftEdgeAt(int y) const;
  // X where a line at Y must end (RightEdge when no indent covers Y).
  int RightEdgeAt(int y) const;
  // Lowest Bottom of all floats (owner-less indents), 0 when there are none.
  int LowestFloatBottom() const;
  // For each side the lowest float Bottom plus 1, 0 when that side has none (for CLEAR).
  void FloatBottoms(int& leftBottom, int& rightBottom) const;
  // The nearest float Bottom below Y, or Y itself when none lies below.
  int NextIndentEndY(int y) const;

  // New open indent from Y owned by the current owner; answers its index.
  int AddLeftIndent(int x, int y);
  int AddRightIndent(int x, int y);
  // Frees and removes the record at the index.
  void RemoveLeftIndent(int index);
  void RemoveRightIndent(int index);
  // Removes the last records down to the given counts (what a failed layout left behind).
  void TrimIndents(int leftCount, int rightCount);
  // The edges of a cell's own content while the cell lays it out: for that owner, from Y down, a
  // line starts at X 0 and ends at right, as two open indents of the owner at those X would say,
  // but kept without records, so that a cell of text alone makes none. No owner ends them.
  void SetCellEdges(TIndentOwner owner, int y, int right);
  // Counts every change of the records or the edges: queries asked again with the same count,
  // owner and Y answer the same.
  unsigned Changes() const { return FChanges; }

  int Width = 0;      // layout width of the cell
  int ClipWidth = 0;  // stored from the cell's paint call; no query reads it
  TIndentList LeftIndents;
  TIndentList RightIndents;
  TIndentOwner CurrentOwner = nullptr;  // the block or cell now laying out its content
  int LeftOffset = 0;                   // X of the cell's left edge in the caller's coordinates
  int RightEdge = 0;                    // X of the cell's right edge in the same coordinates

 protected:
  int Append(TIndentList& list, const IndentRec& rec) {
    ++FChanges;
    const int index = list.Add(rec);
    if (rec.Owner == nullptr) ++FFloats;
    return index;
  }

 private:
  bool Counts(const IndentRec& rec, int y) const;
  // Whether the cell's own edges count at Y.
  bool CellEdgesCount(int y) const {
    return FCellOwner != nullptr && FCellOwner == CurrentOwner && FCellTop <= y && y < OpenBottom;
  }
  // Removes the record at the index, keeping the count of floats.
  void Remove(TIndentList& list, int index);
  unsigned FChanges = 0;
  int FFloats = 0;  // owner-less records in both lists; without any the float queries answer at once
  TIndentOwner FCellOwner = nullptr;  // SetCellEdges
  int FCellTop = 0;
  int FCellRight = 0;
};

// The indent manager that cells create: adds the registration of floats.
class IndentManager : public IndentManagerBasic {
 public:
  IndentManager() = default;
  // lent: see Lent.
  explicit IndentManager(bool lent) : Lent(lent) {}

  // Registers a left (align 5) or right (align 6) floating image or panel at Y and sets its FloatX;
  // other align codes and no object register nothing. Called during layout (LeftOffset 0).
  void AddImageFloat(int y, TFloatingObj* obj);
  // Registers a floating block's rectangle: for align 5 Extent is the X of the box's right side,
  // for align 6 the box's full width. Other align codes register nothing.
  void AddBlockFloat(int y, int extent, int height, int align);

  bool Lent = false;  // the document's, lent to table cells that keep no manager of their own
};
