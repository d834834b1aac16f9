// The printer object over the printer contexts and job calls of platform/Printers.
#include "platform/DocPrint.h"

#include "platform/Forms.h"

// Runs print jobs through one context that a TDocPrinter owns and its canvas only borrows.
// SetState makes or drops that context, so the canvas must let go of the handle before the context
// is freed. A job runs from BeginDoc through NewPage to EndDoc or Abort, with FJobActive as the
// gate that CheckPrinting tests. PrintAbortCallback looks at the current printer, not at the one
// that started the job, so an abort request is seen only while its printer is current.
void RaisePrinterError(const std::string& message) { throw EPrinter(message); }

// ---------------------------------------------------------------------------------------------
// Canvas

HDC TPrinterCanvas::Handle() {
  if (!HandleAllocated() && DocPrinter) {
    DocPrinter->SetState(1);
    SetHandle(DocPrinter->Context());
  }
  return TCanvas::Handle();
}

void TPrinterCanvas::Changing() {
  if (DocPrinter) DocPrinter->CheckPrinting(true);
  TCanvas::Changing();
}

// ---------------------------------------------------------------------------------------------
// Printer object

TDocPrinter::TDocPrinter() = default;

TDocPrinter::~TDocPrinter() {
  if (FJobActive) {
    try {
      EndDoc();
    } catch (const Exception&) {
      // A job that fails to finish while its printer object goes has nobody left to tell.
    }
  }
  // FContext is declared after FPrinterCanvas and would be destroyed first, so the canvas is
  // detached by hand before the context goes.
  if (FPrinterCanvas) FPrinterCanvas->SetHandle(nullptr);
  FContext.reset();
}

void TDocPrinter::SetState(int state) {
  // During a job the state is 2, so asking for 2 ends here and asking for 1 ends in its case
  // below: neither replaces the context of a running job.
  if (state == FContextState) return;
  switch (state) {
    case 0:
      CheckPrinting(false);
      if (FPrinterCanvas) FPrinterCanvas->SetHandle(nullptr);
      FContext.reset();
      FContextState = 0;
      return;
    case 1:
      if (FContextState == 2) return;  // a device context measures as well
      break;
    case 2:
      break;
    default:
      return;
  }
  if (FPrinterCanvas) FPrinterCanvas->SetHandle(nullptr);
  FContext.reset();
  // The state stays 0 until a new context exists. When the creation fails, the object is left
  // without a context and the next call tries again.
  FContextState = 0;
  std::unique_ptr<TPrinterDC> context = CreatePrinterDC(state == 2);
  if (!context) RaisePrinterError("Printer selected is not valid");
  FContext = std::move(context);
  if (FPrinterCanvas) FPrinterCanvas->SetHandle(FContext.get());
  FContextState = state;
}

void TDocPrinter::CheckPrinting(bool expected) const {
  if (FJobActive == expected) return;
  RaisePrinterError(expected ? "Printer is not currently printing" : "Printing in progress");
}

TPrinterCanvas& TDocPrinter::Canvas() {
  if (!FPrinterCanvas) {
    FPrinterCanvas = std::make_unique<TPrinterCanvas>();
    FPrinterCanvas->DocPrinter = this;
    if (FContext) FPrinterCanvas->SetHandle(FContext.get());
  }
  return *FPrinterCanvas;
}

int TDocPrinter::PageHeight() {
  SetState(1);
  return GetDeviceCaps(FContext.get(), VERTRES);
}

int TDocPrinter::PageWidth() {
  SetState(1);
  return GetDeviceCaps(FContext.get(), HORZRES);
}

void TDocPrinter::JobFailed(const std::string& message) {
  if (FContext) AbortDoc(FContext.get());
  // The job state is cleared before the raise, so that BeginDoc is accepted again afterwards; the
  // context itself is kept.
  FJobActive = false;
  FAbortRequested = false;
  FPageNo = 0;
  RaisePrinterError(message);
}

void TDocPrinter::BeginDoc() {
  CheckPrinting(false);
  SetState(2);
  // A new device context starts with default drawing objects: the canvas selects its own again.
  if (FPrinterCanvas) FPrinterCanvas->SetHandle(FContext.get());
  // Set before the first printer call: from here a second BeginDoc, even one from a message that
  // PrintAbortCallback processes, raises "Printing in progress".
  FJobActive = true;
  FAbortRequested = false;
  FPageNo = 1;
  // A title of 40 bytes gives its first 31; a shorter one is taken whole.
  FDocName = FDocTitle.substr(0, MaxDocNameLength);
  SetAbortProc(FContext.get(), PrintAbortCallback);
  if (StartDoc(FContext.get(), DOCINFO{FDocName}) <= 0) {
    // No document was started, so the state is reset here without the AbortDoc call that JobFailed
    // makes.
    FJobActive = false;
    FPageNo = 0;
    RaisePrinterError("The printer could not start the document");
  }
  if (StartPage(FContext.get()) <= 0) JobFailed("The printer could not start a page");
}

void TDocPrinter::NewPage() {
  CheckPrinting(true);
  if (EndPage(FContext.get()) <= 0) JobFailed("The printer could not finish a page");
  if (StartPage(FContext.get()) <= 0) JobFailed("The printer could not start a page");
  ++FPageNo;
  // Many printers start a page with default drawing objects.
  if (FPrinterCanvas) FPrinterCanvas->SetHandle(FContext.get());
}

void TDocPrinter::EndDoc() {
  CheckPrinting(true);
  if (!FAbortRequested) {
    if (EndPage(FContext.get()) <= 0) JobFailed("The printer could not finish a page");
    if (::EndDoc(FContext.get()) <= 0) JobFailed("The printer could not finish the document");
  }
  FJobActive = false;
  FAbortRequested = false;
  FPageNo = 0;
}

void TDocPrinter::Abort() {
  CheckPrinting(true);
  AbortDoc(FContext.get());
  // The flag makes EndDoc skip EndPage and the printer's EndDoc, which must not follow AbortDoc;
  // EndDoc then only resets the job state.
  FAbortRequested = true;
  EndDoc();
}

// ---------------------------------------------------------------------------------------------
// The current printer

namespace {
struct CurrentPrinter {
  TDocPrinter* Current = nullptr;
  std::unique_ptr<TDocPrinter> Made;  // the one made here when none was current
};
CurrentPrinter& Current() {
  static CurrentPrinter current;
  return current;
}
}  // namespace

TDocPrinter* CurrentDocPrinter() {
  CurrentPrinter& c = Current();
  if (!c.Current) {
    // Made survives while another printer is current, and is used again once the current one is
    // set to null.
    if (!c.Made) c.Made = std::make_unique<TDocPrinter>();
    c.Current = c.Made.get();
  }
  return c.Current;
}

TDocPrinter* SetCurrentDocPrinter(TDocPrinter* printer) {
  TDocPrinter* previous = Current().Current;
  Current().Current = printer;
  return previous;
}

bool PrintAbortCallback(HDC, int) {
  Application::ProcessMessages();
  TDocPrinter* current = Current().Current;
  return !(current && current->AbortRequested());
}
