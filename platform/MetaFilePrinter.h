// The page recorder of the print preview: the steps of a printer (begin document, new page, canvas,
// end document), each page recorded as a metafile at the selected printer's resolution and sheet,
// with the printer's metrics kept for laying out, scaling and placing the pages.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Metafiles.h"

// A page is being made: its number; setting stopPrinting asks to end the job.
using TPageEvent = std::function<void(TObject* sender, int numPage, bool& stopPrinting)>;

enum TUnits { unInches, unCentimeters };

class TMetaFilePrinter : public TObject {
 public:
  TMetaFilePrinter() = default;
  ~TMetaFilePrinter() override;

  // Starts a recording: raises Exception "Printer not available" when no printer is installed
  // (nothing changes then); otherwise frees the pages of the previous recording, takes the
  // printer's metrics and starts the first page.
  void BeginDoc();
  // Closes the open page and starts the next, a white sheet of the physical paper size.
  void NewPage();
  // The open page's canvas; asking for it marks the page used.
  TCanvas& Canvas();
  // Ends the recording; a last page whose canvas was never asked for is dropped.
  void EndDoc();
  void FreePages();

  TMetafile& Pages(int index) const { return *FPages[static_cast<size_t>(index)]; }
  int PageCount() const { return static_cast<int>(FPages.size()); }
  bool Recording() const { return FRecording; }

  TUnits Units() const { return FUnits; }
  void SetUnits(TUnits units);
  double UnitsFactor() const { return FUnitsFactor; }

  int LogPixelsX() const { return FMetrics.LogPixelsX; }
  int LogPixelsY() const { return FMetrics.LogPixelsY; }
  int PhysicalWidth() const { return FMetrics.PhysicalWidth; }
  int PhysicalHeight() const { return FMetrics.PhysicalHeight; }
  int PhysicalOffsetX() const { return FMetrics.PhysicalOffsetX; }
  int PhysicalOffsetY() const { return FMetrics.PhysicalOffsetY; }
  int PageWidth() const { return FMetrics.PageWidth; }
  int PageHeight() const { return FMetrics.PageHeight; }
  const TPrinterMetrics& Metrics() const { return FMetrics; }
  // The selected printer's measuring context while recording; nullptr otherwise.
  HDC PrinterHandle() const { return FPrinterHandle; }

  TPageEvent OnPageEvent;

 private:
  bool FRecording = false;
  std::vector<std::unique_ptr<TMetafile>> FPages;
  std::unique_ptr<TMetafileCanvas> FPageCanvas;
  TPrinterMetrics FMetrics;
  TUnits FUnits = unInches;
  double FUnitsFactor = 1.0;
  bool FPageUsed = false;
  HDC FPrinterHandle = nullptr;
};
