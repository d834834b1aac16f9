// Text sections: building from tokens (blank folding, markers, runs, links), positions, and line
// breaking around floats with heights and width ranges; expected widths come from the platform's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "engine/HtmlScanner.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"

using P = PropertyIndex;

namespace {

std::unique_ptr<TProperties> MakeProps(const std::string& family = "Arial", double points = 12,
                                       const char* weight = "normal") {
  return MakeTextProps(family, points, weight, clBlack);
}

// Link looks of an A element: the plain link look is red.
std::unique_ptr<TProperties> MakeLinkProps() {
  auto props = MakeProps();
  props->IsLink = true;
  props->LinkStateFonts = std::make_unique<TFontInfoArray>();
  TColor colors[] = {clRed, clPurple, clBlue, clFuchsia};
  for (int i = 0; i < 4; ++i) {
    ThtFontInfo& info = (*props->LinkStateFonts)[i];
    info.Name = "Arial";
    info.Size = 12;
    info.Style = fsUnderline;
    info.Color = colors[i];
    info.TextBackground = clNone;
  }
  return props;
}

void Fill(TokenObj& token, const std::string& text, int sourceStart) {
  for (size_t i = 0; i < text.size(); ++i) token.AppendChar(text[i], sourceStart + static_cast<int>(i));
}

class TextSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NoBreakActive = false;
    SubSupState = 0;
  }
  void TearDown() override { NoBreakActive = false; }

  std::unique_ptr<TSection> NewSection(TProperties* props = nullptr, const TUrlTarget* link = nullptr) {
    return std::make_unique<TSection>(&Root, nullptr, props ? *props : *Props, link, nullptr);
  }
  void Add(TSection& s, const std::string& text, int sourceStart = 0) {
    TokenObj token;
    Fill(token, text, sourceStart);
    s.AddToken(token);
  }

  // An image of the given size and alignment at the end of the section, as the parser places it.
  TImageObj* AddObject(TSection& s, int align, int width, int height, int hspace = 0) {
    auto* image = new TImageObj(nullptr, s.Len, nullptr);
    image->Align = align;
    image->SizeFixed = true;
    image->DisplayWidth = image->PictureWidth = width;
    image->DisplayHeight = image->PictureHeight = height;
    image->HSpaceLeft = image->HSpaceRight = hspace;
    s.Extras().Images.Add(image);
    s.AddCodes(ImageChar, 0);
    return image;
  }

  int Width(const TSection& s, const std::string& text) {
    return s.Fonts[0]->RunFont->Handle()->TextWidth(text.data(), static_cast<int>(text.size()));
  }

  // Lays the section out at X, Y in a cell of the given width; answers the section height.
  int Layout(TSection& s, int width, int x = 0, int y = 0) {
    Imgr.Clear();
    Imgr.ResetEdges(0, width);
    Imgr.Width = width;
    Curs = 0;
    return s.LayOut(Canvas(), x, y, 1000, 1000, width, 600, Imgr, MaxWidth, Curs);
  }

  std::vector<std::string> LineTexts(const TSection& s) {
    std::vector<std::string> texts;
    for (const LineRec& line : s.Lines)
      texts.push_back(s.Text.substr(static_cast<size_t>(line.LineStart), static_cast<size_t>(line.CharCount)));
    return texts;
  }

  TCanvas& Canvas() { return Bitmap.Canvas(); }

  TSectionList Root;
  std::unique_ptr<TProperties> Props = MakeProps();
  TBitmap Bitmap{20, 20};
  IndentManager Imgr;
  int MaxWidth = 0;
  int Curs = 0;
};

const std::string Nb(1, NbspChar);
const std::string Br(1, LineBreakChar);
const std::string Img(1, ImageChar);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

TEST_F(TextSectionTest, BlanksFoldAcrossTokens) {
  struct Case {
    std::vector<std::string> tokens;
    std::string text;
  } cases[] = {
      {{" a"}, "a"},
      {{" "}, ""},
      {{"a", " b"}, "a b"},
      {{"a ", " b"}, "a b"},
      {{"a", Nb, " b"}, "a" + Nb + " b"},  // a no-break blank keeps the blank after it
      {{"a", Br, " b"}, "a" + Br + "b"},   // no blank at the start of a line
      {{""}, ""},
  };
  for (const Case& c : cases) {
    auto s = NewSection();
    for (const std::string& t : c.tokens) Add(*s, t);
    EXPECT_EQ(s->Text, c.text) << testing::PrintToString(c.tokens);
    EXPECT_EQ(s->Len, static_cast<int>(c.text.size()));
  }
}

TEST_F(TextSectionTest, LineBreakTakesThePlaceOfATrailingBlank) {
  for (const std::string& before : {std::string("a "), "a" + Nb}) {
    auto s = NewSection();
    Add(*s, before);
    s->AddCodes(LineBreakChar, 9);
    EXPECT_EQ(s->Text, "a" + Br);
    EXPECT_EQ(s->Len, 2);
  }
}

TEST_F(TextSectionTest, CollapsibleBlanksInsideNobr) {
  const std::string c5(1, NobrBlankChar);
  struct Case {
    std::vector<std::string> tokens;
    std::string text;
  } cases[] = {
      {{"a" + c5 + "b"}, "a" + Nb + "b"},
      {{"a " + c5 + "b"}, "a b"},
      {{"a" + c5 + " b"}, "a b"},
      {{"a" + c5 + c5 + c5 + "b"}, "a" + Nb + "b"},
      {{c5 + "a"}, "a"},        // nothing to separate at the start of the section
      {{"a ", c5}, "a "},       // after a blank
      {{"a" + Nb, c5 + "b"}, "a" + Nb + "b"},
      {{"a", c5 + "b"}, "a" + Nb + "b"},
  };
  for (const Case& c : cases) {
    NoBreakActive = true;
    auto s = NewSection();
    for (const std::string& t : c.tokens) Add(*s, t);
    EXPECT_EQ(s->Text, c.text) << testing::PrintToString(c.tokens);
    EXPECT_EQ(s->Text.find(NobrBlankChar), std::string::npos);
    EXPECT_EQ(static_cast<size_t>(s->SourceIndexCap()) >= s->Text.size(), true);
  }
}

TEST_F(TextSectionTest, NoBlankAfterLeadingFloats) {
  auto floating = NewSection();
  AddObject(*floating, AlignLeft, 20, 20);
  AddObject(*floating, AlignRight, 20, 20);
  Add(*floating, " text");
  EXPECT_EQ(floating->Text, Img + Img + "text");

  auto inlineImage = NewSection();
  AddObject(*inlineImage, AlignBottom, 20, 20);
  Add(*inlineImage, " text");
  EXPECT_EQ(inlineImage->Text, Img + " text");
}

TEST_F(TextSectionTest, MarkersOfImagesPanelsAndControls) {
  auto s = NewSection();
  s->AddImage(nullptr, nullptr, 0);
  s->AddPanel(&Root, nullptr, nullptr, 1);
  NoBreakActive = true;
  s->AddImage(nullptr, nullptr, 2);
  s->AddPanel(&Root, nullptr, nullptr, 3);
  NoBreakActive = false;
  EXPECT_EQ(s->Text, std::string("\x04\x04\x07\x07"));
  ASSERT_EQ(s->Images().Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->Images()[i]->Pos, i);

  // A hidden input takes no character; an image input is an image, not a placed control.
  TAttributeList hidden;
  hidden.Add(new TAttribute(TypeSy, 0, "HIDDEN"));
  s->AddFormControl(InputSy, &Root, &hidden, nullptr, 4, *Props);
  EXPECT_EQ(s->Len, 4);
  TAttributeList image;
  image.Add(new TAttribute(TypeSy, 0, "Image"));
  s->AddFormControl(InputSy, &Root, &image, nullptr, 5, *Props);
  EXPECT_EQ(s->Text.back(), ImageChar);
  EXPECT_EQ(s->Images().Count(), 5);
  EXPECT_TRUE(s->PlacedControls().Empty());
}

TEST_F(TextSectionTest, FontRunsSplitAtFontAndLinkChanges) {
  auto bold = MakeProps("Arial", 12, "bold");
  auto link = MakeLinkProps();
  auto big = MakeLinkProps();  // an element inside the link inherits its looks
  big->Props[P::FontSize] = 20.0;
  for (ThtFontInfo& info : big->LinkStateFonts->Ar) info.Size = 20;
  TUrlTarget target;
  target.Url = "next.htm";
  target.ID = 40;
  TUrlTarget noLink;

  auto s = NewSection();
  s->ChangeFont(*bold);  // where the only run starts: its font is replaced
  ASSERT_EQ(s->Fonts.Count(), 1);
  EXPECT_EQ(s->Fonts[0]->RunFont->Style(), fsBold);
  Add(*s, "one ");
  s->ChangeFontAndTarget(HrefSy, &Root, target, *link);
  Add(*s, "two ");
  s->ChangeFont(*big);  // inside the link: the new run keeps it
  Add(*s, "three ");
  s->ChangeFontAndTarget(AEndSy, &Root, noLink, *Props);
  Add(*s, "four");

  ASSERT_EQ(s->Fonts.Count(), 4);
  struct Expect {
    int pos;
    std::string url;
  } expect[] = {{0, ""}, {4, "next.htm"}, {8, "next.htm"}, {14, ""}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s->Fonts[i]->Pos, expect[i].pos);
    EXPECT_EQ(s->Fonts[i]->LinkUrl(), expect[i].url);
  }
  EXPECT_EQ(s->Fonts[1]->UrlTarget().ID, 40);
  EXPECT_EQ(s->Fonts[2]->UrlTarget().ID, 40);
  EXPECT_EQ(s->Fonts[1]->RunFont->Color(), clRed);  // the plain link look
  EXPECT_EQ(s->Fonts[1]->RunFont->Style(), fsUnderline);
  EXPECT_EQ(s->Fonts[2]->RunFont->Color(), clRed);
  EXPECT_GT(s->Fonts[2]->FontHeight(), s->Fonts[1]->FontHeight());
  EXPECT_EQ(s->Fonts[3]->RunFont->Color(), clBlack);
  EXPECT_TRUE(s->Fonts[1]->LinkStateFonts());
  EXPECT_FALSE(s->Fonts[3]->LinkStateFonts());
}

namespace {
// Link looks, the same looks in a bigger font, and a link, for sections of many link runs.
struct LinkRunsKit {
  LinkRunsKit(const std::string& url, int id) {
    Big->Props[P::FontSize] = 20.0;
    Target.Url = url;
    Target.ID = id;
  }
  std::unique_ptr<TProperties> Link = MakeLinkProps();
  std::unique_ptr<TProperties> Big = MakeLinkProps();
  TUrlTarget Target;
};
}  // namespace

// A section's runs move as their array grows and when the built section drops its spare room:
// the document's list of link runs and its hovered run follow them.
TEST_F(TextSectionTest, LinkRunsStayListedWhenTheRunsMove) {
  LinkRunsKit kit("many.htm", 7);
  auto& link = kit.Link;
  auto& big = kit.Big;
  TUrlTarget& target = kit.Target;
  TUrlTarget noLink;
  auto s = NewSection();
  Add(*s, "a ");
  s->ChangeFontAndTarget(HrefSy, &Root, target, *link);
  for (int i = 0; i < 300; ++i) {
    Add(*s, "x", 10 + 2 * i);  // every character from its own stretch of source
    s->ChangeFont(i % 2 ? *link : *big);
  }
  Root.HoverFont = s->Fonts[5];
  Add(*s, "y", 650);
  s->ChangeFontAndTarget(AEndSy, &Root, noLink, *Props);
  Add(*s, " b", 700);
  s->PackSourceIndex();

  ASSERT_EQ(s->Fonts.Count(), 303);
  ASSERT_EQ(Root.LinkFonts.Count(), 301);
  for (int i = 0; i < 301; ++i) {
    EXPECT_EQ(Root.LinkFonts[i], s->Fonts[i + 1]) << i;
    EXPECT_EQ(Root.LinkFonts[i]->UrlTarget().ID, 7) << i;
  }
  EXPECT_EQ(Root.HoverFont, s->Fonts[5]);
  // The runs share the looks and the link.
  for (int i = 1; i + 2 <= 301; ++i) {
    ASSERT_NE(s->Fonts[i]->LinkStateFonts(), nullptr) << i;
    EXPECT_EQ(s->Fonts[i]->LinkStateFonts(), s->Fonts[i + 2]->LinkStateFonts()) << i;
    EXPECT_EQ(&s->Fonts[i]->UrlTarget(), &s->Fonts[i + 1]->UrlTarget()) << i;
  }
  EXPECT_EQ(s->Fonts[302]->UrlTarget().ID, 0);
  // A run that takes another link keeps its looks, and one that loses its link too.
  TUrlTarget other;
  other.Url = "other.htm";
  other.ID = 8;
  const TFontInfoArray* looks = s->Fonts[4]->LinkStateFonts();
  s->Fonts[4]->SetLink(other);
  EXPECT_EQ(s->Fonts[4]->UrlTarget().Url, "other.htm");
  EXPECT_EQ(s->Fonts[4]->LinkStateFonts(), looks);
  EXPECT_EQ(s->Fonts[3]->UrlTarget().ID, 7);
  s->Fonts[4]->SetLink(noLink);
  EXPECT_EQ(s->Fonts[4]->UrlTarget().ID, 0);
  EXPECT_EQ(s->Fonts[4]->LinkStateFonts(), looks);
  s->Fonts[4]->SetLink(target);
  // Hover reaches every run of the link through the list.
  s->Fonts[150]->SetLinkHover(&Root.LinkFonts, true);
  for (int i = 1; i <= 301; ++i) EXPECT_TRUE(s->Fonts[i]->Hover) << i;
  EXPECT_FALSE(s->Fonts[302]->Hover);
  Root.HoverFont = nullptr;
  s->UnlinkFonts();
  EXPECT_EQ(Root.LinkFonts.Count(), 0);
}

// A section's one run lives in the section itself: a second run moves it to an array, and the
// document's link runs and hovered run follow it there, through every later move.
TEST_F(TextSectionTest, ALinkRunLeavingTheSectionForTheArrayStaysListed) {
  LinkRunsKit kit("one.htm", 3);
  auto& link = kit.Link;
  auto& big = kit.Big;
  auto s = NewSection(link.get(), &kit.Target);
  ASSERT_EQ(s->Fonts.Count(), 1);
  ASSERT_EQ(Root.LinkFonts.Count(), 1);
  EXPECT_EQ(Root.LinkFonts[0], s->Fonts[0]);
  Root.HoverFont = s->Fonts[0];
  for (int i = 0; i < 40; ++i) {
    Add(*s, "x", 10 + 2 * i);
    s->ChangeFont(i % 2 ? *link : *big);
    ASSERT_EQ(Root.LinkFonts.Count(), s->Fonts.Count()) << i;
    for (int k = 0; k < s->Fonts.Count(); ++k) ASSERT_EQ(Root.LinkFonts[k], s->Fonts[k]) << i << " " << k;
    ASSERT_EQ(Root.HoverFont, s->Fonts[0]) << i;
  }
  Add(*s, "y", 200);
  s->PackSourceIndex();
  ASSERT_EQ(s->Fonts.Count(), 41);
  for (int k = 0; k < 41; ++k) {
    EXPECT_EQ(Root.LinkFonts[k], s->Fonts[k]) << k;
    EXPECT_EQ(s->Fonts[k]->Pos, k) << k;
    EXPECT_EQ(s->Fonts[k]->UrlTarget().ID, 3) << k;
  }
  EXPECT_EQ(Root.HoverFont, s->Fonts[0]);
  s->Fonts[0]->SetLinkHover(&Root.LinkFonts, true);
  for (int k = 0; k < 41; ++k) EXPECT_TRUE(s->Fonts[k]->Hover) << k;
  Root.HoverFont = nullptr;
  s->UnlinkFonts();
  EXPECT_EQ(Root.LinkFonts.Count(), 0);
}

TEST_F(TextSectionTest, SectionStartedInsideALinkShowsItsLook) {
  auto link = MakeLinkProps();
  TUrlTarget target;
  target.Url = "a.htm";
  auto s = NewSection(link.get(), &target);
  EXPECT_EQ(s->Fonts[0]->LinkUrl(), "a.htm");
  EXPECT_EQ(s->Fonts[0]->RunFont->Color(), clRed);
}

TEST_F(TextSectionTest, ScriptKindOfRuns) {
  SubSupState = 1;
  auto s = NewSection();
  EXPECT_EQ(SubSupState, 0);  // every new section starts outside SUB and SUP
  EXPECT_EQ(s->Fonts[0]->ScriptKind, 0);
  SubSupState = 2;
  Add(*s, "x");
  s->ChangeFont(*Props);
  EXPECT_EQ(s->Fonts[1]->ScriptKind, 2);
}

TEST_F(TextSectionTest, SectionSettingsFromAttributesAndStyle) {
  struct Case {
    const char* clear;
    const char* cssClear;
    const char* align;
    int clearKind, textAlign;
  } cases[] = {
      {"left", nullptr, "right", 1, 3}, {"RIGHT", nullptr, "center", 2, 2}, {"all", nullptr, "justify", 3, 1},
      {"left", "right", "left", 2, 1},  {nullptr, "both", nullptr, 3, 1},     {"left", "none", nullptr, 0, 1},
  };
  for (const Case& c : cases) {
    TAttributeList attributes;
    if (c.clear) attributes.Add(new TAttribute(ClearSy, 0, c.clear));
    auto props = MakeProps();
    if (c.cssClear) props->Props[P::Clear] = c.cssClear;
    if (c.align) props->Props[P::TextAlign] = c.align;
    TSection s(&Root, &attributes, *props, nullptr, nullptr);
    EXPECT_EQ(s.ClearKind, c.clearKind) << (c.clear ? c.clear : "-") << (c.cssClear ? c.cssClear : "-");
    EXPECT_EQ(s.TextAlign, c.textAlign);
    EXPECT_EQ(s.KeepWhenEmpty(), c.clearKind != 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Positions

TEST_F(TextSectionTest, SourceAndDocumentPositionsBothWays) {
  auto s = NewSection();
  Add(*s, "ab ", 10);  // "<b>" in the source between the words
  Add(*s, "cd", 16);
  s->PackSourceIndex();
  EXPECT_FALSE(s->SourceIndex());
  ASSERT_EQ(s->Side.size(), 2u);
  s->StartCurs = 100;

  struct ToSource {
    int pos, source;
  } toSource[] = {{100, 10}, {102, 12}, {103, 16}, {104, 17}, {105, -1}, {99, -1}};
  for (const ToSource& c : toSource) EXPECT_EQ(s->ToSourcePos(c.pos), c.source) << c.pos;

  struct FromSource {
    int source;
    bool back;
    int pos;
  } fromSource[] = {
      {14, true, 102},  {14, false, 103},  // inside the tag: the character before, or after
      {11, true, 101},  {11, false, 101}, {17, true, 104}, {17, false, 104},
      {5, true, -1},    {5, false, 100},   // before the section
      {30, true, 104},  {30, false, -1},   // after it
  };
  for (const FromSource& c : fromSource)
    EXPECT_EQ(s->FromSourcePos(c.source, c.back), c.pos) << c.source << " " << c.back;

  // Every character maps to its source and back.
  for (int pos = 100; pos < 105; ++pos) {
    EXPECT_EQ(s->FromSourcePos(s->ToSourcePos(pos), true), pos);
    EXPECT_EQ(s->FromSourcePos(s->ToSourcePos(pos), false), pos);
  }

  char ch = 0;
  TSectionBase* holder = nullptr;
  EXPECT_TRUE(s->CharAt(103, ch, holder));
  EXPECT_EQ(ch, 'c');
  EXPECT_EQ(holder, s.get());
  EXPECT_FALSE(s->CharAt(105, ch, holder));

  auto empty = NewSection();
  empty->PackSourceIndex();
  EXPECT_EQ(empty->FromSourcePos(0, false), -1);
  EXPECT_EQ(empty->ToSourcePos(0), -1);
}

// The source runs live in the section's side word, in an array of their own, or in the record of
// a section that places an object: each way gives the same positions, also in a printing copy.
TEST_F(TextSectionTest, SourceRunsAnswerAlikeInTheWordTheArrayAndTheRecord) {
  // "ab " from source -5 (a position below 0 keeps its sign in the word), an image marker from
  // source 0, then "cd" from cdSource.
  struct Case {
    bool image;
    int cdSource;
    size_t runs;
    int lastSource, probe, probeAt;
  } cases[] = {
      {false, -2, 1, -1, -2, 3}, {false, 40, 2, 41, 40, 3}, {true, 1, 2, 2, 1, 4}, {true, 40, 3, 41, 40, 4}};
  for (const Case& c : cases) {
    auto s = NewSection();
    Add(*s, "ab ", -5);
    if (c.image) AddObject(*s, AlignLeft, 4, 4);
    Add(*s, "cd", c.cdSource);
    s->PackSourceIndex();
    EXPECT_FALSE(s->SourceIndex());
    EXPECT_EQ(s->Images().Count(), c.image ? 1 : 0);
    ASSERT_EQ(s->Side.size(), c.runs) << c.cdSource;
    EXPECT_EQ(s->ToSourcePos(0), -5);
    EXPECT_EQ(s->ToSourcePos(2), -3);
    EXPECT_EQ(s->ToSourcePos(s->Len - 1), c.lastSource);
    EXPECT_EQ(s->FromSourcePos(-4, false), 1);
    EXPECT_EQ(s->FromSourcePos(c.probe, true), c.probeAt);
    TSection copy(&Root, *s);
    EXPECT_EQ(copy.Images().Count(), c.image ? 1 : 0);
    EXPECT_TRUE(copy.Side.empty());
    EXPECT_EQ(copy.ToSourcePos(0), -1);
  }
}

TEST_F(TextSectionTest, CellKeepsOnlySectionsWorthKeeping) {
  TCell cell(&Root);
  cell.AddSection(NewSection());  // empty: dropped
  auto cleared = NewSection();
  cleared->ClearKind = 1;
  cell.AddSection(std::move(cleared));
  auto text = NewSection();
  Add(*text, "x", 3);
  cell.AddSection(std::move(text));
  ASSERT_EQ(cell.Count(), 2);
  EXPECT_EQ(cell[1]->ToSourcePos(0), 3);  // packed on the way in
}

// ---------------------------------------------------------------------------------------------
// Line breaking and layout

TEST_F(TextSectionTest, BreaksAtBlanks) {
  auto s = NewSection();
  Add(*s, "aaa bbb aaa");
  int w = Width(*s, "aaa bbb ");
  int fontHeight = s->Fonts[0]->FontHeight();
  int height = Layout(*s, w + 1);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa bbb ", "aaa"}));
  EXPECT_EQ(height, 2 * fontHeight);
  EXPECT_EQ(s->SectionHeight, height);
  EXPECT_EQ(Curs, s->Len);
  EXPECT_EQ(MaxWidth, w + 1);
  EXPECT_EQ(s->Lines[1].LineWidth, w + 1);

  // The fitting characters end with "bbb" but its blank does not fit: "bbb" moves down.
  Layout(*s, Width(*s, "aaa bbb") + 1);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa ", "bbb aaa"}));

  // Wide enough for everything: one line.
  Layout(*s, 1000);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa bbb aaa"}));
}

TEST_F(TextSectionTest, NoBreakBlankDoesNotBreak) {
  auto s = NewSection();
  Add(*s, "aaa bbb" + Nb + "ccc");
  Layout(*s, Width(*s, "aaa bbb") + 2);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa ", "bbb" + Nb + "ccc"}));
}

TEST_F(TextSectionTest, WordLongerThanTheLineOverflows) {
  auto s = NewSection();
  Add(*s, "a verylongword b");
  int word = Width(*s, "verylongword");
  Layout(*s, word / 2);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"a ", "verylongword ", "b"}));
  EXPECT_EQ(MaxWidth, word);

  // A break right after an overflowing word ends its line.
  auto broken = NewSection();
  Add(*broken, "verylongword");
  broken->AddCodes(LineBreakChar, 0);
  Add(*broken, "b");
  Layout(*broken, word / 2);
  EXPECT_EQ(LineTexts(*broken), (std::vector<std::string>{"verylongword" + Br, "b"}));
}

TEST_F(TextSectionTest, LineBreaks) {
  auto s = NewSection();
  s->AddCodes(LineBreakChar, 0);
  Add(*s, "abc");
  s->AddCodes(LineBreakChar, 0);
  s->AddCodes(LineBreakChar, 0);
  Add(*s, "d");
  int fontHeight = s->Fonts[0]->FontHeight();
  Layout(*s, 500);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{Br, "abc" + Br, Br, "d"}));
  for (const LineRec& line : s->Lines) EXPECT_EQ(line.TextHeight, fontHeight);
}

TEST_F(TextSectionTest, LinesAroundLeftAndRightFloats) {
  for (int align : {AlignLeft, AlignRight}) {
    auto s = NewSection();
    TImageObj* image = AddObject(*s, align, 100, 40, 5);
    for (int i = 0; i < 12; ++i) Add(*s, "word ");
    Layout(*s, 300, 10);
    EXPECT_EQ(image->FloatX, align == AlignLeft ? 5 : 300 - 110 + 5);
    EXPECT_EQ(Imgr.LowestFloatBottom(), 40);
    int y = 0;
    for (const LineRec& line : s->Lines) {
      bool beside = y < 40;
      EXPECT_EQ(line.LineWidth, beside ? 190 : 300) << "line at " << y;
      EXPECT_EQ(line.LineIndent, (beside && align == AlignLeft ? 110 : 0) - 10) << "line at " << y;
      int text = s->TextRunWidth(Canvas(), line.LineStart, true, line.CharCount);
      EXPECT_LE(text, line.LineWidth);
      y += line.SpaceBefore + line.TextHeight + line.SpaceAfter;
    }
    EXPECT_GT(y, 40);  // the text goes on below the float
  }
}

TEST_F(TextSectionTest, FloatAfterTheFirstWordGoesToTheNextLine) {
  auto s = NewSection();
  Add(*s, "first ");
  TImageObj* image = AddObject(*s, AlignLeft, 60, 100);
  Add(*s, "second third fourth fifth sixth");
  int fontHeight = s->Fonts[0]->FontHeight();
  int height = Layout(*s, Width(*s, "first second third"));
  ASSERT_GE(s->Lines.size(), 3u);
  EXPECT_EQ(s->Lines[0].LineIndent, 0);
  EXPECT_EQ(s->Lines[0].LineBoxHeight, fontHeight + 100);
  EXPECT_EQ(s->Lines[1].LineIndent, 60);
  EXPECT_EQ(image->FloatX, 0);
  EXPECT_EQ(Imgr.LowestFloatBottom(), fontHeight + 100);
  EXPECT_EQ(height, static_cast<int>(s->Lines.size()) * fontHeight);
  ASSERT_LT(height, fontHeight + 100);
  EXPECT_EQ(s->DrawHeight, fontHeight + 100);  // painting reaches down to the float's bottom
  EXPECT_EQ(s->DrawBot, fontHeight + 100);
}

TEST_F(TextSectionTest, WordBesideAFloatWaitsBelowIt) {
  auto s = NewSection();
  Add(*s, "verylongword");
  Imgr.ResetEdges(0, 400);
  TFloatingObj earlier;  // a float of an earlier section, reaching 30 pixels into this one
  earlier.Align = AlignLeft;
  earlier.DisplayWidth = 380;
  earlier.DisplayHeight = 50;
  Imgr.AddImageFloat(-20, &earlier);
  Curs = 0;
  s->LayOut(Canvas(), 0, 0, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs);
  ASSERT_EQ(s->Lines.size(), 2u);
  EXPECT_EQ(s->Lines[0].CharCount, 0);
  EXPECT_EQ(s->Lines[0].TextHeight, 30);
  EXPECT_EQ(s->Lines[1].CharCount, s->Len);
  EXPECT_EQ(s->Lines[1].LineIndent, 0);
  EXPECT_EQ(s->SectionHeight, 30 + s->Fonts[0]->FontHeight());
}

TEST_F(TextSectionTest, ClearMovesBelowFloats) {
  TFloatingObj earlier;
  earlier.Align = AlignLeft;
  earlier.DisplayWidth = 50;
  earlier.DisplayHeight = 100;
  auto place = [&] {
    Imgr.Clear();
    Imgr.ResetEdges(0, 400);
    Imgr.AddImageFloat(0, &earlier);
    Curs = 7;
  };

  auto empty = NewSection();
  empty->ClearKind = 1;
  place();
  EXPECT_EQ(empty->LayOut(Canvas(), 0, 40, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs), 60);
  EXPECT_TRUE(empty->Lines.empty());
  EXPECT_EQ(MaxWidth, 0);
  EXPECT_EQ(Curs, 7);

  auto right = NewSection();
  right->ClearKind = 2;  // the float is on the left: nothing to clear
  place();
  EXPECT_EQ(right->LayOut(Canvas(), 0, 40, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs), 0);

  auto text = NewSection();
  text->ClearKind = 3;
  Add(*text, "below");
  place();
  int height = text->LayOut(Canvas(), 0, 40, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs);
  ASSERT_EQ(text->Lines.size(), 2u);
  EXPECT_EQ(text->Lines[0].TextHeight, 60);
  EXPECT_EQ(text->Lines[1].LineIndent, 0);
  EXPECT_EQ(height, 60 + text->Fonts[0]->FontHeight());
  EXPECT_EQ(Curs, 7 + text->Len);
}

TEST_F(TextSectionTest, LineHeightsOfTextAndObjects) {
  auto css = NewSection();
  Add(*css, "text");
  int textHeight = css->Fonts[0]->FontHeight();
  int descent = css->Fonts[0]->Descent();
  css->LineHeightPx = textHeight + 9;
  Layout(*css, 400);
  EXPECT_EQ(css->Lines[0].SpaceBefore, 4);
  EXPECT_EQ(css->Lines[0].SpaceAfter, 5);

  struct Case {
    int align, height, above, below;
  } cases[] = {
      {AlignMiddle, 40, 40 - textHeight - (40 - textHeight) / 2, (40 - textHeight) / 2},
      {AlignBottom, 30, 30 - (textHeight - descent), 0},
      {AlignBaseline, 30, 30 - (textHeight - descent), 0},
      {AlignTop, 40, 0, 40 - textHeight},
      {AlignLeft, 40, 0, 0},  // a float does not change the line
  };
  for (const Case& c : cases) {
    auto s = NewSection();
    Add(*s, "text ");
    TImageObj* image = AddObject(*s, c.align, 20, c.height);
    Layout(*s, 400, 0, 25);
    ASSERT_EQ(s->Lines.size(), 1u) << c.align;
    EXPECT_EQ(s->Lines[0].TextHeight, textHeight) << c.align;
    EXPECT_EQ(s->Lines[0].SpaceBefore, c.above) << c.align;
    EXPECT_EQ(s->Lines[0].SpaceAfter, c.below) << c.align;
    EXPECT_EQ(image->DrawY, 25);
  }

  // A line of objects only has no text height.
  auto objects = NewSection();
  AddObject(*objects, AlignBottom, 20, 30);
  Layout(*objects, 400);
  EXPECT_EQ(objects->Lines[0].TextHeight, 0);
  EXPECT_EQ(objects->SectionHeight, 30);
}

TEST_F(TextSectionTest, HugeLineHeightsSaturateInsteadOfWrapping) {
  // A style sheet can ask for any line height; three such lines and a tall image go past the
  // integer range, and the heights stop at its top rather than wrapping to negative values.
  auto s = NewSection();
  Add(*s, "one two three");
  s->LineHeightPx = 2000000000;
  int height = Layout(*s, Width(*s, "three") + 1, 0, 100);
  ASSERT_EQ(s->Lines.size(), 3u);
  EXPECT_EQ(height, INT_MAX);
  EXPECT_EQ(s->SectionBottom, INT_MAX);
  EXPECT_EQ(s->DrawBot, INT_MAX);

  auto tall = NewSection();
  Add(*tall, "a ");
  AddObject(*tall, AlignBottom, 20, INT_MAX - 5, 0)->VSpaceTop = 10;
  EXPECT_EQ(Layout(*tall, 400), INT_MAX);

  // Objects whose width and spacing pass the range: widths saturate too; the objects take lines of
  // their own and the text waits below the float.
  auto wide = NewSection();
  Add(*wide, "a ");
  AddObject(*wide, AlignBottom, INT_MAX - 5, 10, INT_MAX / 2);
  AddObject(*wide, AlignLeft, INT_MAX - 5, 10, INT_MAX / 2);
  Add(*wide, " b");
  EXPECT_EQ(wide->TextRunWidth(Canvas(), 0, false, wide->Len), INT_MAX);
  int minWidth, maxWidth;
  wide->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, INT_MAX);
  EXPECT_EQ(maxWidth, INT_MAX);
  Layout(*wide, 400);
  EXPECT_EQ(LineTexts(*wide), (std::vector<std::string>{"a ", Img, Img, "", " b"}));
  EXPECT_EQ(wide->CharsBeforeX(Canvas(), 1000, 2, 1), 0);
}

TEST_F(TextSectionTest, CentredAndRightAlignedLines) {
  auto s = NewSection();
  Add(*s, "hello ");
  int w = Width(*s, "hello");
  s->TextAlign = 2;
  Imgr.ResetEdges(0, 400);
  Curs = 0;
  s->LayOut(Canvas(), 10, 0, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs);
  EXPECT_EQ(s->Lines[0].LineIndent, (400 - w) / 2 - 10);
  s->TextAlign = 3;
  s->LayOut(Canvas(), 10, 0, 1000, 1000, 400, 600, Imgr, MaxWidth, Curs);
  EXPECT_EQ(s->Lines[0].LineIndent, 400 - 10 - w);
}

// A centred or right-aligned word wider than the room starts at the left edge and overflows to
// the right, where it can be scrolled to; left of the edge it would be cut off for good.
TEST_F(TextSectionTest, AlignedWordWiderThanTheLineStartsAtTheLeftEdge) {
  for (uint8_t align : {uint8_t{2}, uint8_t{3}}) {
    auto s = NewSection();
    Add(*s, "a verylongword");
    s->TextAlign = align;
    int word = Width(*s, "verylongword");
    Imgr.Clear();
    Imgr.ResetEdges(20, 20 + word / 2);
    Curs = 0;
    s->LayOut(Canvas(), 5, 0, 1000, 1000, word / 2, 600, Imgr, MaxWidth, Curs);
    ASSERT_EQ(LineTexts(*s), (std::vector<std::string>{"a ", "verylongword"})) << int{align};
    EXPECT_EQ(s->Lines[1].LineIndent, 20 - 5) << int{align};
    // A line that fits keeps its alignment.
    int a = Width(*s, "a");
    EXPECT_EQ(s->Lines[0].LineIndent, align == 2 ? (40 + word / 2 - a) / 2 - 5 : 20 + word / 2 - 5 - a)
        << int{align};
  }
}

TEST_F(TextSectionTest, NoBreakBlankKeepsAnImageWithItsWord) {
  auto together = NewSection();
  Add(*together, "aa bb" + Nb);
  AddObject(*together, AlignBottom, 50, 10);
  int room = Width(*together, "bb" + Nb) + 50 + 1;
  ASSERT_LT(room, Width(*together, "aa bb" + Nb) + 50);
  Layout(*together, room);
  EXPECT_EQ(LineTexts(*together), (std::vector<std::string>{"aa ", "bb" + Nb + Img}));

  auto alone = NewSection();
  Add(*alone, "bb" + Nb);
  AddObject(*alone, AlignBottom, 50, 10);
  Layout(*alone, Width(*alone, "bb" + Nb) + 20);
  EXPECT_EQ(LineTexts(*alone), (std::vector<std::string>{"bb" + Nb, Img}));

  // Without the no-break blank the line breaks right before the image.
  auto plain = NewSection();
  Add(*plain, "aa bb");
  AddObject(*plain, AlignBottom, 50, 10);
  Layout(*plain, Width(*plain, "aa bb") + 20);
  EXPECT_EQ(LineTexts(*plain), (std::vector<std::string>{"aa bb", Img}));
}

namespace {
// A control of its own document's form, with a native control of a fixed size.
class FakeControl : public TFormControlObj {
 public:
  explicit FakeControl(TSectionList* root) : TFormControlObj(root, nullptr, 0) {}
  bool NativeControlSize(int& width, int& height) const override {
    width = 100;
    height = 22;
    return true;
  }
};
}  // namespace

TEST_F(TextSectionTest, LineBreaksBeforeAControlThatDoesNotFit) {
  auto s = NewSection();
  Add(*s, "aaa bbb");
  TSectionList root;
  FakeControl& control = *new FakeControl(&root);  // the document's form owns it
  control.Pos = s->Len;
  control.HSpaceLeft = control.HSpaceRight = 2;
  s->Extras().PlacedControls.Add(&control);
  s->AddCodes(FormControlChar, 0);
  int w = Width(*s, "aaa bbb");
  Layout(*s, w + 50);
  EXPECT_EQ(LineTexts(*s), (std::vector<std::string>{"aaa bbb", std::string(1, FormControlChar)}));
  EXPECT_EQ(s->Lines[1].SpaceBefore, 22);  // bottom-aligned on a line without text
  EXPECT_EQ(MaxWidth, w + 50);
  EXPECT_EQ(s->TextRunWidth(Canvas(), 0, false, s->Len), w + 104);
  Layout(*s, w + 104);
  EXPECT_EQ(s->Lines.size(), 1u);
}

TEST_F(TextSectionTest, FastPathUsesTheWidestCharacterOfAllRuns) {
  auto small = MakeProps("Arial", 6);
  auto large = MakeProps("Arial", 36);
  auto s = NewSection(small.get());
  Add(*s, "a");
  s->ChangeFont(*large);
  Add(*s, " WW WW WW WW WW WW");
  int room = s->Len * s->Fonts[0]->tmMaxCharWidth();
  ASSERT_LE(s->TextRunWidth(Canvas(), 2, true, 2), room);
  ASSERT_GT(s->TextRunWidth(Canvas(), 0, true, s->Len), room);
  Layout(*s, room);
  EXPECT_GT(s->Lines.size(), 1u);
  for (const LineRec& line : s->Lines)
    EXPECT_LE(s->TextRunWidth(Canvas(), line.LineStart, true, line.CharCount), room);
}

TEST_F(TextSectionTest, GreedyLinesAtManyWidths) {
  auto big = MakeProps("Times New Roman", 16, "bold");
  auto s = NewSection();
  const char* words[] = {"The", "quick", "brown", "fox", "jumps", "over", "the", "lazy", "dog;",
                         "pack", "my", "box", "with", "five", "dozen", "liquor", "jugs."};
  for (int i = 0; i < 51; ++i) {
    if (i == 17) s->ChangeFont(*big);
    if (i == 34) s->ChangeFont(*Props);
    Add(*s, std::string(words[i % 17]) + " ");
  }
  for (int width : {60, 97, 150, 233, 400, 811}) {
    Layout(*s, width);
    int covered = 0;
    for (size_t i = 0; i < s->Lines.size(); ++i) {
      const LineRec& line = s->Lines[i];
      ASSERT_EQ(line.LineStart, covered) << width;
      covered += line.CharCount;
      int used = s->TextRunWidth(Canvas(), line.LineStart, true, line.CharCount);
      bool oneWord = s->Text.substr(line.LineStart, line.CharCount).find(' ') + 1 == size_t(line.CharCount);
      if (!oneWord) {
        EXPECT_LE(used, width) << width << " line " << i;
      }
      ASSERT_EQ(s->Text[line.LineStart + line.CharCount - 1], ' ') << width << " line " << i;
      if (i + 1 < s->Lines.size()) {
        // The next word, with its blank, would not have fitted.
        size_t next = s->Text.find(' ', line.LineStart + line.CharCount);
        int withNext = s->TextRunWidth(Canvas(), line.LineStart, false,
                                       static_cast<int>(next) + 1 - line.LineStart);
        EXPECT_GT(withNext, width) << width << " line " << i;
      }
    }
    EXPECT_EQ(covered, s->Len) << width;
  }
}

// A section's lines move between the line kept in place and an array of their own as a relayout
// gives more or fewer of them; no line may be lost or garbled on the way, and the array's room is
// given back once one line or none is left.
// Up to 15 characters live in place, more on the heap; the text always ends in a 0.
TEST(SectionText, GrowsShrinksAndCopiesAcrossThePlaceAndTheHeap) {
  TSectionText text;
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    text.push_back(c);
    expected.push_back(c);
    ASSERT_EQ(text.size(), expected.size());
    ASSERT_EQ(std::string(text.c_str()), expected) << i;
  }
  text.append(text.data() + 3, 30);  // its own characters, read across the move to more room
  expected.append(expected, 3, 30);
  EXPECT_EQ(text.view(), expected);
  text.shrink_to_fit();
  EXPECT_EQ(text.capacity(), expected.size());
  EXPECT_EQ(text.view(), expected);
  const TSectionText copy = text;
  EXPECT_EQ(copy.view(), expected);
  EXPECT_EQ(copy.substr(2, 5), expected.substr(2, 5));
  EXPECT_EQ(copy.find('z'), expected.find('z'));
  EXPECT_EQ(copy.find("xyz", 1), expected.find("xyz", 1));
  text.clear();
  EXPECT_STREQ(text.c_str(), "");
  text.append("exactly fifteen");  // the ending 0 is the length byte itself
  text.shrink_to_fit();
  EXPECT_EQ(text.capacity(), 15u);
  EXPECT_EQ(text.size(), 15u);
  EXPECT_STREQ(text.c_str(), "exactly fifteen");
  text = std::string_view("short");
  EXPECT_EQ(text.size(), 5u);
  EXPECT_EQ(text + "!", "short!");
  text[0] = 'S';
  EXPECT_EQ(text.back(), 't');
  EXPECT_EQ(std::string(text), "Short");
}

TEST(LineList, LinesSurviveMovesBetweenThePlaceAndTheArray) {
  auto line = [](int i) {
    LineRec rec;
    rec.LineStart = i;
    rec.CharCount = 10 * i + 1;
    rec.PaintTop = -i;
    return rec;
  };
  auto expectLines = [&](const TLineList& lines, size_t n) {
    ASSERT_EQ(lines.size(), n);
    int i = 0;
    for (const LineRec& rec : lines) {
      EXPECT_EQ(rec.LineStart, i);
      EXPECT_EQ(rec.CharCount, 10 * i + 1);
      EXPECT_EQ(rec.PaintTop, -i);
      ++i;
    }
  };
  TLineList lines;
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(lines.capacity(), 1u);
  for (size_t n : {1u, 5u, 2u, 1u, 0u, 3u, 1u}) {
    lines.clear();
    for (size_t i = 0; i < n; ++i) lines.push_back(line(static_cast<int>(i)));
    expectLines(lines, n);
    lines.shrink_to_fit();
    expectLines(lines, n);
    EXPECT_EQ(lines.capacity(), std::max<size_t>(n, 1));
  }
  // A line added from the list itself while the list grows.
  lines.push_back(lines.front());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.back().LineStart, 0);
  EXPECT_EQ(lines.at(1).CharCount, 1);
  EXPECT_THROW(lines.at(2), std::out_of_range);
}

TEST_F(TextSectionTest, WidthRange) {
  auto s = NewSection();
  Add(*s, "short longerword");
  int minWidth = -1, maxWidth = -1;
  s->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, Width(*s, "longerword"));
  EXPECT_EQ(maxWidth, Width(*s, "short longerword"));
  EXPECT_EQ(s->CachedMinWidth, minWidth);

  // Line breaks split the maximum; no-break blanks join words; floats add to both.
  auto mixed = NewSection();
  AddObject(*mixed, AlignLeft, 30, 10, 3);
  Add(*mixed, "aa bb" + Nb + "cc");
  mixed->AddCodes(LineBreakChar, 0);
  Add(*mixed, "dddddddddd");
  AddObject(*mixed, AlignBottom, 40, 10);
  mixed->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, std::max(36, Width(*mixed, "dddddddddd")));
  EXPECT_EQ(maxWidth, 36 + std::max(Width(*mixed, "aa bb" + Nb + "cc"), Width(*mixed, "dddddddddd") + 40));

  auto empty = NewSection();
  empty->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, 0);
  EXPECT_EQ(maxWidth, 0);
}

TEST_F(TextSectionTest, WidthRangeOfTextInManyRunsIsItsWidestLineAndWord) {
  // Runs that change within words and lines, line breaks (doubled, and one at the end), blanks at
  // both ends, and a word longer than a measuring piece: the range is the widest line and the
  // widest word as the section measures them, and the canvas ends in the last word's font.
  auto bold = MakeProps("Arial", 14, "bold");
  auto large = MakeProps("Times New Roman", 30);
  auto s = NewSection();
  Add(*s, "  one tw");
  s->ChangeFont(*bold);
  Add(*s, "o three");
  s->AddCodes(LineBreakChar, 0);
  s->AddCodes(LineBreakChar, 0);
  Add(*s, "fo");
  s->ChangeFont(*large);
  Add(*s, "ur " + std::string(12000, 'm') + " five");
  s->ChangeFont(*Props);
  Add(*s, "si");
  s->ChangeFont(*bold);
  Add(*s, "x  ");
  s->AddCodes(LineBreakChar, 0);
  ASSERT_GE(s->Fonts.Count(), 5);
  int widestLine = 0;
  int widestWord = 0;
  for (int start = 0; start < s->Len;) {
    int end = start;
    while (end < s->Len && s->Text[static_cast<size_t>(end)] != LineBreakChar) ++end;
    widestLine = std::max(widestLine, s->TextRunWidth(Canvas(), start, false, end - start));
    for (int p = start; p < end;) {
      int q = p;
      while (q < end && s->Text[static_cast<size_t>(q)] != ' ') ++q;
      if (q > p) widestWord = std::max(widestWord, s->TextRunWidth(Canvas(), p, false, q - p));
      p = q + 1;
    }
    start = end + 1;
  }
  Canvas().Font().Assign(*s->Fonts[0]->RunFont);
  int minWidth = -1, maxWidth = -1;
  s->WidthRange(Canvas(), minWidth, maxWidth);
  EXPECT_EQ(minWidth, widestWord);
  EXPECT_EQ(maxWidth, widestLine);
  EXPECT_EQ(Canvas().Font().Style(), fsBold);
  EXPECT_EQ(Canvas().Font().Handle(), s->Fonts.Items(s->Fonts.Count() - 1)->RunFont->Handle());
}

// The run whose font the latest layout left in the canvas is marked on the run itself: it is the
// run measured last (not the empty run at the end), the only one marked, also after a relayout at
// another width, and a copy has none.
TEST_F(TextSectionTest, TheCanvasGetsBackTheFontItsLatestLayoutLeft) {
  auto big = MakeProps("Arial", 20);
  auto small = MakeProps("Arial", 8);
  auto s = NewSection();
  EXPECT_FALSE(s->RestoreLayoutFont(Canvas()));
  Add(*s, "plain words ");
  s->ChangeFont(*big);
  Add(*s, "big words");
  s->ChangeFont(*small);  // a run at the end, with no characters
  s->PackSourceIndex();
  ASSERT_EQ(s->Fonts.Count(), 3);
  EXPECT_FALSE(s->RestoreLayoutFont(Canvas()));  // not laid out yet
  Layout(*s, 400);
  auto restored = [&](const TSection& section) {
    Canvas().TakeFont(*section.Fonts[2]->RunFont);
    return section.RestoreLayoutFont(Canvas()) ? &Canvas().Font() : nullptr;
  };
  const TFont* font = restored(*s);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->SameAs(*s->Fonts[1]->RunFont));
  EXPECT_EQ(s->Fonts[0]->LayoutFont + s->Fonts[1]->LayoutFont + s->Fonts[2]->LayoutFont, 1);
  Layout(*s, 60);
  ASSERT_GT(s->Lines.size(), 1u);
  font = restored(*s);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->SameAs(*s->Fonts[1]->RunFont));
  EXPECT_EQ(s->Fonts[0]->LayoutFont + s->Fonts[1]->LayoutFont + s->Fonts[2]->LayoutFont, 1);

  TSectionList printRoot;
  std::unique_ptr<TSectionBase> base = s->Clone(&printRoot);
  auto* copy = dynamic_cast<TSection*>(base.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(restored(*copy), nullptr);
}

TEST_F(TextSectionTest, CopyLaysOutLikeTheOriginal) {
  auto link = MakeLinkProps();
  TUrlTarget target;
  target.Url = "x.htm";
  auto s = NewSection();
  Add(*s, "one two ", 5);
  s->ChangeFontAndTarget(HrefSy, &Root, target, *link);
  Add(*s, "three four five");
  s->PackSourceIndex();
  s->Fonts[1]->SetHover(true);
  Layout(*s, 90);
  std::vector<std::string> lines = LineTexts(*s);

  TSectionList printRoot;
  std::unique_ptr<TSectionBase> base = s->Clone(&printRoot);
  auto* copy = dynamic_cast<TSection*>(base.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->OwnerList, &printRoot);
  EXPECT_EQ(copy->Text, s->Text);
  EXPECT_EQ(copy->Len, s->Len);
  EXPECT_TRUE(copy->Lines.empty());
  EXPECT_EQ(copy->ToSourcePos(0), -1);  // a copy keeps no source positions
  ASSERT_EQ(copy->Fonts.Count(), 2);
  EXPECT_EQ(copy->Fonts[1]->Section, copy);
  EXPECT_FALSE(copy->Fonts[1]->Hover);
  Layout(*copy, 90);
  EXPECT_EQ(LineTexts(*copy), lines);
}
