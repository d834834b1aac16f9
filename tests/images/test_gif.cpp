// GIF decoding, composing and animation on pictures the tests write themselves: every table size,
// interlacing, transparency, each disposal, loop counts on an injected clock, and broken files.
#include <gtest/gtest.h>

#include <random>

#include "GifWriter.h"
#include "images/GifImages.h"
#include "platform/Bitmaps.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"

using gifwriter::Frame;
using gifwriter::Picture;

namespace {

std::vector<uint8_t> RandomPixels(int count, int colors, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(static_cast<size_t>(count));
  for (auto& p : out) p = static_cast<uint8_t>(rng() % static_cast<unsigned>(colors));
  return out;
}

std::vector<uint32_t> Palette(int bits) {
  std::vector<uint32_t> c;
  for (int i = 0; i < (1 << bits); ++i) c.push_back((0x010203u * static_cast<uint32_t>(i) + 0x100000u) & 0xFFFFFFu);
  return c;
}

Frame MakeFrame(int w, int h, std::vector<uint8_t> pixels) {
  Frame f;
  f.Width = w;
  f.Height = h;
  f.Pixels = std::move(pixels);
  return f;
}

std::unique_ptr<TGIFImage> Load(const std::string& bytes, TGifError* error = nullptr, bool* nonAnimated = nullptr) {
  auto gif = std::make_unique<TGIFImage>();
  bool na = false;
  TGifError e = gif->Load(bytes, na);
  if (error) *error = e;
  if (nonAnimated) *nonAnimated = na;
  return e == TGifError::None ? std::move(gif) : nullptr;
}

uint32_t CompositeAt(const TGIFImage& g, int x, int y) { return g.Composite()[static_cast<size_t>(y) * g.Width() + x]; }
bool CompositeClear(const TGIFImage& g, int x, int y) {
  return g.CompositeMask()[static_cast<size_t>(y) * g.Width() + x] == 0xFF;
}

// A raw image block: the code-size byte and the codes in sub-blocks.
std::string Raw(int minSize, const std::vector<std::pair<int, int>>& codes, int subBlock = 255) {
  return std::string(1, static_cast<char>(minSize)) + gifwriter::SubBlocks(gifwriter::PackCodes(codes), subBlock);
}

}  // namespace

// Every table size from 1 to 8 bits, plain and interlaced, in 1-byte and 255-byte sub-blocks, at
// heights that exercise each interlace pass being empty or not.
TEST(GifDecode, EveryDepthInterlacingAndSubBlockSize) {
  for (int bits = 1; bits <= 8; ++bits)
    for (int height : {1, 2, 3, 5, 8, 9, 17})
      for (bool interlaced : {false, true})
        for (int subBlock : {1, 255}) {
          SCOPED_TRACE(testing::Message() << "bits " << bits << " height " << height << " interlaced "
                                          << interlaced << " sub-block " << subBlock);
          const int width = 13;
          Picture p;
          p.Width = width;
          p.Height = height;
          p.GlobalBits = bits;
          p.GlobalColors = Palette(bits);
          Frame f = MakeFrame(width, height, RandomPixels(width * height, 1 << bits, bits * 100 + height));
          f.Interlaced = interlaced;
          f.SubBlock = subBlock;
          p.Frames.push_back(f);
          auto gif = Load(gifwriter::Write(p));
          ASSERT_TRUE(gif);
          ASSERT_EQ(gif->FrameCount(), 1);
          EXPECT_EQ(gif->Frames(1).FPixels, f.Pixels);
          EXPECT_EQ(gif->TableBits(), bits);
          for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
              ASSERT_EQ(CompositeAt(*gif, x, y), p.GlobalColors[f.Pixels[y * width + x]]);
        }
}

// Long runs (a code equal to the next free code), a table that fills up and keeps 12-bit codes
// without a clear code, and a table cleared whenever it is full.
TEST(GifDecode, LzwRunsFullTablesAndClearCodes) {
  std::vector<uint8_t> runs(300 * 40, 3);
  const std::vector<uint8_t>& runsRef = runs;
  for (size_t i = 0; i < runs.size(); i += 97) runs[i] = 1;
  const std::vector<uint8_t> noisy = RandomPixels(256 * 256, 256, 7);
  for (const std::vector<uint8_t>* pixels : {&runsRef, &noisy})
    for (bool clearWhenFull : {true, false}) {
      Picture p;
      p.Width = pixels == &runsRef ? 300 : 256;
      p.Height = static_cast<int>(pixels->size()) / p.Width;
      p.GlobalBits = 8;
      Frame f = MakeFrame(p.Width, p.Height, *pixels);
      f.ClearWhenFull = clearWhenFull;
      p.Frames.push_back(f);
      auto gif = Load(gifwriter::Write(p));
      ASSERT_TRUE(gif);
      EXPECT_EQ(gif->Frames(1).FPixels, *pixels);
    }

  // Hand-made codes, min size 2 (clear 4, end 5): a first pixel, a code equal to the next free
  // code (6 = "1 1"), a clear in the middle, then pixels at the reset width of 3 bits.
  TGifFrameInfo info;
  info.Width = 8;
  info.Height = 1;
  const std::string data = Raw(2, {{4, 3}, {1, 3}, {6, 3}, {4, 3}, {2, 3}, {3, 3}, {6, 3}, {5, 4}});
  std::vector<uint8_t> out(8, 9);
  EXPECT_EQ(DecodeGifImage(reinterpret_cast<const uint8_t*>(data.data()), data.size(), info, out.data(), 8), 7);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 1, 1, 2, 3, 2, 3, 9}));  // the last pixel is never reached
}

// Transparent pixels are left out of the composite and marked in the frame's mask; a truncated
// image keeps its unreached rows opaque.
TEST(GifDecode, TransparencyAndTruncatedData) {
  Picture p;
  p.Width = 10;
  p.Height = 4;
  p.GlobalBits = 2;
  p.GlobalColors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  Frame f = MakeFrame(10, 4, RandomPixels(40, 4, 3));
  f.Control = true;
  f.Transparent = true;
  f.TransparentIndex = 2;
  p.Frames.push_back(f);
  auto gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  const TgfFrame& fr = gif->Frames(1);
  EXPECT_TRUE(gif->AnyTransparent());
  EXPECT_EQ(fr.FTransparentColor, (std::array<uint8_t, 3>{0, 0xFF, 0}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool clear = f.Pixels[y * 10 + x] == 2;
      EXPECT_EQ(fr.IsTransparentAt(x, y), clear);
      EXPECT_EQ(CompositeClear(*gif, x, y), clear);
      EXPECT_EQ(CompositeAt(*gif, x, y), clear ? 0u : p.GlobalColors[f.Pixels[y * 10 + x]]);
    }

  // Codes for 10 pixels of index 2 and then nothing: rows 1 to 3 are never reached.
  p.Frames[0].RawData = Raw(2, {{4, 3}, {2, 3}, {6, 3}, {7, 3}, {8, 4}});
  gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  for (int x = 0; x < 10; ++x) {
    EXPECT_TRUE(gif->Frames(1).IsTransparentAt(x, 0)) << x;
    EXPECT_FALSE(gif->Frames(1).IsTransparentAt(x, 2)) << x;
  }
}

// The block scan: extensions apply to the next image only, disposal codes, loop counts, widening
// of the logical size, zero bytes behind an image and frames without a control extension.
TEST(GifScan, ExtensionsAndFrames) {
  Picture p;
  p.Width = 4;
  p.Height = 4;
  p.GlobalBits = 1;
  p.LoopCount = 0;
  for (int disposal : {0, 1, 2, 3, 4, 5, 6, 7}) {
    Frame f = MakeFrame(2, 2, {0, 1, 1, 0});
    f.Control = true;
    f.Disposal = disposal;
    f.Delay = disposal + 1;
    f.Comment = "c" + std::to_string(disposal);
    p.Frames.push_back(f);
  }
  Frame wide = MakeFrame(3, 2, {1, 1, 1, 0, 0, 0});
  wide.Left = 5;
  wide.Top = 6;
  p.Frames.push_back(wide);
  const std::string bytes = gifwriter::Write(p);
  TGifScan scan;
  ASSERT_EQ(ScanGif(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), true, scan), TGifError::None);
  ASSERT_EQ(scan.Frames.size(), 9u);
  EXPECT_EQ(scan.LoopCount, 0);
  const int expected[] = {0, 1, 2, 3, 2, 2, 2, 2};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(scan.Frames[i].Disposal, expected[i]) << i;
    EXPECT_EQ(scan.Frames[i].Delay, (i + 1) * 10);
    EXPECT_EQ(scan.Frames[i].Comment, "c" + std::to_string(i));
  }
  EXPECT_EQ(scan.Frames[8].Delay, 0);
  EXPECT_EQ(scan.Frames[8].Disposal, 0);
  EXPECT_FALSE(scan.Frames[8].Transparent);
  EXPECT_EQ(scan.Width, 8);
  EXPECT_EQ(scan.Height, 8);

  // Without a looping block the picture plays once.
  p.LoopCount = -1;
  auto gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->LoopCount(), 1);
  EXPECT_EQ(gif->Width(), 8);
  EXPECT_EQ(gif->Height(), 8);

  // Zero bytes behind the first image: the headers scan counts both frames, the decoding pass
  // stops at them.
  Picture two;
  two.Width = two.Height = 2;
  two.GlobalBits = 1;
  two.Frames = {MakeFrame(2, 2, {0, 1, 1, 0}), MakeFrame(2, 2, {1, 1, 1, 1})};
  std::string padded = gifwriter::Write(two);
  const std::string one = gifwriter::Write(Picture{2, 2, 1, {}, -1, {two.Frames[0]}, false});
  padded.insert(one.size(), std::string(3, '\0'));
  bool nonAnimated = true;
  gif = Load(padded, nullptr, &nonAnimated);
  ASSERT_TRUE(gif);
  EXPECT_FALSE(nonAnimated);
  EXPECT_EQ(gif->FrameCount(), 1);
}

// Failures have names: no GIF, no image, a size beyond the budget, corrupt LZW data; and any cut
// of a good file loads or fails without reading past its end.
TEST(GifScan, BrokenPictures) {
  TGifError error = TGifError::None;
  EXPECT_FALSE(Load("GIF", &error));
  EXPECT_EQ(error, TGifError::NotGif);
  EXPECT_FALSE(Load("PNG89a0000000", &error));
  EXPECT_EQ(error, TGifError::NotGif);

  Picture p;
  p.Width = p.Height = 4;
  p.GlobalBits = 2;
  bool nonAnimated = false;
  EXPECT_FALSE(Load(gifwriter::Write(p), &error, &nonAnimated));
  EXPECT_EQ(error, TGifError::NoFrames);
  EXPECT_TRUE(nonAnimated);

  // A 65535 x 65535 frame in a few bytes of header, and frames whose summed area is too large.
  Frame huge = MakeFrame(65535, 65535, {});
  huge.RawData = Raw(2, {{4, 3}, {5, 3}});
  p.Frames = {MakeFrame(1, 1, {0}), huge, huge};
  auto gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->FrameCount(), 1);  // the huge frames are not added
  EXPECT_EQ(gif->Width(), 4);
  p.Width = p.Height = 65535;
  p.Frames = {MakeFrame(1, 1, {0})};
  EXPECT_FALSE(Load(gifwriter::Write(p), &error));
  EXPECT_EQ(error, TGifError::TooLarge);

  // A minimum code size of 12, and a cycle in the prefix links (codes after a clear that name
  // entries not made yet).
  p.Width = p.Height = 4;
  Frame bad = MakeFrame(4, 4, {});
  bad.RawData = Raw(12, {{4096, 13}});
  p.Frames = {bad};
  EXPECT_FALSE(Load(gifwriter::Write(p), &error));
  EXPECT_EQ(error, TGifError::CorruptImage);
  p.Frames[0].RawData = Raw(2, {{4, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}});
  EXPECT_FALSE(Load(gifwriter::Write(p), &error));
  EXPECT_EQ(error, TGifError::CorruptImage);
  EXPECT_EQ(std::string(CorruptGifMessage), "Corrupt GIF Image");
  EXPECT_FALSE(LoadGifFromStream(nonAnimated, gifwriter::Write(p)));

  // Frames of width or height 0 have no pixels and are drawn as nothing.
  Frame empty = MakeFrame(0, 3, {});
  empty.RawData = Raw(2, {{4, 3}, {1, 3}, {5, 3}});
  p.Frames = {empty, MakeFrame(4, 0, {})};
  p.Frames[1].RawData = empty.RawData;
  gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->FrameCount(), 2);
  EXPECT_TRUE(gif->Frames(1).FPixels.empty());

  // Every cut of an animated, transparent, interlaced file.
  Picture good;
  good.Width = 9;
  good.Height = 7;
  good.GlobalBits = 3;
  good.LoopCount = 2;
  Frame a = MakeFrame(9, 7, RandomPixels(63, 8, 1));
  a.Control = a.Transparent = a.Interlaced = true;
  a.Comment = "x";
  Frame b = MakeFrame(4, 3, RandomPixels(12, 4, 2));
  b.LocalBits = 2;
  b.Left = 2;
  b.Top = 3;
  good.Frames = {a, b};
  const std::string bytes = gifwriter::Write(good);
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    TGIFImage g;
    (void)g.Load(cut.data(), cut.size(), nonAnimated);
  }
}

// Frames composed one after the other with each disposal; SetFrameIndex wraps at both ends.
TEST(GifAnimation, DisposalsCompose) {
  Picture p;
  p.Width = 4;
  p.Height = 1;
  p.GlobalBits = 2;
  p.GlobalColors = {0x000000, 0x111111, 0x222222, 0x333333};
  auto frame = [](int left, int width, uint8_t index, int disposal) {
    Frame f = MakeFrame(width, 1, std::vector<uint8_t>(static_cast<size_t>(width), index));
    f.Left = left;
    f.Control = true;
    f.Disposal = disposal;
    f.Transparent = true;
    f.TransparentIndex = 0;
    return f;
  };
  // 1: the whole row in colour 1, kept; 2: pixel 1 in colour 2, restored after (disposal 3);
  // 3: pixel 2 in colour 3, cleared after (disposal 2); 4: pixel 3 transparent, nothing drawn.
  p.Frames = {frame(0, 4, 1, 1), frame(1, 1, 2, 3), frame(2, 1, 3, 2), frame(3, 1, 0, 0)};
  auto gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  auto row = [&] {
    std::string s;
    for (int x = 0; x < 4; ++x) s += CompositeClear(*gif, x, 0) ? '.' : static_cast<char>('0' + (CompositeAt(*gif, x, 0) & 0xF));
    return s;
  };
  EXPECT_EQ(row(), "1111");
  gif->SetFrameIndex(2);
  EXPECT_EQ(row(), "1211");
  gif->SetFrameIndex(3);
  EXPECT_EQ(row(), "1131");  // frame 2's area was put back before frame 3
  gif->SetFrameIndex(4);
  EXPECT_EQ(row(), "11.1");  // frame 3's area became transparent
  ASSERT_NE(gif->CompositeBitmap(), nullptr);
  EXPECT_EQ(gif->CompositeBitmap()->Canvas().Pixels(3, 0), RGB(0x11, 0x11, 0x11));
  EXPECT_EQ(gif->CompositeMaskBitmap()->Canvas().Pixels(2, 0), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(gif->CompositeMaskBitmap()->Canvas().Pixels(1, 0), RGB(0, 0, 0));
  gif->SetFrameIndex(5);     // past the last: frame 1
  EXPECT_EQ(gif->CurrentFrame(), 1);
  EXPECT_EQ(row(), "1111");
  gif->SetFrameIndex(0);     // below 1: the last frame
  EXPECT_EQ(gif->CurrentFrame(), 4);

  // A copy starts afresh at frame 1 on its own surfaces.
  auto copy = TGIFImage::CloneGif(*gif);
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_EQ(copy->CurrentFrame(), 1);
  EXPECT_EQ(CompositeAt(*copy, 2, 0), 0x111111u);
  EXPECT_EQ(copy->FrameCount(), 4);
}

// The animation on a 50 ms timer with an injected clock: delays, the skipped first step, loop
// counts, and a copy that advances at its first due step.
TEST(GifAnimation, StepsWithInjectedClock) {
  uint32_t now = 1000;
  SetTickCountSource([&] { return now; });
  struct RealClockAfter {
    ~RealClockAfter() { SetTickCountSource({}); }
  } realClockAfter;
  auto make = [&](std::vector<int> delays, int loops) {
    Picture p;
    p.Width = p.Height = 1;
    p.GlobalBits = 2;
    p.LoopCount = loops;
    for (size_t i = 0; i < delays.size(); ++i) {
      Frame f = MakeFrame(1, 1, {static_cast<uint8_t>(i)});
      f.Control = true;
      f.Delay = delays[i];
      p.Frames.push_back(f);
    }
    auto gif = Load(gifwriter::Write(p));
        return gif;
  };
  auto play = [&](TGIFImage& gif, int ticks) {
    std::string shown;
    for (int i = 0; i < ticks; ++i) {
      now += 50;
      gif.StepAnimation();
      shown += static_cast<char>('0' + gif.CurrentFrame());
    }
    return shown;
  };

  // Delays 0, 10 and 20 ms: every tick is due; the first due step only clears the skip flag;
  // without a looping block the picture stops on its last frame.
  auto gif = make({0, 1, 2}, -1);
  gif->SetAnimating(true);
  EXPECT_EQ(gif->Interval(), 1);
  EXPECT_EQ(play(*gif, 6), "123333");
  EXPECT_FALSE(gif->Animating());

  // A loop count of 3 plays three times; 0 plays for ever.
  gif = make({0, 0}, 3);
  gif->SetAnimating(true);
  EXPECT_EQ(play(*gif, 9), "121212222");  // three plays of 1 2
  gif = make({0, 0}, 0);
  gif->SetAnimating(true);
  EXPECT_EQ(play(*gif, 9), "121212121");

  // A 120 ms delay waits three ticks; a copy advances at its first due step.
  gif = make({12, 12}, 0);
  gif->SetAnimating(true);
  EXPECT_EQ(play(*gif, 6), "111112");
  auto copy = TGIFImage::CloneGif(*gif);
  copy->SetAnimating(true);
  EXPECT_EQ(play(*copy, 3), "112");

  // A stopped or still picture does not step.
  gif->SetAnimating(false);
  EXPECT_FALSE(gif->StepAnimation());
}

// Frame 1 as plain bitmaps: the bitmap black where transparent, the mask white there, and the
// still bitmap flattened onto the transparent colour.
TEST(GifImage, FirstFrameBitmaps) {
  Picture p;
  p.Width = 3;
  p.Height = 1;
  p.GlobalBits = 2;
  p.GlobalColors = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  Frame f = MakeFrame(3, 1, {1, 2, 3});
  f.Control = true;
  f.Transparent = true;
  f.TransparentIndex = 2;
  p.Frames = {f};
  auto gif = Load(gifwriter::Write(p));
  ASSERT_TRUE(gif);
  TBitmap* bitmap = gif->FirstFrameBitmap();
  TBitmap* mask = gif->FirstFrameMask();
  TBitmap* still = gif->StillBitmap();
  ASSERT_TRUE(bitmap && mask && still);
  EXPECT_EQ(bitmap->Canvas().Pixels(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(bitmap->Canvas().Pixels(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(mask->Canvas().Pixels(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(mask->Canvas().Pixels(1, 0), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(still->Canvas().Pixels(1, 0), RGB(0, 0xFF, 0));
  EXPECT_EQ(still->Canvas().Pixels(2, 0), RGB(0, 0, 0xFF));
  EXPECT_EQ(gif->StillBitmap(), still);

  // No transparency anywhere: no mask; transparency only in a later frame: an empty one.
  p.Frames[0].Transparent = false;
  gif = Load(gifwriter::Write(p));
  EXPECT_EQ(gif->FirstFrameMask(), nullptr);
  p.Frames.push_back(f);
  gif = Load(gifwriter::Write(p));
  ASSERT_NE(gif->FirstFrameMask(), nullptr);
  EXPECT_TRUE(gif->FirstFrameMask()->Empty());
}

// Drawing: transparent pixels show the canvas, opaque ones the frame, stretched; the draw buffer
// covers only the clipped part of an enormous destination and follows a clip that grows.
TEST(GifImage, DrawGifOverCanvas) {
  Picture p;
  p.Width = 2;
  p.Height = 1;
  p.GlobalBits = 1;
  p.GlobalColors = {0x000000, 0xFF0000};
  Frame a = MakeFrame(2, 1, {1, 0});
  a.Control = a.Transparent = true;
  a.TransparentIndex = 0;
  Frame b = a;
  b.Pixels = {0, 1};
  for (int disposal : {1, 2}) {
    a.Disposal = b.Disposal = disposal;
    p.Frames = {a, b};
    auto gif = Load(gifwriter::Write(p));
    ASSERT_TRUE(gif);
    gif->SetVisible(true);
    TBitmap canvas(8, 4);
    canvas.Canvas().Brush().SetColor(RGB(0, 0, 0xFF));
    canvas.Canvas().FillRect(TRect{0, 0, 8, 4});
    gif->DrawGif(canvas.Canvas(), 0, 0, 8, 4);  // each pixel 4 x 4
    EXPECT_EQ(canvas.Canvas().Pixels(1, 1), RGB(0xFF, 0, 0)) << disposal;
    EXPECT_EQ(canvas.Canvas().Pixels(6, 2), RGB(0, 0, 0xFF)) << disposal;
    gif->SetFrameIndex(2);
    canvas.Canvas().FillRect(TRect{0, 0, 8, 4});
    gif->DrawGif(canvas.Canvas(), 0, 0, 8, 4);
    // Frame 1 stays under frame 2 with disposal 1, and is cleared with disposal 2.
    EXPECT_EQ(canvas.Canvas().Pixels(1, 1), disposal == 1 ? RGB(0xFF, 0, 0) : RGB(0, 0, 0xFF)) << disposal;
    EXPECT_EQ(canvas.Canvas().Pixels(6, 2), RGB(0xFF, 0, 0)) << disposal;
    EXPECT_EQ(gif->DrawRect().Right, 8);
  }

  // An enormous destination through a small clip, then a larger clip.
  a.Disposal = b.Disposal = 0;
  p.Frames = {a, b};
  auto gif = Load(gifwriter::Write(p));
  gif->SetVisible(true);
  TBitmap canvas(64, 64);
  canvas.Canvas().Brush().SetColor(RGB(0, 0x80, 0));
  canvas.Canvas().FillRect(TRect{0, 0, 64, 64});
  HDC dc = canvas.Canvas().Handle();
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, 16, 16);
  gif->DrawGif(canvas.Canvas(), 0, 0, 2000000, 1000000);
  RestoreDC(dc, saved);
  EXPECT_EQ(canvas.Canvas().Pixels(5, 5), RGB(0xFF, 0, 0));
  EXPECT_EQ(canvas.Canvas().Pixels(20, 5), RGB(0, 0x80, 0));  // outside the clip
  gif->DrawGif(canvas.Canvas(), 0, 0, 64, 64);
  EXPECT_EQ(canvas.Canvas().Pixels(10, 10), RGB(0xFF, 0, 0));
  EXPECT_EQ(canvas.Canvas().Pixels(40, 10), RGB(0, 0x80, 0));  // transparent half shows the canvas
}
