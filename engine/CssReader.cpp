// The CSS reader: comments, HTML comment wrappers, skipped at-rules, selector lists with descendant
// keys, declarations and the shorthands, stored through the sheet's or the element's setter.
#include "engine/CssReader.h"

#include <cstddef>
#include <memory>
#include <utility>

#include "engine/HtmlScanner.h"
#include "engine/HtmlUtils.h"
#include "engine/UrlHelpers.h"
#include "platform/SysUtils.h"

namespace {

// Shorthand names; the index tells how the value is expanded.
const char* const ShorthandNames[] = {"margin",       "padding",    "border-width", "border",
                                      "border-top",   "border-right", "border-bottom", "border-left",
                                      "font",         "background", "list-style"};
enum Shorthand {
  ShMargin,
  ShPadding,
  ShBorderWidth,
  ShBorder,
  ShBorderTop,
  ShBorderRight,
  ShBorderBottom,
  ShBorderLeft,
  ShFont,
  ShBackground,
  ShListStyle,
  ShNone
};

// Words of the font shorthand and the property each sets.
const struct {
  const char* Word;
  const char* Property;
} FontKeywords[] = {
    {"italic", "font-style"},    {"oblique", "font-style"},  {"normal", "font-weight"},
    {"bolder", "font-weight"},   {"lighter", "font-weight"}, {"bold", "font-weight"},
    {"small-caps", "font-variant"}, {"larger", "font-size"},  {"smaller", "font-size"},
    {"xx-small", "font-size"},   {"x-small", "font-size"},   {"small", "font-size"},
    {"medium", "font-size"},     {"large", "font-size"},     {"x-large", "font-size"},
    {"xx-large", "font-size"},
};

const char* const BorderStyles[] = {"none", "solid", "dashed", "dotted", "double",
                                    "groove", "inset", "outset", "ridge"};

// The shorthands split their values into at most this many words (and url()/rgb() parts).
constexpr int MaxWordIndex = 6;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Characters of a property name.
bool IsNameChar(char c) { return c == '-' || IsDigit(c) || IsLetter(c); }
// Characters that may form a selector.
bool IsSelectorChar(char c) {
  return c == ' ' || c == '#' || c == '-' || c == '.' || c == ':' || c == '_' || IsDigit(c) || IsLetter(c);
}
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

Shorthand ShorthandOf(const std::string& name) {
  for (int i = 0; i < ShNone; ++i)
    if (name == ShorthandNames[i]) return static_cast<Shorthand>(i);
  return ShNone;
}

// Splits a shorthand's value into words: blanks separate words, except inside quotes; the blank
// after a "," is dropped (so "arial, serif" is one word), and a word with "/" after its first
// character is cut before the "/" ("12px/14px" gives "12px" and "/14px"). A word holding "url(" is
// not cut, so that an address with folders stays whole. At most maxIndex + 1 words are taken.
std::vector<std::string> SplitValueWords(const std::string& text, int maxIndex) {
  std::string t;
  for (char c : TrimBlanks(text)) {
    if (c == ' ' && !t.empty() && (t.back() == ' ' || t.back() == ',')) continue;
    t += c;
  }
  std::vector<std::string> words;
  const size_t limit = static_cast<size_t>(maxIndex) + 1;
  size_t pos = 0;
  while (pos < t.size() && words.size() < limit) {
    size_t end = t.find(' ', pos);
    if (end == std::string::npos) end = t.size();
    size_t quote = t.find_first_of("\"'", pos);
    if (quote != std::string::npos && quote < end) {
      size_t close = t.find(t[quote], quote + 1);
      if (close == std::string::npos) {
        end = t.size();
      } else {
        end = t.find(' ', close + 1);
        if (end == std::string::npos) end = t.size();
      }
    }
    std::string word = t.substr(pos, end - pos);
    pos = end + 1;
    size_t slash = word.find('/', 1);
    if (slash != std::string::npos && !Contains(word, "url(")) {
      words.push_back(word.substr(0, slash));
      if (words.size() < limit) words.push_back(word.substr(slash));
    } else {
      words.push_back(std::move(word));
    }
  }
  return words;
}

// Takes the "url(...)" parts (or, when none is left, the "rgb(...)" parts) out of text, each up to
// the first ")" after its start, at most maxIndex + 1 of them; a part without its ")" stays.
std::vector<std::string> ExtractUrlAndRgb(std::string& text, int maxIndex) {
  std::vector<std::string> parts;
  while (parts.size() <= static_cast<size_t>(maxIndex)) {
    size_t start = text.find("url(");
    if (start == std::string::npos) start = text.find("rgb(");
    if (start == std::string::npos) break;
    size_t close = text.find(')', start);
    if (close == std::string::npos) break;
    parts.push_back(text.substr(start, close - start + 1));
    text.erase(start, close - start + 1);
  }
  return parts;
}

bool IsBorderStyle(const std::string& word) {
  for (const char* s : BorderStyles)
    if (word == s) return true;
  return false;
}

// Removes one pair of matching quotes around a value longer than one character.
std::string Unquote(const std::string& value) {
  if (value.size() > 1 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// Lower-cases a value except the addresses inside "url(" ... ")": file names on this system are
// case-sensitive, so a picture named Tile.GIF must keep its name.
std::string LowerCaseValue(const std::string& value) {
  std::string lower = AnsiLowerCase(value);
  for (size_t at = lower.find("url("); at != std::string::npos; at = lower.find("url(", at)) {
    at += 4;
    size_t close = lower.find(')', at);
    size_t end = close == std::string::npos ? lower.size() : close;
    lower.replace(at, end - at, value, at, end - at);
    at = end;
  }
  return lower;
}

// Removes a trailing "!important": the reader has no importance, so the declaration counts as a
// plain one rather than carrying the marker into its value.
std::string StripImportant(const std::string& value) {
  size_t bang = value.rfind('!');
  if (bang == std::string::npos || TrimBlanks(value.substr(bang + 1)) != "important") return value;
  return TrimBlanks(value.substr(0, bang));
}

// Stores declarations through a setter, expanding the shorthands.
class DeclarationWriter {
 public:
  DeclarationWriter(PropertySetter setter, std::string basePath)
      : Set(std::move(setter)), BasePath(std::move(basePath)) {}

  // name is lower-cased and trimmed; rawValue is the value text as read.
  void Declare(const std::string& name, const std::string& rawValue) {
    std::string quoted = StripImportant(TrimBlanks(LowerCaseValue(rawValue)));
    std::string value = Unquote(quoted);
    switch (ShorthandOf(name)) {
      case ShMargin: BoxEdges(value, "margin-", ""); break;
      case ShPadding: BoxEdges(value, "padding-", ""); break;
      case ShBorderWidth: BoxEdges(value, "border-", "-width"); break;
      case ShBorder:
      case ShBorderTop:
      case ShBorderRight:
      case ShBorderBottom:
      case ShBorderLeft: Border(name, value); break;
      case ShFont: Font(quoted); break;
      case ShBackground: Background(value); break;
      case ShListStyle: ListStyle(value); break;
      case ShNone:
        if (!BasePath.empty() && Contains(value, "url(")) value = ResolveStyleUrl(value, BasePath);
        Set(name, value);
        break;
    }
  }

 private:
  std::string Resolved(const std::string& url) const {
    return BasePath.empty() ? url : ResolveStyleUrl(url, BasePath);
  }

  // margin, padding, border-width: one to four words for top, right, bottom and left.
  void BoxEdges(const std::string& value, const std::string& prefix, const std::string& suffix) {
    std::vector<std::string> w = SplitValueWords(value, 3);
    if (w.empty()) return;
    auto side = [&](const char* s, const std::string& v) { Set(prefix + s + suffix, v); };
    side("top", w[0]);
    switch (w.size()) {
      case 1: side("right", w[0]); side("bottom", w[0]); side("left", w[0]); break;
      case 2: side("bottom", w[0]); side("right", w[1]); side("left", w[1]); break;
      case 3: side("right", w[1]); side("left", w[1]); side("bottom", w[2]); break;
      default: side("right", w[1]); side("bottom", w[2]); side("left", w[3]); break;
    }
  }

  // border and its four sides: colours go to border-color (there is none per side), styles to the
  // side's style, anything else to its width ("border": all four widths).
  void Border(const std::string& name, const std::string& value) {
    std::string rest = value;
    TColor color;
    for (const std::string& part : ExtractUrlAndRgb(rest, MaxWordIndex))
      if (StartsWith(part, "rgb(") && ParseColor(part, true, color)) Set("border-color", part);
    for (const std::string& word : SplitValueWords(rest, MaxWordIndex)) {
      if (ParseColor(word, true, color)) {
        Set("border-color", word);
      } else if (IsBorderStyle(word)) {
        Set(name + "-style", word);
      } else if (name == "border") {
        for (const char* s : {"border-top-width", "border-right-width", "border-bottom-width", "border-left-width"})
          Set(s, word);
      } else {
        Set(name + "-width", word);
      }
    }
  }

  // font: keywords, a size (with "/" and a line height) and the family, whose quotes stay.
  void Font(const std::string& value) {
    for (const std::string& word : SplitValueWords(value, MaxWordIndex)) {
      if (word.empty()) continue;
      if (word[0] == '/') {
        Set("line-height", word.substr(1));
        continue;
      }
      const char* property = nullptr;
      for (const auto& k : FontKeywords)
        if (word == k.Word) {
          property = k.Property;
          break;
        }
      if (property)
        Set(property, word);
      else if (IsDigit(word[0]))
        Set("font-size", word);
      else
        Set("font-family", word);
    }
  }

  // background: picture, colour, repeat, and the last one or two words left as the position.
  void Background(const std::string& value) {
    std::string rest = value;
    for (const std::string& part : ExtractUrlAndRgb(rest, MaxWordIndex)) {
      if (StartsWith(part, "rgb("))
        Set("background-color", part);
      else
        Set("background-image", Resolved(part));
    }
    std::vector<std::string> words;
    TColor color;
    for (std::string& word : SplitValueWords(rest, MaxWordIndex)) {
      if (ParseColor(word, true, color))
        Set("background-color", word);
      else if (word == "none")
        Set("background-image", word);
      else
        words.push_back(std::move(word));
    }
    std::vector<std::string> placement;
    for (std::string& word : words) {
      if (Contains(word, "repeat"))
        Set("background-repeat", word);
      else
        placement.push_back(std::move(word));
    }
    if (placement.empty()) return;
    std::string position;
    for (size_t i = placement.size() >= 2 ? placement.size() - 2 : 0; i < placement.size(); ++i)
      position += placement[i] + " ";
    Set("background-position", position);
  }

  // list-style: a picture, and any other word as the type.
  void ListStyle(const std::string& value) {
    for (const std::string& word : SplitValueWords(value, MaxWordIndex)) {
      if (Contains(word, "url("))
        Set("list-style-image", Resolved(word));
      else
        Set("list-style-type", word);
    }
  }

  PropertySetter Set;
  std::string BasePath;
};

// Reads one sheet: the current character with one pushed-back character, comments removed.
class SheetReader {
 public:
  SheetReader(TStyleList& sheet, const StyleCharReader& reader, const std::string& basePath,
              const StyleCharReader& peek)
      : Sheet(sheet),
        Reader(reader),
        Peeker(peek),
        Writer([this](const std::string& n, const std::string& v) { AddSheetProperty(Sheet, Selectors, n, v); },
               basePath) {}

  // Reads rules until "<" or the end; answers the character that ended the sheet.
  char Parse(char callerChar) {
    PushedBack = callerChar == '\r' ? ' ' : callerChar;
    HasPushedBack = true;
    Ch = ' ';
    // "<!--" around the sheet; any other "<" (an end tag right away) ends an empty sheet. A STYLE
    // element's sheet starts on the ">" of its start tag.
    while (Ch == ' ' || Ch == '>') Next();
    if (Ch == '<' && Peek() == '!') {
      Next();
      while (Ch == '!' || Ch == '-') Next();
    }
    while (Ch == ' ' || Ch == '-' || Ch == '>') Next();
    while (Ch != '<' && Ch != EofChar) {
      if (Ch == '@') {
        SkipAtRule();
      } else {
        Selectors.clear();
        ParseSelectorList();
        ParseDeclarationBlock();
      }
      while (Ch == ' ' || Ch == '-' || Ch == '>') Next();  // "-->" after it
    }
    return Ch;
  }

 private:
  // The raw character after Ch, not taken.
  char Peek() {
    if (HasPushedBack) return PushedBack;
    if (Peeker) return Peeker();
    PushedBack = Reader();
    HasPushedBack = true;
    return PushedBack;
  }

  char Fetch() {
    char c;
    if (HasPushedBack) {
      c = PushedBack;
      HasPushedBack = false;
    } else {
      c = Reader();
    }
    return c == '\r' ? ' ' : c;
  }

  // The next character with comments removed. A comment left open ends at "<" or the end, which
  // then becomes the current character.
  void Next() {
    for (;;) {
      char c = Fetch();
      if (c != '/') {
        Ch = c;
        return;
      }
      char d = Fetch();
      if (d != '*') {
        PushedBack = d;
        HasPushedBack = true;
        Ch = '/';
        return;
      }
      char previous = 0;
      for (;;) {
        char e = Fetch();
        if (e == '<' || e == EofChar) {
          Ch = e;
          return;
        }
        if (previous == '*' && e == '/') break;
        previous = e;
      }
    }
  }

  void SkipBlanks() {
    while (Ch == ' ') Next();
  }

  // An at-rule up to its ";" or to the end of its block (inner blocks, as of @media, included).
  void SkipAtRule() {
    do Next();
    while (Ch != ';' && Ch != '{' && Ch != '<' && Ch != EofChar);
    if (Ch == '{') {
      long long depth = 1;
      for (;;) {
        Next();
        if (Ch == '<' || Ch == EofChar) return;
        if (Ch == '{') {
          ++depth;
        } else if (Ch == '}' && --depth == 0) {
          break;
        }
      }
    }
    if (Ch == '}' || Ch == ';') Next();
  }

  // Reads the selectors up to the "{" into Selectors. A rule with a selector this reader cannot
  // read (an empty one, or one with ">", "+", "*", "[" ...) is dropped whole: Selectors stays
  // empty, so that its declarations are read and stored nowhere.
  void ParseSelectorList() {
    std::vector<std::string> texts;
    bool readable = true;
    for (;;) {
      if (Ch == ',') Next();
      SkipBlanks();
      std::string text;
      while (IsSelectorChar(Ch)) {
        text += Ch;
        Next();
      }
      text = TrimBlanks(AnsiLowerCase(text));
      if (text.empty()) readable = false;
      texts.push_back(std::move(text));
      if (Ch != ',') break;
    }
    if (Ch != '{' && Ch != '<' && Ch != EofChar) {
      readable = false;
      while (Ch != '{' && Ch != '<' && Ch != EofChar) Next();
    }
    if (!readable) return;
    for (const std::string& text : texts)
      Selectors.push_back(text.find(' ') == std::string::npos ? text : DescendantKey(text));
  }

  // "w1 w2 ... wn" gives "wn " + (n - 1) + sequence number + "w(n-1) " ... "w1 ".
  std::string DescendantKey(const std::string& text) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find(' ', pos);
      if (end == std::string::npos) end = text.size();
      if (end > pos) words.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    std::string key = words.back() + " " + IntToStr(static_cast<long long>(words.size()) - 1) +
                      Sheet.NextDescendantNumber();
    for (size_t i = words.size() - 1; i-- > 0;) key += words[i] + " ";
    return key;
  }

  void ParseDeclarationBlock() {
    if (Ch != '{') return;
    Next();
    for (;;) {
      SkipBlanks();
      std::string name;
      while (IsNameChar(Ch)) {
        name += Ch;
        Next();
      }
      name = TrimBlanks(AnsiLowerCase(name));
      SkipBlanks();
      if (Ch == ':') {
        Next();
        std::string value;
        while (Ch != ';' && Ch != '}' && Ch != '<' && Ch != EofChar) {
          value += Ch;
          Next();
        }
        Writer.Declare(name, value);
      }
      SkipBlanks();
      if (Ch == ';') Next();
      while (!IsNameChar(Ch) && Ch != '}' && Ch != '<' && Ch != EofChar) Next();
      if (Ch == '}') {
        Next();
        return;
      }
      if (Ch == '<' || Ch == EofChar) return;
    }
  }

  TStyleList& Sheet;
  const StyleCharReader& Reader;
  const StyleCharReader& Peeker;
  std::vector<std::string> Selectors;
  DeclarationWriter Writer;
  char Ch = ' ';
  char PushedBack = 0;
  bool HasPushedBack = false;
};

}  // namespace

void ParseStyleSheet(TStyleList& sheet, char& currentChar, const StyleCharReader& reader,
                     const std::string& basePath, const StyleCharReader& peek) {
  TStyleList::TAddingRules adding(sheet);
  SheetReader r(sheet, reader, basePath, peek);
  currentChar = AnsiUpperChar(r.Parse(currentChar));
}

void ParseStyleElement(TStyleList& sheet) {
  char ch = CurrentChar;
  ParseStyleSheet(
      sheet, ch,
      [] {
        ReadChar();
        return CurrentChar;
      },
      "", [] { return PeekChar(); });
  CurrentChar = ch;
  CurrentCharUpper = ch;
}

void ParseLinkedStyleSheet(TStyleList& sheet, const std::string& text, const std::string& basePath) {
  // A sheet saved with a UTF-8 byte-order mark starts after it.
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  bool afterCr = false;
  StyleCharReader reader = [&]() -> char {
    while (pos < text.size()) {
      char c = text[pos++];
      if (c == '\n') {
        // A line end of any form reads as one CR.
        if (afterCr) {
          afterCr = false;
          continue;
        }
        return '\r';
      }
      afterCr = c == '\r';
      return c == '\t' ? ' ' : c;
    }
    return EofChar;
  };
  char ch = ' ';
  ParseStyleSheet(sheet, ch, reader, basePath);
}

void ParseStyleAttribute(const std::string& text, TStyleRule& rule) {
  // Read through a whole set, with the attribute setter, then kept as a rule: an element is open
  // for as long as its style attribute can be read, and most declare a value or two of the 42.
  TProperties props;
  const std::string t = LowerCaseValue(text);
  size_t pos = 0;
  auto charAt = [&t](size_t i) -> char {
    if (i >= t.size()) return EofChar;
    return t[i] == '\r' ? ' ' : t[i];
  };
  char ch = charAt(0);
  auto next = [&] { ch = charAt(++pos); };
  auto skipBlanks = [&] {
    while (ch == ' ') next();
  };
  DeclarationWriter writer([&props](const std::string& n, const std::string& v) { AddAttributeProperty(props, n, v); },
                           "");
  while (ch != EofChar) {
    skipBlanks();
    std::string name;
    while (IsNameChar(ch)) {
      name += ch;
      next();
    }
    name = TrimBlanks(name);
    skipBlanks();
    if (ch == ':') {
      next();
      std::string value;
      while (ch != ';' && ch != EofChar) {
        value += ch;
        next();
      }
      writer.Declare(name, value);
    }
    skipBlanks();
    if (ch == ';') next();
    while (ch != EofChar && !IsNameChar(ch)) next();
  }
  rule.Props.TakeChanged(props.Props);
}

void AddSheetProperty(TStyleList& sheet, const std::vector<std::string>& selectors, const std::string& name,
                      const std::string& value) {
  for (const std::string& key : selectors) sheet.AddRuleProperty(key, name, value);
}

void AddAttributeProperty(TProperties& props, const std::string& name, const std::string& value) {
  props.SetPropertyFromText(name, value);
}

std::string ResolveStyleUrl(const std::string& value, const std::string& basePath) {
  std::string address;
  size_t at = value.find("url(");
  if (at != std::string::npos) UrlFromValue(PropValue(value.substr(at)), address);
  address = TrimBlanks(address);
  if (address.empty()) return "url()";
  if (!Contains(basePath, "://")) {
    address = UrlToDosPath(address);
    // Absolute: a drive ("c:"), a network name, or a path rooted at "/" on this system.
    bool absolute = (address.size() > 1 && address[1] == ':') || address[0] == '/' || address[0] == '\\';
    if (!absolute) address = basePath + address;
  } else if (!HasProtocol(address)) {
    address = ResolveRelativeUrl(basePath, address);
  }
  return "url(" + address + ")";
}
