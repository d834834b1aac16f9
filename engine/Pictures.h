// The picture code that the document root calls to load and animate pictures: bitmap and JPEG
// readers with their masks, and GIF pictures with their frames and animation steps.
#pragma once

#include <memory>
#include <string>

#include "engine/HtmlBase.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"

// ---- Bitmap and JPEG pictures: ReadImageWithMask, ReadImageStream and MaskFromColor.
#include "engine/PictureReading.h"

// ---- GIF pictures: decoded, composed and animated by images/ (TGIFImage, LoadGifFromFile,
// LoadGifFromStream); the document root calls them directly.
#include "images/GifImages.h"
