// The headless renderer: loads a file through the viewer's own loading road on Qt's offscreen platform,
// paints the whole document into a PNG in screen-height bands and, with --dump, prints the section tree.
//
//   vandrel-render FILE --width W --out PAGE.png [--dump]
//
// FILE is shown as the viewer shows it: ".txt" as plain text, a picture file as a picture page, any
// other file as HTML. The document is laid out at W pixels. The dump starts with
//   document title="TITLE" height=H width=W
// (the document's height and the width it was laid out at), then one line per section, indented
// two blanks per level of nesting:
//   KIND top=T height=H pos=START-END[ text="the first 40 characters"]
// KIND is the section's class name; text is given for text sections. Under a table come its caption
// and its rows, and under each row its cells (placeholders of spans left out), each cell with the
// sections it holds:
//   TCaption top=T height=H text="..."
//   TCellList row=R top=T height=H
//   TCellObj col=C top=T height=H[ text="its first text"]
// A row's and a cell's top is the row's, the height a cell's is that of the rows it spans.
#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "controls/DocViewer.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlSections.h"
#include "engine/HtmlTables.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Charset.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

// The most pixels a page picture may hold (200 MB of RGB32).
constexpr int MaxPagePixels = 50'000'000;
constexpr int BandHeight = 600;   // the height of the viewer window, one screen
constexpr int MaxWidth = 20000;   // a page wider than this is refused
constexpr size_t DumpTextChars = 40;

int Usage() {
  std::fprintf(stderr, "usage: vandrel-render FILE --width W --out PAGE.png [--dump]\n");
  return 2;
}

std::string ClassName(const TSectionBase& section) {
  const char* mangled = typeid(section).name();
  int status = 0;
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  std::free(plain);
  return name;
}

// The text as one dump line can hold it: quotes, backslashes and control characters escaped, and
// the document's bytes (cp1252, as the file name is taken) written as UTF-8 for the terminal.
std::string Quoted(const std::string& text) {
  std::string out;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return BytesToUtf8(out, ANSI_CHARSET);
}

// The sections nested in a section, in document order; nullptr for a section without any.
const TCellBasic* ChildrenOf(const TSectionBase& section) {
  if (auto* block = dynamic_cast<const TBlock*>(&section)) return block->ContentCell.get();
  return nullptr;
}

void DumpCell(const TCellBasic& cell, int depth);

// The first text of a cell, looked for through its blocks.
const TSection* FirstText(const TCellBasic& cell) {
  for (const TSectionBase* section : cell) {
    if (auto* text = dynamic_cast<const TSection*>(section); text != nullptr && !text->Text.empty()) return text;
    if (const TCellBasic* children = ChildrenOf(*section))
      if (const TSection* text = FirstText(*children)) return text;
    if (auto* table = dynamic_cast<const ThtmlTable*>(section))
      for (const TCellList* row : table->Rows)
        for (const TCellObj* cell : *row)
          if (cell != nullptr)
            if (const TSection* text = FirstText(*cell->ContentCell)) return text;
  }
  return nullptr;
}

std::string Indent(int depth) { return std::string(static_cast<size_t>(depth) * 2, ' '); }

std::string TextPart(const TCellBasic& cell) {
  const TSection* text = FirstText(cell);
  return text != nullptr ? " text=\"" + Quoted(text->Text.substr(0, DumpTextChars)) + "\"" : std::string();
}

void DumpCaption(const ThtmlTable& table, int depth) {
  const TCell& caption = *table.CaptionCell->ContentCell;
  if (caption.Count() == 0) return;
  std::printf("%sTCaption top=%d height=%d%s\n", Indent(depth).c_str(), caption.YValue, table.CaptionHeight,
              TextPart(caption).c_str());
  DumpCell(caption, depth + 1);
}

// The caption and the rows of a table with their cells.
void DumpTable(const ThtmlTable& table, int depth) {
  if (table.Dropped()) return;
  if (table.TopCaption) DumpCaption(table, depth);
  long long y = 0LL + table.StartY + (table.TopCaption ? table.CaptionHeight : 0);
  for (int r = 0; r < table.Rows.Count(); ++r) {
    const TCellList& row = *table.Rows.Items(r);
    std::printf("%sTCellList row=%d top=%lld height=%d\n", Indent(depth).c_str(), r, y, row.RowHeight);
    for (int c = 0; c < row.Count(); ++c) {
      const TCellObj* cell = row.Items(c);
      if (cell == nullptr || cell->ColSpan == 0) continue;
      std::printf("%sTCellObj col=%d top=%lld height=%d%s\n", Indent(depth + 1).c_str(), c, y, cell->SpanHeight,
                  TextPart(*cell->ContentCell).c_str());
      DumpCell(*cell->ContentCell, depth + 2);
    }
    y += row.RowHeight;
  }
  if (!table.TopCaption) DumpCaption(table, depth);
}

void DumpCell(const TCellBasic& cell, int depth) {
  for (TSectionBase* section : cell) {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += ClassName(*section);
    line += " top=" + std::to_string(section->StartY) + " height=" + std::to_string(section->SectionHeight) +
            " pos=" + std::to_string(section->StartCurs) + "-" + std::to_string(section->StartCurs + section->Len);
    if (auto* text = dynamic_cast<const TSection*>(section))
      line += " text=\"" + Quoted(text->Text.substr(0, DumpTextChars)) + "\"";
    std::printf("%s\n", line.c_str());
    if (const TCellBasic* children = ChildrenOf(*section)) DumpCell(*children, depth + 1);
    if (auto* table = dynamic_cast<const ThtmlTable*>(section)) DumpTable(*table, depth + 1);
  }
}

bool IsPictureName(const std::string& name) {
  std::string ext = AnsiUpperCase(ExtractFileExt(name));
  return ext == ".BMP" || ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG";
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, out;
  int width = 0;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--width" && i + 1 < argc) {
      if (!TryStrToInt(argv[++i], width) || width < 1 || width > MaxWidth) {
        std::fprintf(stderr, "vandrel-render: the width must be a number from 1 to %d\n", MaxWidth);
        return 2;
      }
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--dump") {
      dump = true;
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty() || out.empty() || width == 0) return Usage();

  try {
    EnsureWidgetApplication();
    TDocViewer viewer;
    // No border and no scroll bars: the document is laid out at exactly the width asked for (the
    // viewer keeps one pixel for a missing border) and the paint panel is the whole window.
    viewer.SetBorderStyle(htNone);
    viewer.SetScrollBars(ssNone);
    viewer.SetBounds(0, 0, width + 1, BandHeight);

    // Names on the file system are handed over in the viewer's own character set.
    std::string name = Utf8ToBytes(file, ANSI_CHARSET);
    // A name that the character set cannot spell would reach the file system with "?" in place of
    // its letters, and could name another file: it is refused.
    if (BytesToUtf8(name, ANSI_CHARSET) != file) {
      std::fprintf(stderr, "vandrel-render: the file name \"%s\" has characters outside cp1252\n", file.c_str());
      return 1;
    }
    std::string ext = AnsiUpperCase(ExtractFileExt(name));
    try {
      if (ext == ".TXT")
        viewer.OpenTextFile(name);
      else if (IsPictureName(name))
        viewer.OpenImageFile(name);
      else
        viewer.OpenFile(name);
    } catch (const std::exception& e) {
      // The viewer's messages hold the name in its character set; the terminal reads UTF-8.
      std::fprintf(stderr, "%s\n", BytesToUtf8(e.what(), ANSI_CHARSET).c_str());
      return 1;
    }

    // The whole document, one screen at a time, each band painted at its scroll offset as the
    // viewer paints its window.
    // A picture of an enormous document is cut at MaxPagePixels, with a word on standard error.
    const int docHeight = viewer.DocHeight();
    const int pageHeight = std::clamp(docHeight, 1, std::max(1, MaxPagePixels / width));
    if (pageHeight < docHeight)
      std::fprintf(stderr, "vandrel-render: the document is %d pixels high; the picture shows the first %d\n",
                   docHeight, pageHeight);
    TBitmap page(width, pageHeight);
    int y = 0;
    do {
      viewer.ScrollToY(y);
      viewer.PaintPanel()->PaintTo(page, 0, viewer.VPosition());
      y += viewer.PaintPanel()->Height();
    } while (y < pageHeight && viewer.PaintPanel()->Height() > 0);
    if (!page.SaveToPNG(out)) {
      std::fprintf(stderr, "vandrel-render: cannot write %s\n", out.c_str());
      return 1;
    }

    if (dump) {
      std::printf("document title=\"%s\" height=%d width=%d\n", Quoted(viewer.DocumentTitle()).c_str(), docHeight,
                  width);
      DumpCell(*viewer.SectionList(), 0);
      // Out before anything at exit (a sanitizer's report) can end the process unflushed.
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vandrel-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
