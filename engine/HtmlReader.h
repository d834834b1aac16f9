// The HTML parser: the parse entry points that fill a document root, the parser's state and property
// stack operations, the document head, and the routines for inline content, paragraphs and blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/HtmlScanner.h"
#include "engine/HtmlSymbols.h"
#include "engine/SectionList.h"
#include "platform/Charset.h"
#include "platform/Classes.h"

class TSection;
class TBodyBlock;
class TUrlTarget;
class TProperties;

// ---------------------------------------------------------------------------------------------
// Parse entry points. The parse raises its events (include, sound, meta, script, style-sheet
// requests) through the root's host. A failure inside the parse ends it quietly with what was
// built kept; only a source that cannot be read reaches the caller (EFOpenError).

void ParseHtmlFile(TSectionList* root, const std::string& fileName);
void ParseHtmlBuffer(TSectionList* root, const char* buffer, int bufferLength);
void ParseHtmlStrings(TSectionList* root, const TStringList& strings);
// The stream's whole content, given as its bytes.
void ParseHtmlStream(TSectionList* root, const std::string& stream);
// Plain text: every line becomes one preformatted section.
void ParseTextFile(TSectionList* root, const std::string& fileName);
void ParseTextStrings(TSectionList* root, const TStringList& strings);

// Called inside a catch block of a parse: a failure that is not one of the document's own (bad
// input, conversions, unreadable sources, a nested parse refused) is also reported to the
// platform as an internal error.
void ReportParseFailure() noexcept;

// Results of the last parse, read by the viewers.
extern std::string ParsedTitle;
extern std::string ParsedBase;
extern std::string ParsedBaseTarget;

// ---------------------------------------------------------------------------------------------
// Parser state: one set for the process, serving one parse at a time. Event handlers that a parse
// raises must not start another parse.

extern TSectionList* DocumentRoot;               // the root being filled; none between parses
extern TDocumentHost* ParseHost;                  // where the parse's events go; none between parses
extern TCellBasic* CurrentCell;                   // where finished sections go
extern std::unique_ptr<TSection> CurrentSection;  // the open section receiving text, or none
extern TBodyBlock* BodyBlock;                     // the block of the document body (its cell owns it)
extern std::unique_ptr<TUrlTarget> CurrentLink;   // the link being read
extern bool InLink;                               // an A element with HREF is open
extern int BaseFontSize;                          // the BASEFONT size, 1 to 7
extern int ListLevel;                             // nesting of numbered and bulleted lists
extern int TableNestingDepth;
// Nesting of the block routines that parse their content with ParseBody (CENTER, DIV, ADDRESS,
// BLOCKQUOTE, lists, forms): an opening tag met at MaxBlockNesting is skipped and its content
// joins the enclosing block, so that no input can exhaust the stack.
extern int BlockNestingDepth;
constexpr int MaxBlockNesting = 200;
// Inline elements left open (B, I, FONT, A, SPAN, SUB and the like): an opening tag met when the
// property stack holds MaxInlineNesting entries beyond those of the open blocks is skipped, so
// that an end tag never re-inherits more than a bounded number of entries above it.
constexpr int MaxInlineNesting = 10000;
// An end tag that closes an element below others re-inherits the entries above it. A parse may
// re-inherit ReinheritsPerByte entries per byte of its source (and ReinheritAllowance more); a
// hostile page that asks for more keeps the looks its open elements have, and opens no further
// inline elements, so that the time of a parse stays linear in the page.
constexpr int ReinheritsPerByte = 8;
constexpr int ReinheritAllowance = 1 << 18;

// Link numbers: one counter for the process, from 10, never reset.
extern int32_t LinkCounter;
// Stores address and target in link and gives it the next link number.
void SetLink(TUrlTarget& link, const std::string& url, const std::string& target);

// The FONT sizes 1 to 7 in points for ordinary and preformatted text (index 0 unused).
extern std::array<double, 8> FontSizeTable;
extern std::array<double, 8> PreFontSizeTable;
// Fills both tables for a default size: pointSize x (8, 10, 12, 14, 18, 24, 36) / 12 and
// pointSize x (7, 8, 10, 12, 15, 20, 30) / 12.
void SetFontSizeTables(double pointSize);

// Empties the property stack and starts a new document in root: entry 0 from the style sheet's
// default rule, a fresh body block, link, section and attribute list; the root's host receives the
// parse's events.
void ResetParser(TSectionList* root);

// Records an ID attribute's name as an anchor of the document being parsed, at the source
// position (the scanner calls it for every ID attribute with a value).
void AddIdAnchor(const std::string& name, int32_t sourcePos);

// ---------------------------------------------------------------------------------------------
// The property stack (ElementStack of StyleBase.h): one entry per open element.

// A new entry inherited from the top one, then styled by the document's sheet and style attribute.
bool PushElementProps(const std::string& tag, const std::string& cls, const std::string& id,
                      const std::string& pseudo, TStyleAttribute styleAttrProps);
// Removes the top entry, never entry 0.
void PopProps();
// Removes the topmost entry with that tag (none: nothing); the entries above it take their
// inherited values again from the entries below them.
void PopPropsTo(const std::string& tag);

// ---------------------------------------------------------------------------------------------
// Parse routines. Each starts on its own opening tag (or its first token) and returns, without
// consuming it, on the first token that is not its own.

// The top level and the content of blocks: returns when the symbol is in terminators (or after
// the end of the source).
void ParseBody(const SymbolSet& terminators);
// Acts on the current symbol and consumes at least that token.
void ParseInline();
void ParseParagraph(const SymbolSet& terminators);
// ADDRESS, BLOCKQUOTE, CENTER, FORM and DIV.
void ParseBlock(HtmlSymbol symbol, const SymbolSet& terminators);
// FONT and BASEFONT: true when at least one attribute was taken.
bool ParseFontTag(HtmlSymbol symbol, bool inPre);
void EndLink();
void ParseBreak();
void ParseMap();
// The SCRIPT element's text, handed to the host (skipped when the host takes no scripts). Leaves
// /SCRIPT (or the end of the source) current.
void ParseScript();
// Steps over the SCRIPT element's text as ParseScript does without a script handler.
void SkipScript();

// The recurring steps of the routines.
// Pushes the current tag's entry: its lower-case name, class, id, the pseudo-class and style.
void PushTag(const std::string& tag, const std::string& pseudo = std::string());
// Creates the open section when there is none.
void EnsureSection();
// Starts a font run with the top entry's font in the open section.
void Restyle();
// Hands the open section (if any) to the current cell; none is open afterwards.
void AddOpenSection();

// The ALIGN attribute lower-cased when it is "left", "center" or "right", else empty.
std::string AlignAttributeText();
// Sets a non-empty AlignAttributeText as the top entry's text-align.
void ApplyAlignAttribute();

// The head elements as the frame-set parse reads them too: TITLE into ParsedTitle, BASE into
// ParsedBase and ParsedBaseTarget. Each starts on its tag and leaves the next token current.
void ParseTitleElement();
void ParseBaseElement();

// The character set that a META content type names, or def.
TFontCharset CharsetFromContentType(TFontCharset def, const std::string& text);

// ---------------------------------------------------------------------------------------------
// Routines of lists, tables and preformatted text.

// Returns with the token that ended the list current (its end tag, the end of the source or a
// terminator); the caller consumes it.
void ParseList(HtmlSymbol listSymbol, const SymbolSet& terminators);
// ParseList for a list met inside a block or a list, then past the token that ended it unless
// that is one of the terminators (which belong to an enclosing element).
void ParseNestedList(HtmlSymbol listSymbol, const SymbolSet& terminators);
// LI, DT or DD: returns with the first token outside the item's content current.
void ParseListItem(HtmlSymbol listSymbol, HtmlSymbol itemSymbol, int itemNumber, char numberStyle, bool plain,
                   const SymbolSet& terminators);
// A TABLE element, from its tag to its end tag (consumed) or the end of the source.
void ParseTable();
// The VALIGN of the current tag: top and baseline 1, middle 2, bottom 4; anything else, or none,
// gives defaultAlign.
uint8_t CellVAlign(uint8_t defaultAlign);
// PRE, read character by character; returns with the token after the element's end current.
void ParsePre();

// ---------------------------------------------------------------------------------------------
// Forms.

class TListBoxFormControlObj;
class TTextAreaFormControlObj;

// FORM, as long as the current symbol is FORM: each one a block of its own and the current form
// for the controls in it; returns with /FORM consumed or a terminator current.
void ParseForm(const SymbolSet& terminators);
// INPUT, SELECT or TEXTAREA in the open section, with its option list or text, and the style of
// the element. An option list that ended without /SELECT leaves the token that ended it current.
void ParseFormControl();
// The option list after SELECT, ended by /SELECT (current on return) or by the first token that
// belongs to what follows (P, the end of the source, table tags, INPUT), left current. control may
// be nullptr: the options are read and dropped.
void ParseSelect(TListBoxFormControlObj* control);
// The text after TEXTAREA up to its end tag, consumed with its ">"; control may be nullptr.
void ParseTextArea(TTextAreaFormControlObj* control);
