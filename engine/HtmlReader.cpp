// The HTML parser: entry points, parser state and property stack, the top-level loop with the
// document head, and the routines for inline content, links, headings, paragraphs and blocks.
#include "engine/HtmlReader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/CssReader.h"
#include "engine/FontRuns.h"
#include "engine/FormControls.h"
#include "engine/HorzLine.h"
#include "engine/HtmlBlocks.h"
#include "engine/PreFormated.h"
#include "engine/SectionList.h"
#include "engine/StyleBase.h"
#include "engine/StyleSheet.h"
#include "engine/TextSection.h"
#include "platform/Dialogs.h"
#include "platform/Hash.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// State

std::string ParsedTitle;
std::string ParsedBase;
std::string ParsedBaseTarget;

TSectionList* DocumentRoot = nullptr;
TDocumentHost* ParseHost = nullptr;
TCellBasic* CurrentCell = nullptr;
std::unique_ptr<TSection> CurrentSection;
TBodyBlock* BodyBlock = nullptr;
std::unique_ptr<TUrlTarget> CurrentLink;
bool InLink = false;
int BaseFontSize = 3;
int ListLevel = 0;
int TableNestingDepth = 0;
int BlockNestingDepth = 0;

int32_t LinkCounter = 10;

std::array<double, 8> FontSizeTable{0, 8, 10, 12, 14, 18, 24, 36};
std::array<double, 8> PreFontSizeTable{0, 7, 8, 10, 12, 15, 20, 30};

namespace {

// The cell that holds the body block (the document root).
TCellBasic* BodyBlockOwner = nullptr;
// How many entries of each tag the property stack holds, so that an end tag of an element that is
// not open costs nothing however deep the stack is.
// Tag names are short: FNV-1a hashes them at a few instructions a byte.
struct TagNameHash {
  size_t operator()(const std::string& name) const noexcept { return static_cast<size_t>(Fnv1a(name)); }
};
std::unordered_map<std::string, int, TagNameHash> OpenTagCounts;
// What is left of the parse's re-inheriting allowance.
long long ReinheritBudget = 0;

// Sets the allowance for a source of the size.
void StartReinheritBudget(size_t sourceSize) {
  ReinheritBudget = static_cast<long long>(sourceSize) * ReinheritsPerByte + ReinheritAllowance;
}

TProperties& TopProps() { return *ElementStack.TopProps(); }
TStyleList& Styles() { return *DocumentRoot->Styles; }

bool IsLetter(char upper) { return upper >= 'A' && upper <= 'Z'; }

SymbolSet operator+(const SymbolSet& set, HtmlSymbol symbol) {
  SymbolSet result = set;
  result.Include(symbol);
  return result;
}

// Raises the block nesting for the life of a block routine.
class NestingLevel {
 public:
  NestingLevel() { ++BlockNestingDepth; }
  ~NestingLevel() { --BlockNestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
};

bool NestingFull() { return BlockNestingDepth >= MaxBlockNesting; }

// The entries above the defaults that no open block routine pushed are those of inline elements
// (give or take the open paragraph, heading and BODY).
bool InlineNestingFull() {
  return ElementStack.PropStackTopIndex() - BlockNestingDepth >= MaxInlineNesting || ReinheritBudget <= 0;
}

// The opening tags whose entries stay on the property stack until their end tags.
const SymbolSet& InlineOpeningSymbols() {
  static const SymbolSet set{BSy,   ISy,   EmSy,  StrongSy, USy,     CiteSy, VarSy,  SSy,    StrikeSy,   TtSy, CodeSy,
                             KbdSy, SampSy, SpanSy, SubSy,   SupSy,   BigSy,  SmallSy, FontSy, BasefontSy, ASy};
  return set;
}

// What every content set shares: font-style tags and their ends, images, links, text, form
// controls, fonts, SUB/SUP/BIG/SMALL, scripts, S/STRIKE, panels, NOBR and WBR, SPAN.
SymbolSet CommonInlineSymbols() {
  return SymbolSet{BSy,       BEndSy,      ISy,         IEndSy,    BrSy,          EmSy,       EmEndSy,
                   StrongSy,  StrongEndSy, USy,         UEndSy,    CiteSy,        VarSy,      CiteEndSy,
                   VarEndSy,  TtSy,        CodeSy,      KbdSy,     SampSy,        TtEndSy,    CodeEndSy,
                   KbdEndSy,  SampEndSy,   ImgSy,       ASy,       AEndSy,        TextSy,     InputSy,
                   TextareaSy, TextareaEndSy, SelectSy, FontSy,    FontEndSy,     BasefontSy, SubSy,
                   SubEndSy,  SupSy,       SupEndSy,    BigSy,     BigEndSy,      SmallSy,    SmallEndSy,
                   ScriptSy,  SSy,         SEndSy,      StrikeSy,  StrikeEndSy,   PanelSy,    NobrSy,
                   NobrEndSy, WbrSy,       SpanSy,      SpanEndSy};
}

// The symbols that ParseBody hands to ParseInline.
const SymbolSet& BodyInlineSymbols() {
  static const SymbolSet set = CommonInlineSymbols() +
                               SymbolSet{HSy, HEndSy, HrSy, PreSy, TableSy, MapSy, PageSy};
  return set;
}

const SymbolSet& ParagraphContent() {
  static const SymbolSet set = CommonInlineSymbols() + SymbolSet{CommandSy, MapSy, PageSy, ScriptEndSy};
  return set;
}

const SymbolSet& HeadingContent() {
  static const SymbolSet set = CommonInlineSymbols() + SymbolSet{ScriptEndSy};
  return set;
}

// Raises one of the host's events. A handler that tries to start a parse of its own is refused
// (EParseRunning) and the parse goes on.
template <class Event>
void RaiseEvent(Event&& event) {
  try {
    event();
  } catch (const EParseRunning&) {
    // Refused: nothing of this parse was touched.
  }
}

std::string AttributeText(HtmlSymbol symbol) {
  TAttribute* attribute;
  return CurrentAttributes->FindAttribute(symbol, attribute) ? attribute->Text : std::string();
}

// ---- the head and BODY ----------------------------------------------------------------------

void ParseTitle() {
  ParsedTitle.clear();
  NextToken();
  while (CurrentSymbol == TextSy) {
    ParsedTitle += SharedToken.TokenText();
    NextToken();
  }
}

void ParseBase() {
  for (const TAttribute* attribute : *CurrentAttributes) {
    if (attribute->Symbol == HrefSy)
      ParsedBase = attribute->Text;
    else if (attribute->Symbol == TargetSy)
      ParsedBaseTarget = attribute->Text;
  }
  NextToken();
}

bool BodyBlockEmpty() { return BodyBlock->ContentCell->Count() == 0 && ElementStack.PropStackTopIndex() == 0; }

void ParseBodyTag() {
  if (!BodyBlockEmpty()) return;
  // Text met before BODY stays in the document, in the new body block (below).
  std::unique_ptr<TSection> before = std::move(CurrentSection);
  PushTag("body");
  TProperties& body = TopProps();
  int marginHeight = 5;
  int marginWidth = 10;
  ParseHost->GetDocumentMargins(marginHeight, marginWidth);
  for (const TAttribute* attribute : *CurrentAttributes) {
    TColor color;
    switch (attribute->Symbol) {
      case TextSy:
        if (ParseColor(attribute->Text, false, color)) body.SetPropFromAttribute(PropValue(color), PropertyIndex::Color);
        break;
      case BgcolorSy:
        if (ParseColor(attribute->Text, false, color))
          body.SetPropFromAttribute(PropValue(color), PropertyIndex::BackgroundColor);
        break;
      case BackgroundSy:
        body.SetPropFromAttribute(PropValue("url(" + attribute->Text + ")"), PropertyIndex::BackgroundImage);
        break;
      case LinkSy:
        if (ParseColor(attribute->Text, false, color)) Styles().SetPseudoColor("link", color);
        break;
      case VlinkSy:
        if (ParseColor(attribute->Text, false, color)) Styles().SetPseudoColor("visited", color);
        break;
      case OlinkSy:
        if (ParseColor(attribute->Text, false, color)) {
          Styles().SetPseudoColor("hover", color);
          DocumentRoot->HoverActive = true;
        }
        break;
      case MarginwidthSy:
        marginWidth = std::clamp(attribute->Value, 0, 200);
        break;
      case MarginheightSy:
        marginHeight = std::clamp(attribute->Value, 0, 200);
        break;
      default:
        break;
    }
  }
  body.SetPropFromAttribute(PropValue(marginWidth), PropertyIndex::MarginLeft);
  body.SetPropFromAttribute(PropValue(marginWidth), PropertyIndex::MarginRight);
  body.SetPropFromAttribute(PropValue(marginHeight), PropertyIndex::MarginTop);
  body.SetPropFromAttribute(PropValue(marginHeight), PropertyIndex::MarginBottom);

  // A new body block with the body's properties takes the place of the first one.
  int index = BodyBlockOwner->IndexOf(BodyBlock);
  if (index >= 0) BodyBlockOwner->Delete(index);
  delete BodyBlock;
  BodyBlock = nullptr;
  auto block = std::make_unique<TBodyBlock>(DocumentRoot, body, BodyBlockOwner);
  BodyBlock = block.get();
  if (index >= 0)
    BodyBlockOwner->Insert(index, block.release());
  else
    BodyBlockOwner->AddSection(std::move(block));
  CurrentCell = BodyBlock->ContentCell.get();
  if (before) CurrentCell->AddSection(std::move(before));

  std::string image;
  if (body.BackgroundImageUrl(image) && !image.empty()) DocumentRoot->SetBackgroundImage(image);
  TColor background = body.OwnBackgroundColor();
  if (background != clNone) DocumentRoot->SetBackgroundColor(background | PaletteRelative);

  CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, body, nullptr, CurrentCell);
}

void ParseMeta() {
  std::string httpEquiv = AttributeText(HttpequivSy);
  std::string name = AttributeText(NameSy);
  std::string content = AttributeText(ContentSy);
  if (AnsiSameText(httpEquiv, "content-type")) {
    TProperties& top = TopProps();
    TFontCharset charset = CharsetFromContentType(top.Charset, content);
    if (charset != top.Charset) {
      top.Charset = charset;
      top.OwnCharset = true;
      // The entry's font was made with the old character set: text from here on takes the new one.
      top.CachedFont.reset();
      Restyle();
    }
  }
  RaiseEvent([&] { ParseHost->Meta(httpEquiv, name, content); });
  NextToken();
}

void ParseBgSound() {
  TAttribute* src;
  if (CurrentAttributes->FindAttribute(SrcSy, src)) {
    TAttribute* loop;
    int loops = CurrentAttributes->FindAttribute(LoopSy, loop) ? loop->Value : 1;
    RaiseEvent([&] { ParseHost->SoundRequest(src->Text, loops, false); });
  }
  NextToken();
}

// The STYLE element's text goes into the document's sheet; NextToken then reads its end tag.
void ParseStyleTag() {
  ParseStyleElement(Styles());
  NextToken();
}

void ParseLinkTag() {
  std::string href = AttributeText(HrefSy);
  bool sheet = AnsiSameText(AttributeText(RelSy), "stylesheet") || AnsiSameText(AttributeText(RevSy), "stylesheet");
  if (sheet && !href.empty()) {
    try {
      std::string text, basePath;
      if (ParseHost->AnswersStreamRequest()) {
        const std::string* stream = nullptr;
        ParseHost->StreamRequest(href, stream);
        if (stream) text = *stream;
      } else {
        std::string fileName = ParseHost->ExpandDocumentPath(href);
        if (!ReadFileBytes(fileName, text)) text.clear();
        basePath = ExtractFilePath(fileName);
      }
      if (!text.empty()) ParseLinkedStyleSheet(Styles(), text, basePath);
    } catch (...) {
      // A sheet that cannot be fetched or read is left out.
      ReportParseFailure();
    }
  }
  NextToken();
}

// ---- SCRIPT ---------------------------------------------------------------------------------

// Clears the no-markup mode however the script collection ends.
class NoMarkupScope {
 public:
  NoMarkupScope() { NoMarkupMode = true; }
  ~NoMarkupScope() { NoMarkupMode = false; }
  NoMarkupScope(const NoMarkupScope&) = delete;
  NoMarkupScope& operator=(const NoMarkupScope&) = delete;
};

// The token reader of SCRIPT text: the end of the source, a line end, a tag-like token ("<" with
// up to 7 letters or "/" and a ">" right after), or up to 100 characters of text.
HtmlSymbol ScriptToken(std::string& text) {
  text.clear();
  if (CurrentChar == EofChar) return EofSy;
  if (CurrentChar == '\r') {
    NextChar();
    return EolSy;
  }
  if (CurrentChar == '<') {
    text += '<';
    NextChar();
    for (int n = 0; n < 7 && (IsLetter(CurrentCharUpper) || CurrentChar == '/'); ++n) {
      text += CurrentChar;
      NextChar();
    }
    if (AnsiSameText(text, "</script")) {
      // "</script >" ends the script as well.
      std::string blanks;
      while (CurrentChar == ' ') {
        blanks += ' ';
        NextChar();
      }
      if (CurrentChar == '>') {
        NextChar();
        return ScriptEndSy;
      }
      text += blanks;
      return CommandSy;
    }
    if (CurrentChar == '>') {
      text += '>';
      NextChar();
    }
    return CommandSy;
  }
  while (text.size() < 100 && CurrentChar != '\r' && CurrentChar != EofChar && CurrentChar != '<') {
    text += CurrentChar;
    NextChar();
  }
  return TextSy;
}

// ---- the parse driver -----------------------------------------------------------------------

// The clean-up at the end of every parse, whatever ended it.
void FinishParse() {
  try {
    AddOpenSection();
  } catch (...) {
    ReportParseFailure();
    CurrentSection.reset();
  }
  CurrentSection.reset();
  // The entries refer to style sets that the attribute list owns.
  ElementStack.Clear();
  OpenTagCounts.clear();
  CurrentAttributes.reset();
  CurrentLink.reset();
  InLink = false;
  NoMarkupMode = false;
  InPre = false;
  NoBreakActive = false;
  SetScannerSource(SourceKind, nullptr, nullptr);
  ResetScanner(nullptr);
  DocumentRoot = nullptr;
  ParseHost = nullptr;
  CurrentCell = nullptr;
  CurrentForm = nullptr;
  BodyBlock = nullptr;
  BodyBlockOwner = nullptr;
}

void StartParse(TSectionList* root, int sourceKind) {
  SourceKind = sourceKind;
  ResetParser(root);
}

// Runs the HTML parse over the source; a failure inside it ends it quietly.
void RunHtmlParse(std::string_view source) {
  SetScannerSource(SourceKind, source.data(), source.data() + source.size());
  StartReinheritBudget(source.size());
  try {
    NextChar();
    NextToken();
    ParseBody(SymbolSet());
  } catch (...) {
    // What was built stays in the document.
    ReportParseFailure();
  }
  FinishParse();
}

void ParseHtmlSource(TSectionList* root, int sourceKind, std::string_view source) {
  ParseRunScope running;
  StartParse(root, sourceKind);
  RunHtmlParse(source);
}

// Every line becomes one preformatted section.
void RunTextParse(const std::string& source, bool passErrors) {
  SetScannerSource(SourceKind, source.data(), source.data() + source.size());
  StartReinheritBudget(source.size());
  try {
    NoMarkupMode = true;
    NextChar();
    AddOpenSection();
    PushElementProps("pre", std::string(), std::string(), std::string(), nullptr);
    CurrentSection = std::make_unique<TPreFormated>(DocumentRoot, nullptr, TopProps(), nullptr, CurrentCell);
    InPre = true;
    TokenObj line;
    while (CurrentChar != EofChar) {
      if (CurrentChar == '\r') {
        CurrentSection->AddToken(line);
        line.Clear();
        AddOpenSection();
        CurrentSection = std::make_unique<TPreFormated>(DocumentRoot, nullptr, TopProps(), nullptr, CurrentCell);
      } else {
        line.AppendChar(CurrentChar, SourcePos);
        if (line.Count() > 200) {
          CurrentSection->AddToken(line);
          line.Clear();
        }
      }
      NextChar();
    }
    CurrentSection->AddToken(line);
    AddOpenSection();
    InPre = false;
    PopPropsTo("pre");
  } catch (...) {
    ReportParseFailure();
    FinishParse();
    if (passErrors) throw;
    return;
  }
  FinishParse();
}

std::string ReadSourceFile(const std::string& fileName) {
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points

void ParseHtmlFile(TSectionList* root, const std::string& fileName) {
  ParseRunScope running;
  StartParse(root, SourceFile);
  std::string source;
  try {
    source = ReadSourceFile(fileName);
  } catch (...) {
    FinishParse();
    throw;
  }
  RunHtmlParse(source);
}

void ParseHtmlBuffer(TSectionList* root, const char* buffer, int bufferLength) {
  // Read in place: the caller's bytes outlive the parse.
  std::string_view source;
  if (buffer && bufferLength > 0) source = std::string_view(buffer, static_cast<size_t>(bufferLength));
  ParseHtmlSource(root, SourceBuffer, source);
}

void ParseHtmlStrings(TSectionList* root, const TStringList& strings) {
  ParseHtmlSource(root, SourceStrings, strings.Text());
}

void ParseHtmlStream(TSectionList* root, const std::string& stream) {
  ParseHtmlSource(root, SourceStream, stream);
}

void ParseTextFile(TSectionList* root, const std::string& fileName) {
  ParseRunScope running;
  StartParse(root, SourceFile);
  std::string source;
  try {
    source = ReadSourceFile(fileName);
  } catch (...) {
    FinishParse();
    throw;
  }
  RunTextParse(source, false);
}

void ParseTextStrings(TSectionList* root, const TStringList& strings) {
  ParseRunScope running;
  StartParse(root, SourceStrings);
  RunTextParse(strings.Text(), true);
}

void ParseTitleElement() { ParseTitle(); }

void ParseBaseElement() { ParseBase(); }

// ---------------------------------------------------------------------------------------------
// Reset, links and font sizes

void SetLink(TUrlTarget& link, const std::string& url, const std::string& target) {
  link.Url = url;
  link.Target = target;
  link.ID = LinkCounter;
  if (LinkCounter < INT32_MAX) ++LinkCounter;
}

void SetFontSizeTables(double pointSize) {
  static constexpr std::array<int, 8> Base{0, 8, 10, 12, 14, 18, 24, 36};
  static constexpr std::array<int, 8> PreBase{0, 7, 8, 10, 12, 15, 20, 30};
  for (size_t n = 1; n < 8; ++n) {
    FontSizeTable[n] = pointSize * Base[n] / 12.0;
    PreFontSizeTable[n] = pointSize * PreBase[n] / 12.0;
  }
}

void ResetParser(TSectionList* root) {
  StartReinheritBudget(0);
  CurrentCell = DocumentRoot = root;
  ParseHost = &root->Host();
  ResetScanner(ParseHost);
  InPre = false;

  ElementStack.Clear();
  OpenTagCounts.clear();
  auto defaults = std::make_unique<TProperties>();
  if (root->Styles && root->Styles->DefaultProps) defaults->InitDefaultProps(*root->Styles->DefaultProps);
  ElementStack.Add(defaults.release());

  BodyBlockOwner = CurrentCell;
  auto block = std::make_unique<TBodyBlock>(root, TopProps(), CurrentCell);
  BodyBlock = block.get();
  CurrentCell->AddSection(std::move(block));
  CurrentCell = BodyBlock->ContentCell.get();

  CurrentLink = std::make_unique<TUrlTarget>();
  InLink = false;
  BaseFontSize = 3;
  ParsedTitle.clear();
  ParsedBase.clear();
  ParsedBaseTarget.clear();

  CurrentSection = std::make_unique<TSection>(root, nullptr, TopProps(), nullptr, CurrentCell);
  CurrentForm = nullptr;

  // ResetScanner made a fresh attribute list and cleared the scanner's modes.
  ListLevel = 0;
  TableNestingDepth = 0;
  BlockNestingDepth = 0;
}

void ReportParseFailure() noexcept {
  try {
    throw;
  } catch (const EParseError&) {
  } catch (const EParseRunning&) {
  } catch (const EProcessError&) {
  } catch (const EConvertError&) {
  } catch (const EInvalidGraphic&) {
  } catch (const EInOutError&) {
  } catch (const EFOpenError&) {
  } catch (const EOutOfResources&) {
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    ReportInternalError(std::string("parse: ") + e.what());
  } catch (...) {
    ReportInternalError("parse: unknown exception");
  }
}

void AddIdAnchor(const std::string& name, int32_t sourcePos) {
  if (DocumentRoot && DocumentRoot->IDNameList) DocumentRoot->IDNameList->AddAnchor(name, sourcePos);
}

// ---------------------------------------------------------------------------------------------
// Property stack

bool PushElementProps(const std::string& tag, const std::string& cls, const std::string& id,
                      const std::string& pseudo, TStyleAttribute styleAttrProps) {
  TProperties& parent = TopProps();
  TProperties* props = ElementStack.NewProps();
  ElementStack.Add(props);
  props->CopyInheritedProps(parent);
  CascadeStyles(*props, Styles(), tag, cls, id, pseudo, std::move(styleAttrProps));
  ++OpenTagCounts[props->Tag];
  return true;
}

namespace {
// Removes the entry at the index, keeping the tag counts.
void RemoveEntry(int index) {
  auto it = OpenTagCounts.find(ElementStack.PropsAt(index)->Tag);
  if (it != OpenTagCounts.end() && it->second > 0) --it->second;  // kept at 0: tags recur
  ElementStack.RemoveProps(index);
}
}  // namespace

void PopProps() {
  int top = ElementStack.PropStackTopIndex();
  if (top > 0) RemoveEntry(top);
}

void PopPropsTo(const std::string& tag) {
  if (auto it = OpenTagCounts.find(tag); it == OpenTagCounts.end() || it->second <= 0) return;
  int found = -1;
  for (int i = ElementStack.PropStackTopIndex(); i >= 1; --i) {
    if (ElementStack.PropsAt(i)->Tag == tag) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  RemoveEntry(found);
  // Every entry that was above it takes its inherited values again, from the lowest up, also when
  // the removed entry was the first one above the defaults. An entry that comes out unchanged
  // leaves those above it as they are, unless a link is among them: its looks depend on the
  // elements around it, so then every entry is taken again.
  const int top = ElementStack.PropStackTopIndex();
  bool linkAbove = false;
  for (int i = found; i <= top && !linkAbove; ++i) {
    const TProperties* entry = ElementStack.PropsAt(i);
    linkAbove = entry->IsLink || entry->LinkStateFonts || entry->Pseudo == "link";
  }
  for (int i = found; i <= top && ReinheritBudget > 0; ++i) {
    --ReinheritBudget;
    const bool changed = ElementStack.PropsAt(i)->ReinheritProps(*ElementStack.PropsAt(i - 1), Styles(), i);
    if (!changed && !linkAbove) break;
  }
}

// ---------------------------------------------------------------------------------------------
// Recurring steps

void PushTag(const std::string& tag, const std::string& pseudo) {
  PushElementProps(tag, CurrentAttributes->ClassValue(), CurrentAttributes->IdValue(), pseudo,
                   CurrentAttributes->StyleAttributeProps());
}

void EnsureSection() {
  if (!CurrentSection)
    CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
}

void Restyle() {
  if (CurrentSection) CurrentSection->ChangeFont(TopProps());
}

void AddOpenSection() {
  if (CurrentSection) CurrentCell->AddSection(std::move(CurrentSection));
  CurrentSection.reset();
}

std::string AlignAttributeText() {
  std::string align = AnsiLowerCase(AttributeText(AlignSy));
  return align == "left" || align == "center" || align == "right" ? align : std::string();
}

void ApplyAlignAttribute() {
  std::string align = AlignAttributeText();
  if (!align.empty()) TopProps().SetPropFromAttribute(PropValue(align), PropertyIndex::TextAlign);
}

TFontCharset CharsetFromContentType(TFontCharset def, const std::string& text) {
  static const std::pair<const char*, TFontCharset> Rows[] = {
      {"1252", 0},   {"8859-1", 0},   {"1253", 161},   {"8859-7", 161}, {"1250", 238},
      {"8859-2", 238}, {"1251", 204}, {"8859-5", 204}, {"koi8-r", 204}, {"1254", 162},
      {"8859-3", 162}, {"8859-9", 162}, {"1257", 186}, {"8859-4", 186}};
  std::string lower = AnsiLowerCase(text);
  for (const auto& [substring, charset] : Rows)
    if (lower.find(substring) != std::string::npos) return charset;
  return def;
}

// ---------------------------------------------------------------------------------------------
// ParseBody

void ParseBody(const SymbolSet& terminators) {
  for (;;) {
    if (terminators.Contains(CurrentSymbol)) return;
    HtmlSymbol symbol = CurrentSymbol;
    if (BodyInlineSymbols().Contains(symbol)) {
      ParseInline();
    } else {
      switch (symbol) {
        case TitleSy:
          ParseTitle();
          break;
        case BodySy:
          ParseBodyTag();
          NextToken();
          break;
        case PSy:
          ParseParagraph(terminators);
          break;
        case BaseSy:
          ParseBase();
          break;
        case OlSy:
        case UlSy:
        case DirSy:
        case MenuSy:
        case DlSy:
          ParseNestedList(symbol, terminators);
          break;
        case LiSy:
          ParseListItem(NoListSy, LiSy, 1, '1', false, terminators);
          break;
        case DdSy:
        case DtSy:
          ParseListItem(DlSy, symbol, 1, '1', false, terminators);
          break;
        case AddressSy:
        case BlockquoteSy:
        case CenterSy:
        case FormSy:
        case DivSy:
          ParseBlock(symbol, terminators);
          break;
        case LinkSy:
          if (BodyBlockEmpty())
            ParseLinkTag();
          else
            NextToken();
          break;
        case BgsoundSy:
          ParseBgSound();
          break;
        case MetaSy:
          ParseMeta();
          break;
        case StyleSy:
          ParseStyleTag();
          break;
        case FormEndSy:
          CurrentForm = nullptr;
          NextToken();
          break;
        default:  // the head's tags, table tags out of place, frames, unknown tags, characters
          NextToken();
          break;
      }
    }
    if (CurrentSymbol == EofSy) {
      NextToken();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Inline content

namespace {

// Opens a block box for the element on top of the property stack in the current cell and makes
// its content cell the current one; answers the block.
TBlock* OpenBlock() {
  auto block = std::make_unique<TBlock>(DocumentRoot, TopProps(), CurrentCell);
  TBlock* opened = block.get();
  CurrentCell->AddSection(std::move(block));
  CurrentCell = opened->ContentCell.get();
  return opened;
}

// A font-style element: its entry opens and a run in its font starts; its end tag removes the
// entry and the run goes back to the font below.
void OpenFontStyle(HtmlSymbol symbol) {
  PushTag(TagNameOfSymbol(symbol));
  TopProps().TakeTextBackground();
  Restyle();
}

void CloseFontStyle(HtmlSymbol endSymbol) {
  PopPropsTo(TagNameOfEndSymbol(endSymbol));
  Restyle();
}

// IMG and PANEL in the open section, each made with the entry of its element on the stack.
void AddImageElement() {
  PushTag("img");
  CurrentSection->AddImage(CurrentAttributes.get(), CurrentCell, TagStartPos)->ApplyStyle(*ElementStack.TopProps());
  PopPropsTo("img");
}

void AddPanelElement() {
  PushTag("panel");
  CurrentSection->AddPanel(DocumentRoot, CurrentAttributes.get(), CurrentCell, TagStartPos);
  PopPropsTo("panel");
}

// The A element up to its last token: the link, its entry and font run, a NAME anchor.
void OpenAnchor() {
  TAttribute* href = nullptr;
  std::string pseudo;
  if (CurrentAttributes->FindAttribute(HrefSy, href)) {
    if (InLink) EndLink();
    InLink = true;
    SetLink(*CurrentLink, href->Text, AttributeText(TargetSy));
    pseudo = "link";
  }
  PushTag("a", pseudo);
  TopProps().TakeTextBackground();
  if (CurrentSection)
    Restyle();
  else
    EnsureSection();
  TAttribute* name;
  if (CurrentAttributes->FindAttribute(NameSy, name)) {
    std::string anchor = AnsiUpperCase(name->Text);
    if (!anchor.empty() && anchor[0] == '#') anchor.erase(0, 1);
    if (!anchor.empty() && DocumentRoot->IDNameList) {
      DocumentRoot->IDNameList->AddObject(anchor, CurrentSection.get());
      CurrentSection->AnchorHolder = true;
    }
  }
  if (href && CurrentSection) CurrentSection->ChangeFontAndTarget(HrefSy, DocumentRoot, *CurrentLink, TopProps());
}

void ParseAnchor() {
  OpenAnchor();
  NextToken();
}

void ParseHeading() {
  int level = HeadingLevel;
  if (level < 1 || level > 6) {
    NextToken();
    return;
  }
  AddOpenSection();
  const std::string tag = "h" + std::to_string(level);
  PushTag(tag);
  ApplyAlignAttribute();
  SkipBlanks();
  NextToken();
  if (CurrentSymbol == CenterSy) {
    TopProps().SetPropFromAttribute(PropValue("center"), PropertyIndex::TextAlign);
    NextToken();
  }
  TCellBasic* outer = CurrentCell;
  OpenBlock();
  CurrentSection =
      std::make_unique<TSection>(DocumentRoot, CurrentAttributes.get(), TopProps(), CurrentLink.get(), CurrentCell);
  for (;;) {
    if (CurrentSymbol == PSy)
      ParseParagraph(SymbolSet());
    else if (CurrentSymbol == CommandSy)
      NextToken();
    else if (HeadingContent().Contains(CurrentSymbol))
      ParseInline();
    else
      break;
  }
  AddOpenSection();
  PopPropsTo(tag);
  CurrentCell = outer;
  if (CurrentSymbol == HEndSy) NextToken();
}

// The rule of HR in its rule block, which sizes and aligns it.
void ParseRule() {
  AddOpenSection();
  PushTag("hr");
  auto rule = std::make_unique<THorzLine>(DocumentRoot, TopProps(), CurrentAttributes.get());
  auto block = std::make_unique<THRBlock>(DocumentRoot, TopProps(), CurrentCell);
  block->Rule = rule.get();
  block->RuleAlign = rule->RuleAlign;
  block->ContentCell->AddSection(std::move(rule));
  CurrentCell->AddSection(std::move(block));
  PopPropsTo("hr");
  NextToken();
}

// A page break where the open section ends.
void AddPageBreak() {
  AddOpenSection();
  CurrentCell->AddSection(std::make_unique<TPage>(DocumentRoot));
}

}  // namespace

void ParseInline() {
  HtmlSymbol symbol = CurrentSymbol;
  // Too deep: the opening tag is skipped and its content takes the enclosing element's style.
  if (InlineOpeningSymbols().Contains(symbol) && InlineNestingFull()) {
    NextToken();
    return;
  }
  switch (symbol) {
    case BSy:
    case ISy:
    case EmSy:
    case StrongSy:
    case USy:
    case CiteSy:
    case VarSy:
    case SSy:
    case StrikeSy:
    case TtSy:
    case CodeSy:
    case KbdSy:
    case SampSy:
    case SpanSy:
      OpenFontStyle(symbol);
      NextToken();
      break;
    case BEndSy:
    case IEndSy:
    case EmEndSy:
    case StrongEndSy:
    case UEndSy:
    case CiteEndSy:
    case VarEndSy:
    case SEndSy:
    case StrikeEndSy:
    case TtEndSy:
    case CodeEndSy:
    case KbdEndSy:
    case SampEndSy:
    case SpanEndSy:
      CloseFontStyle(symbol);
      NextToken();
      break;
    case SubSy:
    case SupSy:
    case BigSy:
    case SmallSy:
      EnsureSection();
      if (symbol == SubSy) SubSupState = 1;
      if (symbol == SupSy) SubSupState = 2;
      OpenFontStyle(symbol);
      NextToken();
      break;
    case SubEndSy:
    case SupEndSy:
    case BigEndSy:
    case SmallEndSy:
      if (symbol == SubEndSy || symbol == SupEndSy) SubSupState = 0;
      CloseFontStyle(symbol);
      NextToken();
      break;
    case FontSy:
    case BasefontSy:
      if (ParseFontTag(symbol, false)) Restyle();
      NextToken();
      break;
    case FontEndSy:
      PopPropsTo("font");
      Restyle();
      NextToken();
      break;
    case TextSy:
      EnsureSection();
      CurrentSection->AddToken(SharedToken);
      NextToken();
      break;
    case BrSy:
      ParseBreak();
      break;
    case NobrSy:
    case NobrEndSy:
      NoBreakActive = symbol == NobrSy;
      NextToken();
      break;
    case WbrSy:
      if (CurrentSection && NoBreakActive) CurrentSection->AddCodes(' ', TagStartPos);
      NextToken();
      break;
    case ASy:
      ParseAnchor();
      break;
    case AEndSy:
      EndLink();
      NextToken();
      break;
    case ImgSy:
      EnsureSection();
      AddImageElement();
      NextToken();
      break;
    case PanelSy:
      EnsureSection();
      AddPanelElement();
      NextToken();
      break;
    case HSy:
      ParseHeading();
      break;
    case HrSy:
      ParseRule();
      break;
    case PageSy:
      AddPageBreak();
      NextToken();
      break;
    case PreSy:
      ParsePre();
      break;
    case TableSy:
      ParseTable();
      break;
    case MapSy:
      ParseMap();
      break;
    case ScriptSy:
      ParseScript();
      NextToken();
      break;
    case InputSy:
    case SelectSy:
    case TextareaSy:
      ParseFormControl();
      break;
    default:  // /TEXTAREA, /H, anything else
      NextToken();
      break;
  }
}

bool ParseFontTag(HtmlSymbol symbol, bool inPre) {
  int size = 0;
  bool haveColor = false;
  TColor color = 0;
  std::string face, charset;
  bool taken = false;
  for (const TAttribute* attribute : *CurrentAttributes) {
    switch (attribute->Symbol) {
      case SizeSy: {
        int value = attribute->Value;
        const std::string& text = attribute->Text;
        if (text.size() > 1 && (text[0] == '+' || text[0] == '-')) value = Saturate(int64_t{value} + BaseFontSize);
        value = std::clamp(value, 1, 7);
        if (symbol == BasefontSy) BaseFontSize = value;
        size = value;
        taken = true;
        break;
      }
      case ColorSy:
        if (ParseColor(attribute->Text, false, color)) {
          haveColor = true;
          taken = true;
        }
        break;
      case FaceSy:
        if (symbol == FontSy && !attribute->Text.empty()) {
          face = attribute->Text;
          taken = true;
        }
        break;
      case CharsetSy:
        if (AnsiUpperCase(attribute->Text).find("CHARSET") != std::string::npos) {
          charset = attribute->Text;
          taken = true;
        }
        break;
      default:
        break;
    }
  }
  PushTag("font");
  if (!taken) return false;
  TProperties& font = TopProps();
  font.TakeTextBackground();
  if (haveColor) font.SetPropFromAttribute(PropValue(int32_t{color | PaletteRelative}), PropertyIndex::Color);
  if (size > 0)
    font.SetPropFromAttribute(PropValue(inPre ? PreFontSizeTable[size] : FontSizeTable[size]), PropertyIndex::FontSize);
  if (!face.empty()) {
    std::string name;
    if (InstalledFontName(face, name)) font.SetPropFromAttribute(PropValue(name), PropertyIndex::FontFamily);
  }
  if (!charset.empty()) font.SetCharsetByName(charset);
  return true;
}

void EndLink() {
  if (InLink) {
    CurrentLink->Clear();
    InLink = false;
  }
  PopPropsTo("a");
  if (CurrentSection) CurrentSection->ChangeFontAndTarget(AEndSy, DocumentRoot, *CurrentLink, TopProps());
}

void ParseBreak() {
  TAttribute* clear;
  if (CurrentAttributes->FindAttribute(ClearSy, clear)) {
    AddOpenSection();
    CurrentSection =
        std::make_unique<TSection>(DocumentRoot, CurrentAttributes.get(), TopProps(), CurrentLink.get(), CurrentCell);
  } else if (CurrentSection) {
    if (CurrentSection->Len == 0)
      CurrentSection->AddCodes(LineBreakChar, TagStartPos);
    else
      AddOpenSection();
  } else {
    CurrentSection =
        std::make_unique<TSection>(DocumentRoot, CurrentAttributes.get(), TopProps(), CurrentLink.get(), CurrentCell);
    CurrentSection->AddCodes(LineBreakChar, TagStartPos);
  }
  NextToken();
}

namespace {

// The MAP element up to the token that ended it, which is left current.
void ReadMap() {
  // The map's areas are collected until /MAP; a map interrupted by three tokens that belong to no
  // map is dropped.
  auto map = std::make_unique<TMapItem>();
  map->MapKey = AnsiUpperCase(AttributeText(NameSy));
  NextToken();
  int foreign = 0;
  while (CurrentSymbol != MapEndSy && CurrentSymbol != EofSy && foreign < 3) {
    if (CurrentSymbol == AreaSy) map->AddMapArea(*CurrentAttributes);
    else if (CurrentSymbol != TextSy) ++foreign;
    NextToken();
  }
  if (CurrentSymbol == MapEndSy) DocumentRoot->MapList.Add(map.release());
}

}  // namespace

void ParseMap() {
  ReadMap();
  NextToken();
}

void SkipScript() {
  std::string text;
  HtmlSymbol symbol;
  do symbol = ScriptToken(text);
  while (symbol != ScriptEndSy && symbol != EofSy);
  CurrentSymbol = symbol;
}

void ParseScript() {
  if (!ParseHost->AnswersScript()) {
    SkipScript();
    return;
  }
  std::string text;
  NoMarkupScope noMarkup;
  std::string name = AttributeText(NameSy);
  std::string language = AttributeText(LanguageSy);
  std::string script;
  script.reserve(32500);
  HtmlSymbol symbol;
  for (;;) {
    symbol = ScriptToken(text);
    if (symbol == ScriptEndSy || symbol == EofSy) break;
    if (symbol == EolSy)
      script += "\r\n";
    else
      script += text;
  }
  CurrentSymbol = symbol;
  RaiseEvent([&] { ParseHost->Script(name, language, std::move(script)); });
}

// ---------------------------------------------------------------------------------------------
// Paragraphs and blocks

void ParseParagraph(const SymbolSet& terminators) {
  if (terminators.Contains(PSy)) return;
  AddOpenSection();
  SkipBlanks();
  std::string align = AlignAttributeText();
  std::string cls = CurrentAttributes->ClassValue();
  std::string id = CurrentAttributes->IdValue();
  TStyleAttribute style = CurrentAttributes->StyleAttributeProps();
  NextToken();
  // A run of P and /P tags makes one paragraph, styled by its last P.
  while (CurrentSymbol == PSy || CurrentSymbol == PEndSy) {
    if (CurrentSymbol == PSy) {
      align = AlignAttributeText();
      cls = CurrentAttributes->ClassValue();
      id = CurrentAttributes->IdValue();
      style = CurrentAttributes->StyleAttributeProps();
    }
    SkipBlanks();
    NextToken();
  }
  PushElementProps("p", cls, id, std::string(), std::move(style));
  if (!align.empty()) TopProps().SetPropFromAttribute(PropValue(align), PropertyIndex::TextAlign);
  TCellBasic* outer = CurrentCell;
  OpenBlock();
  while (!terminators.Contains(CurrentSymbol) && ParagraphContent().Contains(CurrentSymbol)) {
    if (CurrentSymbol == CommandSy)
      NextToken();
    else
      ParseInline();
  }
  AddOpenSection();
  PopPropsTo("p");
  CurrentCell = outer;
  if (CurrentSymbol == PEndSy) NextToken();
}

void ParseBlock(HtmlSymbol symbol, const SymbolSet& terminators) {
  switch (symbol) {
    case AddressSy:
    case BlockquoteSy:
      AddOpenSection();
      ParseNestedList(symbol, terminators);
      break;
    case CenterSy: {
      if (NestingFull()) {
        NextToken();
        break;
      }
      NestingLevel nesting;
      AddOpenSection();
      PushElementProps("center", std::string(), std::string(), std::string(), nullptr);
      CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
      NextToken();
      ParseBody(terminators + CenterEndSy);
      AddOpenSection();
      PopPropsTo("center");
      CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
      if (CurrentSymbol == CenterEndSy) NextToken();
      break;
    }
    case DivSy: {
      if (NestingFull()) {
        NextToken();
        break;
      }
      NestingLevel nesting;
      AddOpenSection();
      PushTag("div");
      ApplyAlignAttribute();
      TCellBasic* outer = CurrentCell;
      TBlock* division = OpenBlock();
      CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
      NextToken();
      ParseBody(terminators + DivEndSy);
      AddOpenSection();
      PopPropsTo("div");
      division->ContentCell->ZeroLastBottomMargin();
      CurrentCell = outer;
      CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
      if (CurrentSymbol == DivEndSy) NextToken();
      break;
    }
    case FormSy:
      ParseForm(terminators);
      break;
    default:
      NextToken();
      break;
  }
}

void ParseForm(const SymbolSet& terminators) {
  while (CurrentSymbol == FormSy) {
    if (NestingFull()) {
      NextToken();
      return;
    }
    NestingLevel nesting;
    AddOpenSection();
    PushTag("form");
    TCellBasic* outer = CurrentCell;
    TBlock* block = OpenBlock();
    CurrentForm = new ThtmlForm(DocumentRoot, CurrentAttributes.get());
    NextToken();
    // A FORM inside the form ends it and starts the next one.
    ParseBody(terminators + FormSy + FormEndSy);
    AddOpenSection();
    PopPropsTo("form");
    block->ContentCell->ZeroLastBottomMargin();
    CurrentCell = outer;
    if (CurrentSymbol == FormEndSy) {
      CurrentForm = nullptr;
      NextToken();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lists: OL, UL, DIR, MENU and DL, and ADDRESS and BLOCKQUOTE, which are built as lists (an
// indented block), with their items LI, DT and DD.

namespace {

bool IsNumberedOrBulleted(HtmlSymbol symbol) {
  return symbol == OlSy || symbol == UlSy || symbol == DirSy || symbol == MenuSy;
}

bool IsListSymbol(HtmlSymbol symbol) { return IsNumberedOrBulleted(symbol) || symbol == DlSy; }

// Raises ListLevel for the life of a numbered or bulleted list.
class ListLevelScope {
 public:
  explicit ListLevelScope(bool counts) : FCounts(counts) {
    if (FCounts) ++ListLevel;
  }
  ~ListLevelScope() {
    if (FCounts) --ListLevel;
  }
  ListLevelScope(const ListLevelScope&) = delete;
  ListLevelScope& operator=(const ListLevelScope&) = delete;

 private:
  bool FCounts;
};

// What a list item holds besides paragraphs, tables, nested lists and blocks.
const SymbolSet& ListItemContent() {
  static const SymbolSet set = CommonInlineSymbols() + SymbolSet{HSy, MapSy, PageSy, ScriptEndSy};
  return set;
}

// The end tags that make a list that has just started an empty one.
const SymbolSet& EmptyListEnds() {
  static const SymbolSet set{OlEndSy, UlEndSy, DirEndSy, MenuEndSy, DlEndSy, BlockquoteEndSy};
  return set;
}

// Where CENTER, FORM and DIV directly inside a list stop, besides the list's own terminators.
const SymbolSet& BlockInListStops() {
  static const SymbolSet set{OlEndSy, LiSy,   UlEndSy, DirEndSy,        MenuEndSy,
                             DlEndSy, DdSy,   DtSy,    BlockquoteEndSy, EofSy};
  return set;
}

// Where a block inside a list item stops, besides the list's own terminators.
const SymbolSet& BlockInItemStops() {
  static const SymbolSet set{OlSy, LiSy, UlSy, DirSy, MenuSy, DlSy, DdSy, DtSy};
  return set;
}

}  // namespace

void ParseNestedList(HtmlSymbol listSymbol, const SymbolSet& terminators) {
  const bool tooDeep = NestingFull();
  ParseList(listSymbol, terminators);
  if (tooDeep || !terminators.Contains(CurrentSymbol)) NextToken();
}

void ParseList(HtmlSymbol listSymbol, const SymbolSet& terminators) {
  // A list deeper than the nesting allows leaves its opening tag current for the caller to skip.
  if (NestingFull()) return;
  NestingLevel nesting;
  int32_t itemNumber = 1;
  char numberStyle = '1';
  bool plain = false;
  TAttribute* attribute;
  if (listSymbol == OlSy) {
    if (CurrentAttributes->FindAttribute(StartSy, attribute) && attribute->Value >= 0) itemNumber = attribute->Value;
    if (CurrentAttributes->FindAttribute(TypeSy, attribute) && !attribute->Text.empty())
      numberStyle = attribute->Text[0];
  } else {
    plain = listSymbol == UlSy && CurrentAttributes->FindAttribute(PlainSy, attribute);
  }
  AddOpenSection();
  const std::string tag = TagNameOfSymbol(listSymbol);
  PushTag(tag);
  TCellBasic* outer = CurrentCell;
  OpenBlock()->ListIndent = IsNumberedOrBulleted(listSymbol);
  NextToken();
  const HtmlSymbol end = EndSymbolOf(listSymbol);
  if (EmptyListEnds().Contains(CurrentSymbol) || CurrentSymbol == end) {
    PopPropsTo(tag);
    CurrentCell = outer;
    return;
  }
  {
    ListLevelScope level(IsNumberedOrBulleted(listSymbol));
    do {
      const HtmlSymbol symbol = CurrentSymbol;
      if (symbol == PSy) {
        ParseParagraph(terminators);
      } else if (IsListSymbol(symbol)) {
        ParseNestedList(symbol, terminators);
      } else if (symbol == LiSy || symbol == DtSy || symbol == DdSy) {
        ParseListItem(listSymbol, symbol, itemNumber, numberStyle, plain, terminators);
        if (itemNumber < INT32_MAX) ++itemNumber;  // every item counts, DT and DD included
      } else if (symbol == AddressSy || symbol == BlockquoteSy) {
        ParseBlock(symbol, terminators);
      } else if (symbol == CenterSy || symbol == FormSy || symbol == DivSy) {
        ParseBlock(symbol, terminators + BlockInListStops());
      } else if (BodyInlineSymbols().Contains(symbol)) {
        // Text directly inside a list lands in no item.
        ParseInline();
      } else if (!terminators.Contains(symbol)) {
        NextToken();  // other lists' end tags, /P, unrecognised tags
      }
    } while (CurrentSymbol != EofSy && CurrentSymbol != end && !terminators.Contains(CurrentSymbol));
  }
  AddOpenSection();
  CurrentCell->ZeroLastBottomMargin();
  // The list's own entry goes, whatever ended it: a terminator that ends the list belongs to an
  // enclosing element, which removes its own entry.
  PopPropsTo(tag);
  CurrentCell = outer;
}

void ParseListItem(HtmlSymbol listSymbol, HtmlSymbol itemSymbol, int itemNumber, char numberStyle, bool plain,
                   const SymbolSet& terminators) {
  // An item deeper than the nesting allows is no item: its content joins the enclosing block.
  if (NestingFull()) {
    NextToken();
    return;
  }
  NestingLevel nesting;
  AddOpenSection();
  const std::string tag = TagNameOfSymbol(itemSymbol);
  PushTag(tag);
  TCellBasic* outer = CurrentCell;
  auto block = std::make_unique<TBlockLI>(DocumentRoot, TopProps(), CurrentCell, listSymbol, plain, numberStyle,
                                          itemNumber, ListLevel);
  TBlockLI* item = block.get();
  CurrentCell->AddSection(std::move(block));
  CurrentCell = item->ContentCell.get();
  CurrentSection = std::make_unique<TSection>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
  SkipBlanks();
  NextToken();
  const bool inList = IsListSymbol(listSymbol);
  for (;;) {
    const HtmlSymbol symbol = CurrentSymbol;
    if (symbol == PSy) {
      if (!inList) break;  // an item outside any list ends at a paragraph
      ParseParagraph(SymbolSet());
    } else if (ListItemContent().Contains(symbol)) {
      ParseInline();
    } else if (symbol == TableSy) {
      ParseTable();
    } else if (IsListSymbol(symbol)) {
      ParseNestedList(symbol, terminators);
      item->ContentCell->ZeroLastBottomMargin();
    } else if (symbol == AddressSy || symbol == BlockquoteSy || symbol == CenterSy || symbol == FormSy ||
               symbol == DivSy) {
      ParseBlock(symbol, terminators + BlockInItemStops());
    } else if (symbol == CommandSy) {
      NextToken();
    } else {
      break;  // the next item, a list's end, a heading's end, HR, PRE, /P, table tags, the end
    }
  }
  AddOpenSection();
  CurrentCell->ZeroLastBottomMargin();
  PopPropsTo(tag);
  CurrentCell = outer;
}

// ---------------------------------------------------------------------------------------------
// Preformatted text: PRE read character by character, every line one preformatted section.

namespace {

// Characters that PRE collects before it hands them to the line's section.
constexpr int PreBufferLimit = 200;

class PreParser {
 public:
  void Run();

 private:
  // Gives the collected characters to the line's section.
  void HandOver();
  // HandOver, and a line section for what comes next in any case.
  void HandOverToLine();
  // A new line section in the current cell; the open one must have been added or dropped.
  void StartLine();
  // Adds the open section, or drops it when it stayed empty (a named anchor keeps it).
  void AddOrDropSection();
  void EndParagraph();
  void EndForm();
  // Acts on the tag just read; false when it ends the element.
  bool OnTag();
  // The entry of the PRE element, or the top one's index when it is gone.
  int BaseIndex() const;

  TokenObj FBuffer;
  bool FInParagraph = false;
  bool FInForm = false;
  TCellBasic* FParagraphOwner = nullptr;
  TCellBasic* FFormOwner = nullptr;
  TProperties* FPreProps = nullptr;  // the "pre" entry
  int FPreIndex = 0;                  // where it was pushed
};

void PreParser::HandOver() {
  if (FBuffer.Count() == 0) return;
  if (!CurrentSection) StartLine();
  CurrentSection->AddToken(FBuffer);
  FBuffer.Clear();
}

void PreParser::HandOverToLine() {
  HandOver();
  if (!CurrentSection) StartLine();
}

void PreParser::StartLine() {
  CurrentSection = std::make_unique<TPreFormated>(DocumentRoot, nullptr, TopProps(), CurrentLink.get(), CurrentCell);
}

void PreParser::AddOrDropSection() {
  if (CurrentSection && CurrentSection->Len == 0 && !CurrentSection->AnchorHolder) {
    CurrentSection->UnlinkFonts();
    CurrentSection.reset();
  }
  AddOpenSection();
}

void PreParser::EndParagraph() {
  HandOver();
  AddOrDropSection();
  PopPropsTo("p");
  CurrentCell = FParagraphOwner;
  FInParagraph = false;
}

void PreParser::EndForm() {
  CurrentForm = nullptr;
  HandOver();
  AddOpenSection();
  PopPropsTo("form");
  CurrentCell = FFormOwner;
  FInForm = false;
}

int PreParser::BaseIndex() const {
  // End tags inside PRE may remove entries below it, so the entry is looked for where it is now.
  for (int i = std::min(FPreIndex, ElementStack.PropStackTopIndex()); i >= 1; --i)
    if (ElementStack.PropsAt(i) == FPreProps) return i;
  return ElementStack.PropStackTopIndex() + 1;
}

bool PreParser::OnTag() {
  const HtmlSymbol symbol = CurrentSymbol;
  // Inline elements past the nesting limit are ignored, as outside PRE.
  if (InlineOpeningSymbols().Contains(symbol) && InlineNestingFull()) return true;
  switch (symbol) {
    case PreEndSy:
    case TdEndSy:
    case ThEndSy:
      return false;
    case TextSy:
      // A "<" that starts no tag is text.
      FBuffer.AppendToken(SharedToken);
      break;
    case BrSy:
      HandOver();
      AddOpenSection();
      StartLine();
      if (CurrentChar == '\r') NextChar();  // the line end after BR is the break's own
      break;
    case PSy:
      if (FInParagraph) {
        EndParagraph();
      } else {
        HandOver();
        AddOrDropSection();
      }
      if (CurrentChar == '\r') NextChar();
      PushTag("p");
      FParagraphOwner = CurrentCell;
      OpenBlock();
      StartLine();
      FInParagraph = true;
      break;
    case PEndSy:
      if (FInParagraph) {
        EndParagraph();
        StartLine();
      }
      break;
    case BSy:
    case ISy:
    case EmSy:
    case StrongSy:
    case USy:
    case CiteSy:
    case VarSy:
    case SSy:
    case StrikeSy:
    case SpanSy:
      HandOver();
      OpenFontStyle(symbol);
      break;
    case BEndSy:
    case IEndSy:
    case EmEndSy:
    case StrongEndSy:
    case UEndSy:
    case CiteEndSy:
    case VarEndSy:
    case SEndSy:
    case StrikeEndSy:
    case SpanEndSy:
      HandOver();
      CloseFontStyle(symbol);
      break;
    case FontSy:
    case BasefontSy:
      HandOver();
      if (ParseFontTag(symbol, true)) Restyle();
      break;
    case FontEndSy:
      if (ElementStack.PropStackTopIndex() > BaseIndex()) {
        PopPropsTo("font");
        HandOver();
        Restyle();
      }
      break;
    case ASy:
      HandOver();
      OpenAnchor();
      break;
    case AEndSy:
      HandOver();
      EndLink();
      break;
    case ImgSy:
      HandOverToLine();
      AddImageElement();
      break;
    case PanelSy:
      HandOverToLine();
      AddPanelElement();
      break;
    case InputSy:
    case SelectSy:
    case TextareaSy: {
      HandOverToLine();
      const std::string tag = TagNameOfSymbol(symbol);
      PushTag(tag);
      TFormControlObj* control = CurrentSection->AddFormControl(symbol, DocumentRoot, CurrentAttributes.get(),
                                                                CurrentCell, TagStartPos, TopProps());
      if (control) control->ApplyStyle(TopProps());
      if (symbol == SelectSy)
        ParseSelect(dynamic_cast<TListBoxFormControlObj*>(control));
      else if (symbol == TextareaSy)
        ParseTextArea(dynamic_cast<TTextAreaFormControlObj*>(control));
      PopPropsTo(tag);
      // An option list that ended without /SELECT leaves its last token to the line.
      if (symbol == SelectSy && CurrentSymbol != SelectEndSy) return OnTag();
      break;
    }
    case FormSy:
      if (FInParagraph) EndParagraph();
      if (FInForm) {
        EndForm();
      } else {
        HandOver();
        AddOpenSection();
      }
      PushTag("form");
      FFormOwner = CurrentCell;
      OpenBlock();
      CurrentForm = new ThtmlForm(DocumentRoot, CurrentAttributes.get());
      StartLine();
      FInForm = true;
      break;
    case FormEndSy:
      if (FInParagraph) EndParagraph();
      if (FInForm) EndForm();
      if (!CurrentSection) StartLine();
      break;
    case MapSy:
      // The token after /MAP is not read: the characters after the map are the line's.
      ReadMap();
      break;
    case PageSy:
      HandOver();
      AddPageBreak();
      StartLine();
      break;
    case ScriptSy:
      ParseScript();
      break;
    default:
      break;  // TT, CODE, SUB, SUP, BIG, SMALL, headings, HR, TABLE, lists, NOBR, WBR, unknown tags
  }
  return true;
}

void PreParser::Run() {
  AddOpenSection();
  PushTag("pre");
  FPreIndex = ElementStack.PropStackTopIndex();
  FPreProps = ElementStack.TopProps();
  TCellBasic* outer = CurrentCell;
  OpenBlock();
  StartLine();
  InPre = true;
  for (bool open = true; open;) {
    switch (CurrentChar) {
      case '\r':
        HandOver();
        AddOpenSection();
        StartLine();
        NextChar();
        break;
      case EofChar:
        open = false;
        break;
      case '&':
        NextToken();
        FBuffer.AppendToken(SharedToken);
        break;
      case '<':
        NextToken();
        open = OnTag();
        break;
      default:
        FBuffer.AppendChar(CurrentChar, SourcePos);
        if (FBuffer.Count() > PreBufferLimit) HandOver();
        NextChar();
        break;
    }
  }
  if (FInForm) {
    EndForm();
  } else {
    HandOver();
    AddOpenSection();
  }
  CurrentSection.reset();
  InPre = false;
  // The "pre" entry goes with everything opened inside the element.
  for (int base = BaseIndex(); ElementStack.PropStackTopIndex() >= base && ElementStack.PropStackTopIndex() > 0;)
    PopProps();
  CurrentCell = outer;
  NextToken();
}

}  // namespace

void ParsePre() {
  PreParser pre;
  pre.Run();
}
