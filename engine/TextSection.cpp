// The text section: building from tokens (blank folding, markers, font runs and links, objects),
// source and document positions, and line breaking around floats with heights and width ranges.
#include "engine/TextSection.h"

#include "engine/FormControls.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <typeinfo>

#include "platform/Graphics.h"
#include "platform/SysUtils.h"

int SubSupState = 0;

namespace {

// What the document root keeps for its text sections: the list of every run that carries a link,
// the anchor list, and the slot in which a list item wants the baseline of its first line. A
// section without a root, or a printing copy without an anchor list, treats them as absent.
TList<TFontObj>* LinkFontsOf(TSectionList* root) { return root ? &root->LinkFonts : nullptr; }
TStringList* IDNameListOf(TSectionList* root) { return root ? root->IDNameList.get() : nullptr; }
int* FirstLineHookOf(TSectionList* root) { return root ? root->FirstLineHook : nullptr; }


bool IsFloat(int align) { return align == AlignLeft || align == AlignRight; }

bool IsBlankOrNbsp(char c) { return c == ' ' || c == NbspChar; }

int AbsHeight(int h) { return h == INT_MIN ? INT_MAX : (h < 0 ? -h : h); }

}  // namespace

// ---- creation and copies --------------------------------------------------------------------

TSection::TSection(TSectionList* owner, TAttributeList* attributes, TProperties& props, const TUrlTarget* link,
                   TCellBasic*)
    : TSectionBase(owner) {
  SubSupState = 0;
  TFontObj* run = &AddRun(props.Font(), 0);
  if (link && !link->Url.empty()) {
    MakeLinkRun(*run, props);
    run->SetLink(*link);
  }
  LineHeightPx = props.LineHeightPixels(AbsHeight(run->RunFont->Height()));

  if (attributes) {
    TAttribute* clear;
    if (attributes->FindAttribute(ClearSy, clear)) {
      std::string value = LowerCase(clear->Text);
      ClearKind = value == "left" ? 1 : value == "right" ? 2 : 3;
    }
    std::string id = attributes->IdValue();
    if (TStringList* anchors = IDNameListOf(owner); anchors && !id.empty()) {
      anchors->AddObject(id, this);
      // The anchor list refers to the section from now on, so it must outlive the build even
      // when it gets no characters.
      AnchorHolder = true;
    }
  }
  ::ClearKind clearKind;
  if (props.ClearOf(clearKind)) ClearKind = clearKind;

  std::string align = LowerCase(props.Props[PropertyIndex::TextAlign].Text());
  TextAlign = align == "right" ? 3 : align == "center" ? 2 : 1;
}

TSection::TSection(TSectionList* owner, const TSection& source)
    : TSectionBase(owner, source),
      LineHeightPx(source.LineHeightPx),
      Text(source.Text),
      Fonts(this, source.Fonts),
      TextAlign(source.TextAlign),
      ClearKind(source.ClearKind),
      AnchorHolder(source.AnchorHolder) {  // an empty named place stays in the copy's flow too
  Len = source.Len;
  if (const SectionExtras* record = source.Side.Record(); record && !(record->Images.Empty() && record->PlacedControls.Empty()))
    Side.TakeRecord(std::make_unique<SectionExtras>(owner, *record));
}

TSectionExtras::TSectionExtras(TSectionList* owner, const TSectionExtras& source) : Images(owner, source.Images) {
  for (TFormControlObj* control : source.PlacedControls) PlacedControls.Add(control);
}

TSectionExtras::~TSectionExtras() { TSectionSide::FreeRuns(SourceRuns); }

TSectionSide::~TSectionSide() {
  if (TSectionExtras* record = Record())
    delete record;
  else
    FreeRuns(FWord);
}

TSectionExtras& TSectionSide::MakeRecord() {
  if (TSectionExtras* record = Record()) return *record;
  auto* record = new TSectionExtras;
  record->SourceRuns = FWord;
  FWord = reinterpret_cast<uintptr_t>(record);
  return *record;
}

void TSectionSide::TakeRecord(std::unique_ptr<TSectionExtras> record) {
  if (TSectionExtras* old = Record())
    delete old;
  else
    FreeRuns(FWord);
  FWord = reinterpret_cast<uintptr_t>(record.release());
}

void TSectionSide::DropRecord() {
  TSectionExtras* record = Record();
  if (record == nullptr) return;
  FWord = record->SourceRuns;
  record->SourceRuns = 0;
  delete record;
}

size_t TSectionSide::RunCount(uintptr_t word) {
  if (word == 0) return 0;
  if (word & OneRun) return 1;
  return static_cast<size_t>(reinterpret_cast<const IndexObj*>(word & ~TagBits)[0].Pos);
}

IndexObj TSectionSide::RunAt(uintptr_t word, size_t i) {
  if (word & OneRun) return IndexObj{0, static_cast<int32_t>(static_cast<uint32_t>(word >> 32))};
  return reinterpret_cast<const IndexObj*>(word & ~TagBits)[i + 1];
}

void TSectionSide::FreeRuns(uintptr_t& word) {
  if ((word & TagBits) == ManyRuns) delete[] reinterpret_cast<IndexObj*>(word & ~TagBits);
  word = 0;
}

void TSectionSide::AssignRuns(const IndexObj* runs, size_t count) {
  TSectionExtras* record = Record();
  uintptr_t& word = record != nullptr ? record->SourceRuns : FWord;
  FreeRuns(word);
  if (count == 1) {
    word = (static_cast<uintptr_t>(static_cast<uint32_t>(runs[0].Index)) << 32) | OneRun;
  } else if (count > 1) {
    auto* many = new IndexObj[count + 1];
    many[0].Pos = static_cast<int>(count);
    std::copy(runs, runs + count, many + 1);
    word = reinterpret_cast<uintptr_t>(many) | ManyRuns;
  }
}

const TSectionExtras NoSectionExtras;

TSection::SectionExtras& TSection::Extras() { return Side.MakeRecord(); }

TSection::~TSection() = default;

std::unique_ptr<TSectionBase> TSection::Clone(TSectionList* owner) const {
  return std::make_unique<TSection>(owner, *this);
}

bool TSection::KeepWhenEmpty() const { return AnchorHolder || ClearKind != 0; }

void TSection::UnlinkFonts() {
  TList<TFontObj>* linkFonts = LinkFontsOf(OwnerList);
  if (!linkFonts) return;
  // The section's runs were added last, so they are searched for from the end.
  for (TFontObj* run : Fonts) {
    if (!run->InLinkList) continue;
    if (int i = linkFonts->LastIndexOf(run); i >= 0) linkFonts->Delete(i);
    run->InLinkList = false;
  }
}

// ---- building -------------------------------------------------------------------------------

void TSection::AddCodes(char code, int sourcePos) {
  TokenObj token;
  token.AppendChar(code, sourcePos);
  AddToken(token);
}

void TSection::AddToken(const TokenObj& token) {
  int count = token.Count();
  if (count == 0) return;
  const char* chars = token.Chars();
  const int32_t* positions = token.Positions();
  // Dropping the first character moves the start; only NOBR's folding needs a copy to work on.
  auto dropFirst = [&] {
    ++chars;
    ++positions;
    --count;
  };
  std::vector<char> folded;
  std::vector<int32_t> foldedPositions;
  char last = Len > 0 ? Text[static_cast<size_t>(Len - 1)] : '\0';

  // A line break after a blank takes the blank's place.
  if (chars[0] == LineBreakChar && Len > 0 && IsBlankOrNbsp(last)) {
    Text[static_cast<size_t>(Len - 1)] = LineBreakChar;
    return;
  }

  if (!NoBreakActive) {
    if ((Len == 0 || last == LineBreakChar || last == ' ') && chars[0] == ' ') dropFirst();
  } else {
    folded.assign(chars, chars + count);
    foldedPositions.assign(positions, positions + count);
    auto erase = [&](size_t i) {
      folded.erase(folded.begin() + static_cast<std::ptrdiff_t>(i));
      foldedPositions.erase(foldedPositions.begin() + static_cast<std::ptrdiff_t>(i));
    };
    if ((Len == 0 || last == NobrBlankChar || last == LineBreakChar || IsBlankOrNbsp(last)) &&
        folded[0] == NobrBlankChar)
      erase(0);
    // Collapsible blanks fold into a blank next to them and into each other; the rest become
    // blanks that do not break.
    for (size_t i = 1; i < folded.size();) {
      if (folded[i] == NobrBlankChar && folded[i - 1] == ' ')
        erase(i);
      else
        ++i;
    }
    for (size_t i = 1; i < folded.size();) {
      if (folded[i] == NobrBlankChar && folded[i - 1] == NobrBlankChar)
        erase(i);
      else
        ++i;
    }
    for (size_t i = 0; i + 1 < folded.size();) {
      if (folded[i] == NobrBlankChar && folded[i + 1] == ' ')
        erase(i);
      else
        ++i;
    }
    for (char& c : folded)
      if (c == NobrBlankChar) c = NbspChar;
    chars = folded.data();
    positions = foldedPositions.data();
    count = static_cast<int>(folded.size());
  }
  if (count == 0) return;

  // No blank between floats that start the section and its first text.
  if (IsBlankOrNbsp(chars[0]) && Len > 0) {
    bool onlyFloats = true;
    for (int i = 0; i < Len && onlyFloats; ++i) {
      char c = Text[static_cast<size_t>(i)];
      TFloatingObj* obj = c == ImageChar || c == NobrImageChar ? Images().FindImage(i) : nullptr;
      onlyFloats = obj && IsFloat(obj->Align);
    }
    if (onlyFloats) dropFirst();
  }
  if (count == 0) return;
  AppendChars(chars, positions, count);
}

void TSection::AppendChars(const char* chars, const int32_t* positions, int count) {
  int newLen = Len + count;
  // Grown by doubling from a small start: most sections hold a few words.
  if (SourceIndexCap() < newLen + 1) GrowIndexBuffer(std::max({newLen + 1, 2 * SourceIndexCap(), 64}));
  Text.append(chars, static_cast<size_t>(count));
  std::copy(positions, positions + count, Side.Record()->SourceIndex.get() + Len);
  Len = newLen;
}

void TSection::GrowIndexBuffer(int capacity) {
  if (capacity <= SourceIndexCap()) return;
  SectionExtras& extras = Extras();
  // New entries start at 0, as a grown vector's would.
  auto grown = std::make_unique<int32_t[]>(static_cast<size_t>(capacity));
  if (extras.SourceIndex)
    std::copy(extras.SourceIndex.get(), extras.SourceIndex.get() + extras.SourceIndexCap, grown.get());
  extras.SourceIndex = std::move(grown);
  extras.SourceIndexCap = capacity;
}

void TSection::PackSourceIndex() {
  if (Len == 0 || !SourceIndex()) return;
  // A run starts at the first character and wherever a position does not follow the one before.
  const int32_t* index = SourceIndex();
  auto runEnd = [&](int i) {
    int next = i + 1;
    while (next < Len && static_cast<int64_t>(index[next]) == static_cast<int64_t>(index[next - 1]) + 1) ++next;
    return next;
  };
  // Most sections come from one stretch of source: their one run needs no list.
  const IndexObj first{0, index[0]};
  if (int next = runEnd(0); next == Len) {
    Side.AssignRuns(&first, 1);
  } else {
    std::vector<IndexObj> runs{first};
    for (int i = next; i < Len; i = runEnd(i)) runs.push_back(IndexObj{i, index[i]});
    Side.AssignRuns(runs.data(), runs.size());
  }
  if (Images().Empty() && PlacedControls().Empty()) {
    Side.DropRecord();
  } else {
    Side.Record()->SourceIndex.reset();
    Side.Record()->SourceIndexCap = 0;
  }
  Text.shrink_to_fit();
  ShrinkRuns();
}

TFontObj* TSection::NewRunAtEnd(TProperties& props) {
  TFontObj* last = Fonts.Last();
  if (last && last->Pos == Len) {
    last->ReplaceFont(props.Font());
    return last;
  }
  return &AddRun(props.Font(), Len);
}

TFontObj& TSection::AddRun(const TMyFont& font, int pos) {
  const TFontObj* before = Fonts.First();
  const int count = Fonts.Count();
  TFontObj& run = Fonts.Emplace(this, font, pos);
  if (before != nullptr && Fonts.First() != before) RunsMoved(before, count);
  return run;
}

void TSection::ShrinkRuns() {
  const TFontObj* before = Fonts.First();
  Fonts.ShrinkToFit();
  if (before != nullptr && Fonts.First() != before) RunsMoved(before, Fonts.Count());
}

void TSection::RunsMoved(const TFontObj* before, int count) {
  // Only the addresses are compared: the old array is gone.
  const auto from = reinterpret_cast<uintptr_t>(before);
  const auto to = from + sizeof(TFontObj) * static_cast<size_t>(count);
  auto moved = [&](const TFontObj* run) -> TFontObj* {
    const auto at = reinterpret_cast<uintptr_t>(run);
    return at >= from && at < to ? Fonts[static_cast<int>((at - from) / sizeof(TFontObj))] : nullptr;
  };
  int linked = 0;
  for (int i = 0; i < count; ++i) linked += Fonts[i]->InLinkList ? 1 : 0;
  TList<TFontObj>* linkFonts = LinkFontsOf(OwnerList);
  if (linkFonts == nullptr) return;
  // The section's link runs were listed last: they are looked for from the end.
  for (int i = linkFonts->Count() - 1; i >= 0 && linked > 0; --i) {
    if (TFontObj* run = moved(linkFonts->Items(i))) {
      linkFonts->Put(i, run);
      --linked;
    }
  }
  if (TFontObj* run = moved(OwnerList->HoverFont)) OwnerList->HoverFont = run;
}

void TSection::MakeLinkRun(TFontObj& run, TProperties& props, const TFontObj* linkOf) {
  // The run's own looks, or for a run without its font in each, as EnsureLinkFonts would give it.
  TFontInfoArray looks;
  if (const TFontInfoArray* own = run.LinkStateFonts())
    looks.CopyFontInfos(*own);
  else
    run.FontAsLinkFonts(looks);
  props.CopyLinkFonts(looks);
  if (OwnerList != nullptr)
    run.SetLinkStateFonts(OwnerList->LinkLooks.Intern(looks), linkOf);
  else
    run.SetLinkStateFonts(TSharedRef<TFontInfoArray>::Make(looks), linkOf);
  run.ApplyFontInfo((*run.LinkStateFonts())[TFontInfoArray::LinkFont]);
  if (TList<TFontObj>* linkFonts = LinkFontsOf(OwnerList); linkFonts && !run.InLinkList) {
    linkFonts->Add(&run);
    run.InLinkList = true;
  }
}

void TSection::ChangeFont(TProperties& props) {
  const int lastIndex = Fonts.Count() - 1;
  TFontObj* run = NewRunAtEnd(props);
  // A new run carries on the link of the run before it; a replaced run keeps its own. A run of a
  // link takes the link with its looks, in one step.
  const TFontObj* before = lastIndex >= 0 && Fonts.Count() - 1 != lastIndex ? Fonts[lastIndex] : nullptr;
  if (!(before != nullptr ? *before : *run).UrlTarget().Url.empty())
    MakeLinkRun(*run, props, before);
  else if (before != nullptr)
    run->ShareLink(*before);
  run->ScriptKind = static_cast<uint8_t>(SubSupState);
}

void TSection::ChangeFontAndTarget(HtmlSymbol sy, TSectionList*, const TUrlTarget& link, TProperties& props) {
  TFontObj* run = NewRunAtEnd(props);
  if (sy == HrefSy) MakeLinkRun(*run, props);
  run->SetLink(link);
  run->ScriptKind = static_cast<uint8_t>(SubSupState);
}

TImageObj* TSection::AddImage(TAttributeList* attributes, TCellBasic* cell, int sourcePos) {
  auto* image = new TImageObj(OwnerList, Len, attributes);
  image->Cell = cell;
  Extras().Images.Add(image);
  AddCodes(NoBreakActive && !IsFloat(image->Align) ? NobrImageChar : ImageChar, sourcePos);
  return image;
}

TPanelObj* TSection::AddPanel(TSectionList* root, TAttributeList* attributes, TCellBasic*, int sourcePos) {
  auto* panel = new TPanelObj(root, Len, attributes);
  Extras().Images.Add(panel);
  AddCodes(NoBreakActive ? NobrImageChar : ImageChar, sourcePos);
  return panel;
}

TFormControlObj* TSection::AddFormControl(HtmlSymbol which, TSectionList* root, TAttributeList* attributes,
                                          TCellBasic* cell, int sourcePos, TProperties& props) {
  TAttribute* attribute;
  std::string type;
  TFormControlClass kind;
  switch (which) {
    case InputSy:
      if (attributes && attributes->FindAttribute(TypeSy, attribute)) type = LowerCase(attribute->Text.substr(0, 20));
      if (type == "submit" || type == "reset" || type == "button")
        kind = TFormControlClass::Button;
      else if (type == "radio")
        kind = TFormControlClass::RadioButton;
      else if (type == "checkbox")
        kind = TFormControlClass::CheckBox;
      else if (type == "hidden")
        kind = TFormControlClass::Hidden;
      else if (type == "image")
        kind = TFormControlClass::Image;
      else
        kind = TFormControlClass::Edit;
      break;
    case SelectSy: {
      bool list = attributes && (attributes->FindAttribute(MultipleSy, attribute) ||
                                 (attributes->FindAttribute(SizeSy, attribute) && attribute->Value > 1));
      kind = list ? TFormControlClass::ListBox : TFormControlClass::Combo;
      break;
    }
    case TextareaSy:
      kind = TFormControlClass::TextArea;
      break;
    default:
      return nullptr;
  }
  TFormControlObj* control = NewFormControlObj(kind, root, attributes, Len, type, props);
  if (kind == TFormControlClass::Hidden) return control;  // takes no character
  if (kind == TFormControlClass::Image) {
    // The image shows the control; a click on it is the control's.
    TImageObj* image = AddImage(attributes, cell, sourcePos);
    if (auto* input = dynamic_cast<TImageFormControlObj*>(control); input && image) {
      input->ImageObject = image;
      image->FormControl = input;
    }
    return control;
  }
  if (control) {
    Extras().PlacedControls.Add(control);
    AddCodes(NoBreakActive ? NobrFormControlChar : FormControlChar, sourcePos);
  }
  return control;
}

// ---- positions ------------------------------------------------------------------------------

int TSection::ToSourcePos(int pos) {
  int p = pos - StartCurs;
  if (Len == 0 || p >= Len || p < 0 || Side.empty()) return -1;
  // The last run starting at or before p.
  size_t low = 0, high = Side.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (p < Side[mid].Pos)
      high = mid;
    else
      low = mid + 1;
  }
  if (low == 0) return -1;
  const IndexObj run = Side[low - 1];
  return p + run.Index - run.Pos;
}

int TSection::FromSourcePos(int sourcePos, bool lookBack) {
  if (Len == 0 || Side.empty()) return -1;
  const IndexObj first = Side.front();
  const IndexObj last = Side.back();
  int64_t lastSource = static_cast<int64_t>(Len) - 1 + last.Index - last.Pos;
  if (lookBack) {
    if (sourcePos < first.Index) return -1;
    if (sourcePos > lastSource) return StartCurs + Len - 1;
  } else {
    if (sourcePos > lastSource) return -1;
    if (sourcePos <= first.Index) return StartCurs;
  }
  if (sourcePos >= last.Index) return StartCurs + last.Pos + sourcePos - last.Index;
  for (size_t i = 0; i + 1 < Side.size(); ++i) {
    const IndexObj run = Side[i];
    const IndexObj next = Side[i + 1];
    if (run.Index <= sourcePos && sourcePos < next.Index) {
      int candidate = sourcePos - run.Index + run.Pos;
      if (candidate < next.Pos) return StartCurs + candidate;
      // The position lies in source that made no characters (a tag).
      return StartCurs + (lookBack ? next.Pos - 1 : next.Pos);
    }
  }
  return -1;  // source positions that do not increase (included text) give no answer
}

bool TSection::CharAt(int pos, char& ch, TSectionBase*& section) {
  int p = pos - StartCurs;
  if (p < 0 || p >= Len) return false;
  ch = Text[static_cast<size_t>(p)];
  section = this;
  return true;
}

// ---- layout ---------------------------------------------------------------------------------

// Measuring during one layout step (a section's layout, a width range, one width or one fitting).
// Text is measured with each run's own font, which is the font a canvas given that run measures
// with, and the canvas is given a run's font only once, when the step ends: the font of the run
// met last, so that it holds what it would hold had every run been selected into it in turn.
struct TSection::Measurer {
  Measurer(const TSection& section, TCanvas& canvas)
      : Runs(section.Fonts), Measures(canvas.Handle() != nullptr), FText(section.Text.view()), FLen(section.Len) {}
  int Width(const TFontObj& run, const char* s, int count) {
    Last = &run;
    return Measures ? run.RunFont->Handle()->TextWidth(s, count) : 0;
  }
  // Answers the run whose font the canvas now holds, nullptr when the step measured nothing.
  const TFontObj* Finish(TCanvas& canvas) {
    const TFontObj* last = Last;
    if (last != nullptr) SelectRunFont(canvas, *last);
    Last = nullptr;
    return last;
  }
  // The edges at Y, found again only when Y, the indents or their owner changed since the last
  // question (a line asks for them when it is fitted and again when it is closed).
  void EdgesAt(const IndentManager& imgr, int y, int& left, int& right) {
    if (!FEdgesKnown || y != FEdgesY || imgr.Changes() != FEdgesChanges || imgr.CurrentOwner != FEdgesOwner ||
        imgr.LeftOffset != FEdgesOffset || imgr.RightEdge != FEdgesRight) {
      FLeft = imgr.LeftEdgeAt(y);
      FRight = imgr.RightEdgeAt(y);
      FEdgesKnown = true;
      FEdgesY = y;
      FEdgesChanges = imgr.Changes();
      FEdgesOwner = imgr.CurrentOwner;
      FEdgesOffset = imgr.LeftOffset;
      FEdgesRight = imgr.RightEdge;
    }
    left = FLeft;
    right = FRight;
  }
  // The first line break at or after start, or Len. Lines are fitted in increasing
  // order, so one search serves every line up to the break found.
  int NextLineBreak(int start) {
    if (start < FBreakSearchStart || start > FNextBreak) {
      size_t brk = FText.find(LineBreakChar, static_cast<size_t>(std::max(start, 0)));
      FBreakSearchStart = start;
      FNextBreak = brk == std::string::npos ? FLen : static_cast<int>(brk);
    }
    return FNextBreak;
  }
  TRunCursor Runs;
  bool Measures;  // a canvas without a device context measures every text as empty
  const TFontObj* Last = nullptr;

 private:
  bool FEdgesKnown = false;
  int FEdgesY = 0;
  unsigned FEdgesChanges = 0;
  TIndentOwner FEdgesOwner = nullptr;
  int FEdgesOffset = 0;
  int FEdgesRight = 0;
  int FLeft = 0;
  int FRight = 0;
  const std::string_view FText;
  int FLen;
  int FBreakSearchStart = 0;  // NextLineBreak's latest search: from here,
  int FNextBreak = -1;        // this break was found
};

struct TSection::LineLayout {
  TCanvas& Canvas;
  Measurer& M;
  IndentManager& IMgr;
  int X;
  int Y;            // top of the next line
  int P;            // its first character
  int MaxBottom = 0;
  int FloatHeight = 0;  // of the floats the latest fitting placed
  std::vector<TFloatingObj*> Queue;
};

void TSection::SelectRunFont(TCanvas& canvas, const TFontObj& run) {
  // The canvas selects the font into its DC itself, so that it knows what its DC holds when others
  // draw on it later.
  canvas.TakeFont(*run.RunFont);
}

int TSection::ClearOffset(int clearKind, int y, IndentManager& imgr) const {
  int left, right;
  imgr.FloatBottoms(left, right);
  int cl = std::max(0, left - y - 1);
  int cr = std::max(0, right - y - 1);
  switch (clearKind) {
    case 1: return cl;
    case 2: return cr;
    case 3: return std::max(cl, cr);
    default: return 0;
  }
}

int TSection::TextRunWidth(TCanvas& canvas, int start, bool dropTrailing, int count) {
  Measurer m(*this, canvas);
  const int width = RunWidth(m, start, dropTrailing, count);
  m.Finish(canvas);
  return width;
}

int TSection::RunWidth(Measurer& m, int start, bool dropTrailing, int count) {
  if (count <= 0) return 0;
  if (dropTrailing)
    while (count > 1) {
      char c = Text[static_cast<size_t>(start + count - 1)];
      if (c != ' ' && c != LineBreakChar) break;
      --count;
    }
  int end = start + count;
  int64_t total = 0;
  for (int pos = start; pos < end;) {
    int toImage = Images().NextImagePos(pos);
    int toControl = PlacedControls().NextControlPos(pos);
    if (toImage == 0) {
      int align = 0, hl = 0, hr = 0;
      TFloatingObj* obj;
      int w = Images().ImageWidth(pos, align, obj, hl, hr);
      if (!IsFloat(align)) total += 0LL + w + hl + hr;
      ++pos;
    } else if (toControl == 0) {
      int hl = 0, hr = 0;
      int w = PlacedControls().ControlWidth(pos, hl, hr);
      total += 0LL + std::max(w, 0) + hl + hr;
      ++pos;
    } else {
      const TFontObj* run = m.Runs.At(pos);
      int piece = std::min({m.Runs.Length(pos, Len), toImage, toControl, end - pos});
      total += m.Width(*run, Text.data() + pos, piece) - run->Overhang();
      pos += piece;
    }
  }
  return Saturate(total);
}

int TSection::FitCount(TCanvas& canvas, int start, int count, int, int y, IndentManager& imgr, int& floatHeight,
                       std::vector<TFloatingObj*>& queue) {
  Measurer m(*this, canvas);
  const int fitted = FitLine(m, start, count, y, imgr, floatHeight, queue);
  m.Finish(canvas);
  return fitted;
}

int TSection::FitLine(Measurer& m, int start, int count, int y, IndentManager& imgr, int& floatHeight,
                      std::vector<TFloatingObj*>& queue) {
  floatHeight = 0;
  int n = count;
  int breakChar = 0;
  int brk = m.NextLineBreak(start);
  if (brk < start + n) {
    if (brk == start) return 1;  // a line of the break alone
    n = brk - start;
    breakChar = 1;  // the break belongs to the line
  }
  int leftEdge = 0, rightEdge = 0;
  m.EdgesAt(imgr, y, leftEdge, rightEdge);
  int room = rightEdge - leftEdge;

  // A first line that must fit needs no measuring: no character is wider than the widest
  // character of any run.
  if (start == 0 && Images().Empty() && PlacedControls().Empty()) {
    int widest = 0;
    for (const TFontObj* run : Fonts) widest = std::max(widest, run->tmMaxCharWidth());
    if (static_cast<int64_t>(n) * widest <= room) return n + breakChar;
  }
  // Nor does a whole text of one run that is known to fit: its measured width, taken in the font
  // the run still has, is what fitting would add up.
  if (start == 0 && n == Len && breakChar == 0 && m.Measures && Images().Empty() && PlacedControls().Empty() &&
      Fonts.Count() == 1 && CachedMinWidth > 0 && CachedMaxWidth <= room) {
    const TFontObj* run = Fonts.First();
    if (run->Overhang() == 0 && run->RangeFont) {
      m.Last = run;
      return n;
    }
  }

  int64_t used = 0;
  int fitted = 0;
  bool atLineStart = true;
  auto registerFloat = [&](TFloatingObj* obj) {
    imgr.AddImageFloat(y, obj);
    floatHeight = std::max(floatHeight, obj->SpacedHeight());
  };
  for (;;) {
    int pos = start + fitted;
    const TFontObj* run = m.Runs.At(pos);
    m.Last = run;
    int toImage = Images().NextImagePos(pos);
    int toControl = PlacedControls().NextControlPos(pos);
    int step;
    bool objectStep = true;
    bool tookAll = false;
    int64_t textWidth = 0;
    if (toImage == 0) {
      int align = 0, hl = 0, hr = 0;
      TFloatingObj* obj;
      int w = Images().ImageWidth(pos, align, obj, hl, hr);
      if (obj && IsFloat(align)) {
        obj->DrawY = y;
        if (atLineStart) {
          used += 0LL + w + hl + hr;
          if (used <= room) {
            registerFloat(obj);
          } else if (fitted > 0) {
            return fitted;
          } else if (imgr.NextIndentEndY(y) > y) {
            return 0;  // the caller moves down past the floats that narrow the line
          } else {
            registerFloat(obj);
            return 1;
          }
        } else {
          queue.push_back(obj);
        }
      } else {
        used += 0LL + std::max(w, 0) + hl + hr;
        atLineStart = false;
      }
      step = 1;
    } else if (toControl == 0) {
      int hl = 0, hr = 0;
      used += 0LL + std::max(PlacedControls().ControlWidth(pos, hl, hr), 0) + hl + hr;
      atLineStart = false;
      step = 1;
    } else {
      objectStep = false;
      int max = std::min({m.Runs.Length(pos, Len), toImage, toControl, n - fitted});
      // The longest prefix whose width less the overhang fits the room left, with one fitting
      // call as a rule: a call takes at most one character more than the room has pixels, so a
      // long run is not summed to its end for every line.
      int64_t limit = room - used + run->Overhang();
      step = 0;
      HFONT font = m.Measures ? run->RunFont->Handle() : nullptr;
      while (step < max && limit >= 0) {
        int chunk = static_cast<int>(std::min<int64_t>(max - step, limit + 1));
        int width = 0;
        int fit = font ? font->FitCount(Text.data() + pos + step, chunk, static_cast<int>(limit), width) : 0;
        step += fit;
        if (fit < chunk) break;
        textWidth += width;
        limit -= width;
      }
      tookAll = step == max;
    }
    if (objectStep && used > room) return fitted;
    if (fitted + step >= n) return n + breakChar;
    fitted += step;
    if (!objectStep) {
      if (!tookAll) return fitted;
      used += textWidth - run->Overhang();
      atLineStart = false;
    }
  }
}

void TSection::AddEmptyLine(LineLayout& layout, int height) {
  LineRec line;
  line.LineStart = layout.P;
  line.TextHeight = height;
  Lines.push_back(line);
  SectionHeight = Saturate(0LL + SectionHeight + height);
  layout.Y = Saturate(0LL + layout.Y + height);
}

void TSection::FinishLine(LineLayout& layout, int count) {
  LineRec line;
  int p = layout.P;
  int end = p + count;

  // The text height, unless the line holds nothing but objects (a lone line break is text).
  bool objectsOnly = true;
  const char* const text = Text.data();
  for (int i = p; i < end && objectsOnly; ++i) {
    char c = text[i];
    objectsOnly = c == FormControlChar || c == ImageChar || c == NobrFormControlChar || c == NobrImageChar ||
                  c == LineBreakChar;
  }
  if (count == 1 && text[p] == LineBreakChar) objectsOnly = false;
  if (!objectsOnly) {
    for (int pos = p; pos < end; pos += std::max(1, layout.M.Runs.Length(pos, Len))) {
      int descent;
      int height = layout.M.Runs.At(pos)->GetHeight(descent);
      line.TextHeight = std::max(line.TextHeight, height);
      line.Descent = std::max(line.Descent, descent);
    }
  }

  int above = 0, below = 0;
  if (LineHeightPx > line.TextHeight) {
    int d = LineHeightPx - line.TextHeight;
    above = d / 2;
    below = d - above;
  }

  for (auto it = FirstAtOrAfter(Images(), p); it != Images().end() && (*it)->Pos < end; ++it) {
    TFloatingObj* obj = *it;
    obj->DrawY = layout.Y;
    int h = obj->SpacedHeight();
    switch (obj->Align) {
      case AlignTop:
        below = std::max(below, h - line.TextHeight);
        break;
      case AlignMiddle: {
        if (line.TextHeight == 0) {
          line.TextHeight = Fonts.FontObjAt(p)->GetHeight(line.Descent);
        }
        int t = (h - line.TextHeight) / 2;
        below = std::max(below, t);
        above = std::max(above, h - line.TextHeight - t);
        break;
      }
      case AlignBaseline:
      case AlignBottom:
        above = std::max(above, h - (line.TextHeight - line.Descent));
        break;
      default:
        break;  // floats do not change the line
    }
  }

  for (auto it = FirstAtOrAfter(PlacedControls(), p); it != PlacedControls().end() && (*it)->Pos < end; ++it) {
    TFormControlObj* control = *it;
    control->DrawY = layout.Y;
    int align = control->VertAlign;
    int h = PlacedControls().ControlHeight(control->Pos, align);
    if (h < 0) continue;
    switch (align) {
      case 1:
        below = std::max(below, h - line.TextHeight);
        break;
      case 2: {
        int t = (h - line.TextHeight) / 2;
        below = std::max(below, t);
        above = std::max(above, h - line.TextHeight - t);
        break;
      }
      case 3:
        above = std::max(above, h - (line.TextHeight - line.Descent));
        break;
      case 4:
        above = std::max(above, h - line.TextHeight);
        break;
      default:
        break;
    }
  }

  line.LineStart = p;
  line.CharCount = count;
  int left = 0, right = 0;
  layout.M.EdgesAt(layout.IMgr, layout.Y, left, right);
  switch (TextAlign) {
    case 2:
      line.LineIndent =
          Saturate((0LL + left + right - RunWidth(layout.M, p, true, count)) / 2 - layout.X);
      break;
    case 3:
      line.LineIndent = Saturate(0LL + right - layout.X - RunWidth(layout.M, p, true, count));
      break;
    default:
      line.LineIndent = Saturate(0LL + left - layout.X);
      break;
  }
  // A line wider than the room (a word that overflows) starts at the left edge whatever its
  // alignment: it overflows to the right, where it can be scrolled to, not out of reach on the left.
  line.LineIndent = std::max(line.LineIndent, Saturate(0LL + left - layout.X));
  line.LineWidth = Saturate(0LL + right - left);
  line.SpaceBefore = above;
  line.SpaceAfter = below;

  // A document's line height or object sizes can be anything: sums saturate instead of wrapping.
  int full = Saturate(0LL + above + line.TextHeight + below);
  layout.P = end;
  SectionHeight = Saturate(0LL + SectionHeight + full);
  layout.Y = Saturate(0LL + layout.Y + full);

  line.LineBoxHeight = std::max(full, layout.FloatHeight);
  for (TFloatingObj* obj : layout.Queue) {
    layout.IMgr.AddImageFloat(layout.Y, obj);
    int fh = obj->SpacedHeight();
    line.LineBoxHeight = std::max(line.LineBoxHeight, Saturate(0LL + full + fh));
    layout.MaxBottom = std::max(layout.MaxBottom, Saturate(0LL + layout.Y + fh));
  }
  layout.Queue.clear();
  Lines.push_back(line);
}

int TSection::LayOut(TCanvas& canvas, int x, int y, int, int, int width, int, IndentManager& imgr, int& maxWidth,
                     int& curs) {
  YValue = y;
  StartY = y;
  DrawTop = y;
  StartCurs = curs;
  SectionHeight = 0;
  Lines.clear();

  if (Len == 0) {
    MarkLayoutFont(nullptr);
    int h = ClearOffset(ClearKind, y, imgr);
    SectionHeight = DrawHeight = h;
    SectionBottom = DrawBot = y + h;
    maxWidth = 0;
    return h;
  }

  Measurer m(*this, canvas);
  int leftEdge = 0, rightEdge = 0;
  m.EdgesAt(imgr, y, leftEdge, rightEdge);
  int w = std::min(rightEdge - leftEdge, width);
  maxWidth = w;
  for (TFloatingObj* obj : Images()) {
    GetObjectSize(*obj, canvas, Fonts.FontObjAt(obj->Pos), w);
    maxWidth = std::max(maxWidth, obj->DisplayWidth);
  }
  for (const TFormControlObj* control : PlacedControls()) {
    int cw, ch;
    if (control->NativeControlSize(cw, ch)) maxWidth = std::max(maxWidth, cw);
  }

  LineLayout layout{canvas, m, imgr, x, y, 0, 0, 0, {}};
  const int last = Len - 1;
  auto isBreakable = [](char c) { return c == ' ' || c == FormControlChar || c == ImageChar; };
  for (;;) {
    int n = last - layout.P + 1;
    if (n < 1) break;
    if (Lines.empty()) {
      int clear = ClearOffset(ClearKind, layout.Y, imgr);
      if (clear > 0) AddEmptyLine(layout, clear);
    }
    int p = layout.P;
    // A preformatted line is never fitted: all that is left forms the line, once the floats
    // below which it must start are passed.
    int f = Preformatted() ? 0 : FitLine(m, p, n, layout.Y, imgr, layout.FloatHeight, layout.Queue);
    int c = Preformatted() ? n : std::max(f, 1);
    layout.MaxBottom = std::max(layout.MaxBottom, Saturate(0LL + layout.Y + layout.FloatHeight));
    if (f == 0) {
      int gap = imgr.NextIndentEndY(layout.Y) - layout.Y;
      if (gap > 0) {
        AddEmptyLine(layout, gap);
        continue;
      }
    }
    if (c >= n) {
      const int lineTop = layout.Y;
      FinishLine(layout, n);
      // A preformatted line places no floats: those it holds are drawn from its top or from the
      // bottom of its text, and the line's box and the section's drawn rows reach as far down as
      // they do, as for the floats that a fitted line places.
      if (Preformatted())
        for (auto it = FirstAtOrAfter(Images(), p); it != Images().end() && (*it)->Pos < p + n; ++it) {
          if (!IsFloat((*it)->Align)) continue;
          LineRec& line = Lines.back();
          const long long reach = 0LL + line.SpaceBefore + line.TextHeight + (*it)->SpacedHeight();
          line.LineBoxHeight = std::max(line.LineBoxHeight, Saturate(reach));
          layout.MaxBottom = std::max(layout.MaxBottom, Saturate(lineTop + reach));
        }
      break;
    }
    int q = p + c - 1;
    char cq = Text[static_cast<size_t>(q)];
    if (cq == LineBreakChar || cq == ' ') {
      while (c < n && Text[static_cast<size_t>(p + c)] == ' ') ++c;
      FinishLine(layout, c);
      if (c >= n) break;
      continue;
    }
    char next = Text[static_cast<size_t>(q + 1)];
    if ((next == FormControlChar || next == ImageChar) && cq != NbspChar) {
      FinishLine(layout, c);  // break just before the object
      continue;
    }
    int found = q;
    while (found >= p && !isBreakable(Text[static_cast<size_t>(found)])) --found;
    char cp = Text[static_cast<size_t>(p)];
    if (found > p) {
      FinishLine(layout, found - p + 1);
      continue;
    }
    if (cp == FormControlChar || cp == ImageChar || cp == NobrImageChar) {
      FinishLine(layout, 1);  // a line that starts with an object may end right after it
      continue;
    }
    // One word longer than the line: it goes on a line of its own below the floats that narrow
    // this one, or overflows the right edge.
    while (q != last) {
      char after = Text[static_cast<size_t>(q + 1)];
      if (after == FormControlChar || after == ImageChar || after == LineBreakChar || after == ' ') break;
      ++q;
    }
    while (q != last && Text[static_cast<size_t>(q + 1)] == ' ') ++q;
    // A line break right after the word ends its line rather than making an empty line of its own.
    if (q != last && Text[static_cast<size_t>(q + 1)] == LineBreakChar) ++q;
    int below = imgr.NextIndentEndY(layout.Y);
    if (below > layout.Y) {
      layout.Queue.clear();  // met again when the word is tried below
      AddEmptyLine(layout, below - layout.Y);
      continue;
    }
    maxWidth = std::max(maxWidth, RunWidth(m, p, true, q - p + 1));
    FinishLine(layout, q - p + 1);
    if (q == last) break;
  }
  MarkLayoutFont(m.Finish(canvas));
  // A narrower trial layout may have left room for more lines than the section keeps.
  if (Lines.capacity() > Lines.size()) Lines.shrink_to_fit();

  curs = StartCurs + Len;
  if (int* hook = FirstLineHookOf(OwnerList); hook && !Lines.empty() && *hook == 0) {
    const LineRec& first = Lines.front();
    *hook = Saturate(0LL + YValue + first.TextHeight - first.Descent + first.SpaceBefore);
  }
  DrawHeight = std::max(SectionHeight, Saturate(0LL + layout.MaxBottom - y));
  SectionBottom = Saturate(0LL + y + SectionHeight);
  DrawBot = Saturate(0LL + y + DrawHeight);
  // Superscripts are drawn higher, which the line's box does not grow for: their ink may reach
  // above the section's top.
  int raise = 0;
  for (const TFontObj* run : Fonts) raise = std::max(raise, -run->ScriptOffset());
  DrawTop = Saturate(0LL + y - raise);
  return SectionHeight;
}

void TSection::RunFontChanged() {
  if (CachedMinWidth <= 0) return;  // no range is kept
  CachedMinWidth = 0;
  CachedMaxWidth = 0;
  if (OwnerList != nullptr) ++OwnerList->SizeChanges;
}

void TSection::MoveLayoutBy(int dy) {
  // The lines keep only heights and X offsets; the Y values LayOut records all follow the top.
  for (int* y : {&YValue, &StartY, &DrawTop, &SectionBottom, &DrawBot}) *y = Saturate(0LL + *y + dy);
}

void TSection::MarkLayoutFont(const TFontObj* run) {
  // A relayout mostly ends in the run the latest one ended in, which is then the only one marked.
  if (run != nullptr && run->LayoutFont) return;
  for (TFontObj* each : Fonts) each->LayoutFont = each == run;
}

bool TSection::RestoreLayoutFont(TCanvas& canvas) const {
  for (const TFontObj* run : Fonts) {
    if (!run->LayoutFont) continue;
    SelectRunFont(canvas, *run);
    return true;
  }
  return false;
}

bool TSection::WidthRangeFixed() const {
  // The answer WidthRange keeps (kinds that measure otherwise say nothing).
  return typeid(*this) == typeid(TSection) && CachedMinWidth > 0 && Images().Empty();
}

void TSection::TextWidthRange(Measurer& m, int& minWidth, int& maxWidth) {
  // What RunWidth gives each line between breaks and each word, summed in one walk: a width is
  // made of pieces, each within one run and at most NoNextObject characters long, and each piece
  // counts its characters' advances, saturated, less its run's overhang.
  struct Sum {
    long long Total = 0;
    long long Piece = 0;
    int Length = 0;  // of the open piece
    bool Open = false;
    void Close(int overhang) {
      if (!Open) return;
      Total += 0LL + Saturate(Piece) - overhang;
      Piece = 0;
      Length = 0;
      Open = false;
    }
    // Adds count characters of the given width to the open piece.
    void Add(long long width, int count, int overhang) {
      Piece += width;
      Length += count;
      Open = true;
      if (Length == NoNextObject) Close(overhang);
    }
  };
  auto separates = [](char c) { return c == ' ' || c == ImageChar || c == LineBreakChar; };
  Sum line;
  Sum word;
  bool lineMeasured = false;  // the current line has a character
  bool inWord = false;
  const TFontObj* lastLineRun = nullptr;  // the run of the last character of a measured line
  const TFontObj* lastWordRun = nullptr;  // the run of the last character of a measured word
  int widest = 0;
  int narrowest = 0;
  static constexpr std::array<int, 256> NoAdvances{};
  const char* const text = Text.data();
  for (int pos = 0; pos < Len;) {
    const TFontObj* run = m.Runs.At(pos);
    const int runEnd = pos + m.Runs.Length(pos, Len);
    const int overhang = run->Overhang();
    const std::array<int, 256>& advances = m.Measures ? run->RunFont->Handle()->Advances() : NoAdvances;
    while (pos < runEnd) {
      const char c = text[pos];
      if (separates(c)) {
        if (inWord) {
          word.Close(overhang);
          narrowest = std::max(narrowest, Saturate(word.Total));
          word = Sum{};
          inWord = false;
        }
        if (c == LineBreakChar) {
          line.Close(overhang);
          if (lineMeasured) widest = std::max(widest, Saturate(line.Total));
          line = Sum{};
          lineMeasured = false;
        } else {
          line.Add(advances[static_cast<unsigned char>(c)], 1, overhang);
          lineMeasured = true;
          lastLineRun = run;
        }
        ++pos;
        continue;
      }
      // The word's characters up to a separator, the run's end or the end of either open piece.
      const int limit = std::min(runEnd, pos + NoNextObject - std::max(line.Length, word.Length));
      long long width = 0;
      int end = pos;
      do {
        width += advances[static_cast<unsigned char>(text[end])];
        ++end;
      } while (end < limit && !separates(text[end]));
      line.Add(width, end - pos, overhang);
      word.Add(width, end - pos, overhang);
      lineMeasured = inWord = true;
      lastLineRun = lastWordRun = run;
      pos = end;
    }
    line.Close(overhang);
    word.Close(overhang);
  }
  if (inWord) narrowest = std::max(narrowest, Saturate(word.Total));
  if (lineMeasured) widest = std::max(widest, Saturate(line.Total));
  maxWidth = widest;
  minWidth = narrowest;
  // The canvas ends in the font that measuring every line and then every word would leave.
  m.Last = lastWordRun != nullptr ? lastWordRun : lastLineRun;
}

void TSection::WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) {
  if (CachedMinWidth > 0 && Images().Empty()) {
    minWidth = CachedMinWidth;
    maxWidth = CachedMaxWidth;
    return;
  }
  minWidth = 0;
  maxWidth = 0;
  if (Len == 0) return;

  long long floatSum = 0;
  for (TFloatingObj* obj : Images()) {
    GetObjectSize(*obj, canvas, Fonts.FontObjAt(obj->Pos), 0);
    if (HasPercentWidth(*obj)) continue;
    if (IsFloat(obj->Align))
      floatSum += 0LL + obj->DisplayWidth + obj->HSpaceLeft + obj->HSpaceRight;
    else
      minWidth = std::max(minWidth, obj->DisplayWidth);
  }

  Measurer m(*this, canvas);
  if (Images().Empty() && PlacedControls().Empty()) {
    TextWidthRange(m, minWidth, maxWidth);
    m.Finish(canvas);
    CachedMinWidth = minWidth;
    CachedMaxWidth = maxWidth;
    if (Fonts.Count() == 1) Fonts.First()->RangeFont = m.Measures;
    return;
  }
  int widest = 0;
  for (int start = 0; start < Len;) {
    size_t brk = Text.find(LineBreakChar, static_cast<size_t>(start));
    int end = brk == std::string::npos ? Len : static_cast<int>(brk);
    widest = std::max(widest, RunWidth(m, start, false, end - start));
    start = end + 1;
  }
  maxWidth = Saturate(floatSum + widest);

  auto separates = [](char c) { return c == ' ' || c == ImageChar || c == LineBreakChar; };
  int pos = 0;
  while (pos < Len && Text[static_cast<size_t>(pos)] == ' ') ++pos;
  while (pos < Len) {
    int wordEnd = pos;
    while (wordEnd < Len && !separates(Text[static_cast<size_t>(wordEnd)])) ++wordEnd;
    if (wordEnd > pos) minWidth = std::max(minWidth, RunWidth(m, pos, false, wordEnd - pos));
    pos = wordEnd;
    while (pos < Len && separates(Text[static_cast<size_t>(pos)])) ++pos;
  }
  m.Finish(canvas);
  minWidth = std::max(minWidth, Saturate(floatSum));

  CachedMinWidth = minWidth;
  CachedMaxWidth = maxWidth;
  if (Fonts.Count() == 1) Fonts.First()->RangeFont = m.Measures;
}

// ---- The tree dump ---------------------------------------------------------------------------

void TSection::DumpDetails(std::string& out) const {
  constexpr size_t DumpTextChars = 40;
  out += " text=\"" + DumpQuoted(Text.substr(0, DumpTextChars)) + "\"";
}
