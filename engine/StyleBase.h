// The style property set of one element or style rule, with inheritance, attribute and text setters,
// the fonts it yields, and the parser's property stack; the conversions live in StyleTypes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/HtmlUtils.h"
#include "engine/StyleTypes.h"
#include "platform/Charset.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class TStyleList;
class TStyleRule;

// The values an element's STYLE attribute declares, held by the element's set while it is open and
// shared with the link-state sets cascaded from it.
using TStyleAttribute = std::shared_ptr<const TStyleRule>;

// A plain font description.
class ThtFontInfo : public TObject {
 public:
  std::string Name;
  int Size = 0;  // points
  TFontStyles Style = 0;
  TColor Color = 0;
  TColor TextBackground = 0;
  TFontCharset Charset = 0;
};

// The four fonts of a link: 0 link, 1 visited, 2 hover, 3 visited and hovered.
class TFontInfoArray : public TObject {
 public:
  static constexpr int LinkFont = 0;
  static constexpr int VisitedFont = 1;
  static constexpr int HoverFont = 2;
  static constexpr int VisitedHoverFont = 3;

  std::array<ThtFontInfo, 4> Ar;

  ThtFontInfo& operator[](int i) { return Ar.at(static_cast<size_t>(i)); }
  const ThtFontInfo& operator[](int i) const { return Ar.at(static_cast<size_t>(i)); }
  // Copies all fields of the four descriptions.
  void CopyFontInfos(const TFontInfoArray& source);
};

// A font with the colour drawn behind its text.
class TMyFont : public TFont {
 public:
  TColor TextBackground = clNone;  // none: text is drawn without a background
  // A TMyFont source gives its text background too.
  void Assign(const TFont& source) override;
};

// A document's one copy of each distinct font of its text runs (equal in name, height, style,
// colour, character set and text background): runs of equal fonts share it. A shared font is
// never changed; a run that needs another look shares another font.
struct FontHash {
  size_t operator()(const TMyFont& font) const;
};
struct FontEqual {
  bool operator()(const TMyFont& a, const TMyFont& b) const;
};
// A shared run font with the metrics that line breaking and painting read, measured once on the
// screen's device context when the font is made; like the font, they never change.
class TRunFont : public TMyFont {
 public:
  explicit TRunFont(const TMyFont& font);
  int FontHeight = 0;  // tmHeight + tmExternalLeading
  int tmHeight = 0;
  int tmMaxCharWidth = 0;
  int Overhang = 0;
  int Descent = 0;
};
using TFontPool = TInternPool<TRunFont, FontHash, FontEqual, TSharedRef<TRunFont>>;

// Likewise the four link looks of the document's link runs.
struct FontInfosHash {
  size_t operator()(const TFontInfoArray& fonts) const;
};
struct FontInfosEqual {
  bool operator()(const TFontInfoArray& a, const TFontInfoArray& b) const;
};
using TLinkLookPool = TInternPool<TFontInfoArray, FontInfosHash, FontInfosEqual, TSharedRef<TFontInfoArray>>;

// The style property set of one element (an entry of the property stack) or of one style rule.
class TProperties : public TObject {
 public:
  TProperties();
  ~TProperties() override;
  TProperties(const TProperties&) = delete;
  TProperties& operator=(const TProperties&) = delete;

  // The element's font, found on the first Font(): shared with every set of equal font values and
  // never changed; a set whose values change drops it.
  std::shared_ptr<const TMyFont> CachedFont;
  bool IsLink = false;
  std::string Tag;  // element: tag name in lower case; rule: its selector key
  std::string Class, ID, Pseudo;
  TStyleAttribute StyleAttrProps;  // the element's STYLE attribute, or none
  TColor TextBackground = clNone;
  TFontCharset Charset = 0;
  int EmSize = 0;
  int ExSize = 0;
  bool OwnTextBackground = false;  // TakeTextBackground took the element's own background colour
  bool OwnCharset = false;         // a META of the element's content set the character set
  PropertyArray<PropValue> Props;
  PropertyArray<bool> SetHere;
  std::unique_ptr<TFontInfoArray> LinkStateFonts;

  // Makes the set again what TProperties() makes, keeping the room its texts took.
  void Renew();
  // The bottom entry of the property stack, from the style sheet's "default" rule.
  void InitDefaultProps(const TStyleRule& defaultRule);
  // Fills a new child from its parent and measures the em size on the parent's font.
  void CopyInheritedProps(TProperties& parent);
  // Takes again from a new parent every value not set on the element itself, with the parent's
  // text background and character set (unless the element has its own) and em size. Answers
  // whether anything of the set changed (a set with link fonts always counts as changed).
  bool ReinheritProps(TProperties& parent, TStyleList& styles, int stackIndex);
  // An HTML attribute's value, unless a style rule or style attribute already set it.
  void SetPropFromAttribute(const PropValue& value, PropertyIndex index);
  // Stores a value given as CSS text.
  void SetPropertyByIndex(PropertyIndex index, const std::string& value);
  // As SetPropertyByIndex for a CSS property name; unknown names are ignored.
  void SetPropertyFromText(const std::string& name, const std::string& value);
  // Sets Charset from a name such as "GREEK_CHARSET"; an unknown name leaves it.
  void SetCharsetByName(const std::string& name);
  // A new font for the element (the caller owns it).
  std::unique_ptr<TMyFont> MakeFont();
  // The element's font, made on first use and kept in CachedFont.
  const TMyFont& Font();
  void FillFontInfo(ThtFontInfo& info) const;
  // Copies the four link-state fonts into fonts.
  void CopyLinkFonts(TFontInfoArray& fonts) const;
  void TakeTextBackground();
  // Measures EmSize and ExSize on the parent's font, on the screen.
  void MeasureEmSize(TProperties& parent);
  TColor OwnBackgroundColor() const;
  TColor OwnFontColor() const;
  bool HasVisibleBorder() const;

  // Conversions of the properties (StyleTypes.cpp).
  void CopyBoxProps(BoxProps& values) const;
  bool VerticalAlignOf(AlignmentKind& kind) const;
  bool FloatOf(AlignmentKind& kind) const;
  bool ClearOf(ClearKind& kind) const;
  PositionKind PositionOf() const;
  uint8_t VisibilityOf() const;
  int32_t ZIndexOf() const;
  uint8_t ListStyleKind() const;
  void ListImageUrl(std::string& address) const;
  bool BackgroundImageUrl(std::string& address) const;
  void BackgroundPlacement(int emSize, int exSize, PlacementPair& placement) const;
  int LineHeightPixels(int fontHeight) const;
};

// The values one style rule of a sheet declares, in property order. A sheet holds hundreds of
// rules and each names a few of the 42 properties, so a rule keeps only those.
class TStyleRule : public TObject {
 public:
  struct Entry {
    PropValue Value;
    PropertyIndex Index;
  };
  class Values {
   public:
    // The declared value, or what a new property set holds when the rule does not declare it.
    const PropValue& operator[](PropertyIndex i) const;
    const PropValue& operator[](int i) const;
    // Declares the value, or changes the one declared.
    void Set(PropertyIndex i, PropValue value);
    // Declares, taking them, the values of a whole set that differ from what a new set holds. No
    // value a new set holds is ever merged, so merging the rule merges what merging the set would.
    void TakeChanged(PropertyArray<PropValue>& values);
    const std::vector<Entry>& Entries() const { return FEntries; }

   private:
    std::vector<Entry> FEntries;  // ascending by index, each index once
  };

  std::string Tag;           // its selector key
  TFontCharset Charset = 0;  // the "default" rule's character set
  Values Props;
};

// What every property holds in a new set.
const PropertyArray<PropValue>& NewSetValues();

// True with the index when name is one of the 42 CSS names (byte for byte).
bool LookUpPropertyIndex(const std::string& name, PropertyIndex& index);
// A font size in points rounded (halves to even) for a font description, kept within
// +-MaxFontPoints so that turning it into pixels cannot overflow.
constexpr int MaxFontPoints = 32767;
int FontPointSize(double points);
// Sets name to the first face of the comma list families that is installed (the generic families
// map to Windows faces); true when one is, else name is left as it was.
bool InstalledFontName(std::string families, std::string& name);
// Whether a child element takes the property at index i from its parent.
bool IsInheritedProperty(int i);

// The parser's stack of property sets, one per open element; entry 0 holds the document defaults.
// Fonts made from font values and the installed faces found for family lists; both depend only
// on the values and on the installed fonts, so the property stack keeps them for every document.
class TFontMemo;

class TPropStack : public TFreeList<TProperties> {
 public:
  TPropStack();
  ~TPropStack();
  TPropStack(const TPropStack&) = delete;
  TPropStack& operator=(const TPropStack&) = delete;
  TFontMemo& FontMemo() { return *FFontMemo; }
  TProperties* PropsAt(int index) const { return Items(index); }
  TProperties* TopProps() const { return Last(); }
  // A new set, as TProperties() makes it, owned by the caller until it is added to the stack. The
  // sets that RemoveProps took off are used again: an element's set is made and freed for every
  // element of a document.
  TProperties* NewProps();
  // Removes the entry and frees it (or keeps it for NewProps).
  void RemoveProps(int index);
  int PropStackTopIndex() const { return Count() - 1; }

 private:
  std::unique_ptr<TFontMemo> FFontMemo;
  std::vector<std::unique_ptr<TProperties>> FSpare;
};

// The one property stack of the process.
extern TPropStack ElementStack;

#include "engine/StyleSheet.h"
