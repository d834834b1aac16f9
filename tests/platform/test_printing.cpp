// Printing in the platform: mapping modes, the PDF printer and its job calls, the printer object's
// job states and failures, and recorded pages replayed at another size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/Bitmaps.h"
#include "platform/Controls.h"
#include "platform/DocPrint.h"
#include "platform/Graphics.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Metafiles.h"
#include "platform/Printers.h"

namespace {

// Printer() is one object shared by the tests, so SetUp selects the PDF printer and sets the
// output file anew each time. A test that points OutputFileName elsewhere therefore cannot affect
// the next one.
class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWidgetApplication();
    Printer().SelectPrinter(PdfPrinterName);
    // The process id keeps test programs running at the same time out of each other's folder,
    // which TearDown deletes whole.
    Folder = std::filesystem::temp_directory_path() / ("vandrel-printing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Folder);
    Printer().OutputFileName = (Folder / "out.pdf").string();
  }
  void TearDown() override { std::filesystem::remove_all(Folder); }
  std::filesystem::path Folder;
};

// Answers what the PDF file's information says of a key ("Pages", "Title").
std::string PdfInfo(const std::filesystem::path& file, const std::string& key) {
  // Error output is dropped. If pdfinfo cannot run or cannot read the file, no text arrives, the
  // key is not found and the answer is "".
  std::string command = "pdfinfo '" + file.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  size_t at = out.find(key + ":");
  if (at == std::string::npos) return "";
  // Skips the blanks that pad the value after the colon and stops at the line end, so "Pages:   2"
  // answers "2". An empty value meets the newline at once and gives "".
  size_t start = out.find_first_not_of(' ', at + key.size() + 1);
  return out.substr(start, out.find('\n', start) - start);
}

TEST(Mapping, AnisotropicMappingScalesDrawingAndClips) {
  TBitmap bitmap(100, 100);
  HDC dc = &bitmap.DC();
  bitmap.Canvas().Brush().SetColor(clWhite);
  bitmap.Canvas().FillRect(Rect(0, 0, 100, 100));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 40, 20, nullptr);  // 4 across, 2 down
  SetWindowOrgEx(dc, 1, 0, nullptr);
  // Across, (2 - 1) * 40 / 10 = 4 and (4 - 1) * 4 = 12; down, 2 * 20 / 10 = 4 and 4 * 2 = 8. The
  // right and bottom edges are not painted, so (11, 7) is the last red pixel.
  dc->FillSolidRect(Rect(2, 2, 4, 4), clRed);  // device (4, 4) - (12, 8)
  // The mapping goes back to plain pixels before the checks, which are written in device
  // coordinates. The origin is reset as well, because the clip below is worked out from origin 0.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  EXPECT_EQ(bitmap.Canvas().Pixels(4, 4), clRed);
  EXPECT_EQ(bitmap.Canvas().Pixels(3, 4), clWhite);
  EXPECT_EQ(bitmap.Canvas().Pixels(11, 7), clRed);
  EXPECT_EQ(bitmap.Canvas().Pixels(12, 7), clWhite);
  EXPECT_EQ(bitmap.Canvas().Pixels(11, 8), clWhite);

  // A logical clip lands in device units; the clip box maps back.
  SetMapMode(dc, MM_ANISOTROPIC);
  // The extents set above still apply after the spell in MM_TEXT: 5 * 4 = 20 across and 5 * 2 = 10
  // down.
  IntersectClipRect(dc, 0, 0, 5, 5);
  EXPECT_EQ(dc->DeviceClip(), Rect(0, 0, 20, 10));
  TRect box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box, Rect(0, 0, 5, 5));
}

// A quarter inch at 600 dots is 150. The sheet is 210 / 25.4 * 600 = 4960.6 by 297 / 25.4 * 600 =
// 7015.7 dots, hence the tolerance for rounding. The printable width loses the border on both
// sides, 2 * 150 = 300.
TEST_F(PrintingTest, PdfPrinterHasA4At600DpiWithAQuarterInchBorder) {
  TPrinterMetrics m = Printer().Metrics();
  EXPECT_EQ(m.LogPixelsX, 600);
  EXPECT_EQ(m.LogPixelsY, 600);
  EXPECT_EQ(m.PhysicalOffsetX, 150);
  EXPECT_EQ(m.PhysicalOffsetY, 150);
  EXPECT_NEAR(m.PhysicalWidth, 4960, 3);  // 210 mm
  EXPECT_NEAR(m.PhysicalHeight, 7016, 3);  // 297 mm
  EXPECT_EQ(m.PageWidth, m.PhysicalWidth - 300);
  EXPECT_EQ(Printer().Printers().Strings(Printer().Printers().Count() - 1), PdfPrinterName);
}

// The state climbs from 0 (nothing open) to 1 (measuring) to 2 (a job with a device context), and
// asking for 1 during a job leaves it at 2.
TEST_F(PrintingTest, PrinterObjectRunsJobsAndKeepsItsStates) {
  TDocPrinter printer;
  EXPECT_EQ(printer.State(), 0);
  EXPECT_GT(printer.PageWidth(), 0);  // measuring opens an information context only
  EXPECT_EQ(printer.State(), 1);
  // Drawing outside a job is refused; measuring is allowed.
  EXPECT_THROW(printer.Canvas().Rectangle(0, 0, 10, 10), EPrinter);
  EXPECT_GT(printer.Canvas().TextWidth("abc"), 0);
  EXPECT_THROW(printer.NewPage(), EPrinter);

  // Longer than the 31 characters a document name keeps, so both DocName and the PDF title must
  // come back cut.
  printer.SetTitle(std::string(40, 'T'));
  printer.BeginDoc();
  EXPECT_EQ(printer.State(), 2);
  printer.SetState(1);  // a device context measures as well
  EXPECT_EQ(printer.State(), 2);
  // Caught by hand because the message is checked as well as the type.
  try {
    printer.BeginDoc();
    ADD_FAILURE() << "a second job started";
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "Printing in progress");
  }
  printer.Canvas().TextOut(100, 100, "first page");
  // BeginDoc has already opened page 1, so a single NewPage leads to page 2 and a PDF of two
  // pages.
  printer.NewPage();
  EXPECT_EQ(printer.PageNumber(), 2);
  printer.Canvas().TextOut(100, 100, "second page");
  printer.EndDoc();
  EXPECT_EQ(printer.PageNumber(), 0);
  const auto out = Folder / "out.pdf";
  EXPECT_EQ(printer.DocName(), std::string(31, 'T'));
  EXPECT_EQ(PdfInfo(out, "Pages"), "2");
  EXPECT_EQ(PdfInfo(out, "Title"), std::string(31, 'T'));

  // An abandoned job leaves nothing behind, and the object can print again.
  std::filesystem::remove(out);
  // The first job's PDF is deleted beforehand, so a file found after Abort could only come from
  // this job.
  printer.BeginDoc();
  printer.Canvas().TextOut(0, 0, "dropped");
  printer.Abort();
  EXPECT_FALSE(printer.Printing());
  EXPECT_FALSE(std::filesystem::exists(out));
  // A job with nothing drawn still gives a PDF of one page, unlike the recorder, which drops blank
  // pages.
  printer.BeginDoc();
  printer.EndDoc();
  EXPECT_EQ(PdfInfo(out, "Pages"), "1");
}

TEST_F(PrintingTest, AJobThePrinterCannotStartRaisesInsteadOfSucceeding) {
  // The parent folder does not exist, so the output file cannot be created and BeginDoc has to
  // fail.
  Printer().OutputFileName = (Folder / "no-such-folder" / "out.pdf").string();
  TDocPrinter printer;
  EXPECT_THROW(printer.BeginDoc(), EPrinter);
  EXPECT_FALSE(printer.Printing());
  EXPECT_THROW(printer.EndDoc(), EPrinter);  // no job is left running
}

// The printer set as current is a local object, so the previous one is put back before it is
// destroyed. A true answer from the abort procedure means that printing may go on.
TEST_F(PrintingTest, CurrentPrinterSwapsAndTheAbortProcedurePumps) {
  TDocPrinter mine;
  TDocPrinter* previous = SetCurrentDocPrinter(&mine);
  EXPECT_EQ(CurrentDocPrinter(), &mine);
  EXPECT_TRUE(PrintAbortCallback(nullptr, 0));
  SetCurrentDocPrinter(previous);
  EXPECT_NE(CurrentDocPrinter(), nullptr);
}

TEST_F(PrintingTest, RecorderKeepsDrawnPagesOnly) {
  TMetaFilePrinter recorder;
  int events = 0;
  // Holds the number of the page last reported, not a count of calls. It reaches 3 although only
  // two pages are kept, so the event comes for the blank page too.
  recorder.OnPageEvent = [&](TObject*, int page, bool&) { events = page; };
  recorder.BeginDoc();
  EXPECT_EQ(recorder.LogPixelsX(), 600);
  EXPECT_EQ(recorder.PhysicalOffsetY(), 150);
  recorder.Canvas().TextOut(0, 0, "one");
  recorder.NewPage();
  recorder.Canvas().TextOut(0, 0, "two");
  recorder.NewPage();  // never drawn on
  recorder.EndDoc();
  EXPECT_EQ(events, 3);
  EXPECT_EQ(recorder.PageCount(), 2);
  EXPECT_EQ(recorder.PrinterHandle(), nullptr);

  recorder.BeginDoc();  // a new recording frees the old pages
  // The page being recorded counts while the job is open. Nothing is drawn on it, so EndDoc drops
  // it and the count falls to 0.
  EXPECT_EQ(recorder.PageCount(), 1);
  recorder.EndDoc();
  EXPECT_EQ(recorder.PageCount(), 0);
  recorder.SetUnits(unCentimeters);
  EXPECT_DOUBLE_EQ(recorder.UnitsFactor(), 2.54);
}

TEST_F(PrintingTest, RecordedPageReplaysAtAnySizeOnAWhiteSheet) {
  TMetaFilePrinter recorder;
  recorder.BeginDoc();
  TCanvas& canvas = recorder.Canvas();
  canvas.Brush().SetColor(clRed);
  canvas.Brush().SetStyle(bsSolid);
  canvas.FillRect(Rect(1000, 2000, 2000, 3000));
  recorder.EndDoc();
  ASSERT_EQ(recorder.PageCount(), 1);

  // A tenth of the size: the sheet is white all over, the square lands a tenth away.
  TBitmap box(recorder.PhysicalWidth() / 10, recorder.PhysicalHeight() / 10);
  // Painted black first, so white found later can only come from the replayed page.
  box.Canvas().Brush().SetColor(clBlack);
  box.Canvas().FillRect(Rect(0, 0, box.Width(), box.Height()));
  HDC dc = &box.DC();
  SetMapMode(dc, MM_ANISOTROPIC);
  // Ten logical units make one pixel: the square from (1000, 2000) to (2000, 3000) shrinks to
  // (100, 200) to (200, 300). So (150, 250) is red and (95, 250), left of it, is white.
  SetWindowExtEx(dc, 10, 10, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  PlayMetafile(dc, recorder.Pages(0), 0, 0);
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(box.Canvas().Pixels(150, 250), clRed);
  EXPECT_EQ(box.Canvas().Pixels(50, 50), clWhite);
  EXPECT_EQ(box.Canvas().Pixels(box.Width() - 2, box.Height() - 2), clWhite);
  EXPECT_EQ(box.Canvas().Pixels(95, 250), clWhite);
}

}  // namespace
