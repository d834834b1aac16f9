// Fuzz target of layouts that keep answers between passes: arbitrary bytes parsed as HTML must lay
// out and paint the same fresh, after layouts at other widths (one too narrow for any word), and as
// the printing copy; any difference aborts with both section dumps on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"
#include "tests/engine/LayoutSnapshot.h"

namespace {

constexpr int Wide = 600, Narrow = 230, Tiny = 41, PaintHeight = 200;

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

void Expect(const std::string& expected, const std::string& got, const char* road) {
  if (expected == got) return;
  std::fprintf(stderr, "%s differs from a fresh layout\n--- fresh\n%s\n--- %s\n%s\n", road,
               SnapshotDump(expected).c_str(), road, SnapshotDump(got).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Document fresh(data, size);
  const std::string narrow = LayoutSnapshot(*fresh.Root, Narrow, PaintHeight);
  Document moved(data, size);
  const std::string wide = LayoutSnapshot(*moved.Root, Wide, PaintHeight);
  Expect(narrow, LayoutSnapshot(*moved.Root, Narrow, PaintHeight), "a relayout from the wide width");
  (void)LayoutSnapshot(*moved.Root, Tiny, PaintHeight);  // where nothing fits
  Expect(wide, LayoutSnapshot(*moved.Root, Wide, PaintHeight), "a relayout back to the wide width");
  moved.Root->PrintTableBackground = true;  // the copy keeps every background
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*moved.Root);
  Expect(wide, LayoutSnapshot(*copy, Wide, PaintHeight), "the printing copy");
  return 0;
}
