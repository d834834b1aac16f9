// A loaded document as the viewer shows it: hit tests for a link and a character after a paint,
// selection copied as text, find with and without case, and the image cache aged once per load.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/FontRuns.h"
#include "engine/SectionList.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"

namespace {

using viewertest::DataFile;

// A viewer 600 by 400 showing page.html, painted once so that hit tests have positions.
class ShownPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Viewer.SetBounds(0, 0, 600, 400);
    Viewer.OpenFile(DataFile("page.html"));
    Shot.SetSize(Viewer.PaintPanel()->Width(), Viewer.PaintPanel()->Height());
    Viewer.PaintPanel()->PaintTo(Shot);
  }
  TSectionList& Doc() { return *Viewer.SectionList(); }
  TCanvas& Canvas() { return Shot.Canvas(); }

  TDocViewer Viewer;
  TBitmap Shot;
};

}  // namespace

TEST_F(ShownPage, LinkAndCharacterAtAPoint) {
  int pos = Doc().SearchText(0, "link", true);
  ASSERT_GE(pos, 0);
  int x = 0, y = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Canvas(), pos, x, y));

  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  ASSERT_TRUE(Doc().LinkAt(Canvas(), x + 2, y + 3, link, control));
  std::unique_ptr<TUrlTarget> owned(link);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->Url, "other.html");

  // Plain text beside the link is no link, and the character under the point is the one found.
  int plain = Doc().SearchText(0, "first paragraph", true);
  int px = 0, py = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Canvas(), plain, px, py));
  TUrlTarget* none = nullptr;
  EXPECT_FALSE(Doc().LinkAt(Canvas(), px + 2, py + 3, none, control));
  delete none;

  int caretX = 0, lineTop = 0, lineHeight = 0;
  bool onText = false;
  EXPECT_EQ(Doc().CaretAt(Canvas(), px + 1, py + 3, caretX, lineTop, lineHeight, onText), plain);
  EXPECT_TRUE(onText);
  EXPECT_EQ(caretX, px);
}

TEST_F(ShownPage, SelectionCopiedAsText) {
  int start = Doc().SearchText(0, "A second paragraph", true);
  ASSERT_GE(start, 0);
  ClipboardSetText("untouched");
  Doc().SelB = Doc().SelE = start;
  Doc().ClipboardCopy();
  EXPECT_EQ(ClipboardGetText(), "untouched");

  Doc().SelE = start + 18;
  Doc().ClipboardCopy();
  EXPECT_EQ(ClipboardGetText(), "A second paragraph");
}

TEST_F(ShownPage, FindWithAndWithoutCase) {
  int first = Doc().SearchText(0, "paragraph", true);
  ASSERT_GE(first, 0);
  EXPECT_EQ(Doc().SearchText(0, "PARAGRAPH", true), -1);
  EXPECT_EQ(Doc().SearchText(0, "PARAGRAPH", false), first);
  int second = Doc().SearchText(first + 1, "paragraph", true);
  EXPECT_GT(second, first);
  EXPECT_EQ(Doc().SearchText(0, "not in the page", false), -1);
}

TEST(ViewerImageCache, AgedOncePerLoad) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vandrel-cache-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "bg.html") << "<body background=\"bg.bmp\">Text on a picture.</body>";
  std::ofstream(dir / "plain.html") << "<body>No picture.</body>";
  std::ofstream(dir / "bg.bmp") << "placeholder";

  {
    TDocViewer viewer;
    // The viewer's bitmap request hands out a small bitmap for the picture.
    viewer.SetOnBitmapRequest([](TObject*, const std::string&, std::unique_ptr<TBitmap>& bitmap, TColor&) {
      bitmap = std::make_unique<TBitmap>(4, 4);
    });
    viewer.SetBounds(0, 0, 300, 200);
    viewer.OpenFile((dir / "bg.html").string());
    ASSERT_NE(viewer.ImageCache(), nullptr);
    ASSERT_EQ(viewer.ImageCache()->Count(), 1);
    // With the default count 5 the picture stays through five more loads and goes at the sixth.
    for (int load = 2; load <= 6; ++load) {
      viewer.OpenFile((dir / "plain.html").string());
      EXPECT_EQ(viewer.ImageCache()->Count(), 1) << "load " << load;
    }
    viewer.OpenFile((dir / "plain.html").string());
    EXPECT_EQ(viewer.ImageCache()->Count(), 0);
  }
  fs::remove_all(dir);
}
