// Reading pictures: the kind of a picture from its first bytes, the GIF and PNG transparency
// probes, bitmap and JPEG files and streams read into bitmaps fitted to the screen, and masks
// made from a colour. Every reader answers nothing for a picture it cannot read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/HtmlBase.h"
#include "platform/Graphics.h"
#include "platform/Jpeg.h"

// The class every JPEG picture is read with.
class TJpegMod : public TJPEGImage {};

// The kind of the picture that starts with these bytes (bytes missing from a short buffer count as
// zero): a GIF signature is tested first, then BMP, PNG and JPEG.
ImageKind DetectImageKind(std::string_view bytes);
// The kind of a file's first 11 bytes; raises EFOpenError when the file cannot be read.
ImageKind FileImageKind(const std::string& fileName);

// A GIF89 picture whose graphic control extension directly follows the global colour table and
// has its transparency flag set: true, and the transparent palette entry's colour.
bool GifTransparentColor(std::string_view stream, TColor& color);
// A PNG picture with a tRNS chunk before its image data: true, and for palette pictures the colour
// of the last palette entry the chunk covers (other pictures leave the colour as it was).
bool PngTransparentColor(std::string_view stream, TColor& color);
// The same for a named file; false when it cannot be read.
bool FileGifTransparentColor(const std::string& fileName, TColor& color);
bool FilePngTransparentColor(const std::string& fileName, TColor& color);

// A bitmap or JPEG file (a GIF through the GIF decoder) read into a bitmap, fitted to the screen
// when asked; nothing for a file that cannot be read or a kind that is not read (PNG, unknown).
std::unique_ptr<TBitmap> ReadImageFile(const std::string& fileName, bool fitToScreen);
std::unique_ptr<TBitmap> ReadScreenImageFile(const std::string& fileName);
// A picture file with its mask. transp is LLCorner on entry when the bottom-left colour is to be
// transparent, else NotTransp; a GIF or PNG file with a transparent colour sets it to TGif or TPng.
// A transparent picture is answered only together with its mask.
std::unique_ptr<TBitmap> ReadImageWithMask(const std::string& fileName, TransparencyKind& transp,
                                           std::unique_ptr<TBitmap>& mask);
// A bitmap or JPEG picture given as bytes (at least 20 of them), fitted to the screen; with transp
// LLCorner, a bitmap also gets the mask of its bottom-left colour.
std::unique_ptr<TBitmap> ReadImageStream(const std::string& stream, TransparencyKind& transp,
                                         std::unique_ptr<TBitmap>& mask);
// A monochrome mask of the bitmap's size, white where the bitmap has the colour (without
// useGivenColor, the colour of its bottom-left pixel); nothing for an empty bitmap.
std::unique_ptr<TBitmap> MaskFromColor(const TBitmap& bitmap, bool useGivenColor, TColor color);

// The bitmap as the screen shows it: kept when the screen is deeper than 8 bits and the bitmap
// deeper than 8 bits too, else rebuilt for the display.
std::unique_ptr<TBitmap> PrepareForScreen(std::unique_ptr<TBitmap> bitmap);
// A new device bitmap of the bitmap's pixels in the display palette.
std::unique_ptr<TBitmap> RebuildForDisplay(std::unique_ptr<TBitmap> bitmap);
