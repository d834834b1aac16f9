// What the platform's widget classes share: ANSI byte strings to and from Qt text, and running an
// event handler from a Qt signal so that an exception never unwinds into Qt. Platform sources only.
#pragma once

#include <QString>

#include <cstdio>
#include <exception>
#include <string>

#include "platform/Charset.h"
#include "platform/GraphicsQt.h"

inline QString AnsiToQString(const std::string& s) {
  return BytesToQString(s.data(), static_cast<int>(s.size()), ANSI_CHARSET);
}
inline std::string QStringToAnsi(const QString& s) { return Utf8ToBytes(s.toUtf8().toStdString(), ANSI_CHARSET); }

// Runs f; an exception is reported on stderr and the event ends, as the message loop would.
template <class F>
void RunHandler(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vandrel: %s\n", e.what());
  }
}
