// What the text tests share: the property set of a plain run of text in a given face, size, weight
// and colour, left-aligned and undecorated.
#pragma once

#include <memory>
#include <string>

#include "engine/StyleBase.h"

inline std::unique_ptr<TProperties> MakeTextProps(const std::string& family, double points, const char* weight,
                                                  TColor color) {
  using P = PropertyIndex;
  auto props = std::make_unique<TProperties>();
  props->Props[P::FontFamily] = family;
  props->Props[P::FontSize] = points;
  props->Props[P::FontWeight] = weight;
  props->Props[P::FontStyle] = "normal";
  props->Props[P::TextDecoration] = "none";
  props->Props[P::Color] = static_cast<int32_t>(color);
  props->Props[P::TextAlign] = "left";
  return props;
}
