// Windowed controls on Qt widgets: each control owns one widget that reports size, focus and paint
// back to it; paints go through an offscreen bitmap per clip rectangle; scroll bars map VCL ranges.
#include "platform/Controls.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/GraphicsQt.h"

// ---------------------------------------------------------------------------------------------
// Application

void EnsureWidgetApplication() {
  EnsureGuiApplication();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw EInvalidOperation("Windows need the widget application: make the first control before any font or picture");
}

// ---------------------------------------------------------------------------------------------
// Cursors

namespace {

Qt::CursorShape CursorShape(TCursor cursor) {
  switch (cursor) {
    case crIBeam:
    case 2:
      return Qt::IBeamCursor;
    case crCross:
      return Qt::CrossCursor;
    case crSizeNS:
    case 3:
    case 5:
      return Qt::SizeVerCursor;
    case crUpArrow:
    case 4:
      return Qt::UpArrowCursor;
    case crHourGlass:
      return Qt::WaitCursor;
    case crNo:
      return Qt::ForbiddenCursor;
    case crHandPoint:
    case 1:
      return Qt::PointingHandCursor;
    default:
      return Qt::ArrowCursor;
  }
}

TCursor CurrentScreenCursor = crDefault;

}  // namespace

TCursor ScreenCursor() { return CurrentScreenCursor; }

void SetScreenCursor(TCursor cursor) {
  if (cursor == CurrentScreenCursor) return;
  EnsureWidgetApplication();
  if (CurrentScreenCursor != crDefault) QGuiApplication::restoreOverrideCursor();
  if (cursor != crDefault) QGuiApplication::setOverrideCursor(QCursor(CursorShape(cursor)));
  CurrentScreenCursor = cursor;
}

TCursorSwitch::TCursorSwitch(TCursor cursor) : FSaved(ScreenCursor()) { SetScreenCursor(cursor); }

TCursorSwitch::~TCursorSwitch() {
  try {
    SetScreenCursor(FSaved);
  } catch (...) {
    // Restoring a cursor cannot fail in a way worth reporting from a destructor.
  }
}

// ---------------------------------------------------------------------------------------------
// The native windows

namespace {

// An exception cannot pass through the window system's event dispatch: it is reported and the
// event ends, as the message loop reports an exception and goes on.
void ReportEventException(const char* what) { std::fprintf(stderr, "vandrel: %s\n", what); }

}  // namespace

struct TWinControl::Impl {
  QPointer<QWidget> Widget;

  static void Paint(TWinControl* owner, QWidget* widget, QPaintEvent* event) {
    if (!owner) return;
    try {
      QPainter screen(widget);
      for (const QRect& q : event->region()) {
        TRect r = Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        if (r.IsEmpty()) continue;
        // The rectangle is drawn in control coordinates into a bitmap of its own size.
        TBitmap offscreen(r.Width(), r.Height());
        TRasterDC& dc = offscreen.DC();
        SetWindowOrgEx(&dc, r.Left, r.Top, nullptr);
        IntersectClipRect(&dc, r.Left, r.Top, r.Right, r.Bottom);
        TCanvas canvas(&dc);
        owner->PaintClip(canvas, r);
        screen.drawImage(q.topLeft(), offscreen.Internal().Image);
      }
    } catch (const std::exception& e) {
      ReportEventException(e.what());
    }
  }

  static void Resized(TWinControl* owner) {
    if (!owner) return;
    try {
      owner->SizeChanged();
    } catch (const std::exception& e) {
      ReportEventException(e.what());
    }
  }

  static void Focus(TWinControl* owner, bool in) {
    if (!owner) return;
    try {
      if (in)
        owner->DoEnter();
      else
        owner->DoExit();
    } catch (const std::exception& e) {
      ReportEventException(e.what());
    }
  }

  static void Scrolled(TScrollBar* bar, TScrollCode code, int position) {
    if (!bar) return;
    try {
      bar->Scrolled(code, position);
    } catch (const std::exception& e) {
      ReportEventException(e.what());
    }
  }
};

namespace {

class ControlWidget : public QWidget {
 public:
  ControlWidget(TWinControl* owner, QWidget* parent) : QWidget(parent), Owner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  TWinControl* Owner;

 protected:
  void paintEvent(QPaintEvent* event) override { TWinControl::Impl::Paint(Owner, this, event); }
  void resizeEvent(QResizeEvent*) override { TWinControl::Impl::Resized(Owner); }
  void focusInEvent(QFocusEvent* e) override {
    QWidget::focusInEvent(e);
    TWinControl::Impl::Focus(Owner, true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QWidget::focusOutEvent(e);
    TWinControl::Impl::Focus(Owner, false);
  }
};

class ScrollBarWidget : public QScrollBar {
 public:
  ScrollBarWidget(TWinControl* owner, Qt::Orientation orientation, QWidget* parent)
      : QScrollBar(orientation, parent), Owner(owner) {}
  TWinControl* Owner;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollBar::resizeEvent(e);
    TWinControl::Impl::Resized(Owner);
  }
};

TScrollCode CodeOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return scLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return scLineDown;
    case QAbstractSlider::SliderPageStepSub:
      return scPageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return scPageDown;
    case QAbstractSlider::SliderToMinimum:
      return scTop;
    case QAbstractSlider::SliderToMaximum:
      return scBottom;
    case QAbstractSlider::SliderMove:
      return scTrack;
    default:
      return scEndScroll;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TWinControl* parent) : TWinControl(parent, TWindowKind::Plain) {}

TWinControl::TWinControl(TWinControl* parent, TWindowKind kind)
    : FParent(parent), FImpl(std::make_unique<Impl>()) {
  EnsureWidgetApplication();
  QWidget* parentWidget = parent ? parent->FImpl->Widget.data() : nullptr;
  switch (kind) {
    case TWindowKind::Plain:
      FImpl->Widget = new ControlWidget(this, parentWidget);
      break;
    case TWindowKind::HorzScrollBar:
      FImpl->Widget = new ScrollBarWidget(this, Qt::Horizontal, parentWidget);
      break;
    case TWindowKind::VertScrollBar:
      FImpl->Widget = new ScrollBarWidget(this, Qt::Vertical, parentWidget);
      break;
  }
  Placed();
}

TWinControl::TWinControl(TWinControl* parent, QWidget* widget) : FParent(parent), FImpl(std::make_unique<Impl>()) {
  EnsureWidgetApplication();
  FImpl->Widget = widget;
  if (parent) widget->setParent(parent->FImpl->Widget.data());
  Placed();
}

void TWinControl::Placed() {
  QWidget* parentWidget = FParent ? FParent->FImpl->Widget.data() : nullptr;
  TWinControl* parent = FParent;
  FImpl->Widget->setFocusPolicy(Qt::StrongFocus);
  // Children show with their parent unless hidden; a window without a parent waits for Show.
  if (parentWidget) FImpl->Widget->show();
  if (parent) parent->FChildren.push_back(this);
  FNotifiedWidth = Width();
  FNotifiedHeight = Height();
}

TWinControl::~TWinControl() {
  if (FParent) {
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Children that outlive this control lose their parent (their windows go with this one).
  for (TWinControl* child : FChildren) child->FParent = nullptr;
  if (QWidget* w = FImpl->Widget.data()) {
    if (auto* cw = dynamic_cast<ControlWidget*>(w)) cw->Owner = nullptr;
    if (auto* sw = dynamic_cast<ScrollBarWidget*>(w)) sw->Owner = nullptr;
    delete w;
  }
}

QWidget* TWinControl::NativeWidget() const { return FImpl->Widget.data(); }

int TWinControl::Left() const { return FImpl->Widget ? FImpl->Widget->x() : 0; }
int TWinControl::Top() const { return FImpl->Widget ? FImpl->Widget->y() : 0; }
int TWinControl::Width() const { return FImpl->Widget ? FImpl->Widget->width() : 0; }
int TWinControl::Height() const { return FImpl->Widget ? FImpl->Widget->height() : 0; }

void TWinControl::SetBounds(int left, int top, int width, int height) {
  QWidget* w = FImpl->Widget.data();
  if (!w) return;
  width = std::max(0, width);
  height = std::max(0, height);
  if (w->x() != left || w->y() != top || w->width() != width || w->height() != height)
    w->setGeometry(left, top, width, height);
  // Hidden windows hear of their size only when shown: the change is reported here at once.
  SizeChanged();
}

void TWinControl::SizeChanged() {
  if (Width() == FNotifiedWidth && Height() == FNotifiedHeight) return;
  FNotifiedWidth = Width();
  FNotifiedHeight = Height();
  AlignChildren();
  Resize();
  if (OnResize) OnResize(this);
}

void TWinControl::SetAlign(TAlign align) {
  FAlign = align;
  if (FParent) FParent->AlignChildren();
}

void TWinControl::AlignChildren() {
  TRect area = ClientRect();
  for (TWinControl* child : FChildren) {
    switch (child->FAlign) {
      case alClient:
        child->SetBounds(area.Left, area.Top, area.Width(), area.Height());
        break;
      case alTop:
        child->SetBounds(area.Left, area.Top, area.Width(), child->Height());
        area.Top += child->Height();
        break;
      case alBottom:
        child->SetBounds(area.Left, area.Bottom - child->Height(), area.Width(), child->Height());
        area.Bottom -= child->Height();
        break;
      case alLeft:
        child->SetBounds(area.Left, area.Top, child->Width(), area.Height());
        area.Left += child->Width();
        break;
      case alRight:
        child->SetBounds(area.Right - child->Width(), area.Top, child->Width(), area.Height());
        area.Right -= child->Width();
        break;
      case alNone:
        break;
    }
  }
}

bool TWinControl::Visible() const { return FImpl->Widget && !FImpl->Widget->isHidden(); }

void TWinControl::SetVisible(bool visible) {
  if (FImpl->Widget) FImpl->Widget->setVisible(visible);
}

bool TWinControl::Showing() const { return FImpl->Widget && FImpl->Widget->isVisible(); }

bool TWinControl::Enabled() const { return FImpl->Widget && FImpl->Widget->isEnabled(); }

void TWinControl::SetEnabled(bool enabled) {
  if (FImpl->Widget) FImpl->Widget->setEnabled(enabled);
}

void TWinControl::SetTabStop(bool tabStop) {
  FTabStop = tabStop;
  QWidget* w = FImpl->Widget.data();
  if (!w) return;
  // Off the tab order a control still takes the focus by a click; a scroll bar then takes none.
  if (tabStop)
    w->setFocusPolicy(Qt::StrongFocus);
  else
    w->setFocusPolicy(qobject_cast<QScrollBar*>(w) ? Qt::NoFocus : Qt::ClickFocus);
}

TColor TWinControl::Color() const {
  if (FParentColor && FParent) return FParent->Color();
  return FColor;
}

void TWinControl::SetColor(TColor color) {
  if (FColor == color && !FParentColor) return;
  FColor = color;
  FParentColor = false;
  Invalidate();
  // Children that take the parent's colour change with it.
  for (TWinControl* child : FChildren)
    if (child->FParentColor) child->Invalidate();
}

void TWinControl::SetParentColor(bool parentColor) {
  FParentColor = parentColor;
  Invalidate();
}

void TWinControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!FImpl->Widget) return;
  if (cursor == crDefault)
    FImpl->Widget->unsetCursor();
  else
    FImpl->Widget->setCursor(QCursor(CursorShape(cursor)));
}

bool TWinControl::Focused() const { return FImpl->Widget && FImpl->Widget->hasFocus(); }

bool TWinControl::CanFocus() const {
  return FImpl->Widget && FImpl->Widget->isVisible() && FImpl->Widget->isEnabled();
}

void TWinControl::SetFocus() {
  if (FImpl->Widget) FImpl->Widget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::Invalidate() {
  if (FImpl->Widget) FImpl->Widget->update();
}

void TWinControl::InvalidateRect(const TRect& r) {
  if (FImpl->Widget && !r.IsEmpty()) FImpl->Widget->update(r.Left, r.Top, r.Width(), r.Height());
}

void TWinControl::Update() {
  if (FImpl->Widget && FImpl->Widget->isVisible()) FImpl->Widget->repaint();
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

TCanvas& TWinControl::Canvas() {
  if (!FMeasureBitmap) FMeasureBitmap = std::make_unique<TBitmap>(1, 1);
  return FMeasureBitmap->Canvas();
}

void TWinControl::PaintTo(TBitmap& target, int x, int y) {
  QWidget* w = FImpl->Widget.data();
  if (!w || target.Empty()) return;
  QPainter painter(&target.Internal().Image);
  w->render(&painter, QPoint(x, y), QRegion(), QWidget::DrawChildren);
}

void TWinControl::PaintClip(TCanvas& canvas, const TRect& clip) {
  canvas.Brush().SetColor(Color());
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(clip);
}

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TWinControl* parent) : TWinControl(parent) {
  // A panel never takes the focus itself: a click on it focuses the control it lies in.
  SetTabStop(false);
  if (QWidget* w = Internal().Widget.data()) w->setFocusPolicy(Qt::NoFocus);
}

void TCustomPanel::SetBorderStyle(TBorderStyle style) {
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel bevel) {
  FBevelInner = bevel;
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel bevel) {
  FBevelOuter = bevel;
  Invalidate();
}

void TCustomPanel::PaintClip(TCanvas& canvas, const TRect& clip) {
  TWinControl::PaintClip(canvas, clip);
  TRect r = ClientRect();
  auto frame = [&](TColor topLeft, TColor bottomRight) {
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(topLeft);
    canvas.MoveTo(r.Left, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Top);
    canvas.LineTo(r.Right - 1, r.Top);
    canvas.Pen().SetColor(bottomRight);
    canvas.LineTo(r.Right - 1, r.Bottom - 1);
    canvas.LineTo(r.Left, r.Bottom - 1);
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  };
  if (FBorderStyle == bsSingle) frame(clWindowFrame, clWindowFrame);
  for (TPanelBevel bevel : {FBevelOuter, FBevelInner}) {
    if (bevel == bvNone || r.IsEmpty()) continue;
    TColor light = FCtl3D ? clBtnHighlight : clWindowFrame;
    TColor dark = FCtl3D ? clBtnShadow : clWindowFrame;
    if (bevel == bvRaised)
      frame(light, dark);
    else
      frame(dark, light);
  }
}

// ---------------------------------------------------------------------------------------------
// TScrollBar

TScrollBar::TScrollBar(TWinControl* parent, TScrollBarKind kind)
    : TWinControl(parent, kind == sbHorizontal ? TWindowKind::HorzScrollBar : TWindowKind::VertScrollBar),
      FKind(kind) {
  if (kind == sbHorizontal)
    SetBounds(0, 0, 121, DefaultScrollBarWidth);
  else
    SetBounds(0, 0, DefaultScrollBarWidth, 121);
  auto* bar = static_cast<QScrollBar*>(Internal().Widget.data());
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
    if (action == QAbstractSlider::SliderNoAction) return;
    TWinControl::Impl::Scrolled(this, CodeOfAction(action), bar->sliderPosition());
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar] {
    TWinControl::Impl::Scrolled(this, scPosition, bar->sliderPosition());
  });
  Apply();
}

void TScrollBar::SetMin(int min) {
  TScrollInfo info = FInfo;
  info.Min = min;
  SetScrollInfo(info);
}

void TScrollBar::SetMax(int max) {
  TScrollInfo info = FInfo;
  info.Max = max;
  SetScrollInfo(info);
}

void TScrollBar::SetPageSize(int page) {
  TScrollInfo info = FInfo;
  info.Page = page;
  SetScrollInfo(info);
}

void TScrollBar::SetPosition(int position) {
  TScrollInfo info = FInfo;
  info.Position = position;
  SetScrollInfo(info);
}

void TScrollBar::SetParams(int position, int min, int max) {
  TScrollInfo info = FInfo;
  info.Position = position;
  info.Min = min;
  info.Max = max;
  SetScrollInfo(info);
}

void TScrollBar::SetScrollInfo(const TScrollInfo& info) {
  FInfo = info;
  if (FInfo.Max < FInfo.Min) FInfo.Max = FInfo.Min;
  FInfo.Page = std::clamp(FInfo.Page, 0, Saturate(std::max(0LL, 1LL + FInfo.Max - FInfo.Min)));
  // The thumb stops where the page reaches the end of the range.
  long long top = FInfo.Page > 0 ? static_cast<long long>(FInfo.Max) - FInfo.Page + 1 : FInfo.Max;
  int lastPosition = static_cast<int>(std::max<long long>(FInfo.Min, top));
  FInfo.Position = std::clamp(FInfo.Position, FInfo.Min, lastPosition);
  Apply();
}

int TScrollBar::TrackPosition() const {
  auto* bar = static_cast<QScrollBar*>(Internal().Widget.data());
  return bar ? bar->sliderPosition() : FInfo.Position;
}

void TScrollBar::Apply() {
  auto* bar = static_cast<QScrollBar*>(Internal().Widget.data());
  if (!bar) return;
  long long top = FInfo.Page > 0 ? static_cast<long long>(FInfo.Max) - FInfo.Page + 1 : FInfo.Max;
  QSignalBlocker block(bar);
  bar->setRange(FInfo.Min, static_cast<int>(std::max<long long>(FInfo.Min, top)));
  bar->setPageStep(FInfo.Page > 0 ? FInfo.Page : FLargeChange);
  bar->setSingleStep(FSmallChange);
  bar->setValue(FInfo.Position);
  bar->setSliderPosition(FInfo.Position);
}

void TScrollBar::Scrolled(TScrollCode code, int position) {
  if (OnScroll) OnScroll(this, code, position);
  SetPosition(position);
}
