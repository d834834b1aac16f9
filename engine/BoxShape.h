// The box that blocks share: box values, em and ex sizes and the pixel entries that no layout
// rewrites, one copy per document for every distinct shape (the document root keeps the pool).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/StyleBase.h"
#include "engine/StyleTypes.h"

struct TBlockExtras;

// What a block shares with the document's other blocks of equal box values and font size: the
// values, the em and ex sizes, and the entries in pixels that layout never rewrites (background and
// border colours, padding, border widths, top and left), converted once when the shape is made.
// A list item's shape also holds the font of its marker. A block holds a shape of its own, never
// shared, when its entries depend on the width (a percentage: its layouts convert them) or when it
// has a side record (Extras).
struct TBoxShape {
  // What a shape is found by: the shared values and the marker font (by identity) and the sizes.
  struct Key {
    const TSharedBoxProps& Values;
    int EmSize;
    int ExSize;
    const TSharedRef<TRunFont>& MarkerFont;
  };
  // (These three are defined with the blocks, which know the side record.)
  explicit TBoxShape(const Key& key);
  // A copy for a block to hold as its own: values, sizes and entries, without the side record.
  TBoxShape(const TBoxShape& source);
  ~TBoxShape();

  TSharedBoxProps Values;
  int EmSize = 0;
  int ExSize = 0;
  bool ByWidth = false;  // the fixed entries depend on the width
  bool Own = false;      // held by one block alone
  ::BoxEdges Pixels{};   // the fixed entries (the others are not used)
  // A list item's marker font, shared with the document's runs of an equal font; none for other
  // blocks.
  TSharedRef<TRunFont> MarkerFont;
  // The side record of the block that holds the shape as its own; none in a shared shape.
  std::unique_ptr<TBlockExtras> Extras;
};

struct BoxShapeHash {
  // A shape or its key.
  template <class K>
  size_t operator()(const K& key) const {
    return std::hash<const void*>{}(&key.Values.Values()) ^ (static_cast<size_t>(key.EmSize) * 0x9E3779B1u) ^
           (static_cast<size_t>(key.ExSize) << 20) ^ (std::hash<const void*>{}(key.MarkerFont.get()) << 1);
  }
};
struct BoxShapeEqual {
  template <class K>
  bool operator()(const TBoxShape& a, const K& b) const {
    return &a.Values.Values() == &b.Values.Values() && a.EmSize == b.EmSize && a.ExSize == b.ExSize &&
           a.MarkerFont == b.MarkerFont;
  }
};
// A document's one copy of each distinct shape that does not depend on the width.
using TBoxShapePool = TInternPool<TBoxShape, BoxShapeHash, BoxShapeEqual, TSharedRef<TBoxShape>>;
