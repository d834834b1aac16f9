// Tests of the section base and cells with small fake sections: layout order and positions, the
// dropping of a section whose layout fails, float growth, width ranges, hit-test dispatch,
// position mapping, selection copy and the drawing queue.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/HtmlSections.h"
#include "TestHost.h"

namespace {

// A document root whose host records the error boxes instead of showing them.
using FakeRoot = HostedRoot;

// Shared by the sections of a test, so the order of its entries shows which section the cell asked
// first. Tests clear it after layout to look at the later calls alone.
struct Log {
  std::vector<std::string> Calls;
};

// A section with a fixed height and length that logs what the cell asks of it.
class FakeSection : public TSectionBase {
 public:
  // The length goes into Length, and LayOut copies it to Len. A test that needs a length before
  // any layout has to set Len itself. A null log turns the logging off.
  FakeSection(TSectionList* root, std::string name, int height, int len, Log* log = nullptr)
      : TSectionBase(root), Name(std::move(name)), Height(height), Length(len), FLog(log) {}
  // The flag lives in the test, so it can still be read after the section is gone.
  ~FakeSection() override {
    if (Destroyed) *Destroyed = true;
  }

  // Lays out like a real block: it takes its positions from curs, sets its flow and draw ranges
  // from y, and returns its height. The edges are recorded on the way so a test can see what the
  // cell had set up.
  int LayOut(TCanvas&, int x, int y, int cbx, int cby, int width, int, IndentManager& imgr, int& maxWidth,
             int& curs) override {
    Note("layout " + std::to_string(x) + "," + std::to_string(y) + " cb " + std::to_string(cbx) + "," +
         std::to_string(cby) + " w " + std::to_string(width));
    // Read before the section adds its own float, so these hold the edges left by the cell and by
    // earlier sections.
    LeftSeen = imgr.LeftEdgeAt(y);
    RightSeen = imgr.RightEdgeAt(y);
    if (FloatHeight > 0) imgr.AddBlockFloat(y, 50, FloatHeight, 5);
    // Must be taken before curs moves on: with curs 7 and Length 3 the section holds positions 7
    // to 9 and the next one starts at 10.
    StartCurs = curs;
    curs += Length;
    Len = Length;
    // The draw range starts out equal to the flow range. Tests of hit testing change DrawTop or
    // DrawBot afterwards to pull the two apart.
    StartY = YValue = DrawTop = y;
    SectionHeight = DrawHeight = Height;
    SectionBottom = DrawBot = y + Height;
    maxWidth = MaxW;
    // The throw comes last, after curs, maxWidth and the indents have been changed, so the cell
    // has to undo all of these when it drops the section.
    if (Fail) {
      // Leaves an owned indent and a changed owner behind, as a block that fails inside does.
      imgr.CurrentOwner = this;
      imgr.AddLeftIndent(77, y);
      imgr.AddImageFloat(y, nullptr);
      throw EProcessError("Table has too many Columns");
    }
    // An exception type other than EProcessError, to show that the cell catches layout errors and
    // lets the rest through.
    if (FailOther) throw std::runtime_error("other");
    return Height;
  }
  // Logs the left edge at the section's own top, which shows whether the indents were shifted to
  // the paint origin. The result is a bottom position, not a height: a section at Y 10 with height
  // 20 returns 30.
  int PaintSection(TCanvas&, const TRect&, IndentManager& imgr, int x, int cbx, int cby) override {
    Note("paint " + std::to_string(x) + " left " + std::to_string(imgr.LeftEdgeAt(YValue)));
    return StartY + Height;
  }
  // Leaves both output pointers alone, even when it reports a hit, so whatever the test finds in
  // them was put there by the cell.
  bool LinkAt(TCanvas&, int, int, TUrlTarget*&, TImageFormControlObj*&) override {
    Note("link");
    return HasLink;
  }
  // On a miss the outputs stay untouched. A hit gives fixed offsets, whatever the point was.
  bool ObjectAt(int, int, TImageObj*& object, int& xi, int& yi) override {
    Note("object");
    if (!Object) return false;
    object = Object;
    xi = 1;
    yi = 2;
    return true;
  }
  // Returns the preset answer without looking at the point, so the choice of section rests with
  // the cell alone. -1 means no caret position here.
  int CaretAt(TCanvas&, int, int, int&, int&, int&, bool&) override {
    Note("caret");
    return Caret;
  }
  // This and the two mapping methods below ignore their arguments and return preset values. -1
  // stands for not found and makes the cell go on to the next section.
  int SearchText(int start, const std::string&, bool) override {
    Note("search");
    return Found;
  }
  int ToSourcePos(int) override {
    Note("tosource");
    return Source;
  }
  int FromSourcePos(int, bool) override {
    Note("fromsource");
    return Doc;
  }
  // The range is half open: a section with StartCurs 4 and Len 2 answers for 4 and 5 and refuses
  // 6, which would belong to the section after it.
  bool CaretToPoint(TCanvas*, int pos, int& x, int& y) override {
    Note("point");
    if (pos < StartCurs || pos >= StartCurs + Len) return false;
    x = 3;
    y = YValue;
    return true;
  }
  // Uses the same half-open range as CaretToPoint, so the position just past the last section is
  // refused by every section asked.
  bool CharAt(int pos, char& ch, TSectionBase*& section) override {
    Note("char");
    if (pos < StartCurs || pos >= StartCurs + Len) return false;
    ch = 'x';
    section = this;
    return true;
  }
  void WidthRange(TCanvas&, int& minWidth, int& maxWidth) override {
    minWidth = MinW;
    maxWidth = MaxW;
  }
  void CopySelection() override { Note("copy"); }
  // The added quote mark lets a test tell a clone from its source. The clone writes to the same
  // log, but the preset answers, failure switches and outside flags are not carried over.
  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override {
    auto copy = std::make_unique<FakeSection>(owner, Name + "'", Height, Length, FLog);
    copy->SectionHeight = SectionHeight;
    return copy;
  }

  // Hand-over and block queries.
  void PackSourceIndex() override { Packed = true; }
  // Ordinary fakes are kept even with length 0; setting PlainText makes a section one that may be
  // dropped when empty.
  bool KeepWhenEmpty() const override { return !PlainText; }
  // Reports through a pointer for the same reason as the destructor: the section may be destroyed
  // before the test looks.
  void UnlinkFonts() override {
    if (Unlinked) *Unlinked = true;
  }
  bool IsBlockBox() const override { return Block; }
  bool IsAbsolutelyPositioned() const override { return Absolute; }
  void ZeroAutoBottomMargin() override { Note("zero"); }

  std::string Name;
  int Height, Length;
  int MinW = 0, MaxW = 0;
  int FloatHeight = 0;
  bool Fail = false, FailOther = false, HasLink = false;
  // Not owned; the test keeps the image alive while the section can be asked for it.
  TImageObj* Object = nullptr;
  // All start as not found, so a section answers only what a test has set.
  int Caret = -1, Found = -1, Source = -1, Doc = -1;
  bool PlainText = false, Block = false, Absolute = false, Packed = false;
  bool* Destroyed = nullptr;
  bool* Unlinked = nullptr;
  int LeftSeen = 0, RightSeen = 0;

 private:
  void Note(const std::string& what) {
    if (FLog) FLog->Calls.push_back(Name + " " + what);
  }
  Log* FLog;
};

// The cell takes ownership; the returned pointer is for setting up and checking the section, and
// is valid only as long as the cell keeps it alive.
FakeSection* Add(TCellBasic& cell, TSectionList* root, const std::string& name, int height, int len,
                 Log* log = nullptr) {
  auto s = std::make_unique<FakeSection>(root, name, height, len, log);
  FakeSection* raw = s.get();
  cell.AddSection(std::move(s));
  return raw;
}

// The cells are locals of the test bodies, so they are destroyed before the root they were built
// on. Each test gets a fresh root and log.
class SectionsTest : public ::testing::Test {
 protected:
  FakeRoot root;
  TCanvas canvas;
  Log log;
};

}  // namespace

// With no sections, layout resets maxWidth from -1 to 0 and leaves curs where it was. Painting
// returns the Y it was given, 77, as the bottom, and the searches and mappings report -1.
TEST_F(SectionsTest, EmptyCell) {
  TCell cell(&root);
  int maxWidth = -1, curs = 5;
  EXPECT_EQ(cell.LayOutAll(canvas, 40, 600, 400, maxWidth, curs), 0);
  EXPECT_EQ(maxWidth, 0);
  EXPECT_EQ(curs, 5);
  EXPECT_EQ(cell.Len, 0);
  EXPECT_EQ(cell.PaintAll(canvas, Rect(0, 0, 100, 100), 6000, 0, 77, 0, 0), 77);
  EXPECT_EQ(cell.SearchText(0, "a", false), -1);
  EXPECT_EQ(cell.ToSourcePos(0), -1);
  EXPECT_EQ(cell.FromSourcePos(0, true), -1);
  int x = 0, y = 0, lt = 0, lh = 0;
  bool onText = true;
  EXPECT_EQ(cell.CaretAt(canvas, 1, 1, x, lt, lh, onText), -1);
  TUrlTarget* link = nullptr;
  TImageFormControlObj* fc = nullptr;
  EXPECT_FALSE(cell.LinkAt(canvas, 1, 1, link, fc));
  EXPECT_FALSE(cell.CaretToPoint(nullptr, 0, x, y));
}

// Section b has no length but still takes height. The tops are 100, 110 and 130, and curs runs 7,
// 10, 10, 15, so c starts at 10. maxWidth is the largest of the three, not the last.
TEST_F(SectionsTest, LayOutAllStacksSectionsInOrder) {
  TCell cell(&root);
  FakeSection* a = Add(cell, &root, "a", 10, 3, &log);
  FakeSection* b = Add(cell, &root, "b", 20, 0, &log);
  FakeSection* c = Add(cell, &root, "c", 30, 5, &log);
  a->MaxW = 120;
  b->MaxW = 300;
  c->MaxW = 40;
  int maxWidth = 0, curs = 7;
  EXPECT_EQ(cell.LayOutAll(canvas, 100, 600, 400, maxWidth, curs), 60);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a layout 0,100 cb 1000,1000 w 600",
                                                 "b layout 0,110 cb 1000,1000 w 600",
                                                 "c layout 0,130 cb 1000,1000 w 600"}));
  EXPECT_EQ(maxWidth, 300);
  EXPECT_EQ(curs, 15);
  EXPECT_EQ(cell.StartCurs, 7);
  EXPECT_EQ(cell.Len, 8);
  EXPECT_EQ(cell.YValue, 100);
  EXPECT_EQ(c->StartCurs, 10);
  // The sections lay out between the cell's own edges, which are gone afterwards.
  EXPECT_EQ(a->LeftSeen, 0);
  EXPECT_EQ(a->RightSeen, 600);
  EXPECT_EQ(cell.IMgr->LeftIndents.Count(), 0);
  EXPECT_EQ(cell.IMgr->RightIndents.Count(), 0);
  EXPECT_EQ(cell.IMgr->Width, 600);
  EXPECT_EQ(a->OwnerList, &root);
}

// Section b has already moved curs from 3 to 7 and left indents behind when it throws. The cell
// must put these back, or c would start at the wrong position and edge. The height is 10 + 30.
TEST_F(SectionsTest, FailingSectionIsDroppedAndTheRestLaidOut) {
  TCell cell(&root);
  FakeSection* a = Add(cell, &root, "a", 10, 3, &log);
  FakeSection* b = Add(cell, &root, "b", 20, 4, &log);
  FakeSection* c = Add(cell, &root, "c", 30, 5, &log);
  b->Fail = true;
  // Larger than any other width here, so it would show in maxWidth if the failed section's value
  // were kept.
  b->MaxW = 999;
  bool bDestroyed = false;
  b->Destroyed = &bDestroyed;
  int maxWidth = 0, curs = 0;
  EXPECT_EQ(cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs), 40);
  EXPECT_EQ(root.Recorder.Errors, std::vector<std::string>{"Table has too many Columns"});
  ASSERT_EQ(cell.Count(), 2);
  EXPECT_EQ(cell[0], a);
  EXPECT_EQ(cell[1], c);
  EXPECT_EQ(maxWidth, 0);
  // The next section starts where the dropped one started, with the cell's edges intact.
  EXPECT_EQ(c->YValue, 10);
  EXPECT_EQ(c->StartCurs, 3);
  EXPECT_EQ(c->LeftSeen, 0);
  EXPECT_EQ(curs, 8);
  // The failing section had made itself the owner. Left in place, this would point to a section
  // that is no longer in the cell.
  EXPECT_EQ(cell.IMgr->CurrentOwner, nullptr);
  EXPECT_EQ(cell.IMgr->LeftIndents.Count(), 0);

  // Other lists of the document may still point into it: it stays alive until the cell is cleared.
  EXPECT_FALSE(bDestroyed);
  log.Calls.clear();
  // A second layout asks just a and c, and the error count stays at one, so the failure is not
  // reported again.
  EXPECT_EQ(cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs), 40);
  EXPECT_EQ(root.Recorder.Errors.size(), 1u);
  EXPECT_EQ(log.Calls.size(), 2u);
  cell.Clear();
  EXPECT_TRUE(bDestroyed);
  EXPECT_EQ(cell.Count(), 0);
}

// An unexpected exception is not turned into an error box and does not cost the cell its section;
// the caller gets to see it.
TEST_F(SectionsTest, OtherExceptionsLeaveTheCell) {
  TCell cell(&root);
  Add(cell, &root, "a", 10, 1)->FailOther = true;
  int maxWidth = 0, curs = 0;
  EXPECT_THROW(cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs), std::runtime_error);
  EXPECT_EQ(cell.Count(), 1);
  EXPECT_TRUE(root.Recorder.Errors.empty());
}

TEST_F(SectionsTest, CellGrowsToHoldItsFloats) {
  TCell cell(&root);
  Add(cell, &root, "a", 20, 1)->FloatHeight = 320;  // a float from Y 50 down to 370
  int maxWidth = 0, curs = 0;
  // The height is measured from the cell's top: 370 - 50 = 320, which wins over the content's 20.
  EXPECT_EQ(cell.LayOutAll(canvas, 50, 600, 400, maxWidth, curs), 320);  // content 20, float 320
  EXPECT_EQ(cell.IMgr->LowestFloatBottom(), 370);
  EXPECT_EQ(cell.IMgr->LeftIndents.Count(), 1);  // the float stays until the next layout
}

// The two results may come from different sections: the minimum 120 is b's and the maximum 200 is
// a's. An empty cell overwrites the -1 values with 0.
TEST_F(SectionsTest, WidthRangeAllTakesTheLargestOfEach) {
  TCell cell(&root);
  int minW = -1, maxW = -1;
  cell.WidthRangeAll(canvas, minW, maxW);
  EXPECT_EQ(minW, 0);
  EXPECT_EQ(maxW, 0);
  FakeSection* a = Add(cell, &root, "a", 1, 1);
  FakeSection* b = Add(cell, &root, "b", 1, 1);
  a->MinW = 80;
  a->MaxW = 200;
  b->MinW = 120;
  b->MaxW = 150;
  cell.WidthRangeAll(canvas, minW, maxW);
  EXPECT_EQ(minW, 120);
  EXPECT_EQ(maxW, 200);
}

// After the changes below, a draws over 0 to 40, b over 30 to 100 and c over 100 to 150. Between
// 30 and 40 both a and b are asked, in list order, until one answers.
TEST_F(SectionsTest, HitTestsFollowTheDrawRange) {
  TCell cell(&root);
  FakeSection* a = Add(cell, &root, "a", 50, 2, &log);
  FakeSection* b = Add(cell, &root, "b", 50, 2, &log);
  FakeSection* c = Add(cell, &root, "c", 50, 2, &log);
  int maxWidth = 0, curs = 0;
  cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs);  // a 0..50, b 50..100, c 100..150
  a->DrawBot = 40;  // a's paint stops short of its flow height
  b->DrawTop = 30;  // b paints above its top
  a->HasLink = b->HasLink = c->HasLink = true;
  log.Calls.clear();

  // These are just non-null values that are never followed; they show that the cell resets the
  // outputs before asking its sections.
  TUrlTarget* link = reinterpret_cast<TUrlTarget*>(&log);  // cleared first
  TImageFormControlObj* fc = reinterpret_cast<TImageFormControlObj*>(&log);
  EXPECT_TRUE(cell.LinkAt(canvas, 5, 45, link, fc));
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(fc, nullptr);
  EXPECT_EQ(log.Calls, std::vector<std::string>{"b link"});  // a skipped at 45; b answers first

  TImageObj image;
  c->Object = &image;
  TImageObj* obj = &image;
  int xi = 0, yi = 0;
  log.Calls.clear();
  EXPECT_FALSE(cell.ObjectAt(5, 60, obj, xi, yi));
  EXPECT_EQ(obj, nullptr);
  // The draw ranges of a and b end before Y 120, so c is the one asked. The log holds one entry
  // from each of the two calls.
  EXPECT_TRUE(cell.ObjectAt(5, 120, obj, xi, yi));
  EXPECT_EQ(obj, &image);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"b object", "c object"}));

  a->Caret = 1;
  c->Caret = 5;
  int cx = 0, lt = 0, lh = 0;
  bool on = false;
  EXPECT_EQ(cell.CaretAt(canvas, 5, 45, cx, lt, lh, on), -1);  // only b asked, and b has none
  EXPECT_EQ(cell.CaretAt(canvas, 5, 35, cx, lt, lh, on), 1);   // a and b both hold Y 35
  EXPECT_EQ(cell.CaretAt(canvas, 5, 149, cx, lt, lh, on), 5);
  // The lower end of the draw range is exclusive: Y 149 still hits c, while 150 hits nothing.
  EXPECT_EQ(cell.CaretAt(canvas, 5, 150, cx, lt, lh, on), -1);
}

// The sections hold positions 0 to 1, 2 to 3 and 4 to 5. A search ends at the first answer, so b's
// 3 is returned and c, which would give 5, is not asked.
TEST_F(SectionsTest, SearchesAndPositionMappingAskInOrder) {
  TCell cell(&root);
  FakeSection* a = Add(cell, &root, "a", 10, 2, &log);
  FakeSection* b = Add(cell, &root, "b", 10, 2, &log);
  FakeSection* c = Add(cell, &root, "c", 10, 2, &log);
  int maxWidth = 0, curs = 0;
  cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs);
  b->Found = 3;
  c->Found = 5;
  b->Source = 33;
  a->Doc = 1;
  b->Doc = 2;
  log.Calls.clear();
  EXPECT_EQ(cell.SearchText(0, "x", true), 3);
  EXPECT_EQ(cell.ToSourcePos(2), 33);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a search", "b search", "a tosource", "b tosource"}));
  log.Calls.clear();
  // With true the walk runs backwards: c has no answer and b gives 2. With false it starts at a,
  // which gives 1 at once. Both directions matter, as a and b each have an answer.
  EXPECT_EQ(cell.FromSourcePos(10, true), 2);  // from the last section back
  EXPECT_EQ(cell.FromSourcePos(10, false), 1);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"c fromsource", "b fromsource", "a fromsource"}));

  int x = 0, y = 0;
  EXPECT_TRUE(cell.CaretToPoint(nullptr, 4, x, y));
  EXPECT_EQ(y, 20);
  EXPECT_FALSE(cell.CaretToPoint(nullptr, 6, x, y));
}

// The cell starts at 10 and has length 4, so 14 is its end position. It passes the cell's range
// check, but both sections refuse it. Position 12 is the first one of b.
TEST_F(SectionsTest, CharAtIncludesTheEndPosition) {
  TCell cell(&root);
  Add(cell, &root, "a", 10, 2, &log);
  Add(cell, &root, "b", 10, 2, &log);
  int maxWidth = 0, curs = 10;
  cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs);  // positions 10..13
  char ch = 0;
  TSectionBase* section = nullptr;
  log.Calls.clear();
  EXPECT_FALSE(cell.CharAt(9, ch, section));
  EXPECT_FALSE(cell.CharAt(15, ch, section));
  EXPECT_TRUE(log.Calls.empty());  // outside the cell: no section asked
  EXPECT_FALSE(cell.CharAt(14, ch, section));
  EXPECT_EQ(log.Calls.size(), 2u);  // one past the end still asks the sections
  EXPECT_TRUE(cell.CharAt(12, ch, section));
  EXPECT_EQ(section, cell[1]);
  EXPECT_EQ(ch, 'x');
}

// Being dropped takes both a plain text section and a length of 0. The sections are built without
// an owner, so the check on OwnerList shows that AddSection sets it.
TEST_F(SectionsTest, AddSectionDropsEmptyPlainText) {
  TCell cell(&root);
  cell.AddSection(nullptr);
  EXPECT_EQ(cell.Count(), 0);

  bool destroyed = false, unlinked = false;
  auto empty = std::make_unique<FakeSection>(nullptr, "e", 0, 0);
  empty->PlainText = true;
  empty->Destroyed = &destroyed;
  empty->Unlinked = &unlinked;
  cell.AddSection(std::move(empty));
  EXPECT_EQ(cell.Count(), 0);
  // Unlike a section whose layout failed, this one is destroyed at once, and its fonts are
  // unlinked as part of being dropped.
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(unlinked);

  auto text = std::make_unique<FakeSection>(nullptr, "t", 0, 0);
  text->PlainText = true;
  // Set by hand because no layout runs here and the constructor argument does not reach Len.
  text->Len = 3;
  FakeSection* kept = text.get();
  cell.AddSection(std::move(text));
  auto other = std::make_unique<FakeSection>(nullptr, "o", 0, 0);  // kept although empty
  cell.AddSection(std::move(other));
  ASSERT_EQ(cell.Count(), 2);
  EXPECT_TRUE(kept->Packed);
  EXPECT_EQ(kept->OwnerList, &root);
}

// Going back from the end, the search passes the text, which is no block, and the absolute block,
// and stops at b2. b1 must keep its margin.
TEST_F(SectionsTest, ZeroLastBottomMarginFindsTheLastInFlowBlock) {
  TCell cell(&root);
  FakeSection* b1 = Add(cell, &root, "b1", 1, 1, &log);
  FakeSection* b2 = Add(cell, &root, "b2", 1, 1, &log);
  FakeSection* abs = Add(cell, &root, "abs", 1, 1, &log);
  Add(cell, &root, "text", 1, 1, &log);
  b1->Block = b2->Block = abs->Block = true;
  abs->Absolute = true;
  cell.ZeroLastBottomMargin();
  EXPECT_EQ(log.Calls, std::vector<std::string>{"b2 zero"});
}

// The block cell works with an indent manager supplied by the test, and takes its X, containing
// block and width from the call.
TEST_F(SectionsTest, BlockCellLayout) {
  TBlockCell cell(&root);
  IndentManager imgr;
  imgr.Width = 300;
  cell.IMgr = &imgr;
  int maxWidth = 0, curs = 4;
  const TBlockCell::Extent none = cell.LayOutBlockCell(canvas, 15, 200, 0, 0, 300, 400, maxWidth, curs);
  EXPECT_EQ(cell.DrawTop(), 990000);  // nothing laid out
  EXPECT_EQ(none.DrawBot, 0);
  EXPECT_EQ(none.Height, 0);

  FakeSection* a = Add(cell, &root, "a", 10, 2, &log);
  FakeSection* abs = Add(cell, &root, "abs", 500, 1, &log);
  abs->Absolute = true;
  a->MaxW = 90;
  const TBlockCell::Extent extent = cell.LayOutBlockCell(canvas, 15, 200, 7, 8, 300, 400, maxWidth, curs);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a layout 15,200 cb 7,8 w 300", "abs layout 15,210 cb 7,8 w 300"}));
  // The height counts both sections, 10 + 500, and DrawBot is 200 + 510. InFlowBottom stops at a's
  // bottom, 200 + 10. Len is 2 + 1, as absolute sections take positions too.
  EXPECT_EQ(extent.Height, 510);
  EXPECT_EQ(extent.InFlowBottom, 210);  // the absolute block does not count
  EXPECT_EQ(cell.DrawTop(), 200);
  EXPECT_EQ(extent.DrawBot, 710);
  EXPECT_EQ(cell.Len, 3);
  EXPECT_EQ(maxWidth, 90);

  // A layout error passes through to the cell above.
  a->Fail = true;
  EXPECT_THROW(cell.LayOutBlockCell(canvas, 0, 0, 0, 0, 300, 400, maxWidth, curs), EProcessError);
}

// The float covers Y 0 to 5, so a, at Y 0, sees it, and b, at Y 10, sees the shifted cell edge of
// -20. The right edge moves likewise, 600 - 20 = 580. The result 30 is b's bottom.
TEST_F(SectionsTest, PaintAllPaintsAtTheGivenOrigin) {
  TCell cell(&root);
  Add(cell, &root, "a", 10, 1, &log)->FloatHeight = 5;
  Add(cell, &root, "b", 20, 1, &log);
  int maxWidth = 0, curs = 0;
  cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs);
  log.Calls.clear();
  // The float painted at X -20 shows its edge at 50 - 20; the sections get X.
  EXPECT_EQ(cell.PaintAll(canvas, Rect(0, 0, 600, 400), 6000, -20, 5, 0, 0), 30);
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"a paint -20 left 30", "b paint -20 left -20"}));
  EXPECT_EQ(cell.CellTop, 5);
  EXPECT_EQ(cell.IMgr->RightEdge, 580);
  EXPECT_EQ(cell.IMgr->ClipWidth, 6000);
}

// The base layout does not work out a height: it takes the SectionHeight already set and derives
// the bottoms from it, 70 + 25 = 95. It reports the full given width as maxWidth.
TEST_F(SectionsTest, BaseSectionLayoutAndCopy) {
  TSectionBase s(&root);
  s.SectionHeight = 25;
  IndentManager imgr;
  imgr.Width = 480;
  int maxWidth = 0, curs = 9;
  EXPECT_EQ(s.LayOut(canvas, 3, 70, 0, 0, 480, 400, imgr, maxWidth, curs), 25);
  EXPECT_EQ(curs, 9);  // takes no positions
  EXPECT_EQ(s.StartCurs, 9);
  EXPECT_EQ(maxWidth, 480);
  EXPECT_EQ(s.TopY(), 70);
  EXPECT_EQ(s.DrawTop, 70);
  EXPECT_EQ(s.SectionBottom, 95);
  EXPECT_EQ(s.DrawBot, 95);
  EXPECT_EQ(s.PaintSection(canvas, Rect(0, 0, 1, 1), imgr, 0, 0, 0), 95);
  int mn = -1, mx = -1;
  s.WidthRange(canvas, mn, mx);
  EXPECT_EQ(mn, 0);
  EXPECT_EQ(mx, 0);

  FakeRoot other;
  std::unique_ptr<TSectionBase> copy = s.Clone(&other);
  EXPECT_EQ(copy->OwnerList, &other);
  EXPECT_EQ(copy->SectionHeight, 25);
  // The clone carries the height but not the position, which its own layout has to set.
  EXPECT_EQ(copy->YValue, 0);
}

// The quote mark in the name shows that the sections were cloned, not shared. The copy belongs to
// the other root and has its own indent manager, so laying out one cell leaves the other's indents
// alone.
TEST_F(SectionsTest, CellCloneCopiesTagAndSections) {
  TCell cell(&root);
  cell.OwnersTag = "li";
  Add(cell, &root, "a", 10, 1);
  Add(cell, &root, "b", 10, 1);
  FakeRoot other;
  TCell copy(&other, cell);
  EXPECT_EQ(copy.OwnersTag, "li");
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(static_cast<FakeSection*>(copy[1])->Name, "b'");
  EXPECT_EQ(copy[0]->OwnerList, &other);
  EXPECT_NE(copy.IMgr, cell.IMgr);
}

TEST_F(SectionsTest, CopySelectionVisitsTheSectionsInside) {
  TCell cell(&root);
  for (const char* name : {"a", "b", "c", "d"}) Add(cell, &root, name, 10, 5, &log);
  int maxWidth = 0, curs = 0;
  cell.LayOutAll(canvas, 0, 600, 400, maxWidth, curs);  // a 0..4, b 5..9, c 10..14, d 15..19
  log.Calls.clear();
  // Equal ends mean an empty selection, so nothing is copied although position 7 lies inside b.
  root.SelB = root.SelE = 7;
  cell.CopySelection();
  EXPECT_TRUE(log.Calls.empty());
  root.SelB = 5;  // a ends at the start: skipped
  root.SelE = 15;  // d starts at the end: the walk stops
  cell.CopySelection();
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"b copy", "c copy"}));
}

// No layout is needed first: the list takes the sections in cell order, whatever their positions
// are.
TEST_F(SectionsTest, RegisterPositionListsSectionsInOrder) {
  TCell cell(&root);
  FakeSection* a = Add(cell, &root, "a", 10, 1);
  FakeSection* b = Add(cell, &root, "b", 10, 1);
  cell.RegisterPosition();
  ASSERT_EQ(root.PositionList.Count(), 2);
  EXPECT_EQ(root.PositionList[0], a);
  EXPECT_EQ(root.PositionList[1], b);
}

namespace {

// Writes its name and the coordinates it receives into a list owned by the test, which must
// outlive the image.
class FakeImage : public TImageObj {
 public:
  FakeImage(std::vector<std::string>* log, std::string name) : FLog(log), FName(std::move(name)) {}
  void PaintImage(TCanvas&, int x, int topY, int yBaseLine, TFontObj*) override {
    FLog->push_back(FName + " " + std::to_string(x) + "," + std::to_string(topY) + "," + std::to_string(yBaseLine));
  }

 private:
  std::vector<std::string>* FLog;
  std::string FName;
};

}  // namespace

// The image named second is queued first, so the expected result follows the order of queueing.
// The queue holds pointers to images that stay the test's own, and Clear just empties it.
TEST_F(SectionsTest, DrawListPaintsInQueueOrder) {
  std::vector<std::string> painted;
  FakeImage first(&painted, "first"), second(&painted, "second");
  TDrawList list;
  list.QueueImage(&second, canvas, 1, 2, 3, nullptr);
  list.QueueImage(&first, canvas, 4, 5, 6, nullptr);
  list.PaintQueuedImages();
  EXPECT_EQ(painted, (std::vector<std::string>{"second 1,2,3", "first 4,5,6"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}
