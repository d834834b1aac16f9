// Windowed controls on Qt widgets: each control owns one widget that reports size, focus and paint
// back to it; paints go through an offscreen bitmap per clip rectangle; scroll bars map VCL ranges.
#include "platform/Controls.h"
#include "platform/Dialogs.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QTransform>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/ControlsQt.h"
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

std::map<TCursor, QCursor>& CursorTable() {
  static std::map<TCursor, QCursor> table;
  return table;
}

Qt::CursorShape CursorShape(TCursor cursor) {
  switch (cursor) {
    case crIBeam:
    case 2:
      return Qt::IBeamCursor;
    case crCross:
      return Qt::CrossCursor;
    case crHSplit:
      return Qt::SplitHCursor;
    case crVSplit:
      return Qt::SplitVCursor;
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

QCursor CursorOf(TCursor cursor) {
  auto& table = CursorTable();
  auto it = table.find(cursor);
  return it != table.end() ? it->second : QCursor(CursorShape(cursor));
}

TCursor CurrentScreenCursor = crDefault;

}  // namespace

bool LoadCursorResource(TCursor slot, const std::string& name, int hotX, int hotY) {
  if (slot < 1) return false;
  EnsureWidgetApplication();
  QPixmap picture(QString::fromStdString(":/vandrel/" + name));
  if (picture.isNull()) return false;
  CursorTable()[slot] = QCursor(picture, hotX, hotY);
  return true;
}

bool CursorSlotLoaded(TCursor slot) { return CursorTable().count(slot) != 0; }

bool GetCursorPos(TPoint& pos) {
  EnsureWidgetApplication();
  QPoint p = QCursor::pos();
  pos = TPoint{p.x(), p.y()};
  return true;
}

void SetCursorPos(int x, int y) {
  EnsureWidgetApplication();
  QCursor::setPos(x, y);
}

TCursor ScreenCursor() { return CurrentScreenCursor; }

void SetScreenCursor(TCursor cursor) {
  if (cursor == CurrentScreenCursor) return;
  EnsureWidgetApplication();
  if (CurrentScreenCursor != crDefault) QGuiApplication::restoreOverrideCursor();
  if (cursor != crDefault) QGuiApplication::setOverrideCursor(CursorOf(cursor));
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
// The posted message's event.
class MessageEvent : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
  }
  explicit MessageEvent(const TMessage& message) : QEvent(Kind()), Message(message) {}
  TMessage Message;
};

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool ButtonOf(Qt::MouseButton qb, TMouseButton& button) {
  switch (qb) {
    case Qt::LeftButton:
      button = mbLeft;
      return true;
    case Qt::RightButton:
      button = mbRight;
      return true;
    case Qt::MiddleButton:
      button = mbMiddle;
      return true;
    default:
      return false;
  }
}

// The virtual-key code of a Qt key; 0 for keys without one.
int VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    default: return 0;
  }
}

int QtKeyOf(int vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  for (int key : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,
                  Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home,
                  Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete,
                  Qt::Key_Asterisk})
    if (VirtualKeyOf(key) == vk) return key;
  return Qt::Key_unknown;
}

// Events being handled by controls: while any is, a control's window is destroyed only once the
// handling has returned, since a handler may free the control whose event is still on the stack.
int DispatchDepth = 0;

struct DispatchScope {
  DispatchScope() { ++DispatchDepth; }
  ~DispatchScope() { --DispatchDepth; }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

}  // namespace

namespace {
// Focus given to a control of a window that is not active yet reaches the control only when the
// window becomes active, some events later. The program counts the focus as given at once: such a
// control is entered when its focus is given and named here, so that its later focus-in does not
// enter it a second time.
TWinControl* EarlyFocus = nullptr;
// The largest paint memory a control keeps (4096 by 4096 pixels); larger paints make their own.
constexpr long long MaxPaintBufferBytes = 64LL << 20;
}  // namespace

struct TWinControl::Impl {
  QPointer<QWidget> Widget;

  // The memory that paints draw into when the control keeps it (KeepPaintBuffer): made, and
  // written once, when the control grows, so that a paint neither allocates a bitmap nor touches
  // fresh pages. InUse guards it against a paint started from within a paint.
  QImage PaintBuffer;
  bool KeepsBuffer = false;
  bool BufferInUse = false;

  void GrowPaintBuffer(int width, int height) {
    if (!KeepsBuffer || BufferInUse || width <= 0 || height <= 0) return;
    if (PaintBuffer.width() >= width && PaintBuffer.height() >= height) return;
    width = std::max(width, PaintBuffer.width());
    height = std::max(height, PaintBuffer.height());
    PaintBuffer = QImage();
    if (PixelBytesAbove(width, height, MaxPaintBufferBytes)) return;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return;  // paints make their own bitmaps
    image.fill(Qt::white);
    PaintBuffer = std::move(image);
  }

  // Makes offscreen the white bitmap that a paint of rect draws into straight over the pixels
  // that screen paints on, when screen draws on a 32-bit image at a whole-pixel offset and may
  // write all of rect there: the copy from a bitmap of its own would give those pixels exactly
  // (it is opaque and covers rect). The part of rect beyond the image's edges is left out of
  // rect, as the copy would leave it out. Answers the first pixel's address there, or null,
  // leaving offscreen and rect alone, otherwise.
  static const uchar* PaintInPlace(QPainter& screen, QRect& rect, TBitmap& offscreen) {
    QPaintEngine* engine = screen.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || screen.hasClipping()) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    if (image->devicePixelRatio() != 1.0 ||
        (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied))
      return nullptr;
    const QTransform t = screen.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()))
      return nullptr;
    const QPoint offset(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    const QRect onDevice = rect.translated(offset) & image->rect();
    if (onDevice.isEmpty()) return nullptr;
    const QRegion allowed = engine->systemClip();
    if (!allowed.isEmpty() && !(QRegion(onDevice) - allowed).isEmpty()) return nullptr;
    if (!image->isDetached()) return nullptr;  // pixels shared with another image stay as they are
    uchar* bits = image->bits();
    if (!bits) return nullptr;
    const qsizetype stride = image->bytesPerLine();
    QImage view(bits + onDevice.top() * stride + onDevice.left() * 4, onDevice.width(),
                onDevice.height(), stride, QImage::Format_RGB32);
    if (view.isNull()) return nullptr;
    const uchar* first = view.constBits();
    TBitmap::Impl& target = offscreen.Internal();
    target.Image = std::move(view);
    target.WhitePending = true;  // filled white unless the paint's first fill covers it
    rect = onDevice.translated(-offset);
    return first;
  }

  // Makes offscreen the white bitmap of width by height that a paint draws into: over the kept
  // memory when there is enough of it (answers true: the memory is then in use), else its own.
  bool TakePaintBuffer(TBitmap& offscreen, int width, int height) {
    if (KeepsBuffer && !BufferInUse) GrowPaintBuffer(width, height);
    if (!KeepsBuffer || BufferInUse || PaintBuffer.width() < width || PaintBuffer.height() < height) {
      offscreen.SetSize(width, height);
      return false;
    }
    QImage view(PaintBuffer.bits(), width, height, PaintBuffer.bytesPerLine(), QImage::Format_RGB32);
    TBitmap::Impl& image = offscreen.Internal();
    image.Image = std::move(view);
    image.WhitePending = true;  // filled white unless the paint's first fill covers it
    BufferInUse = true;
    return true;
  }

  // Runs a handler of the owner; an exception ends the event, reported, as the message loop does.
  template <typename F>
  static void Run(TWinControl* owner, F&& f) {
    if (!owner) return;
    DispatchScope scope;
    try {
      f(owner);
    } catch (...) {
      // A handler that fails does not unwind into Qt: the failure is shown, the program goes on.
      ShowHandlerException();
    }
  }

  static void Paint(TWinControl* owner, QWidget* widget, QPaintEvent* event) {
    Run(owner, [&](TWinControl* o) {
      QPainter screen(widget);
      for (QRect q : event->region()) {
        if (q.isEmpty()) continue;
        // The rectangle is drawn in control coordinates over the target's own pixels where it can
        // be, else into a bitmap of its own size that is then copied there.
        Impl& impl = *o->FImpl;
        TBitmap offscreen;
        const uchar* inPlace = PaintInPlace(screen, q, offscreen);
        const TRect r = Rect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
        struct Release {
          Impl& Owner;
          bool Taken;
          ~Release() {
            if (Taken) Owner.BufferInUse = false;
          }
        } release{impl, inPlace == nullptr && impl.TakePaintBuffer(offscreen, r.Width(), r.Height())};
        TRasterDC& dc = offscreen.DC();
        SetWindowOrgEx(&dc, r.Left, r.Top, nullptr);
        IntersectClipRect(&dc, r.Left, r.Top, r.Right, r.Bottom);
        TCanvas canvas(&dc);
        o->PaintClip(canvas, r);
        const QImage& painted = offscreen.Internal().Image;  // ends the paint's own painter
        // A bitmap copied onto itself during the paint takes pixels of its own (Qt copies an image
        // drawn on itself): what it holds then is copied as from a bitmap of its own.
        if (painted.constBits() != inPlace) screen.drawImage(q.topLeft(), painted);
      }
    });
  }

  static void Resized(TWinControl* owner) {
    Run(owner, [](TWinControl* o) { o->SizeChanged(); });
  }

  static void Focus(TWinControl* owner, bool in) {
    if (in && owner == EarlyFocus) {
      EarlyFocus = nullptr;
      return;
    }
    if (in && EarlyFocus) {
      // Another control took the focus first: the one entered early is left.
      TWinControl* early = std::exchange(EarlyFocus, nullptr);
      Run(early, [](TWinControl* o) { o->DoExit(); });
    }
    Run(owner, [in](TWinControl* o) {
      if (in)
        o->DoEnter();
      else
        o->DoExit();
    });
  }

  static void Scrolled(TScrollBar* bar, TScrollCode code, int position) {
    Run(bar, [&](TWinControl*) { bar->Scrolled(code, position); });
  }

  static void Mouse(TWinControl* owner, QMouseEvent* e) {
    TMouseButton button = mbLeft;
    const bool known = ButtonOf(e->button(), button);
    const int x = static_cast<int>(e->position().x()), y = static_cast<int>(e->position().y());
    // While the event is handled the button counts as held on a press and as released after it.
    const TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
    Run(owner, [&](TWinControl* o) {
      switch (e->type()) {
        case QEvent::MouseButtonPress:
          if (known) o->MouseDown(button, shift, x, y);
          break;
        case QEvent::MouseButtonRelease:
          if (known) o->MouseUp(button, shift, x, y);
          break;
        case QEvent::MouseButtonDblClick:
          if (known) o->DblClick(button, shift, x, y);
          break;
        case QEvent::MouseMove:
          o->MouseMove(shift, x, y);
          break;
        default:
          break;
      }
    });
  }

  static bool Wheel(TWinControl* owner, QWheelEvent* e) {
    bool handled = false;
    QPoint global = e->globalPosition().toPoint();
    Run(owner, [&](TWinControl* o) {
      handled = o->DoMouseWheel(ShiftOf(e->modifiers(), e->buttons()), e->angleDelta().y(),
                                TPoint{global.x(), global.y()});
    });
    return handled;
  }

  // Answers whether a handler swallowed the key (set it, or the typed character, to 0).
  static bool Key(TWinControl* owner, QKeyEvent* e, bool down) {
    int key = VirtualKeyOf(e->key());
    const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
    bool swallowed = false;
    Run(owner, [&](TWinControl* o) {
      if (!down) {
        if (key) o->KeyUp(key, shift);
        swallowed = key == 0 && VirtualKeyOf(e->key()) != 0;
        return;
      }
      if (key) o->KeyDown(key, shift);
      if (key == 0 && VirtualKeyOf(e->key()) != 0) {
        swallowed = true;
        return;
      }
      std::string typed = Utf8ToBytes(e->text().toStdString(), ANSI_CHARSET);
      if (typed.size() == 1) {
        char c = typed[0];
        o->KeyPress(c);
        swallowed = c == 0;
      }
    });
    return swallowed;
  }

  static void Message(TWinControl* owner, TMessage& message) {
    Run(owner, [&](TWinControl* o) { o->WndProc(message); });
  }
};

namespace {

class ControlWidget : public QWidget, public TOwnedWidget {
 public:
  ControlWidget(TWinControl* owner, QWidget* parent) : QWidget(parent) {
    Owner = owner;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
  }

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
  void mousePressEvent(QMouseEvent* e) override { TWinControl::Impl::Mouse(Owner, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { TWinControl::Impl::Mouse(Owner, e); }
  void mouseMoveEvent(QMouseEvent* e) override { TWinControl::Impl::Mouse(Owner, e); }
  // The second press of a double click replaces its press: no press handling runs for it.
  void mouseDoubleClickEvent(QMouseEvent* e) override { TWinControl::Impl::Mouse(Owner, e); }
  // A turn that a control leaves unhandled goes to its parent, and so on up.
  void wheelEvent(QWheelEvent* e) override {
    QPointer<QWidget> self(this);
    for (TWinControl* o = Owner; o && self; o = o->Parent())
      if (TWinControl::Impl::Wheel(o, e)) break;
    e->accept();
  }
  void keyPressEvent(QKeyEvent* e) override { TWinControl::Impl::Key(Owner, e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { TWinControl::Impl::Key(Owner, e, false); }
  void customEvent(QEvent* e) override {
    if (e->type() == MessageEvent::Kind()) TWinControl::Impl::Message(Owner, static_cast<MessageEvent*>(e)->Message);
  }
};

class ScrollBarWidget : public QScrollBar, public TOwnedWidget {
 public:
  ScrollBarWidget(TWinControl* owner, Qt::Orientation orientation, QWidget* parent)
      : QScrollBar(orientation, parent) {
    Owner = owner;
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollBar::resizeEvent(e);
    TWinControl::Impl::Resized(Owner);
  }
  void customEvent(QEvent* e) override {
    if (e->type() == MessageEvent::Kind()) TWinControl::Impl::Message(Owner, static_cast<MessageEvent*>(e)->Message);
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

TWinControl* OwnerOf(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* ow = dynamic_cast<TOwnedWidget*>(w)) return ow->Owner;
  return nullptr;
}

}  // namespace

void DeliverFocus(TWinControl* owner, bool in) { TWinControl::Impl::Focus(owner, in); }

bool DeliverKey(TWinControl* owner, QKeyEvent* event, bool down) { return TWinControl::Impl::Key(owner, event, down); }

void DeliverEvent(TWinControl* owner, const std::function<void()>& handler) {
  TWinControl::Impl::Run(owner, [&](TWinControl*) { handler(); });
}

void PostMessage(TWinControl* control, unsigned msg, intptr_t wParam, intptr_t lParam) {
  if (!control || !control->FImpl->Widget) return;
  TMessage message;
  message.Msg = msg;
  message.WParam = wParam;
  message.LParam = lParam;
  QCoreApplication::postEvent(control->FImpl->Widget.data(), new MessageEvent(message));
}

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
  if (EarlyFocus == this) EarlyFocus = nullptr;
  if (FParent) {
    auto& siblings = FParent->FChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Children that outlive this control lose their parent (their windows go with this one).
  for (TWinControl* child : FChildren) child->FParent = nullptr;
  if (QWidget* w = FImpl->Widget.data()) {
    if (auto* ow = dynamic_cast<TOwnedWidget*>(w)) ow->Owner = nullptr;
    if (DispatchDepth > 0) {
      // An event of this window (or of one inside it) may still be on the stack: the window goes
      // out of sight and out of its parent now and is destroyed once the event loop is back.
      QObject::disconnect(w, nullptr, nullptr, nullptr);
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    } else {
      delete w;
    }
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

void TWinControl::KeepPaintBuffer() {
  FImpl->KeepsBuffer = true;
  FImpl->GrowPaintBuffer(Width(), Height());
}

void TWinControl::SizeChanged() {
  if (Width() == FNotifiedWidth && Height() == FNotifiedHeight) return;
  FNotifiedWidth = Width();
  FNotifiedHeight = Height();
  FImpl->GrowPaintBuffer(FNotifiedWidth, FNotifiedHeight);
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
    FImpl->Widget->setCursor(CursorOf(cursor));
}

bool TWinControl::Focused() const { return FImpl->Widget && (FImpl->Widget->hasFocus() || EarlyFocus == this); }

bool TWinControl::CanFocus() const {
  return FImpl->Widget && FImpl->Widget->isVisible() && FImpl->Widget->isEnabled();
}

void TWinControl::SetFocus() {
  QWidget* w = FImpl->Widget.data();
  if (!w) return;
  const bool had = w->hasFocus() || EarlyFocus == this;
  w->setFocus(Qt::OtherFocusReason);
  if (had || w->hasFocus() || !w->isVisible()) return;
  // The window is not active: the control is entered now, as a focus call answers at once.
  if (EarlyFocus) {
    TWinControl* early = std::exchange(EarlyFocus, nullptr);
    Impl::Run(early, [](TWinControl* o) { o->DoExit(); });
  }
  EarlyFocus = this;
  Impl::Run(this, [](TWinControl* o) { o->DoEnter(); });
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

void TWinControl::PaintTo(TBitmap& target, int x, int y, bool children) {
  QWidget* w = FImpl->Widget.data();
  if (!w || target.Empty()) return;
  QPainter painter(&target.Internal().Image);
  w->render(&painter, QPoint(x, y), QRegion(), children ? QWidget::DrawChildren : QWidget::RenderFlags());
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TWinControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TWinControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TWinControl::DblClick(TMouseButton button, TShiftState shift, int x, int y) {
  MouseDown(button, shift | ssDouble, x, y);
}

bool TWinControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  return handled;
}

void TWinControl::KeyDown(int& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(int& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::DragOver(TObject* source, int x, int y, TDragState state) {
  bool accept = false;
  if (OnDragOver) {
    accept = true;
    OnDragOver(this, source, x, y, state, accept);
  }
  return accept;
}

void TWinControl::DragDrop(TObject* source, int x, int y) {
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

TPoint TWinControl::ClientToScreen(TPoint p) const {
  if (!FImpl->Widget) return p;
  QPoint q = FImpl->Widget->mapToGlobal(QPoint(p.X, p.Y));
  return TPoint{q.x(), q.y()};
}

TPoint TWinControl::ScreenToClient(TPoint p) const {
  if (!FImpl->Widget) return p;
  QPoint q = FImpl->Widget->mapFromGlobal(QPoint(p.X, p.Y));
  return TPoint{q.x(), q.y()};
}

void TWinControl::ScrollWindow(int dx, int dy) {
  QWidget* w = FImpl->Widget.data();
  if (!w || (dx == 0 && dy == 0)) return;
  // Moves the pixels and the child windows; what is uncovered is marked for painting.
  w->scroll(dx, dy);
}

void TWinControl::PaintRectTo(TBitmap& target, const TRect& source, int x, int y) {
  QWidget* w = FImpl->Widget.data();
  if (!w || target.Empty() || source.IsEmpty()) return;
  QPainter painter(&target.Internal().Image);
  w->render(&painter, QPoint(x, y), QRegion(source.Left, source.Top, source.Width(), source.Height()),
            QWidget::DrawChildren);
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

void TCustomPanel::SetBevelWidth(int width) {
  width = std::max(1, width);
  if (width == FBevelWidth) return;
  FBevelWidth = width;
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
    for (int n = 0; n < FBevelWidth && !r.IsEmpty(); ++n) {
      if (bevel == bvRaised)
        frame(light, dark);
      else
        frame(dark, light);
    }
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

// ---------------------------------------------------------------------------------------------
// The window under a point

TWinControl* WindowFromPoint(TPoint screen) {
  EnsureWidgetApplication();
  return OwnerOf(QApplication::widgetAt(QPoint(screen.X, screen.Y)));
}

// ---------------------------------------------------------------------------------------------
// Synthetic input

namespace {

Qt::MouseButton QtButton(TMouseButton button) {
  switch (button) {
    case mbRight:
      return Qt::RightButton;
    case mbMiddle:
      return Qt::MiddleButton;
    default:
      return Qt::LeftButton;
  }
}

Qt::MouseButtons QtButtons(TShiftState held) {
  Qt::MouseButtons b = Qt::NoButton;
  if (held & ssLeft) b |= Qt::LeftButton;
  if (held & ssRight) b |= Qt::RightButton;
  if (held & ssMiddle) b |= Qt::MiddleButton;
  return b;
}

Qt::KeyboardModifiers QtModifiers(TShiftState held) {
  Qt::KeyboardModifiers m = Qt::NoModifier;
  if (held & ssShift) m |= Qt::ShiftModifier;
  if (held & ssCtrl) m |= Qt::ControlModifier;
  if (held & ssAlt) m |= Qt::AltModifier;
  return m;
}

void SendMouse(TWinControl& control, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x,
               int y, TShiftState held) {
  QWidget* w = control.Internal().Widget.data();
  if (!w) return;
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  // A scrolling widget (a tree, a list, a memo) takes its mouse in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && area->viewport()) {
    w = area->viewport();
    local = w->mapFromGlobal(global.toPoint());
  }
  QCursor::setPos(global.toPoint());
  QMouseEvent event(type, local, local, global, button, buttons, QtModifiers(held));
  QApplication::sendEvent(w, &event);
}

}  // namespace

void SimulateMouseDown(TWinControl& control, TMouseButton button, int x, int y, TShiftState held) {
  SendMouse(control, QEvent::MouseButtonPress, QtButton(button), QtButtons(held) | QtButton(button), x, y, held);
}

void SimulateMouseMove(TWinControl& control, int x, int y, TShiftState held) {
  SendMouse(control, QEvent::MouseMove, Qt::NoButton, QtButtons(held), x, y, held);
}

void SimulateMouseUp(TWinControl& control, TMouseButton button, int x, int y, TShiftState held) {
  SendMouse(control, QEvent::MouseButtonRelease, QtButton(button), QtButtons(held) & ~QtButton(button), x, y, held);
}

void SimulateDoubleClick(TWinControl& control, TMouseButton button, int x, int y, TShiftState held) {
  SendMouse(control, QEvent::MouseButtonDblClick, QtButton(button), QtButtons(held) | QtButton(button), x, y, held);
}

void SimulateMouseWheel(TWinControl& control, int wheelDelta, int x, int y, TShiftState held) {
  QWidget* w = control.Internal().Widget.data();
  if (!w) return;
  QPointF local(x, y);
  QPointF global = w->mapToGlobal(local.toPoint());
  QCursor::setPos(global.toPoint());
  QWheelEvent event(local, global, QPoint(), QPoint(0, wheelDelta), QtButtons(held), QtModifiers(held),
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}

void SimulateKey(TWinControl& control, int key, TShiftState held) {
  QWidget* w = control.Internal().Widget.data();
  if (!w) return;
  int qtKey = QtKeyOf(key);
  QString text;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE)
    text = QString(QChar((held & ssShift) || key < 'A' ? key : key + 32));
  else if (key == VK_RETURN)
    text = QStringLiteral("\r");  // as the keyboard types it
  QKeyEvent press(QEvent::KeyPress, qtKey, QtModifiers(held), text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, QtModifiers(held), text);
  QApplication::sendEvent(w, &release);
}

void SimulateScroll(TScrollBar& bar, TScrollCode code, int position) {
  auto* slider = static_cast<QScrollBar*>(bar.Internal().Widget.data());
  if (!slider) return;
  switch (code) {
    case scLineUp:
      slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case scLineDown:
      slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case scPageUp:
      slider->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case scPageDown:
      slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case scTop:
      slider->triggerAction(QAbstractSlider::SliderToMinimum);
      break;
    case scBottom:
      slider->triggerAction(QAbstractSlider::SliderToMaximum);
      break;
    case scTrack:
    case scPosition:
      slider->setSliderDown(true);
      slider->setSliderPosition(position);
      if (code == scPosition) slider->setSliderDown(false);
      break;
    default:
      break;
  }
}
