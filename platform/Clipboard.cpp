// Plain-text clipboard on QClipboard: cp1252 bytes are converted through the character-set
// tables, and a GUI application is made first when none exists.
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/Charset.h"
#include "platform/Graphics.h"

void ClipboardSetText(const std::string& bytes) { ClipboardSetUtf8(BytesToUtf8(bytes, ANSI_CHARSET)); }

void ClipboardSetUtf8(const std::string& utf8) {
  EnsureGuiApplication();
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string ClipboardGetText() {
  EnsureGuiApplication();
  QByteArray utf8 = QGuiApplication::clipboard()->text().toUtf8();
  return Utf8ToBytes(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ANSI_CHARSET);
}
