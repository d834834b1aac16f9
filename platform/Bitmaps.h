// Bitmap operations beyond drawing shapes: raster-operation blits (stretched, with the monochrome
// rules), device-independent bits with their headers, and regions made of rectangles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Palette.h"
#include "platform/Types.h"

// ---------------------------------------------------------------------------------------------
// Raster operations

// Ternary raster operations: the third byte is the truth table over pattern (0xF0), source (0xCC)
// and destination (0xAA) bits, applied bit by bit to the red, green and blue of each pixel.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;    // D or S
constexpr uint32_t SRCAND = 0x008800C6;      // D and S
constexpr uint32_t SRCINVERT = 0x00660046;   // D xor S
constexpr uint32_t SRCERASE = 0x00440328;    // S and not D
constexpr uint32_t NOTSRCCOPY = 0x00330008;  // not S
constexpr uint32_t DSna = 0x00220326;        // D and not S
constexpr uint32_t MERGEPAINT = 0x00BB0226;  // D or not S
constexpr uint32_t PATCOPY = 0x00F00021;     // the brush
constexpr uint32_t DSTINVERT = 0x00550009;   // not D
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Stretch modes: how the rows and columns that a shrinking stretch leaves out are combined.
constexpr int BLACKONWHITE = 1;  // AND: black wins
constexpr int WHITEONBLACK = 2;  // OR: white wins
constexpr int COLORONCOLOR = 3;  // left out
constexpr int HALFTONE = 4;      // taken as COLORONCOLOR

int SetStretchBltMode(HDC dc, int mode);  // answers the previous mode, 0 on failure
int GetStretchBltMode(HDC dc);

// Copies (x, y, w, h) of the source onto the destination at (x, y) with a raster operation.
// Stretching is nearest-neighbour. Between a monochrome and a colour bitmap: a colour source
// becomes white where it has the source DC's background colour and black elsewhere; a monochrome
// source draws its black pixels in the destination's text colour and its white ones in its
// background colour. Operations that use no source (PATCOPY, BLACKNESS, ...) accept a null source;
// the pattern is the destination's brush colour. The source must be a bitmap's context. Answers
// false when nothing could be drawn for lack of a source or a device that takes blits.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop);
bool PatBlt(HDC dest, int x, int y, int width, int height, uint32_t rop);

// ---------------------------------------------------------------------------------------------
// Device-independent bits

// The colours of a palette's entries, as a bitmap's colour table holds them (empty for none).
TColorTable PaletteColors(HPALETTE palette);
// Each pixel of the bitmap replaced by the nearest entry of the palette (nothing without entries).
void MapToPalette(TBitmap& bitmap, HPALETTE palette);

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

// The information header of device-independent bits, as bitmap files store it (40 bytes).
struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: rows bottom-up; negative: top-down
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = BI_RGB;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// Bytes of one row of bits: rows are padded to 4 bytes. 0 for widths or depths that cannot be.
long long DibRowBytes(int bitCount, int width);

// Fills header (width, height, planes, and with the bit count the caller put there: 1, 4, 8, 24
// or 32) and, for 8 bits or fewer, colors with the 2^bits entries of the colour table (the
// bitmap's own table, else the distinct colours of its pixels, else the nearest of a colour cube).
// With bits not null, writes scanLines rows from startScan (counted from the bottom, as the bits
// are stored bottom-up) there; bits must hold DibRowBytes * scanLines bytes. Answers the rows
// written (the bitmap's height when bits is null), 0 on failure.
int GetDIBits(HDC dc, const TBitmap& bitmap, int startScan, int scanLines, uint8_t* bits,
              BITMAPINFOHEADER& header, TColorTable& colors);
// A device bitmap made from uncompressed bits of 1, 4, 8, 16, 24 or 32 bits per pixel (16 bits as
// 5-5-5); nullptr when the header does not describe such bits or size is too small.
std::unique_ptr<TBitmap> CreateDIBitmap(HDC dc, const BITMAPINFOHEADER& header, const uint8_t* bits, size_t size,
                                        const TColorTable& colors);
// The bits drawn stretched from (sx, sy, sw, sh), counted from the top row, into (x, y, w, h);
// answers the rows drawn, 0 on failure.
int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const uint8_t* bits,
                  size_t size, const BITMAPINFOHEADER& header, const TColorTable& colors, uint32_t rop);

// ---------------------------------------------------------------------------------------------
// Regions

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// A set of pixels held as horizontal bands, each a sorted list of disjoint spans; equal adjacent
// bands are merged, so equal sets have equal representations. Right and bottom edges are excluded,
// as for rectangles.
class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& rect);
  // The pixels whose centres lie inside the ellipse inscribed in rect.
  static TRegion Ellipse(const TRect& rect);
  // The pixels whose centres lie inside the polygon, by the winding rule (winding true) or the
  // alternate rule.
  static TRegion Polygon(const TPoint* points, int count, bool winding);
  // The union of rectangles, each scaled by (sx, sy) and moved by (dx, dy), edges rounded.
  static TRegion FromRects(const std::vector<TRect>& rects, double sx = 1, double sy = 1, double dx = 0,
                           double dy = 0);

  // RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF (a minus b) or RGN_COPY (a).
  static TRegion Combine(const TRegion& a, const TRegion& b, int mode);
  bool Contains(int x, int y) const;
  bool Empty() const { return FBands.empty(); }
  TRect Bounds() const;
  // The region as disjoint rectangles, top to bottom and left to right.
  std::vector<TRect> Rects() const;
  void Offset(int dx, int dy);
  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  struct Band {
    int Top = 0, Bottom = 0;
    std::vector<int> Spans;  // left, right pairs
    friend bool operator==(const Band&, const Band&) = default;
  };
  static TRegion FromRows(int top, const std::vector<std::vector<int>>& rows);
  void Normalise();
  std::vector<Band> FBands;
};
