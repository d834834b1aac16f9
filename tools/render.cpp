// The headless renderer: loads a file through the viewer's own loading road on Qt's offscreen platform,
// paints the whole document into a PNG in screen-height bands and, with --dump, prints the section tree.
//
//   vandrel-render FILE --width W [--height H] --out PAGE.png [--dump]
//
// (a name ending in ".bmp" gives a bitmap file instead). FILE is shown as the viewer shows it: ".txt" as plain text, a picture file as a picture page, any
// other file as HTML. The document is laid out at W pixels and painted one window of H pixels
// (default 600) at a time, with the form controls that each paint placed drawn in their places.
// A frame-set document is loaded into a frame viewer of W x H instead, and the picture is that
// window with every frame's page and the borders; its dump is the frame tree, one line per set
// and frame, indented two blanks per level:
//   frameset [title="TITLE" ]rows=100,50%,1* left=X top=Y width=W height=H
//   frame name="NAME" src="SOURCE" left=X top=Y width=W height=H
// (cols= for a set of columns; positions are in the window). Otherwise the dump starts with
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
#include <fstream>
#include <memory>
#include <string>

#include "controls/DocViewer.h"
#include "controls/FrameSetViewer.h"
#include "engine/FormControls.h"
#include "engine/FrameSetReader.h"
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
constexpr int DefaultHeight = 600;  // the height of the viewer window, one screen
constexpr int MaxHeight = 20000;
constexpr int MaxWidth = 20000;   // a page wider than this is refused

int Usage() {
  std::fprintf(stderr, "usage: vandrel-render FILE --width W [--height H] --out PAGE.png [--dump]\n");
  return 2;
}

// ROWS or COLS entries written back: pixels, "N*" weights and "N%" percentages.
std::string DimensionsText(const TSubFrameSet& set) {
  std::string text;
  for (int i = 1; i <= set.NumDims; ++i) {
    int d = set.Dims[static_cast<size_t>(i)];
    if (i > 1) text += ',';
    if (d >= 0)
      text += std::to_string(d);
    else if (d > -100)
      text += std::to_string(-d) + "*";
    else
      text += std::to_string(-d - 100) + "%";
  }
  return text;
}

std::string Placement(const TWinControl& control) {
  int x = 0, y = 0;
  for (const TWinControl* c = &control; c && !dynamic_cast<const TFrameSetViewer*>(c); c = c->Parent()) {
    x += c->Left();
    y += c->Top();
  }
  return " left=" + std::to_string(x) + " top=" + std::to_string(y) + " width=" + std::to_string(control.Width()) +
         " height=" + std::to_string(control.Height());
}

void DumpFrameSet(const TSubFrameSet& set, int depth, const std::string& title) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  std::string line = indent + "frameset ";
  if (!title.empty()) line += "title=\"" + DumpQuoted(title) + "\" ";
  line += (set.Rows ? "rows=" : "cols=") + DimensionsText(set) + Placement(set);
  std::printf("%s\n", line.c_str());
  for (const auto& child : set.Children) {
    if (auto* nested = dynamic_cast<const TSubFrameSet*>(child.get())) {
      DumpFrameSet(*nested, depth + 1, std::string());
    } else if (auto* frame = dynamic_cast<const TfvFrame*>(child.get())) {
      std::printf("%s  frame name=\"%s\" src=\"%s\"%s\n", indent.c_str(), DumpQuoted(frame->FrameName).c_str(),
                  DumpQuoted(frame->Source).c_str(), Placement(*frame).c_str());
      if (frame->NestedSet) DumpFrameSet(*frame->NestedSet, depth + 2, std::string());
    }
  }
}

// Writes the page as PNG, or as a bitmap file when the name ends in ".bmp".
bool SavePage(const TBitmap& page, const std::string& out) {
  if (out.size() < 4 || AnsiUpperCase(out.substr(out.size() - 4)) != ".BMP") return page.SaveToPNG(out);
  std::ofstream file(out, std::ios::binary);
  const std::string bytes = page.SaveToStream();
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// A frame-set document shown in a frame viewer of width x height: the picture is the window.
int RenderFrameSet(const std::string& name, int width, int height, const std::string& out, bool dump) {
  TFrameSetViewer viewer;
  viewer.SetBounds(0, 0, width, height);
  try {
    viewer.OpenFile(name);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", BytesToUtf8(e.what(), ANSI_CHARSET).c_str());
    return 1;
  }
  TBitmap page(width, height);
  viewer.PaintTo(page, 0, 0);
  if (!SavePage(page, out)) {
    std::fprintf(stderr, "vandrel-render: cannot write %s\n", out.c_str());
    return 1;
  }
  if (dump) {
    DumpFrameSet(*viewer.CurFrameSet(), 0, viewer.CurFrameSet()->Title);
    std::fflush(stdout);
  }
  return 0;
}

// Draws every native form control that the latest paint of the band placed, as it shows on
// screen, into the page at its place in the band (bandTop: the band's Y in the page).
void RenderPlacedControls(TDocViewer& viewer, TBitmap& page, int bandTop) {
  const TRect band = viewer.PaintPanel()->ClientRect();
  for (TFormControlObj* control : viewer.FormControls()) {
    TWinControl* native = control->NativeControl.get();
    if (!control->ShowIt || !native || !native->Visible()) continue;
    const TRect bounds = native->BoundsRect();
    TRect visible;
    if (!IntersectRect(visible, bounds, band)) continue;
    native->PaintRectTo(page,
                        Rect(visible.Left - bounds.Left, visible.Top - bounds.Top, visible.Right - bounds.Left,
                             visible.Bottom - bounds.Top),
                        visible.Left, bandTop + visible.Top);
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
  int height = DefaultHeight;
  bool dump = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--width" && i + 1 < argc) {
      if (!TryStrToInt(argv[++i], width) || width < 1 || width > MaxWidth) {
        std::fprintf(stderr, "vandrel-render: the width must be a number from 1 to %d\n", MaxWidth);
        return 2;
      }
    } else if (arg == "--height" && i + 1 < argc) {
      if (!TryStrToInt(argv[++i], height) || height < 1 || height > MaxHeight) {
        std::fprintf(stderr, "vandrel-render: the height must be a number from 1 to %d\n", MaxHeight);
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
    viewer.SetBounds(0, 0, width + 1, height);

    // Names on the file system are handed over in the viewer's own character set.
    std::string name = Utf8ToBytes(file, ANSI_CHARSET);
    // A name that the character set cannot spell would reach the file system with "?" in place of
    // its letters, and could name another file: it is refused.
    if (BytesToUtf8(name, ANSI_CHARSET) != file) {
      std::fprintf(stderr, "vandrel-render: the file name \"%s\" has characters outside cp1252\n", file.c_str());
      return 1;
    }
    std::string ext = AnsiUpperCase(ExtractFileExt(name));
    bool frameSet = false;
    try {
      frameSet = ext != ".TXT" && !IsPictureName(name) &&
                 IsFrameSetDocument(SourceFile, name, nullptr, nullptr, nullptr, 0);
    } catch (const std::exception&) {
      // The viewer's own load below reports a file it cannot read.
    }
    if (frameSet) return RenderFrameSet(name, width, height, out, dump);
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
      // The band without the windows on it, then the form controls that its paint placed.
      viewer.PaintPanel()->PaintTo(page, 0, viewer.VPosition(), false);
      RenderPlacedControls(viewer, page, viewer.VPosition());
      y += viewer.PaintPanel()->Height();
    } while (y < pageHeight && viewer.PaintPanel()->Height() > 0);
    if (!SavePage(page, out)) {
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
