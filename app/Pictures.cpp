// Each picture is a few filled polygons and lines on a 16 by 16 grid; the icon is the same book
// scaled to its size.
#include "app/Pictures.h"

#include <vector>

namespace {
void Poly(TCanvas& c, TColor fill, TColor line, std::vector<TPoint> pts) {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(fill);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(line);
  c.Polygon(pts.data(), static_cast<int>(pts.size()));
}

void Line(TCanvas& c, TColor color, int x1, int y1, int x2, int y2, int width = 1) {
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(width);
  c.Pen().SetColor(color);
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

void Page(TCanvas& c, int x, int y) {
  Poly(c, clWhite, clBlack, {{x, y}, {x + 7, y}, {x + 10, y + 3}, {x + 10, y + 13}, {x, y + 13}});
  for (int i = 0; i < 4; ++i) Line(c, 0x808080, x + 2, y + 4 + 2 * i, x + 8, y + 4 + 2 * i);
}

void Magnifier(TCanvas& c, int x, int y) {
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(0xFFE0C0);
  c.Pen().SetColor(clBlack);
  c.Pen().SetWidth(1);
  c.Ellipse(x, y, x + 8, y + 8);
  Line(c, 0x004080, x + 7, y + 7, x + 11, y + 11, 2);
}

void Arrow(TCanvas& c, bool left, TColor fill) {
  std::vector<TPoint> pts = {{1, 8}, {7, 2}, {7, 5}, {14, 5}, {14, 11}, {7, 11}, {7, 14}};
  if (!left)
    for (TPoint& p : pts) p.X = 15 - p.X;
  Poly(c, fill, 0x404040, pts);
}

void Folder(TCanvas& c, bool open) {
  Poly(c, 0x40C0F0, 0x004080, {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}});
  if (open) Poly(c, 0x80E0FF, 0x004080, {{3, 7}, {15, 7}, {13, 13}, {1, 13}});
}
}  // namespace

void DrawToolbarPicture(int index, TBitmap& target) {
  target.SetSize(16, 16);
  TCanvas& c = target.Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(clFuchsia);
  c.FillRect(Rect(0, 0, 16, 16));
  switch (index) {
    case 0:  // open: an open folder
      Folder(c, true);
      break;
    case 1:  // back
      Arrow(c, true, 0x30A030);
      break;
    case 2: {  // reload: a circling arrow
      c.Pen().SetColor(0x30A030);
      c.Pen().SetWidth(2);
      c.Brush().SetStyle(bsClear);
      c.Ellipse(3, 3, 13, 13);
      Poly(c, 0x30A030, 0x30A030, {{9, 1}, {14, 4}, {9, 7}});
      c.Brush().SetColor(clFuchsia);
      c.Brush().SetStyle(bsSolid);
      c.FillRect(Rect(4, 0, 8, 5));
      break;
    }
    case 3:  // forward
      Arrow(c, false, 0x30A030);
      break;
    case 4:  // spare: a page
      Page(c, 3, 1);
      break;
    case 5:  // print preview: a page under a magnifier
      Page(c, 1, 1);
      Magnifier(c, 5, 4);
      break;
    case 6:  // find: a magnifier
      Magnifier(c, 2, 2);
      break;
    case 7:  // a node with closed children: a closed folder
      Folder(c, false);
      break;
    default:  // a node without children: a page
      Page(c, 3, 1);
      break;
  }
  c.Pen().SetWidth(1);
}

void FillImageList(TImageList& list) {
  for (int i = 0; i < ToolbarPictureCount; ++i) {
    TBitmap b(16, 16);
    DrawToolbarPicture(i, b);
    list.Add(b, clFuchsia);
  }
}

void DrawProgramIcon(TBitmap& target, int size) {
  target.SetSize(size, size);
  TCanvas& c = target.Canvas();
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(0xFFFFFF);
  c.FillRect(Rect(0, 0, size, size));
  auto s = [size](int v) { return v * size / 48; };
  // A blue book cover with a white page and lines of text.
  Poly(c, 0x904020, 0x502000, {{s(6), s(4)}, {s(40), s(4)}, {s(40), s(44)}, {s(6), s(44)}});
  Poly(c, 0xFFFFFF, 0x502000, {{s(12), s(8)}, {s(36), s(8)}, {s(36), s(40)}, {s(12), s(40)}});
  for (int i = 0; i < 6; ++i) Line(c, i == 0 ? 0x0000C0 : 0x606060, s(15), s(13 + 5 * i), s(33), s(13 + 5 * i), std::max(1, s(2)));
  Poly(c, 0x2020D0, 0x2020D0, {{s(30), s(4)}, {s(35), s(4)}, {s(35), s(18)}, {s(32), s(15)}, {s(30), s(18)}});
}
