// The selected-text collectors: counting, filling a caller's buffer, and the clipboard collector
// that a copy of the selection uses.
#include "engine/SelText.h"

#include <cstring>

#include "platform/Charset.h"

namespace {
// Form controls (2, 6) and images or panels (4, 7) take one character each in section text.
bool IsObjectMarker(unsigned char c) { return c == 2 || c == 4 || c == 6 || c == 7; }
constexpr unsigned char LineBreakMarker = 8;
constexpr unsigned char NoBreakBlank = 160;
}  // namespace

void SelTextCount::AddSelChars(const char* chars, int count) {
  if (!chars) return;
  for (int i = 0; i < count; ++i)
    if (!IsObjectMarker(static_cast<unsigned char>(chars[i]))) ++Len;
}

int SelTextCount::Finish() { return Len; }

void SelTextBuf::AddSelChars(const char* chars, int count) {
  if (!chars) return;
  for (int i = 0; i < count; ++i) {
    auto c = static_cast<unsigned char>(chars[i]);
    if (IsObjectMarker(c) || c == LineBreakMarker) continue;
    if (!Buffer || Len >= BufferSize - 1) {
      Overflowed = true;
      continue;
    }
    Buffer[Len++] = c == NoBreakBlank ? ' ' : static_cast<char>(c);
  }
}

int SelTextBuf::Finish() {
  if (Buffer && Len < BufferSize) Buffer[Len] = '\0';
  return Len + 1;
}

ClipBuffer::ClipBuffer(TDocumentHost& host)
    : SelTextBuf(nullptr, Size), FOwn(new char[Size]), FCharsets(new TFontCharset[Size]), FHost(host) {
  Buffer = FOwn.get();
  Buffer[0] = '\0';
}

ClipBuffer::~ClipBuffer() = default;

void ClipBuffer::AddSelChars(const char* chars, int count) {
  const int before = Len;
  SelTextBuf::AddSelChars(chars, count);
  for (int i = before; i < Len; ++i) FCharsets[i] = Charset;
}

int ClipBuffer::Finish() {
  // Cutting the copy short would pass a partial text off as the selection.
  if (Overflowed) throw EBufferTooSmall("Selected text exceeds buffer size");
  Buffer[Len] = '\0';
  std::string utf8;
  for (int start = 0; start < Len;) {
    int end = start + 1;
    while (end < Len && FCharsets[end] == FCharsets[start]) ++end;
    utf8 += BytesToUtf8(std::string_view(Buffer + start, static_cast<size_t>(end - start)), FCharsets[start]);
    start = end;
  }
  FHost.CopyToClipboard(utf8);
  return Len + 1;
}

void AppendLine(SelTextCount* collector, const char* chars, int count) {
  if (!collector) return;
  collector->AddSelChars(chars, count);
  collector->AddSelChars("\r\n", 2);
}
