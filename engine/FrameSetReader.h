// Frame-set documents: the test that tells a frame-set document from an ordinary one, and the parse
// that reads its FRAMESET, FRAME and NOFRAMES elements into a frame viewer through four callbacks.
#pragma once

#include <string>

#include "engine/HtmlReader.h"
#include "engine/HtmlScanner.h"
#include "platform/Classes.h"
#include "platform/Controls.h"

// A FRAMESET nested deeper than this is skipped with everything inside it, so that no input can
// make the viewer build an unbounded tree of windows.
constexpr int MaxFrameSetNesting = 10;

// The window control that builds frames while a frame-set document is parsed. The frame sets are
// the derived viewer's own objects; the parse passes them through unchanged.
class TFrameSetViewerBase : public TWinControl {
 public:
  using TWinControl::TWinControl;

  // A FRAME element of the set being built; documentName is the name the document is parsed under.
  virtual void AppendFrame(TObject* frameSet, TAttributeList& attributes, const std::string& documentName) = 0;
  // A new set nested in frameSet for the parse to fill; nullptr when the set takes no more children
  // (the nested FRAMESET is then skipped with its content).
  virtual TObject* NewSubFrameSet(TObject* frameSet) = 0;
  // The attributes of a FRAMESET tag for the given set, before any of its children.
  virtual void ApplyFrameSetAttributes(TObject* frameSet, TAttributeList& attributes) = 0;
  // The set's FRAMESET element is complete.
  virtual void CloseFrameSet(TObject* frameSet) = 0;
  // A META element of the document that fills frameSet: its HTTP-EQUIV, NAME and CONTENT texts.
  // Default: nothing.
  virtual void FrameSetMeta(TObject* frameSet, const std::string& httpEq, const std::string& name,
                            const std::string& content) {}

  // Parses the document into the given top set, calling the four operations above. sourceKind
  // picks fileName, strings, stream or buffer (SourceFile, SourceStrings, SourceStream,
  // SourceBuffer); fileName is also the document name passed to AppendFrame. Include commands are
  // skipped as comments; BGSOUND raises nothing; every META goes to FrameSetMeta with the set
  // being built. A failure inside the parse ends it quietly; a file that cannot be read raises
  // EFOpenError.
  void ParseFrameSetDocument(TObject* frameSet, int sourceKind, const std::string& fileName,
                             const TStringList* strings, const std::string* stream, const char* buffer,
                             int bufferLength);
};

// True when a FRAMESET element comes before any body content (BODY, P, a heading, HR, a list,
// ADDRESS, BLOCKQUOTE, PRE, IMG, TABLE or FORM). No event is raised and no include command is
// carried out. A source that is not given answers false; a file that cannot be read raises
// EFOpenError.
bool IsFrameSetDocument(int sourceKind, const std::string& fileName, const TStringList* strings,
                        const std::string* stream, const char* buffer, int bufferLength);
