// Named anchors: the sorted, case-blind list that replaces an old anchor of the same name, owns
// only its character-position anchors, and places them through the document root and its text.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/HtmlBase.h"
#include "engine/HtmlSections.h"

namespace {
// A section standing for a document's text over source positions [0, SourceEnd): document
// position p comes from source position 2p (tags take the odd positions), and line k holds the
// document positions [k * PerLine, (k + 1) * PerLine), LineHeight pixels each.
struct FakeText : TSectionBase {
  explicit FakeText(TSectionList* root) : TSectionBase(root) {}
  int SourceEnd = 100;
  int PerLine = 10;
  int LineHeight = 20;
  std::vector<bool> Canvases;  // whether each CaretToPoint call had a canvas
  bool LookedBack = false;

  int FromSourcePos(int sourcePos, bool lookBack) override {
    LookedBack |= lookBack;
    if (sourcePos < 0 || sourcePos >= SourceEnd) return -1;
    return (sourcePos + 1) / 2;  // forward: the first document position at or after it
  }
  bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) override {
    Canvases.push_back(canvas != nullptr);
    if (pos < 0 || pos >= SourceEnd / 2) return false;
    x = 0;
    y = (pos / PerLine) * LineHeight;
    return true;
  }
};

// A document root holding one fake text section.
struct Doc {
  Doc() {
    auto text = std::make_unique<FakeText>(&Root);
    Text = text.get();
    Root.AddSection(std::move(text));
  }
  TSectionList Root;
  FakeText* Text;
};

// A section, image or form control: it belongs to the document, not to the list.
struct DocObject : TIDObject {
  DocObject(int y, int& freed) : Y(y), Freed(freed) {}
  ~DocObject() override { ++Freed; }
  int TopY() override { return Y; }
  int Y;
  int& Freed;
};

TIDObject* At(const TIDNameList& list, const std::string& name) {
  int i = list.IndexOf(name);
  return i < 0 ? nullptr : static_cast<TIDObject*>(list.Objects(i));
}
}  // namespace

TEST(Anchors, ListIsSortedAndFindsNamesIgnoringCase) {
  Doc doc;
  TIDNameList list(&doc.Root);
  for (const char* name : {"mid", "Zeta", "alpha", "Beta"}) list.AddAnchor(name, 0);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(0), "alpha");
  EXPECT_EQ(list.Strings(1), "Beta");
  EXPECT_EQ(list.Strings(3), "Zeta");
  EXPECT_EQ(list.IndexOf("ZETA"), 3);
}

TEST(Anchors, SecondNameInAnyCaseReplacesTheFirst) {
  Doc doc;
  int freed = 0;
  DocObject section(40, freed), image(80, freed);
  TIDNameList list(&doc.Root);
  list.AddAnchor("Intro", 10);  // the scanner's anchor; freed when replaced (the leak check sees it)
  int index = list.AddObject("intro", &section);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.Strings(0), "intro");
  EXPECT_EQ(list.Objects(0), &section);

  list.AddObject("INTRO", &image);  // a document object replaced is left alive
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Strings(0), "INTRO");
  EXPECT_EQ(At(list, "intro")->TopY(), 80);
  EXPECT_EQ(freed, 0);

  list.AddAnchor("intro", 12);  // and an anchor may replace a document object
  ASSERT_EQ(list.Count(), 1);
  EXPECT_NE(list.Objects(0), &image);
  EXPECT_EQ(freed, 0);
}

TEST(Anchors, AddingTheSameObjectAgainKeepsIt) {
  Doc doc;
  TIDNameList list(&doc.Root);
  list.AddAnchor("a", 30);
  TObject* anchor = list.Objects(0);
  list.AddObject("A", anchor);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(static_cast<TIDObject*>(list.Objects(0))->TopY(), 20);  // still alive
}

TEST(Anchors, ClearFreesOnlyCharacterPositionAnchors) {
  Doc doc;
  int freed = 0;
  DocObject section(1, freed), control(2, freed);
  {
    TIDNameList list(&doc.Root);
    list.AddAnchor("one", 1);
    list.AddObject("two", &section);
    list.AddAnchor("three", 3);
    list.AddObject("four", &control);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(freed, 0);
    list.AddAnchor("again", 5);
    list.AddObject("sec", &section);
    list.Delete(list.IndexOf("sec"));
    list.Delete(list.IndexOf("again"));
    list.AddAnchor("left", 7);
  }  // destruction frees "left"
  EXPECT_EQ(freed, 0);
}

TEST(Anchors, TopYFollowsTheLayout) {
  Doc doc;
  TIDNameList list(&doc.Root);
  list.AddAnchor("start", 0);
  list.AddAnchor("line3", 61);  // source 61 -> document position 31 -> line 3
  list.AddAnchor("tagpos", 19); // inside a tag: the next character, position 10 -> line 1
  EXPECT_EQ(At(list, "start")->TopY(), 0);
  EXPECT_EQ(At(list, "line3")->TopY(), 60);
  EXPECT_EQ(At(list, "tagpos")->TopY(), 20);
  EXPECT_FALSE(doc.Text->LookedBack);
  for (bool hadCanvas : doc.Text->Canvases) EXPECT_FALSE(hadCanvas);

  doc.Text->PerLine = 5;  // laid out again, narrower
  doc.Text->LineHeight = 18;
  EXPECT_EQ(At(list, "line3")->TopY(), 6 * 18);
}

TEST(Anchors, UnplaceableAnchorHasTopY0) {
  Doc doc;
  TIDNameList list(&doc.Root);
  list.AddAnchor("past", 250);   // after the last character of the document
  list.AddAnchor("gone", 99);    // mapped, but no section holds the position
  doc.Text->SourceEnd = 100;
  EXPECT_EQ(At(list, "past")->TopY(), 0);
  EXPECT_EQ(At(list, "gone")->TopY(), 0);
  TChPosObj orphan(5, nullptr);
  EXPECT_EQ(orphan.TopY(), 0);
}
