// TDocumentHost: everything the engine asks of the viewer that shows a document, in one interface
// that the document root holds; the default host of a document without a viewer and the host of a
// printing copy, which forwards picture requests to its source's host and notifies nobody.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class ThvPanel;
class TWinControl;

// The stream that an image request answers with to say that the picture comes later; it is known
// by its address and holds nothing.
extern const std::string PendingImageStream;

// The engine's one way to its viewer. The document root holds a host that it does not own (or its
// own default host); the parser reaches the host through the root it fills (a frame-set parse,
// which fills no root, through its viewer). Every member but InvalidatePaintPanel has a default
// body that answers as a viewer without handlers does; each member says what its default does.
// Requests that the engine has its own fallback for come in pairs: Answers... tells whether the
// host takes the request at all.
class TDocumentHost {
 public:
  virtual ~TDocumentHost() = default;

  // ---- settings and addresses

  // The document margins that BODY starts from, in pixels. Default: height 5, width 10.
  virtual void GetDocumentMargins(int& marginHeight, int& marginWidth) {
    marginHeight = 5;
    marginWidth = 10;
  }
  // The file name of a link, picture or style-sheet address of the current document.
  // Default: the address as written.
  virtual std::string ExpandDocumentPath(const std::string& url) { return url; }

  // ---- requests (default: not answered, so the engine reads the file itself)

  // A picture asked for by name as a bitmap: the host may hand over a bitmap (the engine keeps it)
  // and name its transparent colour (left at -1 for none).
  virtual bool AnswersBitmapRequest() { return false; }
  virtual void BitmapRequest(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color) {}
  // A picture asked for by name as bytes: the host points stream at bytes it keeps (or leaves it
  // null); pointing it at PendingImageStream says that the picture comes later.
  virtual bool AnswersImageRequest() { return false; }
  virtual void ImageRequest(const std::string& src, const std::string*& stream) {}
  // The text of a linked style sheet: the host points stream at bytes it keeps (or leaves it null);
  // the parser copies them at once.
  virtual bool AnswersStreamRequest() { return false; }
  virtual void StreamRequest(const std::string& src, const std::string*& stream) {}
  // An include command "<!--#Command name="value" ...-->": the command word and its parameters
  // (lines NAME="value"; the host receives and owns the list). When the host sets size above 0,
  // the size bytes at buffer are read in the comment's place; they stay the host's and must stay
  // valid while they are read. Not answered: the command is an ordinary comment.
  virtual bool AnswersInclude() { return false; }
  virtual void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
                       int& size) {}
  // A form was submitted: its action, target, encoding type, method and the name=value pairs,
  // which the host takes over. Not answered: a form submits nothing.
  virtual bool AnswersFormSubmit() { return false; }
  virtual void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                          const std::string& method, std::unique_ptr<TStringList> results) {}

  // A SCRIPT element: its NAME and LANGUAGE and its text, line ends as CR LF. Not answered: the
  // text is skipped as it is read, comments removed.
  virtual bool AnswersScript() { return false; }
  virtual void Script(const std::string& name, const std::string& language, std::string script) {}

  // ---- notifications (default: nothing happens)

  // BGSOUND: the sound's source, its loop count and whether a sound that plays is to stop.
  virtual void SoundRequest(const std::string& src, int loop, bool terminate) {}
  // Every META element: its HTTP-EQUIV, NAME and CONTENT texts.
  virtual void Meta(const std::string& httpEq, const std::string& name, const std::string& content) {}
  // A form control was clicked: the control object and its ONCLICK text.
  virtual void ObjectClick(TObject* obj, const std::string& onClick) {}
  // A form control of the document got the focus.
  virtual void ControlFocused(TObject* control) {}
  // The document's background colour changed.
  virtual void BackgroundChanged(TColor color) {}
  // A PANEL element was built, and such a panel is about to be destroyed.
  virtual void PanelCreate(const std::string& name, const std::string& type, const std::string& src,
                           ThvPanel* panel) {}
  virtual void PanelDestroy(ThvPanel* panel) {}

  // ---- the window the document is shown in

  // The window that native form controls and panels are placed on. Default: none, so no native
  // control or panel is made (a document without a viewer, a printing copy).
  virtual TWinControl* ControlParent() { return nullptr; }
  // Required: the document's look changed (hover, animation) and the viewer repaints it.
  virtual void InvalidatePaintPanel() = 0;
  // The part of the view at the rectangle (view coordinates) changed. Default: InvalidatePaintPanel.
  virtual void InvalidateViewRect(const TRect& rect) { InvalidatePaintPanel(); }
  // A failure that the user is told about (a layout error). Default: the platform's error box.
  virtual void ShowErrorBox(const std::string& message);
  // Selected text copied, as UTF-8. Default: the system clipboard.
  virtual void CopyToClipboard(const std::string& utf8);
};

// The host of a document without a viewer: every default, and nothing to repaint.
class TDefaultDocumentHost : public TDocumentHost {
 public:
  void InvalidatePaintPanel() override {}
};

// The host of a copy made for printing or the preview: pictures, margins and addresses come from
// the source document's host; it never repaints, makes no native control or panel and raises no
// event.
class TPrintingHost : public TDefaultDocumentHost {
 public:
  explicit TPrintingHost(TDocumentHost& source) : FSource(source) {}

  void GetDocumentMargins(int& marginHeight, int& marginWidth) override {
    FSource.GetDocumentMargins(marginHeight, marginWidth);
  }
  std::string ExpandDocumentPath(const std::string& url) override { return FSource.ExpandDocumentPath(url); }
  bool AnswersBitmapRequest() override { return FSource.AnswersBitmapRequest(); }
  void BitmapRequest(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color) override {
    FSource.BitmapRequest(src, bitmap, color);
  }
  bool AnswersImageRequest() override { return FSource.AnswersImageRequest(); }
  void ImageRequest(const std::string& src, const std::string*& stream) override {
    FSource.ImageRequest(src, stream);
  }
  void ShowErrorBox(const std::string& message) override { FSource.ShowErrorBox(message); }

 private:
  TDocumentHost& FSource;
};
