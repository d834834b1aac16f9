// Tests of the indent manager: line edges around stacked left and right floats, owned block edges,
// float bottoms for CLEAR and the registration of floating images and blocks.
#include <gtest/gtest.h>

#include "engine/HtmlSections.h"
#include "engine/IndentManager.h"

namespace {

TFloatingObj MakeFloat(int align, int width, int height, int hLeft = 0, int hRight = 0, int vTop = 0,
                       int vBottom = 0) {
  TFloatingObj obj;
  obj.Align = align;
  obj.DisplayWidth = width;
  obj.DisplayHeight = height;
  obj.HSpaceLeft = hLeft;
  obj.HSpaceRight = hRight;
  obj.VSpaceTop = vTop;
  obj.VSpaceBottom = vBottom;
  return obj;
}

// A cell 600 wide laid out as a cell does it: its own open edges, owned by the cell.
class IndentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mgr.Clear();
    mgr.ResetEdges(0, 600);
    mgr.Width = 600;
    mgr.CurrentOwner = &cell;
    mgr.AddLeftIndent(0, 0);
    mgr.AddRightIndent(600, 0);
  }
  IndentManager mgr;
  int cell = 0;
};

}  // namespace

TEST(IndentManagerEmpty, AnswersWithoutRecords) {
  IndentManager mgr;
  mgr.ResetEdges(40, 500);
  EXPECT_EQ(mgr.LeftEdgeAt(10), 40);
  EXPECT_EQ(mgr.RightEdgeAt(10), 500);
  EXPECT_EQ(mgr.LowestFloatBottom(), 0);
  int left = -1, right = -1;
  mgr.FloatBottoms(left, right);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(mgr.NextIndentEndY(123), 123);
  EXPECT_EQ(IndentManagerBasic::OpenBottom, 9999999);
  EXPECT_EQ(IndentManagerBasic::NoLeftEdge, -99999);
  EXPECT_EQ(IndentManagerBasic::NoRightEdge, 99999);
}

// Stacked floats: two left floats (widths 100 and 50 from Y 0, the second placed beside the first)
// and one right float of 80 from Y 20. The table gives the edges at each Y.
TEST_F(IndentTest, EdgesAroundStackedFloats) {
  TFloatingObj a = MakeFloat(5, 100, 100);        // 0..100
  TFloatingObj b = MakeFloat(5, 50, 30, 5, 5);    // beside a: 0..30
  TFloatingObj r = MakeFloat(6, 80, 130, 0, 10);  // 20..150
  mgr.AddImageFloat(0, &a);
  mgr.AddImageFloat(0, &b);
  mgr.AddImageFloat(20, &r);
  EXPECT_EQ(a.FloatX, 0);
  EXPECT_EQ(b.FloatX, 105);  // after a, plus its left space
  EXPECT_EQ(r.FloatX, 510);  // 600 - 90 + left space 0

  struct Case {
    int y, left, right;
  } cases[] = {
      {0, 160, 600},   // both left floats; right float not started
      {19, 160, 600},
      {20, 160, 510},  // right float covers its top
      {29, 160, 510},
      {30, 100, 510},  // b's bottom is not covered
      {99, 100, 510},
      {100, 0, 510},   // a ends
      {149, 0, 510},
      {150, 0, 600},   // r ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(mgr.LeftEdgeAt(c.y), c.left);
    EXPECT_EQ(mgr.RightEdgeAt(c.y), c.right);
  }
  EXPECT_EQ(mgr.LowestFloatBottom(), 150);
  int left = 0, right = 0;
  mgr.FloatBottoms(left, right);
  EXPECT_EQ(left, 101);
  EXPECT_EQ(right, 151);

  // Next float bottom below Y; the cell's open edges (owned) never count.
  struct Next {
    int y, next;
  } nexts[] = {{0, 30}, {29, 30}, {30, 100}, {100, 150}, {149, 150}, {150, 150}, {500, 500}};
  for (const Next& n : nexts) {
    SCOPED_TRACE(n.y);
    EXPECT_EQ(mgr.NextIndentEndY(n.y), n.next);
  }
}

TEST_F(IndentTest, FloatSpacingAndCoverage) {
  // Left space 5, width 100, right space 3, where the left edge is 20.
  int block = 0;
  mgr.CurrentOwner = &block;
  mgr.AddLeftIndent(20, 0);
  TFloatingObj f = MakeFloat(5, 100, 40, 5, 3, 4, 6);  // bottom = 100 + 40 + 10 = 150
  mgr.AddImageFloat(100, &f);
  EXPECT_EQ(f.FloatX, 25);
  EXPECT_EQ(mgr.LeftEdgeAt(99), 20);
  EXPECT_EQ(mgr.LeftEdgeAt(100), 128);
  EXPECT_EQ(mgr.LeftEdgeAt(149), 128);
  EXPECT_EQ(mgr.LeftEdgeAt(150), 20);
}

TEST_F(IndentTest, OwnedIndentsCountOnlyForTheirOwner) {
  int outer = 0, inner = 0;
  mgr.CurrentOwner = &outer;
  int l = mgr.AddLeftIndent(30, 0);
  int r = mgr.AddRightIndent(570, 0);
  mgr.CurrentOwner = &inner;
  mgr.AddLeftIndent(50, 0);
  EXPECT_EQ(mgr.LeftEdgeAt(10), 50);    // the nested block's edge replaces the outer one
  EXPECT_EQ(mgr.RightEdgeAt(10), 600);  // outer's right edge ignored; none of inner's: RightEdge
  mgr.CurrentOwner = &outer;
  EXPECT_EQ(mgr.LeftEdgeAt(10), 30);
  EXPECT_EQ(mgr.RightEdgeAt(10), 570);
  // A float narrows every block.
  TFloatingObj f = MakeFloat(6, 100, 10);
  mgr.AddImageFloat(0, &f);
  mgr.CurrentOwner = &inner;
  EXPECT_EQ(mgr.RightEdgeAt(5), 470);
  mgr.CurrentOwner = &outer;
  mgr.RemoveRightIndent(r);
  mgr.RemoveLeftIndent(l);
  EXPECT_EQ(mgr.LeftEdgeAt(10), 0);
  EXPECT_EQ(mgr.NextIndentEndY(0), 10);  // the float's bottom, not an open block edge
}

TEST_F(IndentTest, PaintOffsetShiftsEdges) {
  TFloatingObj f = MakeFloat(5, 100, 50);
  mgr.AddImageFloat(0, &f);
  TFloatingObj g = MakeFloat(6, 100, 50);
  mgr.AddImageFloat(0, &g);
  mgr.ResetEdges(-30, -30 + 600);  // painting at X -30 (scrolled)
  EXPECT_EQ(mgr.LeftEdgeAt(10), 70);
  EXPECT_EQ(mgr.RightEdgeAt(10), 470);
  EXPECT_EQ(mgr.LeftEdgeAt(60), -30);   // no record counts: the cell's own indents are owned
  EXPECT_EQ(mgr.RightEdgeAt(60), 570);  // RightEdge as it stands
}

TEST_F(IndentTest, BlockFloatsAndOtherAlignments) {
  mgr.AddBlockFloat(10, 200, 40, 5);   // left box whose right side is at 200
  mgr.AddBlockFloat(10, 150, 60, 6);   // right box 150 wide
  mgr.AddBlockFloat(10, 999, 500, 0);  // not a float: nothing
  TFloatingObj inline_ = MakeFloat(4, 100, 500);
  mgr.AddImageFloat(10, &inline_);
  mgr.AddImageFloat(10, nullptr);
  EXPECT_EQ(mgr.LeftEdgeAt(10), 200);
  EXPECT_EQ(mgr.RightEdgeAt(10), 450);
  EXPECT_EQ(mgr.LeftEdgeAt(50), 0);
  EXPECT_EQ(mgr.RightEdgeAt(69), 450);
  EXPECT_EQ(mgr.LowestFloatBottom(), 70);
  EXPECT_EQ(mgr.LeftIndents.Count(), 2);  // the cell's own and the left box
  EXPECT_EQ(mgr.RightIndents.Count(), 2);
}

TEST_F(IndentTest, HugeSizesSaturate) {
  TFloatingObj f = MakeFloat(5, 2000000000, 2000000000, 2000000000, 0, 2000000000);
  mgr.AddImageFloat(2000000000, &f);
  EXPECT_EQ(mgr.LowestFloatBottom(), 2147483647);
  EXPECT_EQ(mgr.LeftEdgeAt(2000000000), 2147483647);
  int left = 0, right = 0;
  mgr.FloatBottoms(left, right);
  EXPECT_EQ(left, 2147483647);
  EXPECT_EQ(right, 0);
}

TEST_F(IndentTest, ClearDropsRecordsAndOwner) {
  TFloatingObj f = MakeFloat(5, 100, 50);
  mgr.AddImageFloat(0, &f);
  mgr.Clear();
  EXPECT_EQ(mgr.LeftIndents.Count(), 0);
  EXPECT_EQ(mgr.RightIndents.Count(), 0);
  EXPECT_EQ(mgr.CurrentOwner, nullptr);
  EXPECT_EQ(mgr.LeftEdgeAt(10), 0);
}
