// Font runs: the stretches of a text section that are drawn in one font and belong to one link or
// none, with the metrics of their shared font for line breaking and painting; a section's runs form its font list.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/HtmlUtils.h"
#include "engine/StyleBase.h"
#include "platform/Classes.h"

class TSection;

// A link: its address, the frame it targets and its link number. Runs, images and map areas keep
// copies of the link being read by the parser.
class TUrlTarget : public TObject {
 public:
  std::string Url;
  std::string Target;
  int32_t ID = 0;  // link number; every run of one link carries the same number

  // Copies address, target and number.
  void CopyLink(const TUrlTarget& other);
  // Empties address and target; number 0.
  void Clear();
};

// A run's link and its link looks, shared with the runs that have the same two: most runs have
// neither and hold no part, and a run of a link holds one pointer for both.
struct TRunLink {
  TSharedRef<TUrlTarget> Link;          // empty: no link
  TSharedRef<TFontInfoArray> Looks;     // see TFontObj::LinkStateFonts; empty: none
};

// From this character of a section on, until the next run starts, the text is drawn in RunFont and
// belongs to UrlTarget's link (no link when its URL is empty).
class TFontObj {
 public:
  // A run of a new section: takes the font, no link.
  TFontObj(TSection* section, std::unique_ptr<TMyFont> font, int pos);
  // The same with a copy of font, made only when the document keeps no equal one.
  TFontObj(TSection* section, const TMyFont& font, int pos);
  // The copy made for a printing copy of a section: a link run shows its plain link look, without
  // link-state fonts of its own and neither visited nor hovered.
  TFontObj(TSection* section, const TFontObj& source);
  TFontObj(const TFontObj&) = delete;
  TFontObj& operator=(const TFontObj&) = delete;
  // A font list moves its runs when its array grows.
  TFontObj(TFontObj&&) noexcept = default;
  TFontObj& operator=(TFontObj&&) noexcept = default;
  ~TFontObj();

  // Creates the four link-state descriptions when there are none, each starting as the run's
  // current font so that a look never left unset cannot blank the font.
  void EnsureLinkFonts();
  // Fills the four link-state descriptions with the run's current font.
  void FontAsLinkFonts(TFontInfoArray& looks) const;
  // Takes the new font in place of the current one.
  void ReplaceFont(std::unique_ptr<TMyFont> font);
  void ReplaceFont(const TMyFont& font);
  // Name, size, style, text background and colour of the description (not its charset).
  void ApplyFontInfo(const ThtFontInfo& info);
  // The visited and hover looks of a link run; nothing happens when the flag does not change.
  void SetVisited(bool value);
  void SetHover(bool value);
  // Hover on or off for this run and for the runs of the same link next to it in the document's
  // list of link runs (a link split by font changes or over sections changes as a whole).
  void SetLinkHover(const TList<TFontObj>* linkFonts, bool value);
  // The run's link: address, target and number; all empty when it has none.
  const TUrlTarget& UrlTarget() const;
  // Takes the link: none for one without address, target and number; else a copy, shared with
  // the document's latest link when equal to it.
  void SetLink(const TUrlTarget& link);
  // Takes the link of another run.
  void ShareLink(const TFontObj& other) { SetLinkParts(other.LinkPart(), LinkLooks()); }
  // The URL of the run's link; empty when it has none.
  std::string LinkUrl() const;
  // The height of a text line in this font, and its descent.
  int GetHeight(int& descent) const {
    descent = RunFont->Descent;
    return RunFont->FontHeight;
  }
  // The font's metrics, read on the screen's device context whatever the target canvas.
  int FontHeight() const { return RunFont->FontHeight; }  // tmHeight + tmExternalLeading
  int tmHeight() const { return RunFont->tmHeight; }
  int tmMaxCharWidth() const { return RunFont->tmMaxCharWidth; }
  int Overhang() const { return RunFont->Overhang; }
  int Descent() const { return RunFont->Descent; }
  // How far the run's text is drawn below its baseline (negative: above): superscript a third of
  // the font's height higher, subscript half the descent plus one lower.
  int ScriptOffset() const {
    return ScriptKind == 2 ? -(FontHeight() / 3) : ScriptKind == 1 ? Descent() / 2 + 1 : 0;
  }

  TSection* Section;  // not owned
  int Pos;  // the run's first character in its section's text
  bool Visited = false;
  bool Hover = false;
  uint8_t ScriptKind = 0;  // 0 normal, 1 subscript, 2 superscript
  // Whether the run is in its document's list of link runs: a run turned into a link run a second
  // time (a font change at the same position) is not added again, without searching the list.
  bool InLinkList : 1 = false;
  // Whether the run still has the font in which its section measured its width range, when the
  // section has this one run; any new font clears it.
  bool RangeFont : 1 = false;
  // Whether the latest layout of its section left this run's font in the canvas (at most one run
  // of a section; see TSection::RestoreLayoutFont). A copy starts without.
  bool LayoutFont : 1 = false;
  // Shared with the document's runs of an equal font: never changed in place (see TFontPool).
  TSharedRef<TRunFont> RunFont;
  // The link-state looks: 0 link, 1 visited, 2 hover, 3 visited and hovered; nullptr when the run
  // has none. Shared with the document's link runs of the same looks once the run is a link run of
  // its section (see TSection::MakeLinkRun).
  TFontInfoArray* LinkStateFonts() const { return FParts ? FParts->Looks.get() : nullptr; }
  // Takes the looks, and with linkOf given the link of that run in the same step.
  void SetLinkStateFonts(TSharedRef<TFontInfoArray> looks, const TFontObj* linkOf = nullptr) {
    SetLinkParts(linkOf != nullptr ? linkOf->LinkPart() : LinkPart(), std::move(looks));
  }

 private:
  void ApplyLinkLook();
  // The run has another font: its section no longer knows the width its text takes.
  void FontChanged();
  const TSharedRef<TUrlTarget>& LinkPart() const { return FParts ? FParts->Link : NoLink(); }
  const TSharedRef<TFontInfoArray>& LinkLooks() const { return FParts ? FParts->Looks : NoLooks(); }
  static const TSharedRef<TUrlTarget>& NoLink();
  static const TSharedRef<TFontInfoArray>& NoLooks();
  // Holds the two, sharing a part of the document's that holds the same two.
  void SetLinkParts(TSharedRef<TUrlTarget> link, TSharedRef<TFontInfoArray> looks);
  // The link, shared with every run of the same link, and the looks; empty for neither.
  TSharedRef<TRunLink> FParts;
};

// The runs of one section in increasing order of Pos. The first run starts at 0 and no two runs
// start at the same position. Most sections (a table cell, a list item) have one run: it is kept in
// the list itself, and more runs go in an array of their own. The runs are handed out as pointers,
// as a list of them would; adding a run or dropping spare room may move them, between the list and
// the array too (the owning section keeps the document's pointers to them up to date, see TSection).
class TFontList {
 public:
  // Steps through the runs, giving each as a pointer.
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = TFontObj*;
    using difference_type = std::ptrdiff_t;
    using pointer = TFontObj**;
    using reference = TFontObj*;
    Iterator() = default;
    explicit Iterator(TFontObj* run) : FRun(run) {}
    TFontObj* operator*() const { return FRun; }
    TFontObj* operator[](difference_type n) const { return FRun + n; }
    Iterator& operator++() {
      ++FRun;
      return *this;
    }
    Iterator operator++(int) { return Iterator(FRun++); }
    Iterator& operator--() {
      --FRun;
      return *this;
    }
    Iterator& operator+=(difference_type n) {
      FRun += n;
      return *this;
    }
    Iterator operator+(difference_type n) const { return Iterator(FRun + n); }
    Iterator operator-(difference_type n) const { return Iterator(FRun - n); }
    difference_type operator-(const Iterator& other) const { return FRun - other.FRun; }
    friend bool operator==(const Iterator&, const Iterator&) = default;
    friend auto operator<=>(const Iterator&, const Iterator&) = default;

   private:
    TFontObj* FRun = nullptr;
  };

  TFontList() {}
  // A copy of every run of the source, for a printing copy of a section.
  TFontList(TSection* section, const TFontList& source);
  TFontList(const TFontList&) = delete;
  TFontList& operator=(const TFontList&) = delete;
  ~TFontList();

  int Count() const { return static_cast<int>(FCount); }
  bool Empty() const { return FCount == 0; }
  // The run at the index; an index out of range raises EListError.
  TFontObj* Items(int index) const;
  TFontObj* operator[](int index) const { return Items(index); }
  TFontObj* First() const { return Empty() ? nullptr : Run(0); }
  TFontObj* Last() const { return Empty() ? nullptr : Run(FCount - 1); }
  Iterator begin() const { return Iterator(Empty() ? nullptr : Run(0)); }
  Iterator end() const { return begin() + static_cast<std::ptrdiff_t>(FCount); }
  // Appends a run made from the arguments (a TFontObj's) and answers it. A long list grows by an
  // eighth at a time, so that the old and the new array held together while the runs move stay
  // little more than twice the runs.
  template <class... Args>
  TFontObj& Emplace(Args&&... args) {
    if (FCount == FCapacity) Reallocate(FCount < 64 ? 2 * FCount : FCount + FCount / 8);
    TFontObj* run = ::new (static_cast<void*>(Run(FCount))) TFontObj(std::forward<Args>(args)...);
    ++FCount;
    return *run;
  }
  // Drops the spare room of the array.
  void ShrinkToFit() {
    if (FCapacity > FCount) Reallocate(FCount);
  }

  // The font of the run in force at the position, and that run's overhang.
  const TMyFont* FontAt(int pos, int& overhang) const;
  // Characters from the position to the start of the next run; without a next run, the rest of
  // the section.
  int RunLength(int pos, int sectionLength) const;
  // The run in force at the position (the last run starting at or before it; the last run for
  // any position past every start), and its index; nullptr and -1 for an empty list.
  TFontObj* FontObjAt(int pos, int& index) const;
  TFontObj* FontObjAt(int pos) const {
    int index;
    return FontObjAt(pos, index);
  }

 private:
  // The runs, then room for FCapacity - FCount more.
  TFontObj* Runs() const { return FCapacity > 1 ? FPlace.Many : const_cast<TFontObj*>(&FPlace.One); }
  TFontObj* Run(size_t index) const { return Runs() + index; }
  // Moves the runs to room for capacity runs (at least the runs held): the list itself for one,
  // an array for more.
  void Reallocate(uint32_t capacity);
  // The one run, built only while FCount is 1 and FCapacity 1; with FCapacity above 1, the array.
  union Place {
    Place() {}
    ~Place() {}
    TFontObj One;
    TFontObj* Many;
  } FPlace;
  uint32_t FCount = 0;
  uint32_t FCapacity = 1;
};

// Answers FontObjAt and RunLength for positions asked in (mostly) increasing order, as layout asks
// them, by stepping from the run of the previous question instead of searching the list.
class TRunCursor {
 public:
  // The list must not change while the cursor is used.
  explicit TRunCursor(const TFontList& fonts) : FRuns(fonts.begin()), FCount(fonts.Count()) {}
  // The run in force at the position, as FontObjAt answers; nullptr for an empty list.
  TFontObj* At(int pos) {
    if (FCount == 0) return nullptr;
    while (FIndex > 0 && FRuns[FIndex]->Pos > pos) --FIndex;
    while (FIndex + 1 < FCount && FRuns[FIndex + 1]->Pos <= pos) ++FIndex;
    return FRuns[FIndex];
  }
  // As RunLength answers; pos must be the position of the latest At.
  int Length(int pos, int sectionLength) const {
    if (FCount == 0) return sectionLength - pos;
    if (FRuns[FIndex]->Pos > pos) return FRuns[FIndex]->Pos - pos;
    return FIndex + 1 < FCount ? FRuns[FIndex + 1]->Pos - pos : sectionLength - pos;
  }

 private:
  TFontList::Iterator FRuns;
  int FCount;
  int FIndex = 0;
};
