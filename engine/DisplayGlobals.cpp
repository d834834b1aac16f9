// The engine's start-up step: the three built-in pictures from the program's resources and the
// five engine cursors in the platform's cursor table.
#include "engine/DisplayGlobals.h"

#include <memory>

namespace {

constexpr int BuiltInSize = 16;

struct BuiltIns {
  std::unique_ptr<TBitmap> Broken, BrokenMask, Placeholder;
};

BuiltIns& Globals() {
  static BuiltIns globals;
  return globals;
}

bool CursorsLoaded = false;

// A resource picture, or a blank square of the built-in size should the resource be missing, so
// that every caller can draw it.
std::unique_ptr<TBitmap> Load(const char* name) {
  std::unique_ptr<TBitmap> bitmap = LoadBitmapResource(name);
  if (!bitmap) bitmap = std::make_unique<TBitmap>(BuiltInSize, BuiltInSize);
  return bitmap;
}

}  // namespace

void EngineStartUp() {
  BuiltIns& g = Globals();
  if (!g.Placeholder) g.Placeholder = Load("placeholder-image.xpm");
  if (!g.Broken) g.Broken = Load("broken-image.xpm");
  if (!g.BrokenMask) g.BrokenMask = Load("broken-image-mask.xpm");
  if (!CursorsLoaded) {
    EnsureWidgetApplication();
    LoadCursorResource(HandCursor, "link-hand.xpm", 5, 0);
    LoadCursorResource(TextBeamCursor, "text-beam.xpm", 7, 8);
    LoadCursorResource(UpDownCursor, "pan-updown.xpm", 7, 7);
    LoadCursorResource(UpOnlyCursor, "pan-up.xpm", 7, 7);
    LoadCursorResource(DownOnlyCursor, "pan-down.xpm", 7, 8);
    CursorsLoaded = true;
  }
}

TBitmap& BrokenImage() {
  EngineStartUp();
  return *Globals().Broken;
}

TBitmap& BrokenImageMask() {
  EngineStartUp();
  return *Globals().BrokenMask;
}

TBitmap& PlaceholderImage() {
  EngineStartUp();
  return *Globals().Placeholder;
}

void FreeUnitGlobals() {
  BuiltIns& g = Globals();
  g.Broken.reset();
  g.BrokenMask.reset();
  g.Placeholder.reset();
}
