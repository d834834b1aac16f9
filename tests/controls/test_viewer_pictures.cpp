// Pictures and panels as the viewer shows them: a picture file as a picture page, and a PANEL
// element's native panel made through the viewer's panel events and placed where it is painted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/ImageObjects.h"
#include "engine/SectionList.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

namespace {

std::string Picture(int width, int height, TColor color) {
  TBitmap b(width, height);
  b.Canvas().Brush().SetColor(color);
  b.Canvas().FillRect(TRect{0, 0, width, height});
  b.SetPixelFormat(pf24bit);
  return b.SaveToStream();
}

}  // namespace

TEST(ViewerPictures, PictureFileShownAsAPage) {
  viewertest::TempFolder folder;
  const std::string file = folder.Write("red picture.bmp", Picture(50, 30, clRed));
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 300, 200);
  viewer.OpenImageFile(file);
  TBitmap shot(viewer.PaintPanel()->Width(), viewer.PaintPanel()->Height());
  viewer.PaintPanel()->PaintTo(shot);
  // The picture stands at the top left of the page, inside the document margins.
  int red = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) red += shot.Canvas().Pixels(x, y) == clRed;
  EXPECT_EQ(red, 50 * 30);
  EXPECT_EQ(shot.Canvas().Pixels(10 + 25, 5 + 15), clRed);
}

TEST(ViewerPictures, PanelsThroughThePanelEvents) {
  viewertest::TempFolder folder;
  const std::string page = folder.Write("panel.html", "<p>Before <panel name=Tree1 type=nav src=links.txt> after");
  TDocViewer viewer;
  std::vector<std::string> created;
  ThvPanel* made = nullptr;
  int destroyed = 0;
  viewer.SetOnPanelCreate([&](TObject*, const std::string& name, const std::string& type, const std::string& src,
                              ThvPanel* panel) {
    created.push_back(name + "|" + type + "|" + src);
    made = panel;
    EXPECT_EQ(panel->Width(), 30);  // as made, before the handler sizes it
    EXPECT_EQ(panel->Height(), 20);
    panel->SetBounds(panel->Left(), panel->Top(), 120, 60);
  });
  viewer.SetOnPanelDestroy([&](TObject*, ThvPanel* panel) { destroyed += panel == made; });
  viewer.SetBounds(0, 0, 400, 300);
  viewer.OpenFile(page);
  ASSERT_EQ(created, std::vector<std::string>{"Tree1|nav|links.txt"});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Name, "Tree1");
  TPanelObj* panel = viewer.SectionList()->PanelList[0];
  EXPECT_EQ(panel->DisplayWidth, 120);
  EXPECT_EQ(panel->DisplayHeight, 60);
  // Painting moves the panel into its place on the paint panel and shows it.
  TBitmap shot(viewer.PaintPanel()->Width(), viewer.PaintPanel()->Height());
  viewer.PaintPanel()->PaintTo(shot);
  EXPECT_TRUE(panel->ShowIt);
  EXPECT_GT(made->Left(), 10);
  EXPECT_GE(made->Top(), 0);
  EXPECT_TRUE(made->Visible());
  viewer.OpenFile(page);
  EXPECT_EQ(destroyed, 1);
}
