// Error boxes on QMessageBox. The box needs a widget application on a real screen; on the offscreen
// and minimal platforms, or with only a GUI application, the message is written to stderr instead
// so that nothing waits for a click that cannot come.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/Charset.h"
#include "platform/Graphics.h"

namespace {
TErrorMessageHook& Hook() {
  static TErrorMessageHook hook;
  return hook;
}
bool& HookIsModal() {
  static bool modal = false;
  return modal;
}

bool CanShowBoxes() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr) return false;
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
}  // namespace

void ShowErrorMessage(const std::string& message) {
  if (TErrorMessageHook hook = Hook()) {
    hook(message);
    return;
  }
  EnsureGuiApplication();
  if (!CanShowBoxes()) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return;
  }
  const std::string utf8 = BytesToUtf8(message, ANSI_CHARSET);
  QMessageBox::critical(nullptr, QGuiApplication::applicationDisplayName(), QString::fromUtf8(utf8.c_str()),
                        QMessageBox::Ok);
}

TErrorMessageHook SetErrorMessageHook(TErrorMessageHook hook, bool modal) {
  HookIsModal() = hook && modal;
  return std::exchange(Hook(), std::move(hook));
}

bool ErrorMessageBlocks() {
  if (Hook()) return HookIsModal();
  EnsureGuiApplication();
  return CanShowBoxes();
}

void ShowHandlerException() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      ShowErrorMessage(e.what());
    } catch (...) {
      ShowErrorMessage("Unknown exception");
    }
  } catch (...) {
    // The box itself failed: nothing more can be shown.
    std::fprintf(stderr, "Error: an exception could not be shown\n");
  }
}

namespace {
TInternalErrorHook& InternalHook() {
  static TInternalErrorHook hook;
  return hook;
}
}  // namespace

void ReportInternalError(const std::string& message) noexcept {
  try {
    if (TInternalErrorHook hook = InternalHook()) {
      hook(message);
      return;
    }
  } catch (...) {
    // A hook that fails reports as if there were none.
  }
  std::fprintf(stderr, "Internal error: %s\n", message.c_str());
#ifdef VANDREL_FATAL_INTERNAL_ERRORS
  std::fflush(stderr);
  std::abort();
#endif
}

TInternalErrorHook SetInternalErrorHook(TInternalErrorHook hook) {
  return std::exchange(InternalHook(), std::move(hook));
}
