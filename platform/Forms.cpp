// The program window on a QWidget that holds a QMenuBar above the form's client widget, the
// application object and its message loop, and the display check made before any window exists.
#include "platform/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/Charset.h"
#include "platform/GraphicsQt.h"
#include "platform/WidgetsQt.h"
#include "platform/MenusQt.h"

// The top-level widget behind a form: its layout stacks the menu bar over the client widget, and
// its event overrides turn Qt's show and close events into the form's handlers and modal result.
// Owner is null while the form is being destroyed, so both overrides test it first.
struct TForm::Window : public QWidget {
  TForm* Owner;
  QMenuBar* MenuBar = nullptr;
  QVBoxLayout* Layout;
  explicit Window(TForm* owner) : Owner(owner) {
    Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    if (Owner && !Owner->FShown) {
      // Set before the handler runs, so a handler that hides and shows the window again does not
      // raise OnShow twice.
      Owner->FShown = true;
      if (Owner->OnShow) RunHandler([&] { Owner->OnShow(Owner); });
    }
  }
  void closeEvent(QCloseEvent* e) override {
    if (Owner && Owner->OnClose) RunHandler([&] { Owner->OnClose(Owner); });
    // OnClose has already run, so a result it chose stays; mrCancel only fills in for mrNone.
    // Outside ShowModal the result is left alone.
    if (Owner && Owner->Modal() && Owner->FModalResult == mrNone) Owner->SetModalResult(mrCancel);
    e->accept();
  }
};

TForm::TForm() : TWinControl(nullptr) {
  FWindow = new Window(this);
  QWidget* client = NativeWidget();
  FWindow->Layout->addWidget(client);
  client->show();
  FWindow->resize(696, 480);
}

TForm::~TForm() {
  // The client widget goes with the control; the window around it goes here.
  if (QWidget* client = NativeWidget()) client->setParent(nullptr);
  // Events sent while the window is torn down must not reach the half-destroyed form.
  FWindow->Owner = nullptr;
  delete FWindow;
}

void TForm::SetCaption(const std::string& caption) { FWindow->setWindowTitle(AnsiToQString(caption)); }

void TForm::SetMenu(TMainMenu* menu) {
  // The old bar goes before the null test below, so SetMenu(nullptr) simply removes the menu.
  if (FWindow->MenuBar) {
    FWindow->Layout->setMenuBar(nullptr);
    delete FWindow->MenuBar;
    FWindow->MenuBar = nullptr;
  }
  if (!menu) return;
  auto* bar = new QMenuBar(FWindow);
  // A std::function because the lambda calls itself for submenus. A caption of "-" wins over
  // children, and children win over a plain entry, so an item with children gets no click
  // connection or shortcut.
  std::function<void(TMenuItem*, QMenu*)> fill = [&](TMenuItem* item, QMenu* into) {
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* sub = item->Item(i);
      QAction* action;
      if (sub->Caption() == "-") {
        action = into->addSeparator();
      } else if (sub->Count() > 0) {
        QMenu* m = into->addMenu(AnsiToQString(sub->Caption()));
        fill(sub, m);
        // The action that stands for the submenu in its parent, so hiding or disabling the item
        // below affects the whole submenu.
        action = m->menuAction();
      } else {
        action = into->addAction(AnsiToQString(sub->Caption()));
        if (!sub->ShortCut().empty()) action->setShortcut(QKeySequence(QString::fromLatin1(sub->ShortCut().c_str())));
        // The connection holds a bare pointer to the item, which must therefore live as long as
        // the action can be triggered.
        QObject::connect(action, &QAction::triggered, action, [sub] { RunHandler([&] { sub->Click(); }); });
      }
      action->setVisible(sub->Visible());
      action->setEnabled(sub->Enabled());
      sub->Internal().Action = action;
    }
  };
  for (int i = 0; i < menu->Items().Count(); ++i) {
    TMenuItem* top = menu->Items().Item(i);
    QMenu* m = bar->addMenu(AnsiToQString(top->Caption()));
    fill(top, m);
    // Shortcuts keep working while the menu is hidden: they live on the window too.
    for (QAction* a : m->actions()) FWindow->addAction(a);
    m->menuAction()->setVisible(top->Visible());
    top->Internal().Action = m->menuAction();
  }
  FWindow->MenuBar = bar;
  FWindow->Layout->setMenuBar(bar);
}

void TForm::SetWindowBounds(int left, int top, int width, int height) { FWindow->setGeometry(left, top, width, height); }

TRect TForm::WindowBounds() const {
  QRect g = FWindow->geometry();
  // QRect::right() is left + width - 1, while TRect excludes its right edge, so the edges are
  // summed: left 10 and width 696 give Right 706.
  return Rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

TWindowState TForm::WindowState() const {
  // A window minimised from the maximised state can carry both flags; it then answers wsMaximized.
  if (FWindow->isMaximized()) return wsMaximized;
  if (FWindow->isMinimized()) return wsMinimized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  // Both flags are cleared and other state bits kept, so wsNormal needs no case of its own.
  Qt::WindowStates s = FWindow->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
  if (state == wsMaximized) s |= Qt::WindowMaximized;
  if (state == wsMinimized) s |= Qt::WindowMinimized;
  FWindow->setWindowState(s);
}

void TForm::SetIcon(const TBitmap& icon) {
  FWindow->setWindowIcon(QIcon(QPixmap::fromImage(icon.Internal().Image)));
}

void TForm::ShowWindow() {
  if (FWindow->windowState() & Qt::WindowMaximized)
    FWindow->showMaximized();
  else
    FWindow->show();
}

void TForm::Close() { FWindow->close(); }

int TForm::ShowModal() {
  // A result left from an earlier display would otherwise skip the loop below.
  FModalResult = mrNone;
  QEventLoop loop;
  FModalLoop = &loop;
  // Qt applies a change of modality when the window is next shown, so this comes before
  // ShowWindow.
  FWindow->setWindowModality(Qt::ApplicationModal);
  ShowWindow();
  // A result set before the loop runs (the work of a posted message done at once) still ends it.
  if (FModalResult == mrNone) loop.exec();
  // The loop is a local object: the pointer must not outlive it, and Modal() answers false from
  // here on.
  FModalLoop = nullptr;
  FWindow->hide();
  FWindow->setWindowModality(Qt::NonModal);
  return FModalResult;
}

void TForm::SetModalResult(int result) {
  FModalResult = result;
  // Only quits the loop; ShowModal then hides the window and returns the stored result. Setting
  // mrNone lets the loop run on.
  if (result != mrNone && FModalLoop) static_cast<QEventLoop*>(FModalLoop)->quit();
}

bool TForm::GrabWindow(TBitmap& target) {
  QScreen* screen = FWindow->screen();
  if (!screen || !FWindow->isVisible()) return false;
  // The window system may map the window late on a busy machine: wait until it is exposed, then
  // paint it at once, so that what is read back is what the window shows.
  QElapsedTimer waited;
  waited.start();
  // Each round handles events for up to 50 ms and then sleeps 10 ms. After about 10 seconds the
  // grab is tried anyway, exposed or not.
  while (!(FWindow->windowHandle() && FWindow->windowHandle()->isExposed()) && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
  FWindow->repaint();
  QCoreApplication::processEvents();
  QPixmap shot = screen->grabWindow(FWindow->winId());
  // A failed grab leaves target untouched.
  if (shot.isNull()) return false;
  QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
  target.SetSize(image.width(), image.height());
  target.Internal().Image = image;
  return true;
}

TRect TForm::RectInWindow(const TWinControl& control) const {
  QWidget* w = control.NativeWidget();
  if (!w) return TRect{};
  // Relative to the whole window, so a control at the client's top left lies below the menu bar's
  // height. The control must be inside this form, as mapTo requires.
  QPoint p = w->mapTo(FWindow, QPoint(0, 0));
  return Rect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}

// ---------------------------------------------------------------------------------------------
// Application

void Application::SetTitle(const std::string& title) {
  EnsureWidgetApplication();
  QGuiApplication::setApplicationDisplayName(AnsiToQString(title));
}

// Answers the code passed to Terminate; the form argument plays no part in the loop.
int Application::Run(TForm&) { return QApplication::exec(); }

void Application::ProcessMessages() { QCoreApplication::processEvents(); }

void Application::After(int milliseconds, TNotifyEvent f) {
  // The application object is the timer's context, so a call still pending when it is destroyed is
  // dropped. f is copied into the timer and receives a null sender.
  QTimer::singleShot(milliseconds, QCoreApplication::instance(), [f] { RunHandler([&] { f(nullptr); }); });
}

// Qt leaves every running loop of the thread, including one inside ShowModal, and ignores the call
// when none runs.
void Application::Terminate(int code) { QCoreApplication::exit(code); }

bool DisplayAvailable(std::string& reason) {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  const std::string platform = env("QT_QPA_PLATFORM");
  // A platform without a window system (offscreen, minimal, vnc, ...) needs no display.
  if (!platform.empty() && platform.rfind("xcb", 0) != 0 && platform.rfind("wayland", 0) != 0) return true;
  // An explicit xcb platform skips this branch even when WAYLAND_DISPLAY is set, and is judged by
  // DISPLAY alone.
  if (platform.rfind("wayland", 0) == 0 || (platform.empty() && !env("WAYLAND_DISPLAY").empty())) {
    if (!env("WAYLAND_DISPLAY").empty()) return true;
    reason = "no display: WAYLAND_DISPLAY is not set";
    return false;
  }
  const std::string d = env("DISPLAY");
  if (d.empty()) {
    reason = "no display: DISPLAY is not set";
    return false;
  }
  // A local display ":N" has its socket; a remote one is left to the window system to reach.
  if (d[0] == ':') {
    // The screen suffix is dropped: ":1.0" has its dot at index 2, so one character is taken and
    // the socket is X1; ":0" has no dot and gives X0.
    std::string number = d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
    std::string socket = "/tmp/.X11-unix/X" + number;
    struct stat st {};
    if (stat(socket.c_str(), &st) != 0) {
      reason = "no display: nothing answers on DISPLAY " + d;
      return false;
    }
  }
  return true;
}

void InitApplication(int& argc, char** argv) {
  // Made first, so that the call below finds an instance that has seen the real command line.
  // QApplication keeps a reference to argc, which must stay valid as long as the application does.
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
  EnsureWidgetApplication();
}
