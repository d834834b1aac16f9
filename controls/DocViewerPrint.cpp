// TDocViewer's printing and preview: a copy of the document laid out at the width of the page body
// and painted page by page onto a printer object or into the page recorder, with margins in
// centimetres, white bands over what lies outside the body, header and footer events and a
// progress hook called before the first page and after every page.
#include <algorithm>
#include <cmath>

#include "controls/DocViewer.h"
#include "platform/DocPrint.h"
#include "platform/Forms.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Printers.h"
#include "platform/SysUtils.h"

void TPrintGeometry::Compute(double marginLeft, double marginRight, double marginTop, double marginBottom) {
  // Centimetres to device pixels, truncated; values far beyond any sheet are held at a billion so
  // that nothing overflows.
  auto device = [](double cm, int dpi) {
    return static_cast<long long>(std::trunc(std::clamp(cm / 2.54 * dpi, -1e9, 1e9)));
  };
  auto compute = [&](double l, double r, double t, double b) {
    const long long unprintableRight = std::max(0, PhysicalWidth - PageWidth - OffsetX);
    const long long unprintableBottom = std::max(0, PhysicalHeight - PageHeight - OffsetY);
    const long long left = device(l, LPX) - OffsetX, right = device(r, LPX) - unprintableRight;
    const long long top = device(t, LPY) - OffsetY, bottom = device(b, LPY) - unprintableBottom;
    Left = Saturate(left);
    Right = Saturate(right);
    BodyWidth = Saturate(PageWidth - (right + left));
    Top = Saturate(top);
    Bottom = Saturate(bottom);
    BodyHeight = Saturate(PageHeight - (top + bottom));
  };
  const bool finite = std::isfinite(marginLeft) && std::isfinite(marginRight) && std::isfinite(marginTop) &&
                      std::isfinite(marginBottom);
  if (finite) compute(marginLeft, marginRight, marginTop, marginBottom);
  // Margins that leave less than a centimetre of body either way would leave no room to print:
  // the job takes the default margins instead.
  MarginsReplaced = !finite || BodyWidth < device(1.0, LPX) || BodyHeight < device(1.0, LPY);
  if (MarginsReplaced) compute(DefaultMargin, DefaultMargin, DefaultMargin, DefaultMargin);
  ScreenLeft = MulDiv(Left, PPI, LPX);
  ScreenBodyWidth = MulDiv(BodyWidth, PPI, LPX);
  ScreenTop = MulDiv(Top, PPI, LPY);
  ScreenBodyHeight = MulDiv(BodyHeight, PPI, LPY);
  ScreenPageWidth = MulDiv(PageWidth, PPI, LPX);
  ScreenPageHeight = MulDiv(PageHeight, PPI, LPY);
}

int TPrintGeometry::NextPageTop(int pageTop, int pageBottom) const {
  // A page that ends at or above its own top would be made again and again.
  return pageBottom > pageTop ? pageBottom : pageTop + std::max(1, ScreenBodyHeight);
}

namespace {

// One unit of the document (a screen pixel) drawn as LPX / PPI device pixels across and LPY / PPI down.
void SetPrintMapping(HDC dc, const TPrintGeometry& g) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, g.PPI, g.PPI, nullptr);
  SetViewportExtEx(dc, g.LPX, g.LPY, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
}

// The canvas's font, pen and brush, kept across the white bands and the header and footer.
struct TCanvasObjects {
  TFont Font;
  TPen Pen;
  TBrush Brush;
  void Save(TCanvas& canvas) {
    Font.Assign(canvas.Font());
    Pen.Assign(canvas.Pen());
    Brush.Assign(canvas.Brush());
  }
  void Restore(TCanvas& canvas) {
    canvas.SetFont(Font);
    canvas.SetPen(Pen);
    canvas.SetBrush(Brush);
  }
};

void WhiteBands(TCanvas& canvas, const TPrintGeometry& g, int pageTop, int pageBottom) {
  canvas.Brush().SetColor(static_cast<TColor>(0xFFFFFF));
  canvas.Brush().SetStyle(bsSolid);
  canvas.Pen().SetColor(static_cast<TColor>(0xFFFFFF));
  canvas.Pen().SetStyle(psSolid);
  const int right = g.ScreenLeft + g.ScreenBodyWidth + 1;
  canvas.Rectangle(g.ScreenLeft, 0, right, g.ScreenTop - 1);
  canvas.Rectangle(g.ScreenLeft, pageBottom - pageTop + g.ScreenTop, right, g.ScreenTop + g.ScreenBodyHeight);
}

}  // namespace

std::unique_ptr<TSectionList> TDocViewer::MakePrintCopy() const {
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*FSectionList);
  copy->ScrollTo(0);
  copy->Printing = true;
  copy->SetBackgroundColor(static_cast<TColor>(0xFFFFFF));
  return copy;
}

void TDocViewer::PrintHeaderFooter(TCanvas& canvas, const TPrintGeometry& g, int page, bool& stop) {
  HDC dc = canvas.Handle();
  if (OnPrintHeader) {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    OnPrintHeader(this, canvas, page, g.ScreenPageWidth, g.ScreenTop, stop);
  }
  if (OnPrintFooter) {
    SetWindowOrgEx(dc, 0, -(g.ScreenTop + g.ScreenBodyHeight), nullptr);
    OnPrintFooter(this, canvas, page, g.ScreenPageWidth, g.ScreenPageHeight - (g.ScreenTop + g.ScreenBodyHeight),
                  stop);
  }
}

bool TDocViewer::PumpBetweenPages(const std::shared_ptr<bool>& alive, unsigned clears, int page, bool& stop,
                                  bool& gone) {
  Application::ProcessMessages();
  // This viewer may be gone now: only the token says so.
  gone = !*alive;
  if (gone || FClearCount != clears) return false;
  if (OnPageProgress) OnPageProgress(this, page, stop);
  return true;
}

void TDocViewer::PrintPages(int fromPage, int toPage) {
  bool stop = false;
  if (OnPageProgress) OnPageProgress(this, 0, stop);
  FPrintPage = 0;
  if (FProcessing || FSectionList->Count() == 0) return;

  // Message pumping between pages may clear or free this viewer: the job then stops at once and
  // touches nothing of the viewer again.
  const std::shared_ptr<bool> alive = FAlive;
  const unsigned clears = FClearCount;

  std::unique_ptr<TSectionList> copy = MakePrintCopy();
  auto printer = std::make_unique<TDocPrinter>();
  TDocPrinter* previous = SetCurrentDocPrinter(printer.get());
  int page = 1;
  FPrintPage = 1;
  bool gone = false;
  try {
    if (!FTitle.empty()) printer->SetTitle(FTitle);
    printer->BeginDoc();
    TCanvas& canvas = printer->Canvas();
    HDC dc = canvas.Handle();
    TPrintGeometry g;
    g.LPY = GetDeviceCaps(dc, LOGPIXELSY);
    g.PPI = ScreenPixelsPerInch;
    g.LPX = GetDeviceCaps(dc, LOGPIXELSX);
    SetPrintMapping(dc, g);
    TPrinter& shared = Printer();
    HDC info = shared.Handle();
    g.PhysicalWidth = GetDeviceCaps(info, PHYSICALWIDTH);
    g.PhysicalHeight = GetDeviceCaps(info, PHYSICALHEIGHT);
    g.OffsetX = GetDeviceCaps(info, PHYSICALOFFSETX);
    g.OffsetY = GetDeviceCaps(info, PHYSICALOFFSETY);
    g.PageWidth = printer->PageWidth();
    g.PageHeight = printer->PageHeight();
    g.Compute(PrintMarginLeft, PrintMarginRight, PrintMarginTop, PrintMarginBottom);

    int maxWidth = 0, curs = 0;
    const int docHeight = copy->LayOutAll(canvas, 0, g.ScreenBodyWidth, g.ScreenBodyHeight, maxWidth, curs);
    int pageTop = 0;
    const TRect clip{0, g.Top - 1, g.Left + g.BodyWidth + 2, g.Top + g.BodyHeight + 2};
    const TRect body{g.ScreenLeft, g.ScreenTop, g.ScreenLeft + g.ScreenBodyWidth, g.ScreenTop + g.ScreenBodyHeight};

    if (!PumpBetweenPages(alive, clears, page, stop, gone)) stop = true;
    TCanvasObjects holders;
    while (page <= toPage && !stop) {
      copy->ScrollTo(pageTop - g.ScreenTop);
      SetPrintMapping(dc, g);
      SelectClipRect(dc, &clip);
      if (page < fromPage) {
        // Painted beside the paper, outside the clip: nothing shows, but the page's end is found.
        copy->PaintAll(canvas, body, g.ScreenBodyWidth, 3 * g.ScreenBodyWidth + g.ScreenLeft, 0, 0, 0);
      } else {
        copy->PaintAll(canvas, body, g.ScreenBodyWidth, g.ScreenLeft, 0, 0, 0);
        holders.Save(canvas);
        SelectClipRect(dc, nullptr);
        WhiteBands(canvas, g, pageTop, copy->PageBottom);
        canvas.SetPen(holders.Pen);
        const int oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
        PrintHeaderFooter(canvas, g, page, stop);
        SetTextAlign(dc, oldAlign);
        holders.Restore(canvas);
      }
      pageTop = g.NextPageTop(pageTop, copy->PageBottom);
      if (!PumpBetweenPages(alive, clears, page, stop, gone)) {
        ++page;
        break;
      }
      if (pageTop > docHeight) stop = true;  // the document is done
      if (!stop && fromPage <= page && page < toPage) printer->NewPage();
      ++page;
      FPrintPage = page;
    }
  } catch (...) {
    if (printer->Printing()) {
      try {
        printer->Abort();
      } catch (const Exception&) {
      }
    }
    SetCurrentDocPrinter(previous);
    if (gone) copy->BitmapList = nullptr;
    if (*alive) FPrintPage = page - 1;
    throw;
  }
  SelectClipRect(printer->Context(), nullptr);
  std::exception_ptr failure;
  if (printer->Printing()) {
    try {
      if (page - 1 < fromPage)
        printer->Abort();
      else
        printer->EndDoc();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  SetCurrentDocPrinter(previous);
  printer.reset();
  // The viewer and, with it, the image cache the copy's pictures come from may be gone.
  if (gone) copy->BitmapList = nullptr;
  copy.reset();
  if (!gone) FPrintPage = page - 1;
  if (failure) std::rethrow_exception(failure);
}

int TDocViewer::PreviewPages(TMetaFilePrinter& recorder) {
  bool stop = false;
  if (OnPageProgress) OnPageProgress(this, 0, stop);
  FPrintPage = 0;
  if (FProcessing || FSectionList->Count() == 0) return 0;

  const std::shared_ptr<bool> alive = FAlive;
  const unsigned clears = FClearCount;

  std::unique_ptr<TSectionList> copy = MakePrintCopy();
  int page = 1;
  FPrintPage = 1;
  bool gone = false;
  auto finish = [&] {
    if (gone) copy->BitmapList = nullptr;
    copy.reset();
    if (!gone) FPrintPage = page - 1;
  };
  try {
    recorder.BeginDoc();
    TCanvas* canvas = &recorder.Canvas();
    HDC dc = canvas->Handle();
    TPrintGeometry g;
    HDC info = recorder.PrinterHandle();
    g.LPY = GetDeviceCaps(info, LOGPIXELSY);
    g.PPI = ScreenPixelsPerInch;
    g.LPX = GetDeviceCaps(info, LOGPIXELSX);
    SetPrintMapping(dc, g);
    g.PhysicalWidth = recorder.PhysicalWidth();
    g.PhysicalHeight = recorder.PhysicalHeight();
    g.OffsetX = recorder.PhysicalOffsetX();
    g.OffsetY = recorder.PhysicalOffsetY();
    g.PageWidth = recorder.PageWidth();
    g.PageHeight = recorder.PageHeight();
    g.Compute(PrintMarginLeft, PrintMarginRight, PrintMarginTop, PrintMarginBottom);

    int maxWidth = 0, curs = 0;
    const int docHeight = copy->LayOutAll(*canvas, 0, g.ScreenBodyWidth, g.ScreenBodyHeight, maxWidth, curs);
    int pageTop = 0;
    const TRect clip{0, std::max(0, g.Top - 1), std::min(g.PageWidth, g.Left + g.BodyWidth + 2),
                     std::min(g.PageHeight, g.Top + g.BodyHeight + 2)};
    const TRect pageRect{0, 0, g.PageWidth, g.PageHeight};
    const TRect body{g.ScreenLeft, g.ScreenTop, g.ScreenLeft + g.ScreenBodyWidth, g.ScreenTop + g.ScreenBodyHeight};

    if (!PumpBetweenPages(alive, clears, page, stop, gone)) stop = true;
    TCanvasObjects holders;
    while (!stop) {
      canvas = &recorder.Canvas();
      dc = canvas->Handle();
      copy->ScrollTo(pageTop - g.ScreenTop);
      SetPrintMapping(dc, g);
      SelectClipRect(dc, &clip);
      copy->PaintAll(*canvas, body, g.ScreenBodyWidth, g.ScreenLeft, 0, 0, 0);
      holders.Save(*canvas);
      SelectClipRect(dc, nullptr);
      WhiteBands(*canvas, g, pageTop, copy->PageBottom);
      const int oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
      SelectClipRect(dc, &pageRect);
      PrintHeaderFooter(*canvas, g, page, stop);
      holders.Restore(*canvas);
      SetTextAlign(dc, oldAlign);
      SelectClipRect(dc, nullptr);
      pageTop = g.NextPageTop(pageTop, copy->PageBottom);
      if (!PumpBetweenPages(alive, clears, page, stop, gone)) {
        ++page;
        break;
      }
      if (pageTop > docHeight) stop = true;
      if (!stop) recorder.NewPage();
      ++page;
      FPrintPage = page;
    }
    recorder.EndDoc();
  } catch (...) {
    if (recorder.Recording()) recorder.EndDoc();
    finish();
    throw;
  }
  finish();
  return page - 1;
}
