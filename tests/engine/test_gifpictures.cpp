// GIF pictures in the document root: one-frame pictures cached as plain bitmaps with their masks,
// animated ones kept whole, broken ones read as nothing; the animation stepped by the root's timer.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ParserTestSupport.h"
#include "TestHost.h"
#include "engine/ImageObjects.h"
#include "engine/PictureReading.h"
#include "images/GifWriter.h"
#include "platform/Timer.h"

namespace {

using gifwriter::Frame;
using gifwriter::Picture;

// Frames 2 x 1 in red and transparent, then the same swapped.
std::string TwoColourGif(int frames, int delay = 0) {
  Picture p;
  p.Width = 2;
  p.Height = 1;
  p.GlobalBits = 1;
  p.GlobalColors = {0x000000, 0xFF0000};
  p.LoopCount = 0;
  for (int i = 0; i < frames; ++i) {
    Frame f;
    f.Width = 2;
    f.Height = 1;
    f.Pixels = i % 2 ? std::vector<uint8_t>{0, 1} : std::vector<uint8_t>{1, 0};
    f.Control = f.Transparent = true;
    f.Delay = delay;
    p.Frames.push_back(f);
  }
  return gifwriter::Write(p);
}

// An image whose minimum code size (12) does not fit the decoder's tables.
std::string CorruptGif() {
  Picture p;
  p.Width = p.Height = 2;
  p.GlobalBits = 1;
  Frame f;
  f.Width = f.Height = 2;
  f.RawData = "\x0C" + gifwriter::SubBlocks(gifwriter::PackCodes({{4096, 13}, {4097, 13}}), 255);
  p.Frames.push_back(f);
  return gifwriter::Write(p);
}

}  // namespace

TEST(GifPictures, LoadedThroughTheImageCache) {
  HostedRoot root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  const std::string still = TwoColourGif(1), animated = TwoColourGif(3), corrupt = CorruptGif();
  root.Recorder.OnImageRequest = [&](const std::string& src, const std::string*& stream) {
    stream = src == "still.gif" ? &still : src == "anim.gif" ? &animated : &corrupt;
  };

  // One frame: a plain bitmap, black where transparent, with its mask; found again in the cache.
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false, delayed = false;
  TObject* picture = root.LoadImage("still.gif", transp, mask, fromCache, delayed);
  auto* bitmap = dynamic_cast<TBitmap*>(picture);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(transp, TGif);
  EXPECT_EQ(bitmap->Canvas().Pixels(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(bitmap->Canvas().Pixels(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(mask->Canvas().Pixels(1, 0), RGB(0xFF, 0xFF, 0xFF));
  transp = NotTransp;
  EXPECT_EQ(root.LoadImage("STILL.GIF ", transp, mask, fromCache, delayed), picture);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(transp, TGif);

  // Several frames: the GIF picture itself, without a mask.
  auto* gif = dynamic_cast<TGIFImage*>(root.LoadImage("anim.gif", transp, mask, fromCache, delayed));
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->FrameCount(), 3);
  EXPECT_EQ(mask, nullptr);

  // A corrupt GIF is no picture: the document shows it as broken.
  EXPECT_EQ(root.LoadImage("corrupt.gif", transp, mask, fromCache, delayed), nullptr);
}

TEST(GifPictures, ReadFromFiles) {
  const std::string folder = (std::filesystem::temp_directory_path() /
                              ("vandrel-gif-" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "a.gif", std::ios::binary) << TwoColourGif(2);
  std::ofstream(folder + "bad.gif", std::ios::binary) << CorruptGif();
  HostedRoot root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false, delayed = false;
  EXPECT_NE(dynamic_cast<TGIFImage*>(root.LoadImage(folder + "a.gif", transp, mask, fromCache, delayed)), nullptr);
  EXPECT_EQ(root.LoadImage(folder + "bad.gif", transp, mask, fromCache, delayed), nullptr);
  // A picture page or a background reads the still first frame, flattened onto its transparent colour.
  std::unique_ptr<TBitmap> first = ReadScreenImageFile(folder + "a.gif");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Canvas().Pixels(0, 0), RGB(0xFF, 0, 0));
  EXPECT_EQ(first->Canvas().Pixels(1, 0), RGB(0, 0, 0));  // the transparent index's colour
  EXPECT_EQ(ReadScreenImageFile(folder + "bad.gif"), nullptr);
  std::filesystem::remove_all(folder);
}

// The root's timer steps only pictures drawn in the latest paint, and asks the viewer to repaint
// where a picture that changed was drawn; a layout restarts every animation at frame 1.
TEST(GifPictures, AnimatedByTheDocumentTimer) {
  HostedRoot root;
  TBitmap surface(10, 10);
  int maxWidth = 0, curs = 0;
  root.LayOutAll(surface.Canvas(), 0, 100, 100, maxWidth, curs);
  TGIFImage gif;
  bool nonAnimated = true;
  ASSERT_EQ(gif.Load(TwoColourGif(3), nonAnimated), TGifError::None);
  uint32_t now = 0;
  SetTickCountSource([&] { return now; });
  struct RealClockAfter {
    ~RealClockAfter() { SetTickCountSource({}); }
  } realClockAfter;
  root.AnimatedGifs.Add(&gif);
  root.LayOutAll(surface.Canvas(), 0, 100, 100, maxWidth, curs);
  ASSERT_TRUE(gif.Animating());
  EXPECT_TRUE(root.AnimationTimer->Enabled());

  auto tick = [&] {
    now += 50;
    root.AnimationTick(root.AnimationTimer.get());
  };
  tick();
  tick();
  EXPECT_EQ(gif.CurrentFrame(), 1);  // not drawn: not stepped
  gif.SetDrawn(true);
  gif.SetDrawRect(3, 4, 20, 10);
  const int before = root.Recorder.Invalidations;
  tick();  // the first due step after loading shows nothing new
  tick();
  EXPECT_EQ(gif.CurrentFrame(), 2);
  EXPECT_EQ(root.Recorder.Invalidations, before + 1);
  root.PaintAll(surface.Canvas(), TRect{0, 0, 10, 10}, 6000, 0, 0, 0, 0);
  EXPECT_FALSE(gif.Drawn());  // cleared before each paint

  root.LayOutAll(surface.Canvas(), 0, 100, 100, maxWidth, curs);
  EXPECT_EQ(gif.CurrentFrame(), 1);
  root.AnimatedGifs.Clear();
}

// In a document: an animated GIF shows its composed frames, transparent where they are, and the
// next frame after the timer's steps; a corrupt GIF is the broken picture.
TEST(GifPictures, AnimatedAndBrokenInADocument) {
  const std::string folder = (std::filesystem::temp_directory_path() /
                              ("vandrel-gifdoc-" + std::to_string(::getpid()))).string() + "/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "anim.gif", std::ios::binary) << TwoColourGif(2);
  std::ofstream(folder + "bad.gif", std::ios::binary) << CorruptGif();
  uint32_t now = 0;
  SetTickCountSource([&] { return now; });
  struct RealClockAfter {
    ~RealClockAfter() { SetTickCountSource({}); }
  } realClockAfter;

  Doc d;
  d.Viewer.Folder = folder;
  d.Root->ShowImages = true;
  TStringBitmapList cache;
  d.Root->BitmapList = &cache;
  d.Parse("<img src=anim.gif width=20 height=10><img src=bad.gif>");
  TBitmap page(200, 100);
  auto show = [&] {
    page.Canvas().Brush().SetColor(clWhite);
    page.Canvas().FillRect(TRect{0, 0, 200, 100});
    int maxWidth = 0, curs = 0;
    if (!d.Root->AnimationTimer) d.Root->LayOutAll(page.Canvas(), 0, 200, 100, maxWidth, curs);
    d.Root->PaintAll(page.Canvas(), TRect{0, 0, 200, 100}, 6000, 0, 0, 0, 0);
  };
  show();
  std::vector<TImageObj*> images;
  for (TSection* s : Sections(d))
    for (TFloatingObj* obj : s->Images())
      if (auto* image = dynamic_cast<TImageObj*>(obj)) images.push_back(image);
  ASSERT_EQ(images.size(), 2u);
  auto* gif = dynamic_cast<TGIFImage*>(images[0]->Image);
  ASSERT_NE(gif, nullptr);
  EXPECT_TRUE(images[1]->IsBroken());
  const int x = images[0]->DrawX, y = images[0]->DrawY;
  EXPECT_EQ(page.Canvas().Pixels(x + 5, y + 5), RGB(0xFF, 0, 0));
  EXPECT_EQ(page.Canvas().Pixels(x + 15, y + 5), clWhite);

  for (int i = 0; i < 2; ++i) {  // the first due step after loading shows nothing new
    now += 50;
    d.Root->AnimationTick(d.Root->AnimationTimer.get());
  }
  EXPECT_EQ(gif->CurrentFrame(), 2);
  EXPECT_GT(d.Viewer.Invalidations, 0);
  show();
  EXPECT_EQ(page.Canvas().Pixels(x + 5, y + 5), RGB(0xFF, 0, 0));  // frame 1 stays under frame 2
  EXPECT_EQ(page.Canvas().Pixels(x + 15, y + 5), RGB(0xFF, 0, 0));
  d.Root->ClearDocument();
  d.Root->BitmapList = nullptr;
  std::filesystem::remove_all(folder);
}
