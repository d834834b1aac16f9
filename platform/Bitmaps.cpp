// Bitmap formats and operations: pixel formats and colour tables, the bitmap-file reader and
// writer, device-independent bits, the raster-operation blitter and regions.
#include "platform/Bitmaps.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/GraphicsQt.h"
#include "platform/SysUtils.h"

namespace {

// Converts pictures between packed rows of bits and 32-bit images, combines images pixel by pixel
// and does set arithmetic on areas. Reading runs from a checked header through a row or run-length
// decoder into a fresh image; writing builds a colour table, looks up indices in it and encodes
// rows bottom-up. Blit calls all end in one routine that clips, maps destination pixels to source
// pixels and applies the raster operation. Regions are bands sorted from top to bottom, each with
// sorted pairs of x edges, and most builders finish with Normalise to keep that form.
constexpr QRgb Opaque = 0xFF000000u;

// TColor keeps red in its low byte while QRgb keeps it in bits 16 to 23, so the channels are taken
// apart and rebuilt. If DrawColor leaves 0x0000FF as it is, the result is 0xFFFF0000.
QRgb ToRgb(TColor color) {
  int32_t c = DrawColor(color);
  return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

TColor FromRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

// Alpha takes no part. No root is needed because the distances are only compared with each other,
// and the largest, 3 * 255 * 255 = 195075, fits an int easily.
int SquaredDistance(QRgb a, QRgb b) {
  int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
  return dr * dr + dg * dg + db * db;
}

// Takes 64-bit sizes so that values from a header can be tested before they are narrowed to int.
bool PictureTooLarge(long long width, long long height) { return PixelBytesAbove(width, height, MaxPictureBytes); }

// An RGB32 image of the size, black; raises for sizes beyond the picture bound.
QImage NewImage(int width, int height) {
  if (width <= 0 || height <= 0 || PictureTooLarge(width, height)) throw EInvalidGraphic("Bitmap image is not valid");
  EnsureGuiApplication();
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfResources("Out of Resources");
  // A new QImage has undefined pixels. The decoders leave pixels untouched when the data runs out,
  // so this fill is what makes them black.
  image.fill(Qt::black);
  return image;
}

// ---- Colour tables and index look-up

// A colour table for writing bits of a depth: the bitmap's own (cut or padded with black to 2^bits
// entries), else its distinct colours when they fit, else a fixed table of the depth.
TColorTable TableFor(const QImage& image, const TColorTable& own, int bits) {
  size_t entries = size_t{1} << bits;
  TColorTable table;
  if (!own.empty()) {
    table = own;
  } else if (!image.isNull()) {
    std::unordered_map<QRgb, bool> seen;
    // The scan ends as soon as one colour too many is found, so a photograph usually costs only a
    // few rows. For 8 bits it stops at the 257th distinct colour, and the size test below then
    // picks the fixed table.
    for (int y = 0; y < image.height() && seen.size() <= entries; ++y) {
      auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        // The top byte of an RGB32 pixel carries no colour. Forcing it keeps pixels that differ
        // only there from counting as two colours.
        QRgb c = row[x] | Opaque;
        if (seen.emplace(c, true).second) {
          table.push_back(FromRgb(c));
          if (seen.size() > entries) break;
        }
      }
    }
    if (table.size() > entries) {
      table.clear();
      if (bits == 1) {
        table = {clBlack, clWhite};
      } else if (bits == 4) {
        table = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
      } else {
        // The colour cube gives 6 * 6 * 6 = 216 entries in steps of 51, from 0 to 255; the 40
        // greys after it fill the table to exactly 256.
        for (int r = 0; r < 6; ++r)
          for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) table.push_back(RGB(r * 51, g * 51, b * 51));
        // The greys run from 6 (255 / 41) to 248 (40 * 255 / 41), leaving out black and white
        // because the cube already holds both.
        for (int i = 1; i <= 40; ++i) table.push_back(RGB(i * 255 / 41, i * 255 / 41, i * 255 / 41));
      }
    }
  }
  // The result has exactly 2^bits entries whichever way it was made. EncodeRow depends on this: a
  // larger index would spill into the neighbouring pixels of a 1- or 4-bit row.
  table.resize(entries, clBlack);
  return table;
}

// The index of a colour in a table: the exact entry (the first of equal ones), else the nearest.
class IndexLookup {
 public:
  // The table is converted once, with alpha forced as in the look-up, so that colours and entries
  // are compared in the same form.
  explicit IndexLookup(const TColorTable& table) {
    for (TColor c : table) FTable.push_back(ToRgb(c) | Opaque);
  }
  // Searches the whole table only the first time a colour is seen and answers from the cache
  // afterwards, so the cost follows the number of distinct colours and not of pixels. An empty
  // table gives index 0.
  int operator()(QRgb c) {
    c |= Opaque;
    auto it = FCache.find(c);
    if (it != FCache.end()) return it->second;
    int best = 0, bestDistance = INT_MAX;
    for (size_t i = 0; i < FTable.size(); ++i) {
      int d = SquaredDistance(c, FTable[i]);
      // The strict comparison lets the lowest index win a tie, so black entries added as padding
      // are not chosen when the table has black earlier on.
      if (d < bestDistance) {
        best = static_cast<int>(i);
        bestDistance = d;
        if (d == 0) break;
      }
    }
    FCache.emplace(c, best);
    return best;
  }

 private:
  std::vector<QRgb> FTable;
  std::unordered_map<QRgb, int> FCache;
};

// ---- Rows of bits

// How the pixels of 16- and 32-bit rows are packed: a mask per channel.
struct ChannelMasks {
  // A mask of 0 means the channel is absent; Channel then returns 0 for it.
  uint32_t Red = 0, Green = 0, Blue = 0;
};

// 16-bit rows default to five bits per channel. The other depths get byte-wide masks, which
// DecodeRow reads only for 32 bits.
ChannelMasks DefaultMasks(int bits) {
  if (bits == 16) return {0x7C00, 0x03E0, 0x001F};
  return {0xFF0000, 0x00FF00, 0x0000FF};
}

// Moves the masked bits down and scales them to 0..255 with rounding. With mask 0x7C00 max is 31,
// so a value of 16 gives (16 * 255 + 15) / 31 = 132 and 31 gives 255.
int Channel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t max = mask >> shift;
  uint32_t v = (pixel & mask) >> shift;
  // The product is taken in 64 bits because a file may supply a mask up to 32 bits wide. max is at
  // least 1 here, since a mask of 0 has already returned.
  return static_cast<int>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

// Decodes one row of uncompressed bits (available bytes of it may be fewer than the row holds:
// the pixels not covered stay as they are).
void DecodeRow(const uint8_t* src, size_t available, int bits, int width, const std::vector<QRgb>& colors,
               const ChannelMasks& masks, QRgb* out) {
  // A file may hold fewer colours than its depth allows; an index beyond the table becomes opaque
  // black instead of reading past the vector.
  auto color = [&](unsigned index) { return index < colors.size() ? colors[index] : Opaque; };
  for (int x = 0; x < width; ++x) {
    size_t bitPos = static_cast<size_t>(x) * bits;
    size_t byte = bitPos / 8;
    // The last byte the pixel touches is checked before any read. For 24 bits and x = 2 the pixel
    // starts at bit 48, so byte is 6 and last is (48 + 23) / 8 = 8, and nine bytes must be
    // available. Later pixels lie further on, so the whole row can stop here.
    size_t last = (bitPos + bits - 1) / 8;
    if (last >= available) return;
    switch (bits) {
      // The leftmost pixel sits in the highest bit: x = 0 is shifted down by 7, x = 7 by 0.
      case 1: out[x] = color((src[byte] >> (7 - bitPos % 8)) & 1); break;
      case 4: out[x] = color(x % 2 == 0 ? src[byte] >> 4 : src[byte] & 15); break;
      case 8: out[x] = color(src[byte]); break;
      case 16: {
        uint32_t p = src[byte] | (src[byte + 1] << 8);
        out[x] = qRgb(Channel(p, masks.Red), Channel(p, masks.Green), Channel(p, masks.Blue));
        break;
      }
      case 24: out[x] = qRgb(src[byte + 2], src[byte + 1], src[byte]); break;
      case 32: {
        uint32_t p = src[byte] | (src[byte + 1] << 8) | (src[byte + 2] << 16) | (static_cast<uint32_t>(src[byte + 3]) << 24);
        out[x] = qRgb(Channel(p, masks.Red), Channel(p, masks.Green), Channel(p, masks.Blue));
        break;
      }
      default: return;
    }
  }
}

// Encodes one row (width pixels) into bits of the depth; indices come from the look-up.
void EncodeRow(const QRgb* in, int width, int bits, IndexLookup* lookup, uint8_t* out, size_t rowBytes) {
  // The 1- and 4-bit cases OR into the bytes, and SaveToStream uses one buffer for all its rows,
  // so old bits would show through without this. It also zeroes the padding at the end of the row.
  std::memset(out, 0, rowBytes);
  for (int x = 0; x < width; ++x) {
    QRgb c = in[x];
    switch (bits) {
      case 1: out[x / 8] |= static_cast<uint8_t>((*lookup)(c) << (7 - x % 8)); break;
      case 4: out[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? (*lookup)(c) << 4 : (*lookup)(c)); break;
      case 8: out[x] = static_cast<uint8_t>((*lookup)(c)); break;
      case 16: {
        // Keeps the top five bits of each channel, in the layout of DefaultMasks(16). The low bits
        // are lost: 200 is stored as 25 and reads back through Channel as 206.
        uint32_t p = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
        out[x * 2] = static_cast<uint8_t>(p);
        out[x * 2 + 1] = static_cast<uint8_t>(p >> 8);
        break;
      }
      case 24:
        out[x * 3] = static_cast<uint8_t>(qBlue(c));
        out[x * 3 + 1] = static_cast<uint8_t>(qGreen(c));
        out[x * 3 + 2] = static_cast<uint8_t>(qRed(c));
        break;
      case 32:
        out[x * 4] = static_cast<uint8_t>(qBlue(c));
        out[x * 4 + 1] = static_cast<uint8_t>(qGreen(c));
        out[x * 4 + 2] = static_cast<uint8_t>(qRed(c));
        // The fourth byte is written as 0 and not as alpha; DefaultMasks(32) ignores it on
        // reading.
        out[x * 4 + 3] = 0;
        break;
    }
  }
}

// ---- Bitmap files

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Puts the bytes together low byte first, whatever the byte order of the machine. It checks no
// bounds, so callers must know that four bytes are there.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 40 is stored as the bytes 28 00 00 00 in hexadecimal.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

[[noreturn]] void NotABitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// What a bitmap file decodes to.
struct DecodedBitmap {
  QImage Image;
  TPixelFormat Format = pfDevice;
  TColorTable Palette;
};

// RLE8 and RLE4: runs and escapes into colour indices, rows bottom-up; pixels that no code sets
// keep index 0, and runs past the row's end are cut.
void DecodeRle(const uint8_t* data, size_t size, bool rle4, int width, int height, const std::vector<QRgb>& colors,
               QImage& image) {
  // Indices are gathered in file order, with y = 0 as the bottom row, and turned into colours only
  // at the end. Starting at 0 gives skipped pixels the first colour of the table. The caller has
  // already bounded width * height.
  std::vector<uint8_t> indices(static_cast<size_t>(width) * height, 0);
  long long x = 0, y = 0;
  auto set = [&](unsigned index) {
    // Positions outside the picture are dropped while x still advances, because a delta or a long
    // absolute run can carry x past the edge.
    if (x >= 0 && x < width && y >= 0 && y < height) indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(index);
    ++x;
  };
  size_t pos = 0;
  // Codes come in pairs of bytes. A stream that ends early, or one that climbs past the top row,
  // just stops, and the pixels decoded so far are kept.
  while (pos + 1 < size && y < height) {
    unsigned count = data[pos], value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      // In RLE4 the two halves of the value alternate: count 5 with value 0x12 gives the indices
      // 1, 2, 1, 2, 1. In RLE8 the value itself is repeated.
      for (unsigned i = 0; i < count && x < width; ++i) set(rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (pos + 1 >= size) break;
      // The move is relative to the current position and goes right and up the picture, since rows
      // are stored bottom-up.
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
    } else {  // an absolute run of value pixels, padded to a whole word
      // An RLE4 run of 5 pixels takes (5 + 1) / 2 = 3 bytes, and one padding byte follows, so pos
      // moves on by 4. Without the padding step the next code would be read from the wrong byte.
      size_t bytes = rle4 ? (value + 1) / 2 : value;
      for (unsigned i = 0; i < value; ++i) {
        size_t at = pos + (rle4 ? i / 2 : i);
        if (at >= size) break;
        set(rle4 ? (i % 2 == 0 ? data[at] >> 4 : data[at] & 15) : data[at]);
      }
      pos += bytes + (bytes & 1);
    }
  }
  for (int row = 0; row < height; ++row) {
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(height - 1 - row));
    const uint8_t* in = &indices[static_cast<size_t>(row) * width];
    for (int col = 0; col < width; ++col) out[col] = in[col] < colors.size() ? colors[in[col]] : Opaque;
  }
}

DecodedBitmap DecodeBitmapFile(const std::string& bytes) {
  const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  // 26 bytes are the file header of 14 and the smallest information header of 12. This also keeps
  // size - 14 below from wrapping round.
  if (size < 14 + 12 || file[0] != 'B' || file[1] != 'M') NotABitmap();
  const uint32_t offBits = Le32(file + 10);
  const uint8_t* info = file + 14;
  const uint32_t headerSize = Le32(info);
  if (headerSize < 12 || headerSize > size - 14) NotABitmap();

  long long width, height;
  int bits;
  uint32_t compression = BI_RGB, colorsUsed = 0;
  // Headers under 16 bytes hold 16-bit sizes and three-byte colours; longer ones hold 32-bit sizes
  // and four-byte colours.
  bool core = headerSize < 16;
  bool os2 = headerSize == 16 || headerSize == 64;
  if (core) {
    width = Le16(info + 4);
    height = static_cast<int16_t>(Le16(info + 6));
    bits = static_cast<int>(Le16(info + 10));
  } else {
    width = static_cast<int32_t>(Le32(info + 4));
    height = static_cast<int32_t>(Le32(info + 8));
    bits = static_cast<int>(Le16(info + 14));
    // Fields further on are read only when the declared header reaches them; otherwise the
    // defaults stand, which are uncompressed bits and a full colour table.
    if (headerSize >= 20) compression = Le32(info + 16);
    if (headerSize >= 36) colorsUsed = Le32(info + 32);
  }
  const bool topDown = height < 0;
  // Rows are stored top-down when the height is negative. The 64-bit type matters here:
  // -2147483648 becomes 2147483648, which the INT_MAX test then refuses, where an int would
  // overflow.
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) NotABitmap();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) NotABitmap();
  if (core && (bits == 16 || bits == 32)) NotABitmap();

  ChannelMasks masks = DefaultMasks(bits);
  size_t tableAt = 14 + headerSize;
  // An OS/2 header with this code passes down the chain and is refused by its last branch.
  if (compression == BI_BITFIELDS && !os2) {
    if (bits != 16 && bits != 32) NotABitmap();
    const uint8_t* m;
    // Headers of 52 bytes or more contain the masks. Otherwise they follow the header and push the
    // table on: with a 40-byte header they take bytes 54 to 65 and tableAt becomes 66.
    if (headerSize >= 52) {
      m = info + 40;
    } else {
      if (tableAt + 12 > size) NotABitmap();
      m = file + tableAt;
      tableAt += 12;
    }
    masks = {Le32(m), Le32(m + 4), Le32(m + 8)};
  } else if (compression == BI_RLE8) {
    if (bits != 8 || topDown) NotABitmap();
  } else if (compression == BI_RLE4) {
    if (bits != 4 || topDown) NotABitmap();
  } else if (compression != BI_RGB) {
    NotABitmap();  // JPEG, PNG and the OS/2 Huffman and RLE24 codes are not read
  }
  // This has to come before the image and the RLE index buffer are allocated, because both grow
  // with the size given in the header.
  if (PictureTooLarge(width, height)) NotABitmap();

  DecodedBitmap out;
  std::vector<QRgb> colors;
  if (bits <= 8) {
    size_t entries = size_t{1} << bits;
    // 0 stands for the full table of the depth, and a count above that is ignored.
    if (colorsUsed != 0 && colorsUsed < entries) entries = colorsUsed;
    size_t entrySize = core ? 3 : 4;
    // Only entries wholly inside the file are read. Pixels that use a missing one come out black.
    for (size_t i = 0; i < entries && tableAt + (i + 1) * entrySize <= size; ++i) {
      const uint8_t* e = file + tableAt + i * entrySize;
      colors.push_back(qRgb(e[2], e[1], e[0]));
      out.Palette.push_back(RGB(e[2], e[1], e[0]));
    }
    // Skips the entries the header declares, even when the file was cut before their end; the
    // start of the data is therefore limited to size below.
    tableAt += entries * entrySize;
  }
  // The bits start where the file header says, unless that points outside the file or into the
  // headers; then right after the colour table.
  size_t dataAt = offBits >= 14 + headerSize && offBits < size ? offBits : std::min(tableAt, size);

  out.Image = NewImage(static_cast<int>(width), static_cast<int>(height));
  const uint8_t* data = file + dataAt;
  // dataAt never exceeds size, so this cannot wrap; it is 0 when no data is left, and the picture
  // stays black or takes the first colour.
  const size_t available = size - dataAt;
  if (compression == BI_RLE8 || compression == BI_RLE4) {
    DecodeRle(data, available, compression == BI_RLE4, static_cast<int>(width), static_cast<int>(height), colors,
              out.Image);
  } else {
    const long long rowBytes = DibRowBytes(bits, static_cast<int>(width));
    for (long long row = 0; row < height; ++row) {
      long long at = row * rowBytes;
      if (at >= static_cast<long long>(available)) break;  // rows missing from a cut file stay black
      int y = static_cast<int>(topDown ? row : height - 1 - row);
      // The decoder is given everything up to the end of the file and not one row's length, so a
      // last row that was cut still shows the pixels it has.
      DecodeRow(data + at, static_cast<size_t>(available - at), bits, static_cast<int>(width), colors, masks,
                reinterpret_cast<QRgb*>(out.Image.scanLine(y)));
    }
  }

  switch (bits) {
    case 1: out.Format = pf1bit; break;
    case 4: out.Format = pf4bit; break;
    case 8: out.Format = pf8bit; break;
    case 16:
      // The masks decide the format, not the bit count alone: five bits per channel is pf15bit,
      // six bits of green is pf16bit, and any other layout is pfCustom.
      out.Format = masks.Red == 0x7C00 && masks.Green == 0x03E0 && masks.Blue == 0x1F   ? pf15bit
                   : masks.Red == 0xF800 && masks.Green == 0x07E0 && masks.Blue == 0x1F ? pf16bit
                                                                                        : pfCustom;
      break;
    case 24: out.Format = pf24bit; break;
    default:
      out.Format = masks.Red == 0xFF0000 && masks.Green == 0xFF00 && masks.Blue == 0xFF ? pf32bit : pfCustom;
  }
  return out;
}

// Formats without a case of their own, such as pf15bit, pf16bit and pfCustom, are written with 24
// bits, so no channel loses precision in saving.
int BitsOf(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf32bit: return 32;
    default: return 24;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TBitmap: formats, copies, files

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // Only the change to pf1bit alters pixels. For other formats the value is just recorded, and
  // SaveToStream later uses it to choose the depth.
  if (format == pf1bit && FPixelFormat != pf1bit) {
    EndPainting();
    QImage& image = FImpl->Image;
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Each pixel becomes black or white, whichever is nearer, with ties going to black. Grey 127
      // turns black and grey 128 turns white.
      for (int x = 0; x < image.width(); ++x)
        row[x] = SquaredDistance(row[x], 0xFFFFFFFFu) < SquaredDistance(row[x], Opaque) ? 0xFFFFFFFFu : Opaque;
    }
    FPalette = {clBlack, clWhite};
  }
  FPixelFormat = format;
}

void TBitmap::SetMonochrome(bool monochrome) {
  if (monochrome && !FMonochrome) {
    SetPixelFormat(pf1bit);
    // Must follow SetPixelFormat, which sets a palette. A monochrome bitmap needs none of its own,
    // because saving and GetDIBits supply black and white for it.
    FPalette.clear();
  }
  FMonochrome = monochrome;
}

void TBitmap::Assign(const TBitmap& source) {
  if (&source == this) return;
  EndPainting();
  // copy() duplicates the pixels, so the two bitmaps share no image memory afterwards.
  FImpl->Image = source.Internal().Image.copy();
  FPixelFormat = source.FPixelFormat;
  FHandleType = source.FHandleType;
  FMonochrome = source.FMonochrome;
  FPalette = source.FPalette;
}

// Returns null for an empty bitmap or a row out of range. Painting is ended first so that the row
// is read after pending drawing, and constScanLine does not make the image copy shared pixels.
const uint32_t* TBitmap::RowPixels(int y) const {
  EndPainting();
  const QImage& image = FImpl->Image;
  if (image.isNull() || y < 0 || y >= image.height()) return nullptr;
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y));
}

// The writable form uses scanLine, which first gives the image its own pixels if they are shared,
// so writes do not reach another QImage.
uint32_t* TBitmap::RowPixels(int y) {
  EndPainting();
  QImage& image = FImpl->Image;
  if (image.isNull() || y < 0 || y >= image.height()) return nullptr;
  return reinterpret_cast<uint32_t*>(image.scanLine(y));
}

void TBitmap::LoadFromStream(const std::string& bytes) {
  // Decoding comes first and works on a separate result: if the data is refused, the exception
  // leaves this bitmap as it was.
  DecodedBitmap decoded = DecodeBitmapFile(bytes);
  EndPainting();
  FImpl->Image = std::move(decoded.Image);
  FPixelFormat = decoded.Format;
  FPalette = std::move(decoded.Palette);
  FHandleType = bmDIB;
  FMonochrome = false;
}

void TBitmap::LoadFromFile(const std::string& fileName) {
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  LoadFromStream(bytes);
}

std::string TBitmap::SaveToStream() const {
  EndPainting();
  const QImage& image = FImpl->Image;
  const int bits = FMonochrome ? 1 : BitsOf(FPixelFormat);
  const int width = image.width(), height = image.height();
  // Depths up to 8 bits need a table. A monochrome bitmap takes black and white in that order, so
  // a 1 bit means white.
  TColorTable table = bits <= 8 ? TableFor(image, FMonochrome ? TColorTable{clBlack, clWhite} : FPalette, bits)
                                : TColorTable{};
  const long long rowBytes = DibRowBytes(bits, width);
  // The pixels start after the two headers and the table: 14 + 40 + 256 * 4 = 1078 for 8 bits. A
  // picture of 10 by 10 then has rows of 12 bytes and a file of 1078 + 120 = 1198.
  const uint32_t offBits = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
  std::string out;
  out += "BM";
  Put32(out, offBits + static_cast<uint32_t>(rowBytes * height));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // A positive height declares bottom-up rows, which is why the loop below starts with the last
  // scan line.
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, BI_RGB);
  Put32(out, static_cast<uint32_t>(rowBytes * height));
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, static_cast<uint32_t>(table.size()));
  Put32(out, 0);
  for (TColor c : table) {
    // Table entries are stored blue, green, red and a zero byte, the order in which
    // DecodeBitmapFile reads them.
    out += static_cast<char>(GetBValue(c));
    out += static_cast<char>(GetGValue(c));
    out += static_cast<char>(GetRValue(c));
    out += '\0';
  }
  IndexLookup lookup(table);
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  for (int y = height - 1; y >= 0; --y) {
    EncodeRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), width, bits, &lookup, row.data(), row.size());
    out.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Device-independent bits

TColorTable PaletteColors(HPALETTE palette) {
  // A null palette gives an empty table, which MapToPalette takes as nothing to do.
  TColorTable table;
  if (palette != nullptr)
    for (const TPaletteEntry& e : palette->Entries()) table.push_back(RGB(e.peRed, e.peGreen, e.peBlue));
  return table;
}

void MapToPalette(TBitmap& bitmap, HPALETTE palette) {
  TColorTable table = PaletteColors(palette);
  // With no entries the look-up would still return 0, and colors[0] below would lie outside the
  // vector.
  if (table.empty()) return;
  IndexLookup lookup(table);
  std::vector<QRgb> colors;
  // Built in the order of the look-up's table, so one index serves both.
  for (TColor c : table) colors.push_back(ToRgb(c) | Opaque);
  QImage& image = bitmap.Internal().Image;
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = colors[lookup(row[x])];
  }
}

long long DibRowBytes(int bitCount, int width) {
  if (width <= 0 || bitCount <= 0 || bitCount > 32) return 0;
  // Rows are rounded up to whole groups of 32 bits. Three pixels of 24 bits are 72 bits, so (72 +
  // 31) / 32 * 4 = 12 bytes; 33 pixels of 1 bit take 8. The 64-bit product keeps wide rows from
  // overflowing.
  return (static_cast<long long>(bitCount) * width + 31) / 32 * 4;
}

int GetDIBits(HDC, const TBitmap& bitmap, int startScan, int scanLines, uint8_t* bits, BITMAPINFOHEADER& header,
              TColorTable& colors) {
  const QImage& image = bitmap.Internal().Image;
  // The depth is the one header field taken from the caller; the others set below describe the
  // result.
  const int b = header.biBitCount;
  if (image.isNull() || (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)) return 0;
  header.biSize = 40;
  header.biWidth = image.width();
  header.biHeight = image.height();
  header.biPlanes = 1;
  header.biCompression = BI_RGB;
  const long long rowBytes = DibRowBytes(b, image.width());
  header.biSizeImage = static_cast<uint32_t>(std::min<long long>(rowBytes * image.height(), UINT32_MAX));
  colors.clear();
  if (b <= 8)
    colors = TableFor(image, bitmap.Monochrome() ? TColorTable{clBlack, clWhite} : bitmap.Palette(), b);
  // With no buffer the call is a query: the header and colours are filled in and the height is
  // returned, from which the caller can size the buffer for a second call.
  if (bits == nullptr) return image.height();
  if (startScan < 0 || scanLines <= 0 || startScan >= image.height()) return 0;
  // Asking for more rows than remain is not an error; the count is cut and the number actually
  // written is returned.
  scanLines = std::min(scanLines, image.height() - startScan);
  IndexLookup lookup(colors);
  for (int i = 0; i < scanLines; ++i) {
    // Scan 0 is the bottom row: in an image 100 high, startScan 10 begins at y = 89. The output
    // starts at the beginning of bits whatever startScan is.
    int y = image.height() - 1 - (startScan + i);
    EncodeRow(reinterpret_cast<const QRgb*>(image.constScanLine(y)), image.width(), b, &lookup,
              bits + static_cast<size_t>(i) * rowBytes, static_cast<size_t>(rowBytes));
  }
  return scanLines;
}

namespace {

// The image that uncompressed bits describe; null when the header is not of such bits.
QImage ImageFromBits(const BITMAPINFOHEADER& header, const uint8_t* bits, size_t size, const TColorTable& table) {
  const int b = header.biBitCount;
  const long long width = header.biWidth;
  long long height = header.biHeight;
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (bits == nullptr || width <= 0 || height <= 0 || header.biCompression != BI_RGB ||
      (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) || PictureTooLarge(width, height))
    return QImage();
  const long long rowBytes = DibRowBytes(b, static_cast<int>(width));
  // Unlike the file reader, this accepts no cut data: all rows must be present, padding included.
  // The loop can then give DecodeRow a full row each time.
  if (rowBytes * height > static_cast<long long>(size)) return QImage();
  std::vector<QRgb> colors;
  for (TColor c : table) colors.push_back(ToRgb(c) | Opaque);
  QImage image = NewImage(static_cast<int>(width), static_cast<int>(height));
  ChannelMasks masks = DefaultMasks(b);
  for (long long row = 0; row < height; ++row) {
    int y = static_cast<int>(topDown ? row : height - 1 - row);
    DecodeRow(bits + row * rowBytes, static_cast<size_t>(rowBytes), b, static_cast<int>(width), colors, masks,
              reinterpret_cast<QRgb*>(image.scanLine(y)));
  }
  return image;
}

}  // namespace

std::unique_ptr<TBitmap> CreateDIBitmap(HDC, const BITMAPINFOHEADER& header, const uint8_t* bits, size_t size,
                                        const TColorTable& colors) {
  QImage image;
  try {
    image = ImageFromBits(header, bits, size, colors);
  } catch (const Exception&) {
    // NewImage reports failure by raising, while this function's callers learn of it from a null
    // result.
    return nullptr;
  }
  if (image.isNull()) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Internal().Image = std::move(image);
  bitmap->SetHandleType(bmDDB);
  return bitmap;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy, int sw, int sh, const uint8_t* bits,
                  size_t size, const BITMAPINFOHEADER& header, const TColorTable& colors, uint32_t rop) {
  // Failures of every kind return 0; success returns the number of source rows asked for, not of
  // rows drawn.
  if (dc == nullptr) return 0;
  TBitmap source;
  try {
    source.Internal().Image = ImageFromBits(header, bits, size, colors);
  } catch (const Exception&) {
    return 0;
  }
  if (source.Empty()) return 0;
  if (!dc->StretchBits(TRect{x, y, x + width, y + height}, source, TRect{sx, sy, sx + sw, sy + sh}, rop, clWhite))
    return 0;
  return sh;
}

// ---------------------------------------------------------------------------------------------
// Blits

int SetStretchBltMode(HDC dc, int mode) {
  // An unknown mode or a null context changes nothing and returns 0; otherwise the previous mode
  // is returned so that the caller can restore it.
  if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = dc->State().StretchMode;
  dc->State().StretchMode = mode;
  return old;
}

int GetStretchBltMode(HDC dc) { return dc ? dc->State().StretchMode : 0; }

namespace {

// Bit i of the operation's table is the result for pattern, source and destination bits i & 4, i &
// 2 and i & 1. The source matters if entries that differ only in i & 2 differ. For 0xCC the two
// sides are 0x33 and 0, so it is used; for 0xF0 both are 0x30, so it is not.
bool UsesSource(uint32_t rop) {
  uint32_t t = (rop >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}

// The ternary operation on the bits of three pixels.
inline QRgb Ternary(uint32_t table, QRgb p, QRgb s, QRgb d) {
  // The common operations are answered directly; the loop below would give the same results more
  // slowly.
  switch (table) {
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x22: return d & ~s;
    case 0xF0: return p;
    default: break;
  }
  QRgb r = 0;
  // Each set table bit adds the positions where the three inputs match its combination, for all 32
  // bits of the pixel at once. Table 0x5A has bits 1, 3, 4 and 6 set, which together make pattern
  // XOR destination.
  for (int i = 0; i < 8; ++i)
    if ((table >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

}  // namespace

bool TRasterDC::StretchBits(const TRect& dest, const TBitmap& source, const TRect& sourceRect, uint32_t rop,
                            TColor sourceBk) {
  QImage& target = FTarget.Internal().Image;
  if (!PlainMapping()) {
    // Under a scaling map only copies and fills are drawn (as on a printer).
    QPainter p;
    if (target.isNull() || !p.begin(&target)) return true;
    return MappedDrawing::Image(p, *this, dest, source, sourceRect, rop, sourceBk);
  }
  const long long dw = static_cast<long long>(dest.Right) - dest.Left;
  const long long dh = static_cast<long long>(dest.Bottom) - dest.Top;
  // Having nothing to draw counts as success, whereas an operation that needs a source and has
  // none returns false below.
  if (target.isNull() || dw <= 0 || dh <= 0) return true;
  const bool withSource = UsesSource(rop);
  // A blit within one image reads a copy of it.
  QImage src = withSource ? source.Internal().Image : QImage();
  const long long sw = static_cast<long long>(sourceRect.Right) - sourceRect.Left;
  const long long sh = static_cast<long long>(sourceRect.Bottom) - sourceRect.Top;
  if (withSource && (src.isNull() || sw <= 0 || sh <= 0)) return false;

  const TPoint& org = State().WindowOrg;
  // Subtracting the window origin turns logical coordinates into pixels of the target.
  const long long left = static_cast<long long>(dest.Left) - org.X, top = static_cast<long long>(dest.Top) - org.Y;
  TRect clip = DeviceClip();
  // The drawn area is the overlap of destination, clip and image, with x1 and y1 exclusive. After
  // this the target needs no further bounds tests.
  long long x0 = std::max<long long>({left, clip.Left, 0}), x1 = std::min<long long>({left + dw, clip.Right, target.width()});
  long long y0 = std::max<long long>({top, clip.Top, 0}), y1 = std::min<long long>({top + dh, clip.Bottom, target.height()});
  if (x0 >= x1 || y0 >= y1) return true;

  // Raw rows: the target is made its own (a blit within one image keeps reading the old pixels
  // through src) once, not per row.
  uchar* const targetBits = target.bits();
  const qsizetype targetStride = target.bytesPerLine();
  const uchar* const sourceBits = withSource ? src.constBits() : nullptr;
  const qsizetype sourceStride = withSource ? src.bytesPerLine() : 0;
  const long long srcWidth = withSource ? src.width() : 0, srcHeight = withSource ? src.height() : 0;
  auto targetRow = [&](long long y) { return reinterpret_cast<QRgb*>(targetBits + y * targetStride); };
  auto sourceRow = [&](long long y) { return reinterpret_cast<const QRgb*>(sourceBits + y * sourceStride); };

  const uint32_t table = (rop >> 16) & 0xFF;
  const QRgb pattern = ToRgb(State().Brush.Color);
  const bool srcMono = withSource && source.Monochrome(), dstMono = FTarget.Monochrome();
  const QRgb textColor = ToRgb(State().TextColor), bkColor = ToRgb(State().BkColor);
  const QRgb srcBk = ToRgb(sourceBk) & 0xFFFFFF;
  const int mode = State().StretchMode;
  // Merging source pixels matters only when at least one direction shrinks; otherwise one source
  // pixel per destination pixel is enough.
  const bool combine = (mode == BLACKONWHITE || mode == WHITEONBLACK) && (sw > dw || sh > dh);

  auto convert = [&](QRgb s) -> QRgb {
    // From monochrome to colour, white takes the background colour and everything else the text
    // colour.
    if (srcMono && !dstMono) return (s & 0xFFFFFF) == 0xFFFFFF ? bkColor : textColor;
    // From colour to monochrome, pixels equal to the source's background become white and all
    // others black.
    if (!srcMono && dstMono) return (s & 0xFFFFFF) == srcBk ? 0xFFFFFFFFu : Opaque;
    return s;
  };
  // The source columns and rows of each destination pixel: [first, last] of the source range.
  auto span = [](long long i, long long destSize, long long srcStart, long long srcSize, long long& first,
                 long long& last) {
    // Shrinking 10 columns to 4 gives 0..2 for i = 0 and 2..4 for i = 1, so neighbours may share a
    // column. Enlarging 2 columns to 4 gives a single column each: 0, 0, 1, 1.
    first = srcStart + i * srcSize / destSize;
    last = srcStart + ((i + 1) * srcSize - 1) / destSize;
    if (last < first) last = first;
  };
  const bool plainCopy = table == 0xCC && srcMono == dstMono;
  // Column look-ups are made unless whole unstretched rows are copied.
  std::vector<long long> colFirst, colLast;
  if (withSource && !(plainCopy && sw == dw && !combine)) {
    colFirst.resize(static_cast<size_t>(x1 - x0));
    colLast.resize(static_cast<size_t>(x1 - x0));
    // Positions count from the unclipped left edge, so a clipped blit picks the same source pixels
    // as a whole one.
    for (long long x = x0; x < x1; ++x) span(x - left, dw, sourceRect.Left, sw, colFirst[x - x0], colLast[x - x0]);
  }

  // Without combining, each destination pixel takes one source pixel: the common case (copies,
  // tiles, pictures drawn at their size or enlarged) runs on whole rows.
  if (withSource && !combine) {
    for (long long y = y0; y < y1; ++y) {
      long long sy = 0, unused = 0;
      span(y - top, dh, sourceRect.Top, sh, sy, unused);
      // Destination rows that fall outside the source keep their old pixels; the column test below
      // does the same for x.
      if (sy < 0 || sy >= srcHeight) continue;
      const auto* in = sourceRow(sy);
      auto* out = targetRow(y);
      if (plainCopy && sw == dw) {
        // Unstretched: the part of the row inside the source, in one piece.
        long long from = std::max(x0, left - sourceRect.Left), to = std::min(x1, left - sourceRect.Left + srcWidth);
        // Source column 0 lands at left - sourceRect.Left: with left 10 and a source starting at
        // -3 that is 13, and the columns before it stay untouched. memcpy needs separate memory,
        // which the detached target provides.
        if (from < to)
          std::memcpy(out + from, in + (from - left + sourceRect.Left), static_cast<size_t>(to - from) * sizeof(QRgb));
        continue;
      }
      for (long long x = x0; x < x1; ++x) {
        const long long sx = colFirst[x - x0];
        if (sx < 0 || sx >= srcWidth) continue;
        // The operation also works on the alpha byte, and XOR of two opaque pixels would clear it,
        // so it is set again.
        out[x] = (plainCopy ? in[sx] : Ternary(table, pattern, convert(in[sx]), out[x])) | Opaque;
      }
    }
    return true;
  }

  // Reached by operations without a source and by shrinking blits that merge pixels; the other
  // blits have already returned.
  for (long long y = y0; y < y1; ++y) {
    auto* out = targetRow(y);
    long long rowFirst = 0, rowLast = 0;
    if (withSource) {
      span(y - top, dh, sourceRect.Top, sh, rowFirst, rowLast);
      if (!combine) rowLast = rowFirst;
    }
    for (long long x = x0; x < x1; ++x) {
      QRgb s = 0;
      if (withSource) {
        long long cf = colFirst[x - x0], cl = combine ? colLast[x - x0] : colFirst[x - x0];
        // Tells the first pixel found from the later ones. Starting the AND from s = 0 would turn
        // everything black.
        bool any = false;
        for (long long sy = rowFirst; sy <= rowLast; ++sy) {
          if (sy < 0 || sy >= srcHeight) continue;
          auto* in = sourceRow(sy);
          for (long long sx = cf; sx <= cl; ++sx) {
            if (sx < 0 || sx >= srcWidth) continue;
            QRgb c = convert(in[sx]);
            // WHITEONBLACK merges with OR, so a single white pixel survives the shrinking;
            // BLACKONWHITE uses AND, so a black line does.
            s = !any ? c : (mode == WHITEONBLACK ? (s | c) : (s & c));
            any = true;
          }
        }
        if (!any) continue;  // outside the source: left as it is
      }
      out[x] = Ternary(table, pattern, s, out[x]) | Opaque;
    }
  }
  return true;
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                uint32_t rop) {
  if (dest == nullptr) return false;
  // StretchBits takes its source by reference, so an empty bitmap fills that place for operations
  // that read none. This is what lets PatBlt pass a null source.
  static const TBitmap none;
  const TBitmap* bitmap = &none;
  TColor sourceBk = clWhite;
  TPoint sourceOrg;
  if (UsesSource(rop)) {
    // dynamic_cast yields null both for a null source and for a context of another kind, so either
    // one fails here.
    auto* raster = dynamic_cast<TRasterDC*>(source);
    if (raster == nullptr) return false;
    bitmap = &raster->Target();
    sourceBk = raster->State().BkColor;
    sourceOrg = raster->State().WindowOrg;
  }
  TRect from{static_cast<int>(static_cast<long long>(sx) - sourceOrg.X), static_cast<int>(static_cast<long long>(sy) - sourceOrg.Y), 0, 0};
  // The edges are added in 64 bits, since position plus size can exceed an int, and Saturate then
  // brings them to int.
  from.Right = Saturate(static_cast<long long>(from.Left) + sw);
  from.Bottom = Saturate(static_cast<long long>(from.Top) + sh);
  TRect to{x, y, Saturate(static_cast<long long>(x) + width), Saturate(static_cast<long long>(y) + height)};
  return dest->StretchBits(to, *bitmap, from, rop, sourceBk);
}

// Equal source and destination sizes make the mapping one to one, so no stretching or merging
// takes place.
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, uint32_t rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

bool PatBlt(HDC dest, int x, int y, int width, int height, uint32_t rop) {
  // No source can be given here, so operations that read one are refused.
  if (UsesSource(rop)) return false;
  return StretchBlt(dest, x, y, width, height, nullptr, 0, 0, width, height, rop);
}

// ---------------------------------------------------------------------------------------------
// Regions

namespace {

// Rows rasterised from shapes are kept to this range, so that document numbers cannot make a
// region of billions of rows.
constexpr long long RegionRowLimit = 1 << 16;

// Spans are flat lists of sorted [from, to) pairs. Between two neighbouring edges of either list
// membership cannot change, so one test per piece is enough. For {0, 10} and {5, 15} the edges are
// 0, 5, 10, 15; RGN_DIFF gives {0, 5} and RGN_XOR gives {0, 5, 10, 15}.
std::vector<int> CombineSpans(const std::vector<int>& a, const std::vector<int>& b, int mode) {
  std::vector<int> xs;
  xs.reserve(a.size() + b.size());
  xs.insert(xs.end(), a.begin(), a.end());
  xs.insert(xs.end(), b.begin(), b.end());
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  // The positions asked for only increase, so i never moves back and each list is walked once.
  auto inside = [](const std::vector<int>& spans, size_t& i, int x) {
    while (i < spans.size() && spans[i + 1] <= x) i += 2;
    return i < spans.size() && spans[i] <= x;
  };
  std::vector<int> out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    bool inA = inside(a, ia, xs[k]), inB = inside(b, ib, xs[k]);
    bool in = mode == RGN_AND ? inA && inB : mode == RGN_OR ? inA || inB : mode == RGN_XOR ? inA != inB : inA && !inB;
    if (!in) continue;
    // Touching pieces are joined: RGN_OR of the example yields {0, 15} and not three pairs.
    // Normalise compares spans by equality and would miss matching bands otherwise.
    if (!out.empty() && out.back() == xs[k]) out.back() = xs[k + 1];
    else {
      out.push_back(xs[k]);
      out.push_back(xs[k + 1]);
    }
  }
  return out;
}

}  // namespace

TRegion::TRegion(const TRect& rect) {
  // An empty or reversed rectangle gives a region without bands.
  if (rect.Right > rect.Left && rect.Bottom > rect.Top) FBands.push_back({rect.Top, rect.Bottom, {rect.Left, rect.Right}});
}

// Drops empty bands and joins a band to the one above when they touch and have equal spans. It
// does not sort, so the bands must already run from top to bottom. Bounds relies on no band having
// empty spans.
void TRegion::Normalise() {
  std::vector<Band> out;
  for (Band& band : FBands) {
    if (band.Spans.empty() || band.Bottom <= band.Top) continue;
    if (!out.empty() && out.back().Bottom == band.Top && out.back().Spans == band.Spans)
      out.back().Bottom = band.Bottom;
    else
      out.push_back(std::move(band));
  }
  FBands = std::move(out);
}

// Each row becomes a band one pixel high, and Normalise joins equal neighbours. An empty row
// leaves a gap; the others must hold sorted pairs.
TRegion TRegion::FromRows(int top, const std::vector<std::vector<int>>& rows) {
  TRegion r;
  for (size_t i = 0; i < rows.size(); ++i) {
    int y = top + static_cast<int>(i);
    r.FBands.push_back({y, y + 1, rows[i]});
  }
  r.Normalise();
  return r;
}

TRegion TRegion::Ellipse(const TRect& rect) {
  long long l = std::min(rect.Left, rect.Right), r = std::max(rect.Left, rect.Right);
  long long t = std::min(rect.Top, rect.Bottom), b = std::max(rect.Top, rect.Bottom);
  // Only the rows to be built are limited. The centre and radii below come from the full
  // rectangle, so the limit cuts the shape without distorting it.
  t = std::max(t, -RegionRowLimit);
  b = std::min(b, RegionRowLimit);
  if (r <= l || b <= t) return TRegion();
  const double cx = (l + r) / 2.0, cy = (static_cast<double>(std::min(rect.Top, rect.Bottom)) + std::max(rect.Top, rect.Bottom)) / 2.0;
  const double rx = (r - l) / 2.0, ry = std::abs(static_cast<double>(rect.Bottom) - rect.Top) / 2.0;
  std::vector<std::vector<int>> rows;
  for (long long y = t; y < b; ++y) {
    double dy = (y + 0.5 - cy) / ry;
    std::vector<int> spans;
    // Rows whose centre misses the ellipse stay empty, and the root below never sees a negative
    // number.
    if (dy * dy < 1) {
      double half = rx * std::sqrt(1 - dy * dy);
      // A pixel belongs to the row if its centre lies within the curve. For a rectangle from 0 to
      // 4, row 0 has half about 1.32, giving {1, 3}; row 1 has half about 1.94, giving {0, 4}.
      long long x0 = static_cast<long long>(std::ceil(cx - half - 0.5));
      long long x1 = static_cast<long long>(std::floor(cx + half - 0.5)) + 1;
      if (x1 > x0) spans = {static_cast<int>(x0), static_cast<int>(x1)};
    }
    rows.push_back(std::move(spans));
  }
  return FromRows(static_cast<int>(t), rows);
}

TRegion TRegion::Polygon(const TPoint* points, int count, bool winding) {
  if (points == nullptr || count < 3) return TRegion();
  long long t = LLONG_MAX, b = LLONG_MIN;
  for (int i = 0; i < count; ++i) {
    t = std::min<long long>(t, points[i].Y);
    b = std::max<long long>(b, points[i].Y);
  }
  t = std::max(t, -RegionRowLimit);
  b = std::min(b, RegionRowLimit);
  std::vector<std::vector<int>> rows;
  std::vector<std::pair<double, int>> crossings;
  for (long long y = t; y < b; ++y) {
    // Points have whole coordinates, so a line through the middle of a row never meets a corner.
    // An edge either crosses it or not, and level edges are skipped below before they could cause
    // a division by zero.
    double cy = y + 0.5;
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      const TPoint& p = points[i];
      const TPoint& q = points[(i + 1) % count];
      if ((p.Y <= cy) == (q.Y <= cy)) continue;
      double x = p.X + (cy - p.Y) * (static_cast<double>(q.X) - p.X) / (static_cast<double>(q.Y) - p.Y);
      crossings.push_back({x, q.Y > p.Y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<int> spans;
    int wind = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      // The winding rule adds directions, so an area is outside only when they cancel; the other
      // rule switches between 0 and 1 at each crossing.
      wind = winding ? wind + crossings[k].second : (wind + 1) % 2;
      if (wind == 0) continue;
      // Clamped because converting a double outside the range of int is undefined.
      double from = std::clamp(crossings[k].first, -1e9, 1e9), to = std::clamp(crossings[k + 1].first, -1e9, 1e9);
      // A pixel counts when its centre is at or after from and before to: 1.5 to 3.5 gives pixels
      // 1 and 2. Two shapes that share an edge therefore do not both claim a pixel on it.
      int x0 = static_cast<int>(std::ceil(from - 0.5)), x1 = static_cast<int>(std::ceil(to - 0.5));
      if (x1 <= x0) continue;
      if (!spans.empty() && spans.back() >= x0) spans.back() = std::max(spans.back(), x1);
      else {
        spans.push_back(x0);
        spans.push_back(x1);
      }
    }
    rows.push_back(std::move(spans));
  }
  // When all points share one Y there are no rows and the region is empty.
  return rows.empty() ? TRegion() : FromRows(static_cast<int>(t), rows);
}

TRegion TRegion::FromRects(const std::vector<TRect>& rects, double sx, double sy, double dx, double dy) {
  struct Edge {
    int Left, Top, Right, Bottom;
  };
  auto round = [](double v) { return static_cast<int>(std::clamp(std::lround(v), -(1L << 30), 1L << 30)); };
  std::vector<Edge> edges;
  edges.reserve(rects.size());
  for (const TRect& r : rects) {
    Edge e{round(r.Left * sx + dx), round(r.Top * sy + dy), round(r.Right * sx + dx), round(r.Bottom * sy + dy)};
    // A negative scale turns a rectangle round, so its edges are put back in order before the
    // emptiness test.
    if (e.Left > e.Right) std::swap(e.Left, e.Right);
    if (e.Top > e.Bottom) std::swap(e.Top, e.Bottom);
    if (e.Right > e.Left && e.Bottom > e.Top) edges.push_back(e);
  }
  std::vector<int> ys;
  for (const Edge& e : edges) {
    ys.push_back(e.Top);
    ys.push_back(e.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // Sorted by top so that next only moves forward in the sweep below. The active list points into
  // edges, which must not change from here on.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.Top < b.Top; });
  TRegion out;
  std::vector<const Edge*> active;
  size_t next = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (next < edges.size() && edges[next].Top <= y0) active.push_back(&edges[next++]);
    // Drops rectangles that end at or above this strip. Those left cover its full height, since
    // every top and bottom is a strip boundary.
    std::erase_if(active, [&](const Edge* e) { return e->Bottom <= y0; });
    std::vector<std::pair<int, int>> spans;
    for (const Edge* e : active) spans.push_back({e->Left, e->Right});
    std::sort(spans.begin(), spans.end());
    std::vector<int> merged;
    for (auto [l, r] : spans) {
      // Overlapping and touching spans are merged: (0, 5), (3, 8) and (8, 9) become {0, 9}. Strips
      // that no rectangle covers stay empty and are removed by Normalise.
      if (!merged.empty() && merged.back() >= l) merged.back() = std::max(merged.back(), r);
      else {
        merged.push_back(l);
        merged.push_back(r);
      }
    }
    out.FBands.push_back({y0, y1, std::move(merged)});
  }
  out.Normalise();
  return out;
}

TRegion TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode < RGN_AND || mode > RGN_DIFF) return TRegion();
  // Bands of either side above or below the other pass through without combining.
  std::vector<int> ys;
  // The tops and bottoms of both regions cut the height into strips within which neither region
  // changes.
  for (const TRegion* r : {&a, &b})
    for (const Band& band : r->FBands) {
      ys.push_back(band.Top);
      ys.push_back(band.Bottom);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TRegion out;
  size_t ia = 0, ib = 0;
  static const std::vector<int> none;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.FBands.size() && a.FBands[ia].Bottom <= y0) ++ia;
    while (ib < b.FBands.size() && b.FBands[ib].Bottom <= y0) ++ib;
    // The band found is the first that ends below y0, but it may also start below it; the strip
    // then lies in a gap and counts as empty.
    const std::vector<int>& sa = ia < a.FBands.size() && a.FBands[ia].Top <= y0 ? a.FBands[ia].Spans : none;
    const std::vector<int>& sb = ib < b.FBands.size() && b.FBands[ib].Top <= y0 ? b.FBands[ib].Spans : none;
    if (sa.empty() && sb.empty()) continue;
    std::vector<int> spans;
    // With only one side present the result needs no merging: RGN_AND gives nothing, RGN_OR and
    // RGN_XOR give that side, and RGN_DIFF gives it only when it is the first.
    if (sb.empty()) spans = mode == RGN_AND ? none : sa;
    else if (sa.empty()) spans = mode == RGN_OR || mode == RGN_XOR ? sb : none;
    else spans = CombineSpans(sa, sb, mode);
    out.FBands.push_back({y0, y1, std::move(spans)});
  }
  out.Normalise();
  return out;
}

bool TRegion::Contains(int x, int y) const {
  for (const Band& band : FBands) {
    // Bands are sorted, so once one starts below y no later band can hold it. Right and bottom
    // edges are exclusive.
    if (y < band.Top) return false;
    if (y >= band.Bottom) continue;
    for (size_t i = 0; i < band.Spans.size(); i += 2)
      if (x >= band.Spans[i] && x < band.Spans[i + 1]) return true;
    return false;
  }
  return false;
}

TRect TRegion::Bounds() const {
  if (FBands.empty()) return TRect{};
  // The bands give top and bottom directly, but left and right need a pass over all of them
  // because each band has its own spans.
  TRect r{INT_MAX, FBands.front().Top, INT_MIN, FBands.back().Bottom};
  for (const Band& band : FBands) {
    r.Left = std::min(r.Left, band.Spans.front());
    r.Right = std::max(r.Right, band.Spans.back());
  }
  return r;
}

// Gives one rectangle per span, from top to bottom and left to right within a band. A shape of
// uneven width yields several rectangles.
std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> out;
  for (const Band& band : FBands)
    for (size_t i = 0; i < band.Spans.size(); i += 2) out.push_back(TRect{band.Spans[i], band.Top, band.Spans[i + 1], band.Bottom});
  return out;
}

void TRegion::Offset(int dx, int dy) {
  for (Band& band : FBands) {
    // The sums are taken in 64 bits so that a large offset cannot overflow before Saturate narrows
    // them.
    band.Top = Saturate(static_cast<long long>(band.Top) + dy);
    band.Bottom = Saturate(static_cast<long long>(band.Bottom) + dy);
    for (int& x : band.Spans) x = Saturate(static_cast<long long>(x) + dx);
  }
}
