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

namespace {

// The bytes a PNG probe walks: a buffer in memory, or a file read only where the walk looks.
class BytesSource {
 public:
  explicit BytesSource(std::string_view bytes) : FBytes(bytes) {}
  uint64_t Size() const { return FBytes.size(); }
  // n bytes at the position into out; false when they are not all there.
  bool Read(uint64_t at, size_t n, uint8_t* out) {
    if (at > FBytes.size() || n > FBytes.size() - at) return false;
    std::memcpy(out, FBytes.data() + at, n);
    return true;
  }

 private:
  std::string_view FBytes;
};

class FileSource {
 public:
  explicit FileSource(const std::string& fileName) : FIn(ResolveFileName(fileName), std::ios::binary) {
    if (FIn) {
      FIn.seekg(0, std::ios::end);
      const std::streamoff end = FIn.tellg();
      FSize = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
  }
  bool Open() const { return static_cast<bool>(FIn); }
  uint64_t Size() const { return FSize; }
  bool Read(uint64_t at, size_t n, uint8_t* out) {
    if (at > FSize || n > FSize - at) return false;
    FIn.clear();
    FIn.seekg(static_cast<std::streamoff>(at));
    FIn.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
    return FIn.gcount() == static_cast<std::streamsize>(n);
  }

 private:
  std::ifstream FIn;
  uint64_t FSize = 0;
};

// The chunk walk of the PNG probe. The header and palette records take at most their size from
// a chunk and the rest is skipped; a chunk whose length passes the end stops the walk, so no
// length can lead back to a chunk already read.
template <class Source>
bool WalkPngChunks(Source& source, TColor& color) {
  uint8_t signature[8];
  if (!source.Read(0, 8, signature) ||
      DetectImageKind(std::string_view(reinterpret_cast<const char*>(signature), 8)) != Png)
    return false;
  std::array<uint8_t, 13> header{};
  std::array<uint8_t, 768> palette{};
  size_t paletteEntries = 0;
  uint64_t pos = 8;
  const uint64_t size = source.Size();
  uint8_t head[8];
  while (source.Read(pos, 8, head)) {
    const uint64_t length = (static_cast<uint64_t>(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    pos += 8;
    if (length > size - pos) break;
    const uint64_t data = pos;
    pos += length;
    if (type == "IHDR") {
      if (!source.Read(data, std::min<size_t>(length, header.size()), header.data())) break;
      if (pos + 4 > size) break;  // the CRC is missing
      pos += 4;
      if (header[9] != 2 && header[9] != 3) break;
    } else if (type == "PLTE") {
      const size_t n = std::min<size_t>(length, palette.size());
      if (!source.Read(data, n, palette.data())) break;
      paletteEntries = n / 3;
      if (pos + 4 > size) break;
      pos += 4;
    } else if (type == "tRNS") {
      if (header[9] == 3) {
        // The last entry that the chunk covers, when the palette has it.
        if (length < 1 || length > paletteEntries) return false;
        const size_t entry = (static_cast<size_t>(length) - 1) * 3;
        color = RGB(palette[entry], palette[entry + 1], palette[entry + 2]);
      }
      return true;
    } else if (type == "IDAT") {
      break;
    } else {
      pos += 4;
    }
  }
  return false;
}

}  // namespace

bool PngTransparentColor(std::string_view s, TColor& color) {
  BytesSource source(s);
  return WalkPngChunks(source, color);
}

bool FileGifTransparentColor(const std::string& fileName, TColor& color) {
  std::string bytes;
  return ReadFileStart(fileName, 790, bytes) && GifTransparentColor(bytes, color);
}

bool FilePngTransparentColor(const std::string& fileName, TColor& color) {
  if (!FileExists(fileName)) return false;
  FileSource source(fileName);
  return source.Open() && WalkPngChunks(source, color);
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
