// Tests of images and panels in documents: IMG attributes and style, sizing from the picture and
// WIDTH/HEIGHT, floats with text flowing beside them, the alternative-text box of a missing
// picture, transparent pictures over the page, link borders and panels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "engine/DisplayGlobals.h"
#include "engine/ImageObjects.h"
#include "engine/TextSection.h"
#include "images/GifImages.h"
#include "platform/Graphics.h"

namespace {

// A folder of picture files for one test, removed afterwards.
class PictureFolder {
 public:
  PictureFolder() {
    FPath = (std::filesystem::temp_directory_path() /
             ("vandrel-images-" + std::to_string(::getpid()) + "-" + std::to_string(++FCount)))
                .string();
    std::filesystem::create_directories(FPath);
  }
  ~PictureFolder() { std::filesystem::remove_all(FPath); }
  // A picture of width by height in one colour, with a different bottom-left pixel when asked.
  void Add(const std::string& name, int width, int height, TColor color, TColor corner = clNone) {
    TBitmap b(width, height);
    b.Canvas().Brush().SetColor(color);
    b.Canvas().FillRect(TRect{0, 0, width, height});
    if (corner != clNone) b.Canvas().SetPixels(0, height - 1, corner);
    b.SetPixelFormat(pf24bit);
    std::ofstream(FPath + "/" + name, std::ios::binary) << b.SaveToStream();
  }
  std::string Dir() const { return FPath + "/"; }

 private:
  std::string FPath;
  static inline int FCount = 0;
};

struct ImageDoc : Doc {
  explicit ImageDoc(const PictureFolder& folder) {
    Viewer.Folder = folder.Dir();
    Root->ShowImages = true;
  }
  ImageDoc() { Root->ShowImages = true; }

  // Lays the document out at the width and paints it into Page.
  void Show(int width, int height = 400) {
    Page.SetSize(width, height);
    Page.Canvas().Brush().SetColor(clWhite);
    Page.Canvas().FillRect(TRect{0, 0, width, height});
    int maxWidth = 0, curs = 0;
    Root->LayOutAll(Page.Canvas(), 0, width, height, maxWidth, curs);
    Root->PaintAll(Page.Canvas(), TRect{0, 0, width, height}, 6000, 0, 0, 0, 0);
  }

  std::vector<TImageObj*> Images() const {
    std::vector<TImageObj*> out;
    for (TSection* s : Sections(*this))
      for (TFloatingObj* obj : s->Images())
        if (auto* image = dynamic_cast<TImageObj*>(obj)) out.push_back(image);
    return out;
  }
  TImageObj& Image(size_t i = 0) const { return *Images().at(i); }
  TColor Pixel(int x, int y) { return Page.Canvas().Pixels(x, y); }

  TBitmap Page;
};

bool IsInk(TColor c) { return c != clWhite && c != CLR_INVALID; }

}  // namespace

// The attributes and style of IMG, one case per row.
TEST(ImageAttributes, AttributesAndStyle) {
  struct Case {
    const char* html;
    int align, hspaceLeft, hspaceRight, vspaceTop, vspaceBottom, specWidth, specHeight;
    bool percent;
  } cases[] = {
      {"<img src=a.bmp>", AlignBottom, 0, 0, 0, 0, 0, 0, false},
      {"<img align=left>", AlignLeft, 3, 3, 0, 0, 0, 0, false},
      {"<img align=top>", AlignTop, 0, 0, 0, 0, 0, 0, false},
      {"<img align=absmiddle>", AlignMiddle, 0, 0, 0, 0, 0, 0, false},
      {"<img align=sideways>", AlignBottom, 0, 0, 0, 0, 0, 0, false},
      {"<img hspace=-60 vspace=7>", AlignBottom, 40, 40, 7, 7, 0, 0, false},
      {"<img align=right hspace=0>", AlignRight, 0, 0, 0, 0, 0, 0, false},
      {"<img width=50% height=0>", AlignBottom, 0, 0, 0, 0, 50, 1, true},
      {"<img width=150% height=30>", AlignBottom, 0, 0, 0, 0, 0, 30, false},
      {"<img width=99999999>", AlignBottom, 0, 0, 0, 0, 1000000, 0, false},
      // Float wins over vertical-align, and both over ALIGN; margins replace the spacing.
      {"<img align=left style=\"vertical-align:top;float:right\">", AlignRight, 3, 3, 0, 0, 0, 0, false},
      {"<img style=\"vertical-align:middle\">", AlignMiddle, 0, 0, 0, 0, 0, 0, false},
      {"<img style=\"margin-left:5px;margin-top:2px;width:40px;height:auto\" height=9 width=10%>", AlignBottom, 5, 0,
       2, 0, 40, 0, false},
  };
  for (const Case& c : cases) {
    ImageDoc d;
    d.Parse(c.html);
    ASSERT_EQ(d.Images().size(), 1u) << c.html;
    const TImageObj& i = d.Image();
    EXPECT_EQ(i.Align, c.align) << c.html;
    EXPECT_EQ(i.HSpaceLeft, c.hspaceLeft) << c.html;
    EXPECT_EQ(i.HSpaceRight, c.hspaceRight) << c.html;
    EXPECT_EQ(i.VSpaceTop, c.vspaceTop) << c.html;
    EXPECT_EQ(i.VSpaceBottom, c.vspaceBottom) << c.html;
    EXPECT_EQ(i.SpecWidth, c.specWidth) << c.html;
    EXPECT_EQ(i.SpecHeight, c.specHeight) << c.html;
    EXPECT_EQ(i.PercentWidth, c.percent) << c.html;
  }
  ImageDoc d;
  d.Parse("<img src=a.gif alt=\"A cat\" border=0 usemap=\"#Map1\" ismap transp active id=pic>");
  const TImageObj& i = d.Image();
  EXPECT_EQ(i.Source, "a.gif");
  EXPECT_EQ(i.AltText, "A cat");
  EXPECT_TRUE(i.NoBorder && i.IsMap && i.UseMap && i.ActiveOnHover);
  EXPECT_EQ(i.UseMapKey, "MAP1");
  EXPECT_EQ(i.Transparency, LLCorner);
  EXPECT_EQ(d.Root->IDNameList->IndexOf("pic") >= 0, true);
}

TEST(ImageSizing, PictureSizeWidthAndHeight) {
  PictureFolder folder;
  folder.Add("tall.bmp", 100, 200, clRed);
  struct Case {
    const char* html;
    int width, height;
  } cases[] = {
      {"<img src=tall.bmp>", 100, 200},
      {"<img src=tall.bmp height=50>", 25, 50},
      {"<img src=tall.bmp width=50>", 50, 100},
      {"<img src=tall.bmp width=30 height=40>", 30, 40},
      {"<img src=tall.bmp width=50%>", 300, 200},
      {"<a href=x.html><img src=tall.bmp height=50></a>", 27, 52},
      {"<a href=x.html><img src=tall.bmp height=50 border=0></a>", 25, 50},
  };
  for (const Case& c : cases) {
    ImageDoc d(folder);
    d.Parse(c.html);
    d.Show(600 + 2 * 10);  // the body's margins leave a 600-pixel line
    EXPECT_EQ(d.Image().DisplayWidth, c.width) << c.html;
    EXPECT_EQ(d.Image().DisplayHeight, c.height) << c.html;
  }
  // A percentage width is not counted in the section's width range.
  ImageDoc d(folder);
  d.Parse("<img src=tall.bmp width=50%>");
  d.Show(620);
  int minWidth = 0, maxWidth = 0;
  Sections(d)[0]->WidthRange(d.Page.Canvas(), minWidth, maxWidth);
  EXPECT_LT(maxWidth, 100);
}

// A picture that cannot be had shows the broken image in a box for the alternative text: the text
// width + 26 pixels wide (at least), 24 high, with the text inside it.
TEST(ImageSizing, AlternativeTextForAMissingPicture) {
  ImageDoc d;
  d.Parse("<img src=missing.bmp alt=\"Lost cat\">");
  d.Show(400);
  TImageObj& image = d.Image();
  EXPECT_TRUE(image.IsBroken());
  EXPECT_FALSE(image.SizeFixed);
  TBitmap measure(1, 1);
  measure.Canvas().Font().SetName("Arial");
  measure.Canvas().Font().SetSize(8);
  EXPECT_EQ(image.DisplayWidth, measure.Canvas().TextWidth("Lost cat") + 26);
  EXPECT_EQ(image.DisplayHeight, 24);
  // The broken picture 4 pixels inside the box, the text from 24 pixels in.
  const int x = image.DrawX, y = image.DrawY;
  EXPECT_EQ(d.Pixel(x + 4 + 3, y + 4 + 2), BrokenImage().Canvas().Pixels(3, 2));
  bool text = false;
  for (int px = x + 24; px < x + image.DisplayWidth - 2; ++px)
    for (int py = y + 4; py < y + 22; ++py) text = text || IsInk(d.Pixel(px, py));
  EXPECT_TRUE(text);
  // The lowered frame lies on the box's own edges: its last column and row, not one past them.
  const int right = x + image.DisplayWidth - 1, bottom = y + image.DisplayHeight - 1;
  EXPECT_EQ(d.Pixel(x, y + 10), ColorToRGB(clBtnShadow));
  EXPECT_EQ(d.Pixel(right, y + 10), clSilver);
  EXPECT_EQ(d.Pixel(x + 10, bottom), clSilver);
  EXPECT_EQ(d.Pixel(right + 1, y + 10), clWhite);
  EXPECT_EQ(d.Pixel(x + 10, bottom + 1), clWhite);

  // Without ALT: the box is 24 by 24; one smaller than that gets no picture drawn inside.
  ImageDoc small;
  small.Parse("<img src=missing.bmp width=10 height=10>");
  small.Show(400);
  EXPECT_EQ(small.Image().DisplayWidth, 10);
  for (int px = small.Image().DrawX + 1; px < small.Image().DrawX + 9; ++px)
    for (int py = small.Image().DrawY + 1; py < small.Image().DrawY + 9; ++py)
      EXPECT_NE(small.Pixel(px, py), BrokenImage().Canvas().Pixels(3, 2));
  // With images switched off the placeholder is measured.
  ImageDoc off;
  off.Root->ShowImages = false;
  off.Parse("<img src=missing.bmp>");
  off.Show(400);
  EXPECT_EQ(off.Image().Image, nullptr);
  EXPECT_EQ(off.Image().DisplayWidth, 24);
}

// Floats stand at the edges of the line; the text flows beside them and below them.
TEST(ImageFloats, LeftAndRightWithTextBeside) {
  PictureFolder folder;
  folder.Add("left.bmp", 60, 50, clRed);
  folder.Add("right.bmp", 40, 30, clBlue);
  ImageDoc d(folder);
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word ";
  d.Parse("<img src=left.bmp align=left><img src=right.bmp style=\"float:right\">" + words);
  d.Show(420);
  TImageObj& left = d.Image(0);
  TImageObj& right = d.Image(1);
  // The body's content runs from 10 to 410; floats keep 3 pixels of spacing.
  EXPECT_EQ(left.DrawX, 10 + 3);
  EXPECT_EQ(d.Pixel(left.DrawX + 30, left.DrawY + 25), clRed);
  EXPECT_EQ(right.DrawX, 410 - 3 - 40);
  EXPECT_EQ(d.Pixel(right.DrawX + 20, right.DrawY + 15), clBlue);
  TSection* s = Sections(d)[0];
  ASSERT_GT(s->Lines.size(), 5u);
  const LineRec& first = s->Lines[0];
  EXPECT_GE(first.PaintX, 10 + 3 + 60 + 3);
  EXPECT_LE(first.LineWidth, 400 - 66 - 46);
  // Below the floats the lines take the whole width again.
  const LineRec& last = s->Lines.back();
  EXPECT_GT(last.PaintTop, left.DrawY + 50);
  EXPECT_EQ(last.PaintX, 10);
  // No text inside the floats.
  for (int y = left.DrawY; y < left.DrawY + 50; ++y)
    for (int x = left.DrawX; x < left.DrawX + 60; ++x) ASSERT_EQ(d.Pixel(x, y), clRed) << x << "," << y;
  for (int y = right.DrawY; y < right.DrawY + 30; ++y)
    for (int x = right.DrawX; x < right.DrawX + 40; ++x) ASSERT_EQ(d.Pixel(x, y), clBlue) << x << "," << y;
}

// TRANSP makes the bottom-left colour transparent: the page shows through there.
TEST(ImageDrawing, TransparentPictureOverTheBackground) {
  PictureFolder folder;
  folder.Add("spot.bmp", 20, 10, clLime, clRed);  // red bottom-left: the transparent colour
  ImageDoc d(folder);
  d.Parse("<body bgcolor=yellow><img src=spot.bmp transp><img src=spot.bmp>");
  d.Root->Background = clYellow;
  d.Show(200);
  d.Page.Canvas().Brush().SetColor(clYellow);
  TImageObj& transparent = d.Image(0);
  TImageObj& opaque = d.Image(1);
  EXPECT_EQ(transparent.Transparency, LLCorner);
  ASSERT_NE(transparent.Mask, nullptr);
  EXPECT_EQ(d.Pixel(transparent.DrawX + 10, transparent.DrawY + 5), clLime);
  EXPECT_NE(d.Pixel(transparent.DrawX, transparent.DrawY + 9), clRed);
  EXPECT_EQ(d.Pixel(opaque.DrawX, opaque.DrawY + 9), clRed);
  // Both images share the cached picture... the second without a mask of its own.
  EXPECT_EQ(opaque.Mask, nullptr);
}

// An image inside a link gets a 1-pixel frame in the link's colour.
TEST(ImageDrawing, LinkBorder) {
  PictureFolder folder;
  folder.Add("dot.bmp", 10, 10, clLime);
  ImageDoc d(folder);
  d.Parse("<a href=x.html><img src=dot.bmp></a>");
  d.Show(200);
  TImageObj& image = d.Image();
  EXPECT_TRUE(image.Bordered);
  const int x = image.DrawX - 1, y = image.DrawY - 1;
  EXPECT_EQ(d.Pixel(x, y), clBlue);
  EXPECT_EQ(d.Pixel(x + 11, y + 11), clBlue);
  EXPECT_EQ(d.Pixel(x + 5, y + 5), clLime);
}

// A panel without a window to live in is only a 30 by 20 box; printed, it is a framed placeholder.
TEST(Panels, SizeWithoutAWindowAndPlaceholder) {
  ImageDoc d;
  d.Parse("<panel name=nav alt=\"Tree\">x<panel width=80 height=40 hspace=99><panel width=99999999>");
  std::vector<TPanelObj*> panels;
  for (TFloatingObj* obj : Sections(d)[0]->Images())
    if (auto* p = dynamic_cast<TPanelObj*>(obj)) panels.push_back(p);
  ASSERT_EQ(panels.size(), 3u);
  EXPECT_EQ(panels[2]->DisplayWidth, 32767);  // document numbers are kept to what a window can be
  EXPECT_EQ(panels[0]->DisplayWidth, 30);
  EXPECT_EQ(panels[0]->DisplayHeight, 20);
  EXPECT_EQ(panels[0]->HSpaceLeft, 3);
  EXPECT_EQ(panels[1]->DisplayWidth, 80);
  EXPECT_EQ(panels[1]->HSpaceLeft, 40);
  EXPECT_EQ(d.Root->PanelList.Count(), 3);
  TBitmap page(100, 60);
  panels[1]->PaintPlaceholder(page.Canvas(), 5, 5);
  EXPECT_EQ(page.Canvas().Pixels(5, 5), clBlack);
  EXPECT_EQ(page.Canvas().Pixels(84, 44), clBlack);
  EXPECT_EQ(page.Canvas().Pixels(10, 10), clWhite);
}

namespace {

std::string PictureData(const std::string& name) {
  const char* root = std::getenv("VANDREL_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/pictures/" + name;
}

}  // namespace

// An animated GIF animates in the document; an ACTIVE one only while the mouse is over it, and one
// of two frames then shows its second frame. A second image of the same picture animates a copy.
TEST(ImageAnimation, AnimatedAndActivePictures) {
  PictureFolder folder;
  std::filesystem::copy_file(PictureData("animated.gif"), folder.Dir() + "anim.gif");
  ImageDoc d(folder);
  TStringBitmapList cache;
  d.Root->BitmapList = &cache;
  d.Parse("<img src=anim.gif><img src=anim.gif><img src=anim.gif active>");
  d.Show(300);
  TImageObj& first = d.Image(0);
  TImageObj& second = d.Image(1);
  TImageObj& active = d.Image(2);
  auto* gif = dynamic_cast<TGIFImage*>(first.Image);
  ASSERT_NE(gif, nullptr);
  EXPECT_EQ(gif->FrameCount(), 2);
  EXPECT_EQ(first.DisplayWidth, gif->Width());
  auto* copy = dynamic_cast<TGIFImage*>(second.Image);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, gif);
  EXPECT_TRUE(copy->IsCopy());
  EXPECT_GE(d.Root->AnimatedGifs.IndexOf(gif), 0);
  EXPECT_GE(d.Root->AnimatedGifs.IndexOf(copy), 0);
  auto* activeGif = dynamic_cast<TGIFImage*>(active.Image);
  ASSERT_NE(activeGif, nullptr);
  EXPECT_LT(d.Root->AnimatedGifs.IndexOf(activeGif), 0);
  EXPECT_TRUE(gif->Drawn());
  active.SetHoverAnimation(true);
  EXPECT_EQ(activeGif->CurrentFrame(), 2);
  active.SetHoverAnimation(false);
  EXPECT_EQ(activeGif->CurrentFrame(), 1);
  EXPECT_FALSE(activeGif->Animating());
  // Each image holds a use of the cached picture while it lives.
  d.Root->ClearDocument();
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 0);
  d.Root->BitmapList = nullptr;
}

// The copy for printing draws the same picture through the device-independent road.
TEST(ImageDrawing, PrintingCopy) {
  PictureFolder folder;
  folder.Add("dot.bmp", 12, 8, clLime);
  ImageDoc d(folder);
  TStringBitmapList cache;
  d.Root->BitmapList = &cache;
  d.Parse("<img src=dot.bmp width=24 height=16><img src=missing.bmp>");
  d.Show(200);
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 1);
  {
    std::unique_ptr<TSectionList> copy = TSectionList::Clone(*d.Root);
    copy->Printing = true;
    EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 2);
    TBitmap page(200, 100);
    int maxWidth = 0, curs = 0;
    copy->LayOutAll(page.Canvas(), 0, 200, 100, maxWidth, curs);
    copy->PaintAll(page.Canvas(), TRect{0, 0, 200, 100}, 6000, 0, 0, 0, 0);
    int lime = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) lime += page.Canvas().Pixels(x, y) == clLime;
    EXPECT_EQ(lime, 24 * 16);
  }
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 1);
  d.Root->ClearDocument();
  d.Root->BitmapList = nullptr;
}

// A picture that the host says comes later shows the placeholder; the image waits in the
// document's list of delayed pictures, and a second image of it is not asked for again.
TEST(ImageLoading, DelayedPictures) {
  ImageDoc d;
  int asked = 0;
  d.Viewer.OnImageRequest = [&](const std::string&, const std::string*& stream) {
    ++asked;
    stream = &PendingImageStream;
  };
  d.Parse("<img src=later.gif alt=Soon><img src=later.gif>");
  d.Show(300);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(d.Image(0).IsPlaceholder());
  EXPECT_TRUE(d.Image(1).IsPlaceholder());
  EXPECT_EQ(d.Root->DelayedImages.Count(), 2);
  EXPECT_EQ(d.Root->DelayedImages.Strings(0), "LATER.GIF");
  // The name is not expanded when the host answers picture requests.
  EXPECT_EQ(d.Image(0).Source, "later.gif");
  EXPECT_GE(d.Image(0).DisplayWidth, 24);
}
