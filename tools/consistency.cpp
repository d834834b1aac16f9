// The consistency checker: a document must look the same whichever road it takes to the screen. For
// each file it compares, through the viewer's own loading road on Qt's offscreen platform:
//   relayout  a fresh layout at a width against one laid out at another width first (dumps, pixels);
//   copy      the printing copy of the document laid out and painted against the document itself;
//   scroll    the document painted screen by screen against the same painted in short scroll steps.
//
//   vandrel-consistency FILE...
//
// Prints one line per difference, "DIFF KIND FILE: DETAIL", then "N files, M differences"; the exit
// status is 1 when any check differs, 2 on bad arguments. A file that cannot be opened is reported
// on standard error and counts as a difference. Each relayout goes from 800 pixels to 300 and to 37,
// and from 300 to 800; the copy is laid out at 600 and 230.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "controls/DocViewer.h"
#include "engine/SectionList.h"
#include "platform/Charset.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

constexpr int ScreenHeight = 600;
constexpr int ScrollStep = 97;  // a step that meets line boundaries at places other than a screen's
constexpr int MaxRows = 20000;  // the rows of a document that are painted and compared

struct Shot {
  std::string Dump;
  std::vector<uint32_t> Pixels;
};

void Open(TDocViewer& viewer, const std::string& name, int width) {
  viewer.SetBorderStyle(htNone);
  viewer.SetScrollBars(ssNone);
  viewer.SetBounds(0, 0, width + 1, ScreenHeight);
  if (AnsiUpperCase(ExtractFileExt(name)) == ".TXT")
    viewer.OpenTextFile(name);
  else
    viewer.OpenFile(name);
}

// The document painted from the top in scroll steps of step rows; each paint gives the picture the
// rows of its step.
std::vector<uint32_t> Paint(TDocViewer& viewer, int width, int step) {
  const int rows = std::clamp(viewer.DocHeight(), 1, MaxRows);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * rows);
  TBitmap screen(width, ScreenHeight);
  for (int y = 0; y < rows; y += step) {
    viewer.ScrollToY(y);
    const int top = viewer.VPosition();
    viewer.PaintPanel()->PaintTo(screen, 0, 0, false);
    for (int r = y; r < std::min(rows, y + step); ++r) {
      if (r - top < 0 || r - top >= ScreenHeight) continue;
      const uint32_t* row = screen.RowPixels(r - top);
      std::copy(row, row + width, pixels.begin() + static_cast<size_t>(r) * width);
    }
  }
  return pixels;
}

Shot Take(TDocViewer& viewer, int width) {
  Shot shot;
  viewer.SectionList()->Dump(shot.Dump, 0);
  shot.Dump = "height=" + std::to_string(viewer.DocHeight()) + "\n" + shot.Dump;
  shot.Pixels = Paint(viewer, width, ScreenHeight);
  return shot;
}

// The top of a document laid out and painted straight through its root, as a print run does.
std::vector<uint32_t> PaintRoot(TSectionList& root, int width) {
  TBitmap bitmap(width, ScreenHeight);
  int maxWidth = 0, curs = 0;
  root.LayOutAll(bitmap.Canvas(), 0, width, ScreenHeight, maxWidth, curs);
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, width, ScreenHeight));
  root.PaintAll(bitmap.Canvas(), Rect(0, 0, width, ScreenHeight), width, 0, 0, 0, 0);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < ScreenHeight; ++y) {
    const uint32_t* row = bitmap.RowPixels(y);
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

int Check(const std::string& name) {
  int differences = 0;
  auto report = [&](const char* kind, const std::string& detail) {
    std::printf("DIFF %s %s: %s\n", kind, BytesToUtf8(name, ANSI_CHARSET).c_str(), detail.c_str());
    ++differences;
  };
  for (const auto& [first, second] : {std::pair{800, 300}, std::pair{300, 800}, std::pair{800, 37}}) {
    const std::string order = std::to_string(first) + " then " + std::to_string(second);
    TDocViewer fresh;
    Open(fresh, name, second);
    const Shot expected = Take(fresh, second);
    TDocViewer moved;
    Open(moved, name, first);
    (void)Take(moved, first);
    moved.SetBounds(0, 0, second + 1, ScreenHeight);
    const Shot got = Take(moved, second);
    if (got.Dump != expected.Dump)
      report("relayout", order + ": the layout differs");
    else if (got.Pixels != expected.Pixels)
      report("relayout", order + ": the pixels differ");
    if (Paint(fresh, second, ScrollStep) != expected.Pixels)
      report("scroll", "at " + std::to_string(second) + ": steps of " + std::to_string(ScrollStep) +
                           " paint otherwise");
  }
  for (int width : {600, 230}) {
    TDocViewer viewer;
    Open(viewer, name, width);
    const std::vector<uint32_t> own = PaintRoot(*viewer.SectionList(), width);
    // The copy keeps every background, as the screen shows it.
    viewer.SectionList()->PrintTableBackground = true;
    std::unique_ptr<TSectionList> copy = TSectionList::Clone(*viewer.SectionList());
    if (PaintRoot(*copy, width) != own) report("copy", "at " + std::to_string(width) + ": the pixels differ");
  }
  return differences;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vandrel-consistency FILE...\n");
    return 2;
  }
  EnsureWidgetApplication();
  int differences = 0;
  for (int i = 1; i < argc; ++i) {
    // Names on the file system are handed over in the viewer's own character set.
    const std::string name = Utf8ToBytes(argv[i], ANSI_CHARSET);
    try {
      differences += Check(name);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vandrel-consistency: %s: %s\n", argv[i], BytesToUtf8(e.what(), ANSI_CHARSET).c_str());
      ++differences;
    }
  }
  std::printf("%d files, %d differences\n", argc - 1, differences);
  return differences == 0 ? 0 : 1;
}
