// TTimer on a QTimer: the Qt timer runs only while the timer is enabled, has an interval and a
// handler, and every change of those settings stops it and starts the wait afresh.
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/Dialogs.h"
#include "platform/Graphics.h"

struct TTimer::Impl {
  QTimer Timer;
};

TTimer::TTimer(TObject* owner) : FOwner(owner) {
  EnsureGuiApplication();  // Qt timers need the application's event dispatcher
  FImpl = std::make_unique<Impl>();
  FImpl->Timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&FImpl->Timer, &QTimer::timeout, [this] {
    // The handler may change or free other things; it gets a copy so that replacing the handler
    // from inside it stays safe.
    // A handler that fails does not unwind into Qt: the failure is shown and the timer goes on.
    TNotifyEvent handler = FOnTimer;
    try {
      if (handler) handler(this);
    } catch (...) {
      ShowHandlerException();
    }
  });
  UpdateTimer();
}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
  FInterval = milliseconds;
  UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

bool TTimer::Running() const { return FEnabled && FInterval > 0 && FOnTimer != nullptr; }

void TTimer::UpdateTimer() {
  FImpl->Timer.stop();
  if (Running()) FImpl->Timer.start(FInterval);
}

void ProcessMessagesFor(int milliseconds) {
  EnsureGuiApplication();
  QEventLoop loop;
  QTimer::singleShot(milliseconds < 0 ? 0 : milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

void ProcessMessages() {
  EnsureGuiApplication();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace {
std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}
}  // namespace

uint32_t GetTickCount() {
  if (TickSource()) return TickSource()();
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return static_cast<uint32_t>(clock.elapsed());
}

void SetTickCountSource(std::function<uint32_t()> source) { TickSource() = std::move(source); }
