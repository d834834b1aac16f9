// Reading pictures: kinds, transparency probes, bitmap and JPEG readers and masks. The picture
// files control every length and index read here, so each is checked against the bytes there are.
#include "engine/PictureReading.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <fstream>

#include "engine/BitmapDrawing.h"
#include "images/ColorReduce.h"
#include "images/GifImages.h"
#include "platform/Bitmaps.h"
#include "platform/Palette.h"
#include "platform/SysUtils.h"

namespace {

uint8_t At(std::string_view bytes, size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0; }

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  return (static_cast<uint32_t>(At(bytes, at)) << 24) | (At(bytes, at + 1) << 16) | (At(bytes, at + 2) << 8) |
         At(bytes, at + 3);
}

// The first count bytes of a file (fewer when it is shorter); false when it cannot be opened.
bool ReadFileStart(const std::string& fileName, size_t count, std::string& bytes) {
  std::ifstream in(ResolveFileName(fileName), std::ios::binary);
  if (!in) return false;
  bytes.assign(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

// The JPEG reading rules of the screen: 24 bits on true colour, else 8 bits, and on 8-bit screens
// colour pictures mapped onto the display palette.
std::unique_ptr<TBitmap> DecodeJpeg(TJpegMod& jpeg) {
  const int depth = ScreenColorDepth();
  if (depth > 8) {
    jpeg.SetPixelFormat(jf24Bit);
  } else {
    jpeg.SetPixelFormat(jf8Bit);
    if (depth == 8 && !jpeg.Grayscale()) jpeg.SetPalette(PaletteColors(DefaultPalette()));
  }
  return jpeg.Decode();
}

// The still image of a GIF picture read from a file (its first frame flattened onto its
// transparent colour), and whether the picture animates; nothing when it cannot be decoded.
std::unique_ptr<TBitmap> ReadGifStill(const std::string& fileName, bool& animates) {
  bool nonAnimated = true;
  animates = false;
  std::unique_ptr<TGIFImage> gif = LoadGifFromFile(fileName, nonAnimated);
  if (!gif) return nullptr;
  animates = !nonAnimated;
  TBitmap* still = gif->StillBitmap();
  if (!still) return nullptr;
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*still);
  return copy;
}

// A bitmap held as device-independent bits, dithered onto the display palette of a screen of 256
// colours or fewer; the given bitmap is freed.
std::unique_ptr<TBitmap> ReduceToDisplayPalette(std::unique_ptr<TBitmap> bitmap) {
  return DitherToDisplayPalette(bitmap.get());
}

}  // namespace

ImageKind DetectImageKind(std::string_view b) {
  if (At(b, 0) == 'G' && At(b, 1) == 'I' && At(b, 2) == 'F' && At(b, 3) == '8') return At(b, 4) == '9' ? Gif89 : Gif;
  if (At(b, 0) == 'B' && At(b, 1) == 'M') return Bmp;
  if (At(b, 0) == 0x89 && At(b, 1) == 'P' && At(b, 2) == 'N' && At(b, 3) == 'G') return Png;
  if (At(b, 0) == 0xFF && At(b, 1) == 0xD8) return Jpg;
  return NoImage;
}

ImageKind FileImageKind(const std::string& fileName) {
  std::string start;
  if (!FileExists(fileName) || !ReadFileStart(fileName, 11, start))
    throw EFOpenError("Cannot open file \"" + fileName + "\"");
  return DetectImageKind(start);
}

bool GifTransparentColor(std::string_view stream, TColor& color) {
  // 13 header bytes, at most 768 palette bytes, 8 extension bytes and one spare, zero-filled.
  std::array<uint8_t, 790> b{};
  std::memcpy(b.data(), stream.data(), std::min(stream.size(), b.size()));
  if (DetectImageKind(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())) != Gif89) return false;
  // The colour table's presence flag is not tested: its size field alone says where it ends.
  const size_t entries = size_t{1} << ((b[10] & 7) + 1);
  const size_t ext = 13 + 3 * entries;
  if (b[ext] != 0x21 || b[ext + 1] != 0xF9 || (b[ext + 3] & 1) == 0) return false;
  const size_t index = b[ext + 6];
  const size_t entry = 13 + 3 * index;
  color = RGB(b[entry], b[entry + 1], b[entry + 2]);
  return true;
}

bool PngTransparentColor(std::string_view s, TColor& color) {
  if (s.size() < 8 || DetectImageKind(s) != Png) return false;
  // The header and palette records; chunks longer than a record fill it and the rest is skipped.
  std::array<uint8_t, 13> header{};
  std::array<uint8_t, 768> palette{};
  size_t paletteEntries = 0;
  bool found = false;
  size_t pos = 8;
  while (pos + 8 <= s.size()) {
    const uint64_t length = BigEndian32(s, pos);
    const std::string_view type = s.substr(pos + 4, 4);
    pos += 8;
    // A length beyond the bytes left ends the walk, so no chunk can lead back to itself.
    if (length > s.size() - pos) break;
    const size_t data = pos;
    pos += static_cast<size_t>(length);
    if (type == "IHDR") {
      std::memcpy(header.data(), s.data() + data, std::min<size_t>(length, header.size()));
      if (pos + 4 > s.size()) break;  // the CRC is missing
      pos += 4;
      if (header[9] != 2 && header[9] != 3) break;
    } else if (type == "PLTE") {
      size_t n = std::min<size_t>(length, palette.size());
      std::memcpy(palette.data(), s.data() + data, n);
      paletteEntries = n / 3;
      if (pos + 4 > s.size()) break;
      pos += 4;
    } else if (type == "tRNS") {
      if (header[9] == 3) {
        // The last entry that the chunk covers, when the palette has it.
        if (length < 1 || length > paletteEntries) break;
        const size_t entry = (static_cast<size_t>(length) - 1) * 3;
        color = RGB(palette[entry], palette[entry + 1], palette[entry + 2]);
      }
      found = true;
      break;
    } else if (type == "IDAT") {
      break;
    } else {
      pos += 4;
    }
  }
  return found;
}

bool FileGifTransparentColor(const std::string& fileName, TColor& color) {
  std::string bytes;
  return ReadFileStart(fileName, 790, bytes) && GifTransparentColor(bytes, color);
}

bool FilePngTransparentColor(const std::string& fileName, TColor& color) {
  std::string bytes;
  return ReadFileBytes(fileName, bytes) && PngTransparentColor(bytes, color);
}

std::unique_ptr<TBitmap> ReadImageFile(const std::string& fileName, bool fitToScreen) {
  try {
    std::unique_ptr<TBitmap> bitmap;
    switch (FileImageKind(fileName)) {
      case Bmp:
        bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromFile(fileName);
        break;
      case Gif:
      case Gif89: {
        bool animates = false;
        bitmap = ReadGifStill(fileName, animates);
        if (!animates) fitToScreen = false;  // a still GIF is already in the display palette
        break;
      }
      case Jpg: {
        TJpegMod jpeg;
        jpeg.LoadFromFile(fileName);
        bitmap = DecodeJpeg(jpeg);
        break;
      }
      default: return nullptr;  // PNG and unknown pictures are not read
    }
    if (bitmap && fitToScreen) bitmap = PrepareForScreen(std::move(bitmap));
    return bitmap;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<TBitmap> ReadScreenImageFile(const std::string& fileName) { return ReadImageFile(fileName, true); }

std::unique_ptr<TBitmap> ReadImageWithMask(const std::string& fileName, TransparencyKind& transp,
                                           std::unique_ptr<TBitmap>& mask) {
  if (!FileExists(fileName)) return nullptr;
  const std::string ext = AnsiLowerCase(ExtractFileExt(fileName)).substr(0, 10);
  TColor color = 0;
  if (ext == ".gif" && FileGifTransparentColor(fileName, color)) transp = TGif;
  else if (ext == ".png" && FilePngTransparentColor(fileName, color)) transp = TPng;
  mask.reset();
  if (transp == NotTransp) return ReadScreenImageFile(fileName);
  // The mask is made from the colours as read; the picture answered may then be dithered.
  if (std::unique_ptr<TBitmap> raw = ReadImageFile(fileName, false))
    mask = MaskFromColor(*raw, transp != LLCorner, color);
  return mask ? ReadScreenImageFile(fileName) : nullptr;
}

std::unique_ptr<TBitmap> ReadImageStream(const std::string& stream, TransparencyKind& transp,
                                         std::unique_ptr<TBitmap>& mask) {
  mask.reset();
  if (stream.size() < 20) return nullptr;
  try {
    std::unique_ptr<TBitmap> bitmap;
    switch (DetectImageKind(stream)) {
      case Jpg: {
        transp = NotTransp;
        TJpegMod jpeg;
        jpeg.LoadFromStream(stream);
        bitmap = DecodeJpeg(jpeg);
        break;
      }
      case Bmp:
        bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromStream(stream);
        break;
      default: return nullptr;
    }
    if (transp == LLCorner) mask = MaskFromColor(*bitmap, false, 0);
    return PrepareForScreen(std::move(bitmap));
  } catch (const std::exception&) {
    mask.reset();
    return nullptr;
  }
}

std::unique_ptr<TBitmap> MaskFromColor(const TBitmap& bitmap, bool useGivenColor, TColor color) {
  if (bitmap.Empty()) return nullptr;
  try {
    if (!useGivenColor) {
      const uint32_t p = bitmap.RowPixels(bitmap.Height() - 1)[0];
      color = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    auto mask = std::make_unique<TBitmap>();
    mask->SetMonochrome(true);
    mask->SetSize(bitmap.Width(), bitmap.Height());
    // A copy from colour to monochrome: pixels of the source's background colour become white.
    mask->DC().StretchBits(TRect{0, 0, bitmap.Width(), bitmap.Height()}, bitmap,
                           TRect{0, 0, bitmap.Width(), bitmap.Height()}, SRCCOPY, color | PaletteRelative);
    return mask;
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<TBitmap> PrepareForScreen(std::unique_ptr<TBitmap> bitmap) {
  if (!bitmap) return nullptr;
  if (ScreenColorDepth() <= 8) {
    if (bitmap->HandleType() == bmDIB) return ReduceToDisplayPalette(std::move(bitmap));
    return RebuildForDisplay(std::move(bitmap));
  }
  switch (bitmap->PixelFormat()) {
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit:
    case pfCustom: return bitmap;
    default: return RebuildForDisplay(std::move(bitmap));
  }
}

std::unique_ptr<TBitmap> RebuildForDisplay(std::unique_ptr<TBitmap> bitmap) {
  if (!bitmap) return nullptr;
  if (ScreenColorDepth() > 8) {
    // A true-colour device bitmap holds every colour of the bits as they are: the rebuilt picture
    // is a copy of the pixels, made without the trip through device-independent rows.
    auto rebuilt = std::make_unique<TBitmap>();
    rebuilt->Assign(*bitmap);
    rebuilt->SetPixelFormat(pfDevice);
    rebuilt->SetHandleType(bmDDB);
    rebuilt->SetMonochrome(false);
    rebuilt->SetPalette({});
    return rebuilt;
  }
  TDib dib(GetScreenDC(), *bitmap);
  std::unique_ptr<TBitmap> rebuilt = dib.CreateDIBHandle();
  if (!rebuilt) throw EOutOfResources("Out of Resources");
  if (ScreenColorDepth() == 8 && rebuilt->Palette().empty()) rebuilt->SetPalette(PaletteColors(DefaultPalette()));
  return rebuilt;
}
