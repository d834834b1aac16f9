// Fuzz target of the HTML scanner: reads every token of an arbitrary source to its end, with an
// include handler and the PRE, NOBR, STYLE and SCRIPT states switched the way the parser does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DocumentHost.h"
#include "engine/HtmlScanner.h"

namespace {

// What the include handler answers: markup, an entity, another include command (read as an
// ordinary comment) and the start of a comment that the main source has to close.
const char IncludeAnswer[] = "<b>17.12</b> &amp; <!--#Date--> <a id=x href=\"y\">z</a> <!--";

// A host that answers include commands.
class IncludeHost : public TDefaultDocumentHost {
 public:
  bool AnswersInclude() override { return true; }
  void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
               int& size) override {
    if (command.empty()) return;  // no answer
    buffer = IncludeAnswer;
    size = static_cast<int>(command.size() % 2 ? sizeof(IncludeAnswer) - 1 : 5);
    (void)params->Text();
  }
};

// Stands in for a style-sheet reader: reads characters up to "<" or the end, as STYLE text is read.
void SkipStyleText() {
  while (CurrentChar != '<' && CurrentChar != EofChar) ReadChar();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exactly sized copy, so that any read past the end is reported.
  std::vector<char> source(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  IncludeHost host;
  ResetScanner(&host);
  SetScannerSource(SourceBuffer, source.data(), source.data() + source.size());
  try {
    NextChar();
    NextToken();
    while (CurrentSymbol != EofSy) {
      switch (CurrentSymbol) {
        case PreSy: InPre = true; break;
        case PreEndSy: InPre = false; break;
        case NobrSy: NoBreakActive = true; break;
        case NobrEndSy: NoBreakActive = false; break;
        case ScriptSy: NoMarkupMode = true; break;
        case ScriptEndSy: NoMarkupMode = false; break;
        case StyleSy: SkipStyleText(); break;
        case TextSy: (void)SharedToken.TokenText(); break;
        default: break;
      }
      if (CurrentSymbol != TextSy && CurrentSymbol != OtherChar && CurrentAttributes) {
        (void)CurrentAttributes->ClassValue();
        (void)CurrentAttributes->IdValue();
        (void)CurrentAttributes->StyleAttributeProps();
      }
      NextToken();
    }
  } catch (const EParseError&) {
    // A comment left open at the end of the source.
  }
  // The source copy goes away: leave the scanner pointing at nothing.
  SetScannerSource(SourceBuffer, nullptr, nullptr);
  CurrentAttributes.reset();
  ResetScanner(nullptr);
  return 0;
}
