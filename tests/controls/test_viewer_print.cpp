// The viewer's print and preview operations: the page geometry, what each recorded page holds,
// page ranges printed to PDF files, the progress hook, and jobs whose viewer is cleared or freed
// while they pump messages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "platform/Forms.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Metafiles.h"
#include "platform/Printers.h"

namespace {

using viewertest::TempFolder;

// A context that keeps the text drawn on it, one string per call.
class TextSpyDC : public TDC {
 public:
  // The drawing overrides below are empty, so only text leaves a trace. The reported size of 1 <<
  // 24 pixels each way is far larger than the pages these tests record.
  int DeviceCaps(int) const override { return 0; }
  TSize DeviceSize() const override { return TSize{1 << 24, 1 << 24}; }
  void DrawLine(int, int, int, int) override {}
  void DrawPolyline(const TPoint*, int) override {}
  void DrawPolygon(const TPoint*, int) override {}
  void DrawRectangle(const TRect&) override {}
  void DrawEllipse(const TRect&) override {}
  void FillSolidRect(const TRect&, TColor) override {}
  void DrawGlyphs(HFONT, int, int, const char* s, int count, const int*, TColor) override {
    // The glyph run comes with its length, so the string is built from count and does not rely on
    // a terminating null. The space keeps the words of separate calls apart when a test searches
    // the joined text.
    Text += std::string(s, static_cast<size_t>(count)) + " ";
  }
  std::string Text;
};

// Replays the page on a fresh spy, so the result holds this page's text alone, in the order it was
// drawn.
std::string PageText(const TMetafile& page) {
  TextSpyDC spy;
  PlayMetafile(&spy, page, 0, 0);
  return spy.Text;
}

// Returns what the command wrote to standard output. The exit status is dropped, so a tool that is
// absent or fails silently shows up as an empty string, which callers must treat as no answer.
std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

// Cuts the count out of the pdfinfo report: it skips the six characters of "Pages:" and the blanks
// after them, then takes the rest of the line, so "Pages:   2" gives "2". A file that cannot be
// read gives an empty string.
std::string PdfPages(const std::string& file) {
  std::string info = RunCommand("pdfinfo '" + file + "' 2>/dev/null");
  size_t at = info.find("Pages:");
  if (at == std::string::npos) return "";
  size_t start = info.find_first_not_of(' ', at + 6);
  return info.substr(start, info.find('\n', start) - start);
}

const char* ThreePages =
    "<html><head><title>Three pages</title></head><body><p>Alpha first</p><page><p>Bravo second</p>"
    "<page><p>Charlie third</p></body></html>";

// Sends the shared printer's output to a file in the test's own folder. Folder is declared before
// Viewer, so it is destroyed after it and outlives the document opened from it.
class ViewerPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Printer().SelectPrinter(PdfPrinterName);
    Output = Folder.Path / "out.pdf";
    Printer().OutputFileName = Output.string();
    Viewer.SetBounds(0, 0, 600, 400);
  }
  void Load(const std::string& html) { Viewer.OpenFile(Folder.Write("doc.html", html)); }
  TempFolder Folder;
  std::filesystem::path Output;
  TDocViewer Viewer;
  std::vector<int> Progress;
  void RecordProgress() {
    // The bool reference is left as it came, so recording does not interfere with the job.
    Viewer.OnPageProgress = [this](TObject*, int page, bool&) { Progress.push_back(page); };
  }
};

TEST(PrintGeometry, MarginsInDeviceAndScreenUnits) {
  TPrintGeometry g;
  g.LPX = g.LPY = 600;
  g.PPI = 96;
  g.PageWidth = 4661;
  g.PageHeight = 6716;
  g.PhysicalWidth = 4961;
  g.PhysicalHeight = 7016;
  g.OffsetX = g.OffsetY = 150;
  g.Compute(2.0, 2.0, 2.0, 2.0);
  EXPECT_EQ(g.Top, 322);  // Trunc(2 / 2.54 * 600) - 150
  EXPECT_EQ(g.Left, 322);
  EXPECT_EQ(g.Right, 322);  // the unprintable right is 150 too
  EXPECT_EQ(g.BodyWidth, 4661 - 644);
  EXPECT_EQ(g.ScreenTop, MulDiv(322, 96, 600));
  EXPECT_FALSE(g.MarginsReplaced);

  // Margins that leave less than a centimetre of body fall back to 2 cm on every side.
  struct Case {
    double l, r, t, b;
    bool replaced;
  };
  // The page is 4961 by 7016 dots at 600 per inch, about 21 by 29.7 cm. Margins of 10.5 cm twice
  // use up the width, while 10 cm twice leave 4661 - 2 * 2212 = 237 dots, just over the 236 of one
  // centimetre. The huge value and NAN check that input no int can hold also ends in the fallback.
  for (const Case& c : {Case{10.5, 10.5, 2, 2, true}, Case{2, 2, 20, 20, true}, Case{-5, 2, 2, 2, false},
                        Case{10, 10, 2, 2, false}, Case{2, 2, 2, 1e12, true}, Case{2, NAN, 2, 2, true}}) {
    // Each case works on a copy, so g keeps its 2 cm result for the NextPageTop checks.
    TPrintGeometry h = g;
    h.Compute(c.l, c.r, c.t, c.b);
    EXPECT_EQ(h.MarginsReplaced, c.replaced) << c.l << " " << c.t << " " << c.b;
    if (c.replaced) {
      EXPECT_EQ(h.Top, 322);
    }
    EXPECT_GE(h.BodyHeight, 236);
  }
  // The next page always starts below the one before.
  EXPECT_EQ(g.NextPageTop(100, 900), 900);
  // A break at or above the current top would make no progress, so the page advances by a whole
  // body height instead.
  EXPECT_EQ(g.NextPageTop(100, 100), 100 + g.ScreenBodyHeight);
  EXPECT_EQ(g.NextPageTop(100, 40), 100 + g.ScreenBodyHeight);
}

TEST_F(ViewerPrintTest, PreviewRecordsEachPageWithItsOwnText) {
  Load(ThreePages);
  RecordProgress();
  TMetaFilePrinter recorder;
  EXPECT_EQ(Viewer.PreviewPages(recorder), 3);
  EXPECT_EQ(Viewer.PrintPage(), 3);
  ASSERT_EQ(recorder.PageCount(), 3);
  const char* words[] = {"Alpha", "Bravo", "Charlie"};
  for (int i = 0; i < 3; ++i) {
    std::string text = PageText(recorder.Pages(i));
    // Each word is looked for on each page, so text repeated on a neighbouring page fails as well
    // as text that is lost.
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(text.find(words[j]) != std::string::npos, i == j) << "page " << i + 1 << ": " << text;
  }
  EXPECT_EQ(Progress, (std::vector<int>{0, 1, 1, 2, 3}));
  // The document shown is untouched.
  EXPECT_FALSE(Viewer.SectionList()->Printing);
}

TEST_F(ViewerPrintTest, PrintsARangeOfPagesToPdf) {
  Load(ThreePages);
  RecordProgress();
  Viewer.PrintPages(2, 3);
  EXPECT_EQ(Viewer.PrintPage(), 3);
  // PrintPage counts pages of the document and ends at 3, while the file holds just the two in the
  // range.
  EXPECT_EQ(PdfPages(Output.string()), "2");
  std::string first = RunCommand("pdftotext -f 1 -l 1 '" + Output.string() + "' - 2>/dev/null");
  EXPECT_NE(first.find("Bravo"), std::string::npos) << first;
  EXPECT_EQ(first.find("Alpha"), std::string::npos);
  // The same sequence as for a full preview: page 1 is reported although it is not printed.
  EXPECT_EQ(Progress, (std::vector<int>{0, 1, 1, 2, 3}));

  // A range after the last page prints nothing: the job is abandoned.
  std::filesystem::remove(Output);
  // The earlier output was removed first, otherwise its file would still be there and hide whether
  // this job wrote one.
  Viewer.PrintPages(5, 6);
  EXPECT_FALSE(std::filesystem::exists(Output));
}

TEST_F(ViewerPrintTest, HeaderCanStopAndEmptyViewerRecordsNothing) {
  Load(ThreePages);
  std::vector<std::pair<int, int>> headers;
  Viewer.OnPrintHeader = [&](TObject*, TCanvas& canvas, int page, int w, int h, bool& stop) {
    canvas.TextOut(0, 0, "Header");
    headers.push_back({page, w});
    stop = page == 2;
  };
  TMetaFilePrinter recorder;
  // The page whose header sets stop still counts, so the result is 2 and no header is asked for
  // page 3.
  EXPECT_EQ(Viewer.PreviewPages(recorder), 2);
  ASSERT_EQ(headers.size(), 2u);
  // The handler gets the width in 96 per inch units, not in the recorder's 600 per inch dots.
  EXPECT_EQ(headers[0].second, MulDiv(recorder.PageWidth(), 96, 600));
  EXPECT_NE(PageText(recorder.Pages(0)).find("Header"), std::string::npos);

  TDocViewer empty;
  EXPECT_EQ(empty.PreviewPages(recorder), 0);
  EXPECT_EQ(empty.PrintPage(), 0);
}

TEST_F(ViewerPrintTest, LongDocumentBreaksBetweenLinesAndRunawayMarginsStillEnd) {
  std::string html = "<html><body>";
  for (int i = 0; i < 200; ++i) html += "<p>Line " + std::to_string(i) + " of a long document</p>";
  Load(html + "</body></html>");
  TMetaFilePrinter recorder;
  const int pages = Viewer.PreviewPages(recorder);
  EXPECT_GT(pages, 3);
  // Every line shows whole on exactly one page.
  std::string all;
  for (int i = 0; i < recorder.PageCount(); ++i) all += PageText(recorder.Pages(i));
  for (int i = 0; i < 200; ++i) {
    std::string line = "Line " + std::to_string(i) + " ";
    size_t at = all.find(line);
    ASSERT_NE(at, std::string::npos) << i;
    EXPECT_EQ(all.find(line, at + 1), std::string::npos) << i;
  }
  // Margins that leave no body: the job takes the default margins and ends.
  Viewer.PrintMarginTop = 15;
  Viewer.PrintMarginBottom = 15;
  EXPECT_EQ(Viewer.PreviewPages(recorder), pages);
}

TEST_F(ViewerPrintTest, JobStopsWhenPumpingClearsOrFreesItsViewer) {
  Load(ThreePages);
  TMetaFilePrinter recorder;
  Viewer.OnPageProgress = [&](TObject*, int page, bool&) {
    if (page == 1) Application::After(0, [&](TObject*) { Viewer.ClearView(); });
  };
  // The clearing is queued with After and runs once the job pumps messages, so the test asks just
  // for fewer than three pages and not an exact number.
  const int recorded = Viewer.PreviewPages(recorder);
  EXPECT_LT(recorded, 3);

  // Held by a plain pointer because the queued callback deletes it during the job; nothing here
  // may use it after PrintPages returns.
  auto* doomed = new TDocViewer;
  doomed->SetBounds(0, 0, 600, 400);
  doomed->OpenFile(Folder.Write("doc2.html", ThreePages));
  doomed->OnPageProgress = [&](TObject*, int page, bool&) {
    if (page == 1) Application::After(0, [doomed](TObject*) { delete doomed; });
  };
  // Freed in the middle of its own job: the job ends without touching it again.
  doomed->PrintPages(1, 3);
  // The preview above went to the recorder, so a page count here shows that the interrupted job
  // still left a readable PDF.
  EXPECT_EQ(PdfPages(Output.string()).empty(), false);
}

}  // namespace
