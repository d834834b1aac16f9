// The printer object of print jobs: its own measuring and drawing contexts on the selected printer,
// one job at a time (begin document, new page, end document, abort), a canvas that refuses to draw
// outside a job, and the current printer that the job's abort procedure consults.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"

class EPrinter : public Exception {
  using Exception::Exception;
};

// Raises EPrinter with the message.
[[noreturn]] void RaisePrinterError(const std::string& message);

class TDocPrinter;

// The canvas of a printer object: its context is made on first use (a measuring one at least), and
// drawing outside a job raises "Printer is not currently printing"; measuring is allowed.
class TPrinterCanvas : public TCanvas {
 public:
  TDocPrinter* DocPrinter = nullptr;  // not owned
  HDC Handle() override;

 protected:
  void Changing() override;
};

class TDocPrinter : public TObject {
 public:
  // The longest document name the printer's queue gets.
  static constexpr size_t MaxDocNameLength = 31;

  TDocPrinter();
  // Ends a running job, drops the context and frees the canvas.
  ~TDocPrinter() override;

  // Starts a job on a device context of the selected printer. Raises EPrinter "Printing in
  // progress" during a job, "Printer selected is not valid" when the printer cannot be opened, and
  // EPrinter when the printer refuses to start the document or its first page.
  void BeginDoc();
  // Ends the page and starts the next; EPrinter when the printer refuses (the job is then abandoned).
  void NewPage();
  // Ends the job (only its page when an abort was asked for); EPrinter when the printer fails to
  // finish it.
  void EndDoc();
  // Abandons the job: nothing of it is printed; the object can start a new job afterwards.
  void Abort();
  TPrinterCanvas& Canvas();
  // The printable area in device pixels; makes at least a measuring context.
  int PageHeight();
  int PageWidth();

  // 0 no context, 1 a measuring context, 2 a device context (asking for 1 keeps a device context).
  void SetState(int state);
  int State() const { return FContextState; }
  // Raises when the job state differs from expected: "Printer is not currently printing" when a
  // job was expected, "Printing in progress" when none was.
  void CheckPrinting(bool expected) const;

  const std::string& Title() const { return FDocTitle; }
  void SetTitle(std::string title) { FDocTitle = std::move(title); }
  // The name the latest job got in the queue.
  const std::string& DocName() const { return FDocName; }
  int PageNumber() const { return FPageNo; }
  bool Printing() const { return FJobActive; }
  bool AbortRequested() const { return FAbortRequested; }
  HDC Context() const { return FContext.get(); }

 private:
  // Drops the job after a failed printer call and raises with the message.
  [[noreturn]] void JobFailed(const std::string& message);

  std::unique_ptr<TPrinterCanvas> FPrinterCanvas;
  int FPageNo = 0;
  std::string FDocTitle;
  std::string FDocName;
  bool FJobActive = false;
  bool FAbortRequested = false;
  int FContextState = 0;
  std::unique_ptr<TPrinterDC> FContext;
};

// The current printer object, created when there is none.
TDocPrinter* CurrentDocPrinter();
// Makes printer current and answers the previous one (the caller puts it back).
TDocPrinter* SetCurrentDocPrinter(TDocPrinter* printer);
// The job's abort procedure: processes pending messages, then answers whether to go on (not when
// the current printer has an abort requested).
bool PrintAbortCallback(HDC dc, int error);
