// Fuzz target of the CSS reader: arbitrary bytes as linked sheets (no base, a folder, an address),
// as STYLE element text through the scanner and as a style attribute, then one cascaded element.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CssReader.h"
#include "engine/HtmlScanner.h"
#include "engine/StyleBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  TStyleList sheet(nullptr);
  sheet.LoadDefaultStyleSheet("Times New Roman", "Courier New", 12, 0, 0xFF0000, 0x800080, 0xFF0000, true, 1, 5, 10);
  ParseLinkedStyleSheet(sheet, text, "");
  ParseLinkedStyleSheet(sheet, text, "/docs/css/");
  ParseLinkedStyleSheet(sheet, text, "proto://srv/a/");

  // As the text of a STYLE element: an exactly sized copy behind a start tag.
  std::string element = "<style>" + text;
  std::vector<char> source(element.begin(), element.end());
  ResetScanner(nullptr);
  SetScannerSource(SourceBuffer, source.data(), source.data() + source.size());
  try {
    NextChar();
    NextToken();
    if (CurrentSymbol == StyleSy) ParseStyleElement(sheet);
  } catch (const EParseError&) {
    // Not raised while a sheet is read; the tag itself cannot leave a comment open.
  }
  SetScannerSource(SourceBuffer, nullptr, nullptr);
  CurrentAttributes.reset();

  auto attribute = std::make_shared<TStyleRule>();
  ParseStyleAttribute(text, *attribute);

  // Every key and value the reader produced goes through the sheet's look-ups and conversions.
  for (int i = 0; i < sheet.Count(); ++i) {
    TProperties values;
    values.InitDefaultProps(*sheet.RuleAt(i));
    BoxProps box;
    values.CopyBoxProps(box);
    (void)SplitDescendantKey(sheet.Strings(i));
  }
  // An element p.x#y inside div.x and ul, with the style attribute, as the parser opens it.
  ElementStack.Clear();
  for (const char* tag : {"default", "div", "ul"}) {
    auto* entry = new TProperties;
    entry->Tag = tag;
    entry->Class = "x";
    ElementStack.Add(entry);
  }
  auto* styled = new TProperties;
  ElementStack.Add(styled);
  CascadeStyles(*styled, sheet, "p", "x", "y", "", attribute);
  ElementStack.Clear();
  return 0;
}
