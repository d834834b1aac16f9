// The headless renderer on a page with form controls: every control that a band's paint placed is
// drawn into the picture at its place, one cut by the band's edge whole across both bands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Controls.h"
#include "platform/Graphics.h"

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

int WhiteIn(const TBitmap& page, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom && y < page.Height(); ++y) {
    const uint32_t* row = page.RowPixels(y);
    for (int x = 0; x < page.Width(); ++x) count += row[x] == White;
  }
  return count;
}

}  // namespace

TEST(RenderForms, ControlsAreDrawnInEveryBand) {
  EnsureWidgetApplication();
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("vandrel-render-forms-" + std::to_string(std::rand()) + ".bmp"))
                              .string();
  // Bands of 100 pixels: the page's grey holds no white but where the controls are drawn.
  const std::string command = std::string("\"") + VANDREL_RENDER + "\" \"" + VANDREL_TEST_DATA +
                              "/tools/form-bands.html\" --width 300 --height 100 --out \"" + out + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  TBitmap page;
  page.LoadFromFile(out);
  std::filesystem::remove(out);
  ASSERT_EQ(page.Width(), 300);
  ASSERT_GT(page.Height(), 300);
  EXPECT_EQ(WhiteIn(page, 0, 100), 0);     // text only
  EXPECT_GT(WhiteIn(page, 100, 200), 1000);  // one edit, and the top of the next
  EXPECT_GT(WhiteIn(page, 200, 300), 1000);  // the rest of that edit and the text area
  // The edit across the band edge is whole: its white inside runs on either side of the edge, in
  // the same columns (but for the letter in it).
  int above = 0, below = 0, same = 0;
  for (int x = 0; x < 300; ++x) {
    const bool a = page.RowPixels(198)[x] == White, b = page.RowPixels(201)[x] == White;
    above += a;
    below += b;
    same += a && b;
  }
  EXPECT_GT(above, 50);
  EXPECT_GT(below, 50);
  EXPECT_GE(same, above - 10);
}
