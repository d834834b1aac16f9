// The Qt objects behind fonts, bitmaps and raster device contexts. Included only by the platform
// layer's own sources (printer and recording contexts reach the same objects through it).
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>

#include "platform/Graphics.h"

struct TFontHandle::Impl {
  QFont Font;        // kerning off, sized in pixels
  QRawFont Raw;      // the face the glyphs are drawn from
  // Glyph of each byte in Raw; 0 when the face lacks the character (drawn through Font's
  // fallback instead) or for control characters (drawn as nothing).
  std::array<quint32, 256> Glyphs{};
  std::array<char32_t, 256> Chars{};  // the Unicode character of each byte
};

struct TBitmap::Impl {
  QImage Image;  // Format_RGB32
};

struct TRasterDC::Impl {
  std::unique_ptr<QPainter> Painter;  // active while painting; ended by Flush
  bool IsScreen = false;
};

// A QColor for a colour as it is drawn (system colours resolved, palette bit dropped).
QColor ToQColor(TColor color);
// Bytes in a character set to a QString through the set's table.
QString BytesToQString(const char* s, int count, int charset);
