// Fuzz target of the engine's picture reading: kind recognition, the GIF and PNG transparency
// probes, and the stream reader (bitmap and JPEG) with the bottom-left mask, over any bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/PictureReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)DetectImageKind(bytes);
  TColor color = 0;
  (void)GifTransparentColor(bytes, color);
  (void)PngTransparentColor(bytes, color);
  // The PNG probe over the same bytes behind a PNG signature, so its chunk walk always runs.
  (void)PngTransparentColor(std::string("\x89PNG\r\n\x1a\n", 8) + bytes, color);
  if (size <= (1 << 16)) {
    TransparencyKind transp = LLCorner;
    std::unique_ptr<TBitmap> mask;
    (void)ReadImageStream(bytes, transp, mask);
  }
  return 0;
}
