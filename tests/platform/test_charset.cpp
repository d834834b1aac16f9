// Tests of the Windows character-set tables: spot checks per code page, the reverse mapping used
// for numeric entities, and the UTF-8 conversions at the toolkit boundary.
#include <gtest/gtest.h>

#include "platform/Charset.h"

namespace {

struct Mapping {
  int Charset;
  unsigned char Byte;
  char32_t Code;
};

TEST(Charset, TablesMapBytesOfEachCodePage) {
  const Mapping cases[] = {
      {ANSI_CHARSET, 'A', U'A'},
      {ANSI_CHARSET, 0x80, 0x20AC},
      {ANSI_CHARSET, 0x9F, 0x0178},
      {ANSI_CHARSET, 0xE9, 0x00E9},
      {DEFAULT_CHARSET, 0x93, 0x201C},
      {RUSSIAN_CHARSET, 0xC0, 0x0410},
      {RUSSIAN_CHARSET, 0xFF, 0x044F},
      {EASTEUROPE_CHARSET, 0x8A, 0x0160},
      {EASTEUROPE_CHARSET, 0xF8, 0x0159},
      {GREEK_CHARSET, 0xC1, 0x0391},
      {TURKISH_CHARSET, 0xD0, 0x011E},
      {BALTIC_CHARSET, 0xC0, 0x0104},
      {HEBREW_CHARSET, 0xE0, 0x05D0},
      {ARABIC_CHARSET, 0xC7, 0x0627},
      {THAI_CHARSET, 0xA1, 0x0E01},
      {VIETNAMESE_CHARSET, 0xC3, 0x0102},
      {MAC_CHARSET, 0x80, 0x00C4},
      {OEM_CHARSET, 0x80, 0x00C7},
      {SYMBOL_CHARSET, 0x80, 0x0080},  // symbol text is taken as Latin-1
      {SYMBOL_CHARSET, 0xE9, 0x00E9},
      {SHIFTJIS_CHARSET, 0x80, 0x20AC},  // multi-byte sets are read byte by byte as 1252
      {CHINESEBIG5_CHARSET, 0xE9, 0x00E9},
      {99, 0x80, 0x20AC},  // unknown sets read as 1252
  };
  for (const Mapping& m : cases)
    EXPECT_EQ(CharsetToUnicode(m.Charset, m.Byte), m.Code)
        << "charset " << m.Charset << " byte " << int(m.Byte);
}

TEST(Charset, UndefinedBytesOf1252GiveReplacementCharacter) {
  for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
    EXPECT_EQ(CharsetToUnicode(ANSI_CHARSET, b), char32_t(0xFFFD)) << int(b);
  EXPECT_EQ(BytesToUtf8("\x81", ANSI_CHARSET), "\xEF\xBF\xBD");
}

TEST(Charset, CodePagesOfCharsets) {
  EXPECT_EQ(CharsetCodePage(ANSI_CHARSET), 1252);
  EXPECT_EQ(CharsetCodePage(DEFAULT_CHARSET), 1252);
  EXPECT_EQ(CharsetCodePage(RUSSIAN_CHARSET), 1251);
  EXPECT_EQ(CharsetCodePage(THAI_CHARSET), 874);
  EXPECT_EQ(CharsetCodePage(GB2312_CHARSET), 1252);
}

TEST(Charset, UnicodeToAnsi) {
  EXPECT_EQ(UnicodeToAnsi(0x20AC), '\x80');
  EXPECT_EQ(UnicodeToAnsi(u'A'), 'A');
  EXPECT_EQ(UnicodeToAnsi(0x00E9), '\xE9');
  EXPECT_EQ(UnicodeToAnsi(0x2122), '\x99');
  EXPECT_EQ(UnicodeToAnsi(0x0410), '?');   // Cyrillic has no 1252 byte
  EXPECT_EQ(UnicodeToAnsi(0x0081), '?');   // nor has a C1 control that 1252 leaves undefined
  EXPECT_EQ(UnicodeToAnsi(0xFFFD), '?');
  EXPECT_EQ(UnicodeToCharset(RUSSIAN_CHARSET, 0x0410), '\xC0');
}

TEST(Charset, EveryDefinedByteRoundTripsThroughUtf8) {
  for (int charset : {ANSI_CHARSET, RUSSIAN_CHARSET, EASTEUROPE_CHARSET, GREEK_CHARSET,
                      TURKISH_CHARSET, BALTIC_CHARSET, HEBREW_CHARSET, ARABIC_CHARSET,
                      THAI_CHARSET, MAC_CHARSET, OEM_CHARSET, SYMBOL_CHARSET}) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
      if (CharsetToUnicode(charset, static_cast<unsigned char>(b)) != 0xFFFD)
        bytes += static_cast<char>(b);
    EXPECT_EQ(Utf8ToBytes(BytesToUtf8(bytes, charset), charset), bytes) << "charset " << charset;
  }
}

TEST(Charset, Utf8ToBytesReplacesUnmappableAndMalformedInput) {
  struct Case {
    const char* Utf8;
    const char* Bytes;
  } cases[] = {
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xE2\x82\xAC" "5", "\x80" "5"},
      {"\xD0\x96", "?"},                // Cyrillic in 1252
      {"\xF0\x9F\x98\x80x", "?x"},      // beyond the BMP
      {"\xC3", "?"},                    // truncated at the end
      {"\xE2\x82" "A", "?A"},           // truncated before an ASCII byte
      {"\x80" "A", "?A"},               // stray continuation byte
      {"\xC0\xAF", "?"},                // overlong
      {"\xED\xA0\x80", "?"},            // surrogate
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToBytes(c.Utf8, ANSI_CHARSET), c.Bytes) << c.Utf8;
  EXPECT_EQ(Utf8ToBytes("\xD0\x96", RUSSIAN_CHARSET), "\xC6");
}

TEST(Charset, BytesToUtf8KeepsNulAndAscii) {
  std::string bytes("a\0b", 3);
  EXPECT_EQ(BytesToUtf8(bytes, ANSI_CHARSET), bytes);
  EXPECT_EQ(BytesToUtf8("\xC0", RUSSIAN_CHARSET), "\xD0\x90");
}

}  // namespace
