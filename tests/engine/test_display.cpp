// The engine's start-up: the built-in pictures as drawn (sizes, the broken image's rounded corners
// and its mask) and the five cursors in the cursor table.
#include <gtest/gtest.h>

#include "engine/DisplayGlobals.h"

TEST(DisplayGlobals, BuiltInPicturesAndTheirMask) {
  EngineStartUp();
  for (TBitmap* b : {&BrokenImage(), &BrokenImageMask(), &PlaceholderImage()}) {
    EXPECT_EQ(b->Width(), 16);
    EXPECT_EQ(b->Height(), 16);
  }
  // White (transparent) outside the rounding: 3 pixels at each end of the first and last rows,
  // 2 on the second and second-last, 1 on every other row; black elsewhere.
  TBitmap& mask = BrokenImageMask();
  for (int y = 0; y < 16; ++y) {
    int corner = (y == 0 || y == 15) ? 3 : (y == 1 || y == 14) ? 2 : 1;
    for (int x = 0; x < 16; ++x) {
      bool outside = x < corner || x >= 16 - corner;
      EXPECT_EQ(mask.Canvas().Pixels(x, y), outside ? clWhite : clBlack) << x << "," << y;
      // The picture is white exactly where the mask is.
      if (outside) {
        EXPECT_EQ(BrokenImage().Canvas().Pixels(x, y), clWhite) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(BrokenImage().Canvas().Pixels(3, 2), RGB(255, 255, 0));  // yellow inside
  EXPECT_EQ(BrokenImage().Canvas().Pixels(7, 4), clBlack);           // the exclamation mark
  EXPECT_EQ(BrokenImage().Canvas().Pixels(1, 5), RGB(128, 128, 128));  // the grey border
}

TEST(DisplayGlobals, CursorsOneToFiveAreLoaded) {
  EngineStartUp();
  for (TCursor slot : {HandCursor, TextBeamCursor, UpDownCursor, UpOnlyCursor, DownOnlyCursor})
    EXPECT_TRUE(CursorSlotLoaded(slot)) << slot;
  EXPECT_FALSE(CursorSlotLoaded(6));
}
