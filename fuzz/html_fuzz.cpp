// Fuzz target of the HTML parser: parses arbitrary bytes as an HTML buffer into a fresh document
// (with include, sound, meta and script handlers), lays it out at 600 pixels and paints its top.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"

namespace {

// A document whose layout errors are dropped instead of shown in a box.
class QuietDocument : public TSectionList {
 public:
  using TSectionList::TSectionList;
  void ShowErrorBox(const std::string&) override {}
};

// What the include handler answers: markup and another include command (read as a comment).
const std::string IncludeAnswer = "<b>17.12</b> <!--#Date--> <p align=center>x";

void Include(TObject*, const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
             int& size) {
  (void)params->Text();
  if (command.empty()) return;
  buffer = IncludeAnswer.data();
  size = static_cast<int>(command.size() % 2 ? IncludeAnswer.size() : 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietDocument document;
  document.ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, true,
                         true, 1, 5, 10);
  size_t scripts = 0;
  document.OnScript = [&scripts](TObject*, const std::string&, const std::string&, std::string text) {
    scripts += text.size();
  };
  ParseHtmlBuffer(&document, reinterpret_cast<const char*>(data), static_cast<int>(size), Include,
                  [](TObject*, const std::string&, int, bool) {},
                  [](TObject*, const std::string&, const std::string&, const std::string&) {});
  (void)ParsedTitle.size();
  TBitmap bitmap(600, 200);
  int maxWidth = 0, curs = 0;
  int height = document.LayOutAll(bitmap.Canvas(), 0, 600, 200, maxWidth, curs);
  (void)height;
  document.PaintAll(bitmap.Canvas(), TRect{0, 0, 600, 200}, 600, 0, 0, 0, 0);
  return 0;
}
