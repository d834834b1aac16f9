// Text sections on the canvas: what a paint draws (pieces, colours, offsets, clipping, pages), the
// hit tests that answer from the latest paint, find and copying the selection as text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "engine/HtmlScanner.h"
#include "engine/SelText.h"
#include "engine/TextSection.h"
#include "platform/Clipboard.h"
#include "platform/Graphics.h"

using P = PropertyIndex;

namespace {

std::unique_ptr<TProperties> MakeProps(TColor color = clBlack, double points = 12) {
  return MakeTextProps("Arial", points, "normal", color);
}

// All four state fonts get the same blue look without a background, so a link draws in clBlue
// whichever state the paint picks, and a test need not set up a visited or hovered state.
std::unique_ptr<TProperties> MakeLinkProps() {
  auto props = MakeProps();
  props->IsLink = true;
  props->LinkStateFonts = std::make_unique<TFontInfoArray>();
  for (int i = 0; i < 4; ++i) {
    ThtFontInfo& info = (*props->LinkStateFonts)[i];
    info.Name = "Arial";
    info.Size = 12;
    info.Style = 0;
    info.Color = clBlue;
    info.TextBackground = clNone;
  }
  return props;
}

// A device that keeps what is drawn on it: every text call with its position and colour, and every
// filled rectangle.
class RecordingDC : public TDC {
 public:
  struct Glyphs {
    std::string Text;
    int X;
    int Baseline;
    TColor Color;
  };
  struct Fill {
    TRect R;
    TColor Color;
  };

  // The colour count comes from NumColors so that a test can pose as a two-colour printer; the
  // resolution is 96 both ways, and any other capability is answered with 0.
  int DeviceCaps(int index) const override {
    if (index == NUMCOLORS) return NumColors;
    if (index == LOGPIXELSX || index == LOGPIXELSY) return 96;
    return 0;
  }
  TSize DeviceSize() const override { return {2000, 2000}; }
  // Lines, polygons, frames and ellipses are dropped, so an expectation on Drawn or Fills says
  // nothing about them.
  void DrawLine(int, int, int, int) override {}
  void DrawPolyline(const TPoint*, int) override {}
  void DrawPolygon(const TPoint*, int) override {}
  void DrawRectangle(const TRect&) override {}
  void DrawEllipse(const TRect&) override {}
  void FillSolidRect(const TRect& r, TColor color) override { Fills.push_back({r, color}); }
  // The text is copied by its count, because the caller passes a length and the recorded piece
  // must outlive the call. The font and the character spacing are not kept.
  void DrawGlyphs(HFONT, int x, int baseline, const char* s, int count, const int*, TColor color) override {
    Drawn.push_back({std::string(s, static_cast<size_t>(count)), x, baseline, color});
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Glyphs& g : Drawn) texts.push_back(g.Text);
    return texts;
  }

  int NumColors = -1;
  std::vector<Glyphs> Drawn;
  std::vector<Fill> Fills;
};

class TextPaintTest : public ::testing::Test {
 protected:
  // Both are globals that outlive a test. The superscript test changes SubSupState, so each test
  // starts from known values even if an earlier one stopped halfway.
  void SetUp() override {
    NoBreakActive = false;
    SubSupState = 0;
  }

  // A new section of the document; the root owns it once Finish hands it over.
  TSection* Begin(TProperties* props = nullptr) {
    Pending = std::make_unique<TSection>(&Root, nullptr, props ? *props : *Props, nullptr, nullptr);
    return Pending.get();
  }
  // Works on Pending, so it belongs between Begin and Finish: before the one and after the other
  // Pending is null.
  void Add(const std::string& text) {
    TokenObj token;
    for (size_t i = 0; i < text.size(); ++i) token.AppendChar(text[i], static_cast<int>(i));
    Pending->AddToken(token);
  }
  // Opens a link run, adds the text to it, then closes it with an empty target and the plain
  // Props, so that a following Add is ordinary text again. The ID 77 is what the hit test expects
  // back.
  void AddLink(const std::string& text, const std::string& url) {
    TUrlTarget link;
    link.Url = url;
    link.ID = 77;
    Pending->ChangeFontAndTarget(HrefSy, &Root, link, *LinkProps);
    Add(text);
    Pending->ChangeFontAndTarget(AEndSy, &Root, TUrlTarget(), *Props);
  }
  // The raw pointer is read before the move, which leaves Pending null. The tests use it to look
  // at the section while Root holds it.
  TSection* Finish() {
    TSection* s = Pending.get();
    Root.AddSection(std::move(Pending));
    return s;
  }
  TSection* Section(const std::string& text, TProperties* props = nullptr) {
    Begin(props);
    Add(text);
    return Finish();
  }

  // Character positions are counted from 0 here, and the width reached and the end position are
  // thrown away. The tests that use Lines call this first, and after a change of the document they
  // call it again.
  void LayOut(int width = 400) {
    int maxWidth = 0, curs = 0;
    Root.LayOutAll(Surface.Canvas(), 0, width, 400, maxWidth, curs);
  }
  void Paint(TCanvas& canvas, int x = 0, TRect clip = Rect(0, 0, 600, 400)) {
    Root.PaintAll(canvas, clip, 6000, x, 0, 0, 0);
  }
  // Paints on a fresh recording device and answers it.
  RecordingDC& Record(int x = 0, TRect clip = Rect(0, 0, 600, 400)) {
    // Each call replaces the device, so Drawn and Fills hold exactly one paint. A reference
    // returned by an earlier call is dangling from here on; a test has to finish with it before it
    // records again.
    Recorder = std::make_unique<RecordingDC>();
    Recorder->NumColors = RecorderColors;
    RecorderCanvas = std::make_unique<TCanvas>(Recorder.get());
    Paint(*RecorderCanvas, x, clip);
    return *Recorder;
  }

  // Measures with the font of one run, the first by default. Text that lies in another run needs
  // its index if the fonts differ.
  static int Width(const TSection& s, const std::string& text, int run = 0) {
    return s.Fonts[run]->RunFont->Handle()->TextWidth(text.data(), static_cast<int>(text.size()));
  }
  // PaintTop is filled in by painting, so this is only meaningful after a paint. It is a document
  // coordinate and equals the canvas y only while Root.YOff is 0.
  static int MidY(const LineRec& line) { return line.PaintTop + line.TextHeight / 2; }

  // The collector is a local that writes into a local buffer, so Root points to it only during the
  // copy. Finish comes before the buffer is read as a string.
  std::string Copied() {
    char buffer[400];
    SelTextBuf collector(buffer, sizeof buffer);
    Root.ClipCollector = &collector;
    Root.CopySelection();
    Root.ClipCollector = nullptr;
    collector.Finish();
    return buffer;
  }

  TSectionList Root;
  std::unique_ptr<TProperties> Props = MakeProps();
  std::unique_ptr<TProperties> LinkProps = MakeLinkProps();
  std::unique_ptr<TSection> Pending;
  TBitmap Surface{600, 400};
  // Set before Record, which hands it to the new device; setting it later does not change a paint
  // already recorded.
  int RecorderColors = -1;
  std::unique_ptr<RecordingDC> Recorder;
  std::unique_ptr<TCanvas> RecorderCanvas;
};

const std::string Nb(1, NbspChar);
const std::string Br(1, LineBreakChar);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Painting

TEST_F(TextPaintTest, DrawsPiecesAtTheBaselineAndRecordsWhereLinesWent) {
  Begin();
  Add("Go to ");
  AddLink("the page", "page.html");
  Add(" now");
  TSection* s = Finish();
  LayOut();
  RecordingDC& dc = Record(7);

  ASSERT_EQ(dc.Texts(), (std::vector<std::string>{"Go to ", "the page", " now"}));
  const LineRec& line = s->Lines[0];
  EXPECT_EQ(s->PaintX, 7);
  EXPECT_EQ(line.PaintX, 7);
  EXPECT_EQ(line.PaintTop, 0);
  EXPECT_EQ(dc.Drawn[0].X, 7);
  EXPECT_EQ(dc.Drawn[1].X, 7 + Width(*s, "Go to "));
  // The line starts at 0, so its baseline lies at the text height less the descent.
  EXPECT_EQ(dc.Drawn[0].Baseline, line.TextHeight - line.Descent);
  EXPECT_EQ(dc.Drawn[1].Color, clBlue);  // the link look
  EXPECT_TRUE(dc.Fills.empty());         // no text background: transparent
  EXPECT_EQ(GetTextAlign(Recorder.get()), TA_LEFT | TA_TOP);  // the alignment comes back
}

TEST_F(TextPaintTest, NoBreakBlanksAreDrawnAsBlanksAndALinesClosingBlankOrBreakIsNot) {
  Section("a" + Nb + "b two" + Br + "three");
  LayOut();
  EXPECT_EQ(Record().Texts(), (std::vector<std::string>{"a b two", "three"}));

  // The document is emptied first, otherwise the next paint would record the old section's pieces
  // too.
  Root.ClearDocument();
  TSection* s = Section("alpha beta");
  // Five pixels short of the whole text, so "beta" moves to the second line. The blank that closes
  // the first line still belongs to it but is not drawn: "alpha", not "alpha ".
  LayOut(Width(*s, "alpha beta") - 5);  // wraps after the blank
  ASSERT_EQ(s->Lines.size(), 2u);
  EXPECT_EQ(Record().Texts(), (std::vector<std::string>{"alpha", "beta"}));
}

TEST_F(TextPaintTest, SuperscriptAndSubscriptMoveOffTheBaseline) {
  Begin();
  Add("x");
  // The state is set before ChangeFont, which starts a new run with it even though the properties
  // are the same. As the baselines below show, 2 raises the text and 1 lowers it.
  SubSupState = 2;
  Pending->ChangeFont(*Props);
  Add("2");
  SubSupState = 1;
  Pending->ChangeFont(*Props);
  Add("i");
  SubSupState = 0;
  TSection* s = Finish();
  LayOut();
  RecordingDC& dc = Record();
  ASSERT_EQ(dc.Texts(), (std::vector<std::string>{"x", "2", "i"}));
  const int base = dc.Drawn[0].Baseline;
  // A smaller y is higher up. With a font height of 12 the superscript sits 4 pixels above the
  // base; with a descent of 4 the subscript sits 3 below it.
  EXPECT_EQ(dc.Drawn[1].Baseline, base - s->Fonts[1]->FontHeight() / 3);
  EXPECT_EQ(dc.Drawn[2].Baseline, base + s->Fonts[2]->Descent() / 2 + 1);
  // Guards the first check: if a third of the font height rounded down to 0, that one would hold
  // without any shift.
  EXPECT_NE(dc.Drawn[1].Baseline, base);
}

TEST_F(TextPaintTest, SelectedTextShowsItsBackgroundOrTheInverseOnTheTextColour) {
  auto yellowBack = MakeProps(clNavy);
  yellowBack->TextBackground = clYellow;
  TSection* s = Section("abc def", yellowBack.get());
  LayOut();
  // The end is exclusive: positions 4 up to 7 cover "def". The paint cuts the single run at the
  // selection, hence two pieces.
  Root.SelB = s->StartCurs + 4;
  Root.SelE = s->StartCurs + 7;
  RecordingDC& dc = Record();
  ASSERT_EQ(dc.Texts(), (std::vector<std::string>{"abc ", "def"}));
  EXPECT_EQ(dc.Drawn[0].Color, clNavy);
  EXPECT_EQ(dc.Drawn[1].Color, clYellow);  // the text background becomes the text colour
  ASSERT_EQ(dc.Fills.size(), 2u);
  EXPECT_EQ(dc.Fills[0].Color, clYellow);  // the unselected piece on its own background
  EXPECT_EQ(dc.Fills[1].Color, clNavy);    // the selected piece on the text colour

  Root.ClearDocument();
  auto windowText = MakeProps(clWindowText);
  s = Section("abc", windowText.get());
  LayOut();
  Root.SelB = s->StartCurs;
  Root.SelE = s->StartCurs + 3;
  RecordingDC& plain = Record();
  ASSERT_EQ(plain.Drawn.size(), 1u);
  // Without a text background the selected text takes the inverse of the resolved text colour, so
  // a black 0x000000 gives 0xFFFFFF. The fill below keeps the unresolved system colour.
  EXPECT_EQ(plain.Drawn[0].Color, ColorToRGB(clWindowText) ^ 0xFFFFFF);
  ASSERT_EQ(plain.Fills.size(), 1u);
  EXPECT_EQ(plain.Fills[0].Color, clWindowText);
}

TEST_F(TextPaintTest, SelectionIsPaintedOnTheBitmap) {
  TSection* s = Section("MMMM MMMM");
  LayOut();
  Root.SelB = s->StartCurs + 5;
  Root.SelE = s->StartCurs + 9;
  // The bitmap is made white first, because unselected text has no background and leaves the
  // pixels around it as they were.
  Surface.Canvas().Brush().SetColor(clWhite);
  Surface.Canvas().FillRect(Rect(0, 0, 600, 400));
  Paint(Surface.Canvas());
  const LineRec& line = s->Lines[0];
  const int selectedX = Width(*s, "MMMM ");
  const int y = line.PaintTop + line.TextHeight - 1;  // below the glyphs, inside the text cell
  EXPECT_EQ(ColorToRGB(Surface.Canvas().Pixels(selectedX + 2, y)), ColorToRGB(clBlack));
  EXPECT_EQ(ColorToRGB(Surface.Canvas().Pixels(2, y)), ColorToRGB(clWhite));
  bool whiteInside = false;  // the selected text itself is white on black
  for (int x = selectedX; x < selectedX + Width(*s, "MMMM") && !whiteInside; ++x)
    for (int yy = line.PaintTop; yy < line.PaintTop + line.TextHeight && !whiteInside; ++yy)
      whiteInside = ColorToRGB(Surface.Canvas().Pixels(x, yy)) == ColorToRGB(clWhite);
  EXPECT_TRUE(whiteInside);
}

TEST_F(TextPaintTest, DummyCaretIsABarOfTheFontHeightAtTheSelectionStart) {
  TSection* s = Section("abc");
  LayOut();
  Root.ShowDummyCaret = true;
  // An empty selection, which is where the caret stands. The character behind the caret becomes a
  // piece of its own while the bar is shown; without the bar the run is still cut at the caret,
  // but only once.
  Root.SelB = Root.SelE = s->StartCurs + 1;
  RecordingDC& dc = Record();
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(dc.Fills.size(), 1u);
  EXPECT_EQ(dc.Fills[0].Color, clBlack);  // in the text colour
  const TFontObj& run = *s->Fonts[0];
  const int baseline = dc.Drawn[0].Baseline;
  // The bar is one pixel wide. It ends at the font's descent below the baseline and reaches up by
  // the full font height.
  EXPECT_EQ(dc.Fills[0].R, Rect(Width(*s, "a"), baseline + run.Descent() - run.FontHeight(), Width(*s, "a") + 1,
                                baseline + run.Descent()));

  Root.ShowDummyCaret = false;
  EXPECT_EQ(Record().Texts(), (std::vector<std::string>{"a", "bc"}));
  EXPECT_TRUE(Recorder->Fills.empty());
}

TEST_F(TextPaintTest, OnlyLinesMeetingTheClipAreDrawnWhole) {
  TSection* s = Section("one" + Br + "two" + Br + "three");
  LayOut();
  ASSERT_EQ(s->Lines.size(), 3u);
  const int h = s->Lines[0].TextHeight;
  // The clip starts inside the second line and ends inside it.
  EXPECT_EQ(Record(0, Rect(0, h + 2, 600, 2 * h - 2)).Texts(), (std::vector<std::string>{"two"}));
  // Scrolled down by one line, the first line is above the view.
  Root.YOff = h;
  // The second line now lies at 0 to h on the canvas, and the clip from 1 to h - 1 meets that line
  // alone. The baseline is expected in canvas coordinates, the recorded top in document ones.
  RecordingDC& dc = Record(0, Rect(0, 1, 600, h - 1));
  ASSERT_EQ(dc.Texts(), (std::vector<std::string>{"two"}));
  EXPECT_EQ(dc.Drawn[0].Baseline, s->Lines[1].TextHeight - s->Lines[1].Descent);
  EXPECT_EQ(s->Lines[1].PaintTop, h);  // recorded in document coordinates
  // A section wholly below the clip draws nothing.
  Root.YOff = 0;
  EXPECT_TRUE(Record(0, Rect(0, 3 * h + 10, 600, 400)).Drawn.empty());
}

// ---------------------------------------------------------------------------------------------
// Printing

TEST_F(TextPaintTest, PrintingReplacesNearWhiteTextAndIgnoresTheSelection) {
  // Replaced although blue is only 0x40, so one low component does not by itself keep a colour.
  // The 0xDF case further down shows that red just under the limit does.
  auto pale = MakeProps(RGB(0xF0, 0xE0, 0x40));
  TSection* s = Section("pale", pale.get());
  LayOut();
  Root.Printing = true;
  // The whole text is selected, so a paint that respected the selection would leave a fill behind.
  Root.SelB = s->StartCurs;
  Root.SelE = s->StartCurs + 4;
  RecordingDC& dc = Record();
  ASSERT_EQ(dc.Drawn.size(), 1u);
  EXPECT_EQ(dc.Drawn[0].Color, 0x2A0A0A0);
  EXPECT_TRUE(dc.Fills.empty());

  Root.PrintTableBackground = true;  // backgrounds printed: the colour stays
  EXPECT_EQ(Record().Drawn[0].Color, RGB(0xF0, 0xE0, 0x40));

  // PrintTableBackground is still on here, so black wins even where the colour would otherwise be
  // kept.
  RecorderColors = 2;  // a two-colour printer prints black
  EXPECT_EQ(Record().Drawn[0].Color, clBlack);

  Root.ClearDocument();
  auto greenish = MakeProps(RGB(0xDF, 0xFF, 0xFF));  // red below 0xE0 stays
  Section("x", greenish.get());
  LayOut();
  // Both settings go back to their defaults, so that only the red value can be the reason why the
  // colour stays.
  Root.PrintTableBackground = false;
  RecorderColors = -1;
  EXPECT_EQ(Record().Drawn[0].Color, RGB(0xDF, 0xFF, 0xFF));
}

TEST_F(TextPaintTest, PrintingEndsThePageAtTheTopOfALineItWouldCut) {
  TSection* s = Section("one" + Br + "two" + Br + "three");
  LayOut();
  Root.Printing = true;
  const int h = s->Lines[0].LineBoxHeight;
  // With a line height of 20 the page ends at 30 and would cut the second line, which runs from 20
  // to 40. That line is left out and PageBottom moves up to 20.
  RecordingDC& dc = Record(0, Rect(0, 0, 600, h + h / 2));
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"one"}));
  EXPECT_EQ(Root.PageBottom, h);

  // The next page starts there.
  Root.YOff = h;
  // The two remaining lines fill the rectangle exactly. A line that ends right on the page's
  // bottom is not cut, so both are drawn.
  EXPECT_EQ(Record(0, Rect(0, 0, 600, 2 * h)).Texts(), (std::vector<std::string>{"two", "three"}));

  // A page no taller than a line still prints the line where it starts, and the page ends where
  // the rectangle does.
  Root.YOff = 0;
  RecordingDC& small = Record(0, Rect(0, 0, 600, h - 3));
  ASSERT_FALSE(small.Drawn.empty());
  EXPECT_EQ(small.Drawn[0].Text, "one");
  EXPECT_EQ(Root.PageBottom, h - 3);
}

// ---------------------------------------------------------------------------------------------
// Hit tests

TEST_F(TextPaintTest, LinkAtAnswersForThePositionsOfTheLatestPaint) {
  Begin();
  Add("Go to ");
  AddLink("the page", "page.html");
  Add(" now");
  TSection* s = Finish();
  LayOut();
  Paint(Surface.Canvas());
  const int y = MidY(s->Lines[0]);
  const int linkX = Width(*s, "Go to ") + 3;

  TUrlTarget* link = nullptr;
  TImageFormControlObj* control = nullptr;
  ASSERT_TRUE(Root.LinkAt(Surface.Canvas(), linkX, y, link, control));
  // LinkAt hands the target over to the caller, so it goes into a unique_ptr at once and is freed
  // even if a later check ends the test.
  std::unique_ptr<TUrlTarget> owned(link);
  EXPECT_EQ(link->Url, "page.html");
  EXPECT_EQ(link->ID, 77);
  EXPECT_EQ(Root.HoverFont, s->Fonts[1]);
  EXPECT_FALSE(Root.LinkAt(Surface.Canvas(), 3, y, link, control));  // plain text
  // A miss clears the hovered run, so no highlight stays from the hit before it.
  EXPECT_EQ(Root.HoverFont, nullptr);
  EXPECT_FALSE(Root.LinkAt(Surface.Canvas(), linkX, y + 200, link, control));

  // Painted 150 pixels to the right, the link is found there and no longer at the old place.
  Paint(Surface.Canvas(), 150);
  EXPECT_FALSE(Root.LinkAt(Surface.Canvas(), linkX, y, link, control));
  ASSERT_TRUE(Root.LinkAt(Surface.Canvas(), linkX + 150, y, link, control));
  owned.reset(link);
  EXPECT_EQ(link->Url, "page.html");
}

// An image inside a link answers for itself where the latest paint drew it, with its run's link.
TEST_F(TextPaintTest, LinkAtAnswersForAnImageInsideTheLink) {
  Begin();
  AddLink("ab", "a.html");
  TUrlTarget link;
  link.Url = "a.html";
  link.ID = 77;
  // AddLink has closed its link, so the same target is opened again for the image.
  Pending->ChangeFontAndTarget(HrefSy, &Root, link, *LinkProps);
  // The image takes the current length as its position, and AddCodes puts its placeholder
  // character exactly there. Text added between the two steps would separate them.
  auto* image = new TImageObj(nullptr, Pending->Len, nullptr);
  // The size is given outright, so layout has 20 by 10 pixels to work with although there is no
  // picture.
  image->SizeFixed = true;
  image->DisplayWidth = image->PictureWidth = 20;
  image->DisplayHeight = image->PictureHeight = 10;
  image->Align = AlignBottom;
  Pending->Extras().Images.Add(image);
  Pending->AddCodes(ImageChar, 0);
  TSection* s = Finish();
  LayOut();
  Paint(Surface.Canvas());
  const int y = MidY(s->Lines[0]);
  TUrlTarget* found = nullptr;
  TImageFormControlObj* control = nullptr;
  EXPECT_EQ(image->DrawX, Width(*s, "ab") + 1);  // inside its link border
  ASSERT_TRUE(Root.LinkAt(Surface.Canvas(), image->DrawX + 5, image->DrawY + 5, found, control));
  std::unique_ptr<TUrlTarget> owned(found);
  EXPECT_EQ(found->Url, "a.html");
  EXPECT_EQ(Root.HoverImage, image);
  found = nullptr;
  // The text before the image answers with the link as well. This answer also belongs to the test,
  // which deletes it.
  ASSERT_TRUE(Root.LinkAt(Surface.Canvas(), 1, y, found, control));
  delete found;
}

TEST_F(TextPaintTest, CaretGoesToTheNearerSideOfTheCharacter) {
  TSection* s = Section("Wide Wall");
  LayOut(300);
  Paint(Surface.Canvas(), 10);
  const LineRec& line = s->Lines[0];
  const int w = Width(*s, "W");
  const int y = MidY(line);
  // One pixel into the first W lies in its left half, so the caret stays before it, at 10. One
  // pixel before its right edge gives position 1 and a caret at 10 + w. Beyond the text the last
  // position, 9, answers with onText false.
  struct Case {
    int x;
    int pos;
    int caretX;
    bool onText;
  } cases[] = {
      {10 + 1, 0, 10, true},                         // left half of the first W
      {10 + w - 1, 1, 10 + w, true},                 // right half: after it
      {10 + Width(*s, "Wide Wal") + 1, 8, 10 + Width(*s, "Wide Wal"), true},
      {10 + Width(*s, "Wide Wall") + 20, 9, 10 + Width(*s, "Wide Wall"), false},  // past the text
  };
  for (const Case& c : cases) {
    int caretX = -1, lineTop = -1, lineHeight = -1;
    // Starts as the opposite of what is expected, so a call that leaves it untouched fails the
    // check.
    bool onText = !c.onText;
    EXPECT_EQ(s->CaretAt(Surface.Canvas(), c.x, y, caretX, lineTop, lineHeight, onText), s->StartCurs + c.pos) << c.x;
    EXPECT_EQ(caretX, c.caretX) << c.x;
    EXPECT_EQ(onText, c.onText) << c.x;
    EXPECT_EQ(lineTop, line.SpaceBefore);
    EXPECT_EQ(lineHeight, line.TextHeight);
  }
  int caretX, lineTop, lineHeight;
  bool onText;
  EXPECT_EQ(s->CaretAt(Surface.Canvas(), 5, y, caretX, lineTop, lineHeight, onText), -1);    // left of the paint
  EXPECT_EQ(s->CaretAt(Surface.Canvas(), 20, 500, caretX, lineTop, lineHeight, onText), -1); // below the lines
  EXPECT_EQ(s->CaretAt(Surface.Canvas(), 10 + 301, y, caretX, lineTop, lineHeight, onText), -1);  // past the line
}

TEST_F(TextPaintTest, CaretToPointGivesTheLineTopAndTheXOfThePosition) {
  TSection* s = Section("first line" + Br + "second");
  LayOut();
  Paint(Surface.Canvas(), 4);
  int x = 0, y = 0;
  ASSERT_TRUE(s->CaretToPoint(&Surface.Canvas(), s->StartCurs + 3, x, y));
  EXPECT_EQ(x, 4 + Width(*s, "fir"));
  EXPECT_EQ(y, 0);
  // The ten characters of the first line, one for the break and two more: position 13, just after
  // "se".
  const int second = s->StartCurs + static_cast<int>(std::string("first line").size()) + 1 + 2;
  ASSERT_TRUE(s->CaretToPoint(&Surface.Canvas(), second, x, y));
  EXPECT_EQ(x, 4 + Width(*s, "se"));
  EXPECT_EQ(y, s->Lines[0].SpaceBefore + s->Lines[0].TextHeight + s->Lines[0].SpaceAfter);
  ASSERT_TRUE(s->CaretToPoint(nullptr, second, x, y));
  EXPECT_EQ(x, 4);  // no canvas: the line's start
  EXPECT_FALSE(s->CaretToPoint(&Surface.Canvas(), s->StartCurs + s->Len, x, y));  // the next section answers
  EXPECT_FALSE(s->CaretToPoint(&Surface.Canvas(), s->StartCurs - 1, x, y));
}

TEST_F(TextPaintTest, CharsBeforeXCountsWholeCharactersAndObjects) {
  Begin();
  Add("ab");
  auto* image = new TImageObj(nullptr, Pending->Len, nullptr);
  image->SizeFixed = true;
  image->DisplayWidth = image->PictureWidth = 30;
  // The spacing counts towards the image's width: 30 + 2 + 2 = 34 pixels for one character.
  image->HSpaceLeft = image->HSpaceRight = 2;
  image->Align = AlignBottom;
  Pending->Extras().Images.Add(image);
  Pending->AddCodes(ImageChar, 0);
  Add("cd");
  TSection* s = Finish();
  const int ab = Width(*s, "ab");
  // A character counts as soon as x reaches its right edge: one pixel less than the width of "a"
  // gives 0, the exact width gives 1. The image is the third of the five characters, so ab + 33
  // still gives 2 and ab + 34 gives 3.
  struct Case {
    int x;
    int count;
    int expected;
  } cases[] = {
      {-1, 5, 0},
      {Width(*s, "a") - 1, 5, 0},
      {Width(*s, "a"), 5, 1},
      {ab + 33, 5, 2},  // the image with its spacing does not fit wholly
      {ab + 34, 5, 3},
      {ab + 34 + Width(*s, "c"), 5, 4},
      {10000, 5, 5},
      {10000, 2, 2},  // capped at the characters given
  };
  for (const Case& c : cases) EXPECT_EQ(s->CharsBeforeX(Surface.Canvas(), c.x, 0, c.count), c.expected) << c.x;
}

// ---------------------------------------------------------------------------------------------
// Find

TEST_F(TextPaintTest, SearchTextFindsForwardWithAndWithoutCase) {
  // A section in front makes the start of the searched one differ from 0, so a result relative to
  // the section instead of the document would show up.
  Section("zero");
  TSection* s = Section("Find the find, then FIND.");
  LayOut();
  const int base = s->StartCurs;
  struct Case {
    int start;
    std::string text;
    bool matchCase;
    int expected;  // relative to the section's start, -1 none
  } cases[] = {
      {0, "find", true, 9},           // from before the section: its first character
      {base, "Find", true, 0},
      {base + 1, "Find", true, -1},   // past the only exact match
      {base, "find", false, 0},
      {base + 1, "find", false, 9},
      {base + 10, "FInd", false, 20},
      {base + 21, "find", false, -1},
      {base, "the f", false, 5},
      {base, "xyz", false, -1},
      {base, "", false, -1},
      {base + s->Len, "find", false, -1},
      {base, "FIND.", false, 20},
      {base, "FIND. ", false, -1},  // fewer characters left than the text
  };
  for (const Case& c : cases) {
    int found = s->SearchText(c.start, c.text, c.matchCase);
    EXPECT_EQ(found, c.expected < 0 ? -1 : base + c.expected) << c.text << " from " << c.start;
  }
  // Through the document: the first section that has a match answers.
  EXPECT_EQ(Root.SearchText(0, "ZERO", false), 0);
  // The first section has no match from position 1 on, so the second answers. With case compared,
  // "Find" at 0 and "find" at 9 are passed over.
  EXPECT_EQ(Root.SearchText(1, "FIND", true), base + 20);
}

TEST_F(TextPaintTest, SearchWithoutCaseComparesOnlyTheFirst255Characters) {
  std::string text(255, 'a');
  TSection* s = Section("x" + text + "b");
  // Longer than the 257 characters of the section, yet it is found without case at 1, after the
  // "x": only its 255 letters a count, for the length as well. With case all 300 characters must
  // match, so nothing is found.
  std::string pattern = text + std::string(45, 'c');  // 300 characters, the tail never occurs
  EXPECT_EQ(s->SearchText(0, pattern, false), 1);
  EXPECT_EQ(s->SearchText(0, pattern, true), -1);
}

// ---------------------------------------------------------------------------------------------
// Copy

TEST_F(TextPaintTest, CopyTakesTheSelectedCharactersWithLineEnds) {
  TSection* s = Section("alpha beta gamma");
  // Room for "alpha beta " but not for more, so the first line holds positions 0 to 10 and the
  // second 11 to 15.
  LayOut(Width(*s, "alpha beta ") + 2);
  ASSERT_EQ(s->Lines.size(), 2u);
  const int b = s->StartCurs;
  // A line end is added wherever the selection reaches the end of a line, wrapped or last, so 2 to
  // 8 has none and 8 to 13 has one in the middle. The closing blank that painting leaves out is
  // copied.
  struct Case {
    int from, to;
    std::string text;
  } cases[] = {
      {0, 16, "alpha beta \r\ngamma\r\n"},
      {2, 8, "pha be"},
      {8, 13, "ta \r\nga"},
      {11, 16, "gamma\r\n"},
      {3, 3, ""},
  };
  for (const Case& c : cases) {
    Root.SelB = b + c.from;
    Root.SelE = b + c.to;
    EXPECT_EQ(Copied(), c.text) << c.from << "-" << c.to;
  }
}

TEST_F(TextPaintTest, CopyIndentsAFullySelectedLineByThreeBlanksPer35Pixels) {
  TSection* s = Section("word");
  LayOut();
  // Whole steps of 35 pixels count: 34 gives none, 35 one step or three blanks, 75 two steps or
  // six. A negative indent adds nothing.
  struct Case {
    int indent;
    std::string prefix;
  } cases[] = {{0, ""}, {34, ""}, {35, "   "}, {75, "      "}, {-40, ""}};
  for (const Case& c : cases) {
    // Written straight into the laid-out line; another LayOut would compute it anew.
    s->Lines[0].LineIndent = c.indent;
    Root.SelB = s->StartCurs;
    Root.SelE = s->StartCurs + 4;
    EXPECT_EQ(Copied(), c.prefix + "word\r\n") << c.indent;
    Root.SelB = s->StartCurs + 1;  // the line's start not selected: no indent
    EXPECT_EQ(Copied(), "ord\r\n") << c.indent;
  }
}

TEST_F(TextPaintTest, CenteredLineCopiedThroughTheClipboardStartsWithItsIndent) {
  auto centred = MakeProps();
  centred->Props[P::TextAlign] = "center";
  TSection* s = Section("mid", centred.get());
  Section("next" + Nb + "line");
  // The width leaves 150 pixels beside "mid", and centring puts 75 of them in front, which is two
  // steps of 35 and so six blanks.
  LayOut(2 * 75 + Width(*s, "mid"));
  ASSERT_EQ(s->Lines[0].LineIndent, 75);
  Root.SelB = 0;
  // Covers both sections. The second uses the plain Props and gets no indent, and its no-break
  // blank is copied as an ordinary one.
  Root.SelE = Root.Len;
  Root.ClipboardCopy();
  EXPECT_EQ(ClipboardGetText(), "      mid\r\nnext line\r\n");
}
