// Fuzz target of the GIF decoder: arbitrary bytes loaded as a picture; a picture that loads is
// stepped through its frames (composing and disposing each), copied, and flattened to bitmaps.
#include <cstddef>
#include <cstdint>

#include "images/GifImages.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGIFImage gif;
  bool nonAnimated = false;
  if (gif.Load(data, size, nonAnimated) != TGifError::None) return 0;
  // Composing costs the logical area per frame; keep each input quick.
  const int64_t area = int64_t{gif.Width()} * gif.Height();
  if (area > 512 * 512) return 0;
  for (int n = 2; n <= gif.FrameCount() + 1; ++n) gif.SetFrameIndex(n);
  gif.SetFrameIndex(0);
  uint32_t now = 0;
  SetTickCountSource([&] { return now; });
  gif.SetAnimating(true);
  for (int i = 0; i < 8; ++i) {
    now += 50;
    gif.StepAnimation();
  }
  SetTickCountSource({});
  auto copy = TGIFImage::CloneGif(gif);
  copy->SetFrameIndex(copy->FrameCount());
  const int64_t first = int64_t{gif.Frames(1).FWidth} * gif.Frames(1).FHeight;
  if (first <= 64 * 64) {
    (void)gif.FirstFrameBitmap();
    (void)gif.FirstFrameMask();
    (void)gif.StillBitmap();
  }
  return 0;
}
