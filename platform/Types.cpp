// Colour resolution and the integer arithmetic of layout: MulDiv, rounding and saturation.
#include "platform/Types.h"

#include <cmath>
#include <limits>

#include "platform/SysUtils.h"

namespace {
// The fixed system colours (RGB, 0x00BBGGRR) so that drawing does not depend on the desktop theme.
constexpr int32_t SystemColors[25] = {
    0xC8C8C8, 0x808000, 0xD1B499, 0xDBCDBF, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0x000000, 0xFFFFFF, 0x404040, 0xDFDFDF, 0x000000, 0xE1FFFF};
}  // namespace

int32_t GetSysColor(int index) {
  if (index < 0 || index >= 25) return 0;
  return SystemColors[index];
}

// System colours have the top bit set and so are negative; their low byte is the table index.
// clBtnFace, 0x8000000F, gives index 15 and so 0xC0C0C0. An index past the table yields 0, which
// is black.
int32_t ColorToRGB(TColor color) {
  if (color < 0) return GetSysColor(color & 0xFF);
  return color & 0xFFFFFF;
}

bool IntersectRect(TRect& dest, const TRect& a, const TRect& b) {
  // The overlap is built in a local first, so dest may be the same object as a or b. Spans 0..10
  // and 10..20 only touch: Left and Right both become 10, which counts as empty.
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) {
    dest = TRect{};
    return false;
  }
  dest = r;
  return true;
}

bool PtInRect(const TRect& r, TPoint p) {
  return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}

// Each edge is clamped on its own, so a rectangle pushed against the end of the range loses width
// or height instead of wrapping round.
void OffsetRect(TRect& r, int dx, int dy) {
  // Saturated: rectangles taken from document layout can lie near the ends of the range.
  r.Left = Saturate(static_cast<long long>(r.Left) + dx);
  r.Right = Saturate(static_cast<long long>(r.Right) + dx);
  r.Top = Saturate(static_cast<long long>(r.Top) + dy);
  r.Bottom = Saturate(static_cast<long long>(r.Bottom) + dy);
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = p / c;
  long long r = p % c;
  // Round halves away from zero: compare twice the remainder with the divisor.
  if (r != 0) {
    long long twice = 2 * (r < 0 ? -r : r);
    // Widened before negating, because -2147483648 has no positive 32-bit counterpart.
    long long den = c < 0 ? -static_cast<long long>(c) : c;
    // The direction comes from the signs of p and c, not from q, which can be 0. For -1 * 1 / 2, q
    // is 0 and r is -1; twice the remainder reaches 2, so the result is -1.
    if (twice >= den) q += ((p < 0) != (c < 0)) ? -1 : 1;
  }
  return Saturate(q);
}

int Round(double value) {
  // NaN fails both range tests below, and converting it or an out-of-range value to int is
  // undefined, so these cases leave before the cast. 2.5 becomes 2 and 3.5 becomes 4.
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(std::nearbyint(value));  // default rounding mode: halves to even
}

int Trunc(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------
// Colour names

namespace {
struct ColorName {
  const char* Name;
  TColor Color;
};
// Two names may share one value: clLtGray repeats clSilver and clDkGray repeats clGray.
constexpr ColorName ColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clLtGray", clSilver}, {"clDkGray", clGray}, {"clNone", clNone}, {"clDefault", clDefault},
    {"clScrollBar", clScrollBar}, {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk}};
}  // namespace

bool IdentToColor(const std::string& ident, TColor& color) {
  for (const ColorName& c : ColorNames)
    if (AnsiSameText(ident, c.Name)) {
      color = c.Color;
      return true;
    }
  return false;
}

bool TryStringToColor(const std::string& s, TColor& color) {
  if (IdentToColor(s, color)) return true;
  int value = 0;
  // Read into a local so that color keeps its value on failure. "$FF" gives 255, which is clRed,
  // and "$8000000F" fills all 32 bits and gives clBtnFace.
  if (!TryStrToInt(s, value)) return false;
  color = value;
  return true;
}
