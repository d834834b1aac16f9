// The HTML parser: entry points, parser state and property stack, the top-level loop with the
// document head, and the routines for inline content, links, headings, paragraphs and blocks.
#include "engine/HtmlReader.h"

#include <algorithm>
#include <utility>

#include "engine/CssReader.h"
#include "engine/FontRuns.h"
#include "engine/HtmlBlocks.h"
#include "engine/SectionList.h"
#include "engine/StyleBase.h"
#include "engine/StyleSheet.h"
#include "engine/TextSection.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// State

std::string ParsedTitle;
std::string ParsedBase;
std::string ParsedBaseTarget;

TSectionList* DocumentRoot = nullptr;
TObject* Sender = nullptr;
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

TSoundType SoundEvent;
TMetaType MetaEvent;
// The cell that holds the body block (the document root).
TCellBasic* BodyBlockOwner = nullptr;

// The section of one preformatted line. Until preformatted text is built it is an ordinary text
// section.
class TPreFormated : public TSection {
 public:
  using TSection::TSection;
};

TProperties& TopProps() { return *ElementStack.TopProps(); }
TStyleList& Styles() { return *DocumentRoot->Styles; }
TParseHost* Host() { return dynamic_cast<TParseHost*>(Sender); }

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
bool InlineNestingFull() { return ElementStack.PropStackTopIndex() - BlockNestingDepth >= MaxInlineNesting; }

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
  TParseHost* host = Host();
  int marginHeight = host ? host->MarginHeight : 5;
  int marginWidth = host ? host->MarginWidth : 10;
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
  if ((!Sender || Host()) && AnsiSameText(httpEquiv, "content-type")) {
    TProperties& top = TopProps();
    TFontCharset charset = CharsetFromContentType(top.Charset, content);
    if (charset != top.Charset) {
      top.Charset = charset;
      // The entry's font was made with the old character set: text from here on takes the new one.
      top.CachedFont.reset();
      Restyle();
    }
  }
  if (MetaEvent) MetaEvent(Sender, httpEquiv, name, content);
  NextToken();
}

void ParseBgSound() {
  TAttribute* src;
  if (SoundEvent && CurrentAttributes->FindAttribute(SrcSy, src)) {
    TAttribute* loop;
    int loops = CurrentAttributes->FindAttribute(LoopSy, loop) ? loop->Value : 1;
    SoundEvent(Sender, src->Text, loops, false);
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
      TParseHost* host = Host();
      if (host && host->OnhtStreamRequest) {
        const std::string* stream = nullptr;
        host->OnhtStreamRequest(Sender, href, stream);
        if (stream) text = *stream;
      } else {
        std::string fileName = host ? host->ExpandDocumentPath(href) : href;
        if (!ReadFileBytes(fileName, text)) text.clear();
        basePath = ExtractFilePath(fileName);
      }
      if (!text.empty()) ParseLinkedStyleSheet(Styles(), text, basePath);
    } catch (...) {
      // A sheet that cannot be fetched or read is left out.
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
    CurrentSection.reset();
  }
  CurrentSection.reset();
  // The entries refer to style sets that the attribute list owns.
  ElementStack.Clear();
  CurrentAttributes.reset();
  CurrentLink.reset();
  InLink = false;
  SoundEvent = nullptr;
  MetaEvent = nullptr;
  AnchorHook = nullptr;
  NoMarkupMode = false;
  InPre = false;
  NoBreakActive = false;
  SetScannerSource(SourceKind, nullptr, nullptr);
}

void StartParse(TSectionList* root, int sourceKind, TIncludeType includeEvent, TSoundType soundEvent,
                TMetaType metaEvent) {
  SourceKind = sourceKind;
  ResetParser(root, std::move(includeEvent));
  SoundEvent = std::move(soundEvent);
  MetaEvent = std::move(metaEvent);
}

// Runs the HTML parse over the source; a failure inside it ends it quietly.
void RunHtmlParse(const std::string& source) {
  SetScannerSource(SourceKind, source.data(), source.data() + source.size());
  try {
    NextChar();
    NextToken();
    ParseBody(SymbolSet());
  } catch (...) {
    // What was built stays in the document.
  }
  FinishParse();
}

void ParseHtmlSource(TSectionList* root, int sourceKind, const std::string& source, TIncludeType includeEvent,
                     TSoundType soundEvent, TMetaType metaEvent) {
  StartParse(root, sourceKind, std::move(includeEvent), std::move(soundEvent), std::move(metaEvent));
  RunHtmlParse(source);
}

// Every line becomes one preformatted section.
void RunTextParse(const std::string& source, bool passErrors) {
  SetScannerSource(SourceKind, source.data(), source.data() + source.size());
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

void ParseHtmlFile(TSectionList* root, const std::string& fileName, TIncludeType includeEvent,
                   TSoundType soundEvent, TMetaType metaEvent) {
  StartParse(root, SourceFile, std::move(includeEvent), std::move(soundEvent), std::move(metaEvent));
  std::string source;
  try {
    source = ReadSourceFile(fileName);
  } catch (...) {
    FinishParse();
    throw;
  }
  RunHtmlParse(source);
}

void ParseHtmlBuffer(TSectionList* root, const char* buffer, int bufferLength, TIncludeType includeEvent,
                     TSoundType soundEvent, TMetaType metaEvent) {
  std::string source;
  if (buffer && bufferLength > 0) source.assign(buffer, static_cast<size_t>(bufferLength));
  ParseHtmlSource(root, SourceBuffer, source, std::move(includeEvent), std::move(soundEvent), std::move(metaEvent));
}

void ParseHtmlStrings(TSectionList* root, const TStringList& strings, TIncludeType includeEvent,
                      TSoundType soundEvent, TMetaType metaEvent) {
  ParseHtmlSource(root, SourceStrings, strings.Text(), std::move(includeEvent), std::move(soundEvent),
                  std::move(metaEvent));
}

void ParseHtmlStream(TSectionList* root, const std::string& stream, TIncludeType includeEvent,
                     TSoundType soundEvent, TMetaType metaEvent) {
  std::string source = stream;
  ParseHtmlSource(root, SourceStream, source, std::move(includeEvent), std::move(soundEvent), std::move(metaEvent));
}

void ParseTextFile(TSectionList* root, const std::string& fileName) {
  StartParse(root, SourceFile, nullptr, nullptr, nullptr);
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
  StartParse(root, SourceStrings, nullptr, nullptr, nullptr);
  RunTextParse(strings.Text(), true);
}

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

void ResetParser(TSectionList* root, TIncludeType includeEvent) {
  CurrentCell = DocumentRoot = root;
  Sender = root->Viewer;
  ResetScanner(std::move(includeEvent), Sender);
  InstallStyleAttributeReader();
  InPre = false;

  ElementStack.Clear();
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

  // ResetScanner made a fresh attribute list and cleared the scanner's modes.
  ListLevel = 0;
  TableNestingDepth = 0;
  BlockNestingDepth = 0;
  AnchorHook = [](const std::string& name, int32_t sourcePos) {
    if (DocumentRoot && DocumentRoot->IDNameList) DocumentRoot->IDNameList->AddAnchor(name, sourcePos);
  };
}

// ---------------------------------------------------------------------------------------------
// Property stack

bool PushElementProps(const std::string& tag, const std::string& cls, const std::string& id,
                      const std::string& pseudo, TProperties* styleAttrProps) {
  TProperties& parent = TopProps();
  auto* props = new TProperties();
  ElementStack.Add(props);
  props->CopyInheritedProps(parent);
  CascadeStyles(*props, Styles(), tag, cls, id, pseudo, styleAttrProps);
  return true;
}

void PopProps() {
  int top = ElementStack.PropStackTopIndex();
  if (top > 0) ElementStack.RemoveProps(top);
}

void PopPropsTo(const std::string& tag) {
  int found = -1;
  for (int i = ElementStack.PropStackTopIndex(); i >= 1; --i) {
    if (ElementStack.PropsAt(i)->Tag == tag) {
      found = i;
      break;
    }
  }
  if (found < 0) return;
  ElementStack.RemoveProps(found);
  // Every entry that was above it takes its inherited values again, from the lowest up, also when
  // the removed entry was the first one above the defaults.
  for (int i = found; i <= ElementStack.PropStackTopIndex(); ++i)
    ElementStack.PropsAt(i)->ReinheritProps(*ElementStack.PropsAt(i - 1), Styles(), i);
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
          ParseList(symbol, terminators);
          if (!terminators.Contains(CurrentSymbol)) NextToken();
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
        default:  // /FORM, the head's tags, table tags out of place, frames, unknown tags, characters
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


void ParseAnchor() {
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

// Ends the open section, so that what follows starts on a new line: what rules and page breaks
// do until their sections are built.
void BreakSection() {
  AddOpenSection();
  NextToken();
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
      PushTag(TagNameOfSymbol(symbol));
      TopProps().TakeTextBackground();
      Restyle();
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
      PopPropsTo(TagNameOfEndSymbol(symbol));
      Restyle();
      NextToken();
      break;
    case SubSy:
    case SupSy:
    case BigSy:
    case SmallSy:
      EnsureSection();
      if (symbol == SubSy) SubSupState = 1;
      if (symbol == SupSy) SubSupState = 2;
      PushTag(TagNameOfSymbol(symbol));
      TopProps().TakeTextBackground();
      Restyle();
      NextToken();
      break;
    case SubEndSy:
    case SupEndSy:
    case BigEndSy:
    case SmallEndSy:
      if (symbol == SubEndSy || symbol == SupEndSy) SubSupState = 0;
      PopPropsTo(TagNameOfEndSymbol(symbol));
      Restyle();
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
      PushTag("img");
      CurrentSection->AddImage(CurrentAttributes.get(), CurrentCell, TagStartPos);
      PopPropsTo("img");
      NextToken();
      break;
    case PanelSy:
      EnsureSection();
      PushTag("panel");
      CurrentSection->AddPanel(DocumentRoot, CurrentAttributes.get(), CurrentCell, TagStartPos);
      PopPropsTo("panel");
      NextToken();
      break;
    case HSy:
      ParseHeading();
      break;
    case HrSy:
    case PageSy:
      BreakSection();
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
      ParseScript(DocumentRoot->OnScript);
      NextToken();
      break;
    default:  // form controls until forms are built, /TEXTAREA, /H, anything else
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

void ParseMap() {
  // The map's areas are collected until /MAP; a map interrupted by three tokens that belong to no
  // map is dropped. The areas themselves come with client-side image maps.
  auto map = std::make_unique<TMapItem>();
  map->MapKey = AnsiUpperCase(AttributeText(NameSy));
  NextToken();
  int foreign = 0;
  while (CurrentSymbol != MapEndSy && CurrentSymbol != EofSy && foreign < 3) {
    if (CurrentSymbol != AreaSy && CurrentSymbol != TextSy) ++foreign;
    NextToken();
  }
  if (CurrentSymbol == MapEndSy) DocumentRoot->MapList.Add(map.release());
  NextToken();
}

void ParseScript(const TScriptEvent& scriptEvent) {
  std::string text;
  if (!scriptEvent) {
    HtmlSymbol symbol;
    do symbol = ScriptToken(text);
    while (symbol != ScriptEndSy && symbol != EofSy);
    CurrentSymbol = symbol;
    return;
  }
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
  scriptEvent(Sender, name, language, std::move(script));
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
  TProperties* style = CurrentAttributes->StyleAttributeProps();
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
  PushElementProps("p", cls, id, std::string(), style);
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
      ParseList(symbol, terminators);
      NextToken();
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
    default:  // FORM until forms are built: its content joins the enclosing block
      NextToken();
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Lists, tables and preformatted text: what the parse needs to step over them.

void ParseList(HtmlSymbol listSymbol, const SymbolSet& terminators) {
  // A list deeper than the nesting allows leaves its opening tag current for the caller to skip.
  if (NestingFull()) return;
  NestingLevel nesting;
  AddOpenSection();
  PushTag(TagNameOfSymbol(listSymbol));
  TCellBasic* outer = CurrentCell;
  OpenBlock();
  NextToken();
  HtmlSymbol end = EndSymbolOf(listSymbol);
  ParseBody(terminators + end);
  AddOpenSection();
  CurrentCell->ZeroLastBottomMargin();
  PopPropsTo(TagNameOfSymbol(listSymbol));
  CurrentCell = outer;
}

void ParseListItem(HtmlSymbol, HtmlSymbol, int, char, bool, const SymbolSet&) {
  // The item's text starts on a new line.
  BreakSection();
}

void ParsePre() { BreakSection(); }
