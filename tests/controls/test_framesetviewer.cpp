// Tests of the frame viewer on the offscreen platform: frame sizes from ROWS and COLS, nested sets,
// border dragging, link targets, the main and frame histories, meta refresh, and the limits that
// keep bad frame-set documents harmless.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/FrameSetViewer.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

using viewertest::DocumentText;
using viewertest::TempFolder;

// The title is put into the page twice, as the document title and as visible text, so a test can
// look for it through either one. Both strings go in as raw markup.
std::string Page(const std::string& title, const std::string& body = std::string()) {
  return "<html><head><title>" + title + "</title></head><body><p>" + title + "</p>" + body + "</body></html>";
}

// A frame viewer of a given size over a folder of documents.
class FrameViewerTest : public ::testing::Test {
 protected:
  // The expected sizes in the tests build on this window of 300 by 400: two equal rows come to 200
  // each and three equal rows to 133.
  void SetUp() override { Viewer.SetBounds(0, 0, 300, 400); }

  std::string Write(const std::string& name, const std::string& text) { return Folder.Write(name, text); }

  // The set is looked up on every call, because opening a file or stepping through a history can
  // put another set in its place. Don't hold the reference across such a step.
  TFrameSet& Top() { return *Viewer.CurFrameSet(); }
  // The list of the top set is keyed by upper-case names and also covers frames of nested sets and
  // of frame-set documents loaded into frames, so one lookup reaches any depth. An unknown name
  // gives null, which several tests use to show that a frame is gone.
  TfvFrame* Frame(const std::string& name) {
    int i = Top().FrameNames.IndexOf(AnsiUpperCase(name));
    return i < 0 ? nullptr : static_cast<TfvFrame*>(Top().FrameNames.Objects(i));
  }
  // Only the file name is compared, so the location of the temporary folder doesn't matter. A
  // missing frame gives a text that matches no document, and the test fails with a readable
  // message instead of crashing.
  std::string Shown(const std::string& frameName) {
    TfvFrame* f = Frame(frameName);
    return f ? ExtractFileName(f->Source) : "(none)";
  }
  // A link clicked in the frame's viewer, which has the focus.
  void Click(const std::string& frameName, const std::string& href) {
    // The name must belong to an existing frame, since only its viewer is checked. A frame that
    // holds a nested set has no viewer and stops here.
    TDocViewer* v = Frame(frameName)->Viewer.get();
    ASSERT_NE(v, nullptr) << frameName;
    Top().ViewerEntered(v);
    // Starts as false, so the check after the call proves that the frame viewer itself set it.
    bool handled = false;
    Viewer.ChildLinkClicked(v, href, handled);
    EXPECT_TRUE(handled);
  }

  // Declared before the viewer and therefore destroyed after it, so the documents outlive the
  // viewer that shows them.
  TempFolder Folder;
  TFrameSetViewer Viewer;
};

// ---- sizes

TEST(FrameDimensions, RowsAndColsEntries) {
  // One int carries three kinds of size. Pixels are positive, held between 1 and 5000. Weights run
  // from -1 to -99, so 200* becomes -99. Percentages lie below that as -(100 + percent), so 50%
  // gives -150, and 950% stops at -1000. An empty entry counts as weight 1. The ranges must not
  // overlap, or a reader of the value could not tell the kinds apart.
  struct Case {
    const char* Text;
    std::vector<int> Expected;
  } cases[] = {
      {"100,50%,*", {100, -150, -1}},
      {"*,2*", {-1, -2}},
      {"3*,200*", {-3, -99}},
      {"0, 6000 ,950%", {1, 5000, -1000}},
      {"", {-1}},
      {" , ,", {-1, -1, -1}},
      // A long number saturates instead of ending the parse.
      {"123456789012345678901234567890,*", {5000, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDimensions(c.Text), c.Expected) << c.Text;
  // Twenty-five entries and a trailing comma go in, but the result stops at twenty, the same limit
  // that a set has for its children.
  std::string many;
  for (int i = 0; i < 25; ++i) many += "10,";
  EXPECT_EQ(ParseDimensions(many).size(), 20u);
}

TEST_F(FrameViewerTest, NestedSetsGetTheirShareOfTheWindow) {
  Write("top.html", Page("Top"));
  Write("left.html", Page("Left"));
  Write("right.html", Page("Right"));
  Write("bottom.html", Page("Bottom"));
  // Of 400 pixels in height the rows take 100, then 50% = 200, and the star gets the remaining
  // 100. The middle row is itself a set, whose 300 pixels in width split 1:2 into 100 and 200.
  std::string set = Write("set.html",
                          "<title>Frames</title><frameset rows='100,50%,*'><frame name=top src=top.html>"
                          "<frameset cols='*,2*'><frame name=left src=left.html><frame name=right src=right.html>"
                          "</frameset><frame name=bottom src=bottom.html></frameset>");
  Viewer.OpenFile(set);
  EXPECT_EQ(Top().Title, "Frames");
  // Viewers are counted through the nested set as well: two in the outer rows and two in the
  // middle one.
  EXPECT_EQ(Viewer.ViewerCount(), 4);
  ASSERT_EQ(Top().Children.size(), 3u);
  std::vector<int> heights;
  for (auto& child : Top().Children) heights.push_back(child->Height());
  EXPECT_EQ(heights, (std::vector<int>{100, 200, 100}));
  EXPECT_EQ(Frame("left")->Width(), 100);
  EXPECT_EQ(Frame("right")->Width(), 200);
  EXPECT_EQ(Frame("right")->Left(), 100);
  // Frames are child windows holding their own viewers, which show their documents.
  EXPECT_EQ(Frame("right")->Viewer->Parent(), Frame("right"));
  EXPECT_NE(DocumentText(*Frame("bottom")->Viewer).find("Bottom"), std::string::npos);
  EXPECT_EQ(Frame("top")->Viewer->DocumentTitle(), "Top");
}

TEST_F(FrameViewerTest, SizesInPixelsPercentAndWeights) {
  // Pixels are served before percentages: in '50%,50%,100' the fixed row keeps its 100 and the two
  // halves, which ask for 200 each, share the 300 left as 150 and 150. When pixels alone ask for
  // too much they shrink in proportion, so 300 and 300 become 200 and 200. Three equal weights
  // give 400 / 3 = 133, rounded down.
  struct Case {
    const char* Attributes;
    int Frames;
    std::vector<int> Expected;  // heights for ROWS, widths for COLS
  } cases[] = {
      {"rows='100,50%,*'", 3, {100, 200, 100}},
      {"cols='*,2*'", 2, {100, 200}},
      {"rows='300,300'", 2, {200, 200}},  // too little room: shared in proportion
      {"rows='50%,50%,100'", 3, {150, 150, 100}},
      {"rows='*,*,*'", 2, {133, 133, 133}},      // the missing frame is made empty
      {"rows='*'", 3, {133, 133, 133}},          // missing entries are weight 1
      {"cols='20%' rows='*,*'", 2, {200, 200}},  // ROWS of two entries wins
      {"rows='*' cols='*,*'", 2, {150, 150}},    // a single ROWS entry yields to COLS
  };
  for (const Case& c : cases) {
    std::string frames;
    for (int i = 0; i < c.Frames; ++i) frames += "<frame>";
    // The index in the table gives each case a file of its own. Opening the file already shown
    // would only add a history entry for the same set, and the new attributes would not be read.
    std::string name = "set" + std::to_string(&c - cases) + ".html";
    Viewer.OpenFile(Write(name, std::string("<frameset ") + c.Attributes + ">" + frames + "</frameset>"));
    std::vector<int> sizes;
    // Children are measured along the direction of the split that the set has chosen, which is
    // what the cases with both ROWS and COLS depend on.
    for (auto& child : Top().Children) sizes.push_back(Top().Rows ? child->Height() : child->Width());
    EXPECT_EQ(sizes, c.Expected) << c.Attributes;
  }
}

TEST_F(FrameViewerTest, BordersFollowTheBorderAttribute) {
  // In these cases the outer border makes up what the bevel lacks of two pixels: bevel 0 gives 2,
  // bevel 1 gives 1, and bevels of 2 or 3 give none.
  struct Case {
    const char* Attribute;
    int FrameBevel;  // 0: none
    int OuterBorder;
  } cases[] = {{"", 2, 0}, {"border=0", 0, 2}, {"border=1", 1, 1}, {"frameborder=3", 3, 0}};
  Write("a.html", Page("A"));
  for (const Case& c : cases) {
    std::string name = std::string("b") + std::to_string(&c - cases) + ".html";
    Viewer.OpenFile(Write(name, std::string("<frameset rows=* ") + c.Attribute + "><frame src=a.html></frameset>"));
    // Children are held through a common base, as a child may be a frame or another set. The cast
    // gives null if the single child is not a frame.
    TfvFrame* f = dynamic_cast<TfvFrame*>(Top().Children[0].get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->BevelOuter() == bvNone ? 0 : f->BevelWidth(), c.FrameBevel) << c.Attribute;
    EXPECT_EQ(Top().OuterBorder, c.OuterBorder) << c.Attribute;
    // The viewer inside drops its own border exactly when the frame has no bevel.
    EXPECT_EQ(f->Viewer->BorderStyle() == htNone, c.FrameBevel == 0) << c.Attribute;
  }
}

TEST_F(FrameViewerTest, DraggingALineRescalesItsNeighbours) {
  Write("a.html", Page("A"));
  std::string set = Write("drag.html",
                          "<frameset rows='*,*'><frame name=a src=a.html><frame name=b src=a.html>"
                          "</frameset>");
  Viewer.OpenFile(set);
  TfvFrame* a = Frame("a");
  TfvFrame* b = Frame("b");
  // The line between the rows therefore lies at y = 200, and the pointer at 197 in the next step
  // is three pixels away from it.
  ASSERT_EQ(a->Height(), 200);
  // Near the line the frame shows the split cursor; a press there starts the drag.
  a->BorderMouseMove(a, 0, 10, 197);
  EXPECT_EQ(a->Cursor(), crVSplit);
  a->BorderMouseDown(a, mbLeft, 0, 10, 197);
  EXPECT_EQ(Top().DragSet, &Top());
  a->BorderMouseMove(a, ssLeft, 10, 300);
  // The drag line is drawn around the pointer, starting one pixel above it: 300 - 1 = 299.
  EXPECT_EQ(Top().DragLineRect().Top, 299);
  a->BorderMouseUp(a, mbLeft, 0, 10, 300);
  EXPECT_EQ(Top().DragSet, nullptr);
  // The line moved from 200 to 300, so the upper frame gains the 100 pixels that the lower one
  // loses, and the total stays 400.
  EXPECT_EQ(a->Height(), 300);
  EXPECT_EQ(b->Height(), 100);
  EXPECT_EQ(b->Top(), 300);
  EXPECT_EQ(Top().SizeTotal, 400);
  // A new window size divides the set by its ROWS again.
  Viewer.SetBounds(0, 0, 300, 500);
  // Half of 500. Had the dragged proportion of 3:1 been kept, this would be 375.
  EXPECT_EQ(a->Height(), 250);

  // A line next to a frame that may not be resized gives no split cursor.
  std::string fixed = Write("fixed.html",
                            "<frameset rows='*,*'><frame name=c src=a.html noresize>"
                            "<frame name=d src=a.html></frameset>");
  Viewer.OpenFile(fixed);
  TfvFrame* d = Frame("d");
  // One pixel below the line, in the frame that may itself be resized. Its neighbour above is
  // fixed, and one fixed side is enough to block the line.
  d->BorderMouseMove(d, 0, 10, 1);
  EXPECT_NE(d->Cursor(), crVSplit);
}

TEST_F(FrameViewerTest, OuterEdgeOfANestedSetDrivesTheEnclosingSet) {
  Write("a.html", Page("A"));
  Viewer.OpenFile(Write("edge.html",
                        "<frameset rows='*,*'><frame name=top src=a.html>"
                        "<frameset cols='*,*'><frame name=l src=a.html><frame name=r src=a.html>"
                        "</frameset></frameset>"));
  TfvFrame* l = Frame("l");
  // Two pixels below the nested set's top edge: the top set's line between its rows.
  l->BorderMouseMove(l, 0, 50, 2);
  EXPECT_EQ(l->Cursor(), crVSplit);
  // The hit is recorded in the set that owns the line, not in the nested set under the pointer.
  // Index 1 is the line between the first and the second child.
  EXPECT_EQ(Top().LineIndex, 1);
}

TEST_F(FrameViewerTest, SetsWithoutRoomKeepSizesOfZero) {
  Write("a.html", Page("A"));
  // The height must be zero before the file is opened, so that the first layout already has
  // nothing to share out.
  Viewer.SetBounds(0, 0, 300, 0);
  Viewer.OpenFile(Write("flat.html",
                        "<frameset rows='100,200'><frame name=a src=a.html><frame name=b src=a.html>"
                        "</frameset>"));
  EXPECT_EQ(Top().SizeTotal, 0);
  for (auto& child : Top().Children) EXPECT_EQ(child->Height(), 0);
  // A drag in a set without room ends without a change.
  Top().DragSet = &Top();
  // Together with the drag set, this puts the set by hand into the state of a drag in progress.
  // The release then has to cope with a total size of 0, which cannot serve as a divisor when
  // sizes are rescaled.
  Top().LineIndex = 1;
  Top().BorderMouseUp(&Top(), mbLeft, 0, 5, 5);
  EXPECT_EQ(Top().DragSet, nullptr);
  for (auto& child : Top().Children) EXPECT_EQ(child->Height(), 0);
}

TEST_F(FrameViewerTest, ASetTakesAtMostTwentyChildren) {
  std::string frames;
  for (int i = 0; i < 25; ++i) frames += "<frame name=f" + std::to_string(i) + ">";
  frames += "<frameset><frame name=late></frameset>";
  // Both limits are exceeded at once: 60 column entries and 26 children, the last being a nested
  // set. Because that set comes after the twentieth child, its frame "late" never gets a name in
  // the list.
  Viewer.OpenFile(Write("many.html", "<frameset cols='" + std::string(60, '*') + "'>" + frames + "</frameset>"));
  EXPECT_EQ(Top().Children.size(), 20u);
  EXPECT_EQ(Top().NumDims, 20);
  EXPECT_EQ(Frame("late"), nullptr);
  // Numbering starts at 0, so f19 is the twentieth frame and the last one accepted.
  EXPECT_NE(Frame("f19"), nullptr);
}

// ---- loading

TEST_F(FrameViewerTest, MissingFramesShowTheirErrorPageSafely) {
  // The name mixes plain tags with character entities. Entities in the attribute are decoded once,
  // so &lt; arrives as a less-than sign, and the error page has to escape the whole name again to
  // show it as text.
  Viewer.OpenFile(Write("broken.html",
                        "<frameset rows=*><frame name=x src='gone<b>x</b>&lt;!--x--&gt;.html'>"
                        "</frameset>"));
  TfvFrame* x = Frame("x");
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->Viewer, nullptr);
  std::string text = DocumentText(*x->Viewer);
  EXPECT_NE(text.find("Can't load "), std::string::npos) << text;
  // The name is shown as written, not read as markup.
  EXPECT_NE(text.find("gone<b>x</b><!--x-->.html"), std::string::npos) << text;

  // A missing document fails differently at the top: a frame shows an error page, while opening
  // the file for the whole view throws and leaves the former set in place.
  EXPECT_THROW(Viewer.OpenFile(Folder.Path.string() + "/nothing-here.html"), EfvLoadError);
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "broken.html");
}

TEST_F(FrameViewerTest, FramesLoadFourLevelsDeep) {
  // Each level is a frame-set document whose one frame loads the next level.
  for (int i = 1; i <= 6; ++i)
    Write("level" + std::to_string(i) + ".html", "<frameset rows=*><frame name=n" + std::to_string(i) + " src=level" +
                                                     std::to_string(i + 1) + ".html></frameset>");
  Viewer.OpenFile(Folder.Path.string() + "/level1.html");
  for (int i = 1; i <= 4; ++i) EXPECT_NE(Frame("n" + std::to_string(i))->NestedSet, nullptr) << i;
  // The document of level 5 was still loaded, as the nested set of n4, so its frame n5 exists and
  // has a name. That frame loads nothing more and has neither a set nor a viewer.
  TfvFrame* fifth = Frame("n5");
  ASSERT_NE(fifth, nullptr);
  EXPECT_EQ(fifth->NestedSet, nullptr);
  EXPECT_EQ(fifth->Viewer, nullptr);
}

TEST_F(FrameViewerTest, ADocumentShowingItselfInManyFramesStaysBounded) {
  std::string frames;
  for (int i = 0; i < 20; ++i) frames += "<frame src=self.html>";
  // Every frame would load twenty more, giving 20, 400, 8000 and so on, so a limit on depth alone
  // would still allow a huge number. The total count has to be limited too.
  Viewer.OpenFile(Write("self.html", "<frameset cols='" + std::string(20, '*') + "'>" + frames + "</frameset>"));
  // The margin of 20 is the most children that one set can take.
  EXPECT_LE(Top().FrameCount, TFrameSet::MaxFrames + 20);
  // More than the first twenty frames shows that the document was really loaded into some frame,
  // so the limit above was put to the test.
  EXPECT_GT(Top().FrameCount, 20);
}

TEST(FrameNames, PicturesAndTextByExtension) {
  // Case is ignored, and a dot in a folder name is no extension. The two checks differ in
  // strictness: .JPEGX still counts as a picture, but .txt2 does not count as text.
  struct Case {
    const char* Name;
    bool Image, Text;
  } cases[] = {{"a.GIF", true, false}, {"b.jpeg", true, false},  {"c.JPEGX", true, false},
               {"d.txt", false, true}, {"e.txt2", false, false}, {"dir.gif/file", false, false},
               {"plain", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsImageName(c.Name), c.Image) << c.Name;
    EXPECT_EQ(IsTextName(c.Name), c.Text) << c.Name;
  }
}

// ---- link targets

class LinkTargets : public FrameViewerTest {
 protected:
  void SetUp() override {
    FrameViewerTest::SetUp();
    // Set before the first document is opened, so that the tests which go back have an entry to
    // return to.
    Viewer.SetHistoryMaxCount(10);
    // The base target applies to links that name none of their own, so the clicks in these tests
    // need to pass only an address. Targets that begin with an underscore give file names with two
    // of them, such as link__self.html.
    for (const char* target : {"_self", "main", "_top", "_parent", "elsewhere"})
      Write(std::string("link_") + target + ".html", "<base target=" + std::string(target) + ">" + Page(target));
    Write("a.html", Page("A"));
    Write("b.html", Page("B"));
    Write("inner.html",
          "<frameset cols=*,*><frame name=il src=link__parent.html><frame name=ir src=b.html>"
          "</frameset>");
    // The frames self, named, top, parent and unknown sit in nested sets of this one document, so
    // for them "_parent" means the whole view. Only il and ir, inside the document loaded by
    // holder, have a frame as their parent.
    Set = Write("targets.html",
                "<frameset rows='*,*,*'><frame name=main src=a.html>"
                "<frameset cols='*,*'><frame name=self src=link__self.html><frame name=named src=link_main.html>"
                "</frameset>"
                "<frameset cols='*,*,*,*'><frame name=top src=link__top.html><frame name=parent src=link__parent.html>"
                "<frame name=unknown src=link_elsewhere.html><frame name=holder src=inner.html></frameset>"
                "</frameset>");
    Viewer.OpenFile(Set);
  }
  std::string Set;
};

TEST_F(LinkTargets, EachTargetPicksItsFrame) {
  Click("self", "b.html");
  EXPECT_EQ(Shown("self"), "b.html");
  Click("named", "b.html");
  EXPECT_EQ(Shown("main"), "b.html");
  EXPECT_EQ(Shown("named"), "link_main.html");

  // An unknown target goes to the blank-window event and loads nothing.
  std::vector<std::string> requests;
  Viewer.OnBlankWindowRequest = [&](TObject*, const std::string& target, const std::string& url) {
    requests.push_back(target + " " + url);
  };
  Click("unknown", "b.html");
  // The owner gets the address as the link has it, not expanded to a full path.
  EXPECT_EQ(requests, std::vector<std::string>{"elsewhere b.html"});
  EXPECT_EQ(Shown("unknown"), "link_elsewhere.html");

  // "_parent" in a frame of a frame-set document shown in a frame: that frame shows the link.
  Click("il", "a.html");
  EXPECT_EQ(Shown("holder"), "a.html");
  // Loading a plain document into holder removed the inner set, and the names of its frames left
  // the list with it.
  EXPECT_EQ(Frame("il"), nullptr);
}

TEST_F(LinkTargets, TopAndParentOfTheTopSetReplaceTheWholeView) {
  Click("top", "a.html");
  EXPECT_EQ(Viewer.ViewerCount(), 1);
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "a.html");
  // Needed for the second half: the frame "parent" exists only in targets.html, which the first
  // click replaced.
  Viewer.HistoryBack();
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "targets.html");
  Click("parent", "b.html");
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "b.html");
}

TEST_F(LinkTargets, OwnerMayClaimALink) {
  std::vector<std::string> claimed;
  // The event comes before the target frame is loaded, so setting the flag stops the load. The
  // target passed is the one from the page's base element.
  Viewer.OnHotSpotTargetClick = [&](TObject*, const std::string& target, const std::string& url, bool& handled) {
    claimed.push_back(target + " " + url);
    handled = url.find("http://") != std::string::npos;
  };
  Click("named", "http://example.org/");
  EXPECT_EQ(claimed, std::vector<std::string>{"main http://example.org/"});
  EXPECT_EQ(Shown("main"), "a.html");
}

// The mouse through the platform: a click on a link whose document is a frame-set document frees
// the clicked viewer (after its click has returned), and a press on a frame's bevel drags the line.
TEST_F(LinkTargets, RealClicksAndDragsThroughThePlatform) {
  Viewer.Show();
  Write("go.html", "<body><p><a href=inner.html>go there now</a></p></body>");
  Click("self", "go.html");
  TDocViewer* v = Frame("self")->Viewer.get();
  // Lets pending window messages run before positions in the new document are asked for.
  ProcessMessages();
  int pos = v->SectionList()->SearchText(0, "there", true);
  ASSERT_GE(pos, 0);
  int x = 0, y = 0;
  ASSERT_TRUE(v->SectionList()->CaretToPoint(&v->PaintPanel()->Canvas(), pos, x, y));
  // Turns a document position into one on the panel by taking off the scroll offset. The six
  // pixels move the point from the top edge of the line into the text.
  y += 6 - v->SectionList()->YOff;
  SimulateMouseDown(*v->PaintPanel(), mbLeft, x, y);
  SimulateMouseUp(*v->PaintPanel(), mbLeft, x, y, ssLeft);
  // The link is followed only once the click has returned, so the message loop must run before the
  // result can be seen. The viewer pointer taken above must not be used from here on.
  ProcessMessagesFor(50);
  EXPECT_NE(Frame("self")->NestedSet, nullptr);
  EXPECT_EQ(Frame("self")->Viewer, nullptr);
  EXPECT_NE(Frame("il"), nullptr);

  // The lowered bevel of the frame "main" lies over the line between the first two rows.
  TfvFrame* main = Frame("main");
  // The frame is the first row and starts at the top, so its height is also the position of the
  // line. One pixel less is the last row of pixels that still belongs to the frame.
  int line = main->Height();
  SimulateMouseMove(*main, 50, line - 1);
  EXPECT_EQ(main->Cursor(), crVSplit);
  SimulateMouseDown(*main, mbLeft, 50, line - 1);
  SimulateMouseMove(*main, 50, line + 40, ssLeft);
  SimulateMouseUp(*main, mbLeft, 50, line + 40, ssLeft);
  EXPECT_EQ(main->Height(), line + 40);
}

// ---- histories

TEST_F(FrameViewerTest, FrameStepsAreUndoneNewestFirstThenTheMainHistory) {
  Viewer.SetHistoryMaxCount(10);
  int changes = 0;
  Viewer.OnHistoryChange = [&](TObject*) { ++changes; };
  Write("start.html", Page("Start"));
  for (const char* n : {"a1.html", "a2.html", "b1.html", "b2.html"}) Write(n, Page(n));
  std::string set = Write("two.html",
                          "<frameset cols='*,*'><frame name=a src=a1.html><frame name=b src=b1.html>"
                          "</frameset>");
  Viewer.OpenFile(Folder.Path.string() + "/start.html");
  Viewer.OpenFile(set);
  EXPECT_EQ(Viewer.HistoryCount(), 2);
  Click("a", "a2.html");
  Click("b", "b2.html");
  EXPECT_GT(changes, 0);
  EXPECT_TRUE(Viewer.BackButtonEnabled());
  EXPECT_FALSE(Viewer.FwdButtonEnabled());

  // The steps were a2, then b2. Going back undoes b2 first although it happened in another frame,
  // then a2, and only when no frame step is left does the main history move to start.html.
  Viewer.HistoryBack();
  EXPECT_EQ(Shown("b"), "b1.html");
  EXPECT_EQ(Shown("a"), "a2.html");
  Viewer.HistoryBack();
  EXPECT_EQ(Shown("a"), "a1.html");
  Viewer.HistoryBack();
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "start.html");
  EXPECT_FALSE(Viewer.BackButtonEnabled());

  // The way forward mirrors the way back: the main entry returns first with both frames at their
  // first documents, then a2 and b2 follow in the order in which they were clicked.
  Viewer.HistoryForward();
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "two.html");
  Viewer.HistoryForward();
  EXPECT_EQ(Shown("a"), "a2.html");
  EXPECT_EQ(Shown("b"), "b1.html");
  Viewer.HistoryForward();
  EXPECT_EQ(Shown("b"), "b2.html");
  EXPECT_FALSE(Viewer.FwdButtonEnabled());
}

TEST_F(FrameViewerTest, ForwardStillChoosesFrameEntriesAfterLongUse) {
  Viewer.SetHistoryMaxCount(10);
  // Starts the numbering of frame steps at a high value, as after many clicks. Choosing between a
  // frame step and a main step must not depend on these numbers being small. The counter is global
  // and keeps its value for later tests in the same process.
  FrameHistorySeqNo = 20000;
  for (const char* n : {"a1.html", "a2.html", "b1.html"}) Write(n, Page(n));
  Write("start.html", Page("Start"));
  Viewer.OpenFile(Folder.Path.string() + "/start.html");
  Viewer.OpenFile(Write("two.html",
                        "<frameset cols='*,*'><frame name=a src=a1.html><frame name=b src=b1.html>"
                        "</frameset>"));
  Click("a", "a2.html");
  Viewer.HistoryBack();
  EXPECT_EQ(Shown("a"), "a1.html");
  Viewer.HistoryForward();
  EXPECT_EQ(Shown("a"), "a2.html");
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "two.html");
}

TEST_F(FrameViewerTest, MainHistoryKeepsAtMostItsCapAndErasingDisablesTheButtons) {
  Viewer.SetHistoryMaxCount(3);
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) files.push_back(Write("p" + std::to_string(i) + ".html", Page("P" + std::to_string(i))));
  for (const std::string& f : files) Viewer.OpenFile(f);
  // Four files were opened with room for three, so p0 was dropped and p1 is now the oldest. Two
  // steps back from p3 reach it, and a third changes nothing.
  EXPECT_EQ(Viewer.HistoryCount(), 3);
  Viewer.HistoryBack();
  Viewer.HistoryBack();
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "p1.html");
  Viewer.HistoryBack();  // the oldest entry went
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "p1.html");

  int changes = 0;
  Viewer.OnHistoryChange = [&](TObject*) { ++changes; };
  Viewer.EraseHistory();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(Viewer.BackButtonEnabled());
  EXPECT_FALSE(Viewer.FwdButtonEnabled());
  // With nothing left to erase, a second call raises no event.
  Viewer.EraseHistory();
  EXPECT_EQ(changes, 1);

  // Raising the cap erases every history too.
  Viewer.OpenFile(files[2]);
  Viewer.OpenFile(files[3]);
  ASSERT_TRUE(Viewer.BackButtonEnabled());
  // Guards the check further down: the viewer must have entries of its own, or finding none after
  // the change of cap would prove nothing.
  ASSERT_GT(Viewer.ActiveViewer()->HistoryNames().Count(), 0);
  Viewer.SetHistoryMaxCount(5);
  EXPECT_FALSE(Viewer.BackButtonEnabled());
  // The viewer of the frame loses its own history as well, and takes the new cap.
  EXPECT_EQ(Viewer.ActiveViewer()->HistoryNames().Count(), 0);
  EXPECT_EQ(Viewer.ActiveViewer()->HistoryMaxCount(), 5);
}

TEST_F(FrameViewerTest, APlainDocumentIsATopSetOfOneFrame) {
  Viewer.SetHistoryMaxCount(10);
  std::string tall = "<title>tall</title><p><a href=b.html>to b</a></p>";
  for (int i = 0; i < 200; ++i) tall += "<p>line " + std::to_string(i) + "</p>";
  tall += "<p id=end>end</p>";
  std::string a = Write("a.html", tall);
  Write("b.html", Page("B"));
  Viewer.OpenFile(a);
  EXPECT_EQ(Top().Title, "tall");
  ASSERT_EQ(Viewer.ViewerCount(), 1);
  // The file already shown: another main entry holding the same set.
  Viewer.OpenFile(a);
  ASSERT_EQ(Viewer.HistoryCount(), 2);
  // Both entries point to one set, so dropping one of them must not free a set that the other
  // still holds.
  EXPECT_EQ(Viewer.HistoryNames().Objects(0), Viewer.HistoryNames().Objects(1));

  // A link to an anchor of the same file only scrolls; a link to another file replaces the view.
  TDocViewer* v = Viewer.ActiveViewer();
  bool handled = false;
  Viewer.ChildLinkClicked(v, "#end", handled);
  EXPECT_GT(v->VPosition(), 0);
  EXPECT_EQ(Viewer.HistoryCount(), 2);
  // Kept to compare after going back. The viewer pointer itself is not used again once the view
  // has been replaced.
  int scrolled = v->VPosition();
  Viewer.ChildLinkClicked(v, "b.html", handled);
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "b.html");
  EXPECT_EQ(Viewer.HistoryCount(), 3);
  // Back comes to the same place of the document.
  Viewer.HistoryBack();
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "a.html");
  EXPECT_EQ(Viewer.ActiveViewer()->VPosition(), scrolled);
}

TEST_F(FrameViewerTest, ReloadKeepsEveryFramePosition) {
  std::string tall;
  for (int i = 0; i < 200; ++i) tall += "<p>line " + std::to_string(i) + "</p>";
  Write("tall.html", "<title>tall</title>" + tall);
  Viewer.OpenFile(Write("pair.html",
                        "<frameset rows=*,*><frame name=a src=tall.html><frame name=b src=tall.html>"
                        "</frameset>"));
  TDocViewer* a = Frame("a")->Viewer.get();
  a->ScrollToY(500);
  // The position is read back instead of assumed to be 500, because the viewer decides where it
  // really stops.
  int before = a->VPosition();
  ASSERT_GT(before, 0);
  Viewer.ReloadAll();
  // The viewer is fetched again through its frame, as a reload may put another one in place of the
  // pointer held above.
  EXPECT_EQ(Frame("a")->Viewer->VPosition(), before);
  // Both frames show the same file, yet the position belongs to the frame: the second one stays at
  // the top.
  EXPECT_EQ(Frame("b")->Viewer->VPosition(), 0);
}

TEST_F(FrameViewerTest, FollowedLinksAreMarkedVisitedInEveryFrame) {
  std::string b = Write("b.html", Page("B"));
  Write("links.html", "<body><p><a href=b.html>to b</a> <a href=c.html>to c</a></p></body>");
  Viewer.OpenFile(Write("pair.html",
                        "<frameset cols=*,*><frame name=x src=links.html><frame name=y src=links.html>"
                        "</frameset>"));
  Click("x", "b.html");
  // Visited links are stored as full paths, although the page names only b.html.
  EXPECT_EQ(Viewer.Visited().Strings(0), b);
  std::vector<bool> marks;
  // The click happened in x, but the marks are read in y. Its first link leads to the visited
  // file, the second does not.
  for (TFontObj* run : Frame("y")->Viewer->SectionList()->LinkFonts) marks.push_back(run->Visited);
  EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

TEST_F(FrameViewerTest, RequestModeAsksTheOwnerForEveryDocument) {
  // The handler passes out pointers to these lists, so they are declared outside it and live
  // through the whole load.
  TStringList set, page;
  set.SetText("<frameset rows=*,*><frame name=a src=page.html><frame name=b src=picture.gif></frameset>");
  page.SetText("<p>from the owner</p>");
  std::vector<std::string> asked;
  Viewer.OnStringsRequest = [&](TObject*, const std::string& src, const TStringList*& strings) {
    asked.push_back(ExtractFileName(src));
    // The opened file arrives with its full path and is compared by file name. Sources inside
    // frames arrive as written and can be compared directly. For the picture the pointer is left
    // as it came.
    if (ExtractFileName(src) == "top.html") strings = &set;
    if (src == "page.html") strings = &page;
  };
  Viewer.OpenFile(Write("top.html", "not read"));
  ASSERT_NE(Frame("a"), nullptr);
  EXPECT_NE(DocumentText(*Frame("a")->Viewer).find("from the owner"), std::string::npos);
  // Names stay as written, and pictures too are asked for.
  EXPECT_EQ(asked, (std::vector<std::string>{"top.html", "page.html", "picture.gif"}));
}

TEST_F(FrameViewerTest, CopyRefusesSelectionsTooLongForTheClipboard) {
  Write("short.html", Page("Short"));
  Write("long.html", "<p>" + std::string(40000, 'x') + "</p>");
  Viewer.OpenFile(Write("pair.html",
                        "<frameset cols=*,*><frame name=s src=short.html><frame name=l src=long.html>"
                        "</frameset>"));
  // Makes the long document's viewer the active one. Selecting and copying then act on that viewer
  // alone, which is why the same command fails here and works for the short page below.
  Top().ViewerEntered(Frame("l")->Viewer.get());
  Viewer.SelectAllText();
  EXPECT_THROW(Viewer.CopyText(), EBufferTooSmall);
  Top().ViewerEntered(Frame("s")->Viewer.get());
  Viewer.SelectAllText();
  EXPECT_NO_THROW(Viewer.CopyText());
}

// ---- refresh

TEST_F(FrameViewerTest, MetaRefreshOfAFrameAndOfAFrameSet) {
  Viewer.SetfvOptions(Viewer.fvOptions() | fvMetaRefresh);
  Write("next.html", Page("Next"));
  Write("other.html", Page("Other"));
  Write("r.html", "<meta http-equiv=refresh content='1; URL=next.html'>" + Page("Refreshing"));
  Viewer.OpenFile(Write("refresh.html",
                        "<frameset cols=*,*><frame name=a src=r.html><frame name=b src=other.html>"
                        "</frameset>"));
  TfvFrame* a = Frame("a");
  ASSERT_NE(a->RefreshTimer, nullptr);
  EXPECT_TRUE(a->RefreshTimer->Enabled());
  EXPECT_EQ(a->RefreshTimer->Interval(), 1000);
  // Let the one-second timer fire through the message loop.
  ProcessMessagesFor(1500);
  EXPECT_EQ(Shown("a"), "next.html");
  // One firing is enough: the timer is off after the new document has loaded. The frame itself
  // stays, so the pointer to it remains valid across the load.
  EXPECT_FALSE(a->RefreshTimer->Enabled());

  // A frame-set document in a folder of its own refreshes to a name relative to that folder, and a
  // huge delay does not overflow the interval.
  Write("sub/target.html", Page("Target"));
  Write("sub/page.html", Page("Page"));
  // The delay of 99999999 seconds is 99,999,999,000 milliseconds, far beyond the 2,147,483,647
  // that a 32-bit int can hold.
  Viewer.OpenFile(Write("sub/set.html",
                        "<meta http-equiv=refresh content='99999999; url=target.html'>"
                        "<frameset rows=*><frame src=page.html></frameset>"));
  ASSERT_NE(Top().RefreshTimer, nullptr);
  EXPECT_EQ(ExtractFileName(Top().RefreshTarget), "target.html");
  EXPECT_EQ(ExtractFilePath(Top().RefreshTarget), ExtractFilePath(Top().CurrentFile));
  EXPECT_GT(Top().RefreshTimer->Interval(), 0);
  // The interval is too long to wait for, so the handler is called directly. It replaces the top
  // set, and the next check has to look the set up again.
  Top().RefreshTimer->OnTimer()(Top().RefreshTimer.get());
  EXPECT_EQ(ExtractFileName(Top().CurrentFile), "target.html");
}

TEST_F(FrameViewerTest, NoRefreshWithoutTheOption) {
  Write("next.html", Page("Next"));
  Write("r.html", "<meta http-equiv=refresh content='1; url=next.html'>" + Page("Refreshing"));
  Viewer.OpenFile(Write("refresh.html",
                        "<frameset cols=*,*><frame name=a src=r.html><frame src=r.html>"
                        "</frameset>"));
  // The page asks for a refresh, but without the option no timer is even created.
  EXPECT_EQ(Frame("a")->RefreshTimer, nullptr);
}

// ---- shared settings

TEST_F(FrameViewerTest, SettingsReachEveryFrameAndCommandsTheActiveOne) {
  Write("a.html", Page("A"));
  Viewer.OpenFile(Write("pair.html",
                        "<frameset rows=*,*><frame name=a src=a.html><frame name=b src=a.html>"
                        "</frameset>"));
  // The settings are changed after the documents have loaded, so they have to be passed on to
  // viewers that already exist.
  Viewer.SetDefFontSize(15);
  Viewer.SetNoSelect(true);
  Viewer.SetCursor(crArrow);
  for (int i = 0; i < Viewer.ViewerCount(); ++i) {
    EXPECT_EQ(Viewer.ViewerAt(i)->DefFontSize(), 15);
    EXPECT_TRUE(Viewer.ViewerAt(i)->NoSelect());
    EXPECT_EQ(Viewer.ViewerAt(i)->Cursor(), crArrow);
  }
  // Drags over a frame reach the frame viewer's own drag events, with the frame viewer as sender.
  std::vector<TObject*> drops;
  Viewer.SetOnDragDrop([&](TObject* sender, TObject*, int, int) { drops.push_back(sender); });
  // The two drops take different ways in, one over a viewer's panel and one over the set itself,
  // and both must end in the same event.
  Frame("a")->Viewer->PaintPanel()->DragDrop(nullptr, 5, 5);
  Top().DragDrop(nullptr, 1, 1);
  EXPECT_EQ(drops, (std::vector<TObject*>{&Viewer, &Viewer}));

  // With two frames and none focused there is no active viewer.
  EXPECT_EQ(Viewer.ActiveViewer(), nullptr);
  // Commands that need an active viewer report failure instead of picking a frame. A view with a
  // single frame differs: its viewer is active even without focus.
  EXPECT_FALSE(Viewer.FindInDocument("A", false));
  Top().ViewerEntered(Frame("b")->Viewer.get());
  EXPECT_EQ(Viewer.ActiveViewer(), Frame("b")->Viewer.get());
}

}  // namespace
