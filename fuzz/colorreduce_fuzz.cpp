// Fuzz target of colour reduction: a small picture built from arbitrary bytes (a header of size,
// pixel format, palette kind, dither mode, screen depth and quantiser settings, then its pixels)
// is converted to 8 bits, given an optimised palette and brought onto the display palette.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

#include "images/ColorReduce.h"
#include "platform/Graphics.h"

namespace {

constexpr size_t HeaderBytes = 8;
constexpr TPixelFormat Formats[] = {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit};
constexpr int ScreenBits[] = {1, 4, 8, 16, 24};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes) return 0;
  const int width = 1 + data[0] % 48, height = 1 + data[1] % 48;
  const TPixelFormat format = Formats[data[2] % std::size(Formats)];
  const int paletteKind = data[3] % 7, ditherMode = data[4] % 3;
  const int screenBits = ScreenBits[data[5] % std::size(ScreenBits)];
  const int count = 1 + data[6], bits = 1 + data[7] % 8;
  const uint8_t* pixels = data + HeaderBytes;
  const size_t pixelBytes = size - HeaderBytes;

  TBitmap bitmap(width, height);
  if (pixelBytes >= 3) {
    size_t at = 0;
    for (int y = 0; y < height; ++y) {
      uint32_t* row = bitmap.RowPixels(y);
      for (int x = 0; x < width && row; ++x, at += 3)
        row[x] = 0xFF000000u | uint32_t{pixels[at % pixelBytes]} << 16 | uint32_t{pixels[(at + 1) % pixelBytes]} << 8 |
                 pixels[(at + 2) % pixelBytes];
    }
  }
  bitmap.SetPixelFormat(format);
  bitmap.SetHandleType(bmDIB);

  SetScreenColorBits(screenBits);
  (void)ConvertTo8Bit(bitmap, paletteKind, ditherMode);
  (void)QuantizedPaletteOfBitmap(bitmap, count, bits, (data[0] & 0x80) != 0);
  (void)DitherToDisplayPalette(&bitmap);
  SetScreenColorBits(24);
  return 0;
}
