// The viewer on screen, driven by synthetic input through the platform: drag and word selection,
// keys and the wheel, hover over links with the hover timer, painting of clip rectangles, the
// scrolling loop of a drag and of panning under an injected clock, and the saved position.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/DisplayGlobals.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/Timer.h"

namespace {

// A shown viewer of 400 by 300 without a border, holding the given HTML.
struct Screen : ::testing::Test {
  Screen() {
    viewer = std::make_unique<TDocViewer>();
    viewer->SetBorderStyle(htNone);
    viewer->SetBounds(0, 0, 400, 300);
    viewer->Show();
  }
  ~Screen() override { SetTickCountSource(nullptr); }

  void Load(const std::string& html) {
    TStringList lines;
    lines.SetText(html);
    viewer->OpenStrings(lines);
    ProcessMessages();
  }
  TPaintPanel& Panel() { return *viewer->PaintPanel(); }
  TSectionList& Doc() { return *viewer->SectionList(); }
  // The panel point of the left edge of the character at a document position (its line's middle).
  TPoint PointOf(int pos) {
    int x = 0, y = 0;
    EXPECT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), pos, x, y)) << pos;
    return TPoint{x, y + 6 - Doc().YOff};
  }
  int Find(const std::string& text) { return Doc().SearchText(0, text, true); }

  // A document tall enough to scroll: many paragraphs of words.
  static std::string TallPage(int paragraphs = 80) {
    std::string html = "<body>";
    for (int i = 0; i < paragraphs; ++i) html += "<p>Paragraph " + std::to_string(i) + " with words</p>";
    return html + "</body>";
  }

  std::unique_ptr<TDocViewer> viewer;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(Screen, DraggingSelectsTheTextBetweenPressAndRelease) {
  Load("<p>alpha beta gamma delta</p>");
  const int beta = Find("beta"), gamma = Find("gamma");
  ASSERT_GE(beta, 0);
  TPoint a = PointOf(beta), b = PointOf(gamma + 5);  // the end of "gamma"
  SimulateMouseDown(Panel(), mbLeft, a.X, a.Y);
  SimulateMouseMove(Panel(), (a.X + b.X) / 2, a.Y, ssLeft);
  SimulateMouseMove(Panel(), b.X, b.Y, ssLeft);
  SimulateMouseUp(Panel(), mbLeft, b.X, b.Y, ssLeft);
  EXPECT_EQ(Doc().SelB, beta);
  EXPECT_EQ(Doc().SelE, gamma + 5);
  EXPECT_EQ(viewer->CaretPos(), gamma + 5);
  viewer->CopyText();
  EXPECT_EQ(ClipboardGetText(), "beta gamma");

  // From right to left the selection is the same, the caret at its start.
  SimulateMouseDown(Panel(), mbLeft, b.X, b.Y);
  SimulateMouseMove(Panel(), a.X, a.Y, ssLeft);
  SimulateMouseUp(Panel(), mbLeft, a.X, a.Y, ssLeft);
  EXPECT_EQ(Doc().SelB, beta);
  EXPECT_EQ(Doc().SelE, gamma + 5);
  EXPECT_EQ(viewer->CaretPos(), beta);

  // With NoSelect on, a drag selects nothing, but the caret still moves.
  Doc().SelB = Doc().SelE = 0;
  viewer->SetNoSelect(true);
  SimulateMouseDown(Panel(), mbLeft, a.X, a.Y);
  SimulateMouseMove(Panel(), b.X, b.Y, ssLeft);
  SimulateMouseUp(Panel(), mbLeft, b.X, b.Y, ssLeft);
  EXPECT_EQ(Doc().SelE, Doc().SelB);
  EXPECT_EQ(viewer->CaretPos(), gamma + 5);
}

TEST_F(Screen, DoubleClickSelectsTheWordUnderTheMouse) {
  Load("<p>abc_def \xC0\xE9\xFF x</p>");
  struct Case {
    std::string at;  // the character clicked, found in the text
    std::string word;
  } cases[] = {{"b", "abc"}, {"e", "def"}, {"\xE9", "\xC0\xE9\xFF"}};
  for (const Case& c : cases) {
    const int pos = Find(c.at);
    TPoint p = PointOf(pos);
    SimulateMouseDown(Panel(), mbLeft, p.X + 1, p.Y);
    SimulateMouseUp(Panel(), mbLeft, p.X + 1, p.Y, ssLeft);
    SimulateDoubleClick(Panel(), mbLeft, p.X + 1, p.Y);
    const int start = Find(c.word);
    EXPECT_EQ(Doc().SelB, start) << c.word;
    EXPECT_EQ(Doc().SelE, start + static_cast<int>(c.word.size())) << c.word;
  }
}

TEST_F(Screen, ADoubleClickOnALinkSelectsNoWord) {
  Load("<p>plain <a href=\"#x\">linked</a></p>");
  std::string clicked;
  viewer->OnHotSpotClick = [&](TObject*, const std::string& src, bool& handled) {
    clicked = src;
    handled = true;
  };
  TPoint p = PointOf(Find("linked"));
  SimulateMouseDown(Panel(), mbLeft, p.X + 2, p.Y);
  SimulateMouseUp(Panel(), mbLeft, p.X + 2, p.Y, ssLeft);
  EXPECT_EQ(clicked, "#x");
  SimulateDoubleClick(Panel(), mbLeft, p.X + 2, p.Y);
  EXPECT_EQ(Doc().SelB, Doc().SelE);
}

TEST_F(Screen, ADragOverALinkDoesNotFollowIt) {
  Load("<p><a href=\"b.htm\">a long linked text</a></p>");
  int clicks = 0;
  viewer->OnHotSpotClick = [&](TObject*, const std::string&, bool& handled) {
    ++clicks;
    handled = true;
  };
  const int start = Find("long");
  TPoint a = PointOf(start), b = PointOf(start + 8);
  SimulateMouseDown(Panel(), mbLeft, a.X, a.Y);
  SimulateMouseMove(Panel(), b.X, b.Y, ssLeft);
  SimulateMouseUp(Panel(), mbLeft, b.X, b.Y, ssLeft);
  EXPECT_EQ(clicks, 0);
  EXPECT_GT(Doc().SelE, Doc().SelB);
  // A click without moving follows it.
  SimulateMouseDown(Panel(), mbLeft, a.X + 2, a.Y);
  SimulateMouseUp(Panel(), mbLeft, a.X + 2, a.Y, ssLeft);
  EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------------
// Keys and the wheel

TEST_F(Screen, KeysAndTheWheelScrollByTheirSteps) {
  Load(TallPage());
  const int page = Panel().Height() - 16;
  const int last = viewer->DocHeight() - Panel().Height();
  ASSERT_GT(last, 2 * page);
  struct Step {
    int key;       // 0: a wheel turn of delta
    int delta;
    int expected;  // -1: the last full panel
  } steps[] = {{VK_NEXT, 0, page},      {VK_NEXT, 0, 2 * page},      {VK_UP, 0, 2 * page - 16},
               {VK_DOWN, 0, 2 * page},  {VK_PRIOR, 0, page},         {0, -120, page + 60},
               {0, 120, page},          {0, 240, page - 120},        {VK_HOME, 0, 0},
               {VK_UP, 0, 0},           {VK_END, 0, -1},             {VK_NEXT, 0, -1},
               {0, -360, -1}};
  for (const Step& s : steps) {
    if (s.key)
      SimulateKey(*viewer, s.key);
    else
      SimulateMouseWheel(Panel(), s.delta, 10, 10);
    EXPECT_EQ(viewer->VPosition(), s.expected < 0 ? last : s.expected) << s.key << " " << s.delta;
    EXPECT_EQ(Doc().YOff, viewer->VPosition());
  }
}

TEST_F(Screen, TheVerticalBarScrollsTheDocument) {
  Load(TallPage());
  T32ScrollBar& bar = *viewer->VScrollBar();
  ASSERT_TRUE(bar.Visible());
  const int page = bar.LargeChange();
  EXPECT_EQ(page, Panel().Height() - 16);
  const int last = viewer->DocHeight() - Panel().Height();
  struct Step {
    TScrollCode code;
    int position;
    int expected;
  } steps[] = {{scLineDown, 0, 16}, {scLineDown, 0, 32}, {scPageDown, 0, 32 + page}, {scLineUp, 0, 16 + page},
               {scBottom, 0, last}, {scLineDown, 0, last}, {scTop, 0, 0},         {scLineUp, 0, 0},
               {scTrack, 300, 300}, {scPosition, 300, 300}};
  for (const Step& s : steps) {
    SimulateScroll(bar, s.code, s.position);
    EXPECT_EQ(viewer->VPosition(), s.expected) << s.code;
    EXPECT_EQ(Doc().YOff, s.expected) << s.code;
  }
}

TEST_F(Screen, ARightClickTellsTheLinkAndTheWord) {
  Load("<p>some <a href=\"x.htm\" target=\"side\">linked words</a> here</p>");
  std::string url, target, word;
  int clicks = 0;
  viewer->OnRightClick = [&](TObject*, TRightClickParameters* p) {
    ++clicks;
    url = p->ClickUrl;
    target = p->ClickTarget;
    word = p->ClickedWord;
    EXPECT_FALSE(viewer->HoverTimer()->Enabled());  // stopped while the handler runs
  };
  viewer->OnHotSpotClick = [&](TObject*, const std::string&, bool& handled) {
    ADD_FAILURE() << "a right click follows no link";
    handled = true;
  };
  TPoint p = PointOf(Find("words"));
  SimulateMouseDown(Panel(), mbRight, p.X + 2, p.Y);
  SimulateMouseUp(Panel(), mbRight, p.X + 2, p.Y, ssRight);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(url, "x.htm");
  EXPECT_EQ(target, "side");
  EXPECT_EQ(word, "words");
  EXPECT_TRUE(viewer->HoverTimer()->Enabled());  // started again afterwards
}

TEST_F(Screen, AShortDocumentDoesNotScroll) {
  Load("<p>short</p>");
  for (int key : {VK_NEXT, VK_END, VK_DOWN}) {
    SimulateKey(*viewer, key);
    EXPECT_EQ(viewer->VPosition(), 0);
  }
  SimulateMouseWheel(Panel(), -120, 5, 5);
  EXPECT_EQ(viewer->VPosition(), 0);
}

// ---------------------------------------------------------------------------------------------
// Hover

TEST_F(Screen, HoverReportsTheLinkAndAnEmptyOneAfterLeavingThePanel) {
  Load("<p>text <a href=\"target.htm\">the link</a> more text</p>");
  std::vector<std::string> covered;
  viewer->OnHotSpotCovered = [&](TObject*, const std::string& src) { covered.push_back(src); };
  TPoint link = PointOf(Find("the link"));
  TPoint text = PointOf(Find("more"));
  SimulateMouseMove(Panel(), link.X + 3, link.Y);
  ASSERT_EQ(covered, std::vector<std::string>{"target.htm"});
  EXPECT_EQ(Panel().Cursor(), HandCursor);
  EXPECT_EQ(viewer->HoverURL(), "target.htm");
  ASSERT_TRUE(viewer->HoverTimer()->Enabled());
  EXPECT_EQ(viewer->HoverTimer()->Interval(), 200);
  // Moving within the link says nothing new.
  SimulateMouseMove(Panel(), link.X + 5, link.Y);
  EXPECT_EQ(covered.size(), 1u);

  // A tick while the mouse is still over the panel changes nothing.
  viewer->HoverTimerTick(viewer->HoverTimer());
  EXPECT_EQ(covered.size(), 1u);
  // The mouse leaves the panel straight from the link: nothing until the next tick.
  TPoint outside = viewer->ClientToScreen(TPoint{500, 500});
  SetCursorPos(outside.X, outside.Y);
  EXPECT_EQ(covered.size(), 1u);
  viewer->HoverTimerTick(viewer->HoverTimer());
  EXPECT_EQ(covered, (std::vector<std::string>{"target.htm", ""}));
  EXPECT_FALSE(viewer->HoverTimer()->Enabled());

  // Over plain text the cursor is the viewer's own and the link is reported left at once.
  SimulateMouseMove(Panel(), link.X + 3, link.Y);
  SimulateMouseMove(Panel(), text.X + 3, text.Y);
  EXPECT_EQ(covered, (std::vector<std::string>{"target.htm", "", "target.htm", ""}));
  EXPECT_EQ(Panel().Cursor(), viewer->Cursor());
  EXPECT_FALSE(viewer->HoverTimer()->Enabled());
}

namespace {

// The number of pixels of the colour inside the rectangle of the bitmap.
int CountColor(TBitmap& bitmap, const TRect& r, TColor color) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (bitmap.Canvas().Pixels(x, y) == color) ++n;
  return n;
}

}  // namespace

TEST_F(Screen, MovingOntoALinkRepaintsItInItsHoverLook) {
  viewer->SethtOptions(viewer->htOptions() | htOverLinksActive);
  viewer->SetDefHotSpotColor(RGB(0, 0, 255));
  viewer->SetDefOverLinkColor(RGB(255, 0, 0));
  Load("<body bgcolor=white><p>text <a href=\"t.htm\">the link</a></p></body>");
  int paints = 0;
  TNotifyEvent paint = Panel().OnPaint;
  Panel().OnPaint = [&](TObject* s) {
    ++paints;
    paint(s);
  };
  TPoint link = PointOf(Find("the link"));
  TRect band = Rect(0, link.Y - 8, Panel().Width(), link.Y + 14);
  TBitmap before(Panel().Width(), Panel().Height());
  Panel().PaintTo(before);
  EXPECT_GT(CountColor(before, band, RGB(0, 0, 255)), 0);
  EXPECT_EQ(CountColor(before, band, RGB(255, 0, 0)), 0);

  ProcessMessages();
  paints = 0;
  SimulateMouseMove(Panel(), link.X + 3, link.Y);
  ProcessMessages();
  EXPECT_GT(paints, 0);  // the hover change asked for a repaint
  TBitmap after(Panel().Width(), Panel().Height());
  Panel().PaintTo(after);
  EXPECT_GT(CountColor(after, band, RGB(255, 0, 0)), 0);
  EXPECT_EQ(CountColor(after, band, RGB(0, 0, 255)), 0);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(Screen, PaintingAClipRectangleMatchesTheWholePaint) {
  Load("<body bgcolor=#F0F0E0><h1>Heading</h1><p>Some <b>bold</b> and <i>italic</i> words, <a href=x>a "
       "link</a>, and more words to fill a line or two of the panel.</p><ul><li>one<li>two</ul></body>");
  viewer->SetVPosition(5);
  TBitmap whole(Panel().Width(), Panel().Height());
  Panel().PaintTo(whole);
  for (TRect clip : {Rect(13, 7, 171, 61), Rect(0, 30, 400, 31), Rect(250, 40, 399, 120)}) {
    TBitmap part(clip.Width(), clip.Height());
    Panel().PaintRectTo(part, clip);
    int differing = 0;
    for (int y = 0; y < clip.Height(); ++y)
      for (int x = 0; x < clip.Width(); ++x)
        if (part.Canvas().Pixels(x, y) != whole.Canvas().Pixels(clip.Left + x, clip.Top + y)) ++differing;
    EXPECT_EQ(differing, 0) << clip.Left << "," << clip.Top;
  }
}

TEST_F(Screen, TheTopRowShowsTheInkOfTheLineAboveIt) {
  // Touching lines full of descenders: the ink of a line reaches the row below its box.
  std::string html = "<body bgcolor=white><p>";
  for (int i = 0; i < 30; ++i) html += "gjpqy gjpqy gjpqy gjpqy gjpqy<br>";
  Load(html + "</p></body>");
  TBitmap whole(Panel().Width(), Panel().Height());
  Panel().PaintTo(whole);
  auto ink = [&](TBitmap& bitmap, int row) {
    int n = 0;
    for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.Canvas().Pixels(x, row) != clWhite ? 1 : 0;
    return n;
  };
  // The top of the fifth line, where the fourth one's descenders end.
  int x = 0, top = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), 4 * 30, x, top));
  ASSERT_GT(top, 0);
  ASSERT_GT(ink(whole, top), 0);
  viewer->SetVPosition(top);
  ASSERT_EQ(viewer->VPosition(), top);
  TBitmap scrolled(Panel().Width(), Panel().Height());
  Panel().PaintTo(scrolled);
  int differing = 0;
  for (int y = 0; y + top < whole.Height(); ++y)
    for (int px = 0; px < whole.Width(); ++px)
      if (scrolled.Canvas().Pixels(px, y) != whole.Canvas().Pixels(px, top + y)) ++differing;
  EXPECT_EQ(differing, 0);
}

TEST_F(Screen, TextAfterANumberedItemHasNoBackground) {
  // A solid fill, an item's disc and its number, a rule: the text after them is drawn without a
  // background, so the top left corner of its cell keeps the page's white.
  Load("<body bgcolor=white><ol><table bgcolor=black></table><li>x<blockquote><li>q</blockquote><hr>end</ol></body>");
  TBitmap painted(Panel().Width(), Panel().Height());
  Panel().PaintTo(painted);
  int x = 0, top = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), Find("end"), x, top));
  EXPECT_EQ(painted.Canvas().Pixels(x, top - Doc().YOff), clWhite);
  EXPECT_EQ(painted.Canvas().Pixels(x + 1, top + 1 - Doc().YOff), clWhite);
}

TEST_F(Screen, AFloatOfAPreformattedLineShowsWhenTheLineIsScrolledAway) {
  // The picture floats from a line of no height: scrolled below that line, the view still shows
  // the picture's lower part, as the paint from the top does.
  std::string html = "<body bgcolor=white><pre><img src=none.gif width=40 height=80 align=left>\n</pre>";
  for (int i = 0; i < 40; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  Load(html + "</body>");
  TBitmap whole(Panel().Width(), Panel().Height());
  Panel().PaintTo(whole);
  const int down = 30;
  viewer->SetVPosition(down);
  ASSERT_EQ(viewer->VPosition(), down);
  TBitmap scrolled(Panel().Width(), Panel().Height());
  Panel().PaintTo(scrolled);
  int differing = 0, picture = 0;
  for (int y = 0; y + down < whole.Height(); ++y)
    for (int x = 0; x < 60; ++x) {
      if (scrolled.Canvas().Pixels(x, y) != whole.Canvas().Pixels(x, down + y)) ++differing;
      if (y < 40 && whole.Canvas().Pixels(x, down + y) != clWhite) ++picture;
    }
  EXPECT_GT(picture, 0);
  EXPECT_EQ(differing, 0);
}

TEST(PaintPanelTiles, TileStartFollowsTheScrollPosition) {
  // A 64-pixel picture, the view scrolled down by 100: rows at -36, 28, 92, ...
  TPaintPanel::TileStart t = TPaintPanel::TileOrigin(0, 100, 32, 64, Rect(0, 0, 200, 150));
  EXPECT_EQ(t.Y0, 28);
  EXPECT_EQ(t.X0, 0);
  EXPECT_TRUE(t.Whole);
  t = TPaintPanel::TileOrigin(10, 0, 32, 64, Rect(40, 20, 60, 30));
  EXPECT_EQ(t.X0, 54);  // -10, raised by 32 until at or right of 40
  EXPECT_EQ(t.Y0, 64);
  EXPECT_FALSE(t.Whole);
  // A tile as wide as the rectangle, starting at its left, counts as whole.
  t = TPaintPanel::TileOrigin(0, 0, 100, 10, Rect(0, 0, 100, 50));
  EXPECT_TRUE(t.Whole);
}

// ---------------------------------------------------------------------------------------------
// The scrolling loop

namespace {

// A clock that moves on by step milliseconds at every reading and runs a hook at a given reading.
struct SteppingClock {
  uint32_t Now = 1000;
  uint32_t Step;
  int Readings = 0;
  int HookAt;
  std::function<void()> Hook;
  SteppingClock(uint32_t step, int hookAt, std::function<void()> hook)
      : Step(step), HookAt(hookAt), Hook(std::move(hook)) {
    SetTickCountSource([this] {
      Now += Step;
      if (++Readings == HookAt && Hook) Hook();
      return Now;
    });
  }
};

}  // namespace

TEST_F(Screen, DraggingPastAnEdgeScrollsByTheEdgeStepsAtMostEvery100ms) {
  Load(TallPage());
  const int h = viewer->Height();
  struct Case {
    int y;      // where the mouse is held, panel coordinates
    int start;  // scroll position when the drag leaves the panel
    int step;   // the scroll of each step
  } cases[] = {{-20, 1000, -128}, {-5, 1000, -16}, {h + 20, 200, 128}, {h + 5, 200, 16}};
  for (const Case& c : cases) {
    viewer->SetVPosition(c.start);
    TPoint inside{100, 150};
    SimulateMouseDown(Panel(), mbLeft, inside.X, inside.Y);
    // Every reading is 60 ms on: a step at every second reading. At the eighth the mouse comes
    // back inside the panel, which ends the loop after that reading's step.
    SteppingClock clock(60, 8, [&] { SimulateMouseMove(Panel(), inside.X, inside.Y, ssLeft); });
    SimulateMouseMove(Panel(), 100, c.y, ssLeft);  // posts the loop
    ProcessMessages();
    EXPECT_EQ(viewer->VPosition(), c.start + 4 * c.step) << c.y;
    EXPECT_EQ(Doc().YOff, viewer->VPosition());
    // The selection followed the scrolling.
    EXPECT_GT(Doc().SelE, Doc().SelB) << c.y;
    SimulateMouseUp(Panel(), mbLeft, inside.X, inside.Y, ssLeft);
    ProcessMessages();
  }
}

TEST_F(Screen, MiddleButtonPanningScrollsWithItsCursors) {
  Load(TallPage());
  viewer->SetVPosition(400);
  SimulateMouseDown(Panel(), mbMiddle, 100, 100);
  EXPECT_TRUE(viewer->Panning());
  EXPECT_EQ(Panel().Cursor(), UpDownCursor);
  SimulateMouseUp(Panel(), mbMiddle, 100, 100);  // a click without moving leaves panning on
  EXPECT_TRUE(viewer->Panning());

  TCursor during = 0;
  SteppingClock clock(120, 3, [&] {
    during = Panel().Cursor();
    SimulateMouseMove(Panel(), 100, 110);  // back within 20 pixels: scrolling stops
  });
  SimulateMouseMove(Panel(), 100, 170);  // 70 below the start
  ProcessMessages();
  EXPECT_EQ(viewer->VPosition(), 400 + 3 * 32);
  EXPECT_EQ(during, DownOnlyCursor);
  EXPECT_EQ(Panel().Cursor(), UpDownCursor);

  // Upwards, slowly.
  SteppingClock up(120, 2, [&] { SimulateMouseMove(Panel(), 100, 100); });
  SimulateMouseMove(Panel(), 100, 70);
  ProcessMessages();
  EXPECT_EQ(viewer->VPosition(), 400 + 3 * 32 - 2 * 8);
  // Any key ends panning.
  SimulateKey(*viewer, VK_SPACE);
  EXPECT_FALSE(viewer->Panning());
  EXPECT_EQ(Panel().Cursor(), viewer->Cursor());
}

TEST_F(Screen, TheScrollingLoopEndsWhenItsViewerIsClearedOrFreed) {
  Load(TallPage());
  for (bool destroy : {false, true}) {
    viewer->SetVPosition(600);
    SimulateMouseDown(Panel(), mbLeft, 100, 150);
    // A timer of the message loop clears or frees the viewer while the loop pumps messages.
    TTimer timer;
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) {
      timer.SetEnabled(false);
      if (destroy)
        viewer.reset();
      else
        Load("<p>another document</p>");
    });
    SteppingClock clock(10, 1000000, nullptr);  // scrolling steps, but the mouse never returns
    SimulateMouseMove(Panel(), 100, -40, ssLeft);
    ProcessMessagesFor(50);
    if (destroy) {
      EXPECT_EQ(viewer, nullptr);
    } else {
      EXPECT_EQ(viewer->VPosition(), 0);  // the loop stopped scrolling the new document
      SimulateMouseUp(Panel(), mbLeft, 100, 150, ssLeft);
    }
  }
  ProcessMessages();
}

// ---------------------------------------------------------------------------------------------
// The saved position

TEST_F(Screen, SavedPositionKeepsOffsetsAndYBeyondSixteenBits) {
  Load("<p>top</p><div style=\"height:200000px\">tall</div><p>bottom</p>");
  ASSERT_GT(viewer->DocHeight(), 200000);
  viewer->SetVPosition(150000);
  TSavedPosition saved = viewer->SavedPosition();
  EXPECT_GT(saved.Section, 0);
  EXPECT_GT(saved.Offset, 65535);
  viewer->SetVPosition(0);
  viewer->SetSavedPosition(saved);
  EXPECT_EQ(viewer->VPosition(), 150000);
  viewer->SetSavedPosition(TSavedPosition{0, 100000});  // a plain Y
  EXPECT_EQ(viewer->VPosition(), 100000);
  // A section beyond the position list is ignored.
  viewer->SetSavedPosition(TSavedPosition{Doc().PositionList.Count() + 1, 0});
  EXPECT_EQ(viewer->VPosition(), 100000);
  // Relayout at another width keeps the place.
  viewer->SetVPosition(150000);
  viewer->SetBounds(0, 0, 300, 300);
  EXPECT_EQ(viewer->VPosition(), 150000);
}

// ---------------------------------------------------------------------------------------------
// The tiled background

TEST_F(Screen, TheBackgroundPictureTilesWithTheScrollPosition) {
  viewer->SetDefBackground(RGB(0, 255, 0));
  Load(TallPage());
  // A 32 by 64 picture: red above, blue below; its mask makes its left half transparent (the
  // picture is black there, as transparent pictures are prepared).
  TBitmap picture(32, 64);
  picture.Canvas().Brush().SetColor(RGB(255, 0, 0));
  picture.Canvas().FillRect(Rect(0, 0, 32, 32));
  picture.Canvas().Brush().SetColor(RGB(0, 0, 255));
  picture.Canvas().FillRect(Rect(0, 32, 32, 64));
  TBitmap mask(32, 64);
  mask.Canvas().Brush().SetColor(clBlack);
  mask.Canvas().FillRect(Rect(0, 0, 32, 64));
  TBitmap empty;  // a picture of no pixels counts as none
  viewer->SetVPosition(100);
  const int x = 352 + 20;  // column 20 of a tile, right of the text
  struct Case {
    TBitmap* picture;
    TBitmap* mask;
    bool showImages;
    TColor at0, at27, at28;  // panel rows 0, 27 and 28: tile rows 36, 63 and 0
  } cases[] = {
      {&picture, nullptr, true, RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0)},
      {&picture, &mask, true, RGB(0, 0, 255), RGB(0, 0, 255), RGB(255, 0, 0)},
      {&picture, nullptr, false, RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
      {&empty, nullptr, true, RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)},
  };
  for (const Case& c : cases) {
    Doc().BgBitmap = c.picture;
    Doc().BgMask = c.mask;
    Doc().ShowImages = c.showImages;
    TBitmap shot(Panel().Width(), Panel().Height());
    Panel().PaintTo(shot);
    EXPECT_EQ(shot.Canvas().Pixels(x, 0), c.at0);
    EXPECT_EQ(shot.Canvas().Pixels(x, 27), c.at27);
    EXPECT_EQ(shot.Canvas().Pixels(x, 28), c.at28);
  }
  // Through the transparent half the background colour shows.
  picture.Canvas().Brush().SetColor(clBlack);
  picture.Canvas().FillRect(Rect(0, 0, 16, 64));
  mask.Canvas().Brush().SetColor(clWhite);
  mask.Canvas().FillRect(Rect(0, 0, 16, 64));
  Doc().BgBitmap = &picture;
  Doc().BgMask = &mask;
  Doc().ShowImages = true;
  TBitmap shot(Panel().Width(), Panel().Height());
  Panel().PaintTo(shot);
  EXPECT_EQ(shot.Canvas().Pixels(352 + 5, 28), RGB(0, 255, 0));
  EXPECT_EQ(shot.Canvas().Pixels(352 + 20, 28), RGB(255, 0, 0));

  // A picture of one pixel by three keeps its phase: panel row y shows picture row (y + 100) mod 3.
  TBitmap thin(1, 3);
  thin.Canvas().SetPixels(0, 0, RGB(255, 0, 0));
  thin.Canvas().SetPixels(0, 1, RGB(0, 0, 255));
  thin.Canvas().SetPixels(0, 2, RGB(255, 255, 255));
  Doc().BgBitmap = &thin;
  Doc().BgMask = nullptr;
  Panel().PaintTo(shot);
  const TColor rows[3] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int y = 0; y < 200; y += 37) EXPECT_EQ(shot.Canvas().Pixels(370, y), rows[(y + 100) % 3]) << y;
  Doc().BgBitmap = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Images

TEST_F(Screen, ImagesRaiseTheirOverAndClickEvents) {
  viewertest::TempFolder folder;
  // A 1 by 1 GIF picture, drawn 60 by 40.
  folder.Write("p.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00"
                                    "\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                                    43));
  const std::string page = folder.Write(
      "i.htm", "<p><img src=\"p.gif\" width=60 height=40 border=0> <a href=\"x.htm\"><img src=\"p.gif\" "
               "width=60 height=40 border=0></a> words</p>");
  viewer->OpenFile(page);
  ProcessMessages();
  std::vector<std::string> log;
  viewer->OnImageOver = [&](TObject*, TObject* obj, TShiftState, int x, int y) {
    log.push_back("over " + std::to_string(x) + "," + std::to_string(y));
  };
  viewer->OnImageClick = [&](TObject*, TObject* obj, TMouseButton b, TShiftState, int x, int y) {
    log.push_back("click " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  viewer->OnHotSpotClick = [](TObject*, const std::string&, bool& handled) { handled = true; };
  // The first picture: its top-left corner is where its marker character is drawn.
  TPoint plain = PointOf(0);
  plain.Y -= 6;
  SimulateMouseMove(Panel(), plain.X + 10, plain.Y + 5);
  SimulateMouseMove(Panel(), plain.X + 12, plain.Y + 7);
  EXPECT_EQ(Panel().Cursor(), crArrow);  // a plain image shows the arrow
  SimulateMouseDown(Panel(), mbLeft, plain.X + 12, plain.Y + 7);
  SimulateMouseUp(Panel(), mbLeft, plain.X + 12, plain.Y + 7, ssLeft);
  // One event per move, with the point inside the picture; the click with its button.
  EXPECT_EQ(log, (std::vector<std::string>{"over 10,5", "over 12,7", "click 0 12,7"}));
  // The linked picture: the hand, and the hover timer runs.
  TPoint linked = PointOf(2);
  linked.Y -= 6;
  SimulateMouseMove(Panel(), linked.X + 10, linked.Y + 5);
  EXPECT_EQ(Panel().Cursor(), HandCursor);
  EXPECT_TRUE(viewer->HoverTimer()->Enabled());
  EXPECT_EQ(viewer->HoverURL(), "x.htm");
}
