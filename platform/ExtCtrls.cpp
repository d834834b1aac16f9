// Labels, speed buttons, paint boxes, scroll boxes and spin edits: labels, paint boxes and scroll
// boxes are the platform's own windows; speed buttons and spin edits are Qt widgets.
#include "platform/ExtCtrls.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

#include "platform/Charset.h"
#include "platform/ControlsQt.h"
#include "platform/GraphicsQt.h"

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TWinControl* parent) : TWinControl(parent) {
  SetParentColor(true);
  // A label takes no input, so the Tab key passes it by.
  SetTabStop(false);
  SetBounds(0, 0, 65, 17);
  Font.SetName("Tahoma");
  Font.SetHeight(-11);
}

void TLabel::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  Repaint();
}

void TLabel::PaintClip(TCanvas& canvas, const TRect& clip) {
  TWinControl::PaintClip(canvas, clip);
  canvas.SetFont(Font);
  // A clear brush keeps the text from filling its own background over what the base class painted.
  canvas.Brush().SetStyle(bsClear);
  const int w = canvas.TextWidth(FCaption), h = canvas.TextHeight(FCaption);
  int x = 0;
  // In a label 65 wide, a text 40 wide starts at 12 when centred and at 25 when right-aligned. A
  // text wider than the label gets a negative start and loses its beginning.
  if (Alignment == taCenter) x = (Width() - w) / 2;
  if (Alignment == taRightJustify) x = Width() - w;
  // A text taller than the label starts at 0, so that its top stays visible and the bottom is cut.
  canvas.TextOut(x, std::max(0, (Height() - h) / 2), FCaption);
}

// ---------------------------------------------------------------------------------------------
// TSpeedButton

TSpeedButton::TSpeedButton(TWinControl* parent) : TStdControl(parent, new TOwned<QToolButton, false>()) {
  SetBounds(0, 0, 25, 25);
  SetTabStop(false);
  auto* button = NativeAs<QToolButton>(*this);
  button->setAutoRaise(true);
  button->setCheckable(false);
  QObject::connect(button, &QToolButton::clicked, button, [this] {
    DeliverEvent(this, [this] { Click(); });
  });
}

std::string TSpeedButton::Caption() const { return FromNative(NativeAs<QToolButton>(*this)->text().toStdString()); }

void TSpeedButton::SetCaption(const std::string& caption) {
  NativeAs<QToolButton>(*this)->setText(QString::fromStdString(ToNative(caption)));
}

void TSpeedButton::ShowState() {
  auto* button = NativeAs<QToolButton>(*this);
  // Qt ignores setChecked(true) on a button that is not checkable, so checkable has to be set
  // first.
  button->setCheckable(FDown);
  button->setChecked(FDown);
}

void TSpeedButton::SetDown(bool down) {
  // A button outside a group (GroupIndex 0) cannot stay down.
  if (GroupIndex == 0) down = false;
  if (down == FDown) return;
  FDown = down;
  ShowState();
  // Only a button going down affects its siblings; without a parent there are none to look
  // through.
  if (!down || !Parent()) return;
  // The other buttons of the group go up.
  TWinControl* parent = Parent();
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
    if (other && other != this && other->GroupIndex == GroupIndex && other->FDown) {
      // The flag is cleared directly, not through SetDown, and no OnClick runs for the sibling.
      // With A and B in group 3 and A down, B.SetDown(true) leaves only B down.
      other->FDown = false;
      other->ShowState();
    }
  }
}

void TSpeedButton::Click() {
  if (GroupIndex != 0) {
    if (!FDown)
      SetDown(true);
    else if (AllowAllUp)
      SetDown(false);
  }
  // Called after the group is settled, so the handler sees the new down states of this button and
  // its siblings.
  if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TPaintBox

TPaintBox::TPaintBox(TWinControl* parent) : TWinControl(parent) {
  SetTabStop(false);
  SetParentColor(true);
}

void TPaintBox::PaintClip(TCanvas& canvas, const TRect& clip) {
  // The base class paints first, so that what OnPaint draws lies on top.
  TWinControl::PaintClip(canvas, clip);
  if (OnPaint) OnPaint(this, canvas, clip);
}

// ---------------------------------------------------------------------------------------------
// TScrollBox

TScrollBox::TScrollBox(TWinControl* parent) : TWinControl(parent) {
  SetTabStop(false);
  FViewport = std::make_unique<TWinControl>(this);
  FViewport->SetTabStop(false);
  FHorz = std::make_unique<TScrollBar>(this, sbHorizontal);
  FVert = std::make_unique<TScrollBar>(this, sbVertical);
  // Both handlers shift the content by the negative of the bar's position: at position 120 its
  // left or top edge lies 120 pixels outside the view.
  FHorz->OnScroll = [this](TObject*, TScrollCode, int& position) {
    if (FContent) FContent->SetLeft(-position);
  };
  FVert->OnScroll = [this](TObject*, TScrollCode, int& position) {
    if (FContent) FContent->SetTop(-position);
  };
  FHorz->SetTabStop(false);
  FVert->SetTabStop(false);
  // Needs the viewport and both bars, so it comes after they are made.
  Arrange();
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::SetContent(TWinControl* content) {
  // Only the pointer is kept: the content is neither given a parent here nor owned. Null is
  // allowed and gives both bars an empty range.
  FContent = content;
  UpdateRanges();
}

void TScrollBox::SetBarsVisible(bool visible) {
  if (visible == FBarsVisible) return;
  FBarsVisible = visible;
  Arrange();
}

// A box smaller than a scroll bar has a view of 0, never a negative one.
int TScrollBox::ViewWidth() const { return std::max(0, Width() - (FBarsVisible ? DefaultScrollBarWidth : 0)); }
int TScrollBox::ViewHeight() const { return std::max(0, Height() - (FBarsVisible ? DefaultScrollBarWidth : 0)); }
int TScrollBox::HorzPosition() const { return FHorz->Position(); }
int TScrollBox::VertPosition() const { return FVert->Position(); }

void TScrollBox::SetHorzPosition(int position) {
  FHorz->SetPosition(position);
  // The position is read back from the bar, so the content follows what the bar took and not what
  // was asked for.
  if (FContent) FContent->SetLeft(-FHorz->Position());
}

void TScrollBox::SetVertPosition(int position) {
  FVert->SetPosition(position);
  if (FContent) FContent->SetTop(-FVert->Position());
}

// Fits both bars to the content and the view, then moves the content to match. The content's size
// is read only here, so a change of it counts from the next call.
void TScrollBox::UpdateRanges() {
  const int cw = FContent ? FContent->Width() : 0, ch = FContent ? FContent->Height() : 0;
  const int vw = ViewWidth(), vh = ViewHeight();
  FHorz->SetPageSize(0);
  FVert->SetPageSize(0);
  // The maximum is the part of the content that does not fit. Content 500 wide in a view of 200
  // gives 0 to 300, and a position of 350 drops to 300; content 150 wide gives 0 to 0 and returns
  // to the left edge.
  FHorz->SetParams(std::min(FHorz->Position(), std::max(0, cw - vw)), 0, std::max(0, cw - vw));
  FVert->SetParams(std::min(FVert->Position(), std::max(0, ch - vh)), 0, std::max(0, ch - vh));
  // A page step is one full view, but at least 1 even when the view has no size.
  FHorz->SetLargeChange(std::max(1, vw));
  FVert->SetLargeChange(std::max(1, vh));
  FHorz->SetSmallChange(16);
  FVert->SetSmallChange(16);
  if (FContent) FContent->SetBounds(-FHorz->Position(), -FVert->Position(), cw, ch);
}

void TScrollBox::Arrange() {
  const int bar = FBarsVisible ? DefaultScrollBarWidth : 0;
  FViewport->SetBounds(0, 0, ViewWidth(), ViewHeight());
  FHorz->SetVisible(FBarsVisible);
  FVert->SetVisible(FBarsVisible);
  if (FBarsVisible) {
    // Each bar stops short of the other, which leaves a square of the bar's width free in the
    // bottom right corner.
    FHorz->SetBounds(0, Height() - bar, std::max(0, Width() - bar), bar);
    FVert->SetBounds(Width() - bar, 0, bar, std::max(0, Height() - bar));
  }
  // Comes last because the view's size, and with it the scroll range, depends on whether the bars
  // are shown.
  UpdateRanges();
}

void TScrollBox::Resize() { Arrange(); }

// ---------------------------------------------------------------------------------------------
// TSpinEdit

TSpinEdit::TSpinEdit(TWinControl* parent) : TStdControl(parent, new TOwned<QSpinBox, false>()) {
  SetBounds(0, 0, 121, 22);
  // QSpinBox limits its value to the range: SetValue(150) gives 100 until SetMaxValue has raised
  // the limit, so the range must be set before the value.
  NativeAs<QSpinBox>(*this)->setRange(0, 100);
}

int TSpinEdit::Value() const { return NativeAs<QSpinBox>(*this)->value(); }
void TSpinEdit::SetValue(int value) { NativeAs<QSpinBox>(*this)->setValue(value); }
int TSpinEdit::MinValue() const { return NativeAs<QSpinBox>(*this)->minimum(); }
int TSpinEdit::MaxValue() const { return NativeAs<QSpinBox>(*this)->maximum(); }
// Qt keeps the range in order: a minimum of 200 against a maximum of 100 raises the maximum to 200
// as well, and the value with it. SetMaxValue likewise lowers a minimum that lies above it.
void TSpinEdit::SetMinValue(int value) { NativeAs<QSpinBox>(*this)->setMinimum(value); }
void TSpinEdit::SetMaxValue(int value) { NativeAs<QSpinBox>(*this)->setMaximum(value); }
void TSpinEdit::SelectAll() { NativeAs<QSpinBox>(*this)->selectAll(); }
