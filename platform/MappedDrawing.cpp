// Drawing through a painter under a device context's full mapping: printer pages, recorded pages
// replayed at a zoom, and raster contexts given a scaling map. Shapes keep the GDI extents (boxes
// leave out their right and bottom edges, lines their end pixel) in logical units; the painter scales.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/Bitmaps.h"
#include "platform/GraphicsQt.h"

namespace MappedDrawing {
namespace {

// The painter clipped to the DC's device clip and transformed by its map; false when nothing can show.
bool Begin(QPainter& p, const TDC& dc) {
  TRect clip = dc.DeviceClip();
  if (clip.IsEmpty()) return false;
  p.resetTransform();
  p.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
  TMapping m = dc.Mapping();
  p.setTransform(QTransform(m.SX, 0, 0, m.SY, m.DX, m.DY));
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  return true;
}

// Runs the drawing between a save and a restore of the painter.
template <class F>
void Draw(QPainter& p, const TDC& dc, F f) {
  p.save();
  if (Begin(p, dc)) f();
  p.restore();
}

QColor Colour(TColor c) { return ToQColor(c); }

void Fill(QPainter& p, double l, double t, double r, double b, const QColor& c) {
  if (r > l && b > t) p.fillRect(QRectF(l, t, r - l, b - t), c);
}

QVector<qreal> Dashes(TPenStyle style, int width) {
  QVector<qreal> d;
  switch (style) {
    case psDash: d = {18, 6}; break;
    case psDot: d = {3, 3}; break;
    case psDashDot: d = {9, 6, 3, 6}; break;
    case psDashDotDot: d = {9, 3, 3, 3, 3, 3}; break;
    default: break;
  }
  for (qreal& v : d) v /= std::max(1, width);
  return d;
}

// One segment with the pen, its end pixel left out: straight solid lines as filled bands of the
// pen's width, others as strokes through the pixel centres.
void Segment(QPainter& p, const TPenData& pen, TPoint a, TPoint b) {
  if (a == b) return;
  const int w = std::max(1, pen.Width);
  // A line is at least one device pixel wide, however small the map makes it.
  auto band = [&](double scale) {
    const double width = std::abs(scale) * w < 1 ? 1 / std::abs(scale) : w;
    const double lo = 0.5 - width / 2;  // centred on the pixel row
    return std::pair<double, double>(lo, lo + width);
  };
  QColor c = Colour(pen.Color);
  if (pen.Style == psSolid || pen.Style == psInsideFrame) {
    if (a.Y == b.Y) {
      auto [lo, hi] = band(p.transform().m22());
      double x0 = a.X < b.X ? a.X : b.X + 1.0, x1 = a.X < b.X ? b.X : a.X + 1.0;
      Fill(p, x0, a.Y + lo, x1, a.Y + hi, c);
      return;
    }
    if (a.X == b.X) {
      auto [lo, hi] = band(p.transform().m11());
      double y0 = a.Y < b.Y ? a.Y : b.Y + 1.0, y1 = a.Y < b.Y ? b.Y : a.Y + 1.0;
      Fill(p, a.X + lo, y0, a.X + hi, y1, c);
      return;
    }
  }
  QPen qpen(c);
  qpen.setWidthF(w);
  if (std::min(std::abs(p.transform().m11()), std::abs(p.transform().m22())) * w < 1) qpen.setCosmetic(true);
  qpen.setCapStyle(Qt::FlatCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  QVector<qreal> d = Dashes(pen.Style, w);
  if (!d.isEmpty()) qpen.setDashPattern(d);
  p.setPen(qpen);
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(a.X + 0.5, a.Y + 0.5), QPointF(b.X + 0.5, b.Y + 0.5));
}

void Stroke(QPainter& p, const TDC& dc, const TPoint* points, int count, bool closed) {
  const TPenData& pen = dc.State().Pen;
  if (pen.Style == psClear || count < 2) return;
  int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) Segment(p, pen, points[i], points[(i + 1) % count]);
}

TRect Normal(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

}  // namespace

void Line(QPainter& p, const TDC& dc, int x1, int y1, int x2, int y2) {
  Draw(p, dc, [&] {
    TPoint pts[2] = {{x1, y1}, {x2, y2}};
    Stroke(p, dc, pts, 2, false);
  });
}

void Polyline(QPainter& p, const TDC& dc, const TPoint* points, int count) {
  Draw(p, dc, [&] { Stroke(p, dc, points, count, false); });
}

void Polygon(QPainter& p, const TDC& dc, const TPoint* points, int count) {
  Draw(p, dc, [&] {
    const TBrushData& brush = dc.State().Brush;
    if (brush.Style != bsClear && count >= 3) {
      QPolygonF poly;
      for (int i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
      p.setPen(Qt::NoPen);
      p.setBrush(Colour(brush.Color));
      p.drawPolygon(poly, Qt::OddEvenFill);
    }
    Stroke(p, dc, points, count, true);
  });
}

void Rectangle(QPainter& p, const TDC& dc, const TRect& rect) {
  TRect r = Normal(rect);
  if (r.IsEmpty()) return;
  Draw(p, dc, [&] {
    const TDCState& st = dc.State();
    if (st.Brush.Style != bsClear) Fill(p, r.Left, r.Top, r.Right, r.Bottom, Colour(st.Brush.Color));
    if (st.Pen.Style == psClear) return;
    const int w = std::max(1, st.Pen.Width);
    double l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
    if (w > 1 && st.Pen.Style != psInsideFrame) {
      l -= w / 2;
      t -= w / 2;
      rr += (w - 1) / 2;
      b += (w - 1) / 2;
    }
    if (!Dashes(st.Pen.Style, w).isEmpty()) {
      TPoint c[4] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
      Stroke(p, dc, c, 4, true);
      return;
    }
    QColor c = Colour(st.Pen.Color);
    double bw = std::min<double>(w, std::max(rr - l, b - t));
    Fill(p, l, t, rr, std::min(b, t + bw), c);
    Fill(p, l, std::max(t, b - bw), rr, b, c);
    Fill(p, l, t, std::min(rr, l + bw), b, c);
    Fill(p, std::max(l, rr - bw), t, rr, b, c);
  });
}

void Ellipse(QPainter& p, const TDC& dc, const TRect& rect) {
  TRect r = Normal(rect);
  if (r.IsEmpty()) return;
  Draw(p, dc, [&] {
    const TDCState& st = dc.State();
    QRectF box(r.Left, r.Top, r.Width(), r.Height());
    if (st.Brush.Style != bsClear) {
      p.setPen(Qt::NoPen);
      p.setBrush(Colour(st.Brush.Color));
      p.drawEllipse(box);
    }
    if (st.Pen.Style != psClear) {
      const int w = std::max(1, st.Pen.Width);
      QPen pen(Colour(st.Pen.Color));
      pen.setWidthF(w);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(box.adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
  });
}

void FillRect(QPainter& p, const TDC& dc, const TRect& rect, TColor color) {
  TRect r = Normal(rect);
  if (r.IsEmpty()) return;
  Draw(p, dc, [&] { Fill(p, r.Left, r.Top, r.Right, r.Bottom, Colour(color)); });
}

void Glyphs(QPainter& p, const TDC& dc, HFONT font, int x, int baseline, const char* s, int count,
            const int* offsets, TColor color) {
  if (!font || !s || count <= 0) return;
  Draw(p, dc, [&] {
    PaintGlyphs(p, font, x, baseline, s, count, offsets, Colour(color), std::numeric_limits<int>::min(),
                std::numeric_limits<int>::max());
  });
}

bool Image(QPainter& p, const TDC& dc, const TRect& dest, const TBitmap& source, const TRect& sourceRect,
           uint32_t rop, TColor sourceBk) {
  TRect d = Normal(dest);
  if (d.IsEmpty()) return true;
  const TDCState& st = dc.State();
  switch (rop) {
    case BLACKNESS: FillRect(p, dc, d, clBlack); return true;
    case WHITENESS: FillRect(p, dc, d, clWhite); return true;
    case PATCOPY: FillRect(p, dc, d, st.Brush.Color); return true;
    case SRCCOPY: break;
    default: return false;  // only copies reach printers and recorded pages
  }
  const QImage& image = source.Internal().Image;
  if (image.isNull() || sourceRect.Width() <= 0 || sourceRect.Height() <= 0) return false;
  QImage part = image.copy(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height());
  if (source.Monochrome()) {
    // A monochrome source takes the context's text colour for black and background for white.
    QRgb fg = Colour(st.TextColor).rgb(), bg = Colour(st.BkColor).rgb();
    for (int y = 0; y < part.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? bg : fg;
    }
  }
  (void)sourceBk;
  Draw(p, dc, [&] { p.drawImage(QRectF(d.Left, d.Top, d.Width(), d.Height()), part); });
  return true;
}

}  // namespace MappedDrawing
