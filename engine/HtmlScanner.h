// The HTML scanner: turns one in-memory source into tokens (tags with their attribute lists, text
// runs, entities, control characters, end of source) for the recursive-descent parser.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/HtmlSymbols.h"
#include "engine/HtmlUtils.h"
#include "platform/Classes.h"

class TDocumentHost;
class TStyleRule;
using TStyleAttribute = std::shared_ptr<const TStyleRule>;  // as in StyleBase.h

// The character the scanner delivers at the end of the source (and for a 0x1A byte inside it).
constexpr char EofChar = 26;

// Raised for a comment or "<!" declaration still open at the end of the source.
class EParseError : public Exception {
 public:
  using Exception::Exception;
};

// Raised at once by a parse (or frame-set scan) started while another one runs, as an event
// handler of the running parse may try: "A parse is already running". Nothing of the running
// parse is touched, and it goes on.
class EParseRunning : public Exception {
 public:
  using Exception::Exception;
};

// Held by every parse and frame-set scan for its whole life: the scanner's and parser's state is
// one set for the process. Raises EParseRunning when another holds it.
class ParseRunScope {
 public:
  ParseRunScope();
  ~ParseRunScope();
  ParseRunScope(const ParseRunScope&) = delete;
  ParseRunScope& operator=(const ParseRunScope&) = delete;
};

// A growable buffer of characters, each with its source position. The scanner delivers text in it
// and sections take their characters from it.
class TokenObj : public TObject {
 public:
  TokenObj();
  TokenObj(const TokenObj&) = delete;
  TokenObj& operator=(const TokenObj&) = delete;

  int Count() const { return FCount; }
  int Capacity() const { return static_cast<int>(FChars.size()); }
  const char* Chars() const { return FChars.data(); }
  const int32_t* Positions() const { return FPositions.data(); }

  void AppendChar(char ch, int32_t position) {
    if (FCount >= Capacity()) Grow();
    FChars[static_cast<size_t>(FCount)] = ch;
    FPositions[static_cast<size_t>(FCount)] = position;
    ++FCount;
    FTextValid = false;
  }
  // Appends the characters from chars on, up to end or the first that accept rejects, with the
  // positions that follow after (after + 1, after + 2, ..., held at INT32_MAX); answers how many.
  template <class Accept>
  int AppendWhile(const char* chars, const char* end, int32_t after, Accept accept) {
    const int most = static_cast<int>(end - chars);
    if (most <= 0) return 0;
    if (FCount + most > Capacity()) GrowBy(most);
    char* to = FChars.data() + FCount;
    int32_t* positions = FPositions.data() + FCount;
    int n = 0;
    if (after <= INT32_MAX - most) {
      for (; n < most && accept(chars[n]); ++n) {
        to[n] = chars[n];
        positions[n] = after + 1 + n;
      }
    } else {
      for (; n < most && accept(chars[n]); ++n) {
        to[n] = chars[n];
        positions[n] = after < INT32_MAX - n ? after + 1 + n : INT32_MAX;
      }
    }
    FCount += n;
    if (n > 0) FTextValid = false;
    return n;
  }
  void AppendToken(const TokenObj& other);
  // Both take a 1-based index; an index outside 1..Count does nothing.
  void DeleteChar(int index);
  void ReplaceChar(int index, char ch);
  void Clear();
  // The characters as a string, built when first asked for after a change.
  const std::string& TokenText() const;

 private:
  void Grow();  // room for more characters
  void GrowBy(int count);  // room for count more characters
  std::vector<char> FChars;
  std::vector<int32_t> FPositions;
  int FCount = 0;
  mutable std::string FText;
  mutable bool FTextValid = true;
};

// One attribute of the current tag. Text is the value as written, except that a quoted value has
// its entities decoded and its CRs dropped, and a numeric value is upper-cased.
class TAttribute : public TObject {
 public:
  TAttribute(HtmlSymbol symbol, int value, std::string text)
      : Symbol(symbol), Value(value), Text(std::move(text)) {}
  HtmlSymbol Symbol;  // UnknownAttrSy for a name not in the attribute table
  int Value;          // the numeric reading of the value
  std::string Text;
};

// The attributes of the current tag in source order.
class TAttributeList : public TFreeList<TAttribute> {
 public:
  TAttributeList() = default;
  ~TAttributeList() override = default;

  // Frees the attributes and forgets the cached ID.
  void Clear() override;
  // True with the first attribute of that symbol in list order.
  bool FindAttribute(HtmlSymbol symbol, TAttribute*& attribute) const;
  // The CLASS text lower-cased, or empty.
  std::string ClassValue() const;
  // The ID text lower-cased, or empty.
  std::string IdValue();
  // The values the STYLE attribute declares, read by the CSS reader into a new rule that the
  // caller keeps (the element's property set holds it while the element is open); none without one.
  TStyleAttribute StyleAttributeProps() const;

 private:
  std::string SavedId;
};

// Kinds of source: all four read from one memory range; the include text is read in between.
constexpr int SourceFile = 0;
constexpr int SourceBuffer = 1;
constexpr int SourceStrings = 2;
constexpr int SourceStream = 3;
constexpr int SourceInclude = 4;

// Scanner state: one set for the process, serving one parse at a time.
extern int SourceKind;
extern char CurrentChar;       // the current character as read (a TAB reads as a blank, a line end as CR)
extern char CurrentCharUpper;  // its upper-case copy: only "a" to "z" change
extern int32_t SourcePos;      // byte offset of the current character; -1 before the first
extern int LineEndState;       // 0 none, 1 after a CR, 2 after an LF
extern bool InComment;         // a "<!" construct is being skipped
extern bool NoMarkupMode;      // comments and declarations are not removed (plain text, SCRIPT text)
extern bool InPre;             // inside PRE: blanks and line ends kept
extern bool NoBreakActive;     // inside NOBR: blanks arrive as chr(5)
extern HtmlSymbol CurrentSymbol;
extern TokenObj SharedToken;   // the characters of the current text token
extern int32_t TagStartPos;    // source position of the "<" of the last tag read
extern int HeadingLevel;       // 1 to 6 for H1 to H6, else 0
extern std::unique_ptr<TAttributeList> CurrentAttributes;  // the attributes of the last tag read
// Every ID attribute with a value is recorded as an anchor of the document being parsed (the
// parser's AddIdAnchor), with the name as written and the current source position.

// Sets the kind of the source and the memory range it is read from (end is one past the last byte).
// The range must stay valid while it is read.
void SetScannerSource(int sourceKind, const char* start, const char* end);
// The scanner's part of the reset before a parse: SourcePos -1; comment, no-markup, PRE and NOBR
// states cleared; the host that include commands go to stored (none: they are ordinary comments);
// a fresh attribute list. The source range and kind are left as SetScannerSource gave them.
void ResetScanner(TDocumentHost* includeHost);

// Advances one character without removing markup.
void ReadChar();
// Advances to the next character with comments, declarations and include commands removed.
void NextChar();
// The next raw character, not consumed (EofChar at the end).
char PeekChar();
// NextChar while the current character is a blank or a CR.
void SkipBlanks();
// Reads the next token into CurrentSymbol and SharedToken (for a tag: CurrentAttributes,
// TagStartPos and HeadingLevel). Raises EParseError when the source ended inside a comment.
void NextToken();

// The lower-case tag name of a start symbol or an end symbol, or the empty string.
const std::string& TagNameOfSymbol(HtmlSymbol symbol);
const std::string& TagNameOfEndSymbol(HtmlSymbol symbol);
// The end symbol of a start symbol, 0 for a tag without one.
HtmlSymbol EndSymbolOf(HtmlSymbol symbol);
