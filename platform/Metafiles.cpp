// Recording and replaying pages: every drawing call of a recording context is kept with a copy of
// its arguments and its state; replay composes the recorded mapping with the target's.
#include "platform/Metafiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Bitmaps.h"
#include "platform/GraphicsQt.h"

// Turns drawing into a list of closures and plays that list back on another context. A
// TMetafileCanvas owns a TRecordDC and draws through it; the drawing methods there pass a lambda
// to Record, which stores it beside the current state. PlayMetafile later adapts each stored state
// to the target and runs the lambda. As that may be long after the call, point arrays, text and
// bitmap pixels are copied when recorded.
TRecordDC::TRecordDC(TMetafile& target, const TPrinterMetrics& reference) : FTarget(target), FReference(reference) {
  FTarget.Metrics = reference;
}

int TRecordDC::DeviceCaps(int index) const {
  switch (index) {
    case HORZRES: return FReference.PageWidth;
    case VERTRES: return FReference.PageHeight;
    // 24 bits times one plane counts as more than 8, so GetSystemPaletteEntries answers 0 for a
    // recorder.
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: return FReference.LogPixelsX;
    case LOGPIXELSY: return FReference.LogPixelsY;
    case PHYSICALWIDTH: return FReference.PhysicalWidth;
    case PHYSICALHEIGHT: return FReference.PhysicalHeight;
    case PHYSICALOFFSETX: return FReference.PhysicalOffsetX;
    case PHYSICALOFFSETY: return FReference.PhysicalOffsetY;
    default: return 0;
  }
}

TSize TRecordDC::DeviceSize() const { return TSize{FReference.PhysicalWidth, FReference.PhysicalHeight}; }

void TRecordDC::Record(std::function<void(TDC&)> draw) {
  // A call made under an empty clip could never show, so it leaves no record.
  if (DeviceClip().IsEmpty()) return;
  FTarget.Records.push_back(TMetafile::TRecord{State(), std::move(draw)});
}

void TRecordDC::DrawLine(int x1, int y1, int x2, int y2) {
  Record([=](TDC& dc) { dc.DrawLine(x1, y1, x2, y2); });
}

void TRecordDC::DrawPolyline(const TPoint* points, int count) {
  if (!points || count < 2) return;
  Record([p = std::vector<TPoint>(points, points + count)](TDC& dc) {
    dc.DrawPolyline(p.data(), static_cast<int>(p.size()));
  });
}

void TRecordDC::DrawPolygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  Record([p = std::vector<TPoint>(points, points + count)](TDC& dc) {
    dc.DrawPolygon(p.data(), static_cast<int>(p.size()));
  });
}

void TRecordDC::DrawRectangle(const TRect& r) {
  Record([=](TDC& dc) { dc.DrawRectangle(r); });
}

void TRecordDC::DrawEllipse(const TRect& r) {
  Record([=](TDC& dc) { dc.DrawEllipse(r); });
}

void TRecordDC::FillSolidRect(const TRect& r, TColor color) {
  Record([=](TDC& dc) { dc.FillSolidRect(r, color); });
}

void TRecordDC::DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                           TColor color) {
  if (!font || !s || count <= 0) return;
  // The text is kept by length, so it needs no terminator; offsets must supply count entries.
  Record([=, text = std::string(s, static_cast<size_t>(count)),
          at = std::vector<int>(offsets, offsets + count)](TDC& dc) {
    dc.DrawGlyphs(font, x, baseline, text.data(), static_cast<int>(text.size()), at.data(), color);
  });
}

bool TRecordDC::StretchBits(const TRect& dest, const TBitmap& source, const TRect& sourceRect, uint32_t rop,
                            TColor sourceBk) {
  if (rop != SRCCOPY) {
    // These three fill without reading the source, so no pixels are copied and an empty bitmap
    // stands in at replay.
    if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS) return false;
    Record([=](TDC& dc) {
      static const TBitmap none;
      dc.StretchBits(dest, none, TRect{}, rop, sourceBk);
    });
    return true;
  }
  const QImage& image = source.Internal().Image;
  TRect part;
  IntersectRect(part, sourceRect, TRect{0, 0, image.width(), image.height()});
  // Source sizes of zero must stop here because the scales below divide by them.
  if (part.IsEmpty() || sourceRect.Width() <= 0 || sourceRect.Height() <= 0) return false;
  // The copy holds only the pixels used; the destination shrinks with the source's cut edges.
  auto copy = std::make_shared<TBitmap>();
  copy->Internal().Image = image.copy(part.Left, part.Top, part.Width(), part.Height());
  copy->SetMonochrome(source.Monochrome());
  // A source rectangle 50 wide drawn 100 wide from 0 gives a scale of 2; if the image has only 40
  // columns, the drawn part ends at 80 instead of being stretched to 100.
  const double sx = static_cast<double>(dest.Right - dest.Left) / sourceRect.Width();
  const double sy = static_cast<double>(dest.Bottom - dest.Top) / sourceRect.Height();
  TRect to{static_cast<int>(std::lround(dest.Left + (part.Left - sourceRect.Left) * sx)),
           static_cast<int>(std::lround(dest.Top + (part.Top - sourceRect.Top) * sy)),
           static_cast<int>(std::lround(dest.Left + (part.Right - sourceRect.Left) * sx)),
           static_cast<int>(std::lround(dest.Top + (part.Bottom - sourceRect.Top) * sy))};
  Record([=](TDC& dc) { dc.StretchBits(to, *copy, TRect{0, 0, part.Width(), part.Height()}, SRCCOPY, sourceBk); });
  return true;
}

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, const TPrinterMetrics& reference)
    : FDC(std::make_unique<TRecordDC>(metafile, reference)) {
  SetHandle(FDC.get());
}

TMetafileCanvas::~TMetafileCanvas() = default;

namespace {
// Rounds to the nearest int and holds values beyond the range at the int limits, before a
// conversion could overflow. The negated comparisons also send NaN to the lower limit.
int Clamp(double v) {
  if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}
}  // namespace

void PlayMetafile(HDC dc, const TMetafile& metafile, int x, int y) {
  if (!dc) return;
  const TDCState saved = dc->State();
  // Takes page pixels to device pixels of dc: the shift by (x, y) comes first, then the mapping of
  // dc. With a scale of 0.5, an offset of 10 and x = 20, page pixel 100 lands at 0.5 * (100 + 20)
  // + 10 = 70.
  const TMapping outer = dc->Mapping().After(TMapping{1, 1, static_cast<double>(x), static_cast<double>(y)});
  // Taken before the loop, because each record drawn overwrites the state of dc, clip included.
  const TRect targetClip = dc->DeviceClip();
  const TRect sheet{0, 0, metafile.Metrics.PhysicalWidth, metafile.Metrics.PhysicalHeight};
  for (const TMetafile::TRecord& record : metafile.Records) {
    TDCState st = record.State;
    st.Base = outer.After(st.Base);
    // A record made without a clip is still held to the edges of its sheet.
    const TRect c = st.Clipped ? st.Clip : sheet;
    TRect mapped{Clamp(outer.SX * c.Left + outer.DX), Clamp(outer.SY * c.Top + outer.DY),
                 Clamp(outer.SX * c.Right + outer.DX), Clamp(outer.SY * c.Bottom + outer.DY)};
    TRect clip;
    IntersectRect(clip, targetClip, mapped);
    if (clip.IsEmpty()) continue;
    st.Clipped = true;
    st.Clip = clip;
    dc->State() = st;
    record.Draw(*dc);
  }
  dc->State() = saved;
}
