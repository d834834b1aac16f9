// The selected-text collectors: marker filtering, non-breaking blanks, line ends, the buffer
// limit, and the clipboard copy that refuses a text too long for it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/SelText.h"
#include "platform/Clipboard.h"

namespace {
std::string Collect(const std::string& text, int size = 64) {
  std::string buf(static_cast<size_t>(size), 'x');
  SelTextBuf c(buf.data(), size);
  c.AddSelChars(text.data(), static_cast<int>(text.size()));
  int n = c.Finish();
  EXPECT_EQ(buf[static_cast<size_t>(n - 1)], '\0');
  return std::string(buf.data(), static_cast<size_t>(n - 1));
}
}  // namespace

TEST(SelText, BufferFiltersMarkersAndTurnsNoBreakBlanksIntoBlanks) {
  struct Case { std::string in, want; } cases[] = {
      {"plain text", "plain text"},
      {std::string("a\x02" "b\x04" "c\x06" "d\x07" "e\x08" "f"), "abcdef"},
      {"one\xA0two\xA0\xA0", "one two  "},
      {"caf\xE9 \x80", "caf\xE9 \x80"},  // other bytes pass unchanged
      {std::string("\x04\x02\x07"), ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Collect(c.in), c.want) << c.in;
}

TEST(SelText, CountSkipsObjectMarkersOnly) {
  SelTextCount count(nullptr, 0);
  std::string text = std::string("ab\x02\x04\x06\x07\x08\xA0") + "c";
  count.AddSelChars(text.data(), static_cast<int>(text.size()));
  AppendLine(&count, "d", 1);
  // a b, the line break 8, 160, c, d, CR, LF
  EXPECT_EQ(count.Finish(), 8);
}

TEST(SelText, ParagraphsAreSeparatedByCrLf) {
  char buf[32];
  SelTextBuf c(buf, sizeof buf);
  AppendLine(&c, "First", 5);
  c.AddSelChars("Second", 6);
  EXPECT_EQ(c.Finish(), 14);
  EXPECT_STREQ(buf, "First\r\nSecond");
}

TEST(SelText, BufferKeepsOneByteForTheZeroAndNeverWritesPastIt) {
  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  SelTextBuf c(buf, 5);
  c.AddSelChars("abcdefgh", 8);
  c.AddSelChars("ij", 2);
  EXPECT_EQ(c.Finish(), 5);
  EXPECT_STREQ(buf, "abcd");
  EXPECT_EQ(std::string(buf + 5, 3), "xxx");

  char none = 'x';
  SelTextBuf empty(&none, 0);
  empty.AddSelChars("abc", 3);
  EXPECT_EQ(empty.Finish(), 1);
  EXPECT_EQ(none, 'x');
}

TEST(ClipBuffer, PutsTheTextOnTheClipboard) {
  TDefaultDocumentHost host;  // copies to the system clipboard
  ClipBuffer c(host);
  AppendLine(&c, "Caf\xE9 \xA0\x80", 7);
  c.AddSelChars("next", 4);
  EXPECT_EQ(c.Finish(), 14);
  EXPECT_EQ(ClipboardGetText(), "Caf\xE9  \x80\r\nnext");
}

TEST(ClipBuffer, OnlyImagesAndControlsGiveAnEmptyText) {
  ClipboardSetText("previous");
  TDefaultDocumentHost host;  // copies to the system clipboard
  ClipBuffer c(host);
  c.AddSelChars("\x04\x02\x07\x06", 4);
  EXPECT_EQ(c.Finish(), 1);
  EXPECT_EQ(ClipboardGetText(), "");
}

TEST(ClipBuffer, TakesExactly32499Characters) {
  std::string text(32499, 'a');
  text[0] = 'S';
  text.back() = 'E';
  TDefaultDocumentHost host;  // copies to the system clipboard
  ClipBuffer c(host);
  c.AddSelChars(text.data(), 32000);
  c.AddSelChars("\x04", 1);  // markers take no room
  c.AddSelChars(text.data() + 32000, static_cast<int>(text.size()) - 32000);
  EXPECT_EQ(c.Finish(), 32500);
  EXPECT_EQ(ClipboardGetText(), text);
}

TEST(ClipBuffer, RefusesALongerTextAndLeavesTheClipboardAlone) {
  ClipboardSetText("kept");
  std::string text(32499, 'a');
  TDefaultDocumentHost host;  // copies to the system clipboard
  ClipBuffer c(host);
  c.AddSelChars(text.data(), static_cast<int>(text.size()));
  AppendLine(&c, "", 0);  // the line end no longer fits
  try {
    c.Finish();
    FAIL() << "no exception";
  } catch (const EBufferTooSmall& e) {
    EXPECT_EQ(e.Message(), "Selected text exceeds buffer size");
  }
  EXPECT_EQ(ClipboardGetText(), "kept");
}
