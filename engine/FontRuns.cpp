// Font runs and the font list of a text section: link looks, whole-link hover, metrics measured on
// the screen, and the look-ups by character position that layout and painting use.
#include "engine/FontRuns.h"

#include <algorithm>

#include "engine/TextSection.h"
#include "platform/Graphics.h"

namespace {
// The font shared through the document of the run's section, or held alone without one.
TSharedRef<TRunFont> ShareFont(TSection* section, const TMyFont& font) {
  if (section != nullptr && section->OwnerList != nullptr) return section->OwnerList->RunFonts.Intern(font);
  return TSharedRef<TRunFont>::Make(font);
}

// A copy of base with the name, size, style, text background and colour of the description (not
// its character set).
std::unique_ptr<TMyFont> FontWithLook(const TMyFont& base, const ThtFontInfo& info) {
  auto font = std::make_unique<TMyFont>();
  font->Assign(base);
  font->SetName(info.Name);
  font->SetSize(info.Size);
  font->SetStyle(info.Style);
  font->TextBackground = info.TextBackground;
  font->SetColor(info.Color);
  return font;
}
}  // namespace

void TUrlTarget::CopyLink(const TUrlTarget& other) {
  Url = other.Url;
  Target = other.Target;
  ID = other.ID;
}

void TUrlTarget::Clear() {
  Url.clear();
  Target.clear();
  ID = 0;
}

TRunFont::TRunFont(const TMyFont& font) : TMyFont(font) {
  HDC dc = GetScreenDC();
  HFONT previous = SelectObject(dc, Handle());
  TEXTMETRIC tm;
  bool measured = GetTextMetrics(dc, tm);
  SelectObject(dc, previous);
  if (!measured) tm = TEXTMETRIC{};
  tmHeight = tm.tmHeight;
  tmMaxCharWidth = tm.tmMaxCharWidth;
  FontHeight = tm.tmHeight + tm.tmExternalLeading;
  Descent = tm.tmDescent;
  Overhang = tm.tmOverhang;
}

TFontObj::TFontObj(TSection* section, std::unique_ptr<TMyFont> font, int pos) : Section(section), Pos(pos) {
  if (!font) {
    font = std::make_unique<TMyFont>();
    font->TextBackground = clNone;  // a made-up font has no text background
  }
  RunFont = ShareFont(section, *font);
}

TFontObj::TFontObj(TSection* section, const TMyFont& font, int pos)
    : Section(section), Pos(pos), RunFont(ShareFont(section, font)) {}

TFontObj::TFontObj(TSection* section, const TFontObj& source)
    : Section(section), Pos(source.Pos), ScriptKind(source.ScriptKind) {
  SetLinkParts(source.LinkPart(), nullptr);
  const TFontInfoArray* looks = source.LinkStateFonts();
  if (looks != nullptr && !source.UrlTarget().Url.empty()) {
    // The copy is printed: it shows the plain link look whatever the source shows now. A run of a
    // link without an address shows its font, as on the screen (no hover or visit changes it): its
    // looks may be older than a font change before its first character.
    RunFont = ShareFont(section, *FontWithLook(*source.RunFont, (*looks)[TFontInfoArray::LinkFont]));
  } else {
    TMyFont font;
    font.Assign(*source.RunFont);
    RunFont = ShareFont(section, font);
  }
}

TFontObj::~TFontObj() = default;

void TFontObj::EnsureLinkFonts() {
  if (LinkStateFonts()) return;
  auto looks = TSharedRef<TFontInfoArray>::Make();
  FontAsLinkFonts(*looks);
  SetLinkStateFonts(std::move(looks));
}

void TFontObj::FontAsLinkFonts(TFontInfoArray& looks) const {
  for (ThtFontInfo& info : looks.Ar) {
    info.Name = RunFont->Name();
    info.Size = RunFont->Size();
    info.Style = RunFont->Style();
    info.Color = RunFont->Color();
    info.TextBackground = RunFont->TextBackground;
    info.Charset = RunFont->Charset();
  }
}

void TFontObj::ReplaceFont(std::unique_ptr<TMyFont> font) {
  if (font) ReplaceFont(*font);
}

void TFontObj::ReplaceFont(const TMyFont& font) {
  RunFont = ShareFont(Section, font);
  FontChanged();
}

void TFontObj::ApplyFontInfo(const ThtFontInfo& info) {
  RunFont = ShareFont(Section, *FontWithLook(*RunFont, info));
  FontChanged();
}

void TFontObj::FontChanged() {
  RangeFont = false;
  if (Section != nullptr) Section->RunFontChanged();
}

void TFontObj::ApplyLinkLook() {
  const TFontInfoArray* looks = LinkStateFonts();
  if (looks == nullptr) return;
  int entry = Visited ? (Hover ? TFontInfoArray::VisitedHoverFont : TFontInfoArray::VisitedFont)
                      : (Hover ? TFontInfoArray::HoverFont : TFontInfoArray::LinkFont);
  ApplyFontInfo((*looks)[entry]);
}

void TFontObj::SetVisited(bool value) {
  if (value == Visited) return;
  Visited = value;
  ApplyLinkLook();
}

void TFontObj::SetHover(bool value) {
  if (value == Hover) return;
  Hover = value;
  ApplyLinkLook();
}

void TFontObj::SetLinkHover(const TList<TFontObj>* linkFonts, bool value) {
  SetHover(value);
  if (!linkFonts) return;
  int index = linkFonts->IndexOf(this);
  if (index < 0) return;
  for (int i = index + 1; i < linkFonts->Count() && linkFonts->Items(i)->UrlTarget().ID == UrlTarget().ID; ++i)
    linkFonts->Items(i)->SetHover(value);
  for (int i = index - 1; i >= 0 && linkFonts->Items(i)->UrlTarget().ID == UrlTarget().ID; --i)
    linkFonts->Items(i)->SetHover(value);
}

const TUrlTarget& TFontObj::UrlTarget() const {
  static const TUrlTarget none;
  const TSharedRef<TUrlTarget>& link = LinkPart();
  return link ? *link : none;
}

const TSharedRef<TUrlTarget>& TFontObj::NoLink() {
  static const TSharedRef<TUrlTarget> none;
  return none;
}

const TSharedRef<TFontInfoArray>& TFontObj::NoLooks() {
  static const TSharedRef<TFontInfoArray> none;
  return none;
}

void TFontObj::SetLinkParts(TSharedRef<TUrlTarget> link, TSharedRef<TFontInfoArray> looks) {
  if (!link && !looks) {
    FParts = nullptr;
    return;
  }
  if (FParts && FParts->Link == link && FParts->Looks == looks) return;
  // Runs of one link alternate between a few looks (a word in bold, then plain): the document's
  // two latest parts of a link with looks are tried. A part with one of the two is mostly a step
  // on the way to both, and is not kept for sharing.
  TSectionList* root = Section != nullptr ? Section->OwnerList : nullptr;
  if (root != nullptr) {
    TSharedRef<TRunLink>* latest = root->LatestRunLinks;
    for (int i = 0; i < 2; ++i)
      if (latest[i] && latest[i]->Link == link && latest[i]->Looks == looks) {
        FParts = latest[i];
        if (i == 1) std::swap(latest[0], latest[1]);
        return;
      }
  }
  const bool both = link && looks;
  FParts = TSharedRef<TRunLink>::Make(TRunLink{std::move(link), std::move(looks)});
  if (root != nullptr && both) {
    root->LatestRunLinks[1] = std::move(root->LatestRunLinks[0]);
    root->LatestRunLinks[0] = FParts;
  }
}

void TFontObj::SetLink(const TUrlTarget& link) {
  if (link.Url.empty() && link.Target.empty() && link.ID == 0) {
    SetLinkParts(nullptr, LinkLooks());
    return;
  }
  TSectionList* root = Section != nullptr ? Section->OwnerList : nullptr;
  const TSharedRef<TUrlTarget>* latest = root != nullptr ? &root->LatestLink : nullptr;
  if (latest != nullptr && *latest && (*latest)->ID == link.ID && (*latest)->Url == link.Url &&
      (*latest)->Target == link.Target) {
    SetLinkParts(*latest, LinkLooks());
    return;
  }
  auto made = TSharedRef<TUrlTarget>::Make();
  made->CopyLink(link);
  if (root != nullptr) root->LatestLink = made;
  SetLinkParts(std::move(made), LinkLooks());
}

std::string TFontObj::LinkUrl() const { return UrlTarget().Url; }

TFontList::TFontList(TSection* section, const TFontList& source) {
  Reallocate(source.FCount);
  for (const TFontObj* run : source) Emplace(section, *run);
}

TFontList::~TFontList() {
  std::destroy_n(Runs(), FCount);
  if (FCapacity > 1) std::allocator<TFontObj>().deallocate(FPlace.Many, FCapacity);
}

void TFontList::Reallocate(uint32_t capacity) {
  capacity = std::max(capacity, FCount);
  if (capacity <= 1 && FCapacity <= 1) return;  // already in the place
  TFontObj* from = Runs();
  const bool fromArray = FCapacity > 1;
  const uint32_t fromCapacity = FCapacity;
  TFontObj* to = capacity > 1 ? std::allocator<TFontObj>().allocate(capacity) : &FPlace.One;
  // The array's address is read before the place takes a run over it.
  std::uninitialized_move_n(from, FCount, to);
  std::destroy_n(from, FCount);
  if (fromArray) std::allocator<TFontObj>().deallocate(from, fromCapacity);
  if (capacity > 1) FPlace.Many = to;
  FCapacity = std::max<uint32_t>(capacity, 1);
}

TFontObj* TFontList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds");
  return Run(static_cast<size_t>(index));
}

TFontObj* TFontList::FontObjAt(int pos, int& index) const {
  if (Empty()) {
    index = -1;
    return nullptr;
  }
  // The runs are in increasing order of Pos: the run in force is the one before the first run
  // that starts after the position (the first run for a position before every start).
  TFontObj* runs = Runs();
  auto after = std::upper_bound(runs, runs + FCount, pos, [](int p, const TFontObj& run) { return p < run.Pos; });
  index = after == runs ? 0 : static_cast<int>(after - runs) - 1;
  return Run(static_cast<size_t>(index));
}

const TMyFont* TFontList::FontAt(int pos, int& overhang) const {
  TFontObj* run = FontObjAt(pos);
  overhang = run ? run->Overhang() : 0;
  return run ? run->RunFont.get() : nullptr;
}

int TFontList::RunLength(int pos, int sectionLength) const {
  TFontObj* runs = Runs();
  auto next = std::upper_bound(runs, runs + FCount, pos, [](int p, const TFontObj& run) { return p < run.Pos; });
  if (next == runs + FCount) return sectionLength - pos;
  return next->Pos - pos;
}
