// Fuzz target of the HTML parser: parses arbitrary bytes as an HTML buffer into a fresh document
// (with include and script handlers), lays it out at 600 pixels, paints its top and saves and
// restores its form values.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"

namespace {

// What the include handler answers: markup and another include command (read as a comment).
const std::string IncludeAnswer = "<b>17.12</b> <!--#Date--> <p align=center>x";

// A host with include and script handlers whose layout errors are dropped instead of shown.
class FuzzHost : public TDefaultDocumentHost {
 public:
  bool AnswersInclude() override { return true; }
  void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
               int& size) override {
    (void)params->Text();
    if (command.empty()) return;
    buffer = IncludeAnswer.data();
    size = static_cast<int>(command.size() % 2 ? IncludeAnswer.size() : 4);
  }
  bool AnswersScript() override { return true; }
  void Script(const std::string&, const std::string&, std::string text) override { Scripts += text.size(); }
  void ShowErrorBox(const std::string&) override {}
  size_t Scripts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHost host;
  TSectionList document(&host);
  document.ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, true,
                         true, 1, 5, 10);
  ParseHtmlBuffer(&document, reinterpret_cast<const char*>(data), static_cast<int>(size));
  (void)ParsedTitle.size();
  TBitmap bitmap(600, 200);
  int maxWidth = 0, curs = 0;
  int height = document.LayOutAll(bitmap.Canvas(), 0, 600, 200, maxWidth, curs);
  (void)height;
  document.PaintAll(bitmap.Canvas(), TRect{0, 0, 600, 200}, 600, 0, 0, 0, 0);
  // The forms' values, saved and put back as the history does.
  if (auto values = document.GetFormData()) document.SetFormData(*values);
  return 0;
}
