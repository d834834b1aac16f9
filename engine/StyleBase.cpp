// The style property set: new sets, inheritance from the parent element, values from HTML
// attributes and CSS text, the element's font and the link-state font descriptions.
#include "engine/StyleBase.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/HtmlUtils.h"
#include "platform/SysUtils.h"

TPropStack ElementStack;

namespace {
constexpr size_t MaxSpareProps = 64;  // as deep as documents usually nest
}  // namespace

TProperties* TPropStack::NewProps() {
  if (FSpare.empty()) return new TProperties();
  TProperties* props = FSpare.back().release();
  FSpare.pop_back();
  return props;
}

void TPropStack::RemoveProps(int index) {
  std::unique_ptr<TProperties> props(Items(index));
  Delete(index);
  if (FSpare.size() >= MaxSpareProps) return;
  props->Renew();  // a kept set keeps nothing of its element
  FSpare.push_back(std::move(props));
}

void TFontInfoArray::CopyFontInfos(const TFontInfoArray& source) {
  for (size_t i = 0; i < Ar.size(); ++i) {
    const ThtFontInfo& s = source.Ar[i];
    ThtFontInfo& d = Ar[i];
    d.Name = s.Name;
    d.Size = s.Size;
    d.Style = s.Style;
    d.Color = s.Color;
    d.TextBackground = s.TextBackground;
    d.Charset = s.Charset;
  }
}

void TMyFont::Assign(const TFont& source) {
  if (auto* mine = dynamic_cast<const TMyFont*>(&source)) TextBackground = mine->TextBackground;
  TFont::Assign(source);
}

namespace {
constexpr bool IsBoxIndex(int i) {
  return i >= static_cast<int>(PropertyIndex::MarginTop) && i <= static_cast<int>(PropertyIndex::Left);
}

// The properties a child element takes from its parent.
constexpr bool IsInherited(int i) {
  using P = PropertyIndex;
  switch (static_cast<P>(i)) {
    case P::FontFamily:
    case P::FontSize:
    case P::FontStyle:
    case P::FontWeight:
    case P::TextAlign:
    case P::TextDecoration:
    case P::Color:
    case P::Visibility:
    case P::LineHeight:
    case P::ZIndex:
    case P::ListStyleType:
    case P::ListStyleImage:
      return true;
    default:
      return false;
  }
}

// Gives every property what it holds in a new set: box values not set, the z-index 0, the others
// empty. Sets are renewed for every element, so the values are written without copying.
void RenewValues(PropertyArray<PropValue>& props) {
  constexpr auto box = static_cast<size_t>(PropertyIndex::MarginTop);
  constexpr auto boxEnd = static_cast<size_t>(PropertyIndex::Left) + 1;
  constexpr auto zIndex = static_cast<size_t>(PropertyIndex::ZIndex);
  static_assert(box < boxEnd && boxEnd <= zIndex);
  for (size_t i = 0; i < box; ++i) props.Items[i].Clear();
  for (size_t i = box; i < boxEnd; ++i) props.Items[i].SetInteger(PropNotSet);
  for (size_t i = boxEnd; i < zIndex; ++i) props.Items[i].Clear();
  props.Items[zIndex].SetInteger(0);
  for (size_t i = zIndex + 1; i < PropertyCount; ++i) props.Items[i].Clear();
}

// Selects a font into the screen context for as long as it lives.
class ScreenFontSelection {
 public:
  explicit ScreenFontSelection(HFONT font) : FDC(GetScreenDC()), FOld(SelectObject(FDC, font)) {}
  ~ScreenFontSelection() { SelectObject(FDC, FOld); }
  ScreenFontSelection(const ScreenFontSelection&) = delete;
  ScreenFontSelection& operator=(const ScreenFontSelection&) = delete;
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HFONT FOld;
};
}  // namespace

bool IsInheritedProperty(int i) { return IsInherited(i); }

const PropertyArray<PropValue>& NewSetValues() {
  static const PropertyArray<PropValue> values = [] {
    PropertyArray<PropValue> v;
    RenewValues(v);
    return v;
  }();
  return values;
}

namespace {
const PropValue& NewSetValue(int i) { return NewSetValues()[i]; }
}  // namespace

const PropValue& TStyleRule::Values::operator[](PropertyIndex i) const {
  for (const Entry& e : FEntries) {
    if (e.Index == i) return e.Value;
    if (e.Index > i) break;
  }
  return NewSetValues()[i];
}

const PropValue& TStyleRule::Values::operator[](int i) const {
  const PropValue& fresh = NewSetValues()[i];  // checks the index
  for (const Entry& e : FEntries) {
    if (static_cast<int>(e.Index) == i) return e.Value;
    if (static_cast<int>(e.Index) > i) break;
  }
  return fresh;
}

void TStyleRule::Values::Set(PropertyIndex i, PropValue value) {
  auto at = std::find_if(FEntries.begin(), FEntries.end(), [i](const Entry& e) { return e.Index >= i; });
  if (at != FEntries.end() && at->Index == i)
    at->Value = std::move(value);
  else
    FEntries.insert(at, Entry{std::move(value), i});
}

void TStyleRule::Values::TakeChanged(PropertyArray<PropValue>& values) {
  const PropertyArray<PropValue>& fresh = NewSetValues();
  for (int i = 0; i < PropertyCount; ++i)
    if (!(values[i] == fresh[i])) Set(static_cast<PropertyIndex>(i), std::move(values[i]));
}

TProperties::TProperties() : Props(NewSetValues()) {}

namespace {
// The members of TProperties in their order, behind its table pointer: a member added to the
// class changes its size, and the check in Renew fails until Renew and this list take it.
struct RenewedMembers {
  void* Table;
  std::shared_ptr<const TMyFont> CachedFont;
  bool IsLink;
  std::string Tag, Class, ID, Pseudo;
  TStyleAttribute StyleAttrProps;
  TColor TextBackground;
  TFontCharset Charset;
  int EmSize, ExSize;
  bool OwnTextBackground, OwnCharset;
  PropertyArray<PropValue> Props;
  PropertyArray<bool> SetHere;
  std::unique_ptr<TFontInfoArray> LinkStateFonts;
};
}  // namespace

void TProperties::Renew() {
  // Every member goes back to what the constructor gives it.
  static_assert(sizeof(TProperties) == sizeof(RenewedMembers), "TProperties::Renew must renew every member");
  CachedFont.reset();
  IsLink = false;
  Tag.clear();
  Class.clear();
  ID.clear();
  Pseudo.clear();
  StyleAttrProps.reset();
  TextBackground = clNone;
  Charset = 0;
  EmSize = 0;
  ExSize = 0;
  OwnTextBackground = false;
  OwnCharset = false;
  RenewValues(Props);
  SetHere.Items.fill(false);
  LinkStateFonts.reset();
}

TProperties::~TProperties() = default;

void TProperties::InitDefaultProps(const TStyleRule& defaultRule) {
  Props = NewSetValues();
  for (const TStyleRule::Entry& e : defaultRule.Props.Entries()) Props[e.Index] = e.Value;
  Charset = defaultRule.Charset;
  Tag = "default";
}

void TProperties::CopyInheritedProps(TProperties& parent) {
  using P = PropertyIndex;
  static constexpr P Inherited[] = {P::FontFamily, P::FontSize,      P::FontStyle,     P::FontWeight,
                                    P::TextAlign,  P::TextDecoration, P::Color,        P::Visibility,
                                    P::LineHeight, P::ZIndex,        P::ListStyleType, P::ListStyleImage};
  static_assert([] {
    int listed = 0;
    for (P i : Inherited) listed += IsInherited(static_cast<int>(i)) && !IsBoxIndex(static_cast<int>(i)) ? 1 : 0;
    int all = 0;
    for (int i = 0; i < PropertyCount; ++i) all += IsInherited(i) ? 1 : 0;
    return listed == all && all == static_cast<int>(std::size(Inherited));
  }());
  for (P i : Inherited) Props[i] = parent.Props[i];
  for (size_t i = static_cast<size_t>(P::MarginTop); i <= static_cast<size_t>(P::Left); ++i)
    if (PropValue& v = Props.Items[i]; !v.IsInteger(PropNotSet)) v = PropValue(PropNotSet);
  TextBackground = parent.TextBackground;
  Charset = parent.Charset;
  IsLink = parent.IsLink;
  if (parent.IsLink && parent.LinkStateFonts) {
    if (!LinkStateFonts) LinkStateFonts = std::make_unique<TFontInfoArray>();
    LinkStateFonts->CopyFontInfos(*parent.LinkStateFonts);
  }
  MeasureEmSize(parent);
}

bool TProperties::ReinheritProps(TProperties& parent, TStyleList& styles, int stackIndex) {
  // Values not set on the element itself are taken again by the rules of a new child: inherited
  // properties from the parent, box properties back to not set, the others back to empty, so that
  // margins, borders, sizes and backgrounds are never doubled.
  bool changed = false;
  for (int i = 0; i < PropertyCount; ++i) {
    if (SetHere[i]) continue;
    if (IsInherited(i)) {
      if (Props[i] == parent.Props[i]) continue;
      Props[i] = parent.Props[i];
    } else {
      const PropValue& fresh = NewSetValue(i);
      if (Props[i] == fresh) continue;
      Props[i] = fresh;
    }
    changed = true;
  }
  // The text looks that came from the old parent go with it.
  const TColor textBackground = OwnTextBackground ? TextBackground : parent.TextBackground;
  const TFontCharset charset = OwnCharset ? Charset : parent.Charset;
  const int emSize = EmSize;
  MeasureEmSize(parent);
  changed = changed || textBackground != TextBackground || charset != Charset || emSize != EmSize;
  TextBackground = textBackground;
  Charset = charset;
  if (changed) CachedFont.reset();
  if (LinkStateFonts) {
    changed = true;
    CachedFont.reset();
    if (parent.IsLink && parent.LinkStateFonts) {
      LinkStateFonts->CopyFontInfos(*parent.LinkStateFonts);
    } else if (Pseudo == "link") {
      FillLinkFonts(*this, styles, stackIndex);
    } else {
      LinkStateFonts.reset();
      IsLink = false;
    }
  }
  return changed;
}

void TProperties::SetPropFromAttribute(const PropValue& value, PropertyIndex index) {
  if (SetHere[index]) return;  // a style rule or style attribute beats the HTML attribute
  Props[index] = value;
  SetHere[index] = true;
  if (IsLink && LinkStateFonts) {
    for (ThtFontInfo& info : LinkStateFonts->Ar) {
      if (index == PropertyIndex::FontFamily)
        info.Name = value.AsText();
      else if (index == PropertyIndex::FontSize)
        info.Size = FontPointSize(value.AsFloat());
      else if (index == PropertyIndex::Color)
        info.Color = value.AsInteger();
    }
  }
}

void TProperties::SetPropertyByIndex(PropertyIndex index, const std::string& value) {
  using P = PropertyIndex;
  TColor color;
  switch (index) {
    case P::BorderStyle:
      Props[P::BorderStyle] = value;
      for (P side : {P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
        Props[side] = value;
      break;
    case P::Color:
      Props[index] = PropValue(ParseColor(value, false, color) ? color : 0);
      break;
    case P::BackgroundColor:
    case P::BorderColor:
      Props[index] = PropValue(ParseColor(value, false, color) ? color : clNone);
      break;
    case P::BorderTopStyle:
    case P::BorderRightStyle:
    case P::BorderBottomStyle:
    case P::BorderLeftStyle:
      Props[index] = value;
      Props[P::BorderStyle] = value;
      break;
    case P::Visibility:
      if (value == "visible")
        Props[index] = PropValue(VisibilityVisible);
      else if (value == "hidden")
        Props[index] = PropValue(VisibilityHidden);
      break;
    default:
      Props[index] = value;
      break;
  }
}

void TProperties::SetPropertyFromText(const std::string& name, const std::string& value) {
  PropertyIndex index;
  if (LookUpPropertyIndex(name, index)) SetPropertyByIndex(index, value);
}

void TProperties::SetCharsetByName(const std::string& name) {
  static const struct {
    const char* Name;
    int Charset;
  } charsets[] = {
      {"ANSI_CHARSET", ANSI_CHARSET},
      {"DEFAULT_CHARSET", DEFAULT_CHARSET},
      {"SYMBOL_CHARSET", SYMBOL_CHARSET},
      {"MAC_CHARSET", MAC_CHARSET},
      {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
      {"HANGEUL_CHARSET", HANGEUL_CHARSET},
      {"JOHAB_CHARSET", JOHAB_CHARSET},
      {"GB2312_CHARSET", GB2312_CHARSET},
      {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
      {"GREEK_CHARSET", GREEK_CHARSET},
      {"TURKISH_CHARSET", TURKISH_CHARSET},
      {"VIETNAMESE_CHARSET", VIETNAMESE_CHARSET},
      {"HEBREW_CHARSET", HEBREW_CHARSET},
      {"ARABIC_CHARSET", ARABIC_CHARSET},
      {"BALTIC_CHARSET", BALTIC_CHARSET},
      {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
      {"THAI_CHARSET", THAI_CHARSET},
      {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
      {"OEM_CHARSET", OEM_CHARSET},
  };
  for (const auto& c : charsets)
    if (AnsiSameText(name, c.Name)) {
      Charset = static_cast<TFontCharset>(c.Charset);
      return;
    }
}

int FontPointSize(double points) { return std::clamp(Round(points), -MaxFontPoints, MaxFontPoints); }

namespace {
// The first installed face of a family list, looked up in the sorted list of screen fonts.
bool LookUpInstalledFontName(std::string families, std::string& name) {
  for (;;) {
    size_t comma = families.find(',');
    std::string face = TrimBlanks(comma == std::string::npos ? families : families.substr(0, comma));
    families = comma == std::string::npos ? std::string() : families.substr(comma + 1);
    if (AnsiSameText(face, "serif"))
      face = "Times New Roman";
    else if (AnsiSameText(face, "monospace"))
      face = "Courier New";
    else if (AnsiSameText(face, "sans-serif"))
      face = "Arial";
    else if (AnsiSameText(face, "cursive"))
      face = "Lucida Handwriting";
    if (!face.empty() && (face.back() == '"' || face.back() == '\'')) face.pop_back();
    if (!face.empty() && (face.front() == '"' || face.front() == '\'')) face.erase(0, 1);
    if (face.empty()) return false;  // the end of the list, or an empty entry
    if (ScreenFonts().IndexOf(face) >= 0) {
      name = face;
      return true;
    }
  }
}
}  // namespace

namespace {
struct FontNameAnswer {
  bool Found;
  std::string Name;
};
std::unordered_map<std::string, FontNameAnswer>& FontNameAnswers();
}  // namespace

bool InstalledFontName(std::string families, std::string& name) {
  // Every font made asks for its family list, and a document names few lists: the answers are
  // kept, as the list of screen fonts does not change while the program runs.
  auto& answers = FontNameAnswers();
  if (auto it = answers.find(families); it != answers.end()) {
    if (it->second.Found) name = it->second.Name;
    return it->second.Found;
  }
  if (answers.size() >= 1024) answers.clear();  // a page of endless distinct lists stays bounded
  std::string found;
  const bool ok = LookUpInstalledFontName(families, found);
  if (ok) name = found;
  answers.emplace(std::move(families), FontNameAnswer{ok, std::move(found)});
  return ok;
}

void TProperties::FillFontInfo(ThtFontInfo& info) const {
  using P = PropertyIndex;
  info.TextBackground = TextBackground;
  info.Color = Props[P::Color].AsInteger();
  TFontStyles style = 0;
  std::string weight = Props[P::FontWeight].AsText();
  int32_t numericWeight = 0;
  if (weight.find("bold") != std::string::npos || (ReadWholeNumber(weight, numericWeight) && numericWeight >= 600))
    style |= fsBold;
  const std::string& fontStyle = Props[P::FontStyle].Text();
  if (fontStyle == "italic" || fontStyle == "oblique") style |= fsItalic;
  const std::string& decoration = Props[P::TextDecoration].Text();
  if (decoration == "underline")
    style |= fsUnderline;
  else if (decoration == "line-through")
    style |= fsStrikeOut;
  info.Style = style;
  info.Size = FontPointSize(Props[P::FontSize].AsFloat());
  info.Charset = Charset;
  InstalledFontName(Props[P::FontFamily].AsText(), info.Name);
}

namespace {
size_t MixFont(const std::string& name, int height, TFontStyles style, TColor color, TFontCharset charset,
               TColor background) {
  return std::hash<std::string>{}(name) ^ (static_cast<size_t>(static_cast<uint32_t>(height)) * 0x9E3779B1u) ^
         (static_cast<size_t>(style) << 40) ^ (static_cast<size_t>(static_cast<uint32_t>(color)) * 31u) ^
         (static_cast<size_t>(charset) << 48) ^ (static_cast<size_t>(static_cast<uint32_t>(background)) << 20);
}
}  // namespace

size_t FontHash::operator()(const TMyFont& f) const {
  return MixFont(f.Name(), f.Height(), f.Style(), f.Color(), f.Charset(), f.TextBackground);
}

bool FontEqual::operator()(const TMyFont& a, const TMyFont& b) const {
  return a.Name() == b.Name() && a.Height() == b.Height() && a.Style() == b.Style() && a.Color() == b.Color() &&
         a.Charset() == b.Charset() && a.TextBackground == b.TextBackground;
}

size_t FontInfosHash::operator()(const TFontInfoArray& fonts) const {
  size_t hash = 0;
  for (const ThtFontInfo& i : fonts.Ar)
    hash = hash * 1000003u ^ MixFont(i.Name, i.Size, i.Style, i.Color, i.Charset, i.TextBackground);
  return hash;
}

bool FontInfosEqual::operator()(const TFontInfoArray& a, const TFontInfoArray& b) const {
  for (size_t k = 0; k < a.Ar.size(); ++k) {
    const ThtFontInfo& x = a.Ar[k];
    const ThtFontInfo& y = b.Ar[k];
    if (!(x.Name == y.Name && x.Size == y.Size && x.Style == y.Style && x.Color == y.Color &&
          x.TextBackground == y.TextBackground && x.Charset == y.Charset))
      return false;
  }
  return true;
}

namespace {
// Fonts made from font values, shared by every set whose values are equal: making a font (the
// installed face, its handle) is done once per description, and the sets share it.
class PreparedFonts {
 public:
  const std::shared_ptr<const TMyFont>& FontFor(const TProperties& props) {
    // Neighbouring elements mostly take one of a few fonts: those found last are tried first.
    for (size_t i = 0; i < FRecent.size(); ++i) {
      const Entry* recent = FRecent[i];
      if (!recent) break;
      if (recent->Matches(props)) {
        std::copy_backward(FRecent.begin(), FRecent.begin() + static_cast<std::ptrdiff_t>(i),
                           FRecent.begin() + static_cast<std::ptrdiff_t>(i + 1));
        FRecent[0] = recent;
        return recent->Font;
      }
    }
    const uint64_t hash = HashOf(props);
    auto [first, last] = FFonts.equal_range(hash);
    const Entry* found = nullptr;
    for (auto it = first; it != last && !found; ++it)
      if (it->second.Matches(props)) found = &it->second;
    if (!found) {
      if (FFonts.size() >= 4096) {  // a page of endless distinct fonts stays bounded
        FFonts.clear();
        FRecent.fill(nullptr);
      }
      found = &FFonts.emplace(hash, Entry(props))->second;
    }
    std::copy_backward(FRecent.begin(), FRecent.end() - 1, FRecent.end());
    FRecent[0] = found;
    return found->Font;
  }

  // The em and ex sizes measured on the screen with the font (one of those FontFor answers, or any
  // other); a font's are measured once. Sizes that cannot be measured leave em and ex as they are.
  void EmSizeOf(const TMyFont& font, int& em, int& ex) {
    const HFONT handle = font.Handle();
    if (handle != FLastMeasured) {
      auto it = FEmSizes.find(handle);
      if (it == FEmSizes.end()) {
        ScreenFontSelection selection(handle);
        TEXTMETRIC tm;
        if (!GetTextMetrics(selection.DC(), tm)) return;  // no screen to measure on: tried again later
        if (FEmSizes.size() >= 4096) FEmSizes.clear();  // bounded, as the fonts are
        const int measured = tm.tmHeight - tm.tmInternalLeading;
        it = FEmSizes.emplace(handle, measured).first;
      }
      FLastMeasured = handle;
      FLastEmSize = it->second;
    }
    em = FLastEmSize;
    ex = FLastEmSize / 2;
  }

 private:
  // What FillFontInfo reads, with the font made from it.
  struct Entry {
    explicit Entry(const TProperties& props)
        : Family(props.Props[P::FontFamily]),
          Size(props.Props[P::FontSize]),
          Style(props.Props[P::FontStyle]),
          Weight(props.Props[P::FontWeight]),
          Decoration(props.Props[P::TextDecoration]),
          Color(props.Props[P::Color]),
          TextBackground(props.TextBackground),
          Charset(props.Charset) {
      ThtFontInfo info;
      props.FillFontInfo(info);
      auto font = std::make_shared<TMyFont>();
      if (!info.Name.empty()) font->SetName(info.Name);  // an empty name keeps the default face
      font->SetSize(info.Size);
      font->SetStyle(info.Style);
      font->TextBackground = info.TextBackground;
      font->SetColor(info.Color);
      font->SetCharset(info.Charset);
      font->Handle();  // resolved once here, so that every copy carries the handle
      Font = std::move(font);
    }
    bool Matches(const TProperties& props) const {
      return TextBackground == props.TextBackground && Charset == props.Charset &&
             Size == props.Props[P::FontSize] && Color == props.Props[P::Color] &&
             Weight == props.Props[P::FontWeight] && Style == props.Props[P::FontStyle] &&
             Decoration == props.Props[P::TextDecoration] && Family == props.Props[P::FontFamily];
    }
    PropValue Family, Size, Style, Weight, Decoration, Color;
    TColor TextBackground;
    TFontCharset Charset;
    std::shared_ptr<const TMyFont> Font;  // sets of these values hold it as their cached font
  };

  using P = PropertyIndex;

  static void Mix(uint64_t& h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  }
  static void MixValue(uint64_t& h, const PropValue& v) {
    if (v.IsInteger()) {
      Mix(h, 1);
      Mix(h, static_cast<uint32_t>(v.AsInteger()));
    } else if (v.IsFloat()) {
      Mix(h, 2);
      Mix(h, std::hash<double>{}(v.AsFloat()));
    } else if (v.IsText()) {
      Mix(h, 3);
      Mix(h, std::hash<std::string>{}(v.Text()));
    } else {
      Mix(h, 4);
    }
  }
  static uint64_t HashOf(const TProperties& props) {
    uint64_t h = static_cast<uint32_t>(props.TextBackground);
    Mix(h, props.Charset);
    for (P i : {P::FontFamily, P::FontSize, P::FontStyle, P::FontWeight, P::TextDecoration, P::Color})
      MixValue(h, props.Props[i]);
    return h;
  }

  std::unordered_multimap<uint64_t, Entry> FFonts;  // its elements stay where they are until cleared
  // The fonts found last, the latest first: a paragraph's few fonts (its own, bold, italic, a
  // link's, a FONT element's) recur in turn.
  std::array<const Entry*, 8> FRecent{};
  std::unordered_map<HFONT, int> FEmSizes;  // measured em sizes
  HFONT FLastMeasured = nullptr;
  int FLastEmSize = 0;
};
}  // namespace

class TFontMemo {
 public:
  PreparedFonts Fonts;
  std::unordered_map<std::string, FontNameAnswer> Answers;
};

namespace {
std::unordered_map<std::string, FontNameAnswer>& FontNameAnswers() { return ElementStack.FontMemo().Answers; }
}  // namespace

TPropStack::TPropStack() : FFontMemo(std::make_unique<TFontMemo>()) {}
TPropStack::~TPropStack() = default;

const TMyFont& TProperties::Font() {
  if (!CachedFont) CachedFont = ElementStack.FontMemo().Fonts.FontFor(*this);
  return *CachedFont;
}

void TProperties::MeasureEmSize(TProperties& parent) {
  ElementStack.FontMemo().Fonts.EmSizeOf(parent.Font(), EmSize, ExSize);
}

std::unique_ptr<TMyFont> TProperties::MakeFont() {
  return std::make_unique<TMyFont>(Font());
}

void TProperties::CopyLinkFonts(TFontInfoArray& fonts) const {
  if (LinkStateFonts) fonts.CopyFontInfos(*LinkStateFonts);
}

void TProperties::TakeTextBackground() {
  const PropValue& v = Props[PropertyIndex::BackgroundColor];
  if (v.IsInteger() && SetHere[PropertyIndex::BackgroundColor]) {
    TextBackground = v.AsInteger();
    OwnTextBackground = true;
  }
}

TColor TProperties::OwnBackgroundColor() const {
  const PropValue& v = Props[PropertyIndex::BackgroundColor];
  return v.IsInteger() && SetHere[PropertyIndex::BackgroundColor] ? v.AsInteger() : clNone;
}

TColor TProperties::OwnFontColor() const {
  const PropValue& v = Props[PropertyIndex::Color];
  return v.IsInteger() && SetHere[PropertyIndex::Color] ? v.AsInteger() : clNone;
}

bool TProperties::HasVisibleBorder() const {
  const PropValue& v = Props[PropertyIndex::BorderStyle];
  return v.IsText() && v.Text() != "none";
}
