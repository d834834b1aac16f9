// The page recorder over metafiles and the selected printer's metrics.
#include "platform/MetaFilePrinter.h"

#include "platform/Printers.h"

// Records a print job as metafiles, taking only measurements from the printer. BeginDoc clears the
// old pages, reads the metrics and opens page one; NewPage and Canvas then fill pages until EndDoc
// closes the last one. Finished pages stay in FPages until FreePages runs.
TMetaFilePrinter::~TMetaFilePrinter() { FreePages(); }

void TMetaFilePrinter::BeginDoc() {
  TPrinter& printer = Printer();
  if (printer.Printers().Count() == 0) throw Exception("Printer not available");
  FRecording = true;
  // This also frees the page canvas, which is how NewPage recognises the first page.
  FreePages();
  FPrinterHandle = printer.Handle();
  FMetrics.LogPixelsX = GetDeviceCaps(FPrinterHandle, LOGPIXELSX);
  FMetrics.LogPixelsY = GetDeviceCaps(FPrinterHandle, LOGPIXELSY);
  FMetrics.PhysicalWidth = GetDeviceCaps(FPrinterHandle, PHYSICALWIDTH);
  FMetrics.PhysicalHeight = GetDeviceCaps(FPrinterHandle, PHYSICALHEIGHT);
  FMetrics.PhysicalOffsetX = GetDeviceCaps(FPrinterHandle, PHYSICALOFFSETX);
  FMetrics.PhysicalOffsetY = GetDeviceCaps(FPrinterHandle, PHYSICALOFFSETY);
  FMetrics.PageHeight = GetDeviceCaps(FPrinterHandle, VERTRES);
  FMetrics.PageWidth = GetDeviceCaps(FPrinterHandle, HORZRES);
  NewPage();
}

void TMetaFilePrinter::NewPage() {
  FPages.push_back(std::make_unique<TMetafile>());
  auto canvas = std::make_unique<TMetafileCanvas>(*FPages.back(), FMetrics);
  canvas->Brush().SetColor(static_cast<TColor>(0xFFFFFF));
  canvas->Pen().SetColor(static_cast<TColor>(0xFFFFFF));
  canvas->Brush().SetStyle(bsSolid);
  canvas->Rectangle(0, 0, FMetrics.PhysicalWidth, FMetrics.PhysicalHeight);
  if (!FPageCanvas) {
    // The first page of a recording; later pages keep the new canvas's default font and brush.
    canvas->Font().SetName("Arial");
    canvas->Font().SetSize(10);
    canvas->Brush().SetStyle(bsClear);
  }
  FPageCanvas = std::move(canvas);  // frees the previous page's canvas, which closes that page
  // Cleared before the event, so a handler that draws through Canvas() marks the new page used;
  // the white sheet above went through the local pointer and does not count.
  FPageUsed = false;
  if (OnPageEvent) {
    bool stop = false;
    OnPageEvent(this, PageCount(), stop);
  }
}

TCanvas& TMetaFilePrinter::Canvas() {
  FPageUsed = true;
  return *FPageCanvas;
}

void TMetaFilePrinter::EndDoc() {
  FRecording = false;
  // With no canvas open, as on a second EndDoc, no further page may be dropped.
  const bool hadCanvas = FPageCanvas != nullptr;
  FPageCanvas.reset();
  FPrinterHandle = nullptr;
  if (hadCanvas && !FPageUsed && !FPages.empty()) FPages.pop_back();
}

void TMetaFilePrinter::FreePages() {
  // The canvas records into the last metafile by reference, so it goes before the pages.
  FPageCanvas.reset();
  FPages.clear();
}

void TMetaFilePrinter::SetUnits(TUnits units) {
  FUnits = units;
  FUnitsFactor = units == unCentimeters ? 2.54 : 1.0;
}
