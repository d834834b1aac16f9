// The system clipboard for plain text. Text arrives and leaves as bytes in the ANSI code page
// (cp1252), the way plain-text clipboard data is exchanged; conversion to Unicode happens here.
#pragma once

#include <string>

// Replaces the clipboard's contents with the text (cp1252 bytes).
void ClipboardSetText(const std::string& bytes);
// Replaces the clipboard's contents with the text (UTF-8).
void ClipboardSetUtf8(const std::string& utf8);
// The clipboard's plain text as cp1252 bytes ('?' for characters cp1252 has none for); empty when
// it holds no text.
std::string ClipboardGetText();
