// The least bodies of the GIF picture code: no GIF picture is decoded yet, so the document root
// reads GIF files as other pictures. Bitmap and JPEG pictures are read in PictureReading.cpp.
#include "engine/Pictures.h"

#include "engine/DocumentHost.h"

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
