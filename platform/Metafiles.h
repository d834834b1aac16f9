// Recorded pages: a metafile is the list of drawing calls made on a recording device context, each
// with the drawing state it was made in, in the device pixels of a reference printer. Replaying it
// on any context draws the page again under that context's mapping, so a page shows at any zoom.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Printers.h"

// One recorded page.
class TMetafile : public TObject {
 public:
  struct TRecord {
    TDCState State;
    std::function<void(TDC& target)> Draw;
  };
  // The reference device's metrics: the page is measured in its pixels.
  TPrinterMetrics Metrics;
  std::vector<TRecord> Records;
  bool Empty() const { return Records.empty(); }
};

// A context that records into a metafile, answering the reference printer's capabilities. Its
// surface is the whole sheet (physical width and height).
class TRecordDC : public TDC {
 public:
  TRecordDC(TMetafile& target, const TPrinterMetrics& reference);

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

 private:
  void Record(std::function<void(TDC&)> draw);
  TMetafile& FTarget;
  TPrinterMetrics FReference;
};

// A canvas that records a page into a metafile, with a reference printer; the page is complete
// when the canvas is freed.
class TMetafileCanvas : public TCanvas {
 public:
  TMetafileCanvas(TMetafile& metafile, const TPrinterMetrics& reference);
  ~TMetafileCanvas() override;

 private:
  std::unique_ptr<TRecordDC> FDC;
};

// Replays the page on dc with the page's (0, 0) at the logical point (x, y): one page pixel is one
// logical unit of dc, clipped to dc's clip.
void PlayMetafile(HDC dc, const TMetafile& metafile, int x, int y);
