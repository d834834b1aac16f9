// Colour reduction: the look-ups' caches and ties, the Floyd-Steinberg engine on a worked example,
// the row helpers' order and colour tables, the octree palette and the conversion to the display.
#include <gtest/gtest.h>

#include "GifWriter.h"
#include "images/ColorReduce.h"
#include "images/GifImages.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"

namespace {

std::unique_ptr<TPalette> PaletteOf(std::vector<TPaletteEntry> entries) {
  return CreatePalette(entries.data(), static_cast<int>(entries.size()));
}

const TPaletteEntry Black{0, 0, 0, 0};
const TPaletteEntry White{255, 255, 255, 0};

struct ScreenDepth {
  explicit ScreenDepth(int bits) { SetScreenColorBits(bits); }
  ~ScreenDepth() { SetScreenColorBits(24); }
};

int Map(TColorLookup& lookup, int r, int g, int b) {
  uint8_t mr, mg, mb;
  return lookup.MapColor(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), mr, mg, mb);
}

TEST(ColorLookup, FirstEntryOfABucketClaimsItAndTiesGoToTheLowerIndex) {
  // Entries 1 and 2 share the 5-bit bucket of (8..15, 8..15, 8..15): the lower index claims it, so
  // a colour exactly on entry 2 still maps to entry 1.
  auto palette = PaletteOf({Black, {8, 8, 8, 0}, {15, 15, 15, 0}, White});
  TFastColorLookup lookup(palette.get());
  EXPECT_EQ(lookup.EntryCount(), 4);
  EXPECT_EQ(Map(lookup, 15, 15, 15), 1);
  // Halfway between two entries by the sum of differences: the first wins.
  auto tie = PaletteOf({Black, {200, 0, 0, 0}});
  TFastColorLookup tieLookup(tie.get());
  EXPECT_EQ(Map(tieLookup, 100, 0, 0), 0);
  // The answer is cached per bucket: (103, 0, 0) shares (100, 0, 0)'s bucket and its answer,
  // although entry 1 is nearer to it.
  EXPECT_EQ(Map(tieLookup, 103, 0, 0), 0);
  // (127, 128, 128) is 383 from black and 382 from white; (127, 127, 128) is 382 and 383.
  auto bw = PaletteOf({Black, White});
  TFastColorLookup bwLookup(bw.get());
  EXPECT_EQ(Map(bwLookup, 127, 128, 128), 1);
  EXPECT_EQ(Map(bwLookup, 127, 127, 128), 0);
}

TEST(ColorLookup, NoPaletteHasNoEntries) {
  TFastColorLookup lookup(nullptr);
  EXPECT_EQ(lookup.EntryCount(), 0);
}

TEST(ColorLookup, WebCubeLevelsStartThreeBelowEachStep) {
  TNetscapeColorLookup lookup;
  uint8_t r, g, b;
  EXPECT_EQ(lookup.MapColor(48, 0, 0, r, g, b), 36);  // red level 1
  EXPECT_EQ(r, 51);
  EXPECT_EQ(lookup.MapColor(47, 0, 0, r, g, b), 0);  // still level 0
  EXPECT_EQ(lookup.MapColor(255, 255, 255, r, g, b), 215);
  EXPECT_EQ(lookup.MapColor(0, 100, 200, r, g, b), 0 * 36 + 2 * 6 + 3);  // 203 div 51 = 3
  EXPECT_EQ(g, 102);
  EXPECT_EQ(b, 153);

  auto cube = CreateWebCubePalette();
  ASSERT_EQ(cube->Count(), 216);
  EXPECT_EQ((*cube)[2 * 36 + 3 * 6 + 5], (TPaletteEntry{102, 153, 255, 0}));
}

TEST(FloydSteinberg, WorkedExampleOfTwoGreyPixels) {
  auto palette = PaletteOf({Black, White});
  TFastColorLookup lookup(palette.get());
  TFloydSteinbergEngine engine(2, lookup);
  uint8_t r, g, b;
  EXPECT_EQ(engine.Column(), 0);
  EXPECT_EQ(engine.DitherPixel(128, 128, 128, r, g, b), 1);  // white: 381 against 384
  EXPECT_EQ(engine.DitherPixel(128, 128, 128, r, g, b), 0);  // corrected to 73: black
  engine.EndRow();
  const auto& red = engine.ErrorRow(0);
  EXPECT_EQ(red[0], -381);
  EXPECT_EQ(red[1], -416);
  EXPECT_EQ(red[2], 238);
  EXPECT_EQ(engine.Step(), -1);
  EXPECT_EQ(engine.Column(), 1);
}

TEST(FloydSteinberg, NegativeErrorTermsTruncateTowardZero) {
  // Palette of black and grey 15. A pixel of 8 maps to 15 (error -7, carry -49); the next pixel of
  // 10 gets t = -41, and -41 div 16 is -2 (a floor would give -3): it is corrected to 8, which maps
  // to 15 (21 against 24), where 7 would have mapped to black.
  auto palette = PaletteOf({Black, {15, 15, 15, 0}});
  TFastColorLookup lookup(palette.get());
  TFloydSteinbergEngine engine(2, lookup);
  uint8_t r, g, b;
  EXPECT_EQ(engine.DitherPixel(8, 8, 8, r, g, b), 1);
  EXPECT_EQ(engine.DitherPixel(10, 10, 10, r, g, b), 1);
}

TEST(FloydSteinberg, CorrectedValuesAreClampedBeforeTheLookupAndTheError) {
  // Black and white, one row of three. 200 maps to white (error -55, carry -385); 10 gets
  // t = -377, corrected to 10 - 23 = -13, clamped to 0: black with no error. So 130 after it is
  // taken as it is and maps to white; had the error been taken from -13, its carry of -91 would
  // have made it 125, black.
  auto palette = PaletteOf({Black, White});
  TFastColorLookup lookup(palette.get());
  TFloydSteinbergEngine engine(3, lookup);
  uint8_t r, g, b;
  EXPECT_EQ(engine.DitherPixel(200, 200, 200, r, g, b), 1);
  EXPECT_EQ(engine.DitherPixel(10, 10, 10, r, g, b), 0);
  EXPECT_EQ(engine.DitherPixel(130, 130, 130, r, g, b), 1);
}

TEST(DitherEngine, RowsRunInSerpentineOrder) {
  auto palette = PaletteOf({Black, White});
  TFastColorLookup lookup(palette.get());
  TDitherEngine engine(3, lookup);
  uint8_t r, g, b;
  for (int i = 0; i < 3; ++i) engine.DitherPixel(0, 0, 0, r, g, b);
  EXPECT_EQ(engine.Column(), 3);
  engine.EndRow();
  EXPECT_EQ(engine.Step(), -1);
  EXPECT_EQ(engine.Column(), 2);
  engine.EndRow();
  EXPECT_EQ(engine.Step(), 1);
  EXPECT_EQ(engine.Column(), 0);
}

// A bitmap of the given pixel colours, row by row.
std::unique_ptr<TBitmap> BitmapOf(int width, int height, const std::vector<TColor>& pixels) {
  auto bitmap = std::make_unique<TBitmap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap->DC().WritePixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
  bitmap->SetPixelFormat(pf24bit);
  bitmap->SetHandleType(bmDIB);
  return bitmap;
}

TEST(RowHelpers, ReaderRowsAreTopFirstAndBlueGreenRed) {
  auto bitmap = BitmapOf(2, 2, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)});
  TDIBReader reader(*bitmap, pf24bit);
  const uint8_t* top = reader.RowPointer(0);
  EXPECT_EQ(top[0], 3);
  EXPECT_EQ(top[1], 2);
  EXPECT_EQ(top[2], 1);
  EXPECT_EQ(top[3], 6);
  EXPECT_EQ(reader.RowPointer(1)[0], 9);
  EXPECT_THROW(reader.RowPointer(2), EInvalidGraphicOperation);
  EXPECT_THROW(reader.RowPointer(-1), EInvalidGraphicOperation);
}

TEST(RowHelpers, HeaderSizesAndFormats) {
  TBitmap bitmap(5, 3);
  long long info = 0, image = 0;
  GetDibSizes(bitmap, info, image, pf8bit);
  EXPECT_EQ(info, 40 + 4 * 256);
  EXPECT_EQ(image, 8 * 3);
  GetDibSizes(bitmap, info, image, pf24bit);
  EXPECT_EQ(info, 40);
  EXPECT_EQ(image, 16 * 3);
  EXPECT_EQ(RowBytes(5, 1, 32), 4);
  EXPECT_EQ(RowBytes(33, 1, 32), 8);
  BITMAPINFOHEADER header;
  try {
    FillBitmapInfoHeader(bitmap, header, pf16bit);
    ADD_FAILURE();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Invalid pixel format");
  }
  TBitmap empty;
  try {
    FillBitmapInfoHeader(empty, header, pf8bit);
    ADD_FAILURE();
  } catch (const GIFException& e) {
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");
  }
}

TEST(RowHelpers, SwapRedBlueMakesColourTableEntries) {
  uint8_t entries[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  SwapRedBlue(entries, 2);
  EXPECT_EQ(std::vector<uint8_t>(entries, entries + 8), (std::vector<uint8_t>{3, 2, 1, 0, 7, 6, 5, 0}));
}

TEST(RowHelpers, WriterRowsAreStoredBottomUpWithTheBitmapsPaletteAndZerosAfterIt) {
  TBitmap result(2, 2);
  result.SetPixelFormat(pf8bit);
  HPALETTE stock = GetStockPalette(DEFAULT_PALETTE);
  result.SetPalette(PaletteColors(stock));  // 20 colours in a 256-colour table
  {
    TDIBWriter writer(result, pf8bit);
    uint8_t* row0 = writer.RowPointer(0);
    uint8_t* row1 = writer.RowPointer(1);
    EXPECT_GT(row0, row1);  // row 0 of a bottom-up copy is its last row of bits
    ASSERT_EQ(writer.ColorTable().size(), 256u);
    EXPECT_EQ(writer.ColorTable()[19], RGB(255, 255, 255));
    for (size_t i = 20; i < 256; ++i) EXPECT_EQ(writer.ColorTable()[i], 0) << i;
    row0[0] = 1;   // dark red
    row0[1] = 19;  // white
    row1[0] = 13;  // red, the fourth of the upper static colours
    row1[1] = 0;
    EXPECT_THROW(writer.RowPointer(2), EInvalidGraphicOperation);
  }
  EXPECT_EQ(result.PixelFormat(), pf8bit);
  EXPECT_EQ(result.Palette().size(), 256u);
  EXPECT_EQ(result.DC().ReadPixel(0, 0), RGB(128, 0, 0));
  EXPECT_EQ(result.DC().ReadPixel(1, 0), RGB(255, 255, 255));
  EXPECT_EQ(result.DC().ReadPixel(0, 1), RGB(255, 0, 0));
  EXPECT_EQ(result.DC().ReadPixel(1, 1), RGB(0, 0, 0));
}

TEST(Octree, FewColoursAreKeptExactlyAndManyAreMergedToTheLimit) {
  TColorQuantizer small(4, 8);
  small.AddColor(255, 0, 0);
  small.AddColor(0, 0, 255);
  small.AddColor(255, 0, 0);
  auto table = small.ReadColorTable();
  ASSERT_EQ(table.size(), 2u);
  // Tree order: blue (child 1 at the top level) before red (child 4).
  EXPECT_EQ(table[0], (TPaletteEntry{0, 0, 255, 0}));
  EXPECT_EQ(table[1], (TPaletteEntry{255, 0, 0, 0}));

  // Two near reds merge into their average when the limit is one colour fewer.
  TColorQuantizer merged(2, 8);
  merged.AddColor(0, 0, 255);
  merged.AddColor(254, 0, 0);
  merged.AddColor(252, 0, 0);
  EXPECT_EQ(merged.Leaves(), 2);
  table = merged.ReadColorTable();
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[1], (TPaletteEntry{253, 0, 0, 0}));

  TColorQuantizer many(16, 8);
  for (int i = 0; i < 4096; ++i) many.AddColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 4),
                                               static_cast<uint8_t>(i * 7));
  EXPECT_LE(many.Leaves(), 16);
  EXPECT_EQ(many.ReadColorTable().size(), static_cast<size_t>(many.Leaves()));
}

TEST(Octree, PaletteKeepsTheStaticColoursAroundThePicturesOwn) {
  auto bitmap = BitmapOf(2, 1, {RGB(10, 20, 30), RGB(200, 100, 50)});
  auto palette = QuantizedPaletteOfBitmap(*bitmap, 256, 8, true);
  ASSERT_EQ(palette->Count(), 256);
  const TPaletteEntry* stock = StaticColors();
  EXPECT_EQ((*palette)[0], stock[0]);
  EXPECT_EQ((*palette)[9], stock[9]);
  EXPECT_EQ((*palette)[246], stock[10]);
  EXPECT_EQ((*palette)[255], stock[19]);
  EXPECT_EQ((*palette)[10], (TPaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ((*palette)[11], (TPaletteEntry{200, 100, 50, 0}));
}

TEST(Conversion, KindsAndModes) {
  auto bitmap = BitmapOf(2, 1, {RGB(250, 5, 5), RGB(0, 0, 130)});
  // The default palette by nearest colour: red and navy.
  auto nearest = ConvertTo8Bit(*bitmap, rpDefault, dmNearest);
  EXPECT_EQ(nearest->PixelFormat(), pf8bit);
  EXPECT_EQ(nearest->DC().ReadPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(nearest->DC().ReadPixel(1, 0), RGB(0, 0, 128));
  // The web cube.
  auto cube = ConvertTo8Bit(*bitmap, rpWebCube, dmNearest);
  EXPECT_EQ(cube->DC().ReadPixel(0, 0), RGB(204, 0, 0));  // (250 + 3) div 51 = 4
  EXPECT_EQ(cube->DC().ReadPixel(1, 0), RGB(0, 0, 102));
  // A 24-bit copy.
  auto copy = ConvertTo8Bit(*bitmap, rpNone, dmFloydSteinberg);
  EXPECT_EQ(copy->PixelFormat(), pf24bit);
  EXPECT_EQ(copy->DC().ReadPixel(1, 0), RGB(0, 0, 130));
  // An unknown kind: an empty 8-bit picture of the size; an unknown mode: no pixels written.
  auto unknownKind = ConvertTo8Bit(*bitmap, 2, dmNearest);
  EXPECT_EQ(unknownKind->Width(), 2);
  EXPECT_TRUE(unknownKind->Palette().empty());
  auto unknownMode = ConvertTo8Bit(*bitmap, rpDefault, 7);
  EXPECT_EQ(unknownMode->Palette().size(), 20u);  // the palette it took, not yet a written table
  EXPECT_EQ(unknownMode->DC().ReadPixel(0, 0), RGB(255, 255, 255));
}

TEST(Conversion, DisplayPaletteByScreenDepth) {
  auto grey = BitmapOf(4, 2, std::vector<TColor>(8, RGB(128, 128, 128)));
  {
    // A 16-colour screen: only the 20 colours of the default palette.
    ScreenDepth depth(4);
    auto reduced = DitherToDisplayPalette(grey.get());
    ASSERT_TRUE(reduced);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        const TColor c = reduced->DC().ReadPixel(x, y);
        bool found = false;
        for (int i = 0; i < StaticColorCount; ++i)
          found |= c == RGB(StaticColors()[i].peRed, StaticColors()[i].peGreen, StaticColors()[i].peBlue);
        EXPECT_TRUE(found) << x << "," << y;
      }
  }
  {
    // A 256-colour screen: the display palette, where (128,128,128) lies between greys.
    ScreenDepth depth(8);
    auto reduced = DitherToDisplayPalette(grey.get());
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->Palette().size(), 256u);
    EXPECT_EQ(reduced->Palette()[224], RGB(235, 255, 255));
  }
  // A device bitmap is copied unchanged; an empty one or a non-bitmap gives nothing.
  auto device = BitmapOf(1, 1, {RGB(1, 2, 3)});
  device->SetPixelFormat(pfDevice);
  auto copy = DitherToDisplayPalette(device.get());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->DC().ReadPixel(0, 0), RGB(1, 2, 3));
  TBitmap empty;
  EXPECT_EQ(DitherToDisplayPalette(&empty), nullptr);
  TObject other;
  EXPECT_EQ(DitherToDisplayPalette(&other), nullptr);
}

TEST(Conversion, GifFramesOnAnEightBitScreen) {
  ScreenDepth depth(8);
  HPALETTE display = DefaultPalette();
  ASSERT_NE(display, nullptr);
  auto inDisplay = [&](uint32_t rgb) {
    for (const TPaletteEntry& e : display->Entries())
      if (((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue) == rgb) return true;
    return false;
  };
  gifwriter::Picture p;
  p.Width = 4;
  p.Height = 2;
  p.GlobalBits = 2;
  p.GlobalColors = {0x808080, 0xF00000, 0x101010, 0x3366CC};
  gifwriter::Frame f;
  f.Width = 4;
  f.Height = 2;
  f.Pixels = {0, 0, 1, 1, 0, 0, 3, 2};
  p.Frames = {f};

  // A still picture with its own palette is dithered onto the display palette.
  TGIFImage still;
  bool nonAnimated = false;
  ASSERT_EQ(still.Load(gifwriter::Write(p), nonAnimated), TGifError::None);
  EXPECT_TRUE(still.OwnPalette());
  for (uint32_t c : still.Composite()) EXPECT_TRUE(inDisplay(c)) << std::hex << c;

  // An animation keeps its indexes; each table colour moves to its nearest palette entry: red 240
  // to the static red 255 (squared distance 225).
  f.Control = true;
  f.Delay = 10;
  p.Frames = {f, f};
  TGIFImage animated;
  ASSERT_EQ(animated.Load(gifwriter::Write(p), nonAnimated), TGifError::None);
  EXPECT_FALSE(animated.OwnPalette());
  EXPECT_EQ(animated.Frames(1).FColors[1], 0xFF0000u);
  EXPECT_EQ(animated.Frames(1).FColors[0], 0x808080u);  // a static colour already
  for (uint32_t c : animated.Composite()) EXPECT_TRUE(inDisplay(c)) << std::hex << c;
}

}  // namespace
