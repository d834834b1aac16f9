// Windows character sets and their byte-to-Unicode tables: text stays bytes in its document's
// character set everywhere above the platform layer, and is converted here where it meets Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using TFontCharset = uint8_t;

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SYMBOL_CHARSET = 2;
constexpr int MAC_CHARSET = 77;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGEUL_CHARSET = 129;
constexpr int JOHAB_CHARSET = 130;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int VIETNAMESE_CHARSET = 163;
constexpr int HEBREW_CHARSET = 177;
constexpr int ARABIC_CHARSET = 178;
constexpr int BALTIC_CHARSET = 186;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int THAI_CHARSET = 222;
constexpr int EASTEUROPE_CHARSET = 238;
constexpr int OEM_CHARSET = 255;

// The byte-to-Unicode table of a character set:
//   ANSI, DEFAULT, unknown sets and the multi-byte sets (Shift-JIS, Hangeul, Johab, GB2312, Big5,
//   which are taken byte by byte) -> Windows-1252;
//   EASTEUROPE 1250, RUSSIAN 1251, GREEK 1253, TURKISH 1254, HEBREW 1255, ARABIC 1256, BALTIC 1257,
//   VIETNAMESE 1258, THAI 874, MAC Mac Roman, OEM code page 437;
//   SYMBOL -> Latin-1 (each byte is the code point of the same value), so that symbol-font text
//   still shows readable characters with the installed faces.
// Bytes a code page leaves undefined (1252: 0x81, 0x8D, 0x8F, 0x90, 0x9D) give U+FFFD.
const std::array<char32_t, 256>& CharsetTable(int charset);

// The Windows code page behind a character set (1252 for the sets taken as 1252, 0 for SYMBOL).
int CharsetCodePage(int charset);

char32_t CharsetToUnicode(int charset, unsigned char byte);

// The cp1252 byte for a UTF-16 unit; '?' when cp1252 has none.
char UnicodeToAnsi(char16_t unit);

// The byte for a code point in a character set; '?' when the set has none.
char UnicodeToCharset(int charset, char32_t code);

// Bytes in a character set to UTF-8, byte by byte through the set's table.
std::string BytesToUtf8(std::string_view bytes, int charset);
// UTF-8 to bytes in a character set; '?' for each code point the set has no byte for and for each
// malformed UTF-8 sequence.
std::string Utf8ToBytes(std::string_view utf8, int charset);
