// Drawing pictures: device-independent copies, stretched and masked output for the screen, and
// region-clipped masked output for printing and the preview. Drawing failures leave the surface
// as it was.
#include "engine/BitmapDrawing.h"

#include <algorithm>
#include <exception>

// ---- TDib --------------------------------------------------------------------------------------

int BitmapBits(const TBitmap& bitmap) {
  if (bitmap.Monochrome()) return 1;
  switch (bitmap.PixelFormat()) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit:
    case pfCustom: return 32;
    case pfDevice: break;
  }
  return ScreenColorDepth();
}

TDib::TDib(HDC dc, const TBitmap& bitmap) {
  try {
    InitHeader(bitmap);
    AllocBits(PixelBytes);
    ReadBits(dc, bitmap, nullptr);
  } catch (...) {
    FreeBits();
    throw;
  }
}

void TDib::InitHeader(const TBitmap& bitmap) {
  int bits = BitmapBits(bitmap);
  // Rows are written at the depth stored in the header, so they are sized from it as well.
  if (bits == 16 || bits == 32) bits = 24;
  HeaderBlock = BITMAPINFOHEADER{};
  HeaderBlock.biWidth = bitmap.Width();
  HeaderBlock.biHeight = bitmap.Height();
  HeaderBlock.biBitCount = static_cast<uint16_t>(bits);
  HeaderSize = bits > 8 ? 40 : 40 + 4 * (1 << bits);
  PixelBytes = DibRowBytes(bits, bitmap.Width()) * std::max(0, bitmap.Height());
  HeaderBlock.biSizeImage = static_cast<uint32_t>(std::min<long long>(PixelBytes, UINT32_MAX));
}

void TDib::AllocBits(long long size) {
  if (size <= 0 || size > MaxPictureBytes) throw EOutOfMemory("Out of memory");
  PixelRows.assign(static_cast<size_t>(size), 0);
}

void TDib::FreeBits() {
  PixelRows.clear();
  PixelRows.shrink_to_fit();
  ColorTable.clear();
  HeaderSize = 0;
  PixelBytes = 0;
}

void TDib::ReadBits(HDC dc, const TBitmap& bitmap, HPALETTE) {
  // Palettes select nothing on a true-colour display; the rows are read in the bitmap's colours.
  int rows = PixelRows.empty() ? 0
                               : GetDIBits(dc, bitmap, 0, bitmap.Height(), PixelRows.data(), HeaderBlock, ColorTable);
  if (rows == 0) throw EOutOfMemory("Out of memory");
}

std::unique_ptr<TBitmap> TDib::CreateDIBHandle() const {
  auto bitmap = CreateDIBitmap(GetScreenDC(), HeaderBlock, PixelRows.data(), PixelRows.size(), ColorTable);
  if (bitmap && ScreenColorDepth() == 8) MapToPalette(*bitmap, DefaultPalette());
  return bitmap;
}

// ---- Stretched and masked output -------------------------------------------------------------

void StretchDrawDib(TCanvas& canvas, int x, int y, int width, int height, const TBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Empty()) return;
  try {
    HDC dc = canvas.Handle();
    if (dc == nullptr) return;
    dc->StretchBits(TRect{x, y, x + width, y + height}, *bitmap, TRect{0, 0, bitmap->Width(), bitmap->Height()},
                    SRCCOPY, clWhite);
  } catch (const std::exception&) {
    // Drawing failures leave the surface as it was.
  }
}

void DrawMaskedBitmap(HDC dc, const TBitmap& picture, const TBitmap& mask, int x, int y, int width, int height) {
  if (dc == nullptr || picture.Empty() || mask.Empty()) return;
  auto* raster = dynamic_cast<TRasterDC*>(dc);
  if (raster != nullptr && raster->Target().Monochrome()) return;  // nothing on a monochrome target
  try {
    const int w = picture.Width(), h = picture.Height();
    TBitmap copy;
    copy.Assign(picture);
    copy.SetMonochrome(false);
    // Masks are monochrome; one that is not is taken by its nearer of black and white.
    const TBitmap* monoMask = &mask;
    TBitmap monoCopy;
    if (!mask.Monochrome()) {
      monoCopy.Assign(mask);
      monoCopy.SetMonochrome(true);
      monoMask = &monoCopy;
    }
    TBitmap inverse;
    inverse.Assign(*monoMask);
    PatBlt(&inverse.DC(), 0, 0, inverse.Width(), inverse.Height(), DSTINVERT);

    TDCState saved = dc->State();
    SetBkColor(dc, clWhite);
    SetTextColor(dc, clBlack);
    SetStretchBltMode(dc, WHITEONBLACK);
    // Opaque pixels of the target become black; transparent ones keep what is there.
    dc->StretchBits(TRect{x, y, x + width, y + height}, *monoMask, TRect{0, 0, w, h}, SRCAND, clWhite);
    // The copy's transparent pixels become black, so that ORing it in leaves the target there.
    BitBlt(&copy.DC(), 0, 0, w, h, &inverse.DC(), 0, 0, SRCAND);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, x, y, width, height, &copy.DC(), 0, 0, w, h, SRCPAINT);
    dc->State() = saved;
  } catch (const std::exception&) {
    // Drawing failures leave the surface as it was.
  }
}

std::optional<TRegion> RegionFromMask(const TBitmap& mask, double sx, double sy, double dx, double dy, TColor color) {
  constexpr size_t Batch = 2000;
  const uint32_t key = static_cast<uint32_t>(DrawColor(color));
  // 0x00BBGGRR to the row format 0x..RRGGBB.
  const uint32_t want = ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
  std::optional<TRegion> result;
  std::vector<TRect> rects;
  rects.reserve(100);
  auto flush = [&] {
    if (rects.empty()) return;
    TRegion batch = TRegion::FromRects(rects, sx, sy, dx, dy);
    result = result ? TRegion::Combine(*result, batch, RGN_OR) : std::move(batch);
    rects.clear();
  };
  for (int y = 0; y < mask.Height(); ++y) {
    const uint32_t* row = mask.RowPixels(y);
    int x = 0;
    const int w = mask.Width();
    while (x < w) {
      if ((row[x] & 0xFFFFFF) == want) {
        ++x;
        continue;
      }
      int start = x;
      while (x < w && (row[x] & 0xFFFFFF) != want) ++x;
      rects.push_back(TRect{start, y, x, y + 1});
      if (rects.size() >= Batch) flush();
    }
  }
  flush();
  if (result && result->Empty()) result.reset();
  return result;
}

void StretchDrawMasked(TCanvas& canvas, int x, int y, int width, int height, const TBitmap* picture,
                       const TBitmap* mask, int firstRow, int rows) {
  if (picture == nullptr || picture->Width() <= 0 || rows <= 0) return;
  try {
    HDC dc = canvas.Handle();
    if (dc == nullptr) return;
    const int w = picture->Width();
    firstRow = std::clamp(firstRow, 0, picture->Height());
    rows = std::min(rows, picture->Height() - firstRow);
    if (rows <= 0) return;
    // The band to draw, with its mask; the mask's transparent pixels are made white in the copy.
    TBitmap band(w, rows);
    band.DC().StretchBits(TRect{0, 0, w, rows}, *picture, TRect{0, firstRow, w, firstRow + rows}, SRCCOPY, clWhite);
    TBitmap bandMask(w, rows);
    bandMask.SetMonochrome(true);
    if (mask != nullptr) {
      bandMask.SetMonochrome(false);
      bandMask.DC().StretchBits(TRect{0, 0, w, rows}, *mask, TRect{0, firstRow, w, firstRow + rows}, SRCCOPY, clWhite);
      BitBlt(&band.DC(), 0, 0, w, rows, &bandMask.DC(), 0, 0, SRCPAINT);
    } else {
      PatBlt(&bandMask.DC(), 0, 0, w, rows, BLACKNESS);
    }
    // The region lies where the picture is drawn, in the canvas's own units.
    std::optional<TRegion> region = RegionFromMask(bandMask, static_cast<double>(width) / w,
                                                   static_cast<double>(height) / rows, x, y, clWhite);
    if (!region) return;  // a fully transparent mask
    const TRect dest{x, y, x + width, y + height};
    for (const TRect& r : region->Rects()) {
      int level = SaveDC(dc);
      if (IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom) != NULLREGION)
        dc->StretchBits(dest, band, TRect{0, 0, w, rows}, SRCCOPY, clWhite);
      RestoreDC(dc, level);
    }
  } catch (const std::exception&) {
    // Drawing failures leave the surface as it was.
  }
}
