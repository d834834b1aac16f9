// Style values and their conversions: the property value type, the property indexes and markers,
// box arrays, keyword codes, and the module-level turning of CSS texts into pixels, points and colours.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/Types.h"

// The value of one style property: empty (never given), integer, float or text. Texts compare
// byte for byte, numbers by value. Element and rule sets hold and copy 42 of them at a time, so a
// value is sixteen bytes and copies without allocating: a text is held once, counted, by every
// value copied from it, and never changed. Values are made and copied by one thread at a time.
class PropValue {
 public:
  PropValue() noexcept : FData{} {}
  PropValue(int32_t value) noexcept : FKind(Kind::Integer) { FData.Integer = value; }
  PropValue(double value) noexcept : FKind(Kind::Float) { FData.Float = value; }
  PropValue(std::string value) : FKind(Kind::Text) { FData.Text = new TextNode{std::move(value), 1}; }
  PropValue(const char* value) : PropValue(std::string(value)) {}
  PropValue(const PropValue& other) noexcept : FData(other.FData), FKind(other.FKind) { Hold(); }
  // A moved-from value keeps its value.
  PropValue(PropValue&& other) noexcept : PropValue(static_cast<const PropValue&>(other)) {}
  PropValue& operator=(const PropValue& other) noexcept {
    const Data data = other.FData;  // other may be this value
    const Kind kind = other.FKind;
    other.Hold();
    DropText();
    FData = data;
    FKind = kind;
    return *this;
  }
  PropValue& operator=(PropValue&& other) noexcept { return *this = static_cast<const PropValue&>(other); }
  ~PropValue() { DropText(); }

  // Makes the value empty, or that integer, without the checks of an assignment.
  void Clear() noexcept {
    DropText();
    FKind = Kind::Empty;
  }
  void SetInteger(int32_t value) noexcept {
    DropText();
    FData.Integer = value;
    FKind = Kind::Integer;
  }

  bool IsEmpty() const { return FKind == Kind::Empty; }
  bool IsInteger() const { return FKind == Kind::Integer; }
  bool IsFloat() const { return FKind == Kind::Float; }
  bool IsText() const { return FKind == Kind::Text; }
  // Whether the value is that integer.
  bool IsInteger(int32_t value) const { return FKind == Kind::Integer && FData.Integer == value; }

  // The integer; a float rounded (halves to even, saturated); 0 for text and empty.
  int32_t AsInteger() const;
  // The float; an integer widened; 0 for text and empty.
  double AsFloat() const;
  // The text; empty for the other kinds.
  const std::string& Text() const;
  // The text, or an integer in decimal; empty for floats and empty values.
  std::string AsText() const;

  friend bool operator==(const PropValue& a, const PropValue& b) {
    if (a.FKind != b.FKind) return false;
    switch (a.FKind) {
      case Kind::Integer:
        return a.FData.Integer == b.FData.Integer;
      case Kind::Float:
        return a.FData.Float == b.FData.Float;
      case Kind::Text:
        return a.FData.Text == b.FData.Text || a.FData.Text->Text == b.FData.Text->Text;
      default:
        return true;
    }
  }
  // Equal values hash equally.
  size_t Hash() const {
    const size_t kind = static_cast<size_t>(FKind) * 0x9E3779B97F4A7C15ull;
    switch (FKind) {
      case Kind::Integer:
        return kind ^ std::hash<int32_t>{}(FData.Integer);
      case Kind::Float:
        return kind ^ std::hash<double>{}(FData.Float);
      case Kind::Text:
        return kind ^ std::hash<std::string>{}(FData.Text->Text);
      default:
        return kind;
    }
  }

 private:
  enum class Kind : uint8_t { Empty, Integer, Float, Text };
  struct TextNode {
    std::string Text;
    size_t Count;  // the values that hold it
  };
  union Data {
    int32_t Integer;
    double Float;
    TextNode* Text;  // held while FKind is Text
  };
  void Hold() const noexcept {
    if (FKind == Kind::Text) ++FData.Text->Count;
  }
  void DropText() noexcept {
    if (FKind == Kind::Text) {
      if (--FData.Text->Count == 0) delete FData.Text;
      FKind = Kind::Empty;
    }
  }
  Data FData;
  Kind FKind = Kind::Empty;
};

// The 42 style properties, in their fixed order.
enum class PropertyIndex : uint8_t {
  FontFamily,          // 0 "font-family"
  FontSize,            // 1 "font-size"
  FontStyle,           // 2 "font-style"
  FontWeight,          // 3 "font-weight"
  TextAlign,           // 4 "text-align"
  TextDecoration,      // 5 "text-decoration"
  BorderStyle,         // 6 "border-style"
  Color,               // 7 "color"
  BackgroundColor,     // 8 "background-color"
  BorderColor,         // 9 "border-color"
  MarginTop,           // 10
  MarginRight,         // 11
  MarginBottom,        // 12
  MarginLeft,          // 13
  PaddingTop,          // 14
  PaddingRight,        // 15
  PaddingBottom,       // 16
  PaddingLeft,         // 17
  BorderTopWidth,      // 18
  BorderRightWidth,    // 19
  BorderBottomWidth,   // 20
  BorderLeftWidth,     // 21
  BorderTopStyle,      // 22
  BorderRightStyle,    // 23
  BorderBottomStyle,   // 24
  BorderLeftStyle,     // 25
  Width,               // 26
  Height,              // 27
  Top,                 // 28
  Left,                // 29
  Visibility,          // 30
  LineHeight,          // 31
  BackgroundImage,     // 32
  BackgroundPosition,  // 33
  BackgroundRepeat,    // 34
  VerticalAlign,       // 35
  Position,            // 36
  ZIndex,              // 37
  ListStyleType,       // 38
  ListStyleImage,      // 39
  Float,               // 40
  Clear,               // 41
};
constexpr int PropertyCount = 42;

// The CSS name of a property ("font-family", ...).
const char* PropertyName(PropertyIndex index);

// One entry per property, indexed by PropertyIndex or by its number.
template <class T>
struct PropertyArray {
  std::array<T, PropertyCount> Items{};
  T& operator[](PropertyIndex i) { return Items[static_cast<size_t>(i)]; }
  const T& operator[](PropertyIndex i) const { return Items[static_cast<size_t>(i)]; }
  T& operator[](int i) { return Items.at(static_cast<size_t>(i)); }
  const T& operator[](int i) const { return Items.at(static_cast<size_t>(i)); }
};

// Integer markers held by box properties.
constexpr int32_t PropNotSet = -12345678;       // a box property that was not given
constexpr int32_t PropAuto = -12348765;         // a box value the layout works out ("auto")
constexpr int32_t PropAutoSpacing = -12348766;  // the built-in paragraph spacing
constexpr int AutoSpacingPixels = 14;           // what the paragraph spacing counts as
constexpr int BorderThinPixels = 2;
constexpr int BorderMediumPixels = 4;  // also the width of a border style given without a width
constexpr int BorderThickPixels = 6;
// z-index values are kept within this bound so that ten times one stays in 32 bits.
constexpr int32_t MaxZIndex = 214748364;

// Box arrays: properties background-color (8) to left (29), entry = property index - 8.
constexpr int BoxEntryCount = 22;
constexpr int BoxEntry(PropertyIndex i) { return static_cast<int>(i) - 8; }
// The entries of the box arrays by name.
inline constexpr int BgColorE = BoxEntry(PropertyIndex::BackgroundColor);
inline constexpr int BorderColorE = BoxEntry(PropertyIndex::BorderColor);
inline constexpr int MarginTopE = BoxEntry(PropertyIndex::MarginTop);
inline constexpr int MarginRightE = BoxEntry(PropertyIndex::MarginRight);
inline constexpr int MarginBottomE = BoxEntry(PropertyIndex::MarginBottom);
inline constexpr int MarginLeftE = BoxEntry(PropertyIndex::MarginLeft);
inline constexpr int PaddingTopE = BoxEntry(PropertyIndex::PaddingTop);
inline constexpr int PaddingRightE = BoxEntry(PropertyIndex::PaddingRight);
inline constexpr int PaddingBottomE = BoxEntry(PropertyIndex::PaddingBottom);
inline constexpr int PaddingLeftE = BoxEntry(PropertyIndex::PaddingLeft);
inline constexpr int BorderTopE = BoxEntry(PropertyIndex::BorderTopWidth);
inline constexpr int BorderRightE = BoxEntry(PropertyIndex::BorderRightWidth);
inline constexpr int BorderBottomE = BoxEntry(PropertyIndex::BorderBottomWidth);
inline constexpr int BorderLeftE = BoxEntry(PropertyIndex::BorderLeftWidth);
inline constexpr int WidthE = BoxEntry(PropertyIndex::Width);
inline constexpr int HeightE = BoxEntry(PropertyIndex::Height);
inline constexpr int TopE = BoxEntry(PropertyIndex::Top);
inline constexpr int LeftE = BoxEntry(PropertyIndex::Left);
using BoxProps = std::array<PropValue, BoxEntryCount>;
// The box values in pixels (colours as colours), indexed by BoxEntry as BoxProps is. The four
// border-style values only decide whether a side's border shows, which the border-width entries
// already say, so they take no room here and are never indexed.
struct BoxEdges {
  static constexpr int StylesE = BoxEntry(PropertyIndex::BorderTopStyle);
  static constexpr size_t Slot(int e) { return static_cast<size_t>(e < StylesE ? e : e - 4); }
  int32_t& operator[](int e) { return Items[Slot(e)]; }
  const int32_t& operator[](int e) const { return Items[Slot(e)]; }
  std::array<int32_t, BoxEntryCount - 4> Items{};
};

// A counted reference to one value that several objects share and none changes: the count sits
// beside the value, so the reference is one pointer. Empty when default-made.
template <class T>
class TSharedRef {
 public:
  TSharedRef() = default;
  TSharedRef(std::nullptr_t) {}
  // A reference to a new value made from the arguments.
  template <class... Args>
  static TSharedRef Make(Args&&... args) {
    TSharedRef ref;
    ref.FNode = new Node(std::forward<Args>(args)...);
    return ref;
  }
  TSharedRef(const TSharedRef& other) noexcept : FNode(other.FNode) {
    if (FNode != nullptr) FNode->Count.fetch_add(1, std::memory_order_relaxed);
  }
  TSharedRef(TSharedRef&& other) noexcept : FNode(other.FNode) { other.FNode = nullptr; }
  TSharedRef& operator=(TSharedRef other) noexcept {
    std::swap(FNode, other.FNode);
    return *this;
  }
  ~TSharedRef() {
    if (FNode != nullptr && FNode->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FNode;
  }

  T* get() const { return FNode != nullptr ? &FNode->Value : nullptr; }
  T& operator*() const { return FNode->Value; }
  T* operator->() const { return &FNode->Value; }
  explicit operator bool() const { return FNode != nullptr; }
  friend bool operator==(const TSharedRef& a, const TSharedRef& b) { return a.FNode == b.FNode; }

 private:
  struct Node {
    template <class... Args>
    explicit Node(Args&&... args) : Value(std::forward<Args>(args)...) {}
    T Value;
    std::atomic<int> Count{1};
  };
  Node* FNode = nullptr;
};

// One copy of each distinct value that a document's objects share: Intern answers the kept value
// equal to the one given (by Equal, with equal values hashing equally by Hash), keeping the given
// one when there is none. Shared values are never changed.
// Values are held through Ref: a std::shared_ptr<T> or a TSharedRef<T>.
template <class T, class Hash, class Equal = std::equal_to<T>, class Ref = std::shared_ptr<T>>
class TInternPool {
 public:
  Ref Intern(std::unique_ptr<T> value) {
    return InternWith(*value, [&] {
      if constexpr (std::is_same_v<Ref, std::shared_ptr<T>>)
        return Ref(std::move(value));
      else
        return Ref::Make(std::move(*value));
    });
  }
  // Makes a value from the key (a copy of it, or a T built from it) only when no value equal to
  // the key is kept.
  template <class Key>
  Ref Intern(const Key& key) {
    return InternWith(key, [&] {
      if constexpr (std::is_same_v<Ref, std::shared_ptr<T>>)
        return std::make_shared<T>(key);
      else
        return Ref::Make(key);
    });
  }
  // The kept value equal to the key, or the one make answers (equal to the key), kept from now
  // on. Hash and Equal take the key beside T: a key can stand for a value not yet made.
  template <class Key, class Make>
  Ref InternWith(const Key& key, Make make) {
    if (FLast && Equal{}(*FLast, key)) return FLast;
    if (FBefore && Equal{}(*FBefore, key)) return Answer(FBefore);
    const size_t hash = Hash{}(key);
    if (Ref kept = Find(hash, key)) return Answer(kept);
    Ref shared = make();
    FEntries.emplace(hash, shared);
    return Answer(shared);
  }
  void Clear() {
    FEntries.clear();
    FLast = nullptr;
    FBefore = nullptr;
  }

 private:
  template <class Key>
  Ref Find(size_t hash, const Key& value) const {
    auto [first, last] = FEntries.equal_range(hash);
    for (auto it = first; it != last; ++it)
      if (Equal{}(*it->second, value)) return it->second;
    return nullptr;
  }
  std::unordered_multimap<size_t, Ref> FEntries;
  // Answers value, which becomes the last answer; the one before it is kept too.
  Ref Answer(Ref value) {
    FBefore = std::move(FLast);
    return FLast = std::move(value);
  }
  // The two values answered last: neighbours often share one (or alternate between two, as a list
  // and its items do), so they are tried first.
  Ref FLast, FBefore;
};

// The box values of one box, shared with every box of the document that has the same values: a
// box holds them through a pointer, so that a long run of equal paragraphs, items or cells keeps
// one copy. The values never change once shared: a box that needs other values shares another set.
class TSharedBoxProps {
 public:
  TSharedBoxProps() = default;
  explicit TSharedBoxProps(TSharedRef<BoxProps> values) : FValues(std::move(values)) {}
  const PropValue& operator[](int entry) const { return (*FValues)[static_cast<size_t>(entry)]; }
  operator const BoxProps&() const { return *FValues; }
  const BoxProps& Values() const { return *FValues; }

 private:
  TSharedRef<BoxProps> FValues;
};

class TProperties;
// The box values of a property set, read where they are, as CopyBoxProps gives them: the pool
// finds a kept copy equal to them without making one.
struct TBoxValuesOf {
  const TProperties& Props;
};
struct BoxPropsHash {
  size_t operator()(const BoxProps& values) const;
  size_t operator()(const TBoxValuesOf& values) const;
};
struct BoxPropsEqual {
  bool operator()(const BoxProps& a, const BoxProps& b) const { return a == b; }
  bool operator()(const BoxProps& a, const TBoxValuesOf& b) const;
};
// A document's one copy of each distinct set of box values.
using TBoxPropsPool = TInternPool<BoxProps, BoxPropsHash, BoxPropsEqual, TSharedRef<BoxProps>>;
// Values shared through pool, or held alone without one.
TSharedBoxProps ShareBoxProps(TBoxPropsPool* pool, const BoxProps& values);
// The box values of props (CopyBoxProps), shared through pool, or held alone without one.
TSharedBoxProps ShareBoxProps(TBoxPropsPool* pool, const TProperties& props);

// Codes of the keyword accessors.
enum AlignmentKind : uint8_t {
  AlignNone,
  AlignTop,
  AlignMiddle,
  AlignBaseline,
  AlignBottom,
  AlignLeft,
  AlignRight
};
enum ClearKind : uint8_t { ClearNone, ClearLeft, ClearRight, ClearBoth };
enum PositionKind : uint8_t { PosStatic, PosAbsolute, PosRelative };
constexpr uint8_t VisibilityHidden = 1;
constexpr uint8_t VisibilityVisible = 2;
// The list-style-type names in the order ListStyleKind numbers them.
enum ListStyleTypeKind : uint8_t {
  ListBlank,
  ListCircle,
  ListDecimal,
  ListDisc,
  ListLowerAlpha,
  ListLowerRoman,
  ListNone,
  ListSquare,
  ListUpperAlpha,
  ListUpperRoman
};

// Placement of a background picture along one axis; a pair is horizontal first, vertical second.
enum PlacementKind : uint8_t {
  PlaceTop,
  PlaceCenter,
  PlaceBottom,
  PlaceLeft,
  PlaceRight,
  PlacePercent,
  PlaceLength
};
struct PlacementRec {
  PlacementKind Kind = PlaceLength;
  int32_t Value = 0;  // the percentage for PlacePercent, pixels for PlaceLength
  bool Tiled = true;
  friend bool operator==(const PlacementRec&, const PlacementRec&) = default;
};
using PlacementPair = std::array<PlacementRec, 2>;

// The document's default font size in points, set when the default style sheet is loaded.
extern double DefaultPointSize;

// The largest length, in pixels, that a document's style can give a box.
constexpr int MaxLayoutLength = 1000000;

// A length in pixels. Units in, cm, mm, pt, px, pc, em, ex and "%" (of percentBase); a bare number
// is pixels, or times percentBase when relative is set; any other unit gives def unchanged.
int LengthToPixels(const std::string& text, bool relative, int percentBase, int emSize, int exSize, int def);
// A font size in points (not rounded): units, "smaller"/"larger" of parentSize, the size keywords
// of DefaultPointSize; anything else gives DefaultPointSize.
double FontSizeToPoints(const std::string& text, double parentSize);

// Pixel entries 2 and 4 (top and bottom margins) of a block, with their automatic-spacing flags.
void VerticalMargins(const BoxProps& values, int percentBase, int emSize, int exSize, BoxEdges& pixels,
                     bool& topAuto, bool& bottomAuto);
// The other pixel entries of a block or cell; autoCount counts the automatic width and side margins.
void BoxEdgesInPixels(const BoxProps& values, int widthBase, int heightBase, int emSize, int exSize,
                      int& autoCount, BoxEdges& pixels);
// The two parts of BoxEdgesInPixels. The side part: side margins, width and height, the entries
// that layout rewrites once converted. The fixed part: the others (background and border colours,
// padding, borders, top and left), which depend on widthBase only when
// BoxFixedEdgesUseWidth, so a block can keep them over layouts at other widths. The side part
// comes by name, as a block keeps it.
struct BoxSideEdges {
  int32_t MarginRight = 0;
  int32_t MarginLeft = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};
void BoxSideEdgesInPixels(const BoxProps& values, int widthBase, int heightBase, int emSize, int exSize,
                          int& autoCount, BoxSideEdges& side);
void BoxFixedEdgesInPixels(const BoxProps& values, int widthBase, int emSize, int exSize, BoxEdges& pixels);
bool BoxFixedEdgesUseWidth(const BoxProps& values);
// Pixel entries 6 to 9 of a table cell: a percentage comes back negative, an unset padding as -1.
void PaddingInPixels(const BoxProps& values, int emSize, int exSize, BoxEdges& pixels);
// Pixel entries 2 to 5, 18 and 19 of an image or form control; unset values stay PropNotSet.
void FloatBoxInPixels(const BoxProps& values, int percentBase, int emSize, int exSize, BoxEdges& pixels);

// The address inside a text value "url(...)", without its quotes; empty when there is none.
void UrlFromValue(const PropValue& value, std::string& address);

// Reads a colour name, "#" notation or "rgb(...)"; true with the colour when the text is one.
// With hashRequired a bare word is never read as hexadecimal.
bool ParseColor(const std::string& text, bool hashRequired, TColor& color);
// The colour of the text after "rgb": "(r, g, b)" with numbers or percentages, clamped to 0..255.
bool ParseRgbColor(const std::string& text, TColor& color);

// The leading decimal number of a CSS value and the unit after it ("em" and "ex" start at their
// "e"); a text without digits reads as 0.
void SplitNumberAndUnit(const std::string& text, double& number, std::string& unit);
// A whole number with optional blanks around it and a sign, saturated to 32 bits.
bool ReadWholeNumber(const std::string& text, int32_t& value);
