// Printers on Qt. Every job is drawn into a PDF document at 600 dots per inch: the PDF printer
// writes it to its output file; a system queue gets it through the spooler's "lp" command (started
// with an argument vector) when the job ends, so an abandoned job never reaches the queue.
#include "platform/Printers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>

#include "platform/Bitmaps.h"
#include "platform/Charset.h"
#include "platform/GraphicsQt.h"

namespace {

// One number serves both the QPrinter's resolution and the pixel rectangles in MetricsOf; if the
// two differed, the metrics would not match the coordinates the painter draws in.
constexpr int PrinterDpi = 600;
// At 600 dots per inch this comes to 6.35 / 25.4 * 600 = 150 pixels at each edge.
constexpr double UnprintableMm = 6.35;  // a quarter inch

bool IsPdfPrinter(const std::string& name) { return name == PdfPrinterName; }

// A printer set up for the named printer: PDF output at 600 dpi, the queue's default paper or A4.
std::unique_ptr<QPrinter> MakePrinter(const std::string& name) {
  // Qt needs its application object before a QPrinter is made.
  EnsureGuiApplication();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(PrinterDpi);
  // Without full-page mode the painter's origin is the corner of the printable area, not of the
  // sheet, so callers draw from (0, 0) and read the distance to the sheet's edge from the physical
  // offsets.
  printer->setFullPage(false);
  QPageSize size(QPageSize::A4);
  if (!IsPdfPrinter(name)) {
    // A queue that is unknown or reports no valid default paper keeps the A4 set above.
    QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (!info.isNull() && info.defaultPageSize().isValid()) size = info.defaultPageSize();
  }
  printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(UnprintableMm, UnprintableMm, UnprintableMm, UnprintableMm),
                                     QPageLayout::Millimeter));
  return printer;
}

// The page size comes from the layout's paint rectangle and the physical size from its full
// rectangle. With the margins of MakePrinter the printable area starts about 150 pixels in and is
// about 300 pixels smaller than the sheet each way.
TPrinterMetrics MetricsOf(const QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  QRect full = layout.fullRectPixels(PrinterDpi), paint = layout.paintRectPixels(PrinterDpi);
  TPrinterMetrics m;
  m.LogPixelsX = m.LogPixelsY = PrinterDpi;
  m.PageWidth = paint.width();
  m.PageHeight = paint.height();
  m.PhysicalWidth = full.width();
  m.PhysicalHeight = full.height();
  m.PhysicalOffsetX = paint.left() - full.left();
  m.PhysicalOffsetY = paint.top() - full.top();
  return m;
}

}  // namespace

struct TPrinterDC::Impl {
  std::string Name;
  std::unique_ptr<QPrinter> Printer;
  TPrinterMetrics Metrics;
  // Set once by CreatePrinterDC. JobOf turns away a context without it, so a measuring context can
  // never start a job.
  bool ForJob = false;
  // Declared after Printer so that it is destroyed first: an active painter must not outlive the
  // device it paints on.
  QPainter Painter;
  bool Started = false;   // between StartDoc and EndDoc / AbortDoc
  bool PageOpen = false;  // between StartPage and EndPage
  int Pages = 0;          // pages started
  ABORTPROC Abort;
  std::unique_ptr<QTemporaryFile> Spool;  // a system queue's job until it is handed over
  std::string OutputFile;

  // Gives the painter only while a page is open. The painter stays active from StartDoc to EndDoc,
  // so this check is what drops drawing between pages and on a measuring context.
  QPainter* Drawing() { return Started && PageOpen ? &Painter : nullptr; }
};

// ---------------------------------------------------------------------------------------------
// The printer object

TPrinter::TPrinter() {
  EnsureGuiApplication();
  const QString def = QPrinterInfo::defaultPrinterName();
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    // Printers are told apart by name alone, so a system queue with the PDF printer's name would
    // be taken for it and is left out.
    if (name == QLatin1String(PdfPrinterName)) continue;
    // The count before Add is the index the new entry gets: the third queue listed gets 2.
    if (name == def) FIndex = FPrinters.Count();
    FPrinters.Add(name.toStdString());
  }
  if (def.isEmpty()) FIndex = FPrinters.Count();
  FPrinters.Add(PdfPrinterName);
  OutputFileName = QDir(QDir::homePath()).filePath("Vandrel.pdf").toStdString();
}

TPrinter::~TPrinter() = default;

void TPrinter::SetPrinterIndex(int index) {
  if (index >= 0 && index < FPrinters.Count()) FIndex = index;
}

bool TPrinter::SelectPrinter(const std::string& name) {
  int i = FPrinters.IndexOf(name);
  if (i < 0) return false;
  FIndex = i;
  return true;
}

// FIndex stays inside the list, which always holds at least the PDF printer, so no check is needed
// here.
const std::string& TPrinter::PrinterName() const { return FPrinters.Strings(FIndex); }

bool TPrinter::PdfPrinterSelected() const { return IsPdfPrinter(PrinterName()); }

// Sets up a whole QPrinter for each call, and PageWidth and PageHeight come through here too; for
// repeated measuring the context from Handle keeps its metrics.
TPrinterMetrics TPrinter::Metrics() const { return MetricsOf(*MakePrinter(PrinterName())); }

HDC TPrinter::Handle() {
  if (!FHandle || FHandlePrinter != PrinterName()) {
    // A change of printer replaces the kept context and destroys the old one, so callers must not
    // hold on to a handle across a change. When no context can be made the result is null and the
    // next call tries again.
    FHandle = CreatePrinterDC(false);
    FHandlePrinter = PrinterName();
  }
  return FHandle.get();
}

TPrinter& Printer() {
  // Built at the first call. The list of queues is read in the constructor only, so a queue added
  // later is not seen by this process.
  static TPrinter printer;
  return printer;
}

// ---------------------------------------------------------------------------------------------
// The printer's device context

TPrinterDC::TPrinterDC() : FImpl(std::make_unique<Impl>()) {}

TPrinterDC::~TPrinterDC() {
  // A job left open is abandoned rather than printed. This has to happen here, while the object is
  // still a TPrinterDC and JobOf's dynamic_cast can find it.
  if (FImpl->Started) AbortDoc(this);
}

std::unique_ptr<TPrinterDC> CreatePrinterDC(bool forJob) {
  const std::string name = Printer().PrinterName();
  // A queue can disappear after the list was read, so it is looked up again; the PDF printer is no
  // system queue and skips the lookup.
  if (!IsPdfPrinter(name) && QPrinterInfo::printerInfo(QString::fromStdString(name)).isNull()) return nullptr;
  // The constructor is private and open to this friend function only, which std::make_unique could
  // not use.
  std::unique_ptr<TPrinterDC> dc(new TPrinterDC);
  TPrinterDC::Impl& impl = dc->Internal();
  impl.Name = name;
  impl.Printer = MakePrinter(name);
  impl.Metrics = MetricsOf(*impl.Printer);
  impl.ForJob = forJob;
  // The path is copied now, so changing the printer's OutputFileName later does not move this job.
  // For a system queue it stays empty, which AbortDoc relies on.
  if (IsPdfPrinter(name)) impl.OutputFile = Printer().OutputFileName;
  return dc;
}

int TPrinterDC::DeviceCaps(int index) const {
  const TPrinterMetrics& m = FImpl->Metrics;
  switch (index) {
    case HORZRES: return m.PageWidth;
    case VERTRES: return m.PageHeight;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    // As in GDI, -1 stands for a device with more than 8 bits per pixel, which has no colour table
    // to count.
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return m.LogPixelsX;
    case LOGPIXELSY: return m.LogPixelsY;
    case PHYSICALWIDTH: return m.PhysicalWidth;
    case PHYSICALHEIGHT: return m.PhysicalHeight;
    case PHYSICALOFFSETX: return m.PhysicalOffsetX;
    case PHYSICALOFFSETY: return m.PhysicalOffsetY;
    default: return 0;
  }
}

TSize TPrinterDC::DeviceSize() const { return TSize{FImpl->Metrics.PageWidth, FImpl->Metrics.PageHeight}; }

void TPrinterDC::DrawLine(int x1, int y1, int x2, int y2) {
  if (QPainter* p = FImpl->Drawing()) MappedDrawing::Line(*p, *this, x1, y1, x2, y2);
}

void TPrinterDC::DrawPolyline(const TPoint* points, int count) {
  if (QPainter* p = FImpl->Drawing(); p && points) MappedDrawing::Polyline(*p, *this, points, count);
}

void TPrinterDC::DrawPolygon(const TPoint* points, int count) {
  if (QPainter* p = FImpl->Drawing(); p && points) MappedDrawing::Polygon(*p, *this, points, count);
}

void TPrinterDC::DrawRectangle(const TRect& r) {
  if (QPainter* p = FImpl->Drawing()) MappedDrawing::Rectangle(*p, *this, r);
}

void TPrinterDC::DrawEllipse(const TRect& r) {
  if (QPainter* p = FImpl->Drawing()) MappedDrawing::Ellipse(*p, *this, r);
}

void TPrinterDC::FillSolidRect(const TRect& r, TColor color) {
  if (QPainter* p = FImpl->Drawing()) MappedDrawing::FillRect(*p, *this, r, color);
}

void TPrinterDC::DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                            TColor color) {
  if (QPainter* p = FImpl->Drawing()) MappedDrawing::Glyphs(*p, *this, font, x, baseline, s, count, offsets, color);
}

bool TPrinterDC::StretchBits(const TRect& dest, const TBitmap& source, const TRect& sourceRect, uint32_t rop,
                             TColor sourceBk) {
  // Outside an open page the answer is false, while the other drawing calls do nothing without
  // telling.
  QPainter* p = FImpl->Drawing();
  return p ? MappedDrawing::Image(*p, *this, dest, source, sourceRect, rop, sourceBk) : false;
}

// ---------------------------------------------------------------------------------------------
// Job calls

namespace {
TPrinterDC::Impl* JobOf(HDC dc) {
  // A null context, one of another device and a measuring context all give nullptr here, which
  // each job call turns into SP_ERROR.
  auto* printer = dynamic_cast<TPrinterDC*>(dc);
  return printer && printer->Internal().ForJob ? &printer->Internal() : nullptr;
}

// Lets the abort procedure run; false when it stopped the job.
bool RunAbortProc(HDC dc, TPrinterDC::Impl& job) {
  // No procedure counts as permission to go on; the 0 passed along says there is no error.
  if (!job.Abort || job.Abort(dc, 0)) return true;
  // The job is already over when the caller sees SP_APPABORT, so a following EndDoc or AbortDoc
  // answers SP_ERROR.
  AbortDoc(dc);
  return false;
}
}  // namespace

int SetAbortProc(HDC dc, ABORTPROC proc) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job) return SP_ERROR;
  // Stored in the context and not cleared by StartDoc, so it may be set before the job starts and
  // holds for later jobs on the same context.
  job->Abort = std::move(proc);
  return 1;
}

int StartDoc(HDC dc, const DOCINFO& info) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job || job->Started) return SP_ERROR;
  QPrinter& printer = *job->Printer;
  // The name arrives as bytes in the ANSI code page. EndDoc reads it back from the printer as the
  // title for "lp".
  printer.setDocName(BytesToQString(info.DocName.data(), static_cast<int>(info.DocName.size()), ANSI_CHARSET));
  if (IsPdfPrinter(job->Name)) {
    if (job->OutputFile.empty()) return SP_ERROR;
    printer.setOutputFileName(QString::fromStdString(job->OutputFile));
  } else {
    job->Spool = std::make_unique<QTemporaryFile>(QDir::temp().filePath("vandrel-job-XXXXXX.pdf"));
    if (!job->Spool->open()) return SP_ERROR;
    // Opening creates the file and settles its unique name. Closing lets the PDF output write to
    // that name, while the QTemporaryFile object still owns the file and deletes it when reset.
    job->Spool->close();
    printer.setOutputFileName(job->Spool->fileName());
  }
  // This opens the output and fails when it cannot be written. Started is set only afterwards, so
  // after a failure the other calls refuse and StartDoc can be tried again.
  if (!job->Painter.begin(&printer)) return SP_ERROR;
  job->Started = true;
  job->PageOpen = false;
  job->Pages = 0;
  return 1;
}

int StartPage(HDC dc) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job || !job->Started || job->PageOpen) return SP_ERROR;
  // The painter opened the first page; every later one is a new sheet.
  if (job->Pages > 0 && !job->Printer->newPage()) return SP_ERROR;
  // The first page goes from 0 to 1 without newPage; the second finds 1 and asks for a new sheet
  // first, so no blank page is printed.
  ++job->Pages;
  job->PageOpen = true;
  return 1;
}

int EndPage(HDC dc) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job || !job->Started || !job->PageOpen) return SP_ERROR;
  // Closed before the abort procedure runs, so anything it draws is dropped. On a printer error
  // the job stays started, and the caller still has to end or abort it.
  job->PageOpen = false;
  if (job->Printer->printerState() == QPrinter::Error) return SP_ERROR;
  return RunAbortProc(dc, *job) ? 1 : SP_APPABORT;
}

int EndDoc(HDC dc) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job || !job->Started) return SP_ERROR;
  job->PageOpen = false;
  // Cleared before anything can fail: whatever the outcome, the context can take a new StartDoc
  // and its destructor will not abort a finished job.
  job->Started = false;
  // Ending the painter completes the PDF, which must be done before "lp" reads the file.
  bool ok = job->Painter.end() && job->Printer->printerState() != QPrinter::Error;
  if (ok && job->Spool) {
    // The queue gets the finished document; the spooler's own failure is the job's.
    QStringList args{"-d", QString::fromStdString(job->Name), "-t", job->Printer->docName(), "--",
                     job->Spool->fileName()};
    // Waits until "lp" has ended, so the spool file is not deleted while it is being read. A
    // command that cannot be started gives a negative result and counts as a failure too.
    ok = QProcess::execute("lp", args) == 0;
  }
  job->Spool.reset();
  return ok ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  TPrinterDC::Impl* job = JobOf(dc);
  if (!job || !job->Started) return SP_ERROR;
  job->PageOpen = false;
  job->Started = false;
  job->Printer->abort();
  // Ending the painter may still write to the output, so the file is removed only after this.
  if (job->Painter.isActive()) job->Painter.end();
  // What was written of the document goes: an abandoned job leaves no file behind.
  if (job->Spool) {
    job->Spool.reset();
  } else if (!job->OutputFile.empty()) {
    QFile::remove(QString::fromStdString(job->OutputFile));
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The print dialog

namespace {
TPrintDialog::THook& DialogHook() {
  static TPrintDialog::THook hook;
  return hook;
}
}  // namespace

TPrintDialog::THook TPrintDialog::SetHook(THook hook) {
  // Taken out before the new hook goes in, so that the caller can put it back later.
  THook previous = std::move(DialogHook());
  DialogHook() = std::move(hook);
  return previous;
}

bool TPrintDialog::Execute(TWinControl* owner) {
  // The hook is asked before any Qt application is needed, and gets the dialog itself so that it
  // can set the range and pages as a user would.
  if (DialogHook()) return DialogHook()(*this);
  EnsureWidgetApplication();
  const QString platform = QGuiApplication::platformName();
  // These platforms show no window, so exec would wait for an answer nobody can give.
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  TPrinter& shared = Printer();
  QPrinter printer(QPrinter::HighResolution);
  if (shared.PdfPrinterSelected()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(shared.OutputFileName));
  } else {
    printer.setPrinterName(QString::fromStdString(shared.PrinterName()));
  }
  QWidget* parent = owner && owner->NativeWidget() ? owner->NativeWidget()->window() : nullptr;
  QPrintDialog dialog(&printer, parent);
  dialog.setMinMax(MinPage, std::max(MinPage, MaxPage));
  // Raising the upper bound to at least MinPage keeps the bounds in order, which std::clamp
  // requires. With pages 1 to 5, a FromPage of 9 becomes 5; with MinPage 3 and MaxPage 1, both
  // ends become 3.
  printer.setFromTo(std::clamp(FromPage, MinPage, std::max(MinPage, MaxPage)),
                    std::clamp(ToPage, MinPage, std::max(MinPage, MaxPage)));
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile;
  if (Options & poPageNums) options |= QAbstractPrintDialog::PrintPageRange;
  dialog.setOptions(options);
  // Cancelling returns before any field or the shared printer is touched.
  if (dialog.exec() != QDialog::Accepted) return false;
  // Choosing to print to a file in the dialog ends up here too, and selects the PDF printer with
  // the chosen file name.
  if (printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty()) {
    shared.SelectPrinter(PdfPrinterName);
    if (!printer.outputFileName().isEmpty()) shared.OutputFileName = printer.outputFileName().toStdString();
  } else {
    // A queue missing from the shared list leaves the earlier selection in place.
    shared.SelectPrinter(printer.printerName().toStdString());
  }
  // Any choice other than a page range counts as all pages, and FromPage and ToPage then keep
  // their values.
  PrintRange = dialog.printRange() == QAbstractPrintDialog::PageRange ? prPageNums : prAllPages;
  if (PrintRange == prPageNums) {
    FromPage = printer.fromPage();
    ToPage = printer.toPage();
  }
  return true;
}
