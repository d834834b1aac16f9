// The picture code that the document root calls to load and animate pictures: bitmap and JPEG
// readers with their masks, and GIF pictures with their frames and animation steps.
#pragma once

#include <memory>
#include <string>

#include "engine/HtmlBase.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

class TDocumentHost;

// ---- Bitmap and JPEG pictures: ReadImageWithMask, ReadImageStream and MaskFromColor.
#include "engine/PictureReading.h"

// ---- GIF pictures. STAND-IN: GIF decoding and animation (images/) fill these; until then no GIF
// is decoded, so none animates.

// A decoded GIF picture; nonAnimated tells that it has a single frame.
std::unique_ptr<TObject> LoadGifFromFile(const std::string& fileName, bool& nonAnimated);
std::unique_ptr<TObject> LoadGifFromStream(bool& nonAnimated, const std::string& stream);
// A copy of the first frame's bitmap, and of its mask when the picture is transparent.
std::unique_ptr<TBitmap> CopyFirstFrame(TObject& gif, std::unique_ptr<TBitmap>& maskCopy);
// The picture's own cached bitmap and mask of its first frame (not the caller's), or nothing.
TBitmap* FirstFrameBitmap(TObject& gif);
TBitmap* FirstFrameMask(TObject& gif);
// An animated picture: show frame n; start or stop its animation; its drawn-in-the-latest-paint
// flag; one animation step, which asks the host to repaint where the picture was drawn.
void SetFrameIndex(TObject& gif, int frame);
void SetAnimating(TObject& gif, bool animating);
void ClearDrawn(TObject& gif);
bool WasDrawn(TObject& gif);
void StepAnimation(TObject& gif, TDocumentHost& host);
