// TDocViewer on screen: the paint panel with its tiled background, the border, the 32-bit vertical
// scroll bar, scrolling by bars and keys, and the saved reading position.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>

#include "controls/DocViewer.h"
#include "platform/Bitmaps.h"
#include "platform/Palette.h"

namespace {

constexpr int PaintClipWidth = 6000;  // painting never reaches further right than this

// One tile of the picture at (x, y): without a mask a copy; with one, the three transfers of a
// transparent picture (the picture xor-ed on, the mask and-ed in, the picture or-ed on), so that
// the ground shows where the mask is white.
void DrawTile(HDC dc, TBitmap& picture, TBitmap* mask, int x, int y) {
  const int w = picture.Width(), h = picture.Height();
  if (!mask) {
    BitBlt(dc, x, y, w, h, &picture.DC(), 0, 0, SRCCOPY);
    return;
  }
  // A monochrome mask is drawn black where it is black and white where it is white.
  const TColor text = SetTextColor(dc, clBlack);
  const TColor back = SetBkColor(dc, clWhite);
  BitBlt(dc, x, y, w, h, &picture.DC(), 0, 0, SRCINVERT);
  BitBlt(dc, x, y, w, h, &mask->DC(), 0, 0, SRCAND);
  BitBlt(dc, x, y, w, h, &picture.DC(), 0, 0, SRCPAINT);
  SetTextColor(dc, text);
  SetBkColor(dc, back);
}

constexpr int MinTileSide = 64;

// The picture repeated across a block at least MinTileSide wide and high, whole copies only, so
// that tiling the block puts every pixel where tiling the picture would.
std::unique_ptr<TBitmap> RepeatedTile(TBitmap& picture) {
  const int w = picture.Width(), h = picture.Height();
  const int bw = w * ((MinTileSide + w - 1) / w), bh = h * ((MinTileSide + h - 1) / h);
  auto block = std::make_unique<TBitmap>(bw, bh);
  if (picture.Monochrome()) block->SetMonochrome(true);
  HDC dc = &block->DC();
  for (int y = 0; y < bh; y += h)
    for (int x = 0; x < bw; x += w) BitBlt(dc, x, y, w, h, &picture.DC(), 0, 0, SRCCOPY);
  return block;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TPaintPanel

TPaintPanel::TPaintPanel(TWinControl* owner, TDocViewer* viewer) : TCustomPanel(owner), Viewer(viewer) {
  // The document is painted often and over the whole panel.
  KeepPaintBuffer();
}

TPaintPanel::TileStart TPaintPanel::TileOrigin(int hPos, int vPos, int w, int h, const TRect& clip) {
  TileStart t{};
  t.Y0 = -(vPos % h);
  while (t.Y0 < clip.Top) t.Y0 += h;
  t.X0 = -(hPos % w);
  while (t.X0 < clip.Left) t.X0 += w;
  t.Whole = t.Y0 + h <= clip.Bottom && (t.X0 + w <= clip.Right || (t.X0 == clip.Left && w >= clip.Right - clip.Left));
  return t;
}

void TPaintPanel::PaintBackground(TCanvas& canvas, const TRect& clip) {
  if (!canvas.HandleAllocated()) return;
  const TRect r = clip;
  HDC dc = canvas.Handle();
  HPALETTE oldPalette = SelectPalette(dc, DefaultPalette(), false);
  RealizePalette(dc);
  canvas.Brush().SetColor(Color() | PaletteRelative);
  canvas.Brush().SetStyle(bsSolid);

  TSectionList* doc = Viewer ? Viewer->SectionList() : nullptr;
  TBitmap* picture = doc ? doc->BgBitmap : nullptr;
  TBitmap* mask = doc ? doc->BgMask : nullptr;
  // A picture without pixels (a 0 by 0 GIF is cached as a plain bitmap) counts as none: its
  // tiles would never advance.
  const bool tiled = picture && doc->ShowImages && !doc->Printing && picture->Width() > 0 && picture->Height() > 0;
  if (!tiled) {
    canvas.FillRect(r);
  } else {
    try {
      if (mask && (mask->Width() < picture->Width() || mask->Height() < picture->Height())) mask = nullptr;
      // A small picture is tiled as a block of whole copies of itself: the same pixels, with far
      // fewer transfers for a 1 by 1 picture over the whole panel.
      std::unique_ptr<TBitmap> block, blockMask;
      if (picture->Width() < MinTileSide || picture->Height() < MinTileSide) {
        block = RepeatedTile(*picture);
        if (mask) blockMask = RepeatedTile(*mask);
        picture = block.get();
        if (mask) mask = blockMask.get();
      }
      const int w = picture->Width(), h = picture->Height();
      const TileStart t = TileOrigin(Viewer->HPosition(), Viewer->VPosition(), w, h, r);
      if (mask) canvas.FillRect(r);
      if (t.Whole) DrawTile(dc, *picture, mask, t.X0, t.Y0);
      // The first tile, once drawn inside the rectangle, is copied to every other place.
      for (int y = t.Y0 - h; y < r.Bottom; y += h)
        for (int x = t.X0 - w; x < r.Right; x += w) {
          if (t.Whole)
            BitBlt(dc, x, y, w, h, dc, t.X0, t.Y0, SRCCOPY);
          else
            DrawTile(dc, *picture, mask, x, y);
        }
    } catch (const std::exception&) {
      canvas.FillRect(r);
    }
  }
  SelectPalette(dc, oldPalette, false);
}

void TPaintPanel::PaintClip(TCanvas& canvas, const TRect& clip) {
  // Nothing is painted while the document is being laid out.
  if (Viewer && Viewer->FLayingOut) return;
  if (Viewer) Viewer->UpdateBorder();
  FOffscreen = &canvas;
  try {
    PaintBackground(canvas, clip);
    if (OnPaint) OnPaint(this);
  } catch (...) {
    FOffscreen = nullptr;
    throw;
  }
  FOffscreen = nullptr;
}

void TPaintPanel::DblClick(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && Viewer) Viewer->PanelDblClick(shift, x, y);
}

// ---------------------------------------------------------------------------------------------
// T32ScrollBar

T32ScrollBar::T32ScrollBar(TDocViewer* viewer) : TScrollBar(viewer, sbVertical), FViewer(viewer) {}

void T32ScrollBar::SetScrollParams(int position, int page, int min, int max) {
  if (position == FPosition && page == FPage && min == FMin && max == FMax) return;
  TScrollInfo info;
  info.Min = min;
  info.Max = max;
  info.Page = page;
  info.Position = position;
  info.DisableNoScroll = FViewer && (FViewer->htOptions() & htShowVScroll) != 0;
  SetScrollInfo(info);
  FPosition = position;
  FPage = page;
  FMin = min;
  FMax = max;
}

void T32ScrollBar::Scrolled(TScrollCode code, int position) {
  if (!FViewer) return;
  FViewer->SetFocus();
  const int old = FPosition;
  int pos = old;
  switch (code) {
    case scTrack:
      pos = position;
      break;
    case scLineUp:
      pos = old - SmallChange();
      break;
    case scLineDown:
      pos = old + SmallChange();
      break;
    case scPageUp:
      pos = old - LargeChange();
      break;
    case scPageDown:
      pos = old + LargeChange();
      break;
    case scTop:
      pos = 0;
      break;
    case scBottom:
      pos = FViewer->LastTop();
      break;
    default:
      break;
  }
  pos = std::max(0, std::min(pos, FViewer->LastTop()));
  SetScrollPosition(pos);
  FViewer->FSectionList->ScrollTo(pos);
  FViewer->FPaintPanel->ScrollWindow(0, old - pos);
  FViewer->FPaintPanel->Update();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int TDocViewer::LastTop() const { return FDocHeight - FPaintPanel->Height(); }

void TDocViewer::ScrollToY(int y) {
  y = std::max(0, std::min(y, LastTop()));
  FVScrollBar->SetScrollPosition(y);
  FSectionList->ScrollTo(y);
  InvalidateView();
}

int TDocViewer::VPosition() const { return FVScrollBar->ScrollPosition(); }

void TDocViewer::SetVPosition(int y) {
  y = std::min(std::max(y, 0), LastTop());
  if (y == VPosition()) return;
  ScrollToY(y);
}

int TDocViewer::HPosition() const { return FHScrollBar->Position(); }

void TDocViewer::SetHPosition(int x) {
  FHScrollBar->SetPosition(std::max(0, x));
  FPaintPanel->Invalidate();
}

TSavedPosition TDocViewer::SavedPosition() {
  const int p = VPosition();
  int top = 0, index = 0;
  if (FSectionList->SectionAtY(p, top, index)) return TSavedPosition{index + 1, p - top};
  return TSavedPosition{0, p};
}

void TDocViewer::SetSavedPosition(const TSavedPosition& position) {
  if (position.Section == 0) {
    ScrollToY(position.Offset);
    return;
  }
  const int index = position.Section - 1;
  if (index < 0 || index >= FSectionList->PositionList.Count()) return;
  const long long y = static_cast<long long>(FSectionList->PositionList[index]->TopY()) + position.Offset;
  ScrollToY(static_cast<int>(std::clamp<long long>(y, INT32_MIN, INT32_MAX)));
}

void TDocViewer::MoveVertical(int y) {
  FVScrollBar->SetScrollPosition(y);
  FSectionList->ScrollTo(y);
}

void TDocViewer::HorzScrolled(TObject* sender, TScrollCode code, int& scrollPos) {
  SetFocus();
  scrollPos = std::min(scrollPos, FHScrollBar->Max() - FPaintPanel->Width());
  FPaintPanel->Invalidate();
}

void TDocViewer::KeyDown(int& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (FPanning) {
    EndPanning();
    return;
  }
  const int c = VPosition();
  int n = c;
  switch (key) {
    case VK_PRIOR:
      n = c - FVScrollBar->LargeChange();
      break;
    case VK_NEXT:
      n = c + FVScrollBar->LargeChange();
      break;
    case VK_END:
      n = FDocHeight;
      break;
    case VK_HOME:
      n = 0;
      break;
    case VK_UP:
      n = c - FVScrollBar->SmallChange();
      break;
    case VK_DOWN:
      n = c + FVScrollBar->SmallChange();
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      int x = HPosition() + (key == VK_LEFT ? -FHScrollBar->SmallChange() : FHScrollBar->SmallChange());
      x = std::min(std::max(x, 0), FHScrollBar->Max() - FPaintPanel->Width());
      SetHPosition(x);
      return;
    }
    default:
      return;
  }
  n = std::max(0, std::min(std::max(n, 0), LastTop()));
  MoveVertical(n);
  if (std::abs(n - c) == FVScrollBar->SmallChange()) {
    // A line step moves the pixels already shown and paints only the strip uncovered.
    FPaintPanel->ScrollWindow(0, c - n);
    FPaintPanel->Update();
  } else {
    FPaintPanel->Invalidate();
  }
}

// ---------------------------------------------------------------------------------------------
// Painting

void TDocViewer::PaintDocument(TObject* sender) {
  if (FLayingOut) return;
  TCanvas* canvas = FPaintPanel->OffscreenCanvas();
  if (!canvas) return;
  // The rectangle starts at the panel's first row: a line whose box ends just above it still has
  // ink there (descenders reach past the box), which a paint from the row below would leave out.
  FSectionList->PaintAll(*canvas, Rect(0, 0, FPaintPanel->Width(), FPaintPanel->Height()), PaintClipWidth,
                         -HPosition(), 0, 0, 0);
}

void TDocViewer::InvalidateView() {
  Invalidate();
  FPaintPanel->Invalidate();
}

void TDocViewer::UpdateBorder() {
  bool single = (Focused() && FBorderStyle == htFocused) || FBorderStyle == htSingle;
  // The border panel repaints when its style changes. It is not invalidated on every call: each
  // paint of the paint panel calls here, and a repaint of the panel beneath would paint the paint
  // panel again, without end.
  FBorderPanel->SetBorderStyle(single ? bsSingle : bsNone);
}

void TDocViewer::DoEnter() {
  TWinControl::DoEnter();
  UpdateBorder();
}

void TDocViewer::DoExit() {
  TWinControl::DoExit();
  UpdateBorder();
}

HPALETTE TDocViewer::GetPalette() {
  InvalidateView();
  return DefaultPalette();
}

void TDocViewer::Repaint() {
  // The paint shows and places again the controls it draws.
  for (TFormControlObj* control : FormControls())
    if (control->NativeControl) control->NativeControl->Hide();
  FBorderPanel->SetBorderStyle(bsNone);
  TWinControl::Repaint();
}
