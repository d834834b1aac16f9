// The box values of a table cell (paddings, borders, border colour, height) that most cells of a
// table have alike, and the pool in which a document keeps one shared copy of each.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>

#include "engine/StyleTypes.h"
#include "platform/Types.h"

struct TCellBox {
  int PadTop = 0, PadRight = 0, PadBottom = 0, PadLeft = 0;
  int BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  int SpecHeight = 0;      // HEIGHT attribute or height property, pixels
  TColor BorderColor = 0;  // border-color, clNone when not given; 0 in placeholders and the caption
  int HasBorder = false;   // a visible border (an int, so that the values hold no padding)
  // Compared as the bytes they are: every byte is a value's.
  bool operator==(const TCellBox& other) const { return std::memcmp(this, &other, sizeof(TCellBox)) == 0; }
};
static_assert(sizeof(TCellBox) == 11 * sizeof(int), "a cell box holds no padding");

struct TCellBoxHash {
  size_t operator()(const TCellBox& box) const {
    size_t hash = static_cast<size_t>(box.HasBorder);
    for (int value : {box.PadTop, box.PadRight, box.PadBottom, box.PadLeft, box.BorderTop, box.BorderRight,
                      box.BorderBottom, box.BorderLeft, box.SpecHeight, static_cast<int>(box.BorderColor)})
      hash = hash * 31 + std::hash<int>{}(value);
    return hash;
  }
};

using TCellBoxPool = TInternPool<TCellBox, TCellBoxHash, std::equal_to<TCellBox>, TSharedRef<TCellBox>>;
