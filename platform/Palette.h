// Logical palettes and the display palette: entries, nearest-colour look-up, the 20 static system
// colours (the stock DEFAULT_PALETTE), the screen's colour-depth class and the 256-entry palette
// that 8-bit screens get. Displays here are true colour; the 8-bit roads run when tests force them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Types.h"

// One palette entry: red, green, blue and the flags byte.
struct TPaletteEntry {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// A logical palette (version 0x300): at most 256 entries. Whoever made it frees it.
class TPalette {
 public:
  static constexpr int MaxEntries = 256;
  static constexpr uint16_t Version = 0x300;
  TPalette() = default;
  explicit TPalette(std::vector<TPaletteEntry> entries);

  int Count() const { return static_cast<int>(FEntries.size()); }
  const TPaletteEntry& operator[](int index) const { return FEntries[static_cast<size_t>(index)]; }
  const std::vector<TPaletteEntry>& Entries() const { return FEntries; }

 private:
  std::vector<TPaletteEntry> FEntries;
};
using HPALETTE = const TPalette*;

// A palette of the first count entries (cut to 256); nothing for a count of 0 or less.
std::unique_ptr<TPalette> CreatePalette(const TPaletteEntry* entries, int count);
// Copies up to count entries from start into out; answers how many were copied (0 for no palette
// or a start beyond its end).
int GetPaletteEntries(HPALETTE palette, int start, int count, TPaletteEntry* out);
// The index of the entry nearest to the colour (smallest squared distance of red, green and blue;
// the first such entry on a tie); -1 for no palette or an empty one. System colours are resolved
// and the palette-relative bit ignored.
int GetNearestPaletteIndex(HPALETTE palette, TColor color);

// The 20 static colours of a 256-colour screen: entries 0 to 9 and 246 to 255 of its system
// palette, in that order.
constexpr int StaticColorCount = 20;
const TPaletteEntry* StaticColors();
// The stock palette object: the 20 static colours.
constexpr int DEFAULT_PALETTE = 15;
HPALETTE GetStockPalette(int object = DEFAULT_PALETTE);

// The screen's system palette, as an 8-bit screen shows it: the static colours at 0 to 9 and 246 to
// 255, black between. Answers the number of entries copied (0 on a screen above 8 bits).
int GetSystemPaletteEntries(HDC dc, int start, int count, TPaletteEntry* out);

// Selecting and realising a palette change nothing on a true-colour display: colours are drawn as
// the RGB they name. They answer the previous palette and the number of entries mapped (0).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool forceBackground);
int RealizePalette(HDC dc);

// ---------------------------------------------------------------------------------------------
// The display

// The class of a screen of the given bits per pixel times colour planes: 4 (4 or fewer), 8 (5 to 8)
// or 24 (more than 8).
int ColorDepthClass(int bitsTimesPlanes);
// The class of this screen, measured on the screen's device context (ScreenColorBits).
int ScreenColorDepth();
// The display palette: 256 entries on a screen of class 8 (the system palette's static colours, a
// cube of six levels 55, 115, 165, 205, 235, 255 at 10 to 224, greys 135 to 250 at 225 to 245),
// nothing otherwise. Built when first asked for after the colour depth was set.
HPALETTE DefaultPalette();
// The display palette as laid out above, from the system palette of the device context.
std::unique_ptr<TPalette> BuildDefaultPalette(HDC dc);
// A copy of a palette (for a bitmap, which frees its own); nothing on a screen above 8 bits, for no
// palette or for one without entries.
std::unique_ptr<TPalette> DuplicatePalette(HPALETTE palette);
