// Tests of the single-document viewer: property defaults and clamps, the load road for files, text,
// pictures, strings, buffers and streams, the busy state and its events, layout width and scroll range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlScanner.h"
#include "engine/TextSection.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"

namespace {

using viewertest::DataFile;
using viewertest::DocumentText;
using viewertest::TempFolder;

TStringList Lines(const std::string& text) {
  TStringList list;
  list.SetText(text);
  return list;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Properties

TEST(DocViewerProperties, DefaultsAsCreated) {
  TDocViewer viewer;
  EXPECT_EQ(viewer.Width(), 150);
  EXPECT_EQ(viewer.Height(), 150);
  EXPECT_TRUE(viewer.ViewImages());
  EXPECT_EQ(viewer.DefBackground(), clBtnFace);
  EXPECT_EQ(viewer.BorderStyle(), htFocused);
  EXPECT_EQ(viewer.HistoryMaxCount(), 0);
  EXPECT_EQ(viewer.DefFontName(), "Times New Roman");
  EXPECT_EQ(viewer.DefPreFontName(), "Courier New");
  EXPECT_EQ(viewer.SectionList()->PreFontName, "Courier New");
  EXPECT_EQ(viewer.DefFontSize(), 12);
  EXPECT_EQ(viewer.DefFontColor(), clBtnText);
  EXPECT_EQ(viewer.DefHotSpotColor(), 0xFF0000);
  EXPECT_EQ(viewer.DefVisitedLinkColor(), 0x800080);
  EXPECT_EQ(viewer.DefOverLinkColor(), 0xFF0000);
  EXPECT_EQ(viewer.SectionList()->LinkColor, 0xFF0000);
  EXPECT_EQ(viewer.SectionList()->VisitedColor, 0x800080);
  EXPECT_EQ(viewer.VisitedMaxCount(), 50);
  EXPECT_EQ(viewer.ImageCacheCount(), 5);
  EXPECT_FALSE(viewer.NoSelect());
  EXPECT_EQ(viewer.ScrollBars(), ssBoth);
  EXPECT_EQ(viewer.CharSet(), 1);
  EXPECT_EQ(viewer.MarginHeight, 5);
  EXPECT_EQ(viewer.MarginWidth, 10);
  EXPECT_EQ(viewer.htOptions(), htPrintTableBackground);
  EXPECT_TRUE(viewer.SectionList()->PrintTableBackground);
  EXPECT_DOUBLE_EQ(viewer.PrintMarginLeft, 2.0);
  EXPECT_DOUBLE_EQ(viewer.PrintMarginBottom, 2.0);
  EXPECT_EQ(viewer.VScrollBar()->SmallChange(), 16);
  EXPECT_EQ(viewer.HScrollBar()->SmallChange(), 15);
  EXPECT_EQ(viewer.VScrollBar()->Width(), DefaultScrollBarWidth);
  EXPECT_FALSE(viewer.VScrollBar()->Visible());
  EXPECT_FALSE(viewer.HScrollBar()->Visible());
  EXPECT_FALSE(viewer.TabStop());
  EXPECT_FALSE(viewer.Processing());
  EXPECT_EQ(viewer.ImageCache(), nullptr);  // made at the first load
}

TEST(DocViewerProperties, WritersClampAndPassOn) {
  TDocViewer viewer;
  struct Case {
    int given, fontSize, cacheCount, visitedCount;
  };
  for (const Case& c : std::vector<Case>{{3, 6, 3, 3}, {6, 6, 6, 6}, {25, 25, 20, 25}, {-1, 6, 0, 0}}) {
    viewer.SetDefFontSize(c.given);
    viewer.SetImageCacheCount(c.given);
    viewer.SetVisitedMaxCount(c.given);
    EXPECT_EQ(viewer.DefFontSize(), c.fontSize) << c.given;
    EXPECT_EQ(viewer.ImageCacheCount(), c.cacheCount) << c.given;
    EXPECT_EQ(viewer.VisitedMaxCount(), c.visitedCount) << c.given;
  }

  viewer.SetServerRoot("  /srv/site\\ ");
  EXPECT_EQ(viewer.ServerRoot(), "/srv/site");
  viewer.SetServerRoot(" /srv/site/");
  EXPECT_EQ(viewer.ServerRoot(), "/srv/site");

  viewer.SetDefHotSpotColor(clRed);
  viewer.SetDefOverLinkColor(clGreen);
  viewer.SetDefVisitedLinkColor(clNavy);
  EXPECT_EQ(viewer.SectionList()->LinkColor, clRed);
  EXPECT_EQ(viewer.SectionList()->HoverColor, clGreen);
  EXPECT_EQ(viewer.SectionList()->VisitedColor, clNavy);

  viewer.SethtOptions(htOverLinksActive | htShowDummyCaret);
  EXPECT_TRUE(viewer.SectionList()->HoverActive);
  EXPECT_TRUE(viewer.SectionList()->ShowDummyCaret);
  EXPECT_FALSE(viewer.SectionList()->PrintTableBackground);

  // The pre font name changes only when it differs other than in letter case.
  viewer.SetDefPreFontName("COURIER NEW");
  EXPECT_EQ(viewer.DefPreFontName(), "Courier New");
  viewer.SetDefPreFontName("Liberation Mono");
  EXPECT_EQ(viewer.SectionList()->PreFontName, "Liberation Mono");

  viewer.SetDefBackground(clYellow);
  EXPECT_EQ(viewer.SectionList()->Background, clYellow);
}

TEST(DocViewerProperties, ImageCacheCountReachesTheViewersOwnCache) {
  TDocViewer viewer;
  viewer.OpenFile(DataFile("other.html"));
  ASSERT_NE(viewer.ImageCache(), nullptr);
  EXPECT_EQ(viewer.ImageCache()->IdleLimit(), 5);
  viewer.SetImageCacheCount(9);
  EXPECT_EQ(viewer.ImageCache()->IdleLimit(), 9);

  // A shared cache keeps its limit 4 while the viewer's count stays at its first value 5, takes
  // any other value it is given, and outlives the viewer.
  TStringBitmapList shared;
  {
    TDocViewer framed;
    framed.ShareImageCache(&shared);
    framed.OpenFile(DataFile("other.html"));
    EXPECT_EQ(framed.ImageCache(), &shared);
    framed.SetImageCacheCount(5);
    EXPECT_EQ(shared.IdleLimit(), 4);
    framed.SetImageCacheCount(12);
    EXPECT_EQ(shared.IdleLimit(), 12);
  }
  EXPECT_EQ(shared.IdleLimit(), 12);
}

// ---------------------------------------------------------------------------------------------
// Loading files

TEST(DocViewerLoad, HtmlFileGivesTitleFileAndHeight) {
  TDocViewer viewer;
  viewer.OpenFile(DataFile("page.html"));
  EXPECT_EQ(viewer.DocumentTitle(), "Viewer page");
  EXPECT_EQ(viewer.DocumentFile(), ExpandFileName(DataFile("page.html")));
  EXPECT_EQ(viewer.DocumentKind(), 0);
  EXPECT_GT(viewer.DocHeight(), viewer.PaintPanel()->Height());
  EXPECT_NE(DocumentText(viewer).find("A page for the viewer"), std::string::npos);
  // The body colour becomes the viewer's colour, palette-relative.
  EXPECT_EQ(viewer.Color(), RGB(0xFF, 0xFF, 0xF0) | PaletteRelative);
  EXPECT_FALSE(viewer.Processing());
}

TEST(DocViewerLoad, RelayoutAtAnotherWidthChangesTheHeight) {
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 600, 200);
  viewer.OpenFile(DataFile("page.html"));
  const int wide = viewer.DocHeight();

  // Resizing lays the document out again at the new width.
  viewer.SetWidth(300);
  const int narrow = viewer.DocHeight();
  EXPECT_GT(narrow, wide);

  viewer.SetWidth(600);
  EXPECT_EQ(viewer.DocHeight(), wide);
}

namespace {

// The document laid out at each width in turn (painted at its middle before each new width when
// asked), as its tree dump shows it.
std::string DumpAfterWidths(const std::string& html, std::initializer_list<int> widths, bool paintBetween) {
  TDocViewer viewer;
  viewer.SetBorderStyle(htNone);
  viewer.SetScrollBars(ssNone);
  viewer.SetBounds(0, 0, *widths.begin(), 400);
  viewer.OpenBuffer(html.data(), static_cast<int>(html.size()));
  TBitmap screen(300, 400);
  for (int w : widths) {
    if (paintBetween) {
      viewer.ScrollToY(viewer.DocHeight() / 2);
      viewer.PaintPanel()->PaintTo(screen, 0, 0);
    }
    viewer.SetBounds(0, 0, w, 400);
  }
  std::string tree;
  viewer.SectionList()->Dump(tree, 0);
  return tree;
}

// Laid out at other widths first, the document comes out at each last width as laid out at once.
void ExpectRelayoutsGiveFreshLayouts(const std::string& html, std::initializer_list<int> lasts, int first,
                                     bool paintBetween) {
  for (int last : lasts) {
    const std::string fresh = DumpAfterWidths(html, {last}, paintBetween);
    EXPECT_EQ(DumpAfterWidths(html, {first, 230, 1200, last}, paintBetween), fresh) << last;
    EXPECT_EQ(DumpAfterWidths(html, {last, last + 1, last}, paintBetween), fresh) << last;
  }
}

}  // namespace

TEST(DocViewerLoad, RelayoutGivesWhatAFreshLayoutGives) {
  // What layouts keep from earlier passes (box edges, width ranges of blocks, cells and tables)
  // must not show: laid out at other widths first, the document comes out as laid out at once.
  const std::string html =
      "<ul style='padding-left:2em;margin:1em 5%'><li>one<ul><li>two two<li style='border:3px solid'>three</ul>"
      "<li style='padding:10%'>four</ul>"
      "<table border=1 width=80%><caption>A caption of some words</caption>"
      "<tr><td colspan=2>spanning cell text<td width=30%>narrow"
      "<tr><td>a<td>b b b b b b b b<td><table><tr><td>inner one<td>inner two</table>"
      "<tr><td width=120>pixels<td>x<td>the last cell of the table</table>"
      "<table><tr><td>plain<td>cells only<tr><td>more<td>words in a cell</table>"
      "<div style='width:50%;padding:2px 3%'>half</div><p style='margin-left:auto;width:200px'>right</p>";
  ExpectRelayoutsGiveFreshLayouts(html, {150, 420, 900}, 640, false);
}

TEST(DocViewerLoad, RelayoutOfLongGridsGivesWhatAFreshLayoutGives) {
  // Long grids keep their column ranges over passes, and cells that a taller neighbour moves down
  // take their trial layout along: laid out at other widths first, and painted between, the
  // document comes out as laid out at once.
  std::string html = "<table border=1 cellpadding=2>";
  for (int r = 0; r < 80; ++r) {
    html += "<tr><td>row " + std::to_string(r) + "<td>";
    for (int w = 0; w < r % 7 + 1; ++w) html += "several words ";
    html += r % 5 == 0 ? "<td width=25%>a quarter" : "<td valign=bottom>low";
    html += "<td>" + std::string(r % 3 == 0 ? "two<br>lines" : "one") + "</tr>";
  }
  html += "</table><table width=90% cellspacing=30>";
  for (int r = 0; r < 70; ++r)
    html += "<tr><td width=20%>a fifth<td width=200>two hundred<td>" + std::string(static_cast<size_t>(r % 4 + 1) * 12, 'x') +
            " y z</tr>";
  html += "</table>";
  ExpectRelayoutsGiveFreshLayouts(html, {160, 380, 900}, 700, true);
}

TEST(DocViewerLoad, NestedTablesLayOutAsWhenEveryCellIsLaidOutAgain) {
  // A cell of more than plain text keeps its trial layout when its final layout goes to the same
  // place; in a document with a form control every such cell is laid out again. Tables of nested
  // tables, cells of several alignments and heights, spans, floats and lists come out the same
  // either way, laid out at once and after other widths.
  std::string tables;
  for (const char* valign : {"", " valign=top", " valign=bottom", " valign=middle"}) {
    tables += std::string("<table border=1 cellpadding=3><tr><td") + valign +
              "><table border=1><tr><td><table><tr><td>one two three<td>four</table>"
              "<td rowspan=2><ul><li>item<li>another item</ul><tr><td colspan=1>below<br>two lines</table>"
              "<td>short<td" + valign + "><div style='float:left;width:40px'>float</div>text beside a float"
              "<tr><td colspan=2><table width=90%><tr><td>wide<td><table border=1><tr><td>deep cell words"
              "</table></table><td>end</table>";
  }
  auto body = [](const std::string& dump, size_t dropAtEnd) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < dump.size()) {
      const size_t end = dump.find('\n', at);
      lines.push_back(dump.substr(at, end - at));
      at = end == std::string::npos ? dump.size() : end + 1;
    }
    // The body's own line and what follows the tables differ between the two documents.
    lines.erase(lines.begin(), lines.begin() + 1);
    lines.resize(lines.size() - std::min(dropAtEnd, lines.size()));
    return lines;
  };
  const std::string control = "<p><input name=x></p>";
  for (int width : {260, 640}) {
    const auto kept = body(DumpAfterWidths(tables, {width}, false), 0);
    EXPECT_EQ(body(DumpAfterWidths(tables + control, {width}, false), 2), kept) << width;
    EXPECT_EQ(body(DumpAfterWidths(tables + control, {900, 300, width}, true), 2), kept) << width;
    EXPECT_EQ(body(DumpAfterWidths(tables, {900, 300, width}, true), 0), kept) << width;
  }
}

TEST(DocViewerLoad, LayoutWidthLeavesBorderAndScrollBar) {
  // The document is laid out at the width less 3 (border) less 16 (vertical bar) with the
  // defaults, less 1 without a border, less the border only without bars: the body's content box
  // (the width less its two 10-pixel margins) and the height come out the same.
  struct Layout {
    int ContentWidth, Height;
  };
  auto layoutAt = [](int width, THTMLBorderStyle border, TScrollStyle bars) {
    TDocViewer viewer;
    viewer.SetBorderStyle(border);
    viewer.SetScrollBars(bars);
    viewer.SetBounds(0, 0, width, 200);
    viewer.OpenFile(DataFile("page.html"));
    auto* body = dynamic_cast<TBlock*>(viewer.SectionList()->Items(0));
    return Layout{body ? body->ContentWidth() : -1, viewer.DocHeight()};
  };
  const Layout base = layoutAt(300, htNone, ssNone);
  EXPECT_EQ(base.ContentWidth, 299 - 20);
  struct Case {
    int Width;
    THTMLBorderStyle Border;
    TScrollStyle Bars;
  } cases[] = {{302, htFocused, ssNone}, {318, htSingle, ssVertical}, {316, htNone, ssBoth}};
  for (const Case& c : cases) {
    const Layout l = layoutAt(c.Width, c.Border, c.Bars);
    EXPECT_EQ(l.ContentWidth, base.ContentWidth) << c.Width;
    EXPECT_EQ(l.Height, base.Height) << c.Width;
  }
}

TEST(DocViewerLoad, MissingFileRaisesAndKeepsTheDocument) {
  TDocViewer viewer;
  viewer.OpenFile(DataFile("page.html"));
  const int height = viewer.DocHeight();
  std::vector<bool> processing;
  viewer.OnProcessing = [&](TObject*, bool on) { processing.push_back(on); };

  const std::string missing = DataFile("no-such-page.html");
  try {
    viewer.OpenFile(missing + "#anchor");
    FAIL() << "no exception";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Can't locate file: " + missing);
  }
  EXPECT_EQ(viewer.DocumentTitle(), "Viewer page");
  EXPECT_EQ(viewer.DocumentFile(), ExpandFileName(DataFile("page.html")));
  EXPECT_EQ(viewer.DocHeight(), height);
  EXPECT_FALSE(viewer.Processing());
  EXPECT_EQ(processing, (std::vector<bool>{true, false}));
  EXPECT_EQ(ScreenCursor(), crDefault);
}

// A page in a folder of its own, named with blanks, quotes, "&", "<" and an accented letter,
// opened by its cp1252 name in other letter case, from another working folder by a relative name:
// the file is found, its title's entities are decoded, and the style sheet it links by a relative
// name with ".." (in other letter case again) is read from the page's own folder.
TEST(DocViewerLoad, OddNameOtherCaseRelativeFolderAndLinkedSheet) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path / "Pages");
  std::filesystem::create_directories(folder.Path / "Styles");
  std::filesystem::create_directories(folder.Path / "elsewhere");
  folder.Write("Styles/Sheet.css", "body { background-color: #102030 }\r\n");
  folder.Write("Pages/a b 'q' \"d\" & <x> caf\xc3\xa9.html",
               "<html><head><title>Fish &amp; Chips &lt;b&gt; &eacute;t&eacute;</title>"
               "<link rel=\"stylesheet\" href=\"../styles/sheet.CSS\"></head><body><p>text</p></body></html>");
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path / "elsewhere");
  const std::string name = "../PAGES/A B 'Q' \"D\" & <X> CAF\xc9.HTML";
  TDocViewer viewer;
  EXPECT_NO_THROW(viewer.OpenFile(name));
  std::filesystem::current_path(cwd);
  EXPECT_EQ(viewer.DocumentTitle(), "Fish & Chips <b> \xe9t\xe9");
  EXPECT_EQ(viewer.DocumentFile(), (folder.Path / "PAGES/A B 'Q' \"D\" & <X> CAF\xc9.HTML").string());
  EXPECT_EQ(viewer.Color(), RGB(0x10, 0x20, 0x30) | PaletteRelative);
  EXPECT_NE(DocumentText(viewer).find("text"), std::string::npos);
}

// A name written with "\" separators opens the file, and the page's relative names are taken
// from the folder the file is in: its style sheet next to it is found.
TEST(DocViewerLoad, BackslashNameKeepsThePagesFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path / "sub");
  folder.Write("sub/sheet.css", "body { background-color: #102030 }");
  folder.Write("sub/page.html", "<link rel=stylesheet href=\"sheet.css\"><body><p>text</p></body>");
  TDocViewer viewer;
  viewer.OpenFile(folder.Path.string() + "\\sub\\page.html");
  EXPECT_EQ(viewer.DocumentFile(), (folder.Path / "sub/page.html").string());
  EXPECT_EQ(viewer.Color(), RGB(0x10, 0x20, 0x30) | PaletteRelative);
}

// A pipe or a device given as the page is refused like a missing file, instead of a load that
// waits for the pipe's writer for ever; so is a name cut short by a NUL byte.
TEST(DocViewerLoad, PipeDeviceAndNulNameAreNotLoaded) {
  TempFolder folder;
  const std::string page = folder.Write("page.html", "<title>Kept</title><p>kept</p>");
  const std::string pipe = (folder.Path / "pipe.html").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  TDocViewer viewer;
  viewer.OpenFile(page);
  for (const std::string& name : {pipe, std::string("/dev/zero"), page + std::string(1, '\0') + ".bak"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(viewer.OpenFile(name), EInOutError);
    EXPECT_EQ(viewer.DocumentTitle(), "Kept");
    EXPECT_EQ(viewer.DocumentFile(), ExpandFileName(page));
    EXPECT_FALSE(viewer.Processing());
  }
}

TEST(DocViewerLoad, EmptyNameDoesNothing) {
  TDocViewer viewer;
  int events = 0;
  viewer.OnProcessing = [&](TObject*, bool) { ++events; };
  viewer.OpenFile("");
  EXPECT_EQ(events, 0);
  EXPECT_EQ(viewer.ImageCache(), nullptr);
}

TEST(DocViewerLoad, BusyStateEventsAndLoadsDuringALoad) {
  TDocViewer viewer;
  std::vector<std::string> events;
  bool busyInMeta = false;
  viewer.OnProcessing = [&](TObject* sender, bool on) {
    EXPECT_EQ(sender, &viewer);
    EXPECT_EQ(viewer.Processing(), on);
    events.push_back(on ? "on" : "off");
  };
  viewer.OnSoundRequest = [&](TObject*, const std::string& src, int loop, bool terminate) {
    if (src.empty() && loop == 0 && terminate) events.push_back("sound-stop");
  };
  viewer.OnMeta = [&](TObject*, const std::string&, const std::string&, const std::string&) {
    events.push_back("meta");
    busyInMeta = viewer.Processing();
    // A load asked for while loading is ignored.
    viewer.OpenFile(DataFile("other.html"));
    TStringList other = Lines("<title>Nested</title>");
    viewer.OpenStrings(other);
    viewer.Relayout();
  };
  viewer.OnMetaRefresh = [&](TObject*, int, const std::string&) { events.push_back("refresh"); };
  TStringList page = Lines(
      "<html><head><title>Busy</title><meta name=\"a\" content=\"b\">"
      "<meta http-equiv=\"refresh\" content=\"3\"></head><body><p>Text</p></body></html>");
  viewer.OpenStrings(page);

  EXPECT_TRUE(busyInMeta);
  EXPECT_EQ(viewer.DocumentTitle(), "Busy");
  EXPECT_EQ(events, (std::vector<std::string>{"on", "sound-stop", "meta", "meta", "off", "refresh"}));
}

TEST(DocViewerLoad, RefreshMetaReadings) {
  struct Case {
    const char* content;
    int delay;  // 0: no refresh event
    const char* url;
  };
  const std::vector<Case> cases = {
      {"0; URL=next.htm", 1, "next.htm"},
      {"5", 5, ""},
      {"7;url=Mixed/Case.htm", 7, "Mixed/Case.htm"},
      {"x; url=a.htm", 0, ""},
      {"5 ; url=a.htm", 0, ""},  // a blank after the digits makes the delay unreadable
      {"-2; url=a.htm", 0, ""},
  };
  for (const Case& c : cases) {
    TDocViewer viewer;
    int delay = 0;
    std::string url = "unset";
    viewer.OnMetaRefresh = [&](TObject*, int d, const std::string& u) {
      delay = d;
      url = u;
    };
    TStringList page =
        Lines(std::string("<meta http-equiv=\"Refresh\" content=\"") + c.content + "\"><p>x</p>");
    viewer.OpenStrings(page);
    EXPECT_EQ(delay, c.delay) << c.content;
    if (c.delay) {
      EXPECT_EQ(url, c.url) << c.content;
    }
  }

  // Without a refresh handler nothing is remembered for later loads either.
  TDocViewer viewer;
  TStringList page = Lines("<meta http-equiv=\"refresh\" content=\"2\">");
  viewer.OpenStrings(page);
  int raised = 0;
  viewer.OnMetaRefresh = [&](TObject*, int, const std::string&) { ++raised; };
  TStringList plain = Lines("<p>x</p>");
  viewer.OpenStrings(plain);
  EXPECT_EQ(raised, 0);
}

TEST(DocViewerLoad, AnchorInTheNameAndTheSameFileAgain) {
  TDocViewer viewer;
  viewer.OpenFile(DataFile("page.html") + "#sec2");
  EXPECT_EQ(viewer.DocumentFile(), ExpandFileName(DataFile("page.html")));
  const int atAnchor = viewer.VPosition();
  EXPECT_GT(atAnchor, 0);

  // The same file spelled the same way keeps its scroll position, also with a missing anchor.
  viewer.ScrollToY(40);
  viewer.OpenFile(DataFile("page.html") + "#nowhere");
  EXPECT_EQ(viewer.VPosition(), 40);

  // A new file starts at the top when its anchor does not exist.
  viewer.OpenFile(DataFile("page.html"));
  viewer.ScrollToY(40);
  viewer.OpenFile(DataFile("other.html") + "#nowhere");
  EXPECT_EQ(viewer.VPosition(), 0);
  EXPECT_EQ(viewer.DocumentTitle(), "Other page");
}

TEST(DocViewerLoad, TextFile) {
  TDocViewer viewer;
  viewer.OpenTextFile(DataFile("plain.txt"));
  EXPECT_EQ(viewer.DocumentKind(), 1);
  EXPECT_EQ(viewer.DocumentTitle(), "");
  EXPECT_EQ(viewer.DocumentFile(), ExpandFileName(DataFile("plain.txt")));
  const std::string text = DocumentText(viewer);
  EXPECT_NE(text.find("A plain text file."), std::string::npos);
  EXPECT_NE(text.find("And a third line."), std::string::npos);
  EXPECT_GT(viewer.DocHeight(), 0);
}

TEST(DocViewerLoad, PicturePageSourceKeepsTheNameData) {
  // Whatever the name holds, the page is one image element whose source is exactly the name.
  const std::vector<std::string> names = {
      "/pics/plain.gif",       "/pics/a\"b.gif",         "/pics/x\"><b>bold</b><img src=\"y.gif",
      "/pics/&amp;&lt;.gif",   "/pics/<!--#date-->.bmp", "/pics/it's > here.png",
      "/pics/" + std::string(400, 'n') + ".gif"};  // no length limit
  for (const std::string& name : names) {
    const std::string source = TDocViewer::PicturePageSource(name);
    SetScannerSource(SourceBuffer, source.data(), source.data() + source.size());
    ResetScanner(nullptr);
    NextChar();
    NextToken();
    ASSERT_EQ(CurrentSymbol, ImgSy) << name;
    TAttribute* src = nullptr;
    ASSERT_TRUE(CurrentAttributes->FindAttribute(SrcSy, src)) << name;
    EXPECT_EQ(src->Text, name);
    EXPECT_EQ(CurrentAttributes->Count(), 1) << name;
    NextToken();
    EXPECT_EQ(CurrentSymbol, EofSy) << name;
  }
}

TEST(DocViewerLoad, PictureFileWithMarkupInItsName) {
  TempFolder folder;
  // (A file name holds no "/", and "#" would start an anchor.)
  const std::string file = folder.Write("pic\"><b>injected<!--x-->.bmp", "BM not really a picture");
  TDocViewer viewer;
  int includes = 0;
  viewer.OnInclude = [&](TObject*, const std::string&, std::unique_ptr<TStringList>, const char*&, int&) {
    ++includes;
  };
  viewer.OpenImageFile(file);
  EXPECT_EQ(viewer.DocumentKind(), 2);
  EXPECT_EQ(viewer.DocumentTitle(), "");
  EXPECT_EQ(viewer.DocumentFile(), file);
  EXPECT_EQ(DocumentText(viewer).find("injected"), std::string::npos);
  EXPECT_EQ(includes, 0);
}

TEST(DocViewerLoad, StringsBufferAndStream) {
  TDocViewer viewer;
  viewer.OpenFile(DataFile("page.html"));
  TStringList lines = Lines("<title>From strings</title><p>Some text</p>");
  viewer.OpenStrings(lines);
  EXPECT_EQ(viewer.DocumentTitle(), "From strings");
  EXPECT_EQ(viewer.DocumentFile(), "");
  EXPECT_EQ(viewer.DocumentKind(), 0);

  const std::string html = "<title>From a buffer</title><p>Buffer text</p>";
  viewer.OpenBuffer(html.data(), static_cast<int>(html.size()));
  EXPECT_EQ(viewer.DocumentTitle(), "From a buffer");
  EXPECT_NE(DocumentText(viewer).find("Buffer text"), std::string::npos);

  viewer.OpenStream("<title>From a stream</title><p>Stream text</p>");
  EXPECT_EQ(viewer.DocumentTitle(), "From a stream");
  EXPECT_EQ(viewer.DocumentFile(), "");
  EXPECT_NE(DocumentText(viewer).find("Stream text"), std::string::npos);
}

TEST(DocViewerLoad, BaseFromTheDocumentOrPreset) {
  TDocViewer viewer;
  viewer.SetDocumentBase("/preset/");
  TStringList withBase = Lines("<base href=\"/from/doc/\" target=\"main\"><p>x</p>");
  viewer.OpenStrings(withBase);
  EXPECT_EQ(viewer.DocumentBase(), "/from/doc/");
  EXPECT_EQ(viewer.DocumentBaseTarget(), "main");
  TStringList without = Lines("<p>x</p>");
  viewer.OpenStrings(without);
  EXPECT_EQ(viewer.DocumentBase(), "/preset/");
  EXPECT_EQ(viewer.DocumentBaseTarget(), "");
}

// ---------------------------------------------------------------------------------------------
// Scroll bars and resizing

TEST(DocViewerScroll, BarsFollowTheDocument) {
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 300, 150);
  viewer.OpenFile(DataFile("page.html"));
  ASSERT_GT(viewer.DocHeight(), 150);
  EXPECT_TRUE(viewer.VScrollBar()->Visible());
  EXPECT_FALSE(viewer.HScrollBar()->Visible());
  EXPECT_EQ(viewer.VScrollBar()->ScrollMax(), viewer.DocHeight());
  EXPECT_EQ(viewer.VScrollBar()->ScrollPage(), viewer.PaintPanel()->Height() + 1);
  EXPECT_EQ(viewer.VScrollBar()->LargeChange(), viewer.PaintPanel()->Height() - 16);
  // Border 1 on each side, the bar at the right.
  EXPECT_EQ(viewer.PaintPanel()->Left(), 1);
  EXPECT_EQ(viewer.PaintPanel()->Width(), 300 - 16 - 2);
  EXPECT_EQ(viewer.PaintPanel()->Height(), 150 - 2);
  EXPECT_EQ(viewer.VScrollBar()->Left(), 300 - 16 - 1);

  // Scrolling stops at the last full panel.
  viewer.ScrollToY(1000000);
  EXPECT_EQ(viewer.VPosition(), viewer.DocHeight() - viewer.PaintPanel()->Height());
  viewer.ScrollToY(-5);
  EXPECT_EQ(viewer.VPosition(), 0);

  // Made taller than the document, the view goes back to the top.
  viewer.ScrollToY(50);
  viewer.SetHeight(viewer.DocHeight() + 100);
  EXPECT_EQ(viewer.VPosition(), 0);
  EXPECT_FALSE(viewer.VScrollBar()->Visible());
}

TEST(DocViewerScroll, ShowVScrollKeepsADisabledBar) {
  TDocViewer viewer;
  viewer.SethtOptions(htShowVScroll);
  viewer.SetBounds(0, 0, 300, 400);
  viewer.OpenFile(DataFile("other.html"));
  ASSERT_LT(viewer.DocHeight(), 398);
  EXPECT_TRUE(viewer.VScrollBar()->Visible());
  EXPECT_FALSE(viewer.VScrollBar()->Enabled());
  EXPECT_EQ(viewer.PaintPanel()->Width(), 300 - 16 - 2);
}

TEST(DocViewerScroll, NoBarsUseTheFullWidth) {
  TDocViewer viewer;
  viewer.SetScrollBars(ssNone);
  viewer.SetBorderStyle(htNone);
  viewer.SetBounds(0, 0, 200, 100);
  viewer.OpenFile(DataFile("page.html"));
  EXPECT_FALSE(viewer.VScrollBar()->Visible());
  EXPECT_FALSE(viewer.HScrollBar()->Visible());
  EXPECT_EQ(viewer.PaintPanel()->Left(), 0);
  EXPECT_EQ(viewer.PaintPanel()->Width(), 200);
  EXPECT_EQ(viewer.PaintPanel()->Height(), 100);
}

TEST(DocViewerScroll, HorizontalRangeIsCappedAt6000) {
  TempFolder folder;
  const std::string file = folder.Write("wide.txt", std::string(3000, 'W') + "\r\nshort\r\n");
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 300, 200);
  viewer.OpenTextFile(file);
  ASSERT_GT(viewer.MaxWidth(), 6000);
  EXPECT_TRUE(viewer.HScrollBar()->Visible());
  EXPECT_EQ(viewer.HScrollBar()->Max(), 6000);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST(DocViewerPaint, PanelPaintsTheBackgroundColour) {
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 200, 120);
  viewer.OpenFile(DataFile("page.html"));
  TBitmap shot(viewer.PaintPanel()->Width(), viewer.PaintPanel()->Height());
  viewer.PaintPanel()->PaintTo(shot);
  EXPECT_EQ(shot.Canvas().Pixels(shot.Width() - 2, shot.Height() - 2), RGB(0xFF, 0xFF, 0xF0));
}
