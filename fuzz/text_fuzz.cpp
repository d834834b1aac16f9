// Fuzz target of the plain-text parse: arbitrary bytes read as the lines of a text file into a
// fresh document, every line one preformatted section, laid out at 300 pixels and painted.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSectionList document;
  document.ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, true,
                         true, 1, 5, 10);
  TStringList lines;
  lines.SetText(std::string(reinterpret_cast<const char*>(data), size));
  try {
    ParseTextStrings(&document, lines);
  } catch (const Exception&) {
    return 0;  // a failure of the parse reaches the caller of this entry point
  }
  TBitmap bitmap(300, 200);
  int maxWidth = 0, curs = 0;
  (void)document.LayOutAll(bitmap.Canvas(), 0, 300, 200, maxWidth, curs);
  document.PaintAll(bitmap.Canvas(), TRect{0, 0, 300, 200}, 300, 0, 0, 0, 0);
  return 0;
}
