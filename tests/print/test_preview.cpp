// The print status window and the preview window: progress and Cancel, the preview's zoom modes
// and bounds, page navigation, the grid's spacing and the go-to-page dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/ViewerTestSupport.h"
#include "platform/Forms.h"
#include "platform/Printers.h"
#include "print/Gopage.h"
#include "print/PreviewForm.h"
#include "print/PrintStatusForm.h"

namespace {

using viewertest::TempFolder;

std::string Paragraphs(int count) {
  std::string html = "<html><body>";
  for (int i = 0; i < count; ++i) html += "<p>Paragraph " + std::to_string(i) + " of a long document</p>";
  return html + "</body></html>";
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Printer().SelectPrinter(PdfPrinterName);
    Printer().OutputFileName = (Folder.Path / "out.pdf").string();
    Viewer.SetBounds(0, 0, 600, 400);
  }
  void Load(const std::string& html) { Viewer.OpenFile(Folder.Write("doc.html", html)); }
  TempFolder Folder;
  TDocViewer Viewer;
};

TEST_F(PreviewTest, StatusWindowRunsTheJobAndCancelStopsIt) {
  Load(Paragraphs(400));
  {
    TPrnStatusForm status;
    TMetaFilePrinter recorder;
    bool abort = true;
    status.DoPreview(&Viewer, &recorder, abort);
    EXPECT_FALSE(abort);
    EXPECT_GT(recorder.PageCount(), 5);
    EXPECT_EQ(status.StatusLabel->Caption(), "Page Number " + std::to_string(recorder.PageCount()));
  }
  EXPECT_FALSE(Viewer.OnPageProgress);  // the hook goes with the window

  // Cancel pressed while the job runs: it stops after the page being made.
  TPrnStatusForm status;
  TMetaFilePrinter recorder;
  bool abort = false;
  Application::After(0, [&](TObject*) { status.CancelButton->Click(); });
  status.DoPreview(&Viewer, &recorder, abort);
  EXPECT_TRUE(abort);
  EXPECT_GE(recorder.PageCount(), 1);
  EXPECT_LE(recorder.PageCount(), 2);

  // A print job cancelled before its first page is abandoned: nothing reaches the printer.
  TPrnStatusForm printing;
  Application::After(0, [&](TObject*) { printing.CancelButton->Click(); });
  printing.DoPrint(&Viewer, 1, 1000, abort);
  EXPECT_TRUE(abort);
  EXPECT_LE(Viewer.PrintPage(), 1);
  EXPECT_FALSE(std::filesystem::exists(Folder.Path / "out.pdf"));
  // Uncancelled, the same job prints every page.
  TPrnStatusForm whole;
  whole.DoPrint(&Viewer, 1, 1000, abort);
  EXPECT_FALSE(abort);
  EXPECT_GT(Viewer.PrintPage(), 5);
  EXPECT_TRUE(std::filesystem::exists(Folder.Path / "out.pdf"));

  // Esc presses Cancel.
  TPrnStatusForm keys;
  SimulateKey(keys, VK_ESCAPE);
  EXPECT_TRUE(keys.Cancelled());
}

TEST_F(PreviewTest, ZoomModesNavigationAndBounds) {
  Load("<html><body><p>One</p><page><p>Two</p><page><p>Three</p></body></html>");
  bool abort = true;
  TPreviewForm preview(&Viewer, abort);
  ASSERT_FALSE(abort);
  ASSERT_EQ(preview.PageCount(), 3);
  preview.ShowWindow();
  preview.FormShow(nullptr);
  EXPECT_EQ(preview.CurPageLabel->Caption(), "Page 1 of 3");
  EXPECT_FALSE(preview.PrevPageBut->Enabled());
  EXPECT_FALSE(preview.FirstPageSpeed->Enabled());
  EXPECT_TRUE(preview.NextPageBut->Enabled());
  EXPECT_TRUE(preview.LastPageSpeed->Enabled());
  EXPECT_TRUE(preview.PageNumSpeed->Enabled());
  preview.LastPageSpeed->Click();
  EXPECT_EQ(preview.CurPageLabel->Caption(), "Page 3 of 3");
  EXPECT_FALSE(preview.NextPageBut->Enabled());
  preview.PrevPageBut->Click();
  EXPECT_EQ(preview.CurrentPage(), 1);

  TMetaFilePrinter& r = *preview.Recorder();
  const double sheetH = static_cast<double>(r.PhysicalHeight()) / r.LogPixelsY();
  const double sheetW = static_cast<double>(r.PhysicalWidth()) / r.LogPixelsX();
  // Fit to page, fit to width, then every preset.
  preview.FitPageBut->Click();
  EXPECT_TRUE(preview.FitPageBut->Down());
  EXPECT_NEAR(preview.Zoom(), (preview.ScrollBox1->ViewHeight() - 20) / 96.0 / sheetH, 1e-9);
  preview.FitWidthBut->Click();
  EXPECT_TRUE(preview.FitWidthBut->Down());
  EXPECT_FALSE(preview.FitPageBut->Down());
  EXPECT_NEAR(preview.Zoom(), (preview.ScrollBox1->ViewWidth() - 20) / 96.0 / sheetW, 1e-9);
  const double presets[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
  for (int i = 0; i < 9; ++i) {
    preview.ZoomBox->SetItemIndex(zm25 + i);
    preview.ZoomBoxChange(nullptr);
    EXPECT_DOUBLE_EQ(preview.Zoom(), presets[i]);
    EXPECT_TRUE(preview.OnePageBut->Down());
    EXPECT_EQ(preview.PagePanel->Width(), static_cast<int>(96 * presets[i] * sheetW));
  }
  EXPECT_EQ(preview.ZoomLabel->Caption(), "400%");
  preview.ZoomBox->SetItemIndex(zm200);
  preview.ZoomBoxChange(nullptr);
  EXPECT_EQ(preview.ZoomLabel->Caption(), "200%");
  EXPECT_TRUE(preview.ScrollBox1->BarsVisible());

  // The zoom tool: a left click at 100% zooms by half as much again and turns to "Custom".
  preview.ZoomBox->SetItemIndex(zm100);
  preview.ZoomBoxChange(nullptr);
  SimulateMouseDown(*preview.PB1, mbLeft, 40, 40);
  SimulateMouseUp(*preview.PB1, mbLeft, 40, 40);
  EXPECT_DOUBLE_EQ(preview.Zoom(), 1.5);
  EXPECT_EQ(preview.ZoomBox->ItemIndex(), zmCustom);
  EXPECT_EQ(preview.ZoomLabel->Caption(), "150%");
  // However often it is clicked, the zoom stays within its bounds.
  for (int i = 0; i < 40; ++i) preview.PB1MouseDown(nullptr, mbLeft, ssLeft, 1, 1);
  EXPECT_DOUBLE_EQ(preview.Zoom(), TPreviewForm::MaxZoom);
  for (int i = 0; i < 80; ++i) preview.PB1MouseDown(nullptr, mbRight, ssRight, 1, 1);
  EXPECT_DOUBLE_EQ(preview.Zoom(), TPreviewForm::MinZoom);

  // Two pages side by side, back at fit to page; on the last page the second box has no page.
  preview.TwoPageBut->Click();
  EXPECT_TRUE(preview.TwoPageBut->Down());
  EXPECT_FALSE(preview.OnePageBut->Down());
  EXPECT_EQ(preview.ZoomBox->ItemIndex(), zmFitPage);
  EXPECT_TRUE(preview.PagePanel2->Visible());
  EXPECT_EQ(preview.PagePanel2->Left(), preview.PagePanel->Left() + preview.PagePanel->Width() + 20);

  // The hand tool drags the view.
  preview.ZoomBox->SetItemIndex(zm400);
  preview.ZoomBoxChange(nullptr);
  preview.HandCursorBut->Click();
  EXPECT_FALSE(preview.ZoomCursorBut->Down());
  EXPECT_EQ(preview.PB1->Cursor(), TPreviewForm::CursorHand);
  preview.ScrollBox1->SetHorzPosition(0);
  preview.ScrollBox1->SetVertPosition(0);
  preview.PB1MouseDown(nullptr, mbLeft, ssLeft, 100, 100);
  preview.PB1MouseMove(nullptr, ssLeft, 70, 60);
  preview.PB1MouseUp(nullptr, mbLeft, 0, 70, 60);
  EXPECT_EQ(preview.ScrollBox1->HorzPosition(), 30);
  EXPECT_EQ(preview.ScrollBox1->VertPosition(), 40);

  // The page boxes paint the sheet, with the grid when it is on.
  preview.GridBut->Click();
  EXPECT_TRUE(preview.GridBut->Down());
  TBitmap shot(preview.PagePanel->Width(), preview.PagePanel->Height());
  preview.PB1->PaintTo(shot);
  EXPECT_EQ(shot.Canvas().Pixels(2, 2), clWhite);
}

TEST(PreviewGrid, LinesEveryInchOrCentimetre) {
  std::vector<int> cm = GridPositions(4960, 600, true);
  ASSERT_GE(cm.size(), 3u);
  EXPECT_EQ(cm[0], 236);
  EXPECT_EQ(cm[1], 472);
  EXPECT_EQ(cm[2], 709);
  EXPECT_EQ(cm.size(), 21u);  // 21 cm of A4
  std::vector<int> in = GridPositions(4960, 600, false);
  EXPECT_EQ(in.size(), 8u);  // 8.27 in
  EXPECT_EQ(in[0], 600);
  EXPECT_TRUE(GridPositions(0, 600, true).empty());
}

TEST_F(PreviewTest, EmptyViewerRecordsNoPage) {
  TDocViewer empty;
  bool abort = true;
  TPreviewForm preview(&empty, abort);
  EXPECT_FALSE(abort);
  EXPECT_EQ(preview.PageCount(), 0);
  preview.ZoomBoxChange(nullptr);  // nothing to measure: no division by a zero sheet
}

TEST(GoPage, EnterPressesOk) {
  TGoPageForm dialog;
  dialog.PageNum->SetMaxValue(5);
  dialog.PageNum->SetValue(9);
  EXPECT_EQ(dialog.PageNum->Value(), 5);
  Application::After(0, [&](TObject*) { SimulateKey(*dialog.PageNum, VK_RETURN); });
  EXPECT_EQ(dialog.ShowModal(), mrOk);
}

}  // namespace
