// Conversions of style values: numbers and units into pixels and points, box arrays into pixel
// edges, keyword properties into codes, colour names and notations into colours.
#include "engine/StyleTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "engine/HtmlUtils.h"
#include "engine/StyleBase.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

// Turns style property values into the numbers that layout and drawing work with. Length texts run
// through ScanNumber and SplitNumberAndUnit into LengthToPixels or FontSizeToPoints, and the box
// functions send each text entry through the same length code while marker integers such as
// PropNotSet and PropAuto travel beside real lengths. CopyBoxProps fills a box array from a
// TProperties, and a matching hash and equality let ShareBoxProps search a pool straight from the
// properties. Two things are shared between calls: DefaultPointSize, which starts at 0 and scales
// the keyword font sizes, and the one-entry colour cache behind ParseColor.
double DefaultPointSize = 0;

// ---------------------------------------------------------------------------------------------
// Property values

int32_t PropValue::AsInteger() const {
  // FKind says which member of FData is live, so it is tested before each read. Text and empty
  // values give 0, which callers cannot tell from a stored 0 unless they check the kind first.
  if (FKind == Kind::Integer) return FData.Integer;
  if (FKind == Kind::Float) return Round(FData.Float);
  return 0;
}

double PropValue::AsFloat() const {
  if (FKind == Kind::Float) return FData.Float;
  if (FKind == Kind::Integer) return FData.Integer;
  return 0;
}

const std::string& PropValue::Text() const {
  // The result is a reference, so a value that is not text needs a string that outlives the call;
  // this static one serves them all.
  static const std::string empty;
  return FKind == Kind::Text ? FData.Text->Text : empty;
}

std::string PropValue::AsText() const {
  if (FKind == Kind::Text) return FData.Text->Text;
  if (FKind == Kind::Integer) return IntToStr(FData.Integer);
  return {};
}

namespace {
// The position in this table is the numeric value of PropertyIndex, so both must keep the same
// order. The run from "background-color" to "left" also has to match the box entry order, because
// BoxProperty turns one into the other by adding a constant.
constexpr const char* PropertyNames[PropertyCount] = {"font-family",
                                                      "font-size",
                                                      "font-style",
                                                      "font-weight",
                                                      "text-align",
                                                      "text-decoration",
                                                      "border-style",
                                                      "color",
                                                      "background-color",
                                                      "border-color",
                                                      "margin-top",
                                                      "margin-right",
                                                      "margin-bottom",
                                                      "margin-left",
                                                      "padding-top",
                                                      "padding-right",
                                                      "padding-bottom",
                                                      "padding-left",
                                                      "border-top-width",
                                                      "border-right-width",
                                                      "border-bottom-width",
                                                      "border-left-width",
                                                      "border-top-style",
                                                      "border-right-style",
                                                      "border-bottom-style",
                                                      "border-left-style",
                                                      "width",
                                                      "height",
                                                      "top",
                                                      "left",
                                                      "visibility",
                                                      "line-height",
                                                      "background-image",
                                                      "background-position",
                                                      "background-repeat",
                                                      "vertical-align",
                                                      "position",
                                                      "z-index",
                                                      "list-style-type",
                                                      "list-style-image",
                                                      "float",
                                                      "clear"};
}  // namespace

const char* PropertyName(PropertyIndex index) { return PropertyNames[static_cast<size_t>(index)]; }

// Searches the table from the front with an exact, case-sensitive comparison, so the caller must
// pass lower-case names. When nothing matches, index keeps its old value.
bool LookUpPropertyIndex(const std::string& name, PropertyIndex& index) {
  for (int i = 0; i < PropertyCount; ++i)
    if (name == PropertyNames[i]) {
      index = static_cast<PropertyIndex>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Numbers and units

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans the decimal form (blanks, sign, digits with an optional fraction, an optional exponent).
// Gives the length of the longest complete number at the start of s (0 when there is none) and
// the 1-based position of the first character that does not fit the form: one past the end when
// the text ends too early, 0 when the whole text fits.
size_t ScanNumber(std::string_view s, size_t& numberLength) {
  size_t n = s.size(), i = 0;
  numberLength = 0;
  while (i < n && s[i] == ' ') ++i;
  // A sign is accepted once and only before the digits; blanks are skipped before it but not after
  // it.
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false;
  while (i < n && IsDigit(s[i])) ++i, digits = true;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) ++i, digits = true;
  }
  // Without a digit before or after the point there is no number, so numberLength stays 0. For
  // "auto" the result is 1, and for "-" it is 2, one past the end.
  if (!digits) return i < n ? i + 1 : n + 1;
  // The length is fixed before the exponent is tried, so a failed exponent still leaves the plain
  // number usable. In "1em" the length stays 1 although the scan stops at position 3, on the "m".
  numberLength = i;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    if (j >= n) return n + 1;
    if (!IsDigit(s[j])) return j + 1;
    while (j < n && IsDigit(s[j])) ++j;
    // Only a complete exponent extends the number: "1e3" has length 3.
    i = numberLength = j;
  }
  return i < n ? i + 1 : 0;
}

// The value of the number at the start of s; 0 when it holds no digits.
double ReadNumber(std::string_view s) {
  size_t length;
  // The position result is of no use here; only the length decides how much text is converted.
  ScanNumber(s, length);
  if (length == 0) return 0;
  // The measured length includes the leading blanks, so they are taken off before the conversion.
  std::string_view t = s.substr(0, length);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  double v = 0;
  return TryStrToFloat(t, v) ? v : 0;
}
}  // namespace

// Cuts text at the first character that does not belong to the number. Keywords come out whole as
// the unit with number 0: "medium" stops at position 1, so nothing is cut from it. A text that is
// a number throughout gives an empty unit.
void SplitNumberAndUnit(const std::string& text, double& number, std::string& unit) {
  size_t length;
  size_t p = ScanNumber(text, length);
  size_t e = text.find('e');
  // For "1.5em" ScanNumber reads the "e" as an exponent and reports 5, the "m". The "e" is at
  // index 3, so p becomes 4 and the cut gives 1.5 and "em". A full match such as "1e3" has p == 0,
  // which this test cannot lower, so it stays 1000.
  if (e != std::string::npos && e + 1 < p) p = e + 1;  // the "e" of "em" and "ex" starts the unit
  if (p > 0) {
    // p is 1-based and may be one past the end, as for "-", so it is turned into an index and
    // bounded by the text size before the cuts.
    size_t at = std::min(p - 1, text.size());
    number = ReadNumber(std::string_view(text).substr(0, at));
    unit = text.substr(at);
  } else {
    number = ReadNumber(text);
    unit.clear();
  }
}

// Accepts blanks around an optional sign and digits, and nothing else: "12px" and "1.5" fail. On
// failure value is left as it was, which ZIndexOf and RgbPart rely on or handle by testing the
// result.
bool ReadWholeNumber(const std::string& text, int32_t& value) {
  std::string t = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i >= t.size()) return false;
  long long v = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i])) return false;
    // Adding digits stops once v reaches 2^40, far beyond 32 bits, so v cannot overflow however
    // long the text is. The loop still goes on, because a later character that is not a digit must
    // make the whole text fail.
    if (v < (1LL << 40)) v = v * 10 + (t[i] - '0');
  }
  value = Saturate(negative ? -v : v);
  return true;
}

// Converts a length by its unit: at 96 pixels per inch "12pt" gives 12 * 96 / 72 = 16, and "50%"
// of a percentBase of 400 gives 200. With relative set, a plain number is a factor of percentBase
// instead of a pixel count. Units are matched in lower case only, and keywords such as "auto"
// arrive as unknown units and give def. That value skips the clamp, so callers can pass a marker
// such as PropAuto.
int LengthToPixels(const std::string& text, bool relative, int percentBase, int emSize, int exSize, int def) {
  double v;
  std::string unit;
  SplitNumberAndUnit(text, v, unit);
  const double ppi = ScreenPixelsPerInch;
  double r;
  if (unit.empty())
    r = relative ? v * percentBase : v;
  else if (unit == "in")
    r = v * ppi;
  else if (unit == "cm")
    r = v * ppi / 2.54;
  else if (unit == "mm")
    r = v * ppi / 25.4;
  else if (unit == "pt")
    r = v * ppi / 72;
  else if (unit == "px")
    r = v;
  else if (unit == "pc")
    r = v * ppi / 6;
  else if (unit == "em")
    r = v * emSize;
  else if (unit == "ex")
    r = v * exSize;
  else if (unit == "%")
    r = v * percentBase / 100;
  else
    return def;
  // Lengths from documents are kept to what a page can use, so that layout sums of them cannot
  // overflow and no length can be mistaken for one of the style markers.
  return std::clamp(Round(r), -MaxLayoutLength, MaxLayoutLength);
}

// The counterpart of LengthToPixels for fonts, with points as the result. "1.5em" under a parent
// of 12 gives 18, "ex" counts as half an em, and "16px" at 96 pixels per inch gives 12. The size
// keywords scale DefaultPointSize, not the parent: with 10 they run from about 6.7 for "xx-small"
// to 30 for "xx-large". An unknown word gives DefaultPointSize itself.
double FontSizeToPoints(const std::string& text, double parentSize) {
  double v;
  std::string unit;
  SplitNumberAndUnit(text, v, unit);
  const double ppi = ScreenPixelsPerInch;
  const double d = DefaultPointSize;
  double r;
  if (unit.empty())
    r = v * 72 / ppi;  // a plain number is pixels
  else if (unit == "in")
    r = v * 72;
  else if (unit == "cm")
    r = v * 72 / 2.54;
  else if (unit == "mm")
    r = v * 72 / 25.4;
  else if (unit == "pt")
    r = v;
  else if (unit == "px")
    r = v * 72 / ppi;
  else if (unit == "pc")
    r = v * 12;
  else if (unit == "em")
    r = v * parentSize;
  else if (unit == "ex")
    r = v * parentSize / 2;
  else if (unit == "%")
    r = v * parentSize / 100;
  else if (unit == "smaller")
    r = 0.75 * parentSize;
  else if (unit == "larger")
    r = 1.25 * parentSize;
  else if (unit == "xx-small")
    r = d / 1.5;
  else if (unit == "x-small")
    r = d / 1.2;
  else if (unit == "small")
    r = d;
  else if (unit == "medium")
    r = d * 1.2;
  else if (unit == "large")
    r = d * 1.5;
  else if (unit == "x-large")
    r = d * 2;
  else if (unit == "xx-large")
    r = d * 3;
  else
    r = d;
  // Keep sizes finite so that later arithmetic on them stays defined.
  if (std::isnan(r)) return d;
  // An infinite size becomes the largest finite double with the same sign, while a size that is
  // not a number, such as infinity times a parent size of 0, falls back to the default above.
  if (std::isinf(r)) return r > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Box arrays

namespace {
// Positions in a box array. The names left out follow the first of their group in the order top,
// right, bottom, left, so padding takes 6 to 9, border widths 10 to 13 and border styles 14 to 17.
// A side's style therefore lies 4 after its width.
constexpr int BoxBackgroundColor = 0, BoxBorderColor = 1, BoxMarginTop = 2, BoxMarginRight = 3,
              BoxMarginBottom = 4, BoxMarginLeft = 5, BoxPaddingTop = 6, BoxBorderTopWidth = 10,
              BoxBorderTopStyle = 14, BoxWidth = 18, BoxHeight = 19, BoxTop = 20, BoxLeft = 21;

// Resolves one margin entry for VerticalMargins. The text "auto" is no readable length and gives
// 0, and so do empty and PropNotSet entries. The flag is set only for PropAutoSpacing, so the
// caller can tell a default spacing of AutoSpacingPixels from a margin the document asked for.
int MarginToPixels(const PropValue& v, int percentBase, int emSize, int exSize, bool& automatic) {
  // Cleared first so that every return path leaves the flag defined.
  automatic = false;
  if (v.IsText()) return LengthToPixels(v.Text(), false, percentBase, emSize, exSize, 0);
  if (v.IsInteger() || v.IsFloat()) {
    int i = v.AsInteger();
    if (i == PropNotSet) return 0;
    if (i == PropAutoSpacing) {
      automatic = true;
      return AutoSpacingPixels;
    }
    return i;
  }
  return 0;
}

// An integer (or float) entry: PropNotSet gives ifNotSet, others are taken as they are.
int IntegerEntry(const PropValue& v, int ifNotSet) {
  int i = v.AsInteger();
  return i == PropNotSet ? ifNotSet : i;
}

// The side's style entry of a value array says no border.
bool NoBorderStyle(const PropValue& style) {
  if (style.IsText()) return style.Text() == "none";
  if (style.IsEmpty()) return true;
  int i = style.AsInteger();
  return i == 0 || i == PropNotSet;
}
}  // namespace

// Writes only the top and bottom margins. BoxEdgesInPixels leaves these two entries alone, so a
// full set of edges needs both calls. Percentages here are taken of percentBase for both margins.
void VerticalMargins(const BoxProps& values, int percentBase, int emSize, int exSize, BoxEdges& pixels,
                     bool& topAuto, bool& bottomAuto) {
  pixels[BoxMarginTop] = MarginToPixels(values[BoxMarginTop], percentBase, emSize, exSize, topAuto);
  pixels[BoxMarginBottom] = MarginToPixels(values[BoxMarginBottom], percentBase, emSize, exSize, bottomAuto);
}

namespace {
// Length of a text entry in pixels against base.
int EntryLength(const PropValue& v, int base, int emSize, int exSize, int def) {
  // relative is false, so a plain number in a box entry means pixels.
  return LengthToPixels(v.Text(), false, base, emSize, exSize, def);
}
}  // namespace

// Resolves the edges that depend on the space around the box: side margins, width and height.
// autoCount tells how many of the two margins and the width were left open. With both margins
// "auto" and a width of "300px" it is 2; with an unset width as well it is 3.
void BoxSideEdgesInPixels(const BoxProps& values, int widthBase, int heightBase, int emSize, int exSize,
                          int& autoCount, BoxSideEdges& side) {
  autoCount = 0;
  for (int e : {BoxMarginRight, BoxMarginLeft}) {
    const PropValue& v = values[e];
    int32_t& margin = e == BoxMarginRight ? side.MarginRight : side.MarginLeft;
    if (v.IsText()) {
      if (v.Text() == "auto") {
        // The marker is stored instead of a length, because the margin cannot be known until the
        // free space is shared out.
        margin = PropAuto;
        ++autoCount;
      } else {
        margin = EntryLength(v, widthBase, emSize, exSize, 0);
      }
    } else if (v.IsEmpty()) {
      margin = 0;
    } else {
      margin = IntegerEntry(v, 0);
    }
  }
  {
    const PropValue& v = values[BoxWidth];
    // An unset width and a text that is no length both become PropAuto, so they are counted below
    // just like an explicit "auto".
    side.Width = v.IsText()    ? EntryLength(v, widthBase, emSize, exSize, PropAuto)
                 : v.IsEmpty() ? PropAuto
                               : IntegerEntry(v, PropAuto);
    if (side.Width == PropAuto) ++autoCount;
  }
  {
    const PropValue& v = values[BoxHeight];
    // Percentages of the height use heightBase, the only use of that base. An open height is 0
    // here, not PropAuto, and does not enter autoCount.
    side.Height = v.IsText() ? EntryLength(v, heightBase, emSize, exSize, 0) : v.IsEmpty() ? 0 : IntegerEntry(v, 0);
  }
}

// Resolves colours, padding, border widths and the top and left offsets. Margins, width, height
// and the border-style entries of pixels are not touched, so this can be called apart from
// BoxSideEdgesInPixels.
void BoxFixedEdgesInPixels(const BoxProps& values, int widthBase, int emSize, int exSize, BoxEdges& pixels) {
  auto length = [&](const PropValue& v, int base, int def) { return EntryLength(v, base, emSize, exSize, def); };
  for (int e : {BoxBackgroundColor, BoxBorderColor}) {
    const PropValue& v = values[e];
    // A colour has to be an integer already; no colour text is parsed here, and any other kind
    // means no colour.
    pixels[e] = v.IsInteger() ? v.AsInteger() : clNone;
  }
  for (int e = BoxPaddingTop; e < BoxPaddingTop + 4; ++e) {
    const PropValue& v = values[e];
    pixels[e] = v.IsText() ? length(v, widthBase, 0) : v.IsEmpty() ? 0 : IntegerEntry(v, 0);
  }
  for (int e = BoxBorderTopWidth; e < BoxBorderTopWidth + 4; ++e) {
    const PropValue& v = values[e];
    // The style is tested before the width, since a border without a visible style takes no room
    // whatever its width says: "5px" with style "none" gives 0.
    if (NoBorderStyle(values[e + 4])) {
      pixels[e] = 0;
    } else if (v.IsText()) {
      const std::string& t = v.Text();
      // The three keywords come first because LengthToPixels would not know them. Any other
      // unreadable text gets the medium width.
      pixels[e] = t == "thin"     ? BorderThinPixels
                  : t == "medium" ? BorderMediumPixels
                  : t == "thick"  ? BorderThickPixels
                                  : length(v, widthBase, BorderMediumPixels);
    } else if (!v.IsEmpty()) {
      pixels[e] = IntegerEntry(v, BorderMediumPixels);
    }  // an empty width under a visible style leaves the entry as it was
  }
  for (int e : {BoxTop, BoxLeft}) {
    const PropValue& v = values[e];
    // PropAuto keeps an offset that was not given apart from a real offset of 0. The percentage
    // base is the width for top as well as for left.
    pixels[e] = v.IsText() ? length(v, widthBase, PropAuto) : v.IsEmpty() ? PropAuto : IntegerEntry(v, PropAuto);
  }
}

// Tells whether the result of BoxFixedEdgesInPixels can change with widthBase. Plain and absolute
// lengths ignore the base, so without a "%" the same edges hold for every width.
bool BoxFixedEdgesUseWidth(const BoxProps& values) {
  auto percent = [&](int e) { return values[e].IsText() && values[e].Text().find('%') != std::string::npos; };
  // The range runs over padding, border widths and border styles, entries 6 to 17. Looking for "%"
  // anywhere in the text may say yes once too often, but never misses a percentage.
  for (int e = BoxPaddingTop; e < BoxBorderTopStyle + 4; ++e)
    if (percent(e)) return true;
  return percent(BoxTop) || percent(BoxLeft);
}

// Resolves the edges in two passes, and autoCount comes from the first alone. The top and bottom
// margins keep their old contents and are left to VerticalMargins.
void BoxEdgesInPixels(const BoxProps& values, int widthBase, int heightBase, int emSize, int exSize,
                      int& autoCount, BoxEdges& pixels) {
  BoxSideEdges side;
  BoxSideEdgesInPixels(values, widthBase, heightBase, emSize, exSize, autoCount, side);
  pixels[BoxMarginRight] = side.MarginRight;
  pixels[BoxMarginLeft] = side.MarginLeft;
  pixels[BoxWidth] = side.Width;
  pixels[BoxHeight] = side.Height;
  BoxFixedEdgesInPixels(values, widthBase, emSize, exSize, pixels);
}

void PaddingInPixels(const BoxProps& values, int emSize, int exSize, BoxEdges& pixels) {
  for (int e = BoxPaddingTop; e < BoxPaddingTop + 4; ++e) {
    const PropValue& v = values[e];
    // A base of -100 turns a percentage into its own number with the sign reversed: "10%" gives 10
    // * -100 / 100 = -10, while "10px" stays 10. The percentage can so be applied later, when the
    // real base is known. Entries that are not set give -1.
    pixels[e] = v.IsText()    ? LengthToPixels(v.Text(), false, -100, emSize, exSize, 0)
                : v.IsEmpty() ? -1
                              : IntegerEntry(v, -1);
  }
}

// Unlike the functions above, this one keeps unset entries visible as PropNotSet instead of
// turning them into 0 or PropAuto. Texts that are no length give 0 for a margin and PropAuto for
// width or height. Height percentages use the same percentBase as the others.
void FloatBoxInPixels(const BoxProps& values, int percentBase, int emSize, int exSize, BoxEdges& pixels) {
  for (int e = BoxMarginTop; e <= BoxMarginLeft; ++e) {
    const PropValue& v = values[e];
    pixels[e] = v.IsText()    ? LengthToPixels(v.Text(), false, percentBase, emSize, exSize, 0)
                : v.IsEmpty() ? PropNotSet
                              : v.AsInteger();
  }
  for (int e : {BoxWidth, BoxHeight}) {
    const PropValue& v = values[e];
    pixels[e] = v.IsText()    ? LengthToPixels(v.Text(), false, percentBase, emSize, exSize, PropAuto)
                : v.IsEmpty() ? PropNotSet
                              : v.AsInteger();
  }
}

namespace {
constexpr bool IsBorderStyleEntry(int e) { return e >= BoxBorderTopStyle && e < BoxBorderTopStyle + 4; }
// What a box array holds for a border style: whether one is given.
int32_t BorderStyleFlag(const PropValue& v) { return v.IsText() && v.Text() != "none" ? 1 : 0; }
// The property behind a box entry.
constexpr size_t BoxProperty(int e) { return static_cast<size_t>(e + static_cast<int>(PropertyIndex::BackgroundColor)); }
// The multiplication makes the result depend on the order, so equal values in swapped entries,
// such as a 5 on the left or on the right, normally hash differently.
constexpr size_t HashStep(size_t hash, size_t value) { return hash * 1000003u ^ value; }

// The hash of box values: the values outside the border styles, and the border-style flags.
template <class Entry>
size_t HashBoxValues(Entry entry, int32_t (*flag)(const PropValue&)) {
  size_t hash = 0;
  for (int e = 0; e < BoxBorderTopStyle; ++e) hash = HashStep(hash, entry(e).Hash());
  for (int e = BoxBorderTopStyle + 4; e < BoxEntryCount; ++e) hash = HashStep(hash, entry(e).Hash());
  size_t flags = 0;
  // Packs the four styles into four bits with the top side highest: borders at the top and left
  // give binary 1001, or 9. "solid" and "dotted" both count as 1, because the array does not keep
  // the difference.
  for (int e = BoxBorderTopStyle; e < BoxBorderTopStyle + 4; ++e) flags = flags << 1 | (flag(entry(e)) != 0);
  return HashStep(hash, flags);
}
}  // namespace

// An array already holds the styles as numbers, so the flag is just the integer.
size_t BoxPropsHash::operator()(const BoxProps& values) const {
  return HashBoxValues([&values](int e) -> const PropValue& { return values[static_cast<size_t>(e)]; },
                       [](const PropValue& v) { return v.AsInteger(); });
}

// Reads the properties in place and reduces the style texts with BorderStyleFlag, as CopyBoxProps
// does when it builds the array.
size_t BoxPropsHash::operator()(const TBoxValuesOf& values) const {
  const auto& props = values.Props.Props.Items;
  return HashBoxValues([&props](int e) -> const PropValue& { return props[BoxProperty(e)]; }, BorderStyleFlag);
}

// Compares an array with the properties it might stand for, without building a second array. It
// must accept exactly what CopyBoxProps would produce: the same value outside the border styles
// and an integer flag within them. A change in one of the two needs the same change in the other
// and in the hash.
bool BoxPropsEqual::operator()(const BoxProps& a, const TBoxValuesOf& b) const {
  const auto& props = b.Props.Props.Items;
  for (int e = 0; e < BoxBorderTopStyle; ++e)
    if (!(a[static_cast<size_t>(e)] == props[BoxProperty(e)])) return false;
  for (int e = BoxBorderTopStyle + 4; e < BoxEntryCount; ++e)
    if (!(a[static_cast<size_t>(e)] == props[BoxProperty(e)])) return false;
  for (int e = BoxBorderTopStyle; e < BoxBorderTopStyle + 4; ++e)
    if (!a[static_cast<size_t>(e)].IsInteger(BorderStyleFlag(props[BoxProperty(e)]))) return false;
  return true;
}

// Without a pool each call makes its own array; with one, equal values can share it. Because of
// that sharing, an array obtained here should be treated as read-only.
TSharedBoxProps ShareBoxProps(TBoxPropsPool* pool, const BoxProps& values) {
  return TSharedBoxProps(pool != nullptr ? pool->Intern(values) : TSharedRef<BoxProps>::Make(values));
}

TSharedBoxProps ShareBoxProps(TBoxPropsPool* pool, const TProperties& props) {
  // The array is built inside this function object, so the pool can search with the properties
  // themselves as the key and leave the copying to the case where a new entry is needed. It holds
  // props by reference and is used only during this call.
  auto make = [&props] {
    BoxProps values;
    props.CopyBoxProps(values);
    return TSharedRef<BoxProps>::Make(std::move(values));
  };
  return TSharedBoxProps(pool != nullptr ? pool->InternWith(TBoxValuesOf{props}, make) : make());
}

// Copies the run of box properties into an array and reduces each border style to 1 or 0. Boxes
// that differ only in the kind of visible border therefore end up with equal arrays and can be
// shared.
void TProperties::CopyBoxProps(BoxProps& values) const {
  for (int e = 0; e < BoxEntryCount; ++e) {
    const PropValue& v = Props.Items[BoxProperty(e)];
    if (IsBorderStyleEntry(e))
      values[e] = PropValue(BorderStyleFlag(v));
    else
      values[e] = v;
  }
}

// ---------------------------------------------------------------------------------------------
// Keyword accessors, addresses, background placement, line height

namespace {
// Index of text in a table of keywords, or -1.
template <size_t N>
int KeywordIndex(const PropValue& v, const char* const (&words)[N]) {
  // Only text can match, and the comparison is exact, so numbers, empty values and unknown words
  // all give -1.
  if (!v.IsText()) return -1;
  for (size_t i = 0; i < N; ++i)
    if (v.Text() == words[i]) return static_cast<int>(i);
  return -1;
}
}  // namespace

// The words and kinds tables run in parallel, so an entry added to one needs its partner in the
// other. "top" and "text-top" give the same alignment. False means no usable keyword, and kind
// then keeps the caller's value.
bool TProperties::VerticalAlignOf(AlignmentKind& kind) const {
  static const char* const words[] = {"top", "text-top", "middle", "baseline", "bottom"};
  static const AlignmentKind kinds[] = {AlignTop, AlignTop, AlignMiddle, AlignBaseline, AlignBottom};
  int i = KeywordIndex(Props[PropertyIndex::VerticalAlign], words);
  if (i < 0) return false;
  kind = kinds[i];
  return true;
}

bool TProperties::FloatOf(AlignmentKind& kind) const {
  static const char* const words[] = {"left", "right", "none"};
  static const AlignmentKind kinds[] = {AlignLeft, AlignRight, AlignNone};
  int i = KeywordIndex(Props[PropertyIndex::Float], words);
  // An explicit "none" is a match and returns true with AlignNone; only a missing or unknown value
  // returns false.
  if (i < 0) return false;
  kind = kinds[i];
  return true;
}

bool TProperties::ClearOf(ClearKind& kind) const {
  static const char* const words[] = {"left", "right", "both", "none"};
  static const ClearKind kinds[] = {ClearLeft, ClearRight, ClearBoth, ClearNone};
  int i = KeywordIndex(Props[PropertyIndex::Clear], words);
  if (i < 0) return false;
  kind = kinds[i];
  return true;
}

PositionKind TProperties::PositionOf() const {
  static const char* const words[] = {"absolute", "relative"};
  static const PositionKind kinds[] = {PosAbsolute, PosRelative};
  int i = KeywordIndex(Props[PropertyIndex::Position], words);
  // Has no failure result: an unset property and every word other than these two count as static.
  return i < 0 ? PosStatic : kinds[i];
}

uint8_t TProperties::VisibilityOf() const {
  const PropValue& v = Props[PropertyIndex::Visibility];
  // Visibility is expected as an integer code, not as a word; anything but the hidden code is
  // visible.
  return v.IsInteger() && v.AsInteger() == VisibilityHidden ? VisibilityHidden : VisibilityVisible;
}

int32_t TProperties::ZIndexOf() const {
  // A text that is no whole number ("auto") counts as 0; values are bounded so that a block's
  // stacking key (ten times the z-index) cannot overflow.
  const PropValue& v = Props[PropertyIndex::ZIndex];
  int32_t z = 0;
  if (v.IsInteger() || v.IsFloat())
    z = v.AsInteger();
  else if (v.IsText() && !ReadWholeNumber(v.Text(), z))
    z = 0;
  return std::clamp(z, -MaxZIndex, MaxZIndex);
}

uint8_t TProperties::ListStyleKind() const {
  // The index in this list is returned as the code, so the order must follow the list-style
  // constants. New words cannot be slotted in alphabetically without changing those constants too.
  static const char* const words[] = {"blank",       "circle", "decimal", "disc",        "lower-alpha",
                                      "lower-roman", "none",   "square",  "upper-alpha", "upper-roman"};
  int i = KeywordIndex(Props[PropertyIndex::ListStyleType], words);
  return i < 0 ? static_cast<uint8_t>(ListBlank) : static_cast<uint8_t>(i);
}

// Takes the address out of a url(...) text. For url("a.png") the first four characters go, the
// text is cut at the first ")", and the quotes at both ends are removed, leaving a.png. address is
// empty when the value holds no url( form.
void UrlFromValue(const PropValue& value, std::string& address) {
  address.clear();
  if (!value.IsText() || value.Text().find("url(") == std::string::npos) return;
  const std::string& t = value.Text();
  // Cuts a fixed four characters, so the text has to begin with "url(".
  std::string s = t.size() > 4 ? t.substr(4) : std::string();
  size_t close = s.find(')');
  if (close != std::string::npos) s.erase(close);
  // Only the opening quote is looked at; the last character is dropped along with it. The length
  // test makes sure something remains between the two.
  if (s.size() > 2 && (s[0] == '"' || s[0] == '\'')) s = s.substr(1, s.size() - 2);
  address = s;
}

void TProperties::ListImageUrl(std::string& address) const {
  UrlFromValue(Props[PropertyIndex::ListStyleImage], address);
}

bool TProperties::BackgroundImageUrl(std::string& address) const {
  const PropValue& v = Props[PropertyIndex::BackgroundImage];
  address.clear();
  if (!v.IsText()) return false;
  // "none" is a valid answer: it returns true with an empty address, so the caller can tell "no
  // image wanted" from "nothing usable given", which returns false.
  if (v.Text() == "none") return true;
  UrlFromValue(v, address);
  return !address.empty();
}

// Works out where a background image starts and whether it repeats, for each axis. The words of
// background-position may come in either order, so the loop tracks the axis the next word belongs
// to. "top right" and "right top" give the same placement.
void TProperties::BackgroundPlacement(int emSize, int exSize, PlacementPair& placement) const {
  constexpr int H = 0, V = 1;
  // Both records are reset first, so nothing from an earlier use of placement survives when the
  // property is missing.
  placement[H] = PlacementRec{};
  placement[V] = PlacementRec{};
  const PropValue& pos = Props[PropertyIndex::BackgroundPosition];
  if (pos.IsText()) {
    std::string text = Trim(pos.Text());
    std::string words[2];
    int count = 1;
    size_t blank = text.find(' ');
    if (blank == std::string::npos) {
      words[0] = text;
    } else {
      words[0] = text.substr(0, blank);
      words[1] = Trim(text.substr(blank + 1)).substr(0, 255);
      count = 2;
    }
    int axis = H;
    for (int w = 0; w < count; ++w) {
      const std::string& word = words[w];
      bool keepHorizontal = false;
      if (word == "center") {
        placement[axis].Kind = PlaceCenter;
      } else if (word == "left" || word == "right") {
        // A horizontal word in second place shows that the first word was meant for the vertical
        // axis. In "center left" the first word set H to center; that is moved to V before H
        // becomes left. The same move carries a length or percentage, with its value.
        if (axis == V) {
          placement[V].Kind = placement[H].Kind;
          placement[V].Value = placement[H].Value;
        }
        placement[H].Kind = word == "left" ? PlaceLeft : PlaceRight;
      } else if (word == "top" || word == "bottom") {
        placement[V].Kind = word == "top" ? PlaceTop : PlaceBottom;
        // A vertical word in first place does not use up the horizontal axis, so in "top right"
        // the second word still lands on H.
        keepHorizontal = axis == H;
      } else {
        placement[axis].Kind = word.find('%') != std::string::npos ? PlacePercent : PlaceLength;
        // With a base of 100 a percentage yields its own number, so "30%" stores 30 with
        // PlacePercent and "20px" stores 20 with PlaceLength. Kind says how Value is to be read.
        placement[axis].Value = LengthToPixels(word, false, 100, emSize, exSize, 0);
      }
      if (!keepHorizontal) axis = V;
    }
    // With one word the other axis is centered: "left" means left and vertically centered, "top"
    // means top and horizontally centered.
    if (count == 1) {
      if (words[0] == "top" || words[0] == "bottom")
        placement[H].Kind = PlaceCenter;
      else
        placement[V].Kind = PlaceCenter;
    }
  }
  // Tiling is on by default in both directions, and the repeat words only switch it off.
  // "repeat-x" keeps the horizontal tiling and so clears the vertical flag.
  placement[H].Tiled = placement[V].Tiled = true;
  const PropValue& repeat = Props[PropertyIndex::BackgroundRepeat];
  if (repeat.IsText()) {
    if (repeat.Text() == "no-repeat")
      placement[H].Tiled = placement[V].Tiled = false;
    else if (repeat.Text() == "repeat-x")
      placement[V].Tiled = false;
    else if (repeat.Text() == "repeat-y")
      placement[H].Tiled = false;
  }
}

// A bare number is a factor of fontHeight, so "1.5" with a height of 20 gives 30. Anything with a
// unit goes through LengthToPixels, where percentages and "em" refer to EmSize instead. A missing
// value and a word such as "normal" both give 0.
int TProperties::LineHeightPixels(int fontHeight) const {
  const PropValue& v = Props[PropertyIndex::LineHeight];
  if (!v.IsText()) return 0;
  size_t length;
  // A factor of the font height is kept to what a page can use, as every length is.
  if (ScanNumber(v.Text(), length) == 0 && length > 0)
    return std::clamp(Round(static_cast<double>(fontHeight) * ReadNumber(v.Text())), -MaxLayoutLength,
                      MaxLayoutLength);
  return LengthToPixels(v.Text(), true, EmSize, EmSize, ExSize, 0);
}

// ---------------------------------------------------------------------------------------------
// Colours

namespace {
// A table colour written as RRGGBB, stored blue-green-red.
constexpr TColor Rgb(uint32_t rrggbb) {
  // Swaps the outer bytes and leaves green in place: 0xFFA500 becomes 0x00A5FF.
  return static_cast<TColor>(((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16));
}

// One table row. Names are in lower case, because ParseColor lowers its text before the search.
struct ColorName {
  const char* Name;
  TColor Value;
};

// The 141 colour names; values without the palette-relative bit.
constexpr ColorName ColorNames[] = {
    {"transparent", clNone},
    {"black", Rgb(0x000000)},
    {"maroon", Rgb(0x800000)},
    {"green", Rgb(0x008000)},
    {"olive", Rgb(0x808000)},
    {"navy", Rgb(0x000080)},
    {"purple", Rgb(0x800080)},
    {"teal", Rgb(0x008080)},
    {"gray", Rgb(0x808080)},
    {"silver", Rgb(0xC0C0C0)},
    {"red", Rgb(0xFF0000)},
    {"lime", Rgb(0x00FF00)},
    {"yellow", Rgb(0xFFFF00)},
    {"blue", Rgb(0x0000FF)},
    {"fuchsia", Rgb(0xFF00FF)},
    {"aqua", Rgb(0x00FFFF)},
    {"white", Rgb(0xFFFFFF)},
    {"aliceblue", Rgb(0xF0F8FF)},
    {"antiquewhite", Rgb(0xFAEBD7)},
    {"aquamarine", Rgb(0x7FFFD4)},
    {"azure", Rgb(0xF0FFFF)},
    {"beige", Rgb(0xF5F5DC)},
    {"bisque", Rgb(0xFFE4C4)},
    {"blanchedalmond", Rgb(0xFFEBCD)},
    {"blueviolet", Rgb(0x8A2BE2)},
    {"brown", Rgb(0xA52A2A)},
    {"burlywood", Rgb(0xDEB887)},
    {"cadetblue", Rgb(0x5F9EA0)},
    {"chartreuse", Rgb(0x7FFF00)},
    {"chocolate", Rgb(0xD2691E)},
    {"coral", Rgb(0xFF7F50)},
    {"cornflowerblue", Rgb(0x6495ED)},
    {"cornsilk", Rgb(0xFFF8DC)},
    {"crimson", Rgb(0xDC143C)},
    {"cyan", Rgb(0x00FFFF)},
    {"darkblue", Rgb(0x00008B)},
    {"darkcyan", Rgb(0x008B8B)},
    {"darkgoldenrod", Rgb(0xB8860B)},
    {"darkgray", Rgb(0xA9A9A9)},
    {"darkgreen", Rgb(0x006400)},
    {"darkkhaki", Rgb(0xBDB76B)},
    {"darkmagenta", Rgb(0x8B008B)},
    {"darkolivegreen", Rgb(0x556B2F)},
    {"darkorange", Rgb(0xFF8C00)},
    {"darkorchid", Rgb(0x9932CC)},
    {"darkred", Rgb(0x8B0000)},
    {"darksalmon", Rgb(0xE9967A)},
    {"darkseagreen", Rgb(0x8FBC8F)},
    {"darkslateblue", Rgb(0x483D8B)},
    {"darkslategray", Rgb(0x2F4F4F)},
    {"darkturquoise", Rgb(0x00CED1)},
    {"darkviolet", Rgb(0x9400D3)},
    {"deeppink", Rgb(0xFF1493)},
    {"deepskyblue", Rgb(0x00BFFF)},
    {"dimgray", Rgb(0x696969)},
    {"dodgerblue", Rgb(0x1E90FF)},
    {"firebrick", Rgb(0xB22222)},
    {"floralwhite", Rgb(0xFFFAF0)},
    {"forestgreen", Rgb(0x228B22)},
    {"gainsboro", Rgb(0xDCDCDC)},
    {"ghostwhite", Rgb(0xF8F8FF)},
    {"gold", Rgb(0xFFD700)},
    {"goldenrod", Rgb(0xDAA520)},
    {"greenyellow", Rgb(0xADFF2F)},
    {"honeydew", Rgb(0xF0FFF0)},
    {"hotpink", Rgb(0xFF69B4)},
    {"indianred", Rgb(0xCD5C5C)},
    {"indigo", Rgb(0x4B0082)},
    {"ivory", Rgb(0xFFFFF0)},
    {"khaki", Rgb(0xF0E68C)},
    {"lavender", Rgb(0xE6E6FA)},
    {"lavenderblush", Rgb(0xFFF0F5)},
    {"lawngreen", Rgb(0x7CFC00)},
    {"lemonchiffon", Rgb(0xFFFACD)},
    {"lightblue", Rgb(0xADD8E6)},
    {"lightcoral", Rgb(0xF08080)},
    {"lightcyan", Rgb(0xE0FFFF)},
    {"lightgoldenrodyellow", Rgb(0xFAFAD2)},
    {"lightgreen", Rgb(0x90EE90)},
    {"lightgrey", Rgb(0xD3D3D3)},
    {"lightpink", Rgb(0xFFB6C1)},
    {"lightsalmon", Rgb(0xFFA07A)},
    {"lightseagreen", Rgb(0x20B2AA)},
    {"lightskyblue", Rgb(0x87CEFA)},
    {"lightslategray", Rgb(0x778899)},
    {"lightsteelblue", Rgb(0xB0C4DE)},
    {"lightyellow", Rgb(0xFFFFE0)},
    {"limegreen", Rgb(0x32CD32)},
    {"linen", Rgb(0xFAF0E6)},
    {"magenta", Rgb(0xFF00FF)},
    {"mediumaquamarine", Rgb(0x66CDAA)},
    {"mediumblue", Rgb(0x0000CD)},
    {"mediumorchid", Rgb(0xBA55D3)},
    {"mediumpurple", Rgb(0x9370DB)},
    {"mediumseagreen", Rgb(0x3CB371)},
    {"mediumslateblue", Rgb(0x7B68EE)},
    {"mediumspringgreen", Rgb(0x00FA9A)},
    {"mediumturquoise", Rgb(0x48D1CC)},
    {"mediumvioletred", Rgb(0xC71585)},
    {"midnightblue", Rgb(0x191970)},
    {"mintcream", Rgb(0xF5FFFA)},
    {"mistyrose", Rgb(0xFFE4E1)},
    {"moccasin", Rgb(0xFFE4B5)},
    {"navajowhite", Rgb(0xFFDEAD)},
    {"oldlace", Rgb(0xFDF5E6)},
    {"olivedrab", Rgb(0x6B8E23)},
    {"orange", Rgb(0xFFA500)},
    {"orangered", Rgb(0xFF4500)},
    {"orchid", Rgb(0xDA70D6)},
    {"palegoldenrod", Rgb(0xEEE8AA)},
    {"palegreen", Rgb(0x98FB98)},
    {"paleturquoise", Rgb(0xAFEEEE)},
    {"palevioletred", Rgb(0xDB7093)},
    {"papayawhip", Rgb(0xFFEFD5)},
    {"peachpuff", Rgb(0xFFDAB9)},
    {"peru", Rgb(0xCD853F)},
    {"pink", Rgb(0xFFC0CB)},
    {"plum", Rgb(0xDDA0DD)},
    {"powderblue", Rgb(0xB0E0E6)},
    {"rosybrown", Rgb(0xBC8F8F)},
    {"royalblue", Rgb(0x4169E1)},
    {"saddlebrown", Rgb(0x8B4513)},
    {"salmon", Rgb(0xFA8072)},
    {"sandybrown", Rgb(0xF4A460)},
    {"seagreen", Rgb(0x2E8B57)},
    {"seashell", Rgb(0xFFF5EE)},
    {"sienna", Rgb(0xA0522D)},
    {"skyblue", Rgb(0x87CEEB)},
    {"slateblue", Rgb(0x6A5ACD)},
    {"slategray", Rgb(0x708090)},
    {"snow", Rgb(0xFFFAFA)},
    {"springgreen", Rgb(0x00FF7F)},
    {"steelblue", Rgb(0x4682B4)},
    {"tan", Rgb(0xD2B48C)},
    {"thistle", Rgb(0xD8BFD8)},
    {"tomato", Rgb(0xFF6347)},
    {"turquoise", Rgb(0x40E0D0)},
    {"violet", Rgb(0xEE82EE)},
    {"wheat", Rgb(0xF5DEB3)},
    {"whitesmoke", Rgb(0xF5F5F5)},
    {"yellowgreen", Rgb(0x9ACD32)},
};
// Makes the build fail if a row is lost or added without a deliberate change of the count.
static_assert(std::size(ColorNames) == 141);

// The last text that ParseColor read successfully, and its colour.
bool ColorCacheFilled = false;
// The key is the trimmed, lower-case text, so " Red" and "red" hit the same entry. The three
// variables belong together and are not locked, so calls of ParseColor must not overlap on several
// threads.
std::string LastColorText;
TColor LastColorValue = 0;

// A linear search with an exact comparison. color is written only on a match.
bool FindColorName(const std::string& name, TColor& color) {
  for (const ColorName& c : ColorNames)
    if (name == c.Name) {
      color = c.Value;
      return true;
    }
  return false;
}

// Expects lower-case digits without "#"; ParseColor has prepared both. An empty text or any other
// character fails, and color is then left alone.
bool ReadHexColor(const std::string& digits, TColor& color) {
  if (digits.empty()) return false;
  uint64_t n = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    n = n * 16 + static_cast<unsigned>(d);
    // The test runs after every digit, so n never exceeds 32 bits before the next multiplication
    // and cannot wrap in 64 bits.
    if (n > 0xFFFFFFFFull) return false;  // more than 32 bits
  }
  // Only the low 24 bits count: "12345678" is read as 345678.
  uint32_t rgb = static_cast<uint32_t>(n) & 0xFFFFFF;
  // Colours read from digits carry the PaletteRelative bit and table colours do not, so "#ff0000"
  // and "red" give different TColor values for the same red.
  color = Rgb(rgb) | PaletteRelative;
  return true;
}

// A colour channel: a percentage of 255 or a whole number, 0 when it does not read, clamped.
int RgbPart(std::string part) {
  size_t pc = part.find('%');
  double v = 0;
  if (pc != std::string::npos) {
    part.erase(pc, 1);
    double p;
    if (TryReadNumber(part, p)) v = Round(p * 2.55);
  } else {
    int32_t w;
    if (ReadWholeNumber(part, w)) v = w;
  }
  return static_cast<int>(std::clamp(v, 0.0, 255.0));
}
}  // namespace

// Reads the part in parentheses; ParseColor passes what follows "rgb". Only a missing parenthesis
// makes it fail, since RgbPart always delivers a channel.
bool ParseRgbColor(const std::string& text, TColor& color) {
  size_t open = text.find('('), close = text.find(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  std::string inner = close > open ? TrimBlanks(text.substr(open + 1, close - open - 1)) : std::string();
  std::string parts[3];
  // Two rounds cut off the parts before the first two commas, and what remains is the third part.
  for (int i = 0; i < 2; ++i) {
    size_t comma = inner.find(',');
    if (comma != std::string::npos) {
      parts[i] = inner.substr(0, comma);
      inner.erase(0, comma + 1);
    }
  }
  parts[2] = inner;
  int r = RgbPart(TrimBlanks(parts[0])), g = RgbPart(TrimBlanks(parts[1])), b = RgbPart(TrimBlanks(parts[2]));
  // Red goes into the lowest byte, as in Rgb. "(255, 128, 0)" gives 255 + 128 * 256 = 33023 plus
  // PaletteRelative. RgbPart keeps each channel within 0 to 255, so no channel can carry into the
  // next.
  color = r + g * 256 + b * 65536 + PaletteRelative;
  return true;
}

// Tries a colour name first, then the rgb form, then hexadecimal digits. With hashRequired set,
// digits need a "#", while names and the rgb form are still accepted. On failure neither color nor
// the cache changes.
bool ParseColor(const std::string& rawText, bool hashRequired, TColor& color) {
  std::string text = AnsiLowerCase(TrimBlanks(rawText));
  auto noHashWord = [&] { return text.find('#') == std::string::npos && text.find("rgb") == std::string::npos; };
  TColor value;
  if (ColorCacheFilled && text == LastColorText) {
    // The cache must not change the result: a bare hexadecimal word stays no colour when a "#" is
    // required.
    if (hashRequired && noHashWord() && !FindColorName(text, value)) return false;
    color = LastColorValue;
    return true;
  }
  bool ok = false;
  if (!text.empty() && text[0] != '#' && text.find("rgb(") == std::string::npos && FindColorName(text, value)) {
    ok = true;
  } else if (size_t rgb = text.find("rgb"); rgb != std::string::npos) {
    ok = ParseRgbColor(text.substr(rgb + 3), value);
  } else {
    std::string digits = text;
    // The search runs from the end, so whatever stands before the last "#" is ignored.
    size_t hash = digits.rfind('#');
    if (hash != std::string::npos)
      digits.erase(0, hash + 1);
    else if (hashRequired)
      return false;
    digits = TrimBlanks(digits);
    // The short form doubles each digit: "f80" becomes "ff8800".
    if (!digits.empty() && digits.size() <= 3) {
      std::string doubled;
      for (char c : digits) doubled += std::string(2, c);
      digits = doubled;
    }
    ok = ReadHexColor(digits, value);
  }
  if (!ok) return false;
  // Only successful texts are stored, so a failed text is parsed again each time and the last good
  // colour stays cached.
  ColorCacheFilled = true;
  LastColorText = text;
  LastColorValue = value;
  color = value;
  return true;
}
