// JPEG pictures through the JPEG library: a picture loaded from bytes or a file and decoded into a
// bitmap of 24 bits, or of 8 bits on a colour table. Every library error becomes EInvalidGraphic.
#pragma once

#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"

enum TJPEGPixelFormat { jf24Bit, jf8Bit };

class TJPEGImage : public TObject {
 public:
  // Takes the picture's bytes and reads its header. Raises EInvalidGraphic for anything that is
  // not a readable JPEG picture, or one of more than MaxPictureBytes; the image is then empty.
  void LoadFromStream(const std::string& bytes);
  void LoadFromFile(const std::string& fileName);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FBytes.empty(); }
  // The picture has one grey channel.
  bool Grayscale() const { return FGrayscale; }

  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat format) { FPixelFormat = format; }
  // With jf8Bit, a colour picture is mapped onto this colour table (at most 256 entries) with
  // Floyd-Steinberg dithering; without one, and for grey pictures, the library chooses 236 colours.
  const TColorTable& Palette() const { return FPalette; }
  void SetPalette(TColorTable palette) { FPalette = std::move(palette); }

  // The decoded picture: pf24bit, or pf8bit with its colour table. Raises EInvalidGraphic when the
  // data is broken beyond what the library reads past.
  std::unique_ptr<TBitmap> Decode() const;

 private:
  std::string FBytes;
  int FWidth = 0, FHeight = 0;
  bool FGrayscale = false;
  TJPEGPixelFormat FPixelFormat = jf24Bit;
  TColorTable FPalette;
};
