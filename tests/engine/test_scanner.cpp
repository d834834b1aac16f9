// Tests of the HTML scanner: token kinds, the tag, attribute and entity tables, comments and
// declarations, include commands, source positions, PRE and NOBR text, and bad input.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/HtmlReader.h"
#include "engine/HtmlScanner.h"
#include "engine/SectionList.h"
#include "engine/StyleBase.h"

namespace {

// Value copy of one parsed attribute: its symbol, the number read from it and its text. The tests
// keep these copies rather than TAttribute pointers because the scanner reuses its attribute list
// for the next tag. The defaulted equality lets one EXPECT_EQ compare a whole list of attributes.
struct Attr {
  int Symbol;
  int Value;
  std::string Text;
  friend bool operator==(const Attr&, const Attr&) = default;
};

// Snapshot of the scanner's global state for one token, so that a test can look at earlier tokens
// after the scan has moved on. Level and Attrs keep their defaults for text, control characters
// and the end of the source.
struct Tok {
  int Symbol = 0;
  std::string Text;
  int Level = 0;
  std::vector<Attr> Attrs;
  // One source offset, counted from 0, for each character of Text. A decoded entity or an include
  // answer shows here which source character it is charged to.
  std::vector<int32_t> Positions;
};

// Scanner modes that StartScan copies into the scanner's globals. The defaults describe ordinary
// HTML text with no include handler.
struct ScanOptions {
  bool Pre = false;
  bool NoBreak = false;
  bool NoMarkup = false;
  // Not owned, and it must outlive the scan. With null, an include command is dropped like an
  // ordinary comment.
  TDocumentHost* IncludeHost = nullptr;
};

// Exactly sized, so that reading past the end of the source is caught by the address sanitizer.
std::vector<char> Source;

// Puts the scanner at the start of src with the first token already current. Callers must
// therefore look at that token before they call NextToken, or they miss it.
void StartScan(const std::string& src, const ScanOptions& o = {}) {
  Source.assign(src.begin(), src.end());
  // assign keeps the capacity of an earlier, longer source. Without the shrink, a read past the
  // end could land in memory that is still allocated and go unnoticed.
  Source.shrink_to_fit();
  ResetScanner(o.IncludeHost);
  // The end pointer is one past the last character. Source has file scope, so both pointers stay
  // valid after this function returns and the test goes on calling NextToken.
  SetScannerSource(SourceBuffer, Source.data(), Source.data() + Source.size());
  // The modes are written after the reset and before the first character is read, so they hold
  // from the first token on.
  InPre = o.Pre;
  NoBreakActive = o.NoBreak;
  NoMarkupMode = o.NoMarkup;
  // The scanner starts in front of the first character, and NextToken works from the current one,
  // so one character has to be loaded first.
  NextChar();
  NextToken();
}

// Copies what the scanner's globals say about the current token. It has to run before the next
// NextToken, which overwrites them.
Tok CurrentTok() {
  Tok t;
  t.Symbol = CurrentSymbol;
  t.Text = SharedToken.TokenText();
  t.Positions.assign(SharedToken.Positions(), SharedToken.Positions() + SharedToken.Count());
  // The heading level and the attribute list describe a tag, so they are read for tag tokens
  // alone. A text after "<h3 align=center>" is thus reported with level 0 and no attributes.
  if (CurrentSymbol != TextSy && CurrentSymbol != OtherChar && CurrentSymbol != EofSy) {
    t.Level = HeadingLevel;
    for (TAttribute* a : *CurrentAttributes) t.Attrs.push_back({a->Symbol, a->Value, a->Text});
  }
  return t;
}

// Every token up to the end of the source (an EParseError propagates).
std::vector<Tok> ScanAll(const std::string& src, const ScanOptions& o = {}) {
  StartScan(src, o);
  std::vector<Tok> out;
  // The end token is the loop's condition and is not part of the result, so an empty source gives
  // an empty vector.
  while (CurrentSymbol != EofSy) {
    out.push_back(CurrentTok());
    // Stops a scan that makes no progress instead of hanging the test run. The longest sources
    // here give a few thousand tokens, far below the limit. ADD_FAILURE does not leave the
    // function, so the break is needed.
    if (out.size() > 100000) {
      ADD_FAILURE() << "scanner does not reach the end";
      break;
    }
    NextToken();
  }
  return out;
}

// The texts of all text tokens, joined.
std::string TextOf(const std::string& src, const ScanOptions& o = {}) {
  // Tags and control characters add nothing to the result, so the text on both sides of a tag or a
  // removed comment comes out joined: "x<!---->z" gives "xz".
  std::string s;
  for (const Tok& t : ScanAll(src, o))
    if (t.Symbol == TextSy) s += t.Text;
  return s;
}

// Keeps just the order of token kinds, for tests where the texts do not matter.
std::vector<int> SymbolsOf(const std::string& src) {
  std::vector<int> v;
  for (const Tok& t : ScanAll(src)) v.push_back(t.Symbol);
  return v;
}

// Returns whatever token comes first, without checking that it is a tag. Nothing behind it is
// scanned, so an unfinished source can be tested up to this point and CurrentAttributes still
// belongs to this tag.
Tok FirstTag(const std::string& src) {
  StartScan(src);
  return CurrentTok();
}

// ---------------------------------------------------------------------------------------------
// Tables

struct TagCase {
  const char* Name;
  int Start;
  int End;  // -1: no end symbol
};
// The expected symbols are plain numbers and not enumerators, so a change to the numbering of
// HtmlSymbol fails here. HTML has start symbol 0, which makes 0 a real symbol and not a mark for
// "no tag".
const TagCase Tags[] = {
    {"HTML", 0, 10},      {"TITLE", 1, 11},        {"BODY", 2, 12},       {"HEAD", 3, 13},     {"B", 6, 7},
    {"I", 8, 9},          {"H", 15, 16},           {"EM", 17, 18},        {"STRONG", 19, 20},  {"U", 21, 22},
    {"CITE", 24, 26},     {"VAR", 25, 27},         {"TT", 29, 33},        {"CODE", 30, 34},    {"KBD", 31, 35},
    {"SAMP", 32, 36},     {"OL", 37, 38},          {"UL", 40, 41},        {"DIR", 42, 43},     {"MENU", 44, 45},
    {"DL", 46, 47},       {"A", 60, 61},           {"ADDRESS", 50, 51},   {"BLOCKQUOTE", 52, 53},
    {"PRE", 54, 55},      {"CENTER", 57, 58},      {"TABLE", 75, 76},     {"TD", 77, 78},      {"TH", 81, 82},
    {"CAPTION", 90, 91},  {"FORM", 99, 100},       {"TEXTAREA", 106, 107}, {"SELECT", 110, 111},
    {"OPTION", 112, 113}, {"FONT", 116, 117},      {"SUB", 122, 123},     {"SUP", 124, 125},   {"BIG", 128, 129},
    {"SMALL", 130, 131},  {"P", 4, 5},             {"MAP", 133, 134},     {"FRAMESET", 142, 143},
    {"NOFRAMES", 146, 147}, {"SCRIPT", 153, 154},  {"DIV", 156, 157},     {"S", 158, 159},     {"STRIKE", 160, 161},
    {"TR", 79, 80},       {"NOBR", 178, 179},      {"STYLE", 183, 184},   {"SPAN", 185, 186},
    {"LI", 39, -1},       {"BR", 14, -1},          {"HR", 23, -1},        {"DD", 48, -1},      {"DT", 49, -1},
    {"IMG", 56, -1},      {"BASE", 28, -1},        {"BUTTON", 93, -1},    {"INPUT", 94, -1},   {"SELECTED", 114, -1},
    {"BASEFONT", 120, -1}, {"AREA", 135, -1},      {"FRAME", 144, -1},    {"PAGE", 150, -1},   {"BGSOUND", 165, -1},
    {"WRAP", 168, -1},    {"META", 170, -1},       {"PANEL", 177, -1},    {"WBR", 180, -1},    {"LINK", 72, -1},
};

// std::tolower is undefined for negative values, and char may be signed, hence the detour through
// unsigned char.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(ScannerTables, TagsGiveTheirStartAndEndSymbols) {
  // The same number is expected again from the sweep at the end of the test. A new tag needs a row
  // in the table and a change to both counts.
  ASSERT_EQ(std::size(Tags), 71u);
  int withEnd = 0;
  for (const TagCase& t : Tags) {
    SCOPED_TRACE(t.Name);
    const std::string name = t.Name;
    EXPECT_EQ(FirstTag("<" + name + ">").Symbol, t.Start);
    // The lower-case name shows that case does not matter, and the attribute shows that the name
    // ends at the blank.
    EXPECT_EQ(FirstTag("<" + Lower(name) + " x=1>").Symbol, t.Start);
    // An end tag without a symbol of its own, such as "</BR>", is still consumed as a token and
    // comes back as CommandSy.
    EXPECT_EQ(FirstTag("</" + name + ">").Symbol, t.End >= 0 ? t.End : CommandSy);
    EXPECT_EQ(TagNameOfSymbol(static_cast<HtmlSymbol>(t.Start)), Lower(name));
    // Here 0 means that the tag has no end symbol. That is unambiguous because no end symbol in
    // the table is 0.
    EXPECT_EQ(EndSymbolOf(static_cast<HtmlSymbol>(t.Start)), t.End >= 0 ? t.End : 0);
    if (t.End >= 0) {
      ++withEnd;
      EXPECT_EQ(TagNameOfEndSymbol(static_cast<HtmlSymbol>(t.End)), Lower(name));
    }
  }
  EXPECT_EQ(withEnd, 51);

  // The loop above proves that the listed tags are known. This sweep over the symbols 0 to 255
  // proves that no others have a name, since an extra one would raise a count.
  int starts = 0, ends = 0;
  for (int s = 0; s < 256; ++s) {
    if (!TagNameOfSymbol(static_cast<HtmlSymbol>(s)).empty()) ++starts;
    if (!TagNameOfEndSymbol(static_cast<HtmlSymbol>(s)).empty()) ++ends;
  }
  EXPECT_EQ(starts, 71);
  EXPECT_EQ(ends, 51);
  // Text is not a tag, so it has no name. BR has a start symbol, but a start symbol is not
  // accepted where an end symbol is asked for.
  EXPECT_EQ(TagNameOfSymbol(TextSy), "");
  EXPECT_EQ(TagNameOfEndSymbol(BrSy), "");
}

struct AttrCase {
  const char* Name;
  int Symbol;
};
// VALUE stands in two rows, so the 71 rows cover 70 names. LINK, SELECTED, WRAP and STYLE have the
// same numbers as the tags of those names, so a symbol alone does not tell a tag from an
// attribute.
const AttrCase Attributes[] = {
    {"HREF", 62},         {"NAME", 63},          {"SRC", 64},         {"ALT", 65},          {"ALIGN", 66},
    {"TEXT", 70},         {"BGCOLOR", 73},       {"LINK", 72},        {"BACKGROUND", 74},   {"COLSPAN", 83},
    {"ROWSPAN", 84},      {"BORDER", 85},        {"CELLPADDING", 86}, {"CELLSPACING", 87},  {"VALIGN", 88},
    {"WIDTH", 89},        {"START", 92},         {"VALUE", 95},       {"TYPE", 96},         {"CHECKBOX", 97},
    {"RADIO", 98},        {"METHOD", 101},       {"ACTION", 102},     {"CHECKED", 103},     {"SIZE", 104},
    {"MAXLENGTH", 105},   {"COLS", 108},         {"ROWS", 109},       {"MULTIPLE", 115},    {"VALUE", 95},
    {"SELECTED", 114},    {"FACE", 119},         {"COLOR", 118},      {"TRANSP", 121},      {"CLEAR", 126},
    {"ISMAP", 127},       {"BORDERCOLOR", 132},  {"USEMAP", 139},     {"SHAPE", 136},       {"COORDS", 137},
    {"NOHREF", 138},      {"HEIGHT", 140},       {"PLAIN", 141},      {"TARGET", 145},      {"NORESIZE", 148},
    {"SCROLLING", 149},   {"HSPACE", 151},       {"LANGUAGE", 155},   {"FRAMEBORDER", 162}, {"MARGINWIDTH", 163},
    {"MARGINHEIGHT", 164}, {"LOOP", 166},        {"ONCLICK", 167},    {"WRAP", 168},        {"NOSHADE", 169},
    {"HTTP-EQUIV", 171},  {"CONTENT", 172},      {"ENCTYPE", 173},    {"VLINK", 174},       {"OLINK", 175},
    {"ACTIVE", 176},      {"VSPACE", 152},       {"CLASS", 181},      {"ID", 182},          {"STYLE", 183},
    {"REL", 188},         {"REV", 189},          {"NOWRAP", 190},     {"BORDERCOLORLIGHT", 191},
    {"BORDERCOLORDARK", 192}, {"CHARSET", 193},
};

TEST(ScannerTables, AttributesGiveTheirSymbols) {
  ASSERT_EQ(std::size(Attributes), 71u);
  for (const AttrCase& a : Attributes) {
    SCOPED_TRACE(a.Name);
    Tok t = FirstTag(std::string("<p ") + Lower(a.Name) + "=v>");
    // A fatal check, because the next lines index the vector.
    ASSERT_EQ(t.Attrs.size(), 1u);
    EXPECT_EQ(t.Attrs[0].Symbol, a.Symbol);
    EXPECT_EQ(t.Attrs[0].Text, "v");
  }
  // An unknown name still makes an entry, with its value read as usual. The hyphen belongs to the
  // name, and an attribute without a value gets number 0 and empty text.
  Tok t = FirstTag("<p data-x=1 q>");
  ASSERT_EQ(t.Attrs.size(), 2u);
  EXPECT_EQ(t.Attrs[0], (Attr{UnknownAttrSy, 1, "1"}));
  EXPECT_EQ(t.Attrs[1], (Attr{UnknownAttrSy, 0, ""}));
}

// The order is the data: the name at index i stands for character 160 + i, and the 96 names fill
// 160 to 255. "eacute" is at index 73 and so gives 233, which is 0xE9. A name inserted or moved
// shifts every one behind it.
const char* const EntityNames[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

TEST(ScannerTables, NamedEntitiesDecode) {
  struct Own {
    const char* Name;
    const char* Text;
  };
  // These entities lie outside the 160 to 255 run, so each has its text written out. Most give one
  // byte, while "hellip" gives three characters.
  const Own own[] = {{"amp", "&"},   {"lt", "<"},    {"gt", ">"},       {"quot", "\""},
                     {"rsquo", "'"}, {"ndash", "-"}, {"trade", "\x99"}, {"hellip", "..."}};
  ASSERT_EQ(std::size(own) + std::size(EntityNames), 104u);
  for (const Own& e : own) {
    EXPECT_EQ(TextOf(std::string("&") + e.Name + ";"), e.Text) << e.Name;
    // A blank ends an entity name as well as a semicolon does, but the blank stays in the text
    // where the semicolon is swallowed.
    EXPECT_EQ(TextOf(std::string("&") + e.Name + " "), std::string(e.Text) + " ") << e.Name;
  }
  for (size_t i = 0; i < std::size(EntityNames); ++i) {
    const std::string expected(1, static_cast<char>(160 + i));
    EXPECT_EQ(TextOf(std::string("&") + EntityNames[i] + ";"), expected) << EntityNames[i];
  }
}

// ---------------------------------------------------------------------------------------------
// Entities

TEST(ScannerEntities, EdgeCases) {
  struct Case {
    const char* Src;
    std::string Text;
  };
  // A name needs its exact case and a semicolon or blank behind it, so "&ampx" stays text. A
  // number may end at any other character: "&#65x" gives "Ax". Five digits are decoded
  // ("&#65601;"), while six are kept as written even when the value is small ("&#000065;"). Codes
  // below 32 stay text except 9, which becomes a blank, and 10.
  const Case cases[] = {
      {"&amp x", "& x"},
      {"&ampx", "&ampx"},
      {"&AMP;", "&AMP;"},
      {"& ", "& "},
      {"&;", "&;"},
      {"&#65;", "A"},
      {"&#0065", "A"},
      {"&#65x", "Ax"},
      {"&#000065;", "&#000065;"},
      {"&#1234567", "&#1234567"},
      {"&#13;", "&#13;"},
      {"&#0;", "&#0;"},
      {"&#31;", "&#31;"},
      {"&#9;", " "},
      {"&#10;", "\n"},
      {"&#32;", " "},
      {"&#255;", "\xFF"},
      {"&#8364;", "\x80"},   // above 255: through cp1252
      {"&#65601;", "A"},     // 65601 mod 65536 = 65
      {"&#x41;", "&#x41;"},  // hexadecimal references keep their text
      {"&#;", "&#;"},
      {"&abcdef;", "&abcdef;"},
      {"&abcdefg;", "&abcdefg;"},
      {"&hellip;", "..."},
      {"&nbsp;", "\xA0"},
      {"&", "&"},
      {"&#", "&#"},
      {"&#12", "&#12"},
      {"&am", "&am"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.Src), c.Text) << c.Src;
}

TEST(ScannerEntities, DecodedCharactersTakeThePositionOfTheAmpersand) {
  // Each entity, decoded or kept, is a token of its own and breaks the text run around it, which
  // is why this source gives five tokens.
  std::vector<Tok> t = ScanAll("x&amp;y&hellip;&zz;");
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].Text, "x");
  EXPECT_EQ(t[1].Text, "&");
  EXPECT_EQ(t[1].Positions, (std::vector<int32_t>{1}));
  EXPECT_EQ(t[2].Text, "y");
  EXPECT_EQ(t[2].Positions, (std::vector<int32_t>{6}));
  EXPECT_EQ(t[3].Text, "...");
  // The entity starts at 7, and the three dots it expands to count up from there, although the
  // source behind the ampersand holds letters.
  EXPECT_EQ(t[3].Positions, (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(t[4].Text, "&zz;");  // kept text keeps its own positions
  EXPECT_EQ(t[4].Positions, (std::vector<int32_t>{15, 16, 17, 18}));
}

TEST(ScannerEntities, InAttributeValues) {
  // Quoted values are decoded with either kind of quote, and by the same rules as text: "&AMP;"
  // has the wrong case and is kept.
  Tok t = FirstTag("<a title=\"a&amp;b &lt;&#65;&AMP;\" alt='&quot;' href=a&amp;b>");
  ASSERT_EQ(t.Attrs.size(), 3u);
  EXPECT_EQ(t.Attrs[0].Text, "a&b <A&AMP;");
  EXPECT_EQ(t.Attrs[1].Text, "\"");
  EXPECT_EQ(t.Attrs[2].Text, "a&amp;b");  // unquoted values stay as written
}

// ---------------------------------------------------------------------------------------------
// Characters, line ends and text runs

TEST(ScannerText, LineEndsAndTabs) {
  struct Case {
    const char* Src;
    const char* Pre;  // what PRE keeps
  };
  // "\r\n" and "\n\r" each count as one line end and come out as a single "\r". Pairs are taken
  // from the left, so "a\r\n\nb" is one pair and one lone "\n", giving two line ends, and "a\r\rb"
  // gives two as well. A tab becomes a blank.
  const Case cases[] = {
      {"a\r\nb", "a\rb"},   {"a\n\rb", "a\rb"},     {"a\rb", "a\rb"},       {"a\nb", "a\rb"},
      {"a\r\rb", "a\r\rb"}, {"a\n\nb", "a\r\rb"},   {"a\r\n\r\nb", "a\r\rb"}, {"a\n\r\n\rb", "a\r\rb"},
      {"a\r\n\nb", "a\r\rb"}, {"a\tb", "a b"},
  };
  ScanOptions pre;
  pre.Pre = true;
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.Src, pre), c.Pre) << c.Src;
}

TEST(ScannerText, BlanksFoldOutsidePre) {
  ScanOptions pre, nobr;
  pre.Pre = true;
  nobr.NoBreak = true;
  EXPECT_EQ(TextOf("a   b"), "a b");
  // Blanks, tabs and line ends count as the same kind of space here, so a mixed run folds to one
  // blank. A run at the start or the end of the source is folded too, not dropped.
  EXPECT_EQ(TextOf(" a \r\n\t b\r\n"), " a b ");
  EXPECT_EQ(TextOf("a   b", pre), "a   b");
  // With NoBreakActive the whole run folds to the one character \x05 in place of a blank. The
  // literal is split because a hexadecimal escape would otherwise take the "b" as a further digit.
  EXPECT_EQ(TextOf("a \t\r\n b", nobr), "a\x05" "b");
}

// A long run is cut after 100 characters, in PRE as well as outside it, so 250 characters arrive
// as 100, 100 and 50. Positions run on across the cuts: the last piece covers 200 to 249.
TEST(ScannerText, RunsArriveInPiecesOfAHundred) {
  for (bool inPre : {false, true}) {
    ScanOptions o;
    o.Pre = inPre;
    std::vector<Tok> t = ScanAll(std::string(250, 'x'), o);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Text.size(), 100u);
    EXPECT_EQ(t[1].Text.size(), 100u);
    EXPECT_EQ(t[2].Text.size(), 50u);
    EXPECT_EQ(t[2].Positions.front(), 200);
    EXPECT_EQ(t[2].Positions.back(), 249);
  }
}

TEST(ScannerText, ControlCharactersAreTokensOfTheirOwn) {
  // The length is given because the source holds a zero character, at which a plain C string would
  // end. The literal is split so that "b" is not read as part of the \x0c escape.
  std::vector<Tok> t = ScanAll(std::string("a\x01\x0c" "b\0c", 6));
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0].Text, "a");
  EXPECT_EQ(t[1].Symbol, OtherChar);
  EXPECT_EQ(t[1].Text, "\x01");
  EXPECT_EQ(t[2].Symbol, OtherChar);
  EXPECT_EQ(t[3].Text, "b");
  EXPECT_EQ(t[4].Symbol, OtherChar);
  EXPECT_EQ(t[4].Text, std::string(1, '\0'));
  EXPECT_EQ(t[4].Positions, (std::vector<int32_t>{4}));
  EXPECT_EQ(t[5].Text, "c");
}

TEST(ScannerText, Chr26EndsTheDocument) {
  // The character 26 acts as the end of the source even with more behind it, so neither the tag
  // nor "cd" becomes a token.
  std::vector<Tok> t = ScanAll("ab\x1a<b>cd");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Text, "ab");
}

TEST(ScannerText, SourcePositionsAndPeek) {
  StartScan("");
  EXPECT_EQ(CurrentSymbol, EofSy);
  // The position starts at -1, before the first character, and an empty source never moves it.
  EXPECT_EQ(SourcePos, -1);

  ResetScanner(nullptr);
  Source.assign({'a', 'b'});
  SetScannerSource(SourceBuffer, Source.data(), Source.data() + 2);
  // Setting the source consumes nothing: the first character can be peeked at before NextChar has
  // made it current.
  EXPECT_EQ(PeekChar(), 'a');
  NextChar();
  EXPECT_EQ(CurrentChar, 'a');
  EXPECT_EQ(SourcePos, 0);
  EXPECT_EQ(PeekChar(), 'b');
  NextChar();
  EXPECT_EQ(CurrentCharUpper, 'B');
  EXPECT_EQ(PeekChar(), EofChar);
  // NextChar may be called again and again at the end. It keeps giving EofChar, and the position
  // stays on the last real character instead of running past it.
  for (int i = 0; i < 3; ++i) {
    NextChar();
    EXPECT_EQ(CurrentChar, EofChar);
    EXPECT_EQ(SourcePos, 1);
  }

  // Upper-case copies change only a to z.
  ResetScanner(nullptr);
  // A byte above 127 is passed through as it is, whatever the code page would call its capital.
  Source.assign({'\xE9'});
  SetScannerSource(SourceBuffer, Source.data(), Source.data() + 1);
  NextChar();
  EXPECT_EQ(CurrentCharUpper, '\xE9');
}

// ---------------------------------------------------------------------------------------------
// Tags

TEST(ScannerTags, Shapes) {
  struct Case {
    const char* Src;
    int Symbol;
    int Level;
  };
  // A name must match as a whole, so "<TableX>" is unknown, but a heading takes its digit and
  // ignores what follows: "<H1x>" is level 1. "<h7>" is still a heading, with level 0. A tag cut
  // off by the end of the source is delivered with what was read.
  const Case cases[] = {
      {"</x>", CommandSy, 0},    {"</BR>", CommandSy, 0},    {"</ >", CommandSy, 0},
      {"<xyz a=1>", CommandSy, 0}, {"<h3 align=center>", HSy, 3}, {"<H 2>", HSy, 2},
      {"</h2>", HEndSy, 2},      {"<h7>", HSy, 0},           {"<H1x>", HSy, 1},
      {"<TableX>", CommandSy, 0}, {"<b", BSy, 0},            {"<b foo=\"x", BSy, 0},
      {"<br/>", BrSy, 0},
  };
  for (const Case& c : cases) {
    Tok t = FirstTag(c.Src);
    EXPECT_EQ(t.Symbol, c.Symbol) << c.Src;
    EXPECT_EQ(t.Level, c.Level) << c.Src;
  }
}

TEST(ScannerTags, LessThanWithoutALetterIsText) {
  // A "<" that no letter follows is a text token by itself, so it splits the text around it: "<"
  // at 0, " b", "<" at 3 and "1".
  std::vector<Tok> t = ScanAll("< b<1");
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].Symbol, TextSy);
  EXPECT_EQ(t[0].Text, "<");
  EXPECT_EQ(t[1].Text, " b");
  EXPECT_EQ(t[2].Text, "<");
  EXPECT_EQ(t[2].Positions, (std::vector<int32_t>{3}));
  EXPECT_EQ(t[3].Text, "1");
}

TEST(ScannerTags, TagStartAndWhatFollows) {
  StartScan("ab<b x=1>cd");
  // StartScan has already made "ab" current, so this call moves on to the tag.
  NextToken();
  EXPECT_EQ(CurrentSymbol, BSy);
  // TagStartPos is the offset of the "<", not that of the name behind it.
  EXPECT_EQ(TagStartPos, 2);
  NextToken();
  EXPECT_EQ(SharedToken.TokenText(), "cd");
  EXPECT_EQ(SharedToken.Positions()[0], 9);

  // A long name is consumed whole and matches nothing.
  EXPECT_EQ(SymbolsOf("<" + std::string(300, 'b') + ">x"), (std::vector<int>{CommandSy, TextSy}));
  EXPECT_EQ(SymbolsOf("<b>x</b>"), (std::vector<int>{BSy, TextSy, BEndSy}));
}

TEST(ScannerTags, StyleLeavesItsClosingBracketCurrent) {
  // Unlike other tags, STYLE stops on its ">" without reading past it. Code that takes over to
  // read the style sheet must step over the bracket with ReadChar first.
  StartScan("<style type=\"text/css\">p {}</style>");
  EXPECT_EQ(CurrentSymbol, StyleSy);
  EXPECT_EQ(CurrentChar, '>');
  ReadChar();
  EXPECT_EQ(CurrentChar, 'p');
}

// ---------------------------------------------------------------------------------------------
// Attributes

TEST(ScannerAttributes, Values) {
  struct Case {
    const char* Src;
    // The whole attribute is compared, so the text counts too. An unquoted value that begins like
    // a number has its letters raised ("100PX", "1E12"), while other values keep their case. Line
    // ends inside quotes are dropped, a quote of the other kind is plain text, and an unclosed
    // quote runs to the end of the source.
    Attr Expected;
  };
  // A value that is not a number as a whole gives 0, apart from one "%" at its end: "50%" is 50
  // but "5%%" is 0. Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Numbers out
  // of range are held at INT_MAX or INT_MIN. BORDER differs: without a value or with a word it is
  // 1, with an empty value 0.
  const Case cases[] = {
      {"<p width=50%>", {WidthSy, 50, "50%"}},
      {"<p width=50 %>", {WidthSy, 50, "50%"}},
      {"<p width=\"50%\">", {WidthSy, 50, "50%"}},
      {"<p width=\" 7 \">", {WidthSy, 7, " 7 "}},
      {"<p width=\"5%%\">", {WidthSy, 0, "5%%"}},
      {"<p width=\"%5\">", {WidthSy, 0, "%5"}},
      {"<p width=100px>", {WidthSy, 0, "100PX"}},
      {"<p width=2.5>", {WidthSy, 2, "2.5"}},
      {"<p width=3.5>", {WidthSy, 4, "3.5"}},
      {"<p width=-7>", {WidthSy, -7, "-7"}},
      {"<p width=+5>", {WidthSy, 5, "+5"}},
      {"<p width=1e12>", {WidthSy, INT_MAX, "1E12"}},
      {"<p width=\"-5e20\">", {WidthSy, INT_MIN, "-5e20"}},
      {"<p width=1e999>", {WidthSy, INT_MAX, "1E999"}},
      {"<p width=->", {WidthSy, 0, "-"}},
      {"<p border>", {BorderSy, 1, ""}},
      {"<p border=\"\">", {BorderSy, 0, ""}},
      {"<p border=0>", {BorderSy, 0, "0"}},
      {"<p border=thick>", {BorderSy, 1, "thick"}},
      {"<p color=#FF00aa>", {ColorSy, 0, "#FF00aa"}},
      {"<p size='x\r\ny'>", {SizeSy, 0, "xy"}},
      {"<p name = \"b c\">", {NameSy, 0, "b c"}},
      {"<p name=\"it's\">", {NameSy, 0, "it's"}},
      {"<p name='say \"hi\"'>", {NameSy, 0, "say \"hi\""}},
      {"<p name=\"open", {NameSy, 0, "open"}},
      {"<p name=a\"b>", {NameSy, 0, "a\"b"}},
      {"<p name=>", {NameSy, 0, ""}},
  };
  for (const Case& c : cases) {
    Tok t = FirstTag(c.Src);
    ASSERT_EQ(t.Attrs.size(), 1u) << c.Src;
    EXPECT_EQ(t.Attrs[0], c.Expected) << c.Src;
  }
}

TEST(ScannerAttributes, SeveralInOneTag) {
  Tok t = FirstTag("<td nowrap width=50% border>");
  EXPECT_EQ(t.Symbol, TdSy);
  // NOWRAP and BORDER both stand without a value here, but BORDER alone is given the number 1.
  EXPECT_EQ(t.Attrs, (std::vector<Attr>{{NowrapSy, 0, ""}, {WidthSy, 50, "50%"}, {BorderSy, 1, ""}}));

  // A name must begin with a letter: reading stops there and the rest of the tag is skipped.
  t = FirstTag("<p a=1 9=2 b=3>x");
  EXPECT_EQ(t.Attrs, (std::vector<Attr>{{UnknownAttrSy, 1, "1"}}));
}

TEST(ScannerAttributes, ListLookups) {
  StartScan("<p align=left ALIGN=right class=\"Big Box\" id=\"Top\">");
  TAttribute* a = nullptr;
  // The name matches in any case, and of two attributes with the same symbol the first one is
  // found.
  ASSERT_TRUE(CurrentAttributes->FindAttribute(AlignSy, a));
  EXPECT_EQ(a->Text, "left");
  // A failed lookup also sets the pointer to null, so the result of the lookup before cannot be
  // used by mistake.
  EXPECT_FALSE(CurrentAttributes->FindAttribute(HrefSy, a));
  EXPECT_EQ(a, nullptr);
  // CLASS and ID are given in lower case, while the attribute's own text keeps its case.
  EXPECT_EQ(CurrentAttributes->ClassValue(), "big box");
  EXPECT_EQ(CurrentAttributes->IdValue(), "top");

  // Clear forgets the cached ID.
  CurrentAttributes->Clear();
  EXPECT_EQ(CurrentAttributes->Count(), 0);
  EXPECT_EQ(CurrentAttributes->IdValue(), "");
  EXPECT_EQ(CurrentAttributes->ClassValue(), "");
}

TEST(ScannerAttributes, IdRegistersAnAnchorOfTheDocumentBeingParsed) {
  const std::string src = "<p id=\"Top\">x<a id=\"\" name=n><b ID=Sub>";
  TSectionList root;
  // Set before StartScan, because that call already scans the first tag with its ID. The pointer
  // is a global and root is a local, so it must be null again before root goes away.
  DocumentRoot = &root;
  StartScan(src);
  while (CurrentSymbol != EofSy) NextToken();
  DocumentRoot = nullptr;
  // Each at the source position reached once the value is read.
  ASSERT_EQ(root.IDNameList->Count(), 2);
  std::vector<std::pair<std::string, int32_t>> anchors;
  for (int i = 0; i < root.IDNameList->Count(); ++i)
    anchors.emplace_back(root.IDNameList->Strings(i),
                         dynamic_cast<TChPosObj*>(root.IDNameList->Objects(i))->CharPos);
  // The names keep their case, and "Sub" stands before "Top" although it was read later. In "<p
  // id=\"Top\">" the value's closing quote is at 10, so the position recorded is 11, that of the
  // ">".
  EXPECT_EQ(anchors, (std::vector<std::pair<std::string, int32_t>>{{"Sub", 38}, {"Top", 11}}));

  // Between parses there is no document to record them in.
  StartScan(src);
  while (CurrentSymbol != EofSy) NextToken();
}

TEST(ScannerAttributes, StyleAttributePropsOutliveTheList) {
  auto list = std::make_unique<TAttributeList>();
  EXPECT_EQ(list->StyleAttributeProps(), nullptr);  // no STYLE attribute
  list->Add(new TAttribute(StyleSy, 0, "color: red"));
  TStyleAttribute first = list->StyleAttributeProps();
  ASSERT_NE(first, nullptr);
  list->Clear();
  EXPECT_EQ(list->StyleAttributeProps(), nullptr);  // no STYLE attribute any more
  list->Add(new TAttribute(StyleSy, 0, "margin: 0"));
  TStyleAttribute second = list->StyleAttributeProps();
  // Both sets are still held at this point, so different addresses really mean different sets and
  // not reused memory.
  EXPECT_NE(second, first);
  list.reset();
  // The caller keeps them (the next tag clears the list before a paragraph pushes its set): the
  // address sanitizer sees these reads.
  EXPECT_EQ(first->Props[PropertyIndex::Color], PropValue(0x0000FF));
  EXPECT_EQ(second->Props[PropertyIndex::MarginLeft], PropValue("0"));
  // Only what is declared is kept: "margin" gives its four sides.
  EXPECT_EQ(first->Props.Entries().size(), 1u);
  // The shorthand was expanded when the attribute was parsed, so no entry for "margin" itself is
  // counted.
  EXPECT_EQ(second->Props.Entries().size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Comments and declarations

TEST(ScannerComments, AreRemoved) {
  struct Case {
    const char* Src;
    const char* Text;
  };
  // A comment ends at two dashes followed by ">", with blanks and line ends allowed between them.
  // Dashes followed by anything else do not end it, as in "a -- b -->". The dashes that open it do
  // not count for closing, so "<!-->y-->" runs to the second ">". Without two dashes at the start,
  // the declaration ends at the first ">".
  const Case cases[] = {
      {"x<!-- y -- >z", "xz"},
      {"x<!---->z", "xz"},
      {"x<!-- a - b -->z", "xz"},
      {"x<!-- a -- b -->z", "xz"},
      {"x<!-- a --\r\n \r\n>z", "xz"},
      {"x<!---- a ------>z", "xz"},
      {"x<!-->y-->z", "xz"},  // "<!-->" does not close
      {"<!DOCTYPE html>z", "z"},
      {"x<!-y>z", "xz"},
      {"x<!>z", "xz"},
      {"x<!--a--><!--b-->z", "xz"},
      {"x<a title=\"a<!--c-->b\">z", "xz"},
  };
  for (const Case& c : cases) EXPECT_EQ(TextOf(c.Src), c.Text) << c.Src;

  // Inside a tag as well.
  Tok t = FirstTag("<b <!-- c --> id=x>");
  EXPECT_EQ(t.Symbol, BSy);
  EXPECT_EQ(t.Attrs, (std::vector<Attr>{{IdSy, 0, "x"}}));
  StartScan("<a title=\"a<!--c-->b\">");
  EXPECT_EQ(CurrentAttributes->Items(0)->Text, "ab");
}

TEST(ScannerComments, StayInNoMarkupMode) {
  ScanOptions o;
  o.NoMarkup = true;
  // In this mode the comment's characters are ordinary text, dashes and brackets included.
  EXPECT_EQ(TextOf("a<!--b-->c", o), "a<!--b-->c");
}

TEST(ScannerComments, OpenAtTheEndRaisesAfterTheTextBeforeIt) {
  // Each source ends at a different stage of a comment or declaration: inside the body, inside a
  // declaration, after dashes that did not close it, and right after the opening.
  const char* const sources[] = {"<p>Hello<!-- open", "<p>Hello<!DOCTYPE", "<p>Hello<!-- a -- b", "<p>Hello<!--"};
  for (const char* src : sources) {
    SCOPED_TRACE(src);
    StartScan(src);
    EXPECT_EQ(CurrentSymbol, PSy);
    // The text before the comment is handed over first, and the error comes with the following
    // call. A caller thus gets "Hello" before the exception.
    NextToken();
    EXPECT_EQ(CurrentSymbol, TextSy);
    EXPECT_EQ(SharedToken.TokenText(), "Hello");
    // Caught by hand rather than with EXPECT_THROW because the message is checked as well.
    try {
      NextToken();
      ADD_FAILURE() << "no error";
    } catch (const EParseError& e) {
      EXPECT_EQ(e.Message(), "Open Comment at End of HTML File");
    }
    // InComment is a global, so the way out through the exception has to clear it too.
    EXPECT_FALSE(InComment);
    // Nothing after the comment's start is read any more.
    NextChar();
    EXPECT_EQ(CurrentChar, EofChar);
  }
  // A chr(26) byte inside a comment ends it the same way, and what follows stays unread.
  StartScan(std::string("a<!-- \x1a -->b"));
  EXPECT_EQ(SharedToken.TokenText(), "a");
  EXPECT_THROW(NextToken(), EParseError);
  // The error does not use up the bad comment: the next call raises again instead of going on to
  // "b".
  EXPECT_THROW(NextToken(), EParseError);
}

// ---------------------------------------------------------------------------------------------
// Include commands

struct IncludeCall {
  // One recorded call of the include handler, with the parameters copied out of the list that the
  // call receives.
  std::string Command;
  std::vector<std::string> Params;
};

// A host that answers include commands.
struct Includer : TDefaultDocumentHost {
  // Include hands out a pointer into this string, so the tests change it between scans and not
  // during one.
  std::string Answer = "17.12";
  std::vector<IncludeCall> Calls;
  // Makes Include answer with a null buffer while the size stays above zero, so the scanner has to
  // look at the pointer and not at the size alone.
  bool NullBuffer = false;
  bool AnswersInclude() override { return true; }
  // The handler owns the parameter list and it is freed on return, which is why the strings are
  // copied into the record. The answer is passed as a pointer and a length, with no ending zero
  // needed.
  void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
               int& size) override {
    IncludeCall call{command, {}};
    for (int i = 0; i < params->Count(); ++i) call.Params.push_back(params->Strings(i));
    Calls.push_back(call);
    buffer = NullBuffer ? nullptr : Answer.data();
    size = static_cast<int>(Answer.size());
  }
};

TEST(ScannerInclude, AnswerIsReadInPlaceOfTheComment) {
  Includer inc;
  ScanOptions o;
  o.IncludeHost = &inc;
  std::vector<Tok> t = ScanAll("a<!--#Date-->b", o);
  // The answer joins the text run that the comment stands in, so "a", the answer and "b" are one
  // token and not three.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].Text, "a17.12b");
  // The answer's characters carry the position of the comment's ">".
  EXPECT_EQ(t[0].Positions, (std::vector<int32_t>{0, 12, 12, 12, 12, 12, 13}));
  ASSERT_EQ(inc.Calls.size(), 1u);
  EXPECT_EQ(inc.Calls[0].Command, "Date");
  EXPECT_TRUE(inc.Calls[0].Params.empty());
}

TEST(ScannerInclude, Parameters) {
  Includer inc;
  ScanOptions o;
  o.IncludeHost = &inc;
  EXPECT_EQ(TextOf("<!--#Date format=\"dd.mm\" size=2 flag foo-bar='a&amp;b' -- >x", o), "17.12x");
  ASSERT_EQ(inc.Calls.size(), 1u);
  // Each parameter is put into one form, NAME="value": the name is raised to upper case, the value
  // is decoded and set in double quotes whatever quotes it had, and a bare name gets an empty
  // value.
  EXPECT_EQ(inc.Calls[0].Params,
            (std::vector<std::string>{"FORMAT=\"dd.mm\"", "SIZE=\"2\"", "FLAG=\"\"", "FOO-BAR=\"a&b\""}));
}

TEST(ScannerInclude, AnswersAreNotNestedAndMayHoldMarkup) {
  Includer inc;
  ScanOptions o;
  o.IncludeHost = &inc;
  // The answer holds an include command of its own. If it were carried out, the same answer would
  // be inserted again without end.
  inc.Answer = "<b>x</b><!--#Date-->y";
  std::vector<Tok> t = ScanAll("a<!--#Date-->b", o);
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0].Text, "a");
  EXPECT_EQ(t[1].Symbol, BSy);
  EXPECT_EQ(t[2].Text, "x");
  EXPECT_EQ(t[3].Symbol, BEndSy);
  EXPECT_EQ(t[4].Text, "yb");  // the command inside the answer is an ordinary comment
  EXPECT_EQ(inc.Calls.size(), 1u);
  // After the answer, the main source goes on and may include again.
  inc.Calls.clear();
  // Each command in the main source calls the handler once. Each answer is then just a comment and
  // leaves no text, so "z" remains and two calls are counted.
  inc.Answer = "<!--#Date-->";
  EXPECT_EQ(TextOf("<!--#Date--><!--#Date-->z", o), "z");
  EXPECT_EQ(inc.Calls.size(), 2u);
}

TEST(ScannerInclude, WithoutAnAnswerOrAHandler) {
  EXPECT_EQ(TextOf("a<!--#Date-->b"), "ab");
  Includer inc;
  ScanOptions o;
  o.IncludeHost = &inc;
  // An empty answer and, further down, a null one both leave nothing in place of the command. The
  // handler is still asked each time, as the count of two calls shows.
  inc.Answer = "";
  EXPECT_EQ(TextOf("a<!--#Date-->b", o), "ab");
  inc.Answer = "zz";
  inc.NullBuffer = true;
  EXPECT_EQ(TextOf("a<!--#Date-->b", o), "ab");
  EXPECT_EQ(inc.Calls.size(), 2u);
  // "<!-- #" is no include command.
  EXPECT_EQ(TextOf("a<!-- #Date-->b", o), "ab");
  EXPECT_EQ(inc.Calls.size(), 2u);
}

TEST(ScannerInclude, CommentMarkersInsideTheCommandCannotNestOrCloseIt) {
  Includer inc;
  ScanOptions o;
  o.IncludeHost = &inc;
  // Inside the quotes "<!--#Date" is part of the value and starts no second command. The bare
  // "<!--" after it adds no parameter, and the "-->" that follows closes the outer command.
  EXPECT_EQ(TextOf("a<!--#Date x=\"<!--#Date\" <!-- y -->b", o), "a17.12b");
  ASSERT_EQ(inc.Calls.size(), 1u);
  EXPECT_EQ(inc.Calls[0].Params, (std::vector<std::string>{"X=\"<!--#Date\""}));
  // Left open at the end: an error, and the handler is not called.
  inc.Calls.clear();
  EXPECT_THROW(ScanAll("a<!--#Date x=\"<!--", o), EParseError);
  // The quote is never closed, so the "-->" belongs to the value and the command is still open at
  // the end.
  EXPECT_THROW(ScanAll("a<!--#Date x=\"<!-- y -->", o), EParseError);
  EXPECT_TRUE(inc.Calls.empty());
  // This mode is a global as well. If it stayed on after the error, comments in later text would
  // be kept as text.
  EXPECT_FALSE(NoMarkupMode);
}

// ---------------------------------------------------------------------------------------------
// The token buffer

TEST(ScannerToken, GrowsAndEdits) {
  TokenObj t;
  EXPECT_EQ(t.Capacity(), 300);
  // The buffer starts with room for 300 characters, so the 301st makes it grow, by 50.
  for (int i = 0; i < 301; ++i) t.AppendChar(static_cast<char>('a' + i % 26), i);
  EXPECT_EQ(t.Count(), 301);
  EXPECT_EQ(t.Capacity(), 350);
  EXPECT_EQ(t.Positions()[300], 300);

  TokenObj u;
  u.AppendToken(t);
  // Source and target are the same buffer here, and it has to grow during the call. The old
  // characters must be read before that memory is released. The 602 characters end up with 602 +
  // 50 = 652 places.
  u.AppendToken(u);  // onto itself
  EXPECT_EQ(u.Count(), 602);
  EXPECT_EQ(u.Capacity(), 652);
  EXPECT_EQ(u.Positions()[601], 300);
  EXPECT_EQ(u.TokenText(), t.TokenText() + t.TokenText());

  TokenObj v;
  // The character code serves as the position, so the check further down can tell which position
  // went with which letter.
  for (char c : std::string("abcd")) v.AppendChar(c, c);
  EXPECT_EQ(v.TokenText(), "abcd");
  // Edits count characters from 1, so 2 removes the "b". Its position goes with it.
  v.DeleteChar(2);
  EXPECT_EQ(v.TokenText(), "acd");  // kept valid
  v.ReplaceChar(3, 'x');
  EXPECT_EQ(v.TokenText(), "acx");
  // With three characters left, 0 and 4 are just outside the range on either side. Such edits are
  // ignored and change nothing.
  v.DeleteChar(0);
  v.DeleteChar(4);
  v.ReplaceChar(0, 'q');
  v.ReplaceChar(4, 'q');
  EXPECT_EQ(v.TokenText(), "acx");
  // ReplaceChar changes the character and leaves its position: the "x" still carries the position
  // of the "d".
  EXPECT_EQ(std::vector<int32_t>(v.Positions(), v.Positions() + 3), (std::vector<int32_t>{'a', 'c', 'd'}));
  v.DeleteChar(1);
  v.AppendChar('z', 9);
  EXPECT_EQ(v.TokenText(), "cxz");
  v.Clear();
  EXPECT_EQ(v.Count(), 0);
  EXPECT_EQ(v.TokenText(), "");
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST(ScannerBadInput, EveryInputEnds) {
  // Most sources stop in the middle of a construct, and the long ones repeat a character that
  // could start one. Those with zero characters give their length, since a C string would end at
  // the first zero.
  const std::string sources[] = {
      "<",          "&",          "&#",          "</",           "<h",          "<a href=\"",
      "<a b='",     "<a b=",      "<a b=-",      "<!",           "<!-",         "<!--",
      "<!--#",      "<!--#x",     "<!--#x a=\"", "<!--#x a=1 -", "<!-- -",      "<!-- --",
      "<p id=",     "<p id=\"x",  "&#99999",     "&#999999",     "<a\x1a>",     std::string(3, '\0'),
      std::string("<\0\0", 3),    std::string("<a b=\"\0\x1a", 7),              std::string(5000, '<'),
      std::string(5000, '&'),     "<" + std::string(5000, '-'),                 "<!" + std::string(5000, '-'),
      "<a " + std::string(5000, 'x') + "=\"" + std::string(5000, 'y'),
  };
  Includer inc;
  ScanOptions plain, withInclude, pre;
  withInclude.IncludeHost = &inc;
  pre.Pre = true;
  pre.IncludeHost = &inc;
  for (const ScanOptions* o : {&plain, &withInclude, &pre})
    for (const std::string& src : sources) {
      // An error is allowed for these inputs. What counts is that the scan ends and leaves the end
      // token current, after an exception as well.
      try {
        ScanAll(src, *o);
      } catch (const EParseError&) {
      }
      EXPECT_EQ(CurrentSymbol, EofSy) << src.substr(0, 40);
    }
}

}  // namespace
