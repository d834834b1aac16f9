// A picture with a client-side image map in the viewer: moving over its areas reports their links,
// a point of the picture outside every area reports none, and a click follows the area's link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/ImageObjects.h"
#include "engine/TextSection.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

using viewertest::TempFolder;

TImageObj* FirstImage(const TCellBasic& cell) {
  for (TSectionBase* section : cell) {
    if (auto* text = dynamic_cast<TSection*>(section))
      for (TFloatingObj* obj : text->Images())
        if (auto* image = dynamic_cast<TImageObj*>(obj)) return image;
    if (auto* block = dynamic_cast<TBlock*>(section))
      if (TImageObj* image = FirstImage(*block->ContentCell)) return image;
  }
  return nullptr;
}

TEST(ViewerImageMaps, AreasGiveTheirLinksAndAClickFollowsThem) {
  TempFolder folder;
  TBitmap picture(100, 60);
  picture.SetPixelFormat(pf24bit);
  folder.Write("pic.bmp", picture.SaveToStream());
  const std::string page = folder.Write(
      "map.htm",
      "<p><a href=\"around.htm\"><img src=\"pic.bmp\" usemap=\"#nav\" border=0 width=100 height=60></a></p>"
      "<map name=\"nav\"><area shape=rect coords=\"0,0,49,59\" href=\"left.htm\">"
      "<area shape=circle coords=\"75,30,20\" href=\"right.htm\" target=\"side\"></map>");
  folder.Write("left.htm", "<title>Left</title><p>left page</p>");

  TDocViewer viewer;
  viewer.SetBorderStyle(htNone);
  viewer.SetBounds(0, 0, 400, 300);
  viewer.Show();
  std::vector<std::string> covered;
  viewer.OnHotSpotCovered = [&](TObject*, const std::string& url) { covered.push_back(url); };
  viewer.OpenFile(page);
  ProcessMessages();
  TImageObj* image = FirstImage(*viewer.SectionList());
  ASSERT_NE(image, nullptr);
  TPaintPanel& panel = *viewer.PaintPanel();
  const int x0 = image->DrawX, y0 = image->DrawY - viewer.SectionList()->YOff;

  SimulateMouseMove(panel, x0 + 10, y0 + 50);
  EXPECT_EQ(viewer.HoverURL(), "left.htm");
  SimulateMouseMove(panel, x0 + 75, y0 + 40);
  EXPECT_EQ(viewer.HoverURL(), "right.htm");
  EXPECT_EQ(viewer.HoverTarget(), "side");
  // Inside the picture but in no area: no link, not even the one around the picture.
  SimulateMouseMove(panel, x0 + 97, y0 + 3);
  EXPECT_EQ(viewer.HoverURL(), "");
  EXPECT_EQ(covered, (std::vector<std::string>{"left.htm", "right.htm", ""}));

  SimulateMouseMove(panel, x0 + 20, y0 + 20);
  SimulateMouseDown(panel, mbLeft, x0 + 20, y0 + 20);
  SimulateMouseUp(panel, mbLeft, x0 + 20, y0 + 20, ssLeft);
  EXPECT_EQ(viewer.DocumentFile(), ExpandFileName((folder.Path / "left.htm").string()));
  EXPECT_EQ(viewer.DocumentTitle(), "Left");
}

}  // namespace
