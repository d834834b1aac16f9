// Parsing of form controls: INPUT, SELECT and TEXTAREA made by the open section and filled by the
// parser, the option list of a SELECT, and the raw text of a TEXTAREA with its own token reader.
// The FORM block itself is parsed with the other blocks.
#include <string>

#include "engine/FormControls.h"
#include "engine/HtmlReader.h"
#include "engine/StyleBase.h"
#include "engine/TextSection.h"
#include "platform/SysUtils.h"

namespace {

// The symbols that end an option list without /SELECT. The token is left for the caller: it
// belongs to the content that follows (an INPUT, a table cell, a paragraph).
const SymbolSet& OptionListStops() {
  static const SymbolSet stops{PSy,      EofSy,    TableEndSy, TdSy,       TdEndSy,    TrSy,   TrEndSy,
                               ThSy,     ThEndSy,  CaptionSy,  CaptionEndSy, InputSy, SelectEndSy};
  return stops;
}

std::string TrimControls(const std::string& text) {
  size_t start = 0, end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= ' ') ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(start, end - start);
}

// The TEXTAREA content's tokens: the end of the source, a line end, a tag-like token ("<" and the
// characters up to a blank, CR or ">", the ">" left), an entity, or up to 100 characters of text.
HtmlSymbol TextAreaToken(std::string& text) {
  constexpr size_t TextRunLimit = 100;
  text.clear();
  if (CurrentChar == EofChar) return EofSy;
  if (CurrentChar == '\r') {
    NextChar();
    return EolSy;
  }
  if (CurrentChar == '<') {
    // A TAB reads as a blank already.
    while (CurrentChar != ' ' && CurrentChar != '\r' && CurrentChar != '>' && CurrentChar != EofChar) {
      text += CurrentChar;
      NextChar();
    }
    return AnsiSameText(text, "</textarea") ? TextareaEndSy : CommandSy;
  }
  if (CurrentChar == '&') {
    NextToken();
    text = SharedToken.TokenText();
    return TextSy;
  }
  while (text.size() < TextRunLimit && CurrentChar != '\r' && CurrentChar != EofChar && CurrentChar != '&' &&
         CurrentChar != '<') {
    text += CurrentChar;
    NextChar();
  }
  return TextSy;
}

}  // namespace

void ParseSelect(TListBoxFormControlObj* control) {
  const bool savedNoBreak = NoBreakActive;
  NoBreakActive = false;
  struct RestoreNoBreak {
    bool Saved;
    ~RestoreNoBreak() { NoBreakActive = Saved; }
  } restore{savedNoBreak};

  std::string optionText, valueText;
  bool selected = false, hasValue = false, inOption = false;
  auto finishOption = [&] {
    if (!inOption) return;
    optionText = TrimControls(optionText);
    if (control) control->AddOption(optionText, hasValue ? valueText : optionText, selected);
  };
  NextToken();
  while (!OptionListStops().Contains(CurrentSymbol)) {
    switch (CurrentSymbol) {
      case TextSy:
        if (inOption) optionText += SharedToken.TokenText();
        break;
      case OptionSy:
      case OptionEndSy: {
        finishOption();
        optionText.clear();
        valueText.clear();
        selected = false;
        inOption = CurrentSymbol == OptionSy;
        hasValue = false;
        if (inOption && CurrentAttributes) {
          TAttribute* attribute;
          selected = CurrentAttributes->FindAttribute(SelectedSy, attribute);
          hasValue = CurrentAttributes->FindAttribute(ValueSy, attribute);
          if (hasValue) valueText = attribute->Text;
        }
        break;
      }
      default:
        break;  // unknown tags inside the list are ignored
    }
    NextToken();
  }
  finishOption();
  if (control) control->Reset();
}

void ParseTextArea(TTextAreaFormControlObj* control) {
  const bool wraps = !control || control->WrapKind != TTextAreaFormControlObj::WrapOff;
  std::string line, token;
  for (HtmlSymbol symbol = TextAreaToken(token); symbol != TextareaEndSy && symbol != EofSy;
       symbol = TextAreaToken(token)) {
    if (symbol != EolSy) {
      line += token;
      continue;
    }
    line += wraps ? " " : "\r\n";
    if (control) control->AddText(line);
    line.clear();
  }
  // The rest of the end tag, up to and with its ">".
  while (CurrentChar != '>' && CurrentChar != EofChar) NextChar();
  if (CurrentChar == '>') NextChar();
  if (control && !line.empty()) control->AddText(line);
  if (control) control->Reset();
}

void ParseFormControl() {
  const HtmlSymbol symbol = CurrentSymbol;
  EnsureSection();
  const std::string tag = TagNameOfSymbol(symbol);
  PushTag(tag);
  TProperties& props = *ElementStack.TopProps();
  TFormControlObj* control =
      CurrentSection->AddFormControl(symbol, DocumentRoot, CurrentAttributes.get(), CurrentCell, TagStartPos, props);
  bool stopLeft = false;
  if (symbol == SelectSy) {
    ParseSelect(dynamic_cast<TListBoxFormControlObj*>(control));
    stopLeft = CurrentSymbol != SelectEndSy;
  } else if (symbol == TextareaSy) {
    ParseTextArea(dynamic_cast<TTextAreaFormControlObj*>(control));
  }
  if (control) control->ApplyStyle(props);
  PopPropsTo(tag);
  // An option list that ended without /SELECT leaves the token that ended it to what follows.
  if (!stopLeft) NextToken();
}
