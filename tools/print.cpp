// The print tool: loads a file in a viewer without a screen and prints it through the viewer's
// print operation onto the PDF printer; with --preview it also records the pages as the preview
// does and writes each one, as the preview shows it at 100%, to PREFIX-N.png.
//
//   vandrel-print FILE --out OUT.pdf [--from N] [--to M] [--preview PREFIX]
//
// Prints "pages=N", N the number of pages written to OUT.pdf, and with --preview first
// "preview=M", the pages recorded. Exits non-zero with the reason when it cannot.
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "controls/DocViewer.h"
#include "platform/Charset.h"
#include "platform/Controls.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Printers.h"
#include "platform/SysUtils.h"
#include "print/PreviewForm.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vandrel-print FILE --out OUT.pdf [--from N] [--to M] [--preview PREFIX]\n");
  return 2;
}

int Fail(const std::string& reason) {
  std::fprintf(stderr, "vandrel-print: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, out, prefix;
  int from = 1, to = INT_MAX;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--from" || arg == "--to") && i + 1 < argc) {
      int value = 0;
      if (!TryStrToInt(argv[++i], value) || value < 1) return Fail(arg + " takes a page number from 1 on");
      (arg == "--from" ? from : to) = value;
    } else if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--preview" && i + 1 < argc) {
      prefix = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = arg;
    } else {
      return Usage();
    }
  }
  if (file.empty() || out.empty()) return Usage();
  if (from > to) return Fail("--from is after --to");

  try {
    EnsureWidgetApplication();
    std::string name = Utf8ToBytes(file, ANSI_CHARSET);
    if (BytesToUtf8(name, ANSI_CHARSET) != file) return Fail("the file name has characters outside cp1252");
    TDocViewer viewer;
    viewer.SetBounds(0, 0, 800, 600);
    viewer.OpenFile(name);

    TPrinter& printer = Printer();
    printer.SelectPrinter(PdfPrinterName);
    printer.OutputFileName = out;

    if (!prefix.empty()) {
      TMetaFilePrinter recorder;
      const int recorded = viewer.PreviewPages(recorder);
      std::printf("preview=%d\n", recorded);
      for (int i = 0; i < recorder.PageCount(); ++i) {
        // At 100% an inch of paper takes an inch of the screen.
        const int w = static_cast<int>(std::trunc(ScreenPixelsPerInch * 1.0 * recorder.PhysicalWidth() /
                                                  recorder.LogPixelsX()));
        const int h = static_cast<int>(std::trunc(ScreenPixelsPerInch * 1.0 * recorder.PhysicalHeight() /
                                                  recorder.LogPixelsY()));
        TBitmap page(w, h);
        PaintPreviewPage(page.Canvas(), w, h, recorder, i, false, false);
        const std::string png = prefix + "-" + std::to_string(i + 1) + ".png";
        if (!page.SaveToPNG(png)) return Fail("cannot write " + png);
      }
    }

    viewer.PrintPages(from, to);
    const int last = viewer.PrintPage();
    const int pages = last >= from ? std::min(last, to) - from + 1 : 0;
    std::printf("pages=%d\n", pages);
    std::fflush(stdout);
    if (pages == 0) return Fail(last == 0 ? "the document is empty" : "the document has no page " + std::to_string(from));
  } catch (const std::exception& e) {
    return Fail(BytesToUtf8(e.what(), ANSI_CHARSET));
  }
  return 0;
}
