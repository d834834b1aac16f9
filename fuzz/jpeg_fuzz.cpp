// Fuzz target of JPEG reading: any bytes as a JPEG picture, decoded at 24 bits, onto a given
// colour table and quantised by the library. Every library error must come back as an exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Graphics.h"
#include "platform/Jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TJPEGImage jpeg;
  try {
    jpeg.LoadFromStream(bytes);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  // Pictures of many megapixels decode, but slowly; the library's paths are the same for small ones.
  if (static_cast<long long>(jpeg.Width()) * jpeg.Height() > 1 << 22) return 0;
  for (int road = 0; road < 3; ++road) {
    jpeg.SetPixelFormat(road == 0 ? jf24Bit : jf8Bit);
    jpeg.SetPalette(road == 1 ? TColorTable{clBlack, clRed, clLime, clBlue, clWhite} : TColorTable{});
    try {
      jpeg.Decode();
    } catch (const EInvalidGraphic&) {
    }
  }
  return 0;
}
