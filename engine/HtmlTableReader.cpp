// The parser's table routine: a TABLE element into a table block holding the table, its rows of
// cells and its caption, each cell's content parsed by ParseBody; implied rows, missing end tags
// and up to MaxTableNesting nested tables.
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/HtmlTables.h"
#include "engine/StyleBase.h"
#include "platform/SysUtils.h"

namespace {

// Tables nest this deep; an opening tag beyond it is skipped, so that its cells join the table
// around it.
constexpr int MaxTableNesting = 10;
// Characters of VALIGN that are looked at.
constexpr size_t VAlignChars = 9;

TProperties& TopProps() { return *ElementStack.TopProps(); }

bool HasAttribute(HtmlSymbol symbol) {
  TAttribute* attribute = nullptr;
  return CurrentAttributes->FindAttribute(symbol, attribute);
}

// Pops the property stack down to the given top index.
void PopAbove(int index) {
  while (ElementStack.PropStackTopIndex() > index) PopProps();
}

const SymbolSet& CellContent() {
  static const SymbolSet set{TableEndSy, TdSy, TdEndSy, TrSy, TrEndSy, ThSy, ThEndSy, CaptionSy, CaptionEndSy};
  return set;
}

// One table being read. The cell and row under construction are owned here until they join their
// row and table; whatever happens, they end up in the table (the document's lists may already
// refer to what their sections hold).
class TableReader {
 public:
  void Read();

 private:
  void StartCell(HtmlSymbol symbol);
  void StartRow();
  void EndRow();
  // Closes the cell, adds the open row to the table and pops the row's entries.
  void FinishRow();
  void ReadCaption();
  void ReadTextBetweenTags();
  // Hands the open section to the current cell and a finished cell to its row.
  void CloseCell();
  // What is still under construction joins the table.
  void AttachPending();

  TCellBasic* FOuterCell = nullptr;
  ThtmlTable* FTable = nullptr;
  std::unique_ptr<TTableBlock> FBlock;
  std::unique_ptr<TCellList> FRow;
  int FRowBaseIndex = 0;
  uint8_t FRowVAlign = AlignMiddle;
  std::unique_ptr<TCellObj> FCell;
};

void TableReader::StartCell(HtmlSymbol symbol) {
  if (InLink) EndLink();
  ListLevel = 0;
  if (!FRow) {
    FRowVAlign = AlignMiddle;
    FRowBaseIndex = ElementStack.PropStackTopIndex();
    PushElementProps("tr", std::string(), std::string(), std::string(), nullptr);
    FRow = std::make_unique<TCellList>(nullptr, &TopProps());
  } else {
    CloseCell();
    PopAbove(FRowBaseIndex + 1);
  }
  const bool header = symbol == ThSy;
  PushTag(header ? "th" : "td");
  ApplyAlignAttribute();
  const PropValue& align = TopProps().Props[PropertyIndex::TextAlign];
  if (align.IsText() && align.Text() == "none")
    TopProps().SetPropFromAttribute(PropValue(header ? "center" : "left"), PropertyIndex::TextAlign);
  FCell = std::make_unique<TCellObj>(DocumentRoot, CellVAlign(FRowVAlign), CurrentAttributes.get(), &TopProps(),
                                     FTable->CellPadding);
  CurrentCell = FCell->ContentCell.get();
  NoBreakActive = HasAttribute(NowrapSy) && !(FCell->WidthAttr > 0 && !FCell->WidthIsPercent);
  SkipBlanks();
  NextToken();
  ParseBody(CellContent());
}

void TableReader::FinishRow() {
  if (!FRow) return;
  CloseCell();
  FTable->Rows.Add(FRow.get());
  FRow.release();
  PopAbove(FRowBaseIndex);
}

void TableReader::StartRow() {
  if (InLink) EndLink();
  FinishRow();
  FRowBaseIndex = ElementStack.PropStackTopIndex();
  PushTag("tr");
  ApplyAlignAttribute();
  FRow = std::make_unique<TCellList>(CurrentAttributes.get(), &TopProps());
  FRowVAlign = CellVAlign(AlignMiddle);
  NextToken();
}

void TableReader::EndRow() {
  if (InLink) EndLink();
  FinishRow();
  NextToken();
}

void TableReader::ReadCaption() {
  if (InLink) EndLink();
  NoBreakActive = false;
  CloseCell();
  TAttribute* align = nullptr;
  if (CurrentAttributes->FindAttribute(AlignSy, align)) FTable->TopCaption = AnsiLowerCase(align->Text) != "bottom";
  CurrentCell = FTable->Caption().ContentCell.get();
  PushTag("caption");
  NextToken();
  ParseBody(CellContent());
  AddOpenSection();
  PopPropsTo("caption");
  CurrentCell = nullptr;
  if (CurrentSymbol == CaptionEndSy) NextToken();
}

void TableReader::ReadTextBetweenTags() {
  // Text between the table's tags is shown before the table, in the enclosing text.
  TCellBasic* previous = CurrentCell;
  CurrentCell = FOuterCell;
  ParseBody(CellContent());
  AddOpenSection();
  CurrentCell = previous;
}

void TableReader::CloseCell() {
  if (CurrentCell == nullptr) return;
  AddOpenSection();
  if (FCell && CurrentCell == FCell->ContentCell.get()) {
    CurrentCell->ZeroLastBottomMargin();
    if (FRow) {
      FRow->Add(FCell.get());
      FCell.release();
    }
  }
  CurrentCell = nullptr;
}

void TableReader::AttachPending() {
  if (FCell && FRow) {
    FRow->Add(FCell.get());
    FCell.release();
  }
  if (FRow) {
    FTable->Rows.Add(FRow.get());
    FRow.release();
  }
  // A cell that found no row (none can, but nothing of the document may be freed behind its lists)
  // stays with the table block as long as the document.
  if (FCell) {
    auto row = std::make_unique<TCellList>(nullptr, nullptr);
    row->Add(FCell.release());
    FTable->Rows.Add(row.release());
  }
}

void TableReader::Read() {
  if (InLink) EndLink();
  AddOpenSection();
  FOuterCell = CurrentCell;
  const bool savedNoBreak = NoBreakActive;
  const int savedListLevel = ListLevel;
  CurrentCell = nullptr;

  const PropValue& inherited = TopProps().Props[PropertyIndex::TextAlign];
  const std::string align = inherited.IsText() ? inherited.Text() : std::string();
  const uint8_t inheritedJustify = align == "center" ? 2 : align == "right" ? 3 : 0;

  PushTag("table");
  auto table = std::make_unique<ThtmlTable>(DocumentRoot, CurrentAttributes.get());
  FTable = table.get();
  FBlock = std::make_unique<TTableBlock>(DocumentRoot, TopProps(), FOuterCell, CurrentAttributes.get(),
                                         TableNestingDepth);
  if (FBlock->Justify != 2 && FBlock->FloatKind != AlignLeft && FBlock->FloatKind != AlignRight)
    FBlock->Justify = inheritedJustify;
  FBlock->ContentCell->AddSection(std::move(table));

  // However the table ends, it joins the enclosing cell with what it holds, and the state of the
  // text around it comes back.
  struct Finish {
    TableReader& Reader;
    bool SavedNoBreak;
    int SavedListLevel;
    ~Finish() {
      try {
        // After a failure the open section still belongs where it was being filled.
        if (CurrentCell != nullptr) AddOpenSection();
        Reader.AttachPending();
        PopPropsTo("table");
      } catch (...) {
        // The table still joins the document below.
      }
      CurrentCell = Reader.FOuterCell;
      try {
        CurrentCell->AddSection(std::move(Reader.FBlock));
      } catch (...) {
      }
      NoBreakActive = SavedNoBreak;
      ListLevel = SavedListLevel;
    }
  } finish{*this, savedNoBreak, savedListLevel};

  FRowVAlign = AlignMiddle;
  FRowBaseIndex = ElementStack.PropStackTopIndex();
  NextToken();
  while (CurrentSymbol != TableEndSy && CurrentSymbol != EofSy) {
    switch (CurrentSymbol) {
      case TdSy:
      case ThSy:
        StartCell(CurrentSymbol);
        break;
      case TdEndSy:
      case ThEndSy:
        CloseCell();
        NextToken();
        break;
      case TrSy:
        StartRow();
        break;
      case TrEndSy:
        EndRow();
        break;
      case CaptionSy:
        ReadCaption();
        break;
      case TextSy:
        ReadTextBetweenTags();
        break;
      default:  // a TABLE or a font tag directly between table tags, anything else
        NextToken();
        break;
    }
  }
  if (InLink) EndLink();
  CloseCell();
  FinishRow();
}

}  // namespace

uint8_t CellVAlign(uint8_t defaultAlign) {
  TAttribute* valign = nullptr;
  if (!CurrentAttributes->FindAttribute(ValignSy, valign)) return defaultAlign;
  const std::string text = AnsiLowerCase(valign->Text.substr(0, VAlignChars));
  if (text == "top" || text == "baseline") return AlignTop;
  if (text == "middle") return AlignMiddle;
  if (text == "bottom") return AlignBottom;
  return defaultAlign;
}

void ParseTable() {
  if (TableNestingDepth >= MaxTableNesting) {
    NextToken();
    return;
  }
  ++TableNestingDepth;
  struct Depth {
    ~Depth() { --TableNestingDepth; }
  } depth;
  {
    TableReader reader;
    reader.Read();
  }
  NextToken();
}
