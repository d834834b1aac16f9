// The least bodies of the picture code: no reader reads and no GIF picture is decoded yet, so the
// document root shows every picture as one that cannot be read.
#include "engine/Pictures.h"

#include "engine/DocumentHost.h"

std::unique_ptr<TBitmap> ReadImageWithMask(const std::string&, TransparencyKind&, std::unique_ptr<TBitmap>&) {
  return nullptr;  // STAND-IN: picture reading (bitmap and JPEG files)
}

std::unique_ptr<TBitmap> ReadImageStream(const std::string&, TransparencyKind&, std::unique_ptr<TBitmap>&) {
  return nullptr;  // STAND-IN: picture reading (bitmap and JPEG streams)
}

std::unique_ptr<TBitmap> MaskFromColor(TBitmap&, bool, TColor) {
  return nullptr;  // STAND-IN: picture reading (masks from a colour)
}

std::unique_ptr<TObject> LoadGifFromFile(const std::string&, bool& nonAnimated) {
  nonAnimated = false;
  return nullptr;  // STAND-IN: GIF decoding
}

std::unique_ptr<TObject> LoadGifFromStream(bool& nonAnimated, const std::string&) {
  nonAnimated = false;
  return nullptr;  // STAND-IN: GIF decoding
}

std::unique_ptr<TBitmap> CopyFirstFrame(TObject&, std::unique_ptr<TBitmap>&) {
  return nullptr;  // STAND-IN: GIF frames
}

TBitmap* FirstFrameBitmap(TObject&) { return nullptr; }  // STAND-IN: GIF frames
TBitmap* FirstFrameMask(TObject&) { return nullptr; }    // STAND-IN: GIF frames

void SetFrameIndex(TObject&, int) {}              // STAND-IN: GIF animation
void SetAnimating(TObject&, bool) {}              // STAND-IN: GIF animation
void ClearDrawn(TObject&) {}                      // STAND-IN: GIF animation
bool WasDrawn(TObject&) { return false; }         // STAND-IN: GIF animation
void StepAnimation(TObject&, TDocumentHost&) {}   // STAND-IN: GIF animation
