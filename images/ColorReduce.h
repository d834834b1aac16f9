// Colour reduction: bitmap rows in a chosen pixel format, nearest-colour look-ups onto a palette,
// dither engines and the octree quantiser, and the conversion that brings pictures onto the display
// palette of a screen of 256 colours or fewer. Used by GIF decoding and the engine's picture reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"

// ---------------------------------------------------------------------------------------------
// Errors

inline constexpr const char* BitmapNotValidMessage = "Bitmap image is not valid";
inline constexpr const char* InvalidPixelFormatMessage = "Invalid pixel format";
inline constexpr const char* DibAllocationMessage = "Failed to allocate memory for GIF DIB";
inline constexpr const char* DibFromBitmapMessage = "Failed to create DIB from Bitmap";
inline constexpr const char* NoDibMessage = "Image has no DIB";
inline constexpr const char* ScanLineRangeMessage = "Scan line index out of range";

// The failures of the picture code, each with one of the messages above.
class GIFException : public EInvalidGraphic {
  using EInvalidGraphic::EInvalidGraphic;
};
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};

[[noreturn]] void RaiseGifError(const std::string& message);

// ---------------------------------------------------------------------------------------------
// Device-independent descriptions of bitmaps

// Bytes of a row of width pixels at bits per pixel, padded to alignment bits.
long long RowBytes(long long width, int bits, int alignment);
// The information header of the bitmap in the format (pf1bit, pf4bit, pf8bit or pf24bit); raises
// "Bitmap image is not valid" for a bitmap without pixels and "Invalid pixel format" for any other
// format. Rows are bottom-up.
void FillBitmapInfoHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, TPixelFormat format);
// The size of the header with its colour table, and of the pixels.
void GetDibSizes(const TBitmap& bitmap, long long& infoHeaderSize, long long& imageSize, TPixelFormat format);
// Reads the bitmap's pixels into bits (bottom-up rows) in the format, indexes of 8 bits or fewer
// taken against palette when one is given (else the bitmap's own colour table); colors receives
// the colour table used. True when the pixels were read.
bool CopyBitmapToDib(const TBitmap& bitmap, HPALETTE palette, BITMAPINFOHEADER& header, TPixelFormat format,
                     uint8_t* bits, TColorTable& colors);

// In each 4-byte entry bytes 0 and 2 change places and byte 3 becomes 0: palette entries (red,
// green, blue, flags) become colour-table entries (blue, green, red, 0).
void SwapRedBlue(uint8_t* entries, int count);

// Row access to a bitmap's pixels in one pixel format: 24-bit rows hold blue, green, red per
// pixel, 8-bit rows a palette index; rows are padded to 4 bytes.
class TDIB : public TObject {
 public:
  TDIB(TBitmap& bitmap, TPixelFormat format) : FSource(bitmap), FFormat(format) {}
  // The address of row 0 (the top row) to the bitmap's height - 1.
  virtual uint8_t* RowPointer(int row) = 0;

 protected:
  TBitmap& FSource;
  TPixelFormat FFormat;
};

// Reads the rows of the bitmap itself, which is set to the format at once.
class TDIBReader : public TDIB {
 public:
  TDIBReader(TBitmap& bitmap, TPixelFormat format);
  uint8_t* RowPointer(int row) override;

 private:
  std::vector<uint8_t> FBits;  // bottom-up rows
  long long FRowBytes = 0;
};

// A device-independent copy of the bitmap, made at the first row asked for, that is written back
// into the bitmap (colour table included) when the writer is destroyed.
class TDIBWriter : public TDIB {
 public:
  TDIBWriter(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {}
  ~TDIBWriter() override;
  uint8_t* RowPointer(int row) override;
  // The colour table the copy carries (after the first row was asked for).
  const TColorTable& ColorTable() const { return FColors; }

 private:
  void NeedDib();
  void BuildDib();
  void StoreDib();
  void FreeDib();

  BITMAPINFOHEADER FInfo;
  TColorTable FColors;
  std::vector<uint8_t> FBits;
  long long FInfoSize = 0;
  long long FBitsSize = 0;
  bool FHaveDib = false;
};

// ---------------------------------------------------------------------------------------------
// Colour look-ups

// Maps a colour to a palette index, giving that entry's colour.
class TColorLookup : public TObject {
 public:
  virtual int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
                       uint8_t& mappedBlue) = 0;
  // The number of palette entries; 0 means there is nothing to map to.
  int EntryCount() const { return FEntryCount; }

 protected:
  int FEntryCount = 0;
};

// The nearest entry (by the sum of the channel differences) of up to 256 palette entries, with a
// cache keyed by the 5-bit levels of the three channels: every colour of a bucket gets the answer
// that the bucket's first look-up found, or the first palette entry that falls into it.
class TFastColorLookup : public TColorLookup {
 public:
  explicit TFastColorLookup(HPALETTE palette);
  int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
               uint8_t& mappedBlue) override;

 private:
  static int Bucket(uint8_t red, uint8_t green, uint8_t blue) {
    return ((blue >> 3) << 10) | ((green >> 3) << 5) | (red >> 3);
  }
  TPaletteEntry FEntries[256] = {};
  std::vector<int16_t> FCache;
};

// The 216-colour cube of six levels (0, 51, ..., 255) per channel; a channel value v takes level
// (v + 3) div 51.
class TNetscapeColorLookup : public TColorLookup {
 public:
  explicit TNetscapeColorLookup(HPALETTE palette = nullptr) { FEntryCount = 216; }
  int MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
               uint8_t& mappedBlue) override;
};

// The palette of that cube: entry r * 36 + g * 6 + b holds (51 r, 51 g, 51 b).
std::unique_ptr<TPalette> CreateWebCubePalette();

// ---------------------------------------------------------------------------------------------
// Dither engines: pixels are mapped in serpentine order, even rows left to right and odd rows
// right to left; the caller walks each row from Column() by Step().

class TDitherEngine : public TObject {
 public:
  TDitherEngine(int width, TColorLookup& lookup) : FMapper(lookup), FRowWidth(width) {}
  // The palette index for the pixel; the column moves on by the step.
  virtual int DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
                          uint8_t& mappedBlue);
  // Reverses the direction for the next row.
  virtual void EndRow();
  int Step() const { return FStep; }
  int Column() const { return FCol; }

 protected:
  int FStep = 1;
  int FCol = 0;
  TColorLookup& FMapper;
  int FRowWidth;
};

// Floyd-Steinberg error diffusion: 7/16 of a pixel's error to the next pixel of the row, 3/16,
// 5/16 and 1/16 to the pixels behind, under and ahead of it in the row below. Errors are kept in
// sixteenths; the corrected value is clamped to 0..255 before the look-up.
class TFloydSteinbergEngine : public TDitherEngine {
 public:
  TFloydSteinbergEngine(int width, TColorLookup& lookup);
  int DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
                  uint8_t& mappedBlue) override;
  void EndRow() override;
  // The error row of a channel (0 red, 1 green, 2 blue): width + 2 entries, one spare at each end.
  const std::vector<int32_t>& ErrorRow(int channel) const { return FErrors[channel]; }

 private:
  std::vector<int32_t> FErrors[3];
  int FErrPos = 0;
  int32_t FCarry[3] = {};
  int32_t FBelow[3] = {};
  int32_t FBelowPrev[3] = {};
};

// ---------------------------------------------------------------------------------------------
// The octree quantiser: a picture's own colours, merged from the deepest level up until at most
// the given number remain.

class TColorQuantizer : public TObject {
 public:
  TColorQuantizer(int maxColors, int colorBits);
  ~TColorQuantizer() override;
  // Every pixel of the 24-bit rows, top row first and left to right.
  void AddDibColors(TDIBReader& reader, int width, int height);
  void AddColor(uint8_t red, uint8_t green, uint8_t blue);
  // The averaged colour of each leaf, in tree order.
  std::vector<TPaletteEntry> ReadColorTable() const;
  int Leaves() const { return FLeaves; }

 private:
  struct TOctreeNode;
  void InsertColor(TOctreeNode*& node, uint8_t red, uint8_t green, uint8_t blue, int depth);
  void MergeDeepestNode();
  static void CollectLeafColors(const TOctreeNode* node, std::vector<TPaletteEntry>& table);
  static void FreeSubtree(TOctreeNode* node);

  TOctreeNode* FRoot = nullptr;
  int FLeaves = 0;
  TOctreeNode* FReducible[8] = {};
  int FMaxLeaves;
  int FDepth;
};

// A palette of the 24-bit rows' own colours: count entries, or with keepDefault 256 entries with
// the 20 static colours at 0 to 9 and 246 to 255 and 236 colours of the picture between.
std::unique_ptr<TPalette> QuantizedPalette(TDIBReader& reader, int width, int height, int count, int bits,
                                           bool keepDefault);
std::unique_ptr<TPalette> QuantizedPaletteOfBitmap(TBitmap& bitmap, int count, int bits, bool keepDefault);

// ---------------------------------------------------------------------------------------------
// Conversion

// Palette kinds and dither modes of the conversion.
enum TReductionPalette { rpNone = 0, rpDefault = 1, rpWebCube = 3, rpDisplay = 4, rpOptimized = 5 };
enum TDitherMode { dmNearest = 0, dmFloydSteinberg = 1 };

// A new 8-bit picture of the source in the palette kind (rpNone: a 24-bit copy), mapped pixel by
// pixel through the dither mode. The source itself is set to 24 bits. Another palette kind gives
// an empty 8-bit picture; another mode, the picture with its palette and no pixels written.
std::unique_ptr<TBitmap> ConvertTo8Bit(TBitmap& source, int paletteKind, int ditherMode);

// The picture brought onto the display palette of this screen (the 20 static colours on screens of
// fewer than 8 bits), dithered; a device bitmap is copied as it is; nothing for an empty picture or
// one that is not a bitmap.
std::unique_ptr<TBitmap> DitherToDisplayPalette(TObject* picture);
