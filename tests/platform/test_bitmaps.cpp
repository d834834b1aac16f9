// Tests of bitmap files (every depth, header kind, RLE and bit fields, broken files), JPEG pictures
// written here by the JPEG library, raster-operation blits with the monochrome rules, and regions.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/Bitmaps.h"
#include "platform/Graphics.h"
#include "platform/Jpeg.h"
#include "platform/JpegWriter.h"

namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A bitmap file around an information header of headerSize bytes (12 for the core header), a
// colour table, optional bit-field masks after a 40-byte header, and the bits as given.
std::string BitmapFile(int headerSize, int width, int height, int bits, uint32_t compression,
                       const std::vector<TColor>& table, const std::string& data,
                       const std::vector<uint32_t>& masks = {}) {
  std::string info;
  if (headerSize == 12) {
    Put32(info, 12);
    Put16(info, width);
    Put16(info, static_cast<uint16_t>(height));
    Put16(info, 1);
    Put16(info, bits);
  } else {
    Put32(info, headerSize);
    Put32(info, width);
    Put32(info, static_cast<uint32_t>(height));
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, compression);
    Put32(info, static_cast<uint32_t>(data.size()));
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, static_cast<uint32_t>(table.size()));
    Put32(info, 0);
    if (headerSize > 40) {
      for (uint32_t m : masks) Put32(info, m);
      info.resize(headerSize, '\0');
    }
  }
  std::string extra;
  if (headerSize == 40)
    for (uint32_t m : masks) Put32(extra, m);
  std::string colors;
  for (TColor c : table) {
    colors += static_cast<char>(GetBValue(c));
    colors += static_cast<char>(GetGValue(c));
    colors += static_cast<char>(GetRValue(c));
    if (headerSize != 12) colors += '\0';
  }
  std::string file = "BM";
  uint32_t off = 14 + static_cast<uint32_t>(info.size() + extra.size() + colors.size());
  Put32(file, off + static_cast<uint32_t>(data.size()));
  Put32(file, 0);
  Put32(file, off);
  return file + info + extra + colors + data;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// The pixels of a bitmap as rows of palette letters: the index of each pixel's colour in colours.
std::vector<std::string> Letters(TBitmap& b, const std::vector<TColor>& colours) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      TColor p = b.Canvas().Pixels(x, y);
      char letter = '?';
      for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == p) {
          letter = static_cast<char>('a' + i);
          break;
        }
      row += letter;
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<TColor> Table4 = {clRed, clLime, clBlue, clWhite};

}  // namespace

// Each depth and header kind of the same 3 by 2 picture: top row "abc", bottom row "dab" in the
// colours red, lime, blue, white.
TEST(BitmapFiles, EveryDepthAndHeader) {
  const std::vector<std::string> expected = {"abc", "dab"};
  struct Case {
    const char* name;
    std::string file;
    TPixelFormat format;
  };
  // Rows are stored bottom-up unless the height is negative.
  const std::string rows8 = Bytes({3, 0, 1, 0, 0, 1, 2, 0});
  const std::string rows4 = Bytes({0x30, 0x10, 0, 0, 0x01, 0x20, 0, 0});
  // 1 bit: two colours; map c and d to the second.
  const std::string rows1 = Bytes({0xA0, 0, 0, 0, 0x60, 0, 0, 0});
  auto bgr = [](TColor c) { return Bytes({GetBValue(c), GetGValue(c), GetRValue(c)}); };
  std::string rows24 = bgr(clWhite) + bgr(clRed) + bgr(clLime) + std::string(3, '\0') + bgr(clRed) + bgr(clLime) +
                       bgr(clBlue) + std::string(3, '\0');
  auto px32 = [&](TColor c) { return bgr(c) + Bytes({0x80}); };
  std::string rows32 = px32(clWhite) + px32(clRed) + px32(clLime) + px32(clRed) + px32(clLime) + px32(clBlue);
  // 5-5-5 and 5-6-5 pixels.
  auto px555 = [](TColor c) {
    uint32_t v = ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8)});
  };
  auto px565 = [](TColor c) {
    uint32_t v = ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3);
    return Bytes({static_cast<int>(v & 0xFF), static_cast<int>(v >> 8)});
  };
  std::string rows555 = px555(clWhite) + px555(clRed) + px555(clLime) + Bytes({0, 0}) + px555(clRed) +
                        px555(clLime) + px555(clBlue) + Bytes({0, 0});
  std::string rows565 = px565(clWhite) + px565(clRed) + px565(clLime) + Bytes({0, 0}) + px565(clRed) +
                        px565(clLime) + px565(clBlue) + Bytes({0, 0});
  std::string topDown8 = Bytes({0, 1, 2, 0, 3, 0, 1, 0});
  // RLE8: runs of one 3, one 0 and one 1, end of line; an absolute run "0 1 2" (padded), a run
  // of two 1s past the row's end (cut), end of bitmap.
  std::string rle8 = Bytes({1, 3, 1, 0, 1, 1, 0, 0, 0, 3, 0, 1, 2, 0, 2, 1, 0, 1});
  // RLE4: "d", then "a b" as a run of two alternating nibbles, end of line, "a b c" absolute, end.
  std::string rle4 = Bytes({1, 0x30, 2, 0x01, 0, 0, 0, 3, 0x01, 0x20, 0, 1});
  const std::vector<Case> cases = {
      {"1 bit", BitmapFile(40, 3, 2, 1, BI_RGB, {clRed, clLime}, rows1), pf1bit},
      {"4 bits", BitmapFile(40, 3, 2, 4, BI_RGB, Table4, rows4), pf4bit},
      {"8 bits", BitmapFile(40, 3, 2, 8, BI_RGB, Table4, rows8), pf8bit},
      {"8 bits top-down", BitmapFile(40, 3, -2, 8, BI_RGB, Table4, topDown8), pf8bit},
      {"core header", BitmapFile(12, 3, 2, 8, BI_RGB, Table4, rows8), pf8bit},
      {"V4 header", BitmapFile(108, 3, 2, 8, BI_RGB, Table4, rows8), pf8bit},
      {"V5 header", BitmapFile(124, 3, 2, 24, BI_RGB, {}, rows24), pf24bit},
      {"16 bits", BitmapFile(40, 3, 2, 16, BI_RGB, {}, rows555), pf15bit},
      {"16 bits 5-6-5", BitmapFile(40, 3, 2, 16, BI_BITFIELDS, {}, rows565, {0xF800, 0x07E0, 0x1F}), pf16bit},
      {"16 bits in V5", BitmapFile(124, 3, 2, 16, BI_BITFIELDS, {}, rows565, {0xF800, 0x07E0, 0x1F, 0}), pf16bit},
      {"24 bits", BitmapFile(40, 3, 2, 24, BI_RGB, {}, rows24), pf24bit},
      {"32 bits", BitmapFile(40, 3, 2, 32, BI_RGB, {}, rows32), pf32bit},
      {"32 bits fields", BitmapFile(40, 3, 2, 32, BI_BITFIELDS, {}, rows32, {0xFF0000, 0xFF00, 0xFF}), pf32bit},
      {"RLE8", BitmapFile(40, 3, 2, 8, BI_RLE8, Table4, rle8), pf8bit},
      {"RLE4", BitmapFile(40, 3, 2, 4, BI_RLE4, Table4, rle4), pf4bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    ASSERT_NO_THROW(b.LoadFromStream(c.file));
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    EXPECT_EQ(b.PixelFormat(), c.format);
    EXPECT_EQ(b.HandleType(), bmDIB);
    if (c.format == pf1bit) {
      EXPECT_EQ(Letters(b, {clRed, clLime}), (std::vector<std::string>{"abb", "bab"}));
    } else {
      EXPECT_EQ(Letters(b, Table4), expected);
    }
    if (c.format <= pf8bit) {
      EXPECT_FALSE(b.Palette().empty());
    }
  }
}

// Files that are not bitmaps, or that describe impossible or oversized ones, are refused with
// EInvalidGraphic; broken bits inside a sound header are read as far as they go.
TEST(BitmapFiles, BrokenFiles) {
  const std::string good = BitmapFile(40, 3, 2, 8, BI_RGB, Table4, Bytes({3, 0, 1, 0, 0, 1, 2, 0}));
  std::vector<std::pair<const char*, std::string>> refused = {
      {"empty", ""},
      {"signature only", "BM"},
      {"cut header", good.substr(0, 30)},
      {"not BM", "XY" + good.substr(2)},
      {"zero width", BitmapFile(40, 0, 2, 8, BI_RGB, Table4, "")},
      {"depth 7", BitmapFile(40, 3, 2, 7, BI_RGB, Table4, std::string(8, '\0'))},
      {"RLE8 at 4 bits", BitmapFile(40, 3, 2, 4, BI_RLE8, Table4, Bytes({0, 1}))},
      {"top-down RLE", BitmapFile(40, 3, -2, 8, BI_RLE8, Table4, Bytes({0, 1}))},
      {"JPEG inside", BitmapFile(40, 3, 2, 24, 4, {}, std::string(24, '\0'))},
      {"huge", BitmapFile(40, 60000, 60000, 8, BI_RLE8, Table4, Bytes({0, 1}))},
      // Sizes whose byte count overflows a 64-bit product.
      {"far too wide and tall", BitmapFile(40, 0x7FFFFFFF, 0x7FFFFFFF, 8, BI_RLE8, Table4, Bytes({0, 1}))},
      {"far too wide", BitmapFile(40, 0x60000003, 0x1D970400, 8, BI_RLE8, Table4, Bytes({0, 1}))},
  };
  std::string headerSizeBeyond = good;
  headerSizeBeyond[14] = '\x7F';
  headerSizeBeyond[15] = '\x7F';
  refused.push_back({"header size beyond file", headerSizeBeyond});
  for (auto& [name, file] : refused) {
    SCOPED_TRACE(name);
    TBitmap b(2, 2);
    EXPECT_THROW(b.LoadFromStream(file), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 2);  // left as it was
  }
  // Cut bits: the rows that are there are read; the rest are black. RLE codes that run past the
  // picture are cut.
  TBitmap cut;
  cut.LoadFromStream(good.substr(0, good.size() - 4));
  EXPECT_EQ(Letters(cut, {clRed, clLime, clBlue, clWhite, clBlack}), (std::vector<std::string>{"eee", "dab"}));
  TBitmap wild;
  wild.LoadFromStream(BitmapFile(40, 3, 2, 8, BI_RLE8, Table4, Bytes({255, 9, 0, 2, 200, 200, 0, 250, 1})));
  EXPECT_EQ(wild.Canvas().Pixels(0, 1), clBlack);  // index 9 lies beyond the table
}

TEST(BitmapFiles, SaveAndReadBack) {
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(format);
    TBitmap b(5, 3);
    b.Canvas().Brush().SetColor(clBlack);
    b.Canvas().FillRect(TRect{1, 1, 4, 2});
    if (format != pf1bit) b.Canvas().SetPixels(4, 2, clRed);
    b.SetPixelFormat(format);
    TBitmap back;
    back.LoadFromStream(b.SaveToStream());
    EXPECT_EQ(back.PixelFormat(), format);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Canvas().Pixels(x, y), b.Canvas().Pixels(x, y)) << x << "," << y;
  }
}

namespace {

bool Near(TColor c, TColor want, int tolerance = 24) {
  return std::abs(GetRValue(c) - GetRValue(want)) <= tolerance && std::abs(GetGValue(c) - GetGValue(want)) <= tolerance &&
         std::abs(GetBValue(c) - GetBValue(want)) <= tolerance;
}

}  // namespace

TEST(JpegPictures, DecodesTrueColourAndOntoAPalette) {
  const std::string file = WriteJpeg(32, 16, false);
  TJPEGImage jpeg;
  jpeg.LoadFromStream(file);
  EXPECT_EQ(jpeg.Width(), 32);
  EXPECT_EQ(jpeg.Height(), 16);
  EXPECT_FALSE(jpeg.Grayscale());
  auto bitmap = jpeg.Decode();
  EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
  EXPECT_TRUE(Near(bitmap->Canvas().Pixels(4, 8), clRed));
  EXPECT_TRUE(Near(bitmap->Canvas().Pixels(28, 8), clBlue));

  // Onto a given table: every pixel is one of its colours.
  jpeg.SetPixelFormat(jf8Bit);
  jpeg.SetPalette({clBlack, clRed, clBlue, clWhite});
  auto mapped = jpeg.Decode();
  EXPECT_EQ(mapped->PixelFormat(), pf8bit);
  EXPECT_EQ(mapped->Palette().size(), 4u);
  EXPECT_EQ(mapped->Canvas().Pixels(4, 8), clRed);
  EXPECT_EQ(mapped->Canvas().Pixels(28, 8), clBlue);

  // A grey picture quantised by the library.
  TJPEGImage grey;
  grey.LoadFromStream(WriteJpeg(16, 8, true));
  EXPECT_TRUE(grey.Grayscale());
  grey.SetPixelFormat(jf8Bit);
  auto levels = grey.Decode();
  EXPECT_TRUE(Near(levels->Canvas().Pixels(2, 2), RGB(40, 40, 40), 12));
  EXPECT_TRUE(Near(levels->Canvas().Pixels(14, 2), RGB(220, 220, 220), 12));
}

// Every library error is an exception of ours: nothing ends the process.
TEST(JpegPictures, BrokenPicturesRaise) {
  const std::string file = WriteJpeg(32, 16, false);
  std::string badMarker = file;
  badMarker[0] = '\0';  // no start-of-image marker
  std::string huge = file;
  // The frame header's height and width (after FF C0, length, precision) set to 65000 by 65000.
  size_t sof = huge.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  huge[sof + 5] = huge[sof + 7] = '\xFD';
  huge[sof + 6] = huge[sof + 8] = '\xE8';
  for (const std::string& bytes : {std::string(), std::string("\xFF\xD8"), file.substr(0, 40), badMarker, huge}) {
    TJPEGImage jpeg;
    EXPECT_THROW(jpeg.LoadFromStream(bytes), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
  }
  // Bits cut after the header: the library fills in what is missing, without an error.
  TJPEGImage cut;
  cut.LoadFromStream(file.substr(0, file.size() - 24));
  EXPECT_EQ(cut.Decode()->Width(), 32);
}

namespace {

std::string Row(TBitmap& b, int y) {
  std::string s;
  for (int x = 0; x < b.Width(); ++x) {
    TColor p = b.Canvas().Pixels(x, y);
    s += p == clBlack ? '#' : p == clRed ? 'r' : p == clWhite ? '.' : p == clBlue ? 'b' : p == clLime ? 'g' : '?';
  }
  return s;
}

}  // namespace

TEST(Blits, RasterOperationsAndStretching) {
  TBitmap src(2, 1);
  src.Canvas().SetPixels(0, 0, clRed);
  src.Canvas().SetPixels(1, 0, clBlue);
  TBitmap dst(8, 2);
  // Stretched twice as wide, with the window origin moved and the clip cutting the last pixel.
  SetWindowOrgEx(&dst.DC(), -1, 0, nullptr);
  IntersectClipRect(&dst.DC(), -1, 0, 3, 2);
  EXPECT_TRUE(StretchBlt(&dst.DC(), 0, 0, 4, 1, &src.DC(), 0, 0, 2, 1, SRCCOPY));
  SetWindowOrgEx(&dst.DC(), 0, 0, nullptr);
  EXPECT_EQ(Row(dst, 0), ".rrb....");
  EXPECT_EQ(Row(dst, 1), "........");
  // AND with red keeps red where red was and blacks out blue; OR with blue over red is magenta.
  TBitmap a(2, 1);
  a.Canvas().SetPixels(0, 0, clRed);
  a.Canvas().SetPixels(1, 0, clBlue);
  TBitmap redOnly(2, 1);
  redOnly.Canvas().Brush().SetColor(clRed);
  redOnly.Canvas().FillRect(TRect{0, 0, 2, 1});
  BitBlt(&a.DC(), 0, 0, 2, 1, &redOnly.DC(), 0, 0, SRCAND);
  EXPECT_EQ(Row(a, 0), "r#");
  BitBlt(&a.DC(), 0, 0, 1, 1, &src.DC(), 1, 0, SRCPAINT);
  EXPECT_EQ(a.Canvas().Pixels(0, 0), clFuchsia);
  PatBlt(&a.DC(), 1, 0, 1, 1, WHITENESS);
  EXPECT_EQ(Row(a, 0).substr(1), ".");
  // Shrinking: white wins with WHITEONBLACK, black with BLACKONWHITE.
  TBitmap stripes(4, 1);
  stripes.Canvas().SetPixels(0, 0, clBlack);
  stripes.Canvas().SetPixels(2, 0, clBlack);
  TBitmap small(2, 1);
  SetStretchBltMode(&small.DC(), WHITEONBLACK);
  StretchBlt(&small.DC(), 0, 0, 2, 1, &stripes.DC(), 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Row(small, 0), "..");
  SetStretchBltMode(&small.DC(), BLACKONWHITE);
  StretchBlt(&small.DC(), 0, 0, 2, 1, &stripes.DC(), 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(Row(small, 0), "##");
  // A source that is not a bitmap's context draws nothing.
  EXPECT_FALSE(BitBlt(&small.DC(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(Blits, MonochromeRules) {
  TBitmap picture(3, 1);
  picture.Canvas().SetPixels(0, 0, clRed);
  picture.Canvas().SetPixels(1, 0, clBlue);
  picture.Canvas().SetPixels(2, 0, clRed);
  // Colour to monochrome: the source's background colour becomes white, all else black.
  TBitmap mask(3, 1);
  mask.SetMonochrome(true);
  SetBkColor(&picture.DC(), clRed);
  BitBlt(&mask.DC(), 0, 0, 3, 1, &picture.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Row(mask, 0), ".#.");
  // Monochrome to colour: black in the destination's text colour, white in its background colour.
  TBitmap target(3, 1);
  SetTextColor(&target.DC(), clLime);
  SetBkColor(&target.DC(), clBlue);
  BitBlt(&target.DC(), 0, 0, 3, 1, &mask.DC(), 0, 0, SRCCOPY);
  EXPECT_EQ(Row(target, 0), "bgb");
  // SetPixelFormat(pf1bit) makes each pixel the nearer of black and white.
  TBitmap grey(2, 1);
  grey.Canvas().SetPixels(0, 0, RGB(200, 200, 200));
  grey.Canvas().SetPixels(1, 0, RGB(50, 50, 50));
  grey.SetPixelFormat(pf1bit);
  EXPECT_EQ(Row(grey, 0), ".#");
}

TEST(Bits, HeadersAndRows) {
  TBitmap b(3, 2);
  b.Canvas().SetPixels(0, 0, clRed);
  b.SetPixelFormat(pf4bit);
  BITMAPINFOHEADER header;
  header.biBitCount = 4;
  TColorTable colors;
  ASSERT_EQ(GetDIBits(nullptr, b, 0, 2, nullptr, header, colors), 2);
  EXPECT_EQ(colors.size(), 16u);
  EXPECT_EQ(header.biSizeImage, 8u);
  std::vector<uint8_t> bits(header.biSizeImage);
  ASSERT_EQ(GetDIBits(nullptr, b, 0, 2, bits.data(), header, colors), 2);
  auto copy = CreateDIBitmap(nullptr, header, bits.data(), bits.size(), colors);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(copy->Canvas().Pixels(2, 1), clWhite);
  // Too few bytes for the rows the header describes: no bitmap.
  EXPECT_FALSE(CreateDIBitmap(nullptr, header, bits.data(), 4, colors));
  EXPECT_EQ(DibRowBytes(24, 3), 12);
  EXPECT_EQ(DibRowBytes(1, 33), 8);
}

TEST(Regions, CombineContainAndShapes) {
  TRegion a(TRect{0, 0, 10, 10}), b(TRect{5, 5, 15, 15});
  TRegion both = TRegion::Combine(a, b, RGN_OR);
  EXPECT_TRUE(both.Contains(12, 12));
  EXPECT_TRUE(both.Contains(2, 2));
  EXPECT_FALSE(both.Contains(12, 2));
  EXPECT_EQ(both.Bounds(), (TRect{0, 0, 15, 15}));
  TRegion inter = TRegion::Combine(a, b, RGN_AND);
  EXPECT_EQ(inter, TRegion(TRect{5, 5, 10, 10}));
  TRegion diff = TRegion::Combine(a, b, RGN_DIFF);
  EXPECT_FALSE(diff.Contains(7, 7));
  EXPECT_TRUE(diff.Contains(7, 2));
  EXPECT_TRUE(TRegion::Combine(both, TRegion::Combine(a, b, RGN_XOR), RGN_DIFF) == inter);
  // Right and bottom edges are outside.
  EXPECT_FALSE(a.Contains(10, 3));
  EXPECT_FALSE(a.Contains(3, 10));

  // Rectangles side by side make one band; a scaled and moved rectangle.
  TRegion joined = TRegion::FromRects({TRect{0, 0, 2, 1}, TRect{2, 0, 4, 1}, TRect{0, 1, 4, 2}});
  EXPECT_EQ(joined.Rects().size(), 1u);
  EXPECT_EQ(TRegion::FromRects({TRect{1, 1, 2, 2}}, 3, 2, 10, 20), TRegion(TRect{13, 22, 16, 24}));

  TRegion ellipse = TRegion::Ellipse(TRect{0, 0, 20, 10});
  EXPECT_TRUE(ellipse.Contains(10, 5));
  EXPECT_FALSE(ellipse.Contains(1, 1));
  EXPECT_FALSE(ellipse.Contains(19, 9));

  // A five-pointed star: its centre is inside by the winding rule, outside by the alternate rule.
  const TPoint star[5] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  EXPECT_TRUE(TRegion::Polygon(star, 5, true).Contains(50, 50));
  EXPECT_FALSE(TRegion::Polygon(star, 5, false).Contains(50, 50));
  EXPECT_TRUE(TRegion::Polygon(star, 5, false).Contains(50, 10));
  // Huge coordinates make no region of billions of rows.
  const TPoint wide[3] = {{0, -2000000000}, {10, 2000000000}, {-10, 2000000000}};
  EXPECT_FALSE(TRegion::Polygon(wide, 3, true).Empty());
}
