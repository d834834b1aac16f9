// The picture code that the document root calls to load and animate pictures: bitmap and JPEG
// readers with their masks, and GIF pictures with their frames and animation steps.
#pragma once

#include <memory>
#include <string>

#include "engine/HtmlBase.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

class TDocumentHost;

// ---- Bitmap and JPEG pictures. STAND-IN: the engine's picture reading fills these; until then
// they read nothing, as a reader does for a picture it cannot read.

// A file read with its transparency (transp is 1 on entry for the bottom-left colour); the mask
// is made for a transparent picture.
std::unique_ptr<TBitmap> ReadImageWithMask(const std::string& fileName, TransparencyKind& transp,
                                           std::unique_ptr<TBitmap>& mask);
// The same for a picture given as the bytes of a stream.
std::unique_ptr<TBitmap> ReadImageStream(const std::string& stream, TransparencyKind& transp,
                                         std::unique_ptr<TBitmap>& mask);
// A mask, white where the bitmap has the colour (without useGivenColor: its bottom-left pixel's).
std::unique_ptr<TBitmap> MaskFromColor(TBitmap& bitmap, bool useGivenColor, TColor color);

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
