// The engine's small shared tools: the owning list TFreeList, the search of lists sorted by source
// position, integer helpers, file URLs to local paths, blank trimming, wrapped text, memory blocks,
// text widths and the 3-D frame painters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

// A list that owns its objects: Clear and the destructor free every item in index order. Delete
// (inherited) removes one entry without freeing it.
template <class T>
class TFreeList : public TList<T> {
 public:
  TFreeList() = default;
  ~TFreeList() override { FreeAll(); }
  void Clear() override { FreeAll(); }

 private:
  void FreeAll() {
    // Free in index order; an item's destructor may not touch this list.
    for (T* item : *this) delete item;
    TList<T>::Clear();
  }
};

// The first item at source position pos or later in a list sorted by position (its objects'
// Pos), or the list's end.
template <class T>
auto FirstAtOrAfter(const TList<T>& list, int pos) {
  return std::lower_bound(list.begin(), list.end(), pos, [](const T* item, int p) { return item->Pos < p; });
}

inline int MinOfTwo(int a, int b) { return a < b ? a : b; }
inline int MaxOfTwo(int a, int b) { return a > b ? a : b; }

// Decodes %XX escapes (stopping at the first invalid one, or at a "%" in the first position) and,
// when the text holds a "/", removes a leading "file://" in any letter case.
std::string UrlToDosPath(const std::string& url);
// UrlToDosPath, then a path rooted at exactly one "/" or "\" (not from a file: URL) gets the
// server root in front; one rooted at two is left alone.
std::string QualifyDosPath(const std::string& url, const std::string& serverRoot);
// Removes characters of codes 0 to 32 at both ends.
std::string TrimBlanks(const std::string& s);

// Draws text word-wrapped inside the rectangle, clipped to it, without background; lines that do
// not fit above the bottom are left out.
void DrawWrappedText(TCanvas& canvas, int left, int top, int right, int bottom, const std::string& text);

// A memory block for large pixel buffers.
struct AllocRec {
  std::unique_ptr<unsigned char[]> Ptr;
  size_t ASize = 0;
  bool Global = false;  // a block of 65280 bytes or more
};
// Raises the silent abort when a large block cannot be had, out-of-memory for a small one.
AllocRec* AllocBlock(size_t size);
void FreeBlock(AllocRec* block);

// Width of count characters on the device context.
int TextWidthOf(HDC dc, const char* s, int count);

class TSectionList;
// The frame of a form control on a printer or preview canvas: raised for push buttons.
void DrawControlFrame(TCanvas& canvas, int left, int top, int right, int bottom, bool raised);
// A 1-pixel 3-D rectangle in system colours, lighter on light or printed backgrounds.
void DrawBevelRect(const TSectionList* root, TCanvas& canvas, int left, int top, int right, int bottom,
                   bool raised);
void DrawBevelRectColored(const TSectionList* root, TCanvas& canvas, int left, int top, int right, int bottom,
                          TColor light, TColor dark, bool raised);

// Restores the canvas's pen and brush when it goes.
class PenBrushSaver {
 public:
  explicit PenBrushSaver(TCanvas& canvas) : FCanvas(canvas) {
    FPen.Assign(canvas.Pen());
    FBrush.Assign(canvas.Brush());
  }
  ~PenBrushSaver() {
    FCanvas.SetPen(FPen);
    FCanvas.SetBrush(FBrush);
  }
  PenBrushSaver(const PenBrushSaver&) = delete;
  PenBrushSaver& operator=(const PenBrushSaver&) = delete;

 private:
  TCanvas& FCanvas;
  TPen FPen;
  TBrush FBrush;
};
