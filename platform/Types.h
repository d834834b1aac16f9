// Basic value types of the platform layer: colours, points, rectangles and the integer arithmetic
// that document layout relies on. Plain C++ with no window system; everything above builds on it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>


// A colour in blue-green-red byte order (0x00BBGGRR). Values with the top bit set name system colours,
// resolved by ColorToRGB; bit 0x2000000 marks a palette-relative colour (plain RGB on true colour).
using TColor = int32_t;

constexpr TColor PaletteRelative = 0x2000000;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colours keep their classic symbolic values until they are used.
constexpr TColor SystemColorBase = static_cast<TColor>(0x80000000u);
constexpr TColor clScrollBar = SystemColorBase | 0;
constexpr TColor clBackground = SystemColorBase | 1;
constexpr TColor clActiveCaption = SystemColorBase | 2;
constexpr TColor clInactiveCaption = SystemColorBase | 3;
constexpr TColor clMenu = SystemColorBase | 4;
constexpr TColor clWindow = SystemColorBase | 5;
constexpr TColor clWindowFrame = SystemColorBase | 6;
constexpr TColor clMenuText = SystemColorBase | 7;
constexpr TColor clWindowText = SystemColorBase | 8;
constexpr TColor clCaptionText = SystemColorBase | 9;
constexpr TColor clActiveBorder = SystemColorBase | 10;
constexpr TColor clInactiveBorder = SystemColorBase | 11;
constexpr TColor clAppWorkSpace = SystemColorBase | 12;
constexpr TColor clHighlight = SystemColorBase | 13;
constexpr TColor clHighlightText = SystemColorBase | 14;
constexpr TColor clBtnFace = SystemColorBase | 15;
constexpr TColor clBtnShadow = SystemColorBase | 16;
constexpr TColor clGrayText = SystemColorBase | 17;
constexpr TColor clBtnText = SystemColorBase | 18;
constexpr TColor clInactiveCaptionText = SystemColorBase | 19;
constexpr TColor clBtnHighlight = SystemColorBase | 20;
constexpr TColor cl3DDkShadow = SystemColorBase | 21;
constexpr TColor cl3DLight = SystemColorBase | 22;
constexpr TColor clInfoText = SystemColorBase | 23;
constexpr TColor clInfoBk = SystemColorBase | 24;

// The RGB value (0x00BBGGRR) of a colour: system colours from the fixed system table, others masked
// to their low 24 bits.
int32_t ColorToRGB(TColor color);
// The RGB value of system colour index 0..24 (COLOR_WINDOW is 5, ...).
int32_t GetSysColor(int index);

inline constexpr uint8_t GetRValue(int32_t rgb) { return static_cast<uint8_t>(rgb & 0xFF); }
inline constexpr uint8_t GetGValue(int32_t rgb) { return static_cast<uint8_t>((rgb >> 8) & 0xFF); }
inline constexpr uint8_t GetBValue(int32_t rgb) { return static_cast<uint8_t>((rgb >> 16) & 0xFF); }
inline constexpr int32_t RGB(int r, int g, int b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// a - b, saturated to the 32-bit range.
inline constexpr int SaturatedDifference(int a, int b) {
  long long d = static_cast<long long>(a) - b;
  if (d > 2147483647LL) return 2147483647;
  if (d < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(d);
}

// A rectangle that covers Left..Right-1 by Top..Bottom-1, as GDI counts it.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  // Saturated, so that rectangles with edges far apart never overflow.
  int Width() const { return SaturatedDifference(Right, Left); }
  int Height() const { return SaturatedDifference(Bottom, Top); }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
inline TPoint Point(int x, int y) { return TPoint{x, y}; }
bool IntersectRect(TRect& dest, const TRect& a, const TRect& b);
bool PtInRect(const TRect& r, TPoint p);
void OffsetRect(TRect& r, int dx, int dy);

// a * b / c with a 64-bit product, rounded to the nearest integer with halves away from zero;
// -1 when c is 0. The result saturates to the 32-bit range.
int MulDiv(int a, int b, int c);
// Rounding of floating values to the nearest integer, halves to even, saturated to the 32-bit
// range (NaN gives 0).
int Round(double value);
// Truncation toward zero, saturated to the 32-bit range (NaN gives 0).
int Trunc(double value);
// Saturates a 64-bit value to the 32-bit range (inline: layout calls it for every sum).
inline int Saturate(long long value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Colour names as the settings and resources write them: "clRed", "clBtnFace", ... (ignoring
// case), or an integer (decimal, or "$" and hexadecimal). False, leaving color alone, otherwise.
bool IdentToColor(const std::string& ident, TColor& color);
bool TryStringToColor(const std::string& s, TColor& color);
