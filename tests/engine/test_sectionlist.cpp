// Tests of the document root with small fake sections: the animation timer, printing copies, the
// position list, picture loading through the cache from the host's requests, hover tracking,
// copying to the clipboard, form data, clearing without dangling pointers, and the error box and
// timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/SectionList.h"
#include "platform/Clipboard.h"
#include "platform/Dialogs.h"
#include "platform/Timer.h"
#include "TestHost.h"

namespace {

// A section of a fixed height and length. It may carry link runs (listed with the document's link
// runs, as a text section's are), answer a link hit by setting the hover run, and give its text
// to a copy of the selection.
class FakeSection : public TSectionBase {
 public:
  // The flag behind destroyed lets a test see that the root really freed the section. It must
  // outlive the section, and null turns the reporting off.
  FakeSection(TSectionList* root, int height, int len, std::string text = "", bool* destroyed = nullptr)
      : TSectionBase(root), Text(std::move(text)), FDestroyed(destroyed) {
    SectionHeight = height;
    FLength = len;
  }
  ~FakeSection() override {
    if (FDestroyed) *FDestroyed = true;
  }

  // Len is set after the base class has run, so the fixed length has the last word. Adding it to
  // curs gives the sections consecutive character ranges: three sections of length 5 start at 0, 5
  // and 10.
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override {
    int h = TSectionBase::LayOut(canvas, x, y, cbx, cby, width, availHeight, imgr, maxWidth, curs);
    Len = FLength;
    curs += FLength;
    return h;
  }
  // The copy belongs to the new owner and gets neither the link runs nor the destroyed flag, so
  // freeing a copy is not taken for the end of the original.
  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override {
    return std::make_unique<FakeSection>(owner, SectionHeight, FLength, Text);
  }
  // Looks at y alone. The lower edge is excluded, so a section at 0 with height 20 answers for 0
  // to 19 and the next one takes 20. Link and control are left as they were, and the hit is
  // reported through the owner's HoverFont.
  bool LinkAt(TCanvas&, int, int y, TUrlTarget*&, TImageFormControlObj*&) override {
    if (Runs.empty() || y < YValue || y >= YValue + SectionHeight) return false;
    OwnerList->HoverFont = Runs.front().get();
    return true;
  }
  // Turns the document's selection into offsets within this section and clips them to its text.
  // With a selection of 3 to 7, a section that starts at 5 gets from = max(-2, 0) = 0 and to = 2.
  // A section behind the selection gets a negative end and adds nothing.
  void CopySelection() override {
    int from = std::max(OwnerList->SelB - StartCurs, 0);
    int to = std::min(OwnerList->SelE - StartCurs, static_cast<int>(Text.size()));
    if (to > from) OwnerList->ClipCollector->AddSelChars(Text.data() + from, to - from);
  }

  // A link run of link number id, listed with the document's link runs.
  TFontObj* AddLinkRun(int id) {
    Runs.push_back(std::make_unique<TFontObj>(nullptr, nullptr, 0));
    TUrlTarget link;
    link.ID = id;
    link.Url = "x.htm";
    Runs.back()->SetLink(link);
    // The document's list gets a bare pointer to an object that this section owns, so it must be
    // emptied when the section is freed.
    OwnerList->LinkFonts.Add(Runs.back().get());
    return Runs.back().get();
  }

  std::string Text;
  // Held through pointers so that the runs keep their addresses when the vector grows. The root
  // keeps those addresses in LinkFonts and HoverFont.
  std::vector<std::unique_ptr<TFontObj>> Runs;

 private:
  int FLength = 0;
  bool* FDestroyed;
};

FakeSection* AddSection(TSectionList& root, int height, int len, std::string text = "", bool* destroyed = nullptr) {
  auto section = std::make_unique<FakeSection>(&root, height, len, std::move(text), destroyed);
  // Taken before the move, which leaves section empty. The root owns the section, and the result
  // is valid until the root drops it.
  FakeSection* raw = section.get();
  root.AddSection(std::move(section));
  return raw;
}

// Lays the document out from y = 0 and returns its height. The character count starts from 0 on
// each call, so a repeated layout numbers the sections afresh.
int LayOut(TSectionList& root, TBitmap& surface, int width = 300) {
  int maxWidth = 0;
  int curs = 0;
  return root.LayOutAll(surface.Canvas(), 0, width, 400, maxWidth, curs);
}

// A root whose host answers every picture request with a new bitmap and keeps the names asked for.
class ReaderFixture : public ::testing::Test {
 protected:
  // Runs before each test of the fixture. A test that wants another answer replaces the handler or
  // sets it to null.
  void SetUp() override {
    Root.Recorder.OnBitmapRequest = [this](const std::string& name, std::unique_ptr<TBitmap>& bitmap, TColor&) {
      Reads.push_back(name);
      bitmap = std::make_unique<TBitmap>(4, 4);
    };
  }
  HostedRoot Root;
  std::vector<std::string> Reads;
};

// A form that gives fixed values and remembers what it is given back.
class FakeForm : public ThtmlForm {
 public:
  // The base class enters the form in the root's list, which is why the tests create forms with
  // new and never delete them.
  FakeForm(TSectionList* root, std::string value, bool fails = false)
      : ThtmlForm(root, nullptr), Value(std::move(value)), Fails(fails) {}
  std::unique_ptr<TStringList> GetFormValues() override {
    auto list = std::make_unique<TStringList>();
    list->Add(Value);
    return list;
  }
  // Throws before anything is stored, so after a failure Restored still holds its earlier value.
  void SetFormValues(const TStringList& values) override {
    if (Fails) throw std::runtime_error("cannot restore");
    // TStringList ends each line with CR and LF in its text, so the single value "a=1" is
    // remembered as "a=1\r\n".
    Restored = values.Text();
  }
  void SizeControls(TCanvas&) override { ++Sized; }
  std::string Value;
  bool Fails;
  std::string Restored;
  int Sized = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Animation timer and printing copies

TEST(SectionList, FirstLayoutMakesOneTimerRunningOnlyWithAnimatedPictures) {
  TSectionList root;
  TBitmap surface(10, 10);
  AddSection(root, 20, 3);
  EXPECT_EQ(root.AnimationTimer, nullptr);

  LayOut(root, surface);
  ASSERT_NE(root.AnimationTimer, nullptr);
  // Kept to show below that the second layout uses the same timer and does not make a new one.
  TTimer* timer = root.AnimationTimer.get();
  EXPECT_FALSE(timer->Enabled());  // no animated picture
  EXPECT_EQ(timer->Interval(), TSectionList::AnimationInterval);

  TGIFImage gif;
  // The list gets a bare pointer to a local picture. Clearing the document empties the list
  // without freeing the picture.
  root.AnimatedGifs.Add(&gif);
  LayOut(root, surface);
  EXPECT_EQ(root.AnimationTimer.get(), timer);  // made once per document
  EXPECT_TRUE(timer->Enabled());

  root.ClearDocument();
  EXPECT_EQ(root.AnimationTimer, nullptr);
  EXPECT_TRUE(root.AnimatedGifs.Empty());
}

TEST(SectionList, PaintKeepsTheTimerOffWhilePaintingAndSetsThePageBottom) {
  TSectionList root;
  TBitmap surface(10, 10);
  AddSection(root, 20, 3);
  LayOut(root, surface);
  TGIFImage gif;
  root.AnimatedGifs.Add(&gif);
  root.YOff = 100;
  // The page bottom is the bottom of the painted rectangle moved by the scroll offset: 30 + 100 =
  // 130.
  root.PaintAll(surface.Canvas(), Rect(0, 0, 10, 30), 6000, 0, 0, 0, 0);
  EXPECT_EQ(root.PageBottom, 130);
  EXPECT_TRUE(root.AnimationTimer->Enabled());
  // At the end of each paint the timer is set by what is in the list, so with the last animated
  // picture gone the next paint leaves it off.
  root.AnimatedGifs.Clear();
  root.PaintAll(surface.Canvas(), Rect(0, 0, 10, 30), 6000, 0, 0, 0, 0);
  EXPECT_FALSE(root.AnimationTimer->Enabled());
}

TEST(SectionList, PositionListIsBuiltAtTheFirstLayoutOnly) {
  TSectionList root;
  TBitmap surface(10, 10);
  FakeSection* a = AddSection(root, 20, 3);
  FakeSection* b = AddSection(root, 30, 4);
  // The result is the sum of the section heights, 20 + 30.
  EXPECT_EQ(LayOut(root, surface), 50);
  ASSERT_EQ(root.PositionList.Count(), 2);
  EXPECT_EQ(root.PositionList[0], a);
  EXPECT_EQ(root.PositionList[1], b);
  // A new layout at another width moves the sections but does not enter them a second time.
  LayOut(root, surface, 200);
  EXPECT_EQ(root.PositionList.Count(), 2);
}

TEST(SectionList, PrintingCopyHasNoTimerPositionsSheetOrAnchors) {
  HostedRoot root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  AddSection(root, 20, 3, "abc");
  AddSection(root, 30, 4, "defg");
  // These settings are given values of their own before the copy is made, so that a field left out
  // of the copy would show.
  root.PrintTableBackground = true;
  root.YOff = 7;
  root.SelB = 1;
  root.SelE = 2;
  root.ApplyDefaults("Arial", "Courier New", 12, clBlack, clBlue, clPurple, clRed, clWhite, true, true,
                     DEFAULT_CHARSET, 5, 10);
  root.SetBackgroundImage("bg.bmp");
  // ApplyDefaults has reported a background colour to the host. The record is emptied here so that
  // the check at the end sees only what the copy does.
  root.Recorder.Backgrounds.clear();
  root.Recorder.Folder = "/docs/";

  std::unique_ptr<TSectionList> copy = TSectionList::Clone(root);
  // Set before the copy is laid out, since the layout below is expected to make neither a timer
  // nor a position list.
  copy->Printing = true;
  EXPECT_EQ(copy->Count(), 2);
  // The sections are cloned as well and belong to the copy. Laying out or clearing the copy thus
  // leaves the sections of the source alone.
  EXPECT_NE(copy->Items(0), root.Items(0));
  EXPECT_EQ(copy->Items(0)->OwnerList, copy.get());
  // The picture cache is shared and not copied, so it must outlive both documents.
  EXPECT_EQ(copy->BitmapList, &cache);
  EXPECT_TRUE(copy->PrintTableBackground);
  EXPECT_EQ(copy->YOff, 7);
  EXPECT_EQ(copy->SelE, 2);
  EXPECT_NE(&copy->Host(), &root.Host());
  EXPECT_EQ(copy->Host().ExpandDocumentPath("a.gif"), "/docs/a.gif");  // the source's host answers
  EXPECT_EQ(copy->PreFontName, "Courier New");
  EXPECT_EQ(copy->HoverColor, clRed);
  EXPECT_EQ(copy->Background, clWhite);
  // The name of the background picture is not taken over, although the background colour is.
  EXPECT_EQ(copy->BgImageName, "");
  EXPECT_EQ(copy->Styles, nullptr);
  EXPECT_EQ(copy->IDNameList, nullptr);

  TBitmap surface(10, 10);
  EXPECT_EQ(LayOut(*copy, surface), 50);
  EXPECT_EQ(copy->AnimationTimer, nullptr);
  EXPECT_TRUE(copy->PositionList.Empty());
  copy->SetBackgroundColor(clYellow);
  copy->Host().InvalidatePaintPanel();
  EXPECT_TRUE(root.Recorder.Backgrounds.empty());  // a copy never notifies the viewer
  EXPECT_EQ(root.Recorder.Invalidations, 0);
  // Clearing the copy frees its own sections. The source keeps both of its own.
  copy->ClearDocument();
  EXPECT_EQ(copy->Count(), 0);
  EXPECT_EQ(root.Count(), 2);
}

// ---------------------------------------------------------------------------------------------
// Defaults, error box

TEST(SectionList, ApplyDefaultsLoadsTheSheetAndKeepsTheViewerSettings) {
  HostedRoot root;
  // Longer than the limit on purpose: the name is cut to PreFontNameMax characters and not
  // refused.
  const std::string longName(40, 'f');
  root.ApplyDefaults("Times New Roman", longName, 12, clBlack, clBlue, clPurple, clRed, clYellow, true, false,
                     DEFAULT_CHARSET, 5, 10);
  EXPECT_GT(root.Styles->Count(), 0);
  EXPECT_NE(root.Styles->DefaultProps, nullptr);
  EXPECT_EQ(root.PreFontName, std::string(TSectionList::PreFontNameMax, 'f'));
  EXPECT_EQ(root.LinkColor, clBlue);
  EXPECT_EQ(root.VisitedColor, clPurple);
  EXPECT_EQ(root.HoverColor, clRed);
  EXPECT_TRUE(root.HoverActive);
  // Exactly one report of the colour is expected, not one for each default that is set.
  EXPECT_EQ(root.Recorder.Backgrounds, std::vector<TColor>{clYellow});

  // The two flags are swapped against the first call, and HoverActive turns from true to false, so
  // it follows the first of them.
  root.ApplyDefaults("Arial", "Courier New", 10, clBlack, clBlue, clPurple, clRed, clWhite, false, true,
                     DEFAULT_CHARSET, 5, 10);
  EXPECT_FALSE(root.HoverActive);  // the default ":hover" rules do not turn hover looks on
}

TEST(SectionList, LayoutErrorsGoToTheErrorBoxOnceAndDropOnlyTheirSection) {
  // Throws before the base class runs, so this section adds neither height nor characters to the
  // layout.
  struct Failing : FakeSection {
    using FakeSection::FakeSection;
    int LayOut(TCanvas&, int, int, int, int, int, int, IndentManager&, int&, int&) override {
      throw EProcessError("Table has too many Columns");
    }
  };
  HostedRoot root;
  TBitmap surface(10, 10);
  AddSection(root, 20, 3);
  root.AddSection(std::make_unique<Failing>(&root, 50, 1));
  AddSection(root, 30, 4);
  // The failing section stands between the other two, so 20 + 30 = 50 shows that the layout goes
  // on behind it.
  EXPECT_EQ(LayOut(root, surface), 50);
  // The section was dropped in the first layout. It is not laid out again, and the error is not
  // reported a second time.
  EXPECT_EQ(LayOut(root, surface), 50);
  EXPECT_EQ(root.Recorder.Errors, std::vector<std::string>{"Table has too many Columns"});
  EXPECT_EQ(root.Count(), 2);
  EXPECT_EQ(root.PositionList.Count(), 2);  // the dropped section is not registered
}

// A section dropped at a later layout leaves the position list too, so that saved positions never
// name a section that is out of the flow.
TEST(SectionList, SectionDroppedAtALaterLayoutLeavesThePositionList) {
  struct FailsLater : FakeSection {
    using FakeSection::FakeSection;
    int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
               int& maxWidth, int& curs) override {
      // The first layout succeeds and enters the section in the position list, and the second one
      // throws. That is the case in which an entry already made has to be taken out.
      if (++Layouts > 1) throw EProcessError("Table has too many Columns");
      return FakeSection::LayOut(canvas, x, y, cbx, cby, width, availHeight, imgr, maxWidth, curs);
    }
    int Layouts = 0;
  };
  HostedRoot root;
  TBitmap surface(10, 10);
  FakeSection* a = AddSection(root, 20, 3);
  auto failing = std::make_unique<FailsLater>(&root, 50, 1);
  // From the second layout on this is just an address to search for. The section has left the
  // document, so the pointer must not be followed.
  TSectionBase* dropped = failing.get();
  root.AddSection(std::move(failing));
  FakeSection* c = AddSection(root, 30, 4);
  // All three sections count in the first layout: 20 + 50 + 30.
  EXPECT_EQ(LayOut(root, surface), 100);
  ASSERT_EQ(root.PositionList.Count(), 3);

  EXPECT_EQ(LayOut(root, surface), 50);
  EXPECT_EQ(root.Recorder.Errors.size(), 1u);
  ASSERT_EQ(root.PositionList.Count(), 2);
  EXPECT_EQ(root.PositionList[0], a);
  EXPECT_EQ(root.PositionList[1], c);
  EXPECT_EQ(root.PositionList.IndexOf(dropped), -1);
}

// ---------------------------------------------------------------------------------------------
// Positions and scrolling

TEST(SectionList, SectionAtYAnswersTheLastSectionStartingAtOrAboveY) {
  TSectionList root;
  TBitmap surface(10, 10);
  // Values that no lookup gives, so that a result left unwritten cannot pass for a real one.
  int topY = -5, index = -5;
  EXPECT_EQ(root.SectionAtY(0, topY, index), nullptr);  // nothing registered yet

  FakeSection* a = AddSection(root, 20, 3);
  FakeSection* b = AddSection(root, 30, 4);
  int maxWidth = 0, curs = 0;
  root.LayOutAll(surface.Canvas(), 10, 300, 400, maxWidth, curs);  // sections at 10 and 30

  // A point above the first section gives null and index -1, and does not fall back to the first
  // section.
  EXPECT_EQ(root.SectionAtY(9, topY, index), nullptr);  // above every section
  EXPECT_EQ(index, -1);
  struct Case {
    int Y;
    TSectionBase* Section;
    int Top, Index;
  };
  // 29 is the last row of the first section and 30 the first row of the second. There is no lower
  // limit: 5000 lies far below the document and still gives the last section.
  for (const Case& c : {Case{10, a, 10, 0}, Case{29, a, 10, 0}, Case{30, b, 30, 1}, Case{5000, b, 30, 1}}) {
    EXPECT_EQ(root.SectionAtY(c.Y, topY, index), c.Section) << c.Y;
    EXPECT_EQ(topY, c.Top) << c.Y;
    EXPECT_EQ(index, c.Index) << c.Y;
  }
}

TEST(SectionList, ScrollingMarksControlsForPlacingAfterTheNextPaint) {
  TSectionList root;
  TBitmap surface(10, 10);
  // The offset is 0 already, so this call has nothing to do and must not ask for the controls to
  // be placed.
  root.ScrollTo(0);
  EXPECT_FALSE(root.ControlsToPlace);  // no change
  root.ScrollTo(40);
  EXPECT_EQ(root.YOff, 40);
  EXPECT_TRUE(root.ControlsToPlace);
  // Painting carries out the pending placement and clears the mark, so later paints need not
  // repeat it.
  root.PaintAll(surface.Canvas(), Rect(0, 0, 10, 10), 6000, 0, 0, 0, 0);
  EXPECT_FALSE(root.ControlsToPlace);
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(ReaderFixture, LoadImageFindsTheSameEntryWhateverCaseAndBlanks) {
  TSectionList& root = Root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  TransparencyKind transp = NotTransp;
  TBitmap stale;
  TBitmap* mask = &stale;  // reset by the load
  // Both start as true so that the checks below prove that the load sets them to false.
  bool fromCache = true, delayed = true;

  // The cache key is the name without outer blanks and in upper case, so this picture is stored as
  // "A.GIF" and the next request finds it.
  TObject* first = root.LoadImage(" a.gif ", transp, mask, fromCache, delayed);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(mask, nullptr);
  EXPECT_FALSE(fromCache);
  EXPECT_FALSE(delayed);
  ASSERT_EQ(cache.Count(), 1);
  EXPECT_EQ(cache.Strings(0), "A.GIF");

  TObject* second = root.LoadImage("A.GIF", transp, mask, fromCache, delayed);
  EXPECT_EQ(second, first);
  EXPECT_TRUE(fromCache);
  EXPECT_EQ(Reads.size(), 1u);
  // Each successful load counts as one use, a hit in the cache included. The two loads here
  // therefore need two releases.
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 2);
  EXPECT_EQ(cache.BitmapItem(0)->IdleCount, 0);

  EXPECT_EQ(root.LoadImage("", transp, mask, fromCache, delayed), nullptr);
}

TEST_F(ReaderFixture, RequestEventsComeBeforeFilesAndMayDelayThePicture) {
  TSectionList& root = Root;
  // The fixture's handler would answer with a bitmap at once, so it is removed to let the stream
  // request be reached.
  Root.Recorder.OnBitmapRequest = nullptr;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false, delayed = false;

  Root.Recorder.OnImageRequest = [&](const std::string&, const std::string*& stream) {
    // The address of PendingImageStream is the answer "not yet". It is recognised by its address
    // and not by its content.
    stream = &PendingImageStream;
  };
  EXPECT_EQ(root.LoadImage("later.bmp", transp, mask, fromCache, delayed), nullptr);
  EXPECT_TRUE(delayed);
  // Nothing is stored for a delayed picture, so a later request for the name is not answered from
  // the cache.
  EXPECT_EQ(cache.Count(), 0);

  // The bitmap request comes first; a colour named with the bitmap makes it transparent.
  std::vector<std::string> streamsAsked;
  // This handler records the name and gives no stream. If it were asked at all, the list would not
  // be empty at the end.
  Root.Recorder.OnImageRequest = [&](const std::string& name, const std::string*&) { streamsAsked.push_back(name); };
  Root.Recorder.OnBitmapRequest = [](const std::string&, std::unique_ptr<TBitmap>& bitmap, TColor& color) {
    bitmap = std::make_unique<TBitmap>(3, 3);
    color = clRed;
  };
  TObject* picture = root.LoadImage("red.bmp", transp, mask, fromCache, delayed);
  EXPECT_NE(dynamic_cast<TBitmap*>(picture), nullptr);
  EXPECT_FALSE(delayed);
  EXPECT_EQ(transp, TGif);
  EXPECT_NE(mask, nullptr);  // made for the colour named with the bitmap
  // The kind of transparency is stored with the cache entry, so that a later hit can report it
  // too.
  EXPECT_EQ(cache.BitmapItem(0)->Transp, TGif);
  EXPECT_TRUE(streamsAsked.empty());
}

TEST_F(ReaderFixture, PicturesWithoutACacheLiveAsLongAsTheDocument) {
  TSectionList& root = Root;  // no image cache: the pictures are still given, and freed with the document
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false, delayed = false;
  // Without a cache each call loads the picture anew, so the second one does not report a hit
  // either. The document keeps the pictures, and the caller must not free them.
  EXPECT_NE(root.LoadImage("a.bmp", transp, mask, fromCache, delayed), nullptr);
  EXPECT_NE(root.LoadImage("a.bmp", transp, mask, fromCache, delayed), nullptr);
  EXPECT_FALSE(fromCache);
  root.ClearDocument();  // the leak checker sees them freed
}

TEST_F(ReaderFixture, BackgroundPictureIsLoadedOnceAndItsUseDroppedAtClear) {
  TSectionList& root = Root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  root.SetBackgroundImage("bg.bmp");
  // With pictures turned off the answer is null, but BgLoaded stays false, so the picture can
  // still be loaded once they are shown.
  EXPECT_EQ(root.BackgroundBitmap(), nullptr);  // pictures not shown
  EXPECT_FALSE(root.BgLoaded);

  root.ShowImages = true;
  TBitmap* background = root.BackgroundBitmap();
  ASSERT_NE(background, nullptr);
  EXPECT_TRUE(root.BgLoaded);
  // The second call gives the stored pointer. It neither asks the host again nor adds a use, which
  // is why one request and one use are counted below.
  EXPECT_EQ(root.BackgroundBitmap(), background);
  EXPECT_EQ(Reads, std::vector<std::string>{"bg.bmp"});
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 1);

  root.ClearDocument();
  EXPECT_EQ(root.BgBitmap, nullptr);
  EXPECT_EQ(root.BgImageName, "");
  // Clearing gives back the document's use but leaves the entry in the cache, where its count can
  // still be read.
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 0);
  root.ClearDocument();  // no second drop
  EXPECT_EQ(cache.BitmapItem(0)->UsageCount, 0);

  Root.Recorder.OnBitmapRequest = nullptr;
  Root.Recorder.OnImageRequest = [](const std::string&, const std::string*& stream) { stream = &PendingImageStream; };
  root.SetBackgroundImage("late.gif");
  EXPECT_EQ(root.BackgroundBitmap(), nullptr);
  ASSERT_EQ(root.DelayedImages.Count(), 1);
  EXPECT_EQ(root.DelayedImages.Strings(0), "late.gif");
  // The waiting entry names the root itself, since the picture is its background and belongs to no
  // section. The cast makes both sides the same pointer type for the comparison.
  EXPECT_EQ(root.DelayedImages.Objects(0), static_cast<TObject*>(&root));
}

// ---------------------------------------------------------------------------------------------
// Hover

TEST(SectionList, HoverFollowsTheLinkUnderThePointWhenActive) {
  HostedRoot root;
  TBitmap surface(10, 10);
  FakeSection* first = AddSection(root, 20, 3);
  FakeSection* second = AddSection(root, 20, 3);
  TFontObj* runA = first->AddLinkRun(11);
  TFontObj* runB = second->AddLinkRun(12);
  LayOut(root, surface);
  root.HoverActive = true;
  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;

  EXPECT_TRUE(root.LinkAt(surface.Canvas(), 5, 5, link, control));
  // The fake section sets HoverFont during the hit test, and the root then compares it with the
  // run from before to decide what to repaint.
  EXPECT_EQ(root.HoverFont, runA);
  EXPECT_TRUE(runA->Hover);
  EXPECT_EQ(root.Recorder.Invalidations, 1);
  root.LinkAt(surface.Canvas(), 5, 6, link, control);
  EXPECT_EQ(root.Recorder.Invalidations, 1);  // same run: no repaint

  // y = 25 lies in the second section, which covers 20 to 39. Moving from one link to the next
  // takes one repaint, not one for each run.
  root.LinkAt(surface.Canvas(), 5, 25, link, control);
  EXPECT_FALSE(runA->Hover);
  EXPECT_TRUE(runB->Hover);
  EXPECT_EQ(root.Recorder.Invalidations, 2);

  // A point below both sections ends the hover. A miss has to clear the run too, or the last link
  // would stay lit.
  EXPECT_FALSE(root.LinkAt(surface.Canvas(), 5, 100, link, control));
  EXPECT_EQ(root.HoverFont, nullptr);
  EXPECT_FALSE(runB->Hover);

  // The run under the point is still recorded while hover looks are off, but its Hover flag must
  // stay false.
  root.HoverActive = false;
  root.LinkAt(surface.Canvas(), 5, 5, link, control);
  EXPECT_EQ(root.HoverFont, runA);  // tracked, but no hover look
  EXPECT_FALSE(runA->Hover);
}

TEST(SectionList, CancelHoverEndsTheHoverLook) {
  HostedRoot root;
  TBitmap surface(10, 10);
  TFontObj* run = AddSection(root, 20, 3)->AddLinkRun(11);
  LayOut(root, surface);
  root.CancelHover();
  EXPECT_EQ(root.Recorder.Invalidations, 0);  // nothing hovered

  root.HoverActive = true;
  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  root.LinkAt(surface.Canvas(), 5, 5, link, control);
  root.CancelHover();
  EXPECT_EQ(root.HoverFont, nullptr);
  EXPECT_FALSE(run->Hover);
  // One repaint came from entering the link and one from cancelling. The earlier call with nothing
  // hovered added none.
  EXPECT_EQ(root.Recorder.Invalidations, 2);
}

// ---------------------------------------------------------------------------------------------
// Copy and forms

TEST(SectionList, ClipboardCopyTakesTheSelectionOfTheSectionsItMeets) {
  TSectionList root;
  TBitmap surface(10, 10);
  AddSection(root, 20, 5, "Hello");
  AddSection(root, 20, 5, "World");
  AddSection(root, 20, 5, "Again");
  LayOut(root, surface);

  // The clipboard outlives a single test, so it gets a known text that shows whether the copy
  // wrote to it.
  ClipboardSetText("keep");
  // An empty selection leaves the clipboard as it is and does not replace its text with an empty
  // one.
  root.SelB = root.SelE = 3;
  root.ClipboardCopy();
  EXPECT_EQ(ClipboardGetText(), "keep");

  // Characters 3 and 4 are the "lo" of the first section, 5 and 6 the "Wo" of the second. The
  // third starts at 10 and adds nothing.
  root.SelB = 3;
  root.SelE = 7;
  root.ClipboardCopy();
  EXPECT_EQ(ClipboardGetText(), "loWo");
  // The collector exists just while a copy is running, and CopySelection relies on it, so it may
  // be called from ClipboardCopy alone.
  EXPECT_EQ(root.ClipCollector, nullptr);
}

TEST(SectionList, ClipboardCopyTooLongLeavesTheClipboardAndNoCollector) {
  TSectionList root;
  TBitmap surface(10, 10);
  AddSection(root, 20, 40000, std::string(40000, 'x'));
  LayOut(root, surface);
  ClipboardSetText("keep");
  root.SelB = 0;
  root.SelE = 40000;
  // The error reaches the caller. Even so the collector has to be gone, and the clipboard must not
  // have been changed before the copy was complete.
  EXPECT_THROW(root.ClipboardCopy(), EBufferTooSmall);
  EXPECT_EQ(root.ClipCollector, nullptr);
  EXPECT_EQ(ClipboardGetText(), "keep");
}

TEST(SectionList, FormDataRoundTripsPerFormInOrder) {
  TSectionList root;
  EXPECT_EQ(root.GetFormData(), nullptr);  // no form: nothing, not an empty list

  // A form joins its document's list when it is made.
  auto* first = new FakeForm(&root, "a=1");
  auto* second = new FakeForm(&root, "b=2");
  TBitmap surface(10, 10);
  LayOut(root, surface);
  EXPECT_EQ(first->Sized, 1);  // controls sized before each layout

  std::unique_ptr<TFreeList<TStringList>> data = root.GetFormData();
  ASSERT_NE(data, nullptr);
  // One list for each form, in the order in which the forms were made. SetFormData matches them by
  // that order and not by name.
  ASSERT_EQ(data->Count(), 2);
  EXPECT_EQ(data->Items(1)->Strings(0), "b=2");

  // data takes over the new list. It has no form to go with and must be passed over without an
  // error.
  data->Add(new TStringList);  // extra lists are ignored
  root.SetFormData(*data);
  EXPECT_EQ(first->Restored, "a=1\r\n");
  EXPECT_EQ(second->Restored, "b=2\r\n");

  first->Fails = true;
  // Emptied so that the value from the first round is not mistaken for a new one.
  second->Restored.clear();
  // The exception of the first form does not leave SetFormData, and the second form is not reached
  // any more.
  root.SetFormData(*data);  // the first failure ends the walk quietly
  EXPECT_EQ(second->Restored, "");
}

// ---------------------------------------------------------------------------------------------
// Clearing

TEST(SectionList, ClearDocumentLeavesNothingOfTheOldDocumentInAnyList) {
  HostedRoot root;
  TStringBitmapList cache;
  root.BitmapList = &cache;
  TBitmap surface(10, 10);
  bool destroyed = false;
  // The section is entered below as an anchor, as a waiter for a picture and through its link run.
  // Each of those lists would hold a dangling pointer if clearing missed it.
  FakeSection* section = AddSection(root, 20, 3, "abc", &destroyed);
  section->AddLinkRun(11);
  root.IDNameList->AddObject("top", section);
  root.IDNameList->AddAnchor("later", 5);
  new FakeForm(&root, "a=1");
  root.MapList.Add(new TMapItem);
  root.DelayedImages.AddObject("x.gif", section);
  LayOut(root, surface);
  root.HoverActive = true;
  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  root.LinkAt(surface.Canvas(), 5, 5, link, control);
  // Makes sure that a run is really hovered. Otherwise the null check after clearing would prove
  // nothing.
  ASSERT_NE(root.HoverFont, nullptr);
  root.SelB = 1;
  root.SelE = 2;

  root.ClearDocument();
  // The section is really freed and not just taken out of the list, so each pointer to it had to
  // be dropped.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(root.Count(), 0);
  EXPECT_EQ(root.IDNameList->Count(), 0);
  EXPECT_TRUE(root.PositionList.Empty());
  EXPECT_TRUE(root.LinkFonts.Empty());
  EXPECT_EQ(root.HoverFont, nullptr);
  EXPECT_TRUE(root.Forms.Empty());
  EXPECT_TRUE(root.MapList.Empty());
  EXPECT_EQ(root.DelayedImages.Count(), 0);
  // The style sheet object stays and is emptied, while the position, link and form lists lose the
  // old document's pointers.
  EXPECT_EQ(root.Styles->Count(), 0);
  EXPECT_EQ(root.SelB, 0);
  EXPECT_EQ(root.SelE, 0);

  // Everything that walks the lists afterwards meets only the new document.
  root.CancelHover();
  root.LinkAt(surface.Canvas(), 5, 5, link, control);
  int topY = 0, index = 0;
  EXPECT_EQ(root.SectionAtY(5, topY, index), nullptr);
  EXPECT_EQ(root.GetFormData(), nullptr);
  // A cleared root can be laid out and painted like any other. Its height is then 0.
  EXPECT_EQ(LayOut(root, surface), 0);
  root.PaintAll(surface.Canvas(), Rect(0, 0, 10, 10), 6000, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Platform pieces the root stands on

TEST(Timer, TicksWhileEnabledAndRestartsWhenTheIntervalIsSet) {
  TTimer timer;
  EXPECT_TRUE(timer.Enabled());
  // Enabled is what the owner asked for, and Running says whether ticks can come. A handler and an
  // interval above 0 are needed for that as well.
  EXPECT_FALSE(timer.Running());  // no handler yet
  int ticks = 0;
  TObject* sender = nullptr;
  timer.SetInterval(5);
  timer.SetOnTimer([&](TObject* s) {
    ++ticks;
    sender = s;
  });
  EXPECT_TRUE(timer.Running());
  ProcessMessagesFor(60);
  // The number of ticks in 60 ms depends on the machine, so at least one is all that is asked for.
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(sender, &timer);

  timer.SetEnabled(false);
  // Set back to 0 after the timer is off, so a tick that still arrives would be counted.
  ticks = 0;
  ProcessMessagesFor(30);
  EXPECT_EQ(ticks, 0);

  // A long interval set again from the tick keeps later ticks away.
  timer.SetEnabled(true);
  // An interval of 0 stops the ticks although the timer stays enabled. Setting 5 again afterwards
  // starts it without another SetEnabled.
  timer.SetInterval(0);
  EXPECT_FALSE(timer.Running());
  timer.SetInterval(5);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    // Setting the interval starts the wait afresh, so the next tick is 100 seconds away and
    // exactly one falls into the 60 ms.
    timer.SetInterval(100000);
  });
  ProcessMessagesFor(60);
  EXPECT_EQ(ticks, 1);
}

TEST(Timer, RootAnimationTickResetsItsTimer) {
  TSectionList root;
  TBitmap surface(10, 10);
  LayOut(root, surface);
  TGIFImage gif;
  root.AnimatedGifs.Add(&gif);
  // Moved away from the usual value so that the tick's effect on the interval can be seen.
  root.AnimationTimer->SetInterval(1000);
  // Called directly with the timer as its sender, so the test does not have to wait for a real
  // tick.
  root.AnimationTick(root.AnimationTimer.get());
  EXPECT_EQ(root.AnimationTimer->Interval(), TSectionList::AnimationInterval);
}

TEST(Dialogs, ErrorMessagesGoToTheHookWhenOneIsSet) {
  std::vector<std::string> shown;
  // The hook is global and refers to the local vector, so the one before it is kept and must be
  // put back before this test ends.
  TErrorMessageHook previous = SetErrorMessageHook([&](const std::string& m) { shown.push_back(m); });
  TSectionList root;  // the default host shows the platform's error box
  root.Host().ShowErrorBox("Table has too many Columns");
  // Puts the old hook back and checks in the same step that the call returns the one it replaces.
  EXPECT_TRUE(static_cast<bool>(SetErrorMessageHook(previous)));
  EXPECT_EQ(shown, std::vector<std::string>{"Table has too many Columns"});
  ShowErrorMessage("offscreen: written to stderr, never a modal box");
  // The count is unchanged, so the last message no longer went to this test's hook.
  EXPECT_EQ(shown.size(), 1u);
}
