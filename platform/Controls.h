// Windowed controls for the layers above the platform: a control base over a native window (bounds,
// visibility, colour, focus, cursor, resize and paint hooks), panels, scroll bars and the screen cursor.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

class QWidget;

// Makes sure the application object can host windows (a widget application). Every control's
// constructor calls it; programs and tests that make fonts or pictures before their first control
// call it first, since a plain GUI application cannot be turned into one later.
void EnsureWidgetApplication();

// ---------------------------------------------------------------------------------------------
// Events

using TNotifyEvent = std::function<void(TObject* sender)>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// The keys and buttons held during a mouse or key event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;
constexpr TShiftState ssMiddle = 32;
constexpr TShiftState ssDouble = 64;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

// ---------------------------------------------------------------------------------------------
// Cursors

// Negative values are the stock cursors; positive values are slots of the engine's cursor table
// (1 the link hand, 2 the text beam, 3 to 5 the panning cursors).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;

// The cursor shown over every window of the program, crDefault when each window shows its own.
TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);

// Shows a screen cursor for its lifetime (the hourglass while a document loads) and puts the
// previous one back however the scope is left.
class TCursorSwitch {
 public:
  explicit TCursorSwitch(TCursor cursor = crHourGlass);
  ~TCursorSwitch();
  TCursorSwitch(const TCursorSwitch&) = delete;
  TCursorSwitch& operator=(const TCursorSwitch&) = delete;

 private:
  TCursor FSaved;
};

// ---------------------------------------------------------------------------------------------
// The windowed control

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// A control with its own native window, placed in its parent's client area. Children are owned by
// whoever created them (as members of their parent, usually); destroying a control first takes its
// window out of its parent. The control paints itself through PaintClip: each clip rectangle is
// drawn into an offscreen bitmap, which is then copied to the window in one piece.
class TWinControl : public TObject {
 public:
  struct Impl;  // the native window; platform code only

  explicit TWinControl(TWinControl* parent = nullptr);
  ~TWinControl() override;
  TWinControl(const TWinControl&) = delete;
  TWinControl& operator=(const TWinControl&) = delete;

  TWinControl* Parent() const { return FParent; }

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  // Moves and sizes the control; a change of size aligns the children and calls Resize.
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  TRect BoundsRect() const { return Rect(Left(), Top(), Left() + Width(), Top() + Height()); }
  // The client area: the whole control (borders are drawn inside it).
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  TRect ClientRect() const { return Rect(0, 0, Width(), Height()); }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);

  // The control's own visibility flag; it shows on screen only while its parents show too.
  bool Visible() const;
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Showing() const;

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool tabStop);

  // The control's colour; with ParentColor it is the parent's.
  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool parentColor);

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);

  bool Focused() const;
  bool CanFocus() const;
  void SetFocus();

  // The native window is made with the control; these exist for the callers that make sure of it.
  bool HandleAllocated() const { return true; }
  void HandleNeeded() {}

  // Marks the whole control (or a rectangle of it) to be painted again at the next paint.
  void Invalidate();
  void InvalidateRect(const TRect& r);
  // Paints what is marked at once.
  void Update();
  // Invalidate, then Update.
  virtual void Repaint();

  // A canvas for measuring while nothing paints (a 96-dpi raster context of its own).
  TCanvas& Canvas();

  // Paints the control and its visible children, as the screen would show them, onto the bitmap
  // with the control's top-left corner at (x, y). Works without a screen.
  void PaintTo(TBitmap& target, int x = 0, int y = 0);

  // Raised after the size changed, after Resize.
  TNotifyEvent OnResize;

  Impl& Internal() const { return *FImpl; }
  // The native widget (platform code only).
  QWidget* NativeWidget() const;

 protected:
  enum class TWindowKind { Plain, HorzScrollBar, VertScrollBar };
  TWinControl(TWinControl* parent, TWindowKind kind);
  // For controls on a native widget of their own kind, made by platform code: the control takes
  // the widget (made without a parent) and places it in its parent.
  TWinControl(TWinControl* parent, QWidget* widget);

  // The size changed (the platform's size message); children aligned to the client area already
  // have their new bounds.
  virtual void Resize() {}
  // Paints the clip rectangle (control coordinates) onto canvas, whose drawing lands in the
  // offscreen bitmap of that rectangle. The default fills it with Color.
  virtual void PaintClip(TCanvas& canvas, const TRect& clip);
  // The control gained or lost the focus.
  virtual void DoEnter() {}
  virtual void DoExit() {}

 private:
  friend struct Impl;
  void AlignChildren();
  void SizeChanged();
  void Placed();  // the rest of construction, once the widget exists

  TWinControl* FParent = nullptr;
  std::vector<TWinControl*> FChildren;
  TAlign FAlign = alNone;
  bool FTabStop = true;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  TCursor FCursor = crDefault;
  int FNotifiedWidth = -1, FNotifiedHeight = -1;
  std::unique_ptr<TBitmap> FMeasureBitmap;
  std::unique_ptr<Impl> FImpl;
};

// ---------------------------------------------------------------------------------------------
// Panels

enum TPanelBevel { bvNone, bvLowered, bvRaised };
enum TBorderStyle { bsNone, bsSingle };

// A plain panel: its colour, an optional one-pixel frame (BorderStyle single) and bevels.
class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TWinControl* parent);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle style);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel bevel);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel bevel);
  // Flat: no 3-D look (bevels drawn as plain lines).
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool ctl3D) { FCtl3D = ctl3D; }

 protected:
  // Colour, bevels and frame.
  void PaintClip(TCanvas& canvas, const TRect& clip) override;

 private:
  TBorderStyle FBorderStyle = bsNone;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  bool FCtl3D = true;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
};

// ---------------------------------------------------------------------------------------------
// Scroll bars

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// The scroll information of a bar: the range Min..Max, the page (the visible part of the range; the
// thumb stops at Max - Page + 1) and the position. With DisableNoScroll a bar whose range fits in
// its page stays visible, disabled.
struct TScrollInfo {
  int Min = 0;
  int Max = 100;
  int Page = 0;
  int Position = 0;
  bool DisableNoScroll = false;
};

// The width of a vertical (the height of a horizontal) scroll bar as made.
constexpr int DefaultScrollBarWidth = 16;

class TScrollBar : public TWinControl {
 public:
  // A new bar is 121 by 16 pixels horizontal, 16 by 121 vertical.
  TScrollBar(TWinControl* parent, TScrollBarKind kind);

  TScrollBarKind Kind() const { return FKind; }
  int Min() const { return FInfo.Min; }
  int Max() const { return FInfo.Max; }
  int PageSize() const { return FInfo.Page; }
  int Position() const { return FInfo.Position; }
  void SetMin(int min);
  void SetMax(int max);
  void SetPageSize(int page);
  // Kept within Min .. the largest thumb position.
  void SetPosition(int position);
  void SetParams(int position, int min, int max);
  int SmallChange() const { return FSmallChange; }
  void SetSmallChange(int change) {
    FSmallChange = change < 1 ? 1 : change;
    Apply();
  }
  int LargeChange() const { return FLargeChange; }
  void SetLargeChange(int change) {
    FLargeChange = change < 1 ? 1 : change;
    Apply();
  }

  // All of the scroll information at once.
  void SetScrollInfo(const TScrollInfo& info);
  const TScrollInfo& ScrollInfo() const { return FInfo; }
  // The thumb position while it is dragged (the position otherwise).
  int TrackPosition() const;

  // Raised when the user scrolls: the code and the proposed position, which the handler may
  // change; the bar then takes the position.
  std::function<void(TObject* sender, TScrollCode code, int& scrollPos)> OnScroll;

 protected:
  // The user scrolled: raises OnScroll and takes the position. A bar that keeps its own positions
  // overrides this.
  virtual void Scrolled(TScrollCode code, int position);

 private:
  friend struct TWinControl::Impl;
  void Apply();

  TScrollBarKind FKind;
  TScrollInfo FInfo;
  int FSmallChange = 1;
  int FLargeChange = 1;
};
