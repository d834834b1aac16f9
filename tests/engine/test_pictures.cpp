// Tests of picture reading (kinds, the GIF and PNG transparency probes with hostile lengths,
// bitmap and JPEG files and streams, masks, fitting to the screen) and of the drawing helpers
// (device-independent copies, masked drawing on screen and through mask regions).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/BitmapDrawing.h"
#include "engine/PictureReading.h"
#include "platform/JpegWriter.h"
#include "platform/Palette.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

void PutBig32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

std::string Chunk(const std::string& type, const std::string& data, int64_t length = -1) {
  std::string s;
  PutBig32(s, length < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(length));
  return s + type + data + std::string(4, '\0');
}

const std::string PngSignature = Bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10});

std::string Ihdr(int colorType) {
  std::string d;
  PutBig32(d, 4);
  PutBig32(d, 4);
  return Chunk("IHDR", d + Bytes({8, colorType, 0, 0, 0}));
}

// A palette of n entries: entry i is (i, 2i, 3i).
std::string Plte(int n) {
  std::string d;
  for (int i = 0; i < n; ++i) d += Bytes({i, 2 * i, 3 * i});
  return Chunk("PLTE", d);
}

// A picture 4 by 3: red with a blue bottom-left pixel and a lime top-right one.
std::unique_ptr<TBitmap> SamplePicture(TPixelFormat format) {
  auto b = std::make_unique<TBitmap>(4, 3);
  b->Canvas().Brush().SetColor(clRed);
  b->Canvas().FillRect(TRect{0, 0, 4, 3});
  b->Canvas().SetPixels(0, 2, clBlue);
  b->Canvas().SetPixels(3, 0, clLime);
  b->SetPixelFormat(format);
  return b;
}

class TempFile {
 public:
  TempFile(const std::string& name, const std::string& bytes)
      : FPath((std::filesystem::temp_directory_path() / ("vandrel-pictures-" + std::to_string(::getpid()) + "-" + name))
                  .string()) {
    std::ofstream(FPath, std::ios::binary) << bytes;
  }
  ~TempFile() { std::remove(FPath.c_str()); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace

TEST(PictureKinds, FirstBytes) {
  struct Case {
    std::string bytes;
    ImageKind kind;
  } cases[] = {
      {"GIF89a", Gif89},  {"GIF87a", Gif},  {"GIF8", Gif},         {"BM\0\0", Bmp},
      {PngSignature, Png}, {Bytes({0xFF, 0xD8, 0xFF}), Jpg}, {"GIF7", NoImage}, {"", NoImage},
      {"B", NoImage},     {Bytes({0x89, 'P', 'N'}), NoImage},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectImageKind(c.bytes), c.kind) << c.bytes;
  TempFile bmpAsGif("kind.gif", SamplePicture(pf24bit)->SaveToStream());
  EXPECT_EQ(FileImageKind(bmpAsGif.Path()), Bmp);
  EXPECT_THROW(FileImageKind("/no/such/picture.bmp"), EFOpenError);
}

TEST(PictureKinds, GifTransparency) {
  // A GIF89 with a two-entry table (black, then (10, 20, 30)) and a graphic control extension
  // naming entry 1 as transparent.
  std::string header = std::string("GIF89a") + Bytes({2, 0, 2, 0, 0x80, 0, 0});
  std::string table = Bytes({0, 0, 0, 10, 20, 30});
  std::string gce = Bytes({0x21, 0xF9, 4, 1, 0, 0, 1, 0});
  TColor color = 0;
  EXPECT_TRUE(GifTransparentColor(header + table + gce, color));
  EXPECT_EQ(color, RGB(10, 20, 30));
  // A GIF87 never is; nor is a GIF89 whose first extension is a comment.
  std::string gif87 = header;
  gif87[4] = '7';
  EXPECT_FALSE(GifTransparentColor(gif87 + table + gce, color));
  EXPECT_FALSE(GifTransparentColor(header + table + Bytes({0x21, 0xFE, 1, 'x', 0}) + gce, color));
  // Without the transparency flag, or cut short: false.
  std::string flagOff = gce;
  flagOff[3] = 0;
  EXPECT_FALSE(GifTransparentColor(header + table + flagOff, color));
  EXPECT_FALSE(GifTransparentColor(header, color));
}

// The probe reads fixed records from lengths the file gives: long chunks fill a record and are
// skipped, tRNS counts only when it names an entry of the palette, and a length that would go
// back or past the end stops the walk.
TEST(PictureKinds, PngTransparencyWithHostileLengths) {
  struct Case {
    const char* name;
    std::string file;
    bool found;
    TColor color;
  };
  const TColor unchanged = RGB(1, 1, 1);
  std::string longIhdr = Ihdr(3);
  {
    std::string d = longIhdr.substr(8, 13) + std::string(20, 'x');
    longIhdr = Chunk("IHDR", d);
  }
  const std::vector<Case> cases = {
      {"palette of 8, tRNS of 3", PngSignature + Ihdr(3) + Plte(8) + Chunk("tRNS", "abc"), true, RGB(2, 4, 6)},
      {"long IHDR", PngSignature + longIhdr + Plte(8) + Chunk("tRNS", "ab"), true, RGB(1, 2, 3)},
      {"long PLTE", PngSignature + Ihdr(3) + Chunk("PLTE", std::string(900, '\x05')) + Chunk("tRNS", std::string(256, 'a')),
       true, RGB(5, 5, 5)},
      {"empty tRNS", PngSignature + Ihdr(3) + Plte(8) + Chunk("tRNS", ""), false, unchanged},
      {"tRNS beyond palette", PngSignature + Ihdr(3) + Plte(8) + Chunk("tRNS", "abcdefghij"), false, unchanged},
      {"RGB picture", PngSignature + Ihdr(2) + Chunk("tRNS", "abcdef"), true, unchanged},
      {"grey picture", PngSignature + Ihdr(0) + Chunk("tRNS", "ab"), false, unchanged},
      {"IDAT first", PngSignature + Ihdr(3) + Plte(8) + Chunk("IDAT", "zz") + Chunk("tRNS", "a"), false, unchanged},
      {"other chunks skipped", PngSignature + Ihdr(3) + Chunk("tEXt", "hello") + Plte(4) + Chunk("tRNS", "ab"), true,
       RGB(1, 2, 3)},
      {"length past the end", PngSignature + Ihdr(3) + Chunk("tEXt", "x", 0xFFFFFFFF) + Chunk("tRNS", "a"), false,
       unchanged},
      {"negative length", PngSignature + Ihdr(3) + Chunk("tEXt", "x", 0x80000000) + Chunk("tRNS", "a"), false, unchanged},
      {"cut in a chunk header", PngSignature + Ihdr(3).substr(0, 6), false, unchanged},
      {"not PNG", "GIF89a" + Ihdr(3), false, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TColor color = unchanged;
    EXPECT_EQ(PngTransparentColor(c.file, color), c.found);
    EXPECT_EQ(color, c.color);
    // A file is walked the same way, read only where the walk looks.
    TempFile file("probe.png", c.file);
    color = unchanged;
    EXPECT_EQ(FilePngTransparentColor(file.Path(), color), c.found);
    EXPECT_EQ(color, c.color);
  }
  TempFile large("large.png", PngSignature + Ihdr(3) + Plte(8) + Chunk("zTXt", std::string(300000, 'z')) +
                                  Chunk("tRNS", "abcd"));
  TColor color = 0;
  EXPECT_TRUE(FilePngTransparentColor(large.Path(), color));
  EXPECT_EQ(color, RGB(3, 6, 9));
  EXPECT_FALSE(FilePngTransparentColor("/no/such/picture.png", color));
}

TEST(PictureReading, FilesStreamsAndMasks) {
  TransparencyKind transp = NotTransp;
  std::unique_ptr<TBitmap> mask;
  // A stream of 19 bytes is refused even when it starts like a bitmap.
  std::string bmp = SamplePicture(pf24bit)->SaveToStream();
  EXPECT_FALSE(ReadImageStream(bmp.substr(0, 19), transp, mask));
  EXPECT_FALSE(ReadImageStream(PngSignature + std::string(30, '\0'), transp, mask));

  // The bottom-left colour as transparent: the mask is white exactly at the blue pixel.
  transp = LLCorner;
  auto picture = ReadImageStream(bmp, transp, mask);
  ASSERT_TRUE(picture);
  ASSERT_TRUE(mask);
  EXPECT_TRUE(mask->Monochrome());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mask->Canvas().Pixels(x, y), x == 0 && y == 2 ? clWhite : clBlack);
  EXPECT_EQ(picture->Canvas().Pixels(3, 0), clLime);

  // A JPEG from a stream never gets a mask, even when the element asked for the bottom-left colour.
  transp = LLCorner;
  auto jpeg = ReadImageStream(WriteJpeg(16, 8, false), transp, mask);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(transp, NotTransp);
  EXPECT_FALSE(mask);
  EXPECT_EQ(jpeg->Width(), 16);

  // A file named ".gif" that holds a bitmap is read as a bitmap, without GIF transparency.
  TempFile gifName("bitmap.gif", bmp);
  transp = NotTransp;
  auto fromFile = ReadImageWithMask(gifName.Path(), transp, mask);
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(transp, NotTransp);
  EXPECT_FALSE(mask);
  // A PNG with a transparent colour gets transparency 3, but is not read.
  TempFile png("picture.png", PngSignature + Ihdr(3) + Plte(8) + Chunk("tRNS", "abc"));
  transp = NotTransp;
  EXPECT_FALSE(ReadImageWithMask(png.Path(), transp, mask));
  EXPECT_EQ(transp, TPng);
  // Missing and broken files give nothing.
  transp = NotTransp;
  EXPECT_FALSE(ReadImageWithMask("/no/such/picture.bmp", transp, mask));
  TempFile broken("broken.bmp", bmp.substr(0, 30));
  EXPECT_FALSE(ReadScreenImageFile(broken.Path()));
  TempFile brokenJpeg("broken.jpg", WriteJpeg(16, 8, false).substr(0, 30));
  EXPECT_FALSE(ReadScreenImageFile(brokenJpeg.Path()));
}

TEST(PictureReading, FittingToTheScreen) {
  // On a true-colour screen a 24-bit bitmap comes back as the very bitmap; a 256-colour one is
  // rebuilt as a device bitmap with the same colours.
  auto deep = SamplePicture(pf24bit);
  TBitmap* same = deep.get();
  EXPECT_EQ(PrepareForScreen(std::move(deep)).get(), same);
  auto indexed = SamplePicture(pf8bit);
  TBitmap* old = indexed.get();
  auto rebuilt = PrepareForScreen(std::move(indexed));
  ASSERT_TRUE(rebuilt);
  EXPECT_NE(rebuilt.get(), old);
  EXPECT_EQ(rebuilt->PixelFormat(), pfDevice);
  EXPECT_EQ(rebuilt->Canvas().Pixels(0, 2), clBlue);

  // On an 8-bit screen every pixel ends in the display palette, JPEG pictures included.
  SetScreenColorBits(8);
  TColorTable display = PaletteColors(DefaultPalette());
  ASSERT_EQ(display.size(), 256u);
  auto inPalette = [&](TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (std::find(display.begin(), display.end(), b.Canvas().Pixels(x, y)) == display.end()) return false;
    return true;
  };
  auto onPalette = PrepareForScreen(SamplePicture(pf24bit));
  EXPECT_TRUE(inPalette(*onPalette));
  auto dib = SamplePicture(pf24bit);
  dib->SetHandleType(bmDIB);
  auto dithered = PrepareForScreen(std::move(dib));
  EXPECT_TRUE(inPalette(*dithered));
  EXPECT_EQ(dithered->PixelFormat(), pf8bit);  // device-independent bits are dithered to 8 bits
  TransparencyKind transp = NotTransp;
  std::unique_ptr<TBitmap> mask;
  auto jpeg = ReadImageStream(WriteJpeg(16, 8, false), transp, mask);
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(inPalette(*jpeg));
  SetScreenColorBits(24);
}

TEST(BitmapDrawing, DeviceIndependentCopies) {
  // 32 bits are copied as 24; 16 bits too, with rows sized for the 24 bits written.
  for (TPixelFormat format : {pf32bit, pf16bit}) {
    auto b = SamplePicture(format);
    TDib dib(GetScreenDC(), *b);
    EXPECT_EQ(dib.HeaderBlock.biBitCount, 24);
    EXPECT_EQ(dib.HeaderSize, 40);
    EXPECT_EQ(dib.PixelBytes, 12 * 3);
    auto back = dib.CreateDIBHandle();
    EXPECT_EQ(back->Canvas().Pixels(3, 0), clLime);
  }
  auto four = SamplePicture(pf4bit);
  TDib dib4(GetScreenDC(), *four);
  EXPECT_EQ(dib4.HeaderSize, 40 + 4 * 16);
  EXPECT_EQ(dib4.ColorTable.size(), 16u);
}

namespace {

// A 6 by 4 picture, green with a blue centre column pair, and a mask transparent (white) on its
// left half.
struct MaskedFixture {
  TBitmap picture{6, 4};
  TBitmap mask{6, 4};
  MaskedFixture() {
    picture.Canvas().Brush().SetColor(clLime);
    picture.Canvas().FillRect(TRect{0, 0, 6, 4});
    picture.Canvas().Brush().SetColor(clBlue);
    picture.Canvas().FillRect(TRect{2, 0, 4, 4});
    mask.Canvas().Brush().SetColor(clBlack);
    mask.Canvas().FillRect(TRect{3, 0, 6, 4});
    mask.SetMonochrome(true);
  }
};

std::string Row(TBitmap& b, int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x < x1; ++x) {
    TColor p = b.Canvas().Pixels(x, y);
    s += p == clRed ? 'r' : p == clLime ? 'g' : p == clBlue ? 'b' : p == clWhite ? '.' : '?';
  }
  return s;
}

}  // namespace

// A masked picture over a coloured background: the background shows where the mask is white.
TEST(BitmapDrawing, MaskedPictureOverColour) {
  MaskedFixture f;
  TBitmap target(14, 10);
  target.Canvas().Brush().SetColor(clRed);
  target.Canvas().FillRect(TRect{0, 0, 14, 10});
  // Stretched twice: 12 by 8 at (1, 1).
  const TColor textColor = GetTextColor(&target.DC()), bkColor = GetBkColor(&target.DC());
  DrawMaskedBitmap(&target.DC(), f.picture, f.mask, 1, 1, 12, 8);
  for (int y = 1; y < 9; ++y) EXPECT_EQ(Row(target, y, 0, 14), "rrrrrrrbbgggg" "r") << y;
  EXPECT_EQ(Row(target, 0, 0, 14), std::string(14, 'r'));
  EXPECT_EQ(Row(target, 9, 0, 14), std::string(14, 'r'));
  // The target's text and background colours are put back.
  EXPECT_EQ(GetTextColor(&target.DC()), textColor);
  EXPECT_EQ(GetBkColor(&target.DC()), bkColor);
  // The same through the mask's region (printing and the preview), and nothing for a white mask.
  TBitmap printed(14, 10);
  printed.Canvas().Brush().SetColor(clRed);
  printed.Canvas().FillRect(TRect{0, 0, 14, 10});
  StretchDrawMasked(printed.Canvas(), 1, 1, 12, 8, &f.picture, &f.mask, 0, 4);
  for (int y = 1; y < 9; ++y) EXPECT_EQ(Row(printed, y, 0, 14), "rrrrrrrbbgggg" "r") << y;
  TBitmap white(6, 4);
  white.SetMonochrome(true);
  EXPECT_FALSE(RegionFromMask(white, 1, 1, 0, 0, clWhite));
  TBitmap untouched(14, 10);
  StretchDrawMasked(untouched.Canvas(), 0, 0, 12, 8, &f.picture, &white, 0, 4);
  EXPECT_EQ(Row(untouched, 3, 0, 14), std::string(14, '.'));
}

TEST(BitmapDrawing, MaskRegionsAndBands) {
  // A checkerboard mask of 100 by 100 has 5000 opaque runs: more than two batches of 2000, still
  // one region covering every opaque pixel.
  TBitmap checker(100, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = (y % 2); x < 100; x += 2) checker.Canvas().SetPixels(x, y, clBlack);
  auto region = RegionFromMask(checker, 1, 1, 0, 0, clWhite);
  ASSERT_TRUE(region);
  int inside = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      bool opaque = (x + y) % 2 == 0;
      inside += region->Contains(x, y);
      if (region->Contains(x, y) != opaque) ADD_FAILURE() << x << "," << y;
    }
  EXPECT_EQ(inside, 5000);
  // Scaled and moved: each pixel becomes a 2 by 3 block at (10, 20).
  auto scaled = RegionFromMask(checker, 2, 3, 10, 20, clWhite);
  EXPECT_TRUE(scaled->Contains(10, 20) && scaled->Contains(11, 22));
  EXPECT_FALSE(scaled->Contains(12, 20));

  // Rows 10 to 19 of a 40-row picture: only that band is drawn.
  TBitmap tall(4, 40);
  tall.Canvas().Brush().SetColor(clBlue);
  tall.Canvas().FillRect(TRect{0, 0, 4, 40});
  tall.Canvas().Brush().SetColor(clLime);
  tall.Canvas().FillRect(TRect{0, 10, 4, 20});
  TBitmap opaque(4, 40);
  opaque.Canvas().Brush().SetColor(clBlack);
  opaque.Canvas().FillRect(TRect{0, 0, 4, 40});
  opaque.SetMonochrome(true);
  TBitmap page(4, 12);
  StretchDrawMasked(page.Canvas(), 0, 1, 4, 10, &tall, &opaque, 10, 10);
  EXPECT_EQ(Row(page, 0, 0, 4), "....");
  for (int y = 1; y < 11; ++y) EXPECT_EQ(Row(page, y, 0, 4), "gggg") << y;
  EXPECT_EQ(Row(page, 11, 0, 4), "....");
}
