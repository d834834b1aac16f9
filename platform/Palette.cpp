// Logical palettes as plain entry vectors, the emulated system palette of an 8-bit screen and the
// display palette built from it. Nothing here touches the window system.
#include "platform/Palette.h"

#include <algorithm>

namespace {

// Keeps palettes as entry lists and works out the one an 8-bit screen would use.
// GetSystemPaletteEntries puts these 20 colours at the two ends of a 256-entry range that is black
// between; BuildDefaultPalette starts from that and fills the middle with a colour cube and greys.
// DefaultPalette hands out the shared result only while the screen is of class 8. The order here
// matters, since the table is split into its first and last ten by position.
constexpr TPaletteEntry Static20[StaticColorCount] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

constexpr uint8_t CubeLevels[6] = {55, 115, 165, 205, 235, 255};

}  // namespace

TPalette::TPalette(std::vector<TPaletteEntry> entries) : FEntries(std::move(entries)) {
  if (FEntries.size() > static_cast<size_t>(MaxEntries)) FEntries.resize(MaxEntries);
}

std::unique_ptr<TPalette> CreatePalette(const TPaletteEntry* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  // Cut before the vector is built, so no more than 256 entries are read from the caller's array.
  count = std::min(count, TPalette::MaxEntries);
  return std::make_unique<TPalette>(std::vector<TPaletteEntry>(entries, entries + count));
}

int GetPaletteEntries(HPALETTE palette, int start, int count, TPaletteEntry* out) {
  if (!palette || !out || start < 0 || count <= 0 || start >= palette->Count()) return 0;
  // With 256 entries, start 250 and count 10, only the 6 entries up to the end are copied.
  int n = std::min(count, palette->Count() - start);
  std::copy_n(palette->Entries().begin() + start, n, out);
  return n;
}

int GetNearestPaletteIndex(HPALETTE palette, TColor color) {
  if (!palette || palette->Count() == 0) return -1;
  const int32_t rgb = DrawColor(color);
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int best = 0;
  // Here -1 means nothing compared yet; the strict comparison below keeps the lower index on a
  // tie, and an exact match ends the search.
  long long bestDistance = -1;
  for (int i = 0; i < palette->Count(); ++i) {
    const TPaletteEntry& e = (*palette)[i];
    long long dr = e.peRed - r, dg = e.peGreen - g, db = e.peBlue - b;
    long long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

const TPaletteEntry* StaticColors() { return Static20; }

HPALETTE GetStockPalette(int object) {
  static const TPalette stock(std::vector<TPaletteEntry>(Static20, Static20 + StaticColorCount));
  return object == DEFAULT_PALETTE ? &stock : nullptr;
}

int GetSystemPaletteEntries(HDC dc, int start, int count, TPaletteEntry* out) {
  if (!dc || !out || start < 0 || count <= 0 || start >= 256) return 0;
  // On a deeper screen out is left untouched.
  if (GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) > 8) return 0;
  int n = std::min(count, 256 - start);
  for (int i = 0; i < n; ++i) {
    int index = start + i;
    // The upper ten follow the lower ten in the table: index 246 reads entry 10 and 255 reads
    // entry 19.
    if (index < 10)
      out[i] = Static20[index];
    else if (index >= 246)
      out[i] = Static20[index - 236];
    else
      out[i] = TPaletteEntry{};
  }
  return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, bool /*forceBackground*/) { return nullptr; }

int RealizePalette(HDC /*dc*/) { return 0; }

int ColorDepthClass(int bitsTimesPlanes) {
  if (bitsTimesPlanes <= 4) return 4;
  if (bitsTimesPlanes <= 8) return 8;
  return 24;
}

int ScreenColorDepth() {
  HDC dc = GetScreenDC();
  return ColorDepthClass(GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES));
}

std::unique_ptr<TPalette> BuildDefaultPalette(HDC dc) {
  std::vector<TPaletteEntry> entries(256);
  // Every entry starts as the system palette's; only the static colours at both ends stay.
  GetSystemPaletteEntries(dc, 0, 256, entries.data());
  // The cube writes 215 entries and the greys 21, so index ends at 246, just where the upper
  // static colours begin; a change to either part must keep that sum of 236.
  int index = 10;
  // Red runs fastest: r = 1, g = 2, b = 0 lands at 10 + 1 + 12 = 23 with the colour 115, 165, 55.
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r) {
        if (r == 5 && g == 5 && b == 5) continue;  // white is a static colour already
        entries[static_cast<size_t>(index++)] = {CubeLevels[r], CubeLevels[g], CubeLevels[b], 0};
      }
  for (int i = 1; i <= 24; ++i) {
    if (i == 7 || i == 15 || i == 21) continue;  // 165, 205 and 235 are cube greys
    auto grey = static_cast<uint8_t>(5 * i + 130);
    entries[static_cast<size_t>(index++)] = {grey, grey, grey, 0};
  }
  return std::make_unique<TPalette>(std::move(entries));
}

HPALETTE DefaultPalette() {
  // Built once and kept for the process: pictures made on an 8-bit screen keep pointing at it,
  // also after a test has put the colour depth back.
  static std::unique_ptr<TPalette> palette;
  // Checked on each call, so a palette built earlier is withheld while the depth class differs.
  if (ScreenColorDepth() != 8) return nullptr;
  if (!palette) palette = BuildDefaultPalette(GetScreenDC());
  return palette.get();
}

std::unique_ptr<TPalette> DuplicatePalette(HPALETTE palette) {
  // Screens of class 4 pass this test too, unlike the one in DefaultPalette.
  if (ScreenColorDepth() > 8 || !palette || palette->Count() == 0) return nullptr;
  return std::make_unique<TPalette>(palette->Entries());
}
