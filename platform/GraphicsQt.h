// The Qt objects behind fonts, bitmaps and raster device contexts. Included only by the platform
// layer's own sources (printer and recording contexts reach the same objects through it).
#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPainter>
#include <QRawFont>
#include <QString>

#include <array>
#include <bitset>
#include <memory>

#include "platform/Graphics.h"

struct TFontHandle::Impl {
  QFont Font;        // kerning off, sized in pixels
  QRawFont Raw;      // the face the glyphs are drawn from
  // Glyph of each byte in Raw; 0 when the face lacks the character (drawn through Font's
  // fallback instead) or for control characters (drawn as nothing).
  std::array<quint32, 256> Glyphs{};
  std::array<char32_t, 256> Chars{};  // the Unicode character of each byte
  // Bytes whose glyph has no ink at all (spaces): drawing them changes no pixel.
  std::bitset<256> Blank;
};

struct TBitmap::Impl {
  QImage Image;  // Format_RGB32
  // The image is to be white: it is made so when it is first read or drawn on, unless a fill that
  // covers it all comes first (a paint's background), which makes the white unseen.
  bool WhitePending = false;

  void Settle() {
    if (!WhitePending) return;
    WhitePending = false;
    Image.fill(Qt::white);
  }
};

struct TRasterDC::Impl {
  // The painter that text and fills keep from one call to the next (a painter begun for each
  // call costs more than many glyphs), set up as Paint sets up its own for the clip and window
  // origin it was last given. Ended by EndPainting.
  std::unique_ptr<QPainter> Painter;
  TRect PainterClip;
  TPoint PainterOrigin;
  bool IsScreen = false;
  // How many words this context probed (see TDrawnWords).
  int WordsProbed = 0;
  // What a glyph run is built in, kept so that a run allocates nothing once they have grown.
  QList<quint32> Glyphs;
  QList<QPointF> Positions;

  TBitmap::Impl* Bitmap = nullptr;  // the image the context draws on

  // The kept painter for dc's clip and origin, begun when there is none; null when nothing can
  // show.
  QPainter* KeptPainter(const TRasterDC& dc);
};

class TBitmap;

// Glyphs of a string in font at their offsets from x on the baseline (logical units of the
// painter), leaving out those whose origin lies more than the font's reach outside clipLeft ..
// clipRight.
void PaintGlyphs(QPainter& p, HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                 const QColor& color, long long clipLeft, long long clipRight);
// The same, building the glyph run in lists the caller keeps.
void PaintGlyphs(QPainter& p, HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                 const QColor& color, long long clipLeft, long long clipRight, QList<quint32>& glyphs,
                 QList<QPointF>& positions);

// The drawing primitives of a device context done through a painter under the context's full
// mapping and device clip (printer pages, replayed pages, scaled raster contexts).
namespace MappedDrawing {
void Line(QPainter& p, const TDC& dc, int x1, int y1, int x2, int y2);
void Polyline(QPainter& p, const TDC& dc, const TPoint* points, int count);
void Polygon(QPainter& p, const TDC& dc, const TPoint* points, int count);
void Rectangle(QPainter& p, const TDC& dc, const TRect& r);
void Ellipse(QPainter& p, const TDC& dc, const TRect& r);
void FillRect(QPainter& p, const TDC& dc, const TRect& r, TColor color);
void Glyphs(QPainter& p, const TDC& dc, HFONT font, int x, int baseline, const char* s, int count,
            const int* offsets, TColor color);
// Copies (and the fills that need no source); false for other raster operations.
bool Image(QPainter& p, const TDC& dc, const TRect& dest, const TBitmap& source, const TRect& sourceRect,
           uint32_t rop, TColor sourceBk);
}  // namespace MappedDrawing

// A QColor for a colour as it is drawn (system colours resolved, palette bit dropped).
QColor ToQColor(TColor color);
// Bytes in a character set to a QString through the set's table.
QString BytesToQString(const char* s, int count, int charset);
