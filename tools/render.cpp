// The headless renderer: loads a file through the viewer's own loading road on Qt's offscreen platform,
// paints the whole document into a PNG in screen-height bands and, with --dump, prints the section tree.
//
//   vandrel-render FILE --width W --out PAGE.png [--dump]
//
// FILE is shown as the viewer shows it: ".txt" as plain text, a picture file as a picture page, any
// other file as HTML. The document is laid out at W pixels. The dump starts with
//   document title="TITLE" height=H width=W
// (the document's height and the width it was laid out at), then one line per section, indented
// two blanks per level of nesting, as the sections dump themselves:
//   KIND top=T height=H pos=START-END[ text="the first 40 characters"]
// KIND is the name the section kind gives itself; text is given for text sections. Standard output
// carries the dump alone; messages go to standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "controls/DocViewer.h"
#include "engine/HtmlSections.h"
#include "engine/SectionList.h"
#include "platform/Charset.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

// The most pixels a page picture may hold (200 MB of RGB32), and the most rows a PNG file takes.
constexpr int MaxPagePixels = 50'000'000;
constexpr int MaxPageRows = 1'000'000;
constexpr int BandHeight = 600;   // the height of the viewer window, one screen
constexpr int MaxWidth = 20000;   // a page wider than this is refused

int Usage() {
  std::fprintf(stderr, "usage: vandrel-render FILE --width W --out PAGE.png [--dump]\n");
  return 2;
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
    // A picture of an enormous document is cut at MaxPagePixels or MaxPageRows, with a word on
    // standard error.
    const int docHeight = viewer.DocHeight();
    const int pageHeight = std::clamp(docHeight, 1, std::clamp(MaxPagePixels / width, 1, MaxPageRows));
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
      std::string tree;
      viewer.SectionList()->Dump(tree, 0);
      std::printf("document title=\"%s\" height=%d width=%d\n%s", DumpQuoted(viewer.DocumentTitle()).c_str(),
                  docHeight, width, tree.c_str());
      // Out before anything at exit (a sanitizer's report) can end the process unflushed.
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vandrel-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
