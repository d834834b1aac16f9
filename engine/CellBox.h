// The box values of a table cell (paddings, borders, border colour, height) that most cells of a
// table have alike, and the pool in which a document keeps one shared copy of each.
#pragma once

#include <cstddef>
#include <functional>

#include "engine/StyleTypes.h"
#include "platform/Types.h"

struct TCellBox {
  int PadTop = 0, PadRight = 0, PadBottom = 0, PadLeft = 0;
  int BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  int SpecHeight = 0;      // HEIGHT attribute or height property, pixels
  TColor BorderColor = 0;  // border-color, clNone when not given; 0 in placeholders and the caption
  bool HasBorder = false;
  bool operator==(const TCellBox&) const = default;
};

struct TCellBoxHash {
  size_t operator()(const TCellBox& box) const {
    size_t hash = box.HasBorder ? 1 : 0;
    for (int value : {box.PadTop, box.PadRight, box.PadBottom, box.PadLeft, box.BorderTop, box.BorderRight,
                      box.BorderBottom, box.BorderLeft, box.SpecHeight, static_cast<int>(box.BorderColor)})
      hash = hash * 31 + std::hash<int>{}(value);
    return hash;
  }
};

using TCellBoxPool = TInternPool<TCellBox, TCellBoxHash, std::equal_to<TCellBox>, TSharedRef<TCellBox>>;
