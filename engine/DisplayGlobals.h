// The engine's process-wide display state, set up once before the first window: the screen's
// colour class and display palette (kept by the platform), the built-in pictures and cursors 1 to 5.
#pragma once

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"

// Slots of the cursor table that the start-up fills.
constexpr TCursor HandCursor = 1;      // over links
constexpr TCursor TextBeamCursor = 2;  // over selectable text
constexpr TCursor UpDownCursor = 3;    // panning, both directions possible
constexpr TCursor UpOnlyCursor = 4;    // panning, only upwards possible
constexpr TCursor DownOnlyCursor = 5;  // panning, only downwards possible

// Loads the built-in pictures and fills cursors 1 to 5; later calls do nothing. The screen's colour
// class and the display palette are the platform's (ScreenColorDepth, DefaultPalette).
void EngineStartUp();

// The built-in 16 by 16 pictures (the start-up runs first when it has not): the broken image drawn
// for pictures that cannot be loaded, its mask (white at the four rounded-off corners), and the
// placeholder drawn while pictures are switched off or delayed.
TBitmap& BrokenImage();
TBitmap& BrokenImageMask();
TBitmap& PlaceholderImage();

// Frees the built-in pictures (at shutdown; the next use loads them again).
void FreeUnitGlobals();
