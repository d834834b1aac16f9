// Byte-to-Unicode tables of the Windows character sets, built once from glibc's iconv (1252 is
// written out here, so the default set never depends on the installed converters).
#include "platform/Charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

using Table = std::array<char32_t, 256>;

// The code page families the character sets use; each gets one table.
enum Page { Cp1252, Cp1250, Cp1251, Cp1253, Cp1254, Cp1255, Cp1256, Cp1257, Cp1258, Cp874,
            MacRoman, Cp437, Latin1, PageCount };

Page PageOf(int charset) {
  switch (charset) {
    case EASTEUROPE_CHARSET: return Cp1250;
    case RUSSIAN_CHARSET: return Cp1251;
    case GREEK_CHARSET: return Cp1253;
    case TURKISH_CHARSET: return Cp1254;
    case HEBREW_CHARSET: return Cp1255;
    case ARABIC_CHARSET: return Cp1256;
    case BALTIC_CHARSET: return Cp1257;
    case VIETNAMESE_CHARSET: return Cp1258;
    case THAI_CHARSET: return Cp874;
    case MAC_CHARSET: return MacRoman;
    case OEM_CHARSET: return Cp437;
    case SYMBOL_CHARSET: return Latin1;
    default: return Cp1252;  // ANSI, DEFAULT, the multi-byte sets and unknown values
  }
}

constexpr int CodePages[PageCount] = {1252, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258, 874,
                                      10000, 437, 0};
const char* const IconvNames[PageCount] = {"CP1252", "CP1250", "CP1251", "CP1253", "CP1254",
                                           "CP1255", "CP1256", "CP1257", "CP1258", "CP874",
                                           "MACINTOSH", "IBM437", "ISO-8859-1"};

constexpr char32_t Undefined = 0xFFFD;

Table Cp1252Table() {
  // 0x80..0x9F; the bytes Windows leaves undefined give U+FFFD.
  static constexpr char32_t High[32] = {
      0x20AC, Undefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030,    0x0160, 0x2039, 0x0152, Undefined, 0x017D, Undefined,
      Undefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122,    0x0161, 0x203A, 0x0153, Undefined, 0x017E, 0x0178};
  Table t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<char32_t>(b);
  for (int b = 0; b < 32; ++b) t[0x80 + b] = High[b];
  return t;
}

Table Latin1Table() {
  Table t{};
  for (int b = 0; b < 256; ++b) t[b] = static_cast<char32_t>(b);
  return t;
}

// One byte at a time through iconv; bytes the converter rejects give U+FFFD. Returns false when
// the converter is not installed.
bool IconvTable(const char* name, Table& t) {
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  for (int b = 0; b < 256; ++b) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    char in = static_cast<char>(b);
    char* inp = &in;
    size_t inLeft = 1;
    unsigned char out[16];
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Converters with combining sequences (1255, 1258) may hold a base letter back: flush it.
    if (r != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &outp, &outLeft);
    size_t produced = sizeof out - outLeft;
    if (r == static_cast<size_t>(-1) || inLeft != 0 || produced < 4) {
      t[b] = Undefined;
      continue;
    }
    t[b] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) |
                                 (static_cast<uint32_t>(out[3]) << 24));
  }
  iconv_close(cd);
  return true;
}

struct Tables {
  Table Forward[PageCount];
  std::unordered_map<char32_t, char> Reverse[PageCount];

  Tables() {
    for (int p = 0; p < PageCount; ++p) {
      if (p == Cp1252)
        Forward[p] = Cp1252Table();
      else if (p == Latin1)
        Forward[p] = Latin1Table();
      else if (!IconvTable(IconvNames[p], Forward[p]))
        Forward[p] = Cp1252Table();
      // The first byte for a code point wins; U+FFFD is never mapped back.
      for (int b = 255; b >= 0; --b) {
        char32_t c = Forward[p][b];
        if (c != Undefined) Reverse[p][c] = static_cast<char>(b);
      }
    }
  }
};

const Tables& AllTables() {
  static const Tables tables;
  return tables;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed input (a stray continuation byte, a
// truncated or overlong sequence, a surrogate, a value beyond U+10FFFF) answers false after
// consuming the bytes that belong to it.
bool NextUtf8(std::string_view s, size_t& i, char32_t& c) {
  unsigned char b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) {
    c = b;
    return true;
  }
  int extra;
  char32_t min;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
    min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
    min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
    min = 0x10000;
  } else {
    return false;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  return true;
}

}  // namespace

const std::array<char32_t, 256>& CharsetTable(int charset) {
  return AllTables().Forward[PageOf(charset)];
}

int CharsetCodePage(int charset) { return CodePages[PageOf(charset)]; }

char32_t CharsetToUnicode(int charset, unsigned char byte) { return CharsetTable(charset)[byte]; }

char UnicodeToCharset(int charset, char32_t code) {
  const auto& reverse = AllTables().Reverse[PageOf(charset)];
  auto it = reverse.find(code);
  return it == reverse.end() ? '?' : it->second;
}

char UnicodeToAnsi(char16_t unit) { return UnicodeToCharset(ANSI_CHARSET, unit); }

std::string BytesToUtf8(std::string_view bytes, int charset) {
  const Table& t = CharsetTable(charset);
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) AppendUtf8(out, t[static_cast<unsigned char>(b)]);
  return out;
}

std::string Utf8ToBytes(std::string_view utf8, int charset) {
  const auto& reverse = AllTables().Reverse[PageOf(charset)];
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t c = 0;
    if (!NextUtf8(utf8, i, c)) {
      out += '?';
      continue;
    }
    auto it = reverse.find(c);
    out += it == reverse.end() ? '?' : it->second;
  }
  return out;
}
