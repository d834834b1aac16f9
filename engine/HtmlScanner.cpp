// The HTML scanner: reads the source character by character (folding line ends and tabs, removing
// comments and declarations, carrying out include commands) and delivers one token at a time.
#include "engine/HtmlScanner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/CssReader.h"
#include "engine/DocumentHost.h"
#include "engine/HtmlReader.h"
#include "engine/StyleBase.h"
#include "platform/Charset.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

struct TagRow {
  const char* Name;
  HtmlSymbol Start;
  HtmlSymbol End;  // meaningful for the first TagsWithEnd rows only
};

constexpr int TagsWithEnd = 51;

// H1 to H6 share the row H; the level travels in HeadingLevel.
constexpr TagRow TagTable[] = {
    {"HTML", HtmlSy, HtmlEndSy},
    {"TITLE", TitleSy, TitleEndSy},
    {"BODY", BodySy, BodyEndSy},
    {"HEAD", HeadSy, HeadEndSy},
    {"B", BSy, BEndSy},
    {"I", ISy, IEndSy},
    {"H", HSy, HEndSy},
    {"EM", EmSy, EmEndSy},
    {"STRONG", StrongSy, StrongEndSy},
    {"U", USy, UEndSy},
    {"CITE", CiteSy, CiteEndSy},
    {"VAR", VarSy, VarEndSy},
    {"TT", TtSy, TtEndSy},
    {"CODE", CodeSy, CodeEndSy},
    {"KBD", KbdSy, KbdEndSy},
    {"SAMP", SampSy, SampEndSy},
    {"OL", OlSy, OlEndSy},
    {"UL", UlSy, UlEndSy},
    {"DIR", DirSy, DirEndSy},
    {"MENU", MenuSy, MenuEndSy},
    {"DL", DlSy, DlEndSy},
    {"A", ASy, AEndSy},
    {"ADDRESS", AddressSy, AddressEndSy},
    {"BLOCKQUOTE", BlockquoteSy, BlockquoteEndSy},
    {"PRE", PreSy, PreEndSy},
    {"CENTER", CenterSy, CenterEndSy},
    {"TABLE", TableSy, TableEndSy},
    {"TD", TdSy, TdEndSy},
    {"TH", ThSy, ThEndSy},
    {"CAPTION", CaptionSy, CaptionEndSy},
    {"FORM", FormSy, FormEndSy},
    {"TEXTAREA", TextareaSy, TextareaEndSy},
    {"SELECT", SelectSy, SelectEndSy},
    {"OPTION", OptionSy, OptionEndSy},
    {"FONT", FontSy, FontEndSy},
    {"SUB", SubSy, SubEndSy},
    {"SUP", SupSy, SupEndSy},
    {"BIG", BigSy, BigEndSy},
    {"SMALL", SmallSy, SmallEndSy},
    {"P", PSy, PEndSy},
    {"MAP", MapSy, MapEndSy},
    {"FRAMESET", FramesetSy, FramesetEndSy},
    {"NOFRAMES", NoframesSy, NoframesEndSy},
    {"SCRIPT", ScriptSy, ScriptEndSy},
    {"DIV", DivSy, DivEndSy},
    {"S", SSy, SEndSy},
    {"STRIKE", StrikeSy, StrikeEndSy},
    {"TR", TrSy, TrEndSy},
    {"NOBR", NobrSy, NobrEndSy},
    {"STYLE", StyleSy, StyleEndSy},
    {"SPAN", SpanSy, SpanEndSy},
    // Tags without an end symbol.
    {"LI", LiSy, HtmlSy},
    {"BR", BrSy, HtmlSy},
    {"HR", HrSy, HtmlSy},
    {"DD", DdSy, HtmlSy},
    {"DT", DtSy, HtmlSy},
    {"IMG", ImgSy, HtmlSy},
    {"BASE", BaseSy, HtmlSy},
    {"BUTTON", ButtonSy, HtmlSy},
    {"INPUT", InputSy, HtmlSy},
    {"SELECTED", SelectedSy, HtmlSy},
    {"BASEFONT", BasefontSy, HtmlSy},
    {"AREA", AreaSy, HtmlSy},
    {"FRAME", FrameSy, HtmlSy},
    {"PAGE", PageSy, HtmlSy},
    {"BGSOUND", BgsoundSy, HtmlSy},
    {"WRAP", WrapSy, HtmlSy},
    {"META", MetaSy, HtmlSy},
    {"PANEL", PanelSy, HtmlSy},
    {"WBR", WbrSy, HtmlSy},
    {"LINK", LinkSy, HtmlSy},
};
static_assert(std::size(TagTable) == 71);

struct AttributeRow {
  const char* Name;
  HtmlSymbol Symbol;
};

// The first exact match wins, so the second VALUE row is never reached.
constexpr AttributeRow AttributeTable[] = {
    {"HREF", HrefSy},
    {"NAME", NameSy},
    {"SRC", SrcSy},
    {"ALT", AltSy},
    {"ALIGN", AlignSy},
    {"TEXT", TextSy},
    {"BGCOLOR", BgcolorSy},
    {"LINK", LinkSy},
    {"BACKGROUND", BackgroundSy},
    {"COLSPAN", ColspanSy},
    {"ROWSPAN", RowspanSy},
    {"BORDER", BorderSy},
    {"CELLPADDING", CellpaddingSy},
    {"CELLSPACING", CellspacingSy},
    {"VALIGN", ValignSy},
    {"WIDTH", WidthSy},
    {"START", StartSy},
    {"VALUE", ValueSy},
    {"TYPE", TypeSy},
    {"CHECKBOX", CheckboxSy},
    {"RADIO", RadioSy},
    {"METHOD", MethodSy},
    {"ACTION", ActionSy},
    {"CHECKED", CheckedSy},
    {"SIZE", SizeSy},
    {"MAXLENGTH", MaxlengthSy},
    {"COLS", ColsSy},
    {"ROWS", RowsSy},
    {"MULTIPLE", MultipleSy},
    {"VALUE", ValueSy},
    {"SELECTED", SelectedSy},
    {"FACE", FaceSy},
    {"COLOR", ColorSy},
    {"TRANSP", TranspSy},
    {"CLEAR", ClearSy},
    {"ISMAP", IsmapSy},
    {"BORDERCOLOR", BordercolorSy},
    {"USEMAP", UsemapSy},
    {"SHAPE", ShapeSy},
    {"COORDS", CoordsSy},
    {"NOHREF", NohrefSy},
    {"HEIGHT", HeightSy},
    {"PLAIN", PlainSy},
    {"TARGET", TargetSy},
    {"NORESIZE", NoresizeSy},
    {"SCROLLING", ScrollingSy},
    {"HSPACE", HspaceSy},
    {"LANGUAGE", LanguageSy},
    {"FRAMEBORDER", FrameborderSy},
    {"MARGINWIDTH", MarginwidthSy},
    {"MARGINHEIGHT", MarginheightSy},
    {"LOOP", LoopSy},
    {"ONCLICK", OnclickSy},
    {"WRAP", WrapSy},
    {"NOSHADE", NoshadeSy},
    {"HTTP-EQUIV", HttpequivSy},
    {"CONTENT", ContentSy},
    {"ENCTYPE", EnctypeSy},
    {"VLINK", VlinkSy},
    {"OLINK", OlinkSy},
    {"ACTIVE", ActiveSy},
    {"VSPACE", VspaceSy},
    {"CLASS", ClassSy},
    {"ID", IdSy},
    {"STYLE", StyleSy},
    {"REL", RelSy},
    {"REV", RevSy},
    {"NOWRAP", NowrapSy},
    {"BORDERCOLORLIGHT", BordercolorlightSy},
    {"BORDERCOLORDARK", BordercolordarkSy},
    {"CHARSET", CharsetSy},
};
static_assert(std::size(AttributeTable) == 71);

// Named entities, compared case-sensitively. The first eight have characters of their own
// ("hellip" gives three); the rest give the codes 160 to 255 in order.
constexpr const char* EntityNames[] = {
    "amp",    "lt",     "gt",     "quot",   "rsquo",  "ndash",  "trade",  "hellip", "nbsp",
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",
    "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",
    "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",
    "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute",
    "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave",
    "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",    "ntilde",
    "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
static_assert(std::size(EntityNames) == 104);
constexpr char OwnEntityChars[] = {'&', '<', '>', '"', '\'', '-', '\x99', '.'};
constexpr int HellipRow = 7;  // 0-based row of "hellip"
constexpr int FirstCodedRow = 8;

// The row of a name in a table (the first row with that exact name), or -1. Every tag and
// attribute name is looked up, so the rows are kept by first letter and length, in table order:
// a name is compared only with the few of its letter and length.
template <class Row, size_t N>
int RowOfName(const Row (&table)[N], std::string_view name) {
  static constexpr size_t MaxKeptLength = 15;  // longer names share the last group
  static constexpr size_t Keys = 256 * (MaxKeptLength + 1);
  static_assert(N <= 256);
  auto key = [](std::string_view text) {
    return size_t{static_cast<unsigned char>(text[0])} * (MaxKeptLength + 1) + std::min(text.size(), MaxKeptLength);
  };
  // The rows of key k are Rows[First[k]] up to Rows[First[k + 1]].
  struct Index {
    std::array<uint16_t, Keys + 1> First{};
    std::array<uint8_t, N> Rows{};
  };
  static const Index index = [&table, key] {
    Index made;
    for (const Row& row : table)
      if (row.Name[0] != 0) ++made.First[key(row.Name)];
    for (size_t k = 1; k <= Keys; ++k) made.First[k] += made.First[k - 1];  // each group's end
    // Placed from the last row back, so that each group keeps table order and First ends as its start.
    for (size_t row = N; row-- > 0;)
      if (table[row].Name[0] != 0) made.Rows[--made.First[key(table[row].Name)]] = static_cast<uint8_t>(row);
    return made;
  }();
  if (name.empty()) return -1;
  const size_t k = key(name);
  for (size_t i = index.First[k]; i < index.First[k + 1]; ++i)
    if (table[index.Rows[i]].Name == name) return index.Rows[i];
  return -1;
}

// The tag names in lower case, by row.
const std::string& LowerTagName(size_t row) {
  static const auto names = [] {
    std::array<std::string, std::size(TagTable)> lower;
    for (size_t i = 0; i < lower.size(); ++i) lower[i] = AnsiLowerCase(TagTable[i].Name);
    return lower;
  }();
  return names[row];
}

constexpr int MaxTagName = 255;
constexpr int MaxTextRun = 100;
constexpr int MaxNumericDigits = 5;
constexpr int MaxEntityName = 6;
constexpr int TokenStartCapacity = 300;
constexpr int TokenGrowth = 50;
constexpr char NoBreakBlank = 5;  // a collapsible blank inside NOBR, on its way to a section

inline bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The private part of the scanner state: where characters come from, and the include event.
struct SourceState {
  const char* MainPos = nullptr;
  const char* MainEnd = nullptr;
  const char* IncludePos = nullptr;
  const char* IncludeEnd = nullptr;
  int SavedSourceKind = SourceFile;
  TDocumentHost* IncludeHost = nullptr;
  // Set when the source ended inside a comment: from then on only EofChar is read, and the next
  // token raises the error, so that the characters read before the comment are still delivered.
  bool OpenCommentAtEnd = false;
};
SourceState Src;

const char OpenCommentMessage[] = "Open Comment at End of HTML File";

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared state

namespace {
bool ParseRunning = false;
}  // namespace

ParseRunScope::ParseRunScope() {
  if (ParseRunning) throw EParseRunning("A parse is already running");
  ParseRunning = true;
}

ParseRunScope::~ParseRunScope() { ParseRunning = false; }

int SourceKind = SourceFile;
char CurrentChar = EofChar;
char CurrentCharUpper = EofChar;
int32_t SourcePos = -1;
int LineEndState = 0;
bool InComment = false;
bool NoMarkupMode = false;
bool InPre = false;
bool NoBreakActive = false;
HtmlSymbol CurrentSymbol = EofSy;
TokenObj SharedToken;
int32_t TagStartPos = 0;
int HeadingLevel = 0;
std::unique_ptr<TAttributeList> CurrentAttributes;

// ---------------------------------------------------------------------------------------------
// TokenObj

TokenObj::TokenObj() : FChars(TokenStartCapacity), FPositions(TokenStartCapacity) {}

void TokenObj::Grow() {
  FChars.resize(FChars.size() + TokenGrowth);
  FPositions.resize(FPositions.size() + TokenGrowth);
}

void TokenObj::GrowBy(int count) {
  FChars.resize(static_cast<size_t>(FCount) + count + TokenGrowth);
  FPositions.resize(static_cast<size_t>(FCount) + count + TokenGrowth);
}

void TokenObj::AppendToken(const TokenObj& other) {
  int n = other.FCount;  // read first: other may be this token
  if (FCount + n > Capacity()) GrowBy(n);
  std::memmove(FChars.data() + FCount, other.FChars.data(), static_cast<size_t>(n));
  std::memmove(FPositions.data() + FCount, other.FPositions.data(), static_cast<size_t>(n) * sizeof(int32_t));
  FCount += n;
  FTextValid = false;
}

void TokenObj::DeleteChar(int index) {
  if (index < 1 || index > FCount) return;
  int i = index - 1;
  std::memmove(FChars.data() + i, FChars.data() + i + 1, static_cast<size_t>(FCount - index));
  std::memmove(FPositions.data() + i, FPositions.data() + i + 1,
               static_cast<size_t>(FCount - index) * sizeof(int32_t));
  --FCount;
  if (FTextValid) FText.erase(static_cast<size_t>(i), 1);
}

void TokenObj::ReplaceChar(int index, char ch) {
  if (index < 1 || index > FCount) return;
  FChars[index - 1] = ch;
  if (FTextValid) FText[static_cast<size_t>(index - 1)] = ch;
}

void TokenObj::Clear() {
  FCount = 0;
  FText.clear();
  FTextValid = true;
}

const std::string& TokenObj::TokenText() const {
  if (!FTextValid) {
    FText.assign(FChars.data(), static_cast<size_t>(FCount));
    FTextValid = true;
  }
  return FText;
}

// ---------------------------------------------------------------------------------------------
// TAttributeList

void TAttributeList::Clear() {
  SavedId.clear();
  TFreeList<TAttribute>::Clear();
}

bool TAttributeList::FindAttribute(HtmlSymbol symbol, TAttribute*& attribute) const {
  for (TAttribute* a : *this)
    if (a->Symbol == symbol) {
      attribute = a;
      return true;
    }
  attribute = nullptr;
  return false;
}

std::string TAttributeList::ClassValue() const {
  TAttribute* a;
  return FindAttribute(ClassSy, a) ? AnsiLowerCase(a->Text) : std::string();
}

std::string TAttributeList::IdValue() {
  if (!SavedId.empty()) return SavedId;
  TAttribute* a;
  if (FindAttribute(IdSy, a)) SavedId = AnsiLowerCase(a->Text);
  return SavedId;
}

TStyleAttribute TAttributeList::StyleAttributeProps() const {
  TAttribute* a;
  if (!FindAttribute(StyleSy, a)) return nullptr;
  auto rule = std::make_shared<TStyleRule>();
  ParseStyleAttribute(a->Text, *rule);
  return rule;
}

// ---------------------------------------------------------------------------------------------
// Source set-up

void SetScannerSource(int sourceKind, const char* start, const char* end) {
  SourceKind = sourceKind;
  Src.MainPos = start;
  Src.MainEnd = (start && end && end > start) ? end : start;
}

void ResetScanner(TDocumentHost* includeHost) {
  Src.IncludeHost = includeHost;
  Src.IncludePos = Src.IncludeEnd = nullptr;
  Src.OpenCommentAtEnd = false;
  SourcePos = -1;
  LineEndState = 0;
  InComment = false;
  NoMarkupMode = false;
  InPre = false;
  NoBreakActive = false;
  HeadingLevel = 0;
  CurrentChar = CurrentCharUpper = EofChar;
  SharedToken.Clear();
  CurrentAttributes = std::make_unique<TAttributeList>();
}

// ---------------------------------------------------------------------------------------------
// Characters

namespace {

// The next byte of the include text or the main range; EofChar at the end of the main range.
// Include text does not move SourcePos.
char RawChar(bool consume) {
  for (;;) {
    if (SourceKind == SourceInclude) {
      if (Src.IncludePos && Src.IncludePos < Src.IncludeEnd) return consume ? *Src.IncludePos++ : *Src.IncludePos;
      SourceKind = Src.SavedSourceKind;
      continue;
    }
    if (!Src.MainPos || Src.MainPos >= Src.MainEnd) return EofChar;
    if (!consume) return *Src.MainPos;
    if (SourcePos < INT32_MAX) ++SourcePos;
    return *Src.MainPos++;
  }
}

void SetCurrent(char ch) {
  CurrentChar = ch;
  CurrentCharUpper = UpperAscii(ch);
}

}  // namespace

char PeekChar() { return RawChar(false); }

namespace {
// The next character of the main range when it needs none of ReadChar's care (no line end, tab,
// end of source or include text): read at once. False when ReadChar must take it.
inline bool ReadPlainChar() {
  if (SourceKind == SourceInclude || Src.OpenCommentAtEnd || Src.MainPos >= Src.MainEnd) return false;
  const char ch = *Src.MainPos;
  if (static_cast<unsigned char>(ch) <= static_cast<unsigned char>(EofChar)) return false;
  ++Src.MainPos;
  if (SourcePos < INT32_MAX) ++SourcePos;
  LineEndState = 0;
  SetCurrent(ch);
  return true;
}
}  // namespace

namespace {
// Everything ReadPlainChar leaves: line ends, tabs, the end of the source, include text.
[[gnu::noinline]] void ReadCharWithCare() {
  if (Src.OpenCommentAtEnd) {
    SetCurrent(EofChar);
    return;
  }
  char ch = RawChar(true);
  // CR LF and LF CR count as one line end.
  if ((ch == '\n' && LineEndState == 1) || (ch == '\r' && LineEndState == 2)) ch = RawChar(true);
  if (ch == '\n') {
    ch = '\r';
    LineEndState = 2;
  } else if (ch == '\r') {
    LineEndState = 1;
  } else {
    LineEndState = 0;
    if (ch == '\t') ch = ' ';
  }
  SetCurrent(ch);
  if (ch == EofChar && InComment) throw EParseError(OpenCommentMessage);
}
}  // namespace

void ReadChar() {
  if (!ReadPlainChar()) ReadCharWithCare();
}

namespace {

// Skips a comment body from the current character: it ends at a ">" reached after two or more
// "-" and any blanks and CRs. Clears InComment.
void SkipCommentBody() {
  for (;;) {
    while (CurrentChar != '-') ReadChar();
    ReadChar();
    if (CurrentChar == '-') {
      while (CurrentChar == '-') ReadChar();
      while (CurrentChar == ' ' || CurrentChar == '\r') ReadChar();
      if (CurrentChar == '>') break;
    }
  }
  InComment = false;
}

struct AttributeRead {
  std::string Name;  // upper case
  HtmlSymbol Symbol = UnknownAttrSy;
  int Value = 0;
  std::string Text;
};

bool ReadAttribute(AttributeRead& attr);

// Carries out "<!--#Command params-->" with the current character on the "#". The rest of the
// comment is read without removing markup, so nothing inside it can end or nest the comment.
void DoInclude() {
  struct RestoreMarkup {
    bool Saved = NoMarkupMode;
    ~RestoreMarkup() { NoMarkupMode = Saved; }
  } restore;
  NoMarkupMode = true;

  NextChar();
  std::string command;
  while (IsUpperLetter(CurrentCharUpper)) {
    command += CurrentChar;
    NextChar();
  }
  auto params = std::make_unique<TStringList>();
  AttributeRead attr;
  while (ReadAttribute(attr)) params->Add(attr.Name + "=\"" + attr.Text + "\"");
  SkipCommentBody();

  const char* buffer = nullptr;
  int size = 0;
  try {
    Src.IncludeHost->Include(command, std::move(params), buffer, size);
  } catch (const EParseRunning&) {
    // The handler tried to start a parse of its own: refused, and this one goes on.
    buffer = nullptr;
    size = 0;
  }
  if (size > 0 && buffer) {
    Src.SavedSourceKind = SourceKind;
    SourceKind = SourceInclude;
    Src.IncludePos = buffer;
    Src.IncludeEnd = buffer + size;
  }
}

// Removes the "<!" construct that starts at the current "<": a comment, an include command or a
// declaration. The current character ends on its closing ">".
void SkipConstruct() {
  ReadChar();  // the "!"
  InComment = true;
  ReadChar();
  if (CurrentChar == '-' && PeekChar() == '-') {
    ReadChar();
    ReadChar();
    if (CurrentChar == '#' && SourceKind != SourceInclude && Src.IncludeHost && Src.IncludeHost->AnswersInclude())
      DoInclude();
    else
      SkipCommentBody();
  } else {
    while (CurrentChar != '>') ReadChar();
    InComment = false;
  }
}

}  // namespace

namespace {
// Removes the "<!" constructs that start at the current "<", one after another.
[[gnu::noinline]] void RemoveConstructs() {
  while (!NoMarkupMode && CurrentChar == '<' && PeekChar() == '!') {
    try {
      SkipConstruct();
    } catch (const EParseError&) {
      InComment = false;
      Src.OpenCommentAtEnd = true;
      SetCurrent(EofChar);
      return;
    }
    ReadChar();
  }
}
}  // namespace

void NextChar() {
  if (!ReadPlainChar()) ReadCharWithCare();
  if (CurrentChar == '<' && !NoMarkupMode) RemoveConstructs();
}

void SkipBlanks() {
  while (CurrentChar == ' ' || CurrentChar == '\t' || CurrentChar == '\r') NextChar();
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

// The number a value reads as: halves to even, saturated to the 32-bit range; 0 when it is no
// number.
int NumberOf(std::string_view text) {
  double v;
  return TryReadNumber(text, v) ? Round(v) : 0;
}

// Reads a character reference at the current "&" and appends its character (or, when it cannot
// be decoded, the characters consumed) to target.
void ReadEntity(TokenObj& target) {
  // The characters consumed, kept for when the reference cannot be decoded: at most "&", "#",
  // six digits and ";", or "&", seven letters and digits. Local, because reading on may carry out
  // an include command whose parameters hold entities of their own.
  struct Consumed {
    char Chars[10];
    int32_t Positions[10];
    int Count = 0;
  } consumed;
  const int32_t ampPos = SourcePos;
  auto take = [&]() {
    consumed.Chars[consumed.Count] = CurrentChar;
    consumed.Positions[consumed.Count] = SourcePos;
    ++consumed.Count;
    NextChar();
  };
  auto keep = [&]() {
    for (int i = 0; i < consumed.Count; ++i) target.AppendChar(consumed.Chars[i], consumed.Positions[i]);
  };
  take();  // "&"

  if (CurrentChar == '#') {
    take();
    int digits = 0;
    int n = 0;
    while (IsDigit(CurrentChar)) {
      ++digits;
      if (digits > MaxNumericDigits) {
        take();
        return keep();
      }
      n = n * 10 + (CurrentChar - '0');
      take();
    }
    if (digits == 0) return keep();
    if (CurrentChar == ';') take();
    if (n > 255) {
      target.AppendChar(UnicodeToAnsi(static_cast<char16_t>(n % 65536)), ampPos);
    } else if (n == 9) {
      target.AppendChar(' ', ampPos);
    } else if (n == 10 || n >= 32) {
      target.AppendChar(static_cast<char>(n), ampPos);
    } else {
      keep();
    }
    return;
  }

  std::string name;
  while (IsUpperLetter(CurrentCharUpper) || IsDigit(CurrentChar)) {
    if (static_cast<int>(name.size()) == MaxEntityName) {
      take();
      return keep();
    }
    name += CurrentChar;
    take();
  }
  if (CurrentChar == ';') take();
  for (int row = 0; row < static_cast<int>(std::size(EntityNames)); ++row) {
    if (name != EntityNames[row]) continue;
    if (row == HellipRow) {
      for (int i = 0; i < 3; ++i) target.AppendChar('.', ampPos + i);
    } else if (row < FirstCodedRow) {
      target.AppendChar(OwnEntityChars[row], ampPos);
    } else {
      target.AppendChar(static_cast<char>(row - FirstCodedRow + 160), ampPos);
    }
    return;
  }
  keep();
}

// Reads one attribute (name, then an optional "=" value) from the current character. False when
// no name begins here.
bool ReadAttribute(AttributeRead& attr) {
  attr.Name.clear();
  attr.Symbol = UnknownAttrSy;
  attr.Text.clear();
  SkipBlanks();
  if (!IsUpperLetter(CurrentCharUpper)) return false;
  while (IsUpperLetter(CurrentCharUpper) || CurrentChar == '-') {
    attr.Name += CurrentCharUpper;
    NextChar();
  }
  if (const int row = RowOfName(AttributeTable, attr.Name); row >= 0) attr.Symbol = AttributeTable[row].Symbol;
  SkipBlanks();
  attr.Value = attr.Symbol == BorderSy ? 1 : 0;
  if (CurrentChar == '=') {
    NextChar();
    SkipBlanks();
    if (CurrentChar == '"' || CurrentChar == '\'') {
      const char quote = CurrentChar;
      NextChar();
      while (CurrentChar != quote && CurrentChar != EofChar) {
        if (CurrentChar == '&') {
          TokenObj decoded;
          ReadEntity(decoded);
          attr.Text += decoded.TokenText();
        } else {
          if (CurrentChar != '\r') attr.Text += CurrentChar;
          NextChar();
        }
      }
      if (CurrentChar == quote) NextChar();
      std::string number = Trim(attr.Text);
      size_t pct = number.find('%');
      if (pct != std::string::npos && pct + 1 == number.size()) number.pop_back();
      attr.Value = NumberOf(number);
    } else if (CurrentChar == '+' || CurrentChar == '-' || IsDigit(CurrentChar)) {
      do {
        attr.Text += CurrentCharUpper;
        NextChar();
      } while (CurrentChar != '\t' && CurrentChar != '\r' && CurrentChar != EofChar && CurrentChar != ' ' &&
               CurrentChar != '%' && CurrentChar != '>');
      SkipBlanks();
      attr.Value = NumberOf(attr.Text);
      if (CurrentChar == '%') {
        attr.Text += '%';
        NextChar();
      }
    } else {
      while (CurrentChar != '\t' && CurrentChar != '\r' && CurrentChar != EofChar && CurrentChar != ' ' &&
             CurrentChar != '>') {
        attr.Text += CurrentChar;
        NextChar();
      }
    }
  }
  if (attr.Symbol == IdSy && !attr.Text.empty()) AddIdAnchor(attr.Text, SourcePos);
  return true;
}

// Reads a tag at the current "<"; a "<" that starts no tag is a text token of its own.
void ReadTag() {
  TagStartPos = SourcePos;
  NextChar();
  bool endTag = false;
  if (CurrentChar == '/') {
    endTag = true;
    NextChar();
  } else if (!IsUpperLetter(CurrentCharUpper)) {
    SharedToken.AppendChar('<', TagStartPos);
    CurrentSymbol = TextSy;
    return;
  }

  std::array<char, MaxTagName> letters;
  size_t length = 0;
  while (IsUpperLetter(CurrentCharUpper)) {
    if (length < letters.size()) letters[length++] = CurrentCharUpper;
    NextChar();
  }
  const std::string_view name(letters.data(), length);
  HtmlSymbol symbol = CommandSy;
  if (const int row = name.empty() ? -1 : RowOfName(TagTable, name); row >= 0) {
    if (!endTag)
      symbol = TagTable[row].Start;
    else if (row < TagsWithEnd)
      symbol = TagTable[row].End;
  }

  SkipBlanks();
  HeadingLevel = 0;
  if ((symbol == HSy || symbol == HEndSy) && CurrentChar >= '1' && CurrentChar <= '6') {
    HeadingLevel = CurrentChar - '0';
    NextChar();
  }

  if (!CurrentAttributes) CurrentAttributes = std::make_unique<TAttributeList>();
  CurrentAttributes->Clear();
  AttributeRead attr;
  while (ReadAttribute(attr)) CurrentAttributes->Add(new TAttribute(attr.Symbol, attr.Value, attr.Text));

  while (CurrentChar != '>' && CurrentChar != EofChar) NextChar();
  // The style-sheet reader starts from the ">" of a STYLE start tag.
  if (symbol != StyleSy && CurrentChar == '>') NextChar();
  CurrentSymbol = symbol;
}

// Appends, straight from the main range, the characters that follow the current one while each
// would be appended as it is (no blank, line end, control character, "&" or "<") and the run has
// room. The current character stays the last one appended, as if each had been read in turn.
void AppendPlainRun() {
  if (SourceKind == SourceInclude || Src.OpenCommentAtEnd || SharedToken.Count() >= MaxTextRun) return;
  const char* const start = Src.MainPos;
  if (start == nullptr || start >= Src.MainEnd) return;
  const auto room = static_cast<size_t>(MaxTextRun - SharedToken.Count());
  const char* const end = static_cast<size_t>(Src.MainEnd - start) > room ? start + room : Src.MainEnd;
  const int count = SharedToken.AppendWhile(start, end, SourcePos, [](char ch) {
    return static_cast<unsigned char>(ch) > ' ' && ch != '&' && ch != '<';
  });
  if (count == 0) return;
  const char* const p = start + count;
  Src.MainPos = p;
  SourcePos = SourcePos <= INT32_MAX - count ? SourcePos + count : INT32_MAX;
  LineEndState = 0;
  SetCurrent(p[-1]);
}

// Appends a run of up to MaxTextRun characters; false when none applies here.
bool ReadTextRun() {
  for (;;) {
    if (SharedToken.Count() >= MaxTextRun) break;
    const auto code = static_cast<unsigned char>(CurrentChar);
    if ((code <= 12) || (code >= 14 && code <= 31) || CurrentChar == '&' || CurrentChar == '<') break;
    if (!InPre && (CurrentChar == ' ' || CurrentChar == '\r')) {
      SharedToken.AppendChar(NoBreakActive ? NoBreakBlank : ' ', SourcePos);
      SkipBlanks();
    } else {
      SharedToken.AppendChar(CurrentChar, SourcePos);
      AppendPlainRun();
      NextChar();
    }
  }
  return SharedToken.Count() > 0;
}

}  // namespace

void NextToken() {
  SharedToken.Clear();
  if (CurrentChar == EofChar) {
    CurrentSymbol = EofSy;
    if (Src.OpenCommentAtEnd) throw EParseError(OpenCommentMessage);
    return;
  }
  if (CurrentCharUpper == '<') {
    ReadTag();
  } else if (CurrentCharUpper == '&') {
    CurrentSymbol = TextSy;
    ReadEntity(SharedToken);
  } else if (ReadTextRun()) {
    CurrentSymbol = TextSy;
  } else {
    CurrentSymbol = OtherChar;
    SharedToken.AppendChar(CurrentChar, SourcePos);
    NextChar();
  }
}

// ---------------------------------------------------------------------------------------------
// Tag names

namespace {
// By each symbol's first row in the tag table: its name as a start symbol and as an end symbol
// (the rows with an end tag only; empty for a symbol that names no tag), and the end symbol of a
// start symbol (HtmlSy for none).
struct SymbolNames {
  std::array<std::string, 256> Start, End;
  std::array<HtmlSymbol, 256> EndOf;
  SymbolNames() {
    EndOf.fill(HtmlSy);
    for (size_t row = std::size(TagTable); row-- > 0;) {
      Start[TagTable[row].Start] = LowerTagName(row);
      if (row < TagsWithEnd) {
        End[TagTable[row].End] = LowerTagName(row);
        EndOf[TagTable[row].Start] = TagTable[row].End;
      }
    }
  }
};
const SymbolNames& NamesOfSymbols() {
  static const SymbolNames names;
  return names;
}
}  // namespace

const std::string& TagNameOfSymbol(HtmlSymbol symbol) { return NamesOfSymbols().Start[symbol]; }

const std::string& TagNameOfEndSymbol(HtmlSymbol symbol) { return NamesOfSymbols().End[symbol]; }

HtmlSymbol EndSymbolOf(HtmlSymbol symbol) { return NamesOfSymbols().EndOf[symbol]; }
