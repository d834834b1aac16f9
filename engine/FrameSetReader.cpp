// Frame-set documents: the frame-set test and the frame-set parse. Both run the HTML scanner over
// the source in memory and build no document root; the parse hands each FRAMESET and FRAME to the
// frame viewer's callbacks and reads TITLE, BASE and META as the HTML parse does.
#include "engine/FrameSetReader.h"

#include <utility>

#include "platform/SysUtils.h"

namespace {

// The body content that ends the test and the head of a frame-set document.
const SymbolSet& StopSet() {
  static const SymbolSet set{BodySy, PSy,          HSy,    HrSy,   OlSy,    UlSy,    DirSy,  MenuSy,
                             DlSy,   AddressSy,    BlockquoteSy, PreSy, ImgSy, TableSy, FormSy};
  return set;
}

// The source as one memory range; false when a string list, stream or buffer is not given.
bool LoadSource(int sourceKind, const std::string& fileName, const TStringList* strings, const std::string* stream,
                const char* buffer, int bufferLength, std::string& source) {
  switch (sourceKind) {
    case SourceFile:
      if (!ReadFileBytes(fileName, source)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
      return true;
    case SourceStrings:
      if (!strings) return false;
      source = strings->Text();
      return true;
    case SourceStream:
      if (!stream) return false;
      source = *stream;
      return true;
    case SourceBuffer:
      if (!buffer) return false;
      if (bufferLength > 0) source.assign(buffer, static_cast<size_t>(bufferLength));
      return true;
    default:
      return false;
  }
}

// The scanner set up over a source for the test or the parse, and left clean however the scan
// ends: no include host (include commands are read as comments), no open modes, the parse's
// head results emptied.
class FrameSetScan {
 public:
  FrameSetScan(int sourceKind, const std::string& source) {
    SourceKind = sourceKind;
    SetScannerSource(sourceKind, source.data(), source.data() + source.size());
    ResetScanner(nullptr);
    ParsedTitle.clear();
    ParsedBase.clear();
    ParsedBaseTarget.clear();
    ListLevel = 0;
  }
  ~FrameSetScan() {
    SetScannerSource(SourceKind, nullptr, nullptr);
    CurrentAttributes.reset();
    NoMarkupMode = false;
    InComment = false;
  }
  FrameSetScan(const FrameSetScan&) = delete;
  FrameSetScan& operator=(const FrameSetScan&) = delete;
};

std::string AttributeValue(HtmlSymbol symbol) {
  TAttribute* attribute;
  return CurrentAttributes->FindAttribute(symbol, attribute) ? attribute->Text : std::string();
}

// Steps over tokens up to the end symbol (left current) or the end of the source.
void SkipTo(HtmlSymbol endSymbol) {
  while (CurrentSymbol != endSymbol && CurrentSymbol != EofSy) NextToken();
}

// Steps over a FRAMESET element and all it holds, its own nested sets included; leaves its
// /FRAMESET (or the end of the source) current.
void SkipFrameSet() {
  int depth = 1;
  NextToken();
  while (CurrentSymbol != EofSy) {
    if (CurrentSymbol == FramesetSy) {
      ++depth;
    } else if (CurrentSymbol == FramesetEndSy) {
      if (--depth == 0) return;
    } else if (CurrentSymbol == ScriptSy) {
      SkipScript();
      if (CurrentSymbol == EofSy) return;
    }
    NextToken();
  }
}

class FrameSetParse {
 public:
  FrameSetParse(TFrameSetViewerBase& viewer, const std::string& documentName)
      : FViewer(viewer), FDocumentName(documentName) {}

  void Run(TObject* topSet) {
    NextChar();
    NextToken();
    while (CurrentSymbol != EofSy && !StopSet().Contains(CurrentSymbol)) {
      switch (CurrentSymbol) {
        case TitleSy:
          ParseTitleElement();
          break;
        case BaseSy:
          ParseBaseElement();
          break;
        case FramesetSy:
          // A second FRAMESET after the first one's end goes into the same set.
          ParseFrameSet(topSet, 1);
          NextToken();
          break;
        case MetaSy:
          ParseMeta(topSet);
          break;
        default:
          // BGSOUND raises no sound event here.
          StepOver();
          break;
      }
    }
  }

 private:
  // Any other token: NOFRAMES and SCRIPT are stepped over with their content, anything else alone.
  static void StepOver() {
    if (CurrentSymbol == NoframesSy)
      SkipTo(NoframesEndSy);
    else if (CurrentSymbol == ScriptSy)
      SkipScript();
    NextToken();
  }

  // The set's FRAMESET tag is current; returns with its /FRAMESET (or the end of the source)
  // current. The set is closed however its element ends, a failure inside it included, so that
  // every set the viewer was given is finished.
  void ParseFrameSet(TObject* set, int depth) {
    FViewer.ApplyFrameSetAttributes(set, *CurrentAttributes);
    try {
      NextToken();
      while (CurrentSymbol != FramesetEndSy && CurrentSymbol != EofSy) {
        switch (CurrentSymbol) {
          case FramesetSy: {
            TObject* nested = depth < MaxFrameSetNesting ? FViewer.NewSubFrameSet(set) : nullptr;
            if (nested)
              ParseFrameSet(nested, depth + 1);
            else
              SkipFrameSet();
            NextToken();
            break;
          }
          case FrameSy:
            FViewer.AppendFrame(set, *CurrentAttributes, FDocumentName);
            NextToken();
            break;
          default:
            StepOver();
            break;
        }
      }
    } catch (...) {
      try {
        FViewer.CloseFrameSet(set);
      } catch (...) {
        // The first failure is the one that ends the parse.
      }
      throw;
    }
    FViewer.CloseFrameSet(set);
  }

  // A META element: no character set is taken here; the viewer decides on charset and refresh.
  void ParseMeta(TObject* set) {
    std::string httpEquiv = AttributeValue(HttpequivSy);
    std::string name = AttributeValue(NameSy);
    std::string content = AttributeValue(ContentSy);
    try {
      FViewer.FrameSetMeta(set, httpEquiv, name, content);
    } catch (const EParseRunning&) {
      // The handler tried to start a parse of its own: refused, and this one goes on.
    }
    NextToken();
  }

  TFrameSetViewerBase& FViewer;
  std::string FDocumentName;
};

}  // namespace

bool IsFrameSetDocument(int sourceKind, const std::string& fileName, const TStringList* strings,
                        const std::string* stream, const char* buffer, int bufferLength) {
  ParseRunScope running;
  std::string source;
  if (!LoadSource(sourceKind, fileName, strings, stream, buffer, bufferLength, source)) return false;
  FrameSetScan scan(sourceKind, source);
  try {
    NextChar();
    NextToken();
    while (CurrentSymbol != EofSy) {
      if (CurrentSymbol == FramesetSy) return true;
      if (StopSet().Contains(CurrentSymbol)) return false;
      if (CurrentSymbol == ScriptSy) SkipScript();
      NextToken();
    }
  } catch (...) {
    // A source the scanner cannot read to its end is no frame-set document.
    ReportParseFailure();
  }
  return false;
}

void TFrameSetViewerBase::ParseFrameSetDocument(TObject* frameSet, int sourceKind, const std::string& fileName,
                                                const TStringList* strings, const std::string* stream,
                                                const char* buffer, int bufferLength) {
  ParseRunScope running;
  std::string source;
  if (!LoadSource(sourceKind, fileName, strings, stream, buffer, bufferLength, source)) return;
  FrameSetScan scan(sourceKind, source);
  try {
    FrameSetParse(*this, fileName).Run(frameSet);
  } catch (...) {
    // The parse ends quietly; what was built stays.
    ReportParseFailure();
  }
}
