// Mouse, wheel and keys delivered to controls through the window system's dispatch, the window
// under the mouse, scrolling a window with its children, freeing a control from its own event, and a
// click in a tree that opens and closes nodes as it selects.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Classes.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"

namespace {

// A top-level window of 200 by 100 with a child of 100 by 50 at (10, 20), shown.
struct Windows : ::testing::Test {
  Windows() {
    EnsureWidgetApplication();
    top = std::make_unique<TWinControl>();
    top->SetBounds(0, 0, 200, 100);
    child = std::make_unique<TWinControl>(top.get());
    child->SetBounds(10, 20, 100, 50);
    top->Show();
    ProcessMessages();
  }
  std::unique_ptr<TWinControl> top;
  std::unique_ptr<TWinControl> child;
  std::vector<std::string> log;
};

std::string Name(TObject* sender, TWinControl* top) { return sender == top ? "top" : "child"; }

}  // namespace

TEST_F(Windows, MouseEventsCarryButtonsShiftAndControlCoordinates) {
  child->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  };
  child->OnMouseMove = [&](TObject*, TShiftState s, int x, int y) {
    log.push_back("move " + std::to_string(s) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  child->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.push_back("up " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  };
  SimulateMouseMove(*child, 5, 6);
  SimulateMouseDown(*child, mbLeft, 7, 8, ssShift);
  SimulateMouseMove(*child, 150, -30, ssLeft);  // outside, button held
  SimulateMouseUp(*child, mbLeft, 150, -30, ssLeft);
  SimulateMouseDown(*child, mbMiddle, 1, 2);
  std::vector<std::string> expected = {"move 0 5,6",        "down 0 9 7,8",    "move 8 150,-30",
                                       "up 0 0 150,-30",    "down 2 32 1,2"};
  EXPECT_EQ(log, expected);
}

TEST_F(Windows, DoubleClickReplacesTheSecondPress) {
  int downs = 0;
  TShiftState last = 0;
  child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState s, int, int) {
    ++downs;
    last = s;
  };
  SimulateMouseDown(*child, mbLeft, 3, 3);
  SimulateMouseUp(*child, mbLeft, 3, 3, ssLeft);
  SimulateDoubleClick(*child, mbLeft, 3, 3);
  // The default double click is a press with ssDouble.
  EXPECT_EQ(downs, 2);
  EXPECT_TRUE(last & ssDouble);
}

TEST_F(Windows, AnUnhandledWheelTurnGoesToTheParent) {
  child->OnMouseWheel = [&](TObject* s, TShiftState, int delta, TPoint, bool& handled) {
    log.push_back(Name(s, top.get()) + " " + std::to_string(delta));
  };
  top->OnMouseWheel = [&](TObject* s, TShiftState, int delta, TPoint, bool& handled) {
    log.push_back(Name(s, top.get()) + " " + std::to_string(delta));
    handled = true;
  };
  SimulateMouseWheel(*child, -120, 4, 4);
  std::vector<std::string> expected = {"child -120", "top -120"};
  EXPECT_EQ(log, expected);
  log.clear();
  child->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) { handled = true; };
  SimulateMouseWheel(*child, 120, 4, 4);
  EXPECT_TRUE(log.empty());
}

TEST_F(Windows, KeysArriveAsVirtualKeysAndTypedCharacters) {
  top->OnKeyDown = [&](TObject*, int& key, TShiftState s) {
    log.push_back("down " + std::to_string(key) + " " + std::to_string(s));
    if (key == 'Q') key = 0;  // swallowed: no character follows
  };
  top->OnKeyUp = [&](TObject*, int& key, TShiftState) { log.push_back("up " + std::to_string(key)); };
  top->OnKeyPress = [&](TObject*, char& c) { log.push_back(std::string("press ") + c); };
  SimulateKey(*top, VK_NEXT);
  SimulateKey(*top, 'A', ssShift);
  SimulateKey(*top, 'Q');
  std::vector<std::string> expected = {"down 34 0", "up 34",    "down 65 1", "press A",
                                       "up 65",     "down 81 0", "up 81"};
  EXPECT_EQ(log, expected);
}

TEST_F(Windows, TheWindowUnderTheMouseAndScreenCoordinates) {
  TPoint p = child->ClientToScreen(TPoint{5, 5});
  EXPECT_EQ(child->ScreenToClient(p).X, 5);
  EXPECT_EQ(WindowFromPoint(p), child.get());
  EXPECT_EQ(WindowFromPoint(top->ClientToScreen(TPoint{150, 90})), top.get());
  SetCursorPos(p.X, p.Y);
  TPoint now;
  ASSERT_TRUE(GetCursorPos(now));
  EXPECT_EQ(now.X, p.X);
  EXPECT_EQ(now.Y, p.Y);
}

TEST_F(Windows, ScrollWindowMovesTheChildren) {
  top->ScrollWindow(0, -15);
  EXPECT_EQ(child->Top(), 5);
  EXPECT_EQ(child->Left(), 10);
}

TEST_F(Windows, AControlFreedByItsOwnHandlerIsSafe) {
  child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { child.reset(); };
  SimulateMouseDown(*child, mbLeft, 1, 1);
  EXPECT_EQ(child, nullptr);
  ProcessMessages();  // the window goes once the event has returned
  SimulateMouseDown(*top, mbLeft, 1, 1);
}

// With automatic expansion, a click on a node below an open one closes that one and moves the rows
// up under the mouse: the click still counts, on the node pressed.
TEST_F(Windows, AClickInAnAutoExpandingTreeOpensTheNodePressed) {
  TTreeView tree(top.get());
  tree.SetBounds(0, 0, 200, 100);
  TStringList lines;
  lines.SetText("A\n a1\n a2\n a3\n a4\nB\n b1\n");
  tree.LoadFromStrings(lines);
  tree.SetAutoExpand(true);
  tree.Show();
  std::vector<std::string> clicked;
  tree.OnClick = [&](TObject*) { clicked.push_back(tree.Selected() ? tree.Selected()->Text() : "none"); };
  tree.SetSelected(tree.Items().Item(1));  // a1: A opens
  ProcessMessages();
  ASSERT_TRUE(tree.Items().Item(0)->Expanded());
  int y = 0;
  while (y < 100 && tree.GetNodeAt(10, y) != tree.Items().Item(5)) ++y;
  ASSERT_LT(y, 100) << "B is not shown";
  SimulateMouseDown(tree, mbLeft, 30, y + 2);
  SimulateMouseUp(tree, mbLeft, 30, y + 2);
  ProcessMessages();
  EXPECT_EQ(clicked, std::vector<std::string>{"B"});
  EXPECT_FALSE(tree.Items().Item(0)->Expanded());
  EXPECT_TRUE(tree.Items().Item(5)->Expanded());
}

// Focus given to a control of a window that is not the active one enters the control at once, as
// the call answers; when the window later takes the focus the control is not entered a second time,
// and a control given the focus after it leaves it first.
TEST_F(Windows, FocusInAWindowNotActiveEntersAtOnceAndOnce) {
  std::vector<std::string> log;
  auto second = std::make_unique<TWinControl>(top.get());
  second->SetBounds(10, 75, 50, 20);
  TWinControl other;  // shown last, the active window
  other.SetBounds(300, 0, 50, 50);
  other.Show();
  ProcessMessages();
  child->OnEnter = [&](TObject*) { log.push_back("enter child"); };
  child->OnExit = [&](TObject*) { log.push_back("exit child"); };
  second->OnEnter = [&](TObject*) { log.push_back("enter second"); };
  child->SetFocus();
  EXPECT_EQ(log, std::vector<std::string>{"enter child"});
  EXPECT_TRUE(child->Focused());
  ProcessMessages();
  child->SetFocus();
  second->SetFocus();
  ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"enter child", "exit child", "enter second"}));
  EXPECT_FALSE(child->Focused());
}

namespace {

// A control that keeps its paint memory and paints a red 10-pixel square at Spot on the white it
// is given; its paint first takes the size GrowTo when that is set.
class SpotControl : public TWinControl {
 public:
  explicit SpotControl(TWinControl* parent) : TWinControl(parent) { KeepPaintBuffer(); }
  TPoint Spot{5, 5};
  TPoint GrowTo{0, 0};

 protected:
  void PaintClip(TCanvas& canvas, const TRect&) override {
    if (GrowTo.X > 0) SetBounds(0, 0, std::exchange(GrowTo, TPoint{}).X, 300);
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(Rect(Spot.X, Spot.Y, Spot.X + 10, Spot.Y + 10));
  }
};

int RedPixels(TBitmap& bitmap) {
  int n = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.Canvas().Pixels(x, y) == clRed;
  return n;
}

}  // namespace

TEST_F(Windows, PaintsIntoKeptMemoryShowOnlyWhatEachPaintDraws) {
  SpotControl spot(top.get());
  spot.SetBounds(0, 0, 60, 40);
  TBitmap first(60, 40);
  spot.PaintTo(first, 0, 0);
  EXPECT_EQ(first.Canvas().Pixels(5, 5), clRed);
  EXPECT_EQ(RedPixels(first), 100);

  // The next paint starts from white again, also where the control grew.
  spot.SetBounds(0, 0, 120, 80);
  spot.Spot = TPoint{100, 60};
  TBitmap grown(120, 80);
  spot.PaintTo(grown, 0, 0);
  EXPECT_EQ(grown.Canvas().Pixels(5, 5), clWhite);
  EXPECT_EQ(grown.Canvas().Pixels(105, 65), clRed);
  EXPECT_EQ(RedPixels(grown), 100);

  // A paint that grows the control keeps drawing into the memory it was given.
  spot.Spot = TPoint{20, 20};
  spot.GrowTo = TPoint{400, 300};
  TBitmap during(120, 80);
  spot.PaintTo(during, 0, 0);
  EXPECT_EQ(RedPixels(during), 100);
  EXPECT_EQ(during.Canvas().Pixels(25, 25), clRed);
  TBitmap after(400, 300);
  spot.Spot = TPoint{380, 280};
  spot.PaintTo(after, 0, 0);
  EXPECT_EQ(RedPixels(after), 100);
  EXPECT_EQ(after.Canvas().Pixels(385, 285), clRed);
}

// A paint that draws straight over the pixels of what it paints on (a bitmap, the window) covers its
// own rectangle, white where it draws nothing, and touches nothing around it.
TEST_F(Windows, PaintsOverTheirTargetTouchOnlyTheirRectangle) {
  SpotControl spot(top.get());
  spot.SetBounds(30, 10, 60, 40);
  TBitmap page(120, 90);
  page.Canvas().Brush().SetColor(clBlue);
  page.Canvas().FillRect(Rect(0, 0, 120, 90));
  spot.PaintTo(page, 7, 9);
  EXPECT_EQ(RedPixels(page), 100);
  EXPECT_EQ(page.Canvas().Pixels(7 + 5, 9 + 5), clRed);
  EXPECT_EQ(page.Canvas().Pixels(7 + 14, 9 + 14), clRed);
  EXPECT_EQ(page.Canvas().Pixels(7, 9), clWhite);
  EXPECT_EQ(page.Canvas().Pixels(7 + 59, 9 + 39), clWhite);
  for (TPoint outside : {TPoint{6, 9}, TPoint{7, 8}, TPoint{7 + 60, 9}, TPoint{7, 9 + 40}, TPoint{119, 89}})
    EXPECT_EQ(page.Canvas().Pixels(outside.X, outside.Y), clBlue) << outside.X << "," << outside.Y;

  // A bitmap narrower and lower than the control takes the part that fits.
  TBitmap part(40, 20);
  spot.Spot = TPoint{35, 12};
  spot.PaintTo(part, 0, 0);
  EXPECT_EQ(RedPixels(part), 5 * 8);
  EXPECT_EQ(part.Canvas().Pixels(35, 12), clRed);
  EXPECT_EQ(part.Canvas().Pixels(34, 12), clWhite);

  // In the window, at the control's place.
  ProcessMessages();
  spot.Spot = TPoint{20, 25};
  spot.NativeWidget()->repaint();
  QWidget* window = top->NativeWidget();
  auto* store = dynamic_cast<QImage*>(window->backingStore() ? window->backingStore()->paintDevice() : nullptr);
  ASSERT_NE(store, nullptr);
  const QPoint origin = spot.NativeWidget()->mapTo(window, QPoint(0, 0));
  EXPECT_EQ(store->pixel(origin + QPoint(20, 25)), qRgb(255, 0, 0));
  EXPECT_EQ(store->pixel(origin + QPoint(29, 34)), qRgb(255, 0, 0));
  EXPECT_EQ(store->pixel(origin + QPoint(30, 35)), qRgb(255, 255, 255));
  EXPECT_EQ(store->pixel(origin + QPoint(5, 5)), qRgb(255, 255, 255));

  // A target of another pixel format takes the paint through the kept memory, with the same result.
  spot.Spot = TPoint{40, 2};
  QImage grabbed(60, 40, QImage::Format_RGB888);
  grabbed.fill(Qt::blue);
  spot.NativeWidget()->render(&grabbed);
  int red = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) red += grabbed.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_EQ(red, 100);
  EXPECT_EQ(grabbed.pixel(40, 2), qRgb(255, 0, 0));
  EXPECT_EQ(grabbed.pixel(20, 25), qRgb(255, 255, 255));
}
