// What the relayout checks compare: a document laid out at a width, as its section dump, a blank
// line, and the pixels of its painted top rows. Shared by the relayout tests and fuzz target.
#pragma once

#include <cstdint>
#include <string>

#include "engine/SectionList.h"
#include "platform/Graphics.h"

inline std::string LayoutSnapshot(TSectionList& root, int width, int paintHeight) {
  TBitmap bitmap(width, paintHeight);
  int maxWidth = 0;
  int curs = 0;
  const int height = root.LayOutAll(bitmap.Canvas(), 0, width, paintHeight, maxWidth, curs);
  std::string out = "height=" + std::to_string(height) + " max=" + std::to_string(maxWidth) + "\n";
  root.Dump(out, 0);
  out += '\n';
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, width, paintHeight));
  root.PaintAll(bitmap.Canvas(), Rect(0, 0, width, paintHeight), width, 0, 0, 0, 0);
  for (int y = 0; y < paintHeight; ++y) {
    const uint32_t* row = bitmap.RowPixels(y);
    out.append(reinterpret_cast<const char*>(row), static_cast<size_t>(width) * sizeof(uint32_t));
  }
  return out;
}

// The dump part of a snapshot.
inline std::string SnapshotDump(const std::string& snapshot) { return snapshot.substr(0, snapshot.find("\n\n")); }
