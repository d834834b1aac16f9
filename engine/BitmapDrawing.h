// Drawing pictures on screen, printer and preview surfaces: a device-independent copy of a bitmap
// (TDib), stretched output through those bits, the two-pass masked blit for the screen, and masked
// output clipped to a region built from the mask for printing and the preview.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"

// A device-independent copy of a bitmap's pixels: the information header with its colour table
// and the rows, bottom-up. Depths of 16 and 32 bits are kept as 24.
class TDib : public TObject {
 public:
  // Reads the bitmap's pixels; raises EOutOfMemory when they cannot be read.
  TDib(HDC dc, const TBitmap& bitmap);
  ~TDib() override { FreeBits(); }

  // The header for the bitmap's width, height and depth.
  void InitHeader(const TBitmap& bitmap);
  void AllocBits(long long size);
  void FreeBits();
  // Fills the rows from the bitmap; a palette given is the one the pixels are read through.
  void ReadBits(HDC dc, const TBitmap& bitmap, HPALETTE palette);
  // A new device bitmap made from the copy, in the display palette on 8-bit screens.
  std::unique_ptr<TBitmap> CreateDIBHandle() const;

  BITMAPINFOHEADER HeaderBlock;
  TColorTable ColorTable;  // follows the header in the header block for 8 bits or fewer
  int HeaderSize = 0;      // 40, plus 4 bytes per colour-table entry
  std::vector<uint8_t> PixelRows;
  long long PixelBytes = 0;
};

// The depth in bits per pixel that a bitmap's pixel format stands for (the screen's for device
// bitmaps).
int BitmapBits(const TBitmap& bitmap);

// The whole bitmap stretched into (x, y, width, height); nothing happens on any failure.
void StretchDrawDib(TCanvas& canvas, int x, int y, int width, int height, const TBitmap* bitmap);
// The picture stretched into (x, y, width, height), transparent where the mask is white; nothing
// is drawn on a monochrome target (screen drawing).
void DrawMaskedBitmap(HDC dc, const TBitmap& picture, const TBitmap& mask, int x, int y, int width, int height);
// Rows [firstRow, firstRow + rows) of the picture stretched into (x, y, width, height), clipped to
// the pixels the mask leaves opaque (printing and the preview).
void StretchDrawMasked(TCanvas& canvas, int x, int y, int width, int height, const TBitmap* picture,
                       const TBitmap* mask, int firstRow, int rows);
// The region of every pixel of the mask whose colour differs from colour, each pixel scaled by
// (sx, sy) and moved by (dx, dy); nothing when no pixel differs.
std::optional<TRegion> RegionFromMask(const TBitmap& mask, double sx, double sy, double dx, double dy, TColor color);
