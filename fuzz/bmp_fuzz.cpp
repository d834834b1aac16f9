// Fuzz target of the bitmap-file reader: any bytes as a bitmap file; a bitmap read is written
// back, read again, and copied as device-independent bits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TBitmap bitmap;
  try {
    bitmap.LoadFromStream(bytes);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  // Large pictures are read, but not copied around again.
  if (static_cast<long long>(bitmap.Width()) * bitmap.Height() > 1 << 20) return 0;
  TBitmap back;
  back.LoadFromStream(bitmap.SaveToStream());
  BITMAPINFOHEADER header;
  header.biBitCount = 4;
  TColorTable colors;
  GetDIBits(nullptr, back, 0, back.Height(), nullptr, header, colors);
  std::vector<uint8_t> rows(header.biSizeImage);
  GetDIBits(nullptr, back, 0, back.Height(), rows.data(), header, colors);
  CreateDIBitmap(nullptr, header, rows.data(), rows.size(), colors);
  return 0;
}
