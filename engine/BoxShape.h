// The box that blocks share: box values, em and ex sizes and the pixel entries that no layout
// rewrites, one copy per document for every distinct shape (the document root keeps the pool).
#pragma once

#include <cstddef>
#include <functional>

#include "engine/StyleTypes.h"

// What a block shares with the document's other blocks of equal box values and font size: the
// values, the em and ex sizes, and the entries in pixels that layout never rewrites (border
// colour, padding, border widths, top and left), converted once when the shape is made. A shape
// whose entries depend on the width (a percentage) is never shared: each block holding one has a
// copy of its own, which its layouts convert.
struct TBoxShape {
  // What a shape is found by: the shared values (by identity) and the sizes.
  struct Key {
    const TSharedBoxProps& Values;
    int EmSize;
    int ExSize;
  };
  explicit TBoxShape(const Key& key)
      : Values(key.Values), EmSize(key.EmSize), ExSize(key.ExSize), ByWidth(BoxFixedEdgesUseWidth(Values)) {
    if (!ByWidth) BoxFixedEdgesInPixels(Values, 0, EmSize, ExSize, Pixels);
  }
  TBoxShape(const TBoxShape&) = default;

  TSharedBoxProps Values;
  int EmSize = 0;
  int ExSize = 0;
  bool ByWidth = false;  // the fixed entries depend on the width
  ::BoxEdges Pixels{};   // the fixed entries (the others are not used)
};

struct BoxShapeHash {
  // A shape or its key.
  template <class K>
  size_t operator()(const K& key) const {
    return std::hash<const void*>{}(&key.Values.Values()) ^ (static_cast<size_t>(key.EmSize) * 0x9E3779B1u) ^
           (static_cast<size_t>(key.ExSize) << 20);
  }
};
struct BoxShapeEqual {
  template <class K>
  bool operator()(const TBoxShape& a, const K& b) const {
    return &a.Values.Values() == &b.Values.Values() && a.EmSize == b.EmSize && a.ExSize == b.ExSize;
  }
};
// A document's one copy of each distinct shape that does not depend on the width.
using TBoxShapePool = TInternPool<TBoxShape, BoxShapeHash, BoxShapeEqual, TSharedRef<TBoxShape>>;
