// Windowed controls for the layers above the platform: a control base over a native window (bounds,
// visibility, colour, focus, cursor, resize and paint hooks), panels, scroll bars and the screen cursor.
#pragma once

#include <cstdint>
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
// The wheel turned: 120 per notch, positive away from the user; mousePos in screen coordinates.
// Setting handled keeps the turn from reaching the control's parent.
using TMouseWheelEvent =
    std::function<void(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled)>;
// A key went down or up (a virtual-key code, which the handler may set to 0 to swallow it), and a
// character was typed (a cp1252 byte; #0 swallows it).
using TKeyEvent = std::function<void(TObject* sender, int& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;

// Drag and drop between controls: a dragged object was dropped on the control at (x, y), or is
// moved over it (the handler sets accept to take it). Nothing in the program starts a drag; the
// events are there for the handlers that are given them.
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int x, int y)>;
using TDragOverEvent =
    std::function<void(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept)>;

// Virtual-key codes.
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;  // Page Up
constexpr int VK_NEXT = 0x22;   // Page Down
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_F1 = 0x70;  // VK_F1 + n - 1 is function key n, up to F24

// ---------------------------------------------------------------------------------------------
// Messages

// A message posted to a control: it arrives through the control's WndProc after the message being
// handled now, from the message loop (or ProcessMessages). A control destroyed before then never
// gets it.
constexpr unsigned WM_USER = 0x400;
struct TMessage {
  unsigned Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};
class TWinControl;
void PostMessage(TWinControl* control, unsigned msg, intptr_t wParam = 0, intptr_t lParam = 0);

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
constexpr TCursor crHSplit = -14;  // over a line between columns
constexpr TCursor crVSplit = -15;  // over a line between rows
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;

// The cursor shown over every window of the program, crDefault when each window shows its own.
TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);

// Fills a slot (1 or more) of the cursor table with a cursor from the program's resources (an image
// named NAME among them, drawn over a transparent ground) and its hot spot; false when there is no
// such picture. A slot left empty shows as the stock cursor nearest to its use.
bool LoadCursorResource(TCursor slot, const std::string& name, int hotX, int hotY);
// Whether the slot holds a cursor loaded from the resources.
bool CursorSlotLoaded(TCursor slot);
// Shows the cursor at once on the window under the mouse, ahead of the next mouse move.
void ShowCursorNow(TCursor cursor);

// The mouse position in screen coordinates; false when the platform cannot tell.
bool GetCursorPos(TPoint& pos);
// Moves the mouse (tests and synthetic input).
void SetCursorPos(int x, int y);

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
  // The child controls, in the order they were made.
  int ControlCount() const { return static_cast<int>(FChildren.size()); }
  TWinControl* Controls(int index) const { return FChildren[static_cast<size_t>(index)]; }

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

  // Paints the control and (with children) its visible children, as the screen would show them,
  // onto the bitmap with the control's top-left corner at (x, y). Works without a screen.
  void PaintTo(TBitmap& target, int x = 0, int y = 0, bool children = true);
  // The same for one rectangle of the control only (what a paint of that clip rectangle draws),
  // placed with the rectangle's top-left corner at (x, y).
  void PaintRectTo(TBitmap& target, const TRect& source, int x = 0, int y = 0);

  // Raised after the size changed, after Resize.
  TNotifyEvent OnResize;
  // Mouse and keys, raised by the handlers below with the control as sender and control
  // coordinates. Moves arrive also with no button held; while a button is held, they keep coming
  // to the control that took the press, also outside it.
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TDragDropEvent OnDragDrop;
  TDragOverEvent OnDragOver;

  // A dragged object arrives over the control or is dropped on it: raise OnDragOver (answering
  // whether it is accepted; not without a handler) and OnDragDrop.
  bool DragOver(TObject* source, int x, int y, TDragState state);
  void DragDrop(TObject* source, int x, int y);

  // Converts between this control's coordinates and the screen's.
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Moves the window's pixels, and its child controls, by (dx, dy); the strip uncovered is marked to
  // be painted again.
  void ScrollWindow(int dx, int dy);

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
  // Paints of this control draw into bitmap memory that it keeps, grown with the control (as a
  // window's backing store), instead of a bitmap made for every paint: for controls that paint
  // often and large, such as a document's surface.
  void KeepPaintBuffer();
  // Paints the clip rectangle (control coordinates) onto canvas, whose drawing lands in the
  // offscreen bitmap of that rectangle. The default fills it with Color.
  virtual void PaintClip(TCanvas& canvas, const TRect& clip);
  // The control gained or lost the focus: raise OnEnter and OnExit.
  virtual void DoEnter();
  virtual void DoExit();
  // The mouse and the keys, as the window system delivers them: each raises its event. The second
  // press of a double click arrives as DblClick, whose default is MouseDown with ssDouble in the
  // shift state. DoMouseWheel answers whether the turn was handled; an unhandled one goes on to the
  // parent. KeyDown with a key left non-zero is followed by KeyPress for a typed character.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick(TMouseButton button, TShiftState shift, int x, int y);
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual void KeyDown(int& key, TShiftState shift);
  virtual void KeyUp(int& key, TShiftState shift);
  virtual void KeyPress(char& key);
  // A posted message arrived.
  virtual void WndProc(TMessage& message) {}

 private:
  friend struct Impl;
  void AlignChildren();
  void SizeChanged();
  void Placed();  // the rest of construction, once the widget exists

  TWinControl* FParent = nullptr;
  std::vector<TWinControl*> FChildren;
  friend void PostMessage(TWinControl*, unsigned, intptr_t, intptr_t);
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
  // Width in pixels of each bevel (at least 1).
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int width);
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
  int FBevelWidth = 1;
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

// ---------------------------------------------------------------------------------------------
// The window under a point

// The control whose window lies under the screen point (the innermost one), or nullptr.
TWinControl* WindowFromPoint(TPoint screen);

// ---------------------------------------------------------------------------------------------
// Synthetic input

// Input as the window system delivers it, for tests and tools: each call hands one event to the
// control's window through the window system's own dispatch (focus on click, parents hearing the
// wheel a control ignores) and puts the mouse at the point first. Coordinates are the control's;
// held are the buttons and keys down during the event.
void SimulateMouseDown(TWinControl& control, TMouseButton button, int x, int y, TShiftState held = 0);
void SimulateMouseMove(TWinControl& control, int x, int y, TShiftState held = 0);
void SimulateMouseUp(TWinControl& control, TMouseButton button, int x, int y, TShiftState held = 0);
// The second press of a double click (after a press and a release at the same point).
void SimulateDoubleClick(TWinControl& control, TMouseButton button, int x, int y, TShiftState held = 0);
void SimulateMouseWheel(TWinControl& control, int wheelDelta, int x, int y, TShiftState held = 0);
// A key pressed and released on the control (a virtual-key code); a character key also types it.
void SimulateKey(TWinControl& control, int key, TShiftState held = 0);
// The user works a scroll bar: a line or page step, a jump to either end, or the thumb dragged to
// the position (scTrack) and let go (scPosition).
void SimulateScroll(TScrollBar& bar, TScrollCode code, int position = 0);
