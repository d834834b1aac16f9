// The printers and the device context of a print job: the system's printer queues and a PDF printer
// that is always there, the selected printer's resolution, printable area and sheet, the job calls
// (start and end of document and page, abort, the abort procedure) and the print dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

// What a printer measures, in its device pixels.
struct TPrinterMetrics {
  int LogPixelsX = 0, LogPixelsY = 0;
  int PageWidth = 0, PageHeight = 0;  // the printable area (HORZRES, VERTRES)
  int PhysicalWidth = 0, PhysicalHeight = 0;
  int PhysicalOffsetX = 0, PhysicalOffsetY = 0;  // where the printable area starts on the sheet
};

// The printer that writes PDF files: A4 at 600 dots per inch, a quarter inch unprintable at each
// edge. It is listed last, after the system's printers.
constexpr const char* PdfPrinterName = "PDF";

class TPrinterDC;

// The program's view of the printers, one of them selected (the system's default queue, else the
// PDF printer).
class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  // The names of the printers: the system's queues, then the PDF printer.
  const TStringList& Printers() const { return FPrinters; }
  int PrinterIndex() const { return FIndex; }
  // An index outside the list is ignored.
  void SetPrinterIndex(int index);
  // Selects the printer of that name; false (nothing changes) when there is none.
  bool SelectPrinter(const std::string& name);
  const std::string& PrinterName() const;
  bool PdfPrinterSelected() const;
  // The file the PDF printer writes (UTF-8); by default "Vandrel.pdf" in the home folder.
  std::string OutputFileName;

  // The selected printer's printable area in device pixels.
  int PageWidth() const { return Metrics().PageWidth; }
  int PageHeight() const { return Metrics().PageHeight; }
  TPrinterMetrics Metrics() const;
  // A measuring context of the selected printer (kept by the printer object).
  HDC Handle();

 private:
  TStringList FPrinters;
  int FIndex = 0;
  std::unique_ptr<TPrinterDC> FHandle;
  std::string FHandlePrinter;
};

// The process's printer object.
TPrinter& Printer();

// A device context on a printer: a measuring context answers the printer's capabilities and draws
// nothing; a job context draws the pages of a job between StartDoc and EndDoc.
class TPrinterDC : public TDC {
 public:
  struct Impl;
  ~TPrinterDC() override;

  int DeviceCaps(int index) const override;
  TSize DeviceSize() const override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawPolyline(const TPoint* points, int count) override;
  void DrawPolygon(const TPoint* points, int count) override;
  void DrawRectangle(const TRect& r) override;
  void DrawEllipse(const TRect& r) override;
  void FillSolidRect(const TRect& r, TColor color) override;
  void DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                  TColor color) override;
  bool StretchBits(const TRect& dest, const TBitmap& source, const TRect& sourceRect, uint32_t rop,
                   TColor sourceBk) override;

  Impl& Internal() { return *FImpl; }

 private:
  friend std::unique_ptr<TPrinterDC> CreatePrinterDC(bool);
  TPrinterDC();
  std::unique_ptr<Impl> FImpl;
};

// A context on the selected printer: for measuring (CreateIC) or for a job (CreateDC); nullptr when
// the printer cannot be opened.
std::unique_ptr<TPrinterDC> CreatePrinterDC(bool forJob);

// The job calls. Each answers a value above 0 on success and SP_ERROR (or SP_APPABORT when the
// abort procedure stopped the job) on failure.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
struct DOCINFO {
  std::string DocName;  // the name the job gets in the printer's queue
};
// Called between pages and at the end of a job; answering false stops the job.
using ABORTPROC = std::function<bool(HDC dc, int error)>;
int SetAbortProc(HDC dc, ABORTPROC proc);
int StartDoc(HDC dc, const DOCINFO& info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
// Abandons the job: nothing of it is printed.
int AbortDoc(HDC dc);

// The print dialog: the printer and the pages to print.
enum TPrintRange { prAllPages, prPageNums };
using TPrintDialogOptions = unsigned;
constexpr TPrintDialogOptions poPageNums = 1;
class TPrintDialog : public TObject {
 public:
  int FromPage = 1, ToPage = 1, MinPage = 1, MaxPage = 1;
  TPrintDialogOptions Options = 0;
  TPrintRange PrintRange = prAllPages;
  // Shows the dialog; true when the user confirmed, with the range, pages and printer chosen.
  // Without a screen nothing is shown and the answer is false, unless a hook answers.
  bool Execute(TWinControl* owner = nullptr);

  // Answers in place of the dialog (tests and headless runs); an empty hook restores the dialog.
  using THook = std::function<bool(TPrintDialog& dialog)>;
  static THook SetHook(THook hook);
};
