// Fuzz target of layouts that keep answers between passes: arbitrary bytes parsed as HTML must lay
// out and paint the same fresh, after a layout at another width, and as the printing copy; any
// difference aborts with both section dumps on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"

namespace {

constexpr int Wide = 600, Narrow = 230, PaintHeight = 200;

// A host whose layout errors are dropped instead of shown.
class QuietHost : public TDefaultDocumentHost {
 public:
  void ShowErrorBox(const std::string&) override {}
};

struct Document {
  QuietHost Host;
  std::unique_ptr<TSectionList> Root = std::make_unique<TSectionList>(&Host);
  Document(const uint8_t* data, size_t size) {
    Root->ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                        true, 1, 5, 10);
    ParseHtmlBuffer(Root.get(), reinterpret_cast<const char*>(data), static_cast<int>(size));
  }
};

// The section dump and the painted top rows of the document laid out at the width.
std::string Snapshot(TSectionList& root, int width) {
  TBitmap bitmap(width, PaintHeight);
  int maxWidth = 0, curs = 0;
  const int height = root.LayOutAll(bitmap.Canvas(), 0, width, PaintHeight, maxWidth, curs);
  std::string out = "height=" + std::to_string(height) + " max=" + std::to_string(maxWidth) + "\n";
  root.Dump(out, 0);
  out += '\n';
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, width, PaintHeight));
  root.PaintAll(bitmap.Canvas(), Rect(0, 0, width, PaintHeight), width, 0, 0, 0, 0);
  for (int y = 0; y < PaintHeight; ++y) {
    const uint32_t* row = bitmap.RowPixels(y);
    out.append(reinterpret_cast<const char*>(row), static_cast<size_t>(width) * sizeof(uint32_t));
  }
  return out;
}

void Expect(const std::string& expected, const std::string& got, const char* road) {
  if (expected == got) return;
  const auto dump = [](const std::string& s) { return s.substr(0, s.find("\n\n")); };
  std::fprintf(stderr, "%s differs from a fresh layout\n--- fresh\n%s\n--- %s\n%s\n", road, dump(expected).c_str(),
               road, dump(got).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Document fresh(data, size);
  const std::string narrow = Snapshot(*fresh.Root, Narrow);
  Document moved(data, size);
  const std::string wide = Snapshot(*moved.Root, Wide);
  Expect(narrow, Snapshot(*moved.Root, Narrow), "a relayout from the wide width");
  Expect(wide, Snapshot(*moved.Root, Wide), "a relayout back to the wide width");
  moved.Root->PrintTableBackground = true;  // the copy keeps every background
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*moved.Root);
  Expect(wide, Snapshot(*copy, Wide), "the printing copy");
  return 0;
}
