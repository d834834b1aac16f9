// Colour reduction onto palettes: row helpers over device-independent copies of bitmaps, the
// cached nearest-colour look-up, serpentine Floyd-Steinberg dithering and the octree quantiser.
#include "images/ColorReduce.h"

#include <algorithm>
#include <cstdlib>
#include <new>

void RaiseGifError(const std::string& message) { throw GIFException(message); }

// ---------------------------------------------------------------------------------------------
// Device-independent descriptions

long long RowBytes(long long width, int bits, int alignment) {
  // Rounds the row up to a whole number of alignment units in bits, then gives bytes. The mask
  // works only when alignment is a power of two. Five pixels at 24 bits are 120 bits; 120 + 31
  // masked to a multiple of 32 is 128, so 16 bytes.
  return ((width * bits + alignment - 1) & ~static_cast<long long>(alignment - 1)) / 8;
}

namespace {

int BitsOfFormat(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: RaiseGifError(InvalidPixelFormatMessage);
  }
}

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Both writers put the low byte first whatever the host's byte order, as the headers of a bitmap
// file require.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void FillBitmapInfoHeader(const TBitmap& bitmap, BITMAPINFOHEADER& header, TPixelFormat format) {
  if (bitmap.Empty()) RaiseGifError(BitmapNotValidMessage);
  header = BITMAPINFOHEADER{};
  header.biSize = 40;
  header.biWidth = bitmap.Width();
  header.biHeight = bitmap.Height();
  header.biPlanes = 1;
  header.biBitCount = static_cast<uint16_t>(BitsOfFormat(format));
  const long long size = RowBytes(header.biWidth, header.biBitCount, 32) * std::abs(header.biHeight);
  // The header field has 32 bits, so a larger size is capped here. GetDibSizes repeats the product
  // to give callers the full 64-bit value.
  header.biSizeImage = static_cast<uint32_t>(std::min<long long>(size, UINT32_MAX));
}

void GetDibSizes(const TBitmap& bitmap, long long& infoHeaderSize, long long& imageSize, TPixelFormat format) {
  BITMAPINFOHEADER header;
  FillBitmapInfoHeader(bitmap, header, format);
  // Up to 8 bits the header is followed by a full table of 4-byte entries: 40 + 4 * 256 = 1064
  // bytes at 8 bits. StoreDib derives the pixel offset from this size, so its table must have the
  // same length.
  if (header.biBitCount <= 8)
    infoHeaderSize = 40 + 4LL * (1LL << header.biBitCount);
  else
    infoHeaderSize = (header.biCompression & 3) != 0 ? 52 : 40;
  imageSize = RowBytes(header.biWidth, header.biBitCount, 32) * std::abs(header.biHeight);
}

bool CopyBitmapToDib(const TBitmap& bitmap, HPALETTE palette, BITMAPINFOHEADER& header, TPixelFormat format,
                     uint8_t* bits, TColorTable& colors) {
  FillBitmapInfoHeader(bitmap, header, format);
  if (palette == nullptr || header.biBitCount > 8)
    return GetDIBits(nullptr, bitmap, 0, std::abs(header.biHeight), bits, header, colors) != 0;
  // The indexes are taken against the palette given: a copy carries it as its colour table.
  TBitmap copy;
  // The palette is set on a copy because the caller's bitmap must stay as it is.
  copy.Assign(bitmap);
  copy.SetPalette(PaletteColors(palette));
  return GetDIBits(nullptr, copy, 0, std::abs(header.biHeight), bits, header, colors) != 0;
}

void SwapRedBlue(uint8_t* entries, int count) {
  for (int i = 0; i < count; ++i, entries += 4) {
    std::swap(entries[0], entries[2]);
    entries[3] = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Row access

TDIBReader::TDIBReader(TBitmap& bitmap, TPixelFormat format) : TDIB(bitmap, format) {
  bitmap.SetPixelFormat(format);
  BITMAPINFOHEADER header;
  FillBitmapInfoHeader(bitmap, header, format);
  // Width, padding and pixel order are fixed here: the rows are a snapshot, and later changes to
  // the bitmap don't show in them. RowPointer still asks the bitmap for its height, so its size
  // must not change while the reader is in use.
  FRowBytes = RowBytes(header.biWidth, header.biBitCount, 32);
  try {
    FBits.resize(static_cast<size_t>(FRowBytes * bitmap.Height()));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(DibAllocationMessage);
  }
  TColorTable colors;
  if (!CopyBitmapToDib(bitmap, nullptr, header, format, FBits.data(), colors)) RaiseGifError(DibFromBitmapMessage);
}

uint8_t* TDIBReader::RowPointer(int row) {
  if (row < 0 || row >= FSource.Height()) throw EInvalidGraphicOperation(ScanLineRangeMessage);
  // Rows are stored bottom-up, so the top row comes last: with a height of 3, row 0 starts at 2 *
  // FRowBytes and row 2 at 0.
  return FBits.data() + FRowBytes * (FSource.Height() - 1 - row);
}

TDIBWriter::~TDIBWriter() {
  try {
    // A writer that was never asked for a row has no copy, and leaves the bitmap untouched.
    if (FHaveDib) StoreDib();
  } catch (const Exception&) {
    // The bitmap keeps what it held: a copy that cannot be stored back is dropped.
  }
  FreeDib();
}

void TDIBWriter::NeedDib() {
  if (!FHaveDib) BuildDib();
}

void TDIBWriter::BuildDib() {
  if (FSource.Empty()) RaiseGifError(BitmapNotValidMessage);
  FreeDib();
  try {
    GetDibSizes(FSource, FInfoSize, FBitsSize, FFormat);
    try {
      FBits.resize(static_cast<size_t>(FBitsSize));
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory(DibAllocationMessage);
    }
    if (!CopyBitmapToDib(FSource, nullptr, FInfo, FFormat, FBits.data(), FColors))
      RaiseGifError(DibFromBitmapMessage);
    // The bitmap's own palette replaces the colour table that came with the pixels, so StoreDib
    // writes these colours back. A 216-entry palette at 8 bits fills entries 0 to 215, and 216 to
    // 255 become 0.
    if (FInfo.biBitCount <= 8 && !FSource.Palette().empty()) {
      const TColorTable& palette = FSource.Palette();
      const size_t tableSize = FInfo.biClrUsed != 0 ? FInfo.biClrUsed : size_t{1} << FInfo.biBitCount;
      const size_t n = std::min(palette.size(), tableSize);
      FColors.resize(tableSize, clBlack);
      std::copy_n(palette.begin(), n, FColors.begin());
      std::fill(FColors.begin() + static_cast<long>(n), FColors.end(), TColor{0});
    }
    // Set last, because the destructor stores the copy whenever this flag is true. A failure on
    // the way frees the partial copy and is passed on with the flag false.
    FHaveDib = true;
  } catch (...) {
    FreeDib();
    throw;
  }
}

uint8_t* TDIBWriter::RowPointer(int row) {
  NeedDib();
  if (FBits.empty()) RaiseGifError(NoDibMessage);
  if (row < 0 || row >= FSource.Height()) throw EInvalidGraphicOperation(ScanLineRangeMessage);
  const long long rowBytes = RowBytes(FInfo.biWidth, FInfo.biBitCount, 32);
  // A positive height means bottom-up rows and a negative one top-down. With a height of 10, row 0
  // is the tenth stored row.
  const long long r = FInfo.biHeight > 0 ? FInfo.biHeight - row - 1 : row;
  return FBits.data() + rowBytes * r;
}

void TDIBWriter::StoreDib() {
  // A bitmap file built in memory: file header, information header, colour table, pixels.
  std::string file;
  file.reserve(static_cast<size_t>(14 + FInfoSize + FBitsSize));
  file += "BM";
  Put32(file, static_cast<uint32_t>(14 + FInfoSize + FBitsSize));
  Put32(file, 0);
  // Offset of the pixels from the start of the file: 14 bytes of file header plus headers and
  // table, so 14 + 1064 = 1078 for 8 bits.
  Put32(file, static_cast<uint32_t>(14 + FInfoSize));
  Put32(file, FInfo.biSize);
  Put32(file, static_cast<uint32_t>(FInfo.biWidth));
  Put32(file, static_cast<uint32_t>(FInfo.biHeight));
  Put16(file, FInfo.biPlanes);
  Put16(file, FInfo.biBitCount);
  Put32(file, FInfo.biCompression);
  Put32(file, static_cast<uint32_t>(FBitsSize));
  Put32(file, 0);
  Put32(file, 0);
  Put32(file, 0);
  Put32(file, 0);
  if (FInfo.biBitCount <= 8) {
    // The full table is written even when FColors is shorter, the rest as black, because the pixel
    // offset above counts 2^bits entries. Each entry is stored as blue, green, red and a zero
    // byte.
    const size_t tableSize = size_t{1} << FInfo.biBitCount;
    for (size_t i = 0; i < tableSize; ++i) {
      const TColor c = i < FColors.size() ? FColors[i] : 0;
      file += static_cast<char>(GetBValue(c));
      file += static_cast<char>(GetGValue(c));
      file += static_cast<char>(GetRValue(c));
      file += '\0';
    }
  }
  file.append(reinterpret_cast<const char*>(FBits.data()), FBits.size());
  FSource.LoadFromStream(file);
}

void TDIBWriter::FreeDib() {
  FBits.clear();
  FBits.shrink_to_fit();
  FColors.clear();
  FHaveDib = false;
}

// ---------------------------------------------------------------------------------------------
// Colour look-ups

TFastColorLookup::TFastColorLookup(HPALETTE palette) : FCache(32768, -1) {
  FEntryCount = GetPaletteEntries(palette, 0, 256, FEntries);
  for (int a = 0; a < FEntryCount; ++a) {
    // The cache has 32 * 32 * 32 slots, one for each combination of 5-bit levels, and -1 marks a
    // slot without an answer. Seeding it gives a colour that shares a bucket with a palette entry
    // that entry without a search; of several entries in one bucket the lowest index stays.
    int16_t& slot = FCache[static_cast<size_t>(Bucket(FEntries[a].peRed, FEntries[a].peGreen, FEntries[a].peBlue))];
    if (slot == -1) slot = static_cast<int16_t>(a);
  }
}

int TFastColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
                               uint8_t& mappedBlue) {
  int16_t& slot = FCache[static_cast<size_t>(Bucket(red, green, blue))];
  if (slot == -1) {
    // The start value lies above the largest possible distance, 3 * 255 = 765, so the first entry
    // is always taken, and the strict comparison keeps the lower index on a tie. With no entries
    // the result would be index 0, which is why ConvertTo8Bit checks EntryCount first.
    int best = 0, bestDistance = 0x30000;
    for (int i = 0; i < FEntryCount; ++i) {
      const int d = std::abs(FEntries[i].peRed - red) + std::abs(FEntries[i].peGreen - green) +
                    std::abs(FEntries[i].peBlue - blue);
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    slot = static_cast<int16_t>(best);
  }
  const TPaletteEntry& e = FEntries[slot];
  mappedRed = e.peRed;
  mappedGreen = e.peGreen;
  mappedBlue = e.peBlue;
  return slot;
}

int TNetscapeColorLookup::MapColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed,
                                   uint8_t& mappedGreen, uint8_t& mappedBlue) {
  // Level 1 starts at 48, level 2 at 99 and level 5 at 252: (47 + 3) / 51 is 0 and (48 + 3) / 51
  // is 1. The index runs to 5 * 36 + 5 * 6 + 5 = 215 and must keep the entry order of
  // CreateWebCubePalette.
  const int r = (red + 3) / 51, g = (green + 3) / 51, b = (blue + 3) / 51;
  mappedRed = static_cast<uint8_t>(r * 51);
  mappedGreen = static_cast<uint8_t>(g * 51);
  mappedBlue = static_cast<uint8_t>(b * 51);
  return r * 36 + g * 6 + b;
}

std::unique_ptr<TPalette> CreateWebCubePalette() {
  std::vector<TPaletteEntry> entries(216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries[static_cast<size_t>(r * 36 + g * 6 + b)] =
            TPaletteEntry{static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 0};
  return CreatePalette(entries.data(), 216);
}

// ---------------------------------------------------------------------------------------------
// Dither engines

int TDitherEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed, uint8_t& mappedGreen,
                               uint8_t& mappedBlue) {
  const int index = FMapper.MapColor(red, green, blue, mappedRed, mappedGreen, mappedBlue);
  // After the last pixel the column is FRowWidth or -1, which ends the caller's loop over the row
  // until EndRow is called.
  FCol += FStep;
  return index;
}

void TDitherEngine::EndRow() {
  FStep = -FStep;
  // Uses the direction already reversed: for a width of 4, the first row ends at column 4 and the
  // second starts at column 3.
  FCol = FStep == 1 ? 0 : FRowWidth - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
  // The error for column x is kept at x + 1. The spare ends take the share that falls behind a
  // row's first pixel, so neither direction needs an edge test.
  for (auto& row : FErrors) row.assign(static_cast<size_t>(std::max(width, 0)) + 2, 0);
}

int TFloydSteinbergEngine::DitherPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t& mappedRed,
                                       uint8_t& mappedGreen, uint8_t& mappedBlue) {
  const int d = FStep;
  const int32_t input[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    // FErrPos stays one slot behind the current pixel, so FErrPos + d holds what the row above
    // left for it. The 8 rounds the sixteenths: a carry of 70 gives 78 / 16 = 4, while -70 gives
    // -62 / 16 = -3.
    const int32_t t = FErrors[c][static_cast<size_t>(FErrPos + d)] + FCarry[c] + 8;
    FCarry[c] = std::clamp(input[c] + t / 16, 0, 255);  // the division truncates toward zero
  }
  uint8_t mapped[3];
  const int index = FMapper.MapColor(static_cast<uint8_t>(FCarry[0]), static_cast<uint8_t>(FCarry[1]),
                                     static_cast<uint8_t>(FCarry[2]), mapped[0], mapped[1], mapped[2]);
  FCol += d;
  for (int c = 0; c < 3; ++c) {
    const int32_t e = FCarry[c] - mapped[c];
    // This slot was already read by the previous pixel, so one buffer serves both rows. It now
    // gets the finished sum for the pixel below the previous one, while the two below-values move
    // along by a column. For a first error of 16, the spare slot gets 48, FBelowPrev 80, FBelow 16
    // and FCarry 112, so the next pixel is raised by (112 + 8) / 16 = 7.
    FErrors[c][static_cast<size_t>(FErrPos)] = FBelowPrev[c] + 3 * e;
    FBelowPrev[c] = FBelow[c] + 5 * e;
    FBelow[c] = e;
    FCarry[c] = 7 * e;
  }
  FErrPos += d;
  mappedRed = mapped[0];
  mappedGreen = mapped[1];
  mappedBlue = mapped[2];
  return index;
}

void TFloydSteinbergEngine::EndRow() {
  for (int c = 0; c < 3; ++c) {
    // The last pixel has no successor to complete the slot below it, so that is done here. The
    // share ahead of it lies outside the picture and is dropped with the carry, so nothing leaks
    // into the next row.
    FErrors[c][static_cast<size_t>(FErrPos)] = FBelowPrev[c];
    FCarry[c] = FBelow[c] = FBelowPrev[c] = 0;
  }
  TDitherEngine::EndRow();
  // Must follow the base call, which reverses FStep. The position starts on the spare slot behind
  // the new row's first pixel.
  FErrPos = FStep == 1 ? 0 : FRowWidth + 1;
}

// ---------------------------------------------------------------------------------------------
// Octree quantiser

struct TColorQuantizer::TOctreeNode {
  // A leaf gathers colours itself and has no children. An inner node keeps zero count and sums
  // until a merge turns it into a leaf, and until then it sits in the reducible list of its depth.
  bool Leaf = false;
  uint64_t Pixels = 0;
  uint64_t SumR = 0, SumG = 0, SumB = 0;
  TOctreeNode* NextReducible = nullptr;
  TOctreeNode* Children[8] = {};
};

TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : FMaxLeaves(maxColors), FDepth(std::clamp(colorBits, 1, 8)) {}

TColorQuantizer::~TColorQuantizer() { FreeSubtree(FRoot); }

// The node is passed as a reference to its parent's pointer, or to FRoot, so a new node is linked
// in by the assignment. The descent stops at the first leaf, which after a merge may lie above
// FDepth.
void TColorQuantizer::InsertColor(TOctreeNode*& node, uint8_t red, uint8_t green, uint8_t blue, int depth) {
  if (node == nullptr) {
    node = new TOctreeNode;
    if (depth == FDepth) {
      node->Leaf = true;
      ++FLeaves;
    } else {
      node->NextReducible = FReducible[depth];
      FReducible[depth] = node;
    }
  }
  if (node->Leaf) {
    ++node->Pixels;
    node->SumR += red;
    node->SumG += green;
    node->SumB += blue;
    return;
  }
  const int m = 0x80 >> depth, s = 7 - depth;
  // One bit of each channel, from the highest down, picks the child. For (200, 100, 50) the top
  // bits are 1, 0, 0, giving child 4, and the next ones 1, 1, 0, giving child 6.
  const int child = (((red & m) >> s) << 2) | (((green & m) >> s) << 1) | ((blue & m) >> s);
  InsertColor(node->Children[child], red, green, blue, depth + 1);
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
  // The limit is restored after each colour, which keeps the tree small for any picture. Merging a
  // node with a single child doesn't lower the leaf count, hence the loop below.
  InsertColor(FRoot, red, green, blue, 0);
  while (FLeaves > FMaxLeaves && FLeaves > 1) MergeDeepestNode();
}

void TColorQuantizer::AddDibColors(TDIBReader& reader, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = reader.RowPointer(y);
    for (int x = 0; x < width; ++x, row += 3) AddColor(row[2], row[1], row[0]);
  }
}

void TColorQuantizer::MergeDeepestNode() {
  // Finds the deepest level that still has inner nodes. The children of such a node are all
  // leaves, since an inner child would be listed one level deeper, so adding up their sums loses
  // no pixels.
  int depth = FDepth - 1;
  while (depth > 0 && FReducible[depth] == nullptr) --depth;
  TOctreeNode* node = FReducible[depth];
  if (node == nullptr) return;
  FReducible[depth] = node->NextReducible;
  node->NextReducible = nullptr;
  int children = 0;
  for (TOctreeNode*& child : node->Children) {
    if (child == nullptr) continue;
    node->Pixels += child->Pixels;
    node->SumR += child->SumR;
    node->SumG += child->SumG;
    node->SumB += child->SumB;
    FreeSubtree(child);
    // The pointer must be cleared, or the destructor would free the child again.
    child = nullptr;
    ++children;
  }
  node->Leaf = true;
  // The children vanish and the node becomes a leaf in their place: three children lower the count
  // by two.
  FLeaves -= children - 1;
}

void TColorQuantizer::CollectLeafColors(const TOctreeNode* node, std::vector<TPaletteEntry>& table) {
  if (node == nullptr) return;
  if (node->Leaf) {
    TPaletteEntry e;
    if (node->Pixels != 0) {
      e.peRed = static_cast<uint8_t>(node->SumR / node->Pixels);
      e.peGreen = static_cast<uint8_t>(node->SumG / node->Pixels);
      e.peBlue = static_cast<uint8_t>(node->SumB / node->Pixels);
    }
    table.push_back(e);
    return;
  }
  for (const TOctreeNode* child : node->Children) CollectLeafColors(child, table);
}

std::vector<TPaletteEntry> TColorQuantizer::ReadColorTable() const {
  std::vector<TPaletteEntry> table;
  CollectLeafColors(FRoot, table);
  return table;
}

void TColorQuantizer::FreeSubtree(TOctreeNode* node) {
  if (node == nullptr) return;
  for (int i = 7; i >= 0; --i) FreeSubtree(node->Children[i]);
  delete node;
}

std::unique_ptr<TPalette> QuantizedPalette(TDIBReader& reader, int width, int height, int count, int bits,
                                           bool keepDefault) {
  const int entries = keepDefault ? 256 : std::clamp(count, 1, 256);
  // The static colours take half their number at each end, so the picture's colours start behind
  // the first half. A picture with fewer colours leaves the remaining entries at their initial
  // value.
  const int colors = keepDefault ? 256 - StaticColorCount : entries;
  const int first = keepDefault ? StaticColorCount / 2 : 0;
  std::vector<TPaletteEntry> table(static_cast<size_t>(entries));
  if (keepDefault) {
    const TPaletteEntry* stock = StaticColors();
    std::copy_n(stock, 10, table.begin());
    std::copy_n(stock + 10, 10, table.begin() + 246);
  }
  TColorQuantizer quantizer(colors, bits);
  quantizer.AddDibColors(reader, width, height);
  std::vector<TPaletteEntry> found = quantizer.ReadColorTable();
  for (size_t i = 0; i < found.size() && i < static_cast<size_t>(colors); ++i) {
    found[i].peFlags = 0;
    table[static_cast<size_t>(first) + i] = found[i];
  }
  return CreatePalette(table.data(), entries);
}

std::unique_ptr<TPalette> QuantizedPaletteOfBitmap(TBitmap& bitmap, int count, int bits, bool keepDefault) {
  TDIBReader reader(bitmap, pf24bit);
  return QuantizedPalette(reader, bitmap.Width(), bitmap.Height(), count, bits, keepDefault);
}

// ---------------------------------------------------------------------------------------------
// Conversion

std::unique_ptr<TBitmap> ConvertTo8Bit(TBitmap& source, int paletteKind, int ditherMode) {
  auto result = std::make_unique<TBitmap>();
  if (paletteKind == rpNone) {
    result->Assign(source);
    result->SetPixelFormat(pf24bit);
    return result;
  }
  const int width = source.Width(), height = source.Height();
  result->SetSize(width, height);
  result->SetPixelFormat(pf8bit);
  // The reader sets the source to 24 bits and takes its pixels, so the rows read below don't
  // depend on what the palette step does with the source.
  TDIBReader reader(source, pf24bit);

  std::unique_ptr<TPalette> palette;
  switch (paletteKind) {
    case rpDefault: {
      HPALETTE stock = GetStockPalette(DEFAULT_PALETTE);
      palette = CreatePalette(stock->Entries().data(), stock->Count());
      break;
    }
    case rpWebCube: palette = CreateWebCubePalette(); break;
    case rpDisplay: palette = DuplicatePalette(DefaultPalette()); break;
    case rpOptimized: palette = QuantizedPaletteOfBitmap(source, 256, 8, true); break;
    default: return result;
  }
  // Must come before the writer asks for its first row: BuildDib copies this palette into the
  // colour table that is stored back with the pixels.
  result->SetPalette(PaletteColors(palette.get()));

  std::unique_ptr<TColorLookup> lookup;
  if (paletteKind == rpWebCube)
    lookup = std::make_unique<TNetscapeColorLookup>(palette.get());
  else
    lookup = std::make_unique<TFastColorLookup>(palette.get());
  if (lookup->EntryCount() == 0) return result;

  std::unique_ptr<TDitherEngine> engine;
  if (ditherMode == dmNearest)
    engine = std::make_unique<TDitherEngine>(width, *lookup);
  else if (ditherMode == dmFloydSteinberg)
    engine = std::make_unique<TFloydSteinbergEngine>(width, *lookup);
  else
    return result;

  {
    // The block ends the writer's life, and its destructor loads the finished rows into the result
    // before that is returned.
    TDIBWriter writer(*result, pf8bit);
    uint8_t r, g, b;
    for (int y = 0; y < height; ++y) {
      const uint8_t* sourceRow = reader.RowPointer(y);
      uint8_t* targetRow = writer.RowPointer(y);
      // The engine decides the column, so x is read again after each pixel. The test has both
      // bounds because odd rows run down to -1.
      for (int x = engine->Column(); x >= 0 && x < width; x = engine->Column()) {
        const uint8_t* p = sourceRow + 3 * x;
        targetRow[x] = static_cast<uint8_t>(engine->DitherPixel(p[2], p[1], p[0], r, g, b));
      }
      engine->EndRow();
    }
  }
  return result;
}

std::unique_ptr<TBitmap> DitherToDisplayPalette(TObject* picture) {
  // The cast gives null for a null picture as well as for another type, so one test covers both.
  auto* bitmap = dynamic_cast<TBitmap*>(picture);
  if (bitmap == nullptr || bitmap->Empty()) return nullptr;
  if (bitmap->PixelFormat() == pfDevice) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*bitmap);
    return copy;
  }
  // The conversion works on the caller's bitmap, which is left in 24-bit format.
  return ConvertTo8Bit(*bitmap, ScreenColorDepth() < 8 ? rpDefault : rpDisplay, dmFloydSteinberg);
}
