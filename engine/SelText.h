// The collectors of selected text: sections hand them their selected characters, the collectors
// leave out the engine's marker characters and gather plain text, the clipboard one for copying.
#pragma once

#include <memory>
#include <string>

#include "engine/DocumentHost.h"
#include "platform/Charset.h"
#include "platform/Classes.h"

// A copy whose text does not fit the clipboard collector.
class EBufferTooSmall : public Exception {
 public:
  using Exception::Exception;
};

// Counts the characters a selection gives, without storing them: every character but the
// control and image markers (2, 4, 6, 7) counts one.
class SelTextCount : public TObject {
 public:
  SelTextCount(char* buffer, int bufferSize) : Buffer(buffer), BufferSize(bufferSize) {}

  virtual void AddSelChars(const char* chars, int count);
  // The number of characters collected.
  virtual int Finish();
  // The character set of the characters added from now on (the font run's they come from).
  void SetCharset(TFontCharset charset) { Charset = charset; }

 protected:
  char* Buffer;
  int BufferSize;
  int Len = 0;
  TFontCharset Charset = DEFAULT_CHARSET;
};

// Collects into the caller's buffer: markers (2, 4, 6, 7 and the line break 8) are left out, a
// non-breaking blank (160) becomes a blank, and one byte stays free for the terminating zero;
// characters beyond the room are dropped.
class SelTextBuf : public SelTextCount {
 public:
  using SelTextCount::SelTextCount;

  void AddSelChars(const char* chars, int count) override;
  // Terminates the text with a zero byte and answers the length plus one.
  int Finish() override;

 protected:
  bool Overflowed = false;  // some character did not fit
};

// Collects into a buffer of its own (32500 bytes, so at most 32499 characters) and puts the text
// on the host's clipboard when finished. A selection whose text does not fit is refused as a whole.
class ClipBuffer : public SelTextBuf {
 public:
  static constexpr int Size = 32500;
  explicit ClipBuffer(TDocumentHost& host);
  ~ClipBuffer() override;

  void AddSelChars(const char* chars, int count) override;
  // Puts the text on the clipboard, each character converted to Unicode through the character
  // set it was added in, and answers its length plus one; raises EBufferTooSmall "Selected text
  // exceeds buffer size", leaving the clipboard alone, when the text overflowed.
  int Finish() override;

 private:
  std::unique_ptr<char[]> FOwn;
  std::unique_ptr<TFontCharset[]> FCharsets;  // the character set of each character kept
  TDocumentHost& FHost;
};

// Adds the characters, then a line end (CR LF).
void AppendLine(SelTextCount* collector, const char* chars, int count);
