// The text section: one stretch of inline content (characters with their font runs, the images,
// panels and form controls placed in it), built from the scanner's tokens and broken into lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/FontRuns.h"
#include "engine/HtmlForms.h"
#include "engine/HtmlScanner.h"
#include "engine/HtmlSections.h"
#include "engine/HtmlSymbols.h"
#include "engine/ImageObjects.h"
#include "engine/HtmlUtils.h"
#include "engine/IndentManager.h"
#include "engine/SectionText.h"
#include "platform/SmallArray.h"
#include "engine/StyleBase.h"

// Marker characters in a section's text: every inline object takes exactly one character.
constexpr char FormControlChar = 2;      // a form control
constexpr char ImageChar = 4;            // an image or a panel; a floating image also inside NOBR
constexpr char NobrBlankChar = 5;        // a collapsible blank inside NOBR, never kept in a section
constexpr char NobrFormControlChar = 6;  // a form control inside NOBR
constexpr char NobrImageChar = 7;        // an image that does not float, or any panel, inside NOBR
constexpr char LineBreakChar = 8;        // BR
constexpr char NbspChar = '\xA0';        // a blank that never breaks a line

class TMapItem;

// Looked-up objects that are absent give this distance to the next one.
constexpr int NoNextObject = 9999;

// The parser's sub/superscript state that new font runs take: 0 normal, 1 inside SUB, 2 inside SUP.
// Every new section resets it.
extern int SubSupState;

// ---------------------------------------------------------------------------------------------
// The objects that text sections place: form controls (HtmlForms.h), images and panels
// (ImageObjects.h).

// The classes of form-control objects that INPUT, SELECT and TEXTAREA make.
enum class TFormControlClass { Edit, Button, RadioButton, CheckBox, Hidden, Image, ListBox, Combo, TextArea };

// Makes the object of a form control at a position of a section; the current form takes it over.
// typeText is INPUT's TYPE, lower-cased and cut to 20 characters. nullptr when none can be made.
TFormControlObj* NewFormControlObj(TFormControlClass kind, TSectionList* root, TAttributeList* attributes,
                                   int pos, const std::string& typeText, TProperties& props);

// ---------------------------------------------------------------------------------------------

// Consecutive source positions: character Pos + k of the section came from source position Index + k.
struct IndexObj {
  int Pos = 0;
  int Index = 0;
};

// The images and panels, owned, and the controls placed in a section's text, each in character
// order, and while it is built the source position of every character. Most sections place no
// object: the record is made on first use and dropped once the section is built, unless it holds one.
struct TSectionExtras {
  TSectionExtras() = default;
  // Copies of the images and panels and the same controls, for a printing copy; no positions.
  TSectionExtras(TSectionList* owner, const TSectionExtras& source);
  ~TSectionExtras();
  TSectionExtras(const TSectionExtras&) = delete;
  TSectionExtras& operator=(const TSectionExtras&) = delete;
  TImageObjList Images;
  TFormControlList PlacedControls;
  std::unique_ptr<int32_t[]> SourceIndex;  // SourceIndexCap entries
  int SourceIndexCap = 0;
  uintptr_t SourceRuns = 0;  // the section's runs of source positions, as TSectionSide keeps them
};

// Empty lists, for a section without a record; never changed.
extern const TSectionExtras NoSectionExtras;

// A section's runs of consecutive source positions (in increasing order of Pos, the first at 0)
// and its side record, in one word. Most sections come from one stretch of source and place no
// object: their one run is kept in the word itself. More runs go in an array of their own, whose
// address the word holds; a section that has a record keeps its runs there, and the word holds
// the record's address.
class TSectionSide {
 public:
  TSectionSide() = default;
  TSectionSide(const TSectionSide&) = delete;
  TSectionSide& operator=(const TSectionSide&) = delete;
  ~TSectionSide();

  // The record; nullptr when there is none.
  TSectionExtras* Record() const {
    return FWord != 0 && (FWord & TagBits) == 0 ? reinterpret_cast<TSectionExtras*>(FWord) : nullptr;
  }
  // The record, made on first use; runs already held move into it.
  TSectionExtras& MakeRecord();
  // Takes over a record made elsewhere (a copy's), in place of any runs and record.
  void TakeRecord(std::unique_ptr<TSectionExtras> record);
  // Drops the record; its runs stay.
  void DropRecord();

  // The runs of source positions.
  size_t size() const { return RunCount(RunsWord()); }
  bool empty() const { return RunsWord() == 0; }
  IndexObj operator[](size_t i) const { return RunAt(RunsWord(), i); }
  IndexObj front() const { return (*this)[0]; }
  IndexObj back() const { return (*this)[size() - 1]; }
  // Takes a copy of the count runs; the first starts at character 0.
  void AssignRuns(const IndexObj* runs, size_t count);

  // Runs as a word: 0 none; low bit 1, one run at 0 whose Index is the word's upper half; low bits
  // 10, the address of an array whose first entry holds the count in Pos, then the runs.
  static size_t RunCount(uintptr_t word);
  static IndexObj RunAt(uintptr_t word, size_t i);
  static void FreeRuns(uintptr_t& word);

 private:
  static constexpr uintptr_t OneRun = 1, ManyRuns = 2, TagBits = 3;
  static_assert(sizeof(uintptr_t) == 8 && alignof(TSectionExtras) >= 4 && alignof(IndexObj) >= 4);
  uintptr_t RunsWord() const {
    const TSectionExtras* record = Record();
    return record != nullptr ? record->SourceRuns : FWord;
  }
  uintptr_t FWord = 0;
};

// One laid-out line of a section. Its full height is SpaceBefore + TextHeight + SpaceAfter; the
// next line starts right below it. An empty line (waiting below floats) has CharCount 0 and only
// its TextHeight, the gap.
struct LineRec {
  int LineStart = 0;      // first character of the line
  int SpaceBefore = 0;    // extra space above the text (CSS line height, tall objects)
  int SpaceAfter = 0;     // extra space below the text
  int TextHeight = 0;     // the largest FontHeight of the runs on the line; 0 for objects only
  int LineBoxHeight = 0;  // the full height, or down to the bottom of the floats placed with the line
  int CharCount = 0;
  int Descent = 0;        // the largest Descent of the runs on the line
  int LineIndent = 0;     // X of the first character relative to the section's X
  int PaintX = 0;         // absolute X of the first character at the latest paint
  int LineWidth = 0;      // width between the left and right edges at the line's top
  int PaintTop = 0;       // document Y of the top of the line's text at the latest paint
};

// A section's lines. Most sections (a table cell, a list item, a heading) lay out as one line:
// that line is kept in place, more go in an array of their own.
using TLineList = TSmallArray<LineRec, 1>;

class TSection : public TSectionBase {
 public:
  const char* KindName() const override { return "TSection"; }
  // The first characters of the text: text="...".
  void DumpDetails(std::string& out) const override;
  // A new section for an element: its first font run from the style properties (with the link's
  // looks when a link is given), its CLEAR, text alignment and CSS line height; a section whose
  // element has an ID registers itself under it in the document's anchor list.
  TSection(TSectionList* owner, TAttributeList* attributes, TProperties& props, const TUrlTarget* link,
           TCellBasic* cell);
  // The copy made for printing and the preview: text, runs and objects, but no lines and no
  // source positions (a copy is only laid out and painted).
  TSection(TSectionList* owner, const TSection& source);
  ~TSection() override;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;

  // ---- building
  // Appends one character, as a token of that one character, so that blank folding applies.
  virtual void AddCodes(char code, int sourcePos);
  // Appends the token's characters and source positions, folding blanks across token boundaries,
  // at the start of the section and after line breaks.
  virtual void AddToken(const TokenObj& token);
  // Starts a font run at the current end, keeping the current link.
  void ChangeFont(TProperties& props);
  // Starts a font run at the current end with the given link (an empty one after a link ends);
  // sy is HrefSy when a link starts.
  void ChangeFontAndTarget(HtmlSymbol sy, TSectionList* root, const TUrlTarget& link, TProperties& props);
  // Adds an image at the current end and its marker character.
  TImageObj* AddImage(TAttributeList* attributes, TCellBasic* cell, int sourcePos);
  // Adds a panel at the current end and its marker character.
  TPanelObj* AddPanel(TSectionList* root, TAttributeList* attributes, TCellBasic* cell, int sourcePos);
  // Makes the object of an INPUT, SELECT or TEXTAREA element and places it.
  TFormControlObj* AddFormControl(HtmlSymbol which, TSectionList* root, TAttributeList* attributes,
                                  TCellBasic* cell, int sourcePos, TProperties& props);
  // Turns the per-character source positions into runs of consecutive positions and frees them.
  void PackSourceIndex() override;
  // Enlarges the per-character source positions to at least capacity entries.
  void GrowIndexBuffer(int capacity);
  bool KeepWhenEmpty() const override;
  // Takes every run of the section out of the document's list of link runs.
  void UnlinkFonts() override;

  // ---- positions
  int ToSourcePos(int pos) override;
  int FromSourcePos(int sourcePos, bool lookBack) override;
  bool CharAt(int pos, char& ch, TSectionBase*& section) override;

  // ---- layout
  // Gives the canvas the font that the latest layout left in it; false, leaving the canvas as it
  // is, when that layout measured nothing.
  bool RestoreLayoutFont(TCanvas& canvas) const;
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  // Moves the latest layout dy down: what a layout dy lower would give where nothing but the top
  // differs (text without pictures or controls, in a cell with no floats, both tops at 0 or below).
  void MoveLayoutBy(int dy);
  // A run took another font (a link's hover or visited look, after layout): the width range is
  // measured again, and the ranges that blocks and tables keep over layout passes with it.
  void RunFontChanged();
  void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) override;
  // Once measured, text without pictures keeps its range.
  bool WidthRangeFixed() const override;
  // How many characters from start (count left) go on a line at Y. Floats met at the line's start
  // are registered with the indent manager at once (floatHeight gets the tallest); floats met after
  // other content are queued for the top of the next line.
  int FitCount(TCanvas& canvas, int start, int count, int x, int y, IndentManager& imgr, int& floatHeight,
               std::vector<TFloatingObj*>& queue);
  // Width of count characters from start: text, inline objects and controls with their spacing,
  // floats not counted; with dropTrailing, trailing blanks and line breaks are left out.
  int TextRunWidth(TCanvas& canvas, int start, bool dropTrailing, int count);
  // The distance down from Y that clears the floats of the given side (0 none, 1 left, 2 right, 3 both).
  int ClearOffset(int clearKind, int y, IndentManager& imgr) const;

  // ---- painting, hit tests and selection (TextPaint.cpp)
  // Draws the lines that meet the clip rectangle, with link looks, the selection and the dummy
  // caret, places controls and panels and queues floating images; records where every drawn line
  // went for the hit tests. Answers the section's bottom.
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // The rows of its lines (none when empty); left out, it keeps the X it was given.
  void PaintExtent(int& top, int& bottom) const override;
  void PlaceUnpainted(IndentManager& imgr, int x, int cbx, int cby) override;
  void TakePlacement(const TCellBasic& cell) override;
  // The hit tests answer for the positions that the latest paint recorded.
  bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) override;
  bool ObjectAt(int x, int y, TImageObj*& object, int& xInside, int& yInside) override;
  int CaretAt(TCanvas& canvas, int x, int y, int& caretX, int& lineTop, int& lineHeight, bool& onText) override;
  bool CaretToPoint(TCanvas* canvas, int pos, int& x, int& y) override;
  // The first match at or after start within this section; without matchCase only the first 255
  // characters of the pattern are compared.
  int SearchText(int start, const std::string& pattern, bool matchCase) override;
  // Hands the selected characters of every line to the root's clip collector: blanks for the
  // indent of a line whose start is selected, a line end where the selection covers a line's end.
  void CopySelection() override;
  // How many of count characters from start lie wholly left of X (relative to their start).
  int CharsBeforeX(TCanvas& canvas, int x, int start, int count);
  // A preformatted line draws its text clipped to the cell, without script offsets.
  virtual bool Preformatted() const { return false; }

  using SectionExtras = TSectionExtras;
  // Empty lists for a section without objects.
  const TImageObjList& Images() const {
    const SectionExtras* record = Side.Record();
    return record ? record->Images : NoExtras().Images;
  }
  const TFormControlList& PlacedControls() const {
    const SectionExtras* record = Side.Record();
    return record ? record->PlacedControls : NoExtras().PlacedControls;
  }
  // While building: the source position of every character, SourceIndexCap() entries; none
  // once PackSourceIndex has run.
  const int32_t* SourceIndex() const {
    const SectionExtras* record = Side.Record();
    return record ? record->SourceIndex.get() : nullptr;
  }
  int SourceIndexCap() const {
    const SectionExtras* record = Side.Record();
    return record ? record->SourceIndexCap : 0;
  }
  // The record, made on first use, to add to.
  SectionExtras& Extras();

  // In this order, so that they pack: the line height fills the room the base leaves at its end.
  int LineHeightPx = 0;               // CSS line height in pixels; 0 when none
  TSectionText Text;                  // the characters, markers included; Len is its length
  TFontList Fonts;                    // never empty: the first run starts at 0
  TLineList Lines;                    // rebuilt by every layout
  TSectionSide Side;                  // the source runs that PackSourceIndex makes, and the record
  int PaintX = 0;                     // the X given to the latest paint
  int CachedMinWidth = 0;
  int CachedMaxWidth = 0;
  uint8_t TextAlign = 1;              // 1 left, 2 centre, 3 right
  uint8_t ClearKind = 0;              // 0 none, 1 left, 2 right, 3 both
  bool AnchorHolder = false;          // the target of a named anchor: kept even when empty

 protected:
  // Appends the characters with their source positions as they are.
  void AppendChars(const char* chars, const int32_t* positions, int count);

 private:
  struct Measurer;
  struct LineLayout;
  // The width range of text without pictures or controls: the widest line between breaks and the
  // widest word, as RunWidth measures them.
  void TextWidthRange(Measurer& m, int& minWidth, int& maxWidth);
  // FitCount and TextRunWidth within a layout step that gives the canvas its font when it ends.
  int FitLine(Measurer& m, int start, int count, int y, IndentManager& imgr, int& floatHeight,
              std::vector<TFloatingObj*>& queue);
  int RunWidth(Measurer& m, int start, bool dropTrailing, int count);
  // Starts a run at the current end with the font of props, or gives the font to the last run
  // when it starts there; answers the run.
  TFontObj* NewRunAtEnd(TProperties& props);
  // Appends a run, and drops the runs' spare room; both may move the runs, which RunsMoved
  // follows in the pointers the document keeps to them: its link runs and hovered run.
  TFontObj& AddRun(const TMyFont& font, int pos);
  void ShrinkRuns();
  void RunsMoved(const TFontObj* before, int count);
  // Gives a link run its link-state fonts and the plain link look, and lists it with the
  // document's link runs.
  // With linkOf given, the run takes that run's link too.
  void MakeLinkRun(TFontObj& run, TProperties& props, const TFontObj* linkOf = nullptr);
  // Marks the run whose font the layout left in the canvas (nullptr: none) as the only one.
  void MarkLayoutFont(const TFontObj* run);
  // Closes the current line of count characters.
  void FinishLine(LineLayout& layout, int count);
  // Appends an empty line of the given height at the next character.
  void AddEmptyLine(LineLayout& layout, int height);
  // Selects the run's font into the canvas for measuring.
  static void SelectRunFont(TCanvas& canvas, const TFontObj& run);
  // Draws one line whose text bottom is at Y (document coordinates).
  void PaintLine(TCanvas& canvas, IndentManager& imgr, LineRec& line, int y);

  // The empty record that stands for none, read without a guard on every look-up.
  static const SectionExtras& NoExtras() { return NoSectionExtras; }

};
