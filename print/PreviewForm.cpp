// The preview window, its zoom and layout, its page boxes and tools.
#include "print/PreviewForm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Metafiles.h"
#include "print/Gopage.h"
#include "print/PrintStatusForm.h"

// Offsets of the grid lines in device pixels, one per whole inch or centimetre; the sheet's edge
// at 0 gets none. An extent of 2550 at 300 pixels per inch is 8.5 inches, which rounds to 8 lines
// from 300 to 2400.
std::vector<int> GridPositions(int extent, int pixelsPerInch, bool centimetres) {
  std::vector<int> at;
  if (extent <= 0 || pixelsPerInch <= 0) return at;
  const double f = centimetres ? 2.54 : 1.0;
  // Round to nearest with halves to even, as the default rounding mode does.
  const int count = static_cast<int>(std::nearbyint(static_cast<double>(extent) / pixelsPerInch * f));
  // Each position is worked out from i, so rounding errors do not add up: at 300 pixels per inch
  // the fifth centimetre is 590.55 and lands on 591, where five steps of 118 would reach 590.
  for (int i = 1; i <= count; ++i) at.push_back(static_cast<int>(std::nearbyint(i * pixelsPerInch / f)));
  return at;
}

// Draws one sheet scaled to width by height. A pageIndex outside the recording, such as -1, leaves
// out the page but still draws the grid.
void PaintPreviewPage(TCanvas& canvas, int width, int height, const TMetaFilePrinter& recorder, int pageIndex,
                      bool grid, bool centimetres) {
  const int pw = recorder.PhysicalWidth(), ph = recorder.PhysicalHeight();
  HDC dc = canvas.Handle();
  if (!dc || pw <= 0 || ph <= 0 || width <= 0 || height <= 0) return;
  const int saved = SaveDC(dc);
  // The canvas may already be offset (a paint of one clip rectangle): that offset stays.
  TPoint origin;
  GetWindowOrgEx(dc, &origin);
  // The offset moves from the window origin to the viewport origin, because the window origin is
  // replaced below.
  SetViewportOrgEx(dc, -origin.X, -origin.Y, nullptr);
  // The whole sheet fills the box; the recorded page, whose origin is the corner of the printable
  // area, sits at its physical offset.
  SetMapMode(dc, MM_ANISOTROPIC);
  // The mapping mode comes first, since GDI ignores extents in its fixed modes. With a sheet 2550
  // units wide in a box of 850 pixels, three units make one pixel.
  SetWindowExtEx(dc, pw, ph, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
  // The negative origin shifts the recording inwards: with a physical offset of 75, its point 0
  // falls 75 units from the sheet's edge.
  SetWindowOrgEx(dc, -recorder.PhysicalOffsetX(), -recorder.PhysicalOffsetY(), nullptr);
  if (pageIndex >= 0 && pageIndex < recorder.PageCount()) PlayMetafile(dc, recorder.Pages(pageIndex), 0, 0);
  if (grid) {
    // The grid is measured from the corner of the sheet, not from the printable area.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    canvas.Pen().SetColor(static_cast<TColor>(0xC0C0C0));
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    for (int x : GridPositions(pw, recorder.LogPixelsX(), centimetres)) {
      canvas.MoveTo(x, 0);
      canvas.LineTo(x, ph);
    }
    for (int y : GridPositions(ph, recorder.LogPixelsY(), centimetres)) {
      canvas.MoveTo(0, y);
      canvas.LineTo(pw, y);
    }
  }
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------------------------
// The window

namespace {
std::unique_ptr<TSpeedButton> SpeedButton(TWinControl* parent, const std::string& caption, int left, int width,
                                          int group, bool allowAllUp, TNotifyEvent click) {
  auto b = std::make_unique<TSpeedButton>(parent);
  b->SetCaption(caption);
  b->SetBounds(left, 6, width, 25);
  b->GroupIndex = group;
  b->AllowAllUp = allowAllUp;
  b->OnClick = std::move(click);
  return b;
}

std::unique_ptr<TButton> Button(TWinControl* parent, const std::string& caption, int left, TNotifyEvent click) {
  auto b = std::make_unique<TButton>(parent);
  b->SetCaption(caption);
  b->SetBounds(left, 6, 64, 25);
  b->OnClick = std::move(click);
  return b;
}

// The zoom as the label shows it: a whole percentage with thousands separated.
std::string ZoomText(double zoom) {
  long long percent = std::llround(zoom * 100);
  std::string digits = std::to_string(percent);
  // Works from the right in steps of three, so earlier inserts do not disturb later places. 1250
  // has four digits, i starts at 1 and the text becomes 1,250; with 400, i is 0 and no comma goes
  // in front.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return digits + "%";
}
}  // namespace

// Builds the controls and wires their handlers first and records the document last, so the pages
// exist before the form is shown. The viewer is kept for printing later; abort is only handed on
// to the recording.
TPreviewForm::TPreviewForm(TDocViewer* viewer, bool& abort) : FViewer(viewer) {
  SetCaption("Preview Form");
  SetWindowBounds(0, 0, 800, 600);
  // The tool bar above, the status bar below, the pages between (designed at 120 pixels per inch).
  ToolBarPanel = std::make_unique<TPanel>(this);
  ToolBarPanel->SetHeight(37);
  ToolBarPanel->SetAlign(alTop);
  ToolBarPanel->SetBevelOuter(bvNone);
  TWinControl* bar = ToolBarPanel.get();
  PrintBut = Button(bar, "Print...", 4, [this](TObject* s) { PrintButClick(s); });
  PrevPageBut = Button(bar, "Prev", 72, [this](TObject* s) { PrevPageButClick(s); });
  PrevPageBut->SetEnabled(false);
  NextPageBut = Button(bar, "Next", 140, [this](TObject* s) { NextPageButClick(s); });
  ZoomBox = std::make_unique<TComboBox>(bar);
  ZoomBox->SetBounds(212, 8, 100, 22);
  // The order of the items must match the zm constants, because ScrollBox1Resize switches on the
  // item index.
  for (const char* item : {"Fit To Page", "Fit To Width", "Custom", "25%", "50%", "75%", "100%", "125%", "150%",
                           "200%", "300%", "400%"})
    ZoomBox->Add(item);
  ZoomBox->OnChange = [this](TObject* s) { ZoomBoxChange(s); };
  // The fit buttons work through ZoomBox, whose item decides the zoom; the layout then sets both
  // buttons from that item.
  FitPageBut = SpeedButton(bar, "Page", 316, 36, 4, true, [this](TObject* s) {
    ZoomBox->SetItemIndex(zmFitPage);
    ZoomBoxChange(s);
  });
  FitWidthBut = SpeedButton(bar, "Width", 354, 40, 4, true, [this](TObject* s) {
    ZoomBox->SetItemIndex(zmFitWidth);
    ZoomBoxChange(s);
  });
  // The grid is read at paint time, so a repaint is enough and the layout stays.
  GridBut = SpeedButton(bar, "Grid", 400, 34, 1, true, [this](TObject*) {
    PB1->Invalidate();
    PB2->Invalidate();
  });
  UnitsBox = std::make_unique<TComboBox>(bar);
  UnitsBox->SetBounds(438, 8, 92, 22);
  UnitsBox->Add("Inches");
  UnitsBox->Add("Centimeters");
  UnitsBox->OnChange = [this](TObject*) {
    // Units affect nothing but the grid; without it there is nothing to repaint.
    if (!GridBut->Down()) return;
    PB1->Invalidate();
    PB2->Invalidate();
  };
  ZoomCursorBut = SpeedButton(bar, "Zoom", 536, 40, 2, false, [this](TObject* s) { ZoomCursorButClick(s); });
  HandCursorBut = SpeedButton(bar, "Hand", 578, 40, 2, false, [this](TObject* s) { HandCursorButClick(s); });
  OnePageBut = SpeedButton(bar, "1", 624, 25, 3, false, [this](TObject* s) {
    ScrollBox1Resize(s);
    // The mouse's release selects the whole page.
    ZoomBox->SetItemIndex(zmFitPage);
    ScrollBox1Resize(s);
  });
  TwoPageBut = SpeedButton(bar, "2", 651, 25, 3, false, [this](TObject* s) {
    // Fit To Page has to be chosen before the layout, which presses the one-page button for every
    // other zoom item.
    ZoomBox->SetItemIndex(zmFitPage);
    ScrollBox1Resize(s);
  });
  CloseBut = Button(bar, "Close", 684, [this](TObject*) { Close(); });

  StatBarPanel = std::make_unique<TPanel>(this);
  StatBarPanel->SetHeight(30);
  StatBarPanel->SetAlign(alBottom);
  MoveButPanel = std::make_unique<TPanel>(StatBarPanel.get());
  MoveButPanel->SetBounds(0, 0, 140, 30);
  MoveButPanel->SetBevelOuter(bvNone);
  TWinControl* moves = MoveButPanel.get();
  FirstPageSpeed = SpeedButton(moves, "|<", 2, 26, 0, false, [this](TObject* s) { FirstPageSpeedClick(s); });
  PrevPageSpeed = SpeedButton(moves, "<", 29, 26, 0, false, [this](TObject* s) { PrevPageButClick(s); });
  NextPageSpeed = SpeedButton(moves, ">", 56, 26, 0, false, [this](TObject* s) { NextPageButClick(s); });
  LastPageSpeed = SpeedButton(moves, ">|", 83, 26, 0, false, [this](TObject* s) { LastPageSpeedClick(s); });
  PageNumSpeed = SpeedButton(moves, "#", 110, 26, 0, false, [this](TObject* s) { PageNumSpeedClick(s); });
  for (TSpeedButton* b : {FirstPageSpeed.get(), PrevPageSpeed.get(), NextPageSpeed.get(), LastPageSpeed.get(),
                          PageNumSpeed.get()})
    b->SetTop(2);
  CurPageLabel = std::make_unique<TLabel>(StatBarPanel.get());
  CurPageLabel->SetBounds(146, 6, 120, 18);
  ZoomLabel = std::make_unique<TLabel>(StatBarPanel.get());
  ZoomLabel->SetBounds(272, 6, 70, 18);
  HintLabel = std::make_unique<TLabel>(StatBarPanel.get());
  HintLabel->SetBounds(348, 6, 400, 18);

  ScrollBox1 = std::make_unique<TScrollBox>(this);
  ScrollBox1->SetAlign(alClient);
  ContainPanel = std::make_unique<TPanel>(&ScrollBox1->Viewport());
  ContainPanel->SetColor(clBtnShadow);
  ContainPanel->SetBevelOuter(bvNone);
  PagePanel = std::make_unique<TPanel>(ContainPanel.get());
  PagePanel->SetColor(clWindow);
  PagePanel->SetBevelOuter(bvNone);
  PagePanel2 = std::make_unique<TPanel>(ContainPanel.get());
  PagePanel2->SetColor(clWindow);
  PagePanel2->SetBevelOuter(bvNone);
  PagePanel2->SetVisible(false);
  PB1 = std::make_unique<TPaintBox>(PagePanel.get());
  PB1->SetAlign(alClient);
  PB2 = std::make_unique<TPaintBox>(PagePanel2.get());
  PB2->SetAlign(alClient);
  // Both boxes share one handler, and PBPaint tells them apart by their pointer. The mouse
  // handlers below are set on PB1 alone, so the zoom and hand tools act on the first page.
  for (TPaintBox* box : {PB1.get(), PB2.get()})
    box->OnPaint = [this](TPaintBox* b, TCanvas& canvas, const TRect&) { PBPaint(b, canvas); };
  PB1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PB1MouseDown(s, b, sh, x, y); };
  PB1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { PB1MouseMove(s, sh, x, y); };
  PB1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { PB1MouseUp(s, b, sh, x, y); };
  ScrollBox1->SetContent(ContainPanel.get());
  ScrollBox1->OnResize = [this](TObject* s) { ScrollBox1Resize(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s) { FormClose(s); };
  SetWindowState(wsMaximized);

  // Create: the zoom and units, the tools' cursors, the zoom tool, then the recording.
  ZoomBox->SetItemIndex(zmFitPage);
  UnitsBox->SetItemIndex(0);
  OnePageBut->SetDown(true);
  LoadCursorResource(CursorZoom, "ZOOM_CURSOR", 6, 6);
  LoadCursorResource(CursorHand, "HAND_CURSOR", 8, 8);
  // Follows the loading of the cursors, since the button's handler gives CursorZoom to both boxes.
  ZoomCursorBut->Click();
  // Until this point FRecorder is null, and a resize or paint that arrives during construction
  // returns early.
  FRecorder = std::make_unique<TMetaFilePrinter>();
  TPrnStatusForm status;
  status.DoPreview(viewer, FRecorder.get(), abort);
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::FormShow(TObject*) {
  SetCurrentPage(0);
  CheckEnable();
  ScrollBox1Resize(nullptr);
}

void TPreviewForm::FormClose(TObject*) {
  // The recorded pages stay until the window goes: a modal window is shown again only by its
  // creator, which frees it after it closed.
}

// Takes a page counted from 0 and shows it counted from 1. The range is the caller's concern, and
// the buttons are not updated here; Navigate adds that step.
void TPreviewForm::SetCurrentPage(int page) {
  FCurrentPage = page;
  char text[64];
  std::snprintf(text, sizeof text, "Page %d of %d", page + 1, PageCount());
  CurPageLabel->SetCaption(text);
  PB1->Invalidate();
  PB2->Invalidate();
}

// The status bar buttons copy the state of Next and Prev, so those two are set first. With three
// pages, page 0 enables Next and Last, and page 2 enables Prev and First.
void TPreviewForm::CheckEnable() {
  NextPageBut->SetEnabled(FCurrentPage + 1 < PageCount());
  PrevPageBut->SetEnabled(FCurrentPage > 0);
  NextPageSpeed->SetEnabled(NextPageBut->Enabled());
  LastPageSpeed->SetEnabled(NextPageBut->Enabled());
  PrevPageSpeed->SetEnabled(PrevPageBut->Enabled());
  FirstPageSpeed->SetEnabled(PrevPageBut->Enabled());
  PageNumSpeed->SetEnabled(PageCount() > 1);
}

void TPreviewForm::Navigate(int page) {
  SetCurrentPage(page);
  CheckEnable();
}

void TPreviewForm::NextPageButClick(TObject*) {
  // Moves by one page in the two-page view as well: pages 1 and 2 are followed by 2 and 3.
  if (FCurrentPage + 1 < PageCount()) Navigate(FCurrentPage + 1);
}

void TPreviewForm::PrevPageButClick(TObject*) {
  if (FCurrentPage > 0) Navigate(FCurrentPage - 1);
}

void TPreviewForm::FirstPageSpeedClick(TObject*) { Navigate(0); }

void TPreviewForm::LastPageSpeedClick(TObject*) { Navigate(std::max(0, PageCount() - 1)); }

void TPreviewForm::PageNumSpeedClick(TObject*) {
  TGoPageForm dialog;
  dialog.PageNum->SetMaxValue(PageCount());
  dialog.PageNum->SetValue(FCurrentPage + 1);
  // The dialog counts from 1, the form from 0. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp requires, when there are no pages.
  if (dialog.ShowModal() == mrOk) Navigate(std::clamp(dialog.PageNum->Value() - 1, 0, std::max(0, PageCount() - 1)));
}

void TPreviewForm::ZoomBoxChange(TObject* sender) {
  // The first pass may show or hide the scroll bars, which changes the room.
  ScrollBox1Resize(sender);
  ScrollBox1Resize(sender);
}

// Turns the chosen zoom item into a factor, sizes and centres the page panels, then updates the
// scroll ranges and the label. Every zoom or page-layout change ends up here, so it must bear
// being called repeatedly.
void TPreviewForm::ScrollBox1Resize(TObject*) {
  if (!FRecorder || !ScrollBox1 || !PB2) return;
  const double ppi = ScreenPixelsPerInch;
  const double pw = FRecorder->PhysicalWidth(), ph = FRecorder->PhysicalHeight();
  const double lx = FRecorder->LogPixelsX(), ly = FRecorder->LogPixelsY();
  int item = ZoomBox->ItemIndex();
  if (item < 0) {
    ZoomBox->SetItemIndex(zmFitPage);
    item = zmFitPage;
  }
  FitPageBut->SetDown(item == zmFitPage);
  FitWidthBut->SetDown(item == zmFitWidth);
  if (item != zmFitPage && item != zmFitWidth) {
    FitPageBut->SetDown(false);
    FitWidthBut->SetDown(false);
  }
  // Nothing recorded: no sheet to measure.
  if (pw <= 0 || ph <= 0 || lx <= 0 || ly <= 0) return;
  const int clientW = ScrollBox1->ViewWidth(), clientH = ScrollBox1->ViewHeight();
  double zoom;
  switch (item) {
    // The 20 pixels are a margin of 10 on either side. At 120 pixels per inch, a view 680 high and
    // a sheet of 11 inches give 660 / 120 / 11 = 0.5, and the page becomes 660 pixels high.
    case zmFitPage: zoom = (clientH - 20) / ppi / (ph / ly); break;
    case zmFitWidth: zoom = (clientW - 20) / ppi / (pw / lx); break;
    // FZoom holds the factor set by a click of the zoom tool, or else the one from the last
    // layout.
    case zmCustom: zoom = FZoom; break;
    case zm25: zoom = 0.25; break;
    case zm50: zoom = 0.5; break;
    case zm75: zoom = 0.75; break;
    case zm100: zoom = 1.0; break;
    case zm125: zoom = 1.25; break;
    case zm150: zoom = 1.5; break;
    case zm200: zoom = 2.0; break;
    case zm300: zoom = 3.0; break;
    case zm400: zoom = 4.0; break;
    default: zoom = 1.0; break;
  }
  // A NaN would pass through std::clamp unchanged, so it is replaced first. A view under 20 pixels
  // gives a negative fit, which the clamp raises to MinZoom.
  zoom = std::clamp(std::isfinite(zoom) ? zoom : 1.0, MinZoom, MaxZoom);
  if (item != zmFitPage) OnePageBut->SetDown(true);

  const bool two = TwoPageBut->Down();
  const int pageH = static_cast<int>(std::trunc(ppi * zoom * ph / ly));
  const int pageW = static_cast<int>(std::trunc(ppi * zoom * pw / lx));
  // Two pages of 500 need 1040: a margin of 10, a page, a gap of 20, the other page and a margin
  // of 10.
  const int w = pageW + 20 + (two ? pageW + 20 : 0);
  // The container covers at least the view less one pixel, which leaves room to centre small
  // pages.
  const int containH = std::max(pageH + 20, clientH - 1);
  const int containW = std::max(w, clientW - 1);
  ContainPanel->SetBounds(ContainPanel->Left(), ContainPanel->Top(), containW, containH);
  const int top = containH > pageH + 20 ? containH / 2 - pageH / 2 : 10;
  // Half the pages' width, without the margins, is taken from the middle. With w at 1040 and a
  // container of 1200, left is 600 - 510 = 90, and the second page ends at 1110, again 90 from the
  // edge.
  const int left = w < containW ? containW / 2 - (w - 20) / 2 : 10;
  PagePanel->SetBounds(left, top, pageW, pageH);
  PagePanel2->SetBounds(left + pageW + 20, top, pageW, pageH);
  PagePanel2->SetVisible(two);
  ScrollBox1->SetBarsVisible(pageW + 20 > ScrollBox1->Width() || pageH + 20 > ScrollBox1->Height());
  ScrollBox1->UpdateRanges();
  // Kept for every mode, so the zoom tool continues from what is on screen: after a fit of 0.5, a
  // left click gives 0.75.
  FZoom = zoom;
  ZoomLabel->SetCaption(ZoomText(zoom));
  PB1->Invalidate();
  PB2->Invalidate();
}

void TPreviewForm::PBPaint(TPaintBox* box, TCanvas& canvas) {
  if (!FRecorder) return;
  const bool second = box == PB2.get();
  // The second box shows the page after the current one. Past the last page it gets -1 below and
  // stays a blank sheet, with the grid if that is on.
  const int page = second ? FCurrentPage + 1 : FCurrentPage;
  const bool shown = page < PageCount() && (!second || TwoPageBut->Down());
  PaintPreviewPage(canvas, box->Width(), box->Height(), *FRecorder, shown ? page : -1, GridBut->Down(),
                   UnitsBox->ItemIndex() == 1);
}

void TPreviewForm::ZoomCursorButClick(TObject*) {
  // Only the cursors change here; PB1MouseDown asks the buttons themselves which tool is active.
  PB1->SetCursor(CursorZoom);
  PB2->SetCursor(CursorZoom);
}

void TPreviewForm::HandCursorButClick(TObject*) {
  PB1->SetCursor(CursorHand);
  PB2->SetCursor(CursorHand);
}

void TPreviewForm::PB1MouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
  if (ZoomCursorBut->Down()) {
    // The spot is kept as a fraction of the page, taken before the layout changes the panel's
    // size. A page without width or height gives 0 instead of a division by zero.
    const float fx = PagePanel->Width() > 0 ? static_cast<float>(x) / PagePanel->Width() : 0;
    const float fy = PagePanel->Height() > 0 ? static_cast<float>(y) / PagePanel->Height() : 0;
    const bool left = (shift & ssLeft) || button == mbLeft;
    const bool right = (shift & ssRight) || button == mbRight;
    double zoom = FZoom;
    if (left) zoom *= 1.5;
    if (right) zoom /= 1.5;
    // The factor and the Custom item must both be set before the layout, which reads FZoom for
    // that item and would otherwise work out its own value.
    FZoom = std::clamp(zoom, MinZoom, MaxZoom);
    ZoomBox->SetItemIndex(zmCustom);
    ScrollBox1Resize(nullptr);
    // The spot clicked comes to the middle of the view.
    ScrollBox1->SetHorzPosition(static_cast<int>(std::trunc(PagePanel->Width() * fx)) - ScrollBox1->Width() / 2);
    ScrollBox1->SetVertPosition(static_cast<int>(std::trunc(PagePanel->Height() * fy)) - ScrollBox1->Height() / 2);
  } else if (HandCursorBut->Down()) {
    FDragX = x;
    FDragY = y;
    FDragging = true;
  }
}

void TPreviewForm::PB1MouseMove(TObject*, TShiftState, int x, int y) {
  if (!FDragging) return;
  // The start point is not updated, because the box moves along with the scrolling. Pressed at 100
  // and dragged to 90, the view scrolls by 10 and the mouse is over 100 again.
  ScrollBox1->SetHorzPosition(ScrollBox1->HorzPosition() + FDragX - x);
  ScrollBox1->SetVertPosition(ScrollBox1->VertPosition() + FDragY - y);
}

void TPreviewForm::PB1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { FDragging = false; }

void TPreviewForm::PrintButClick(TObject*) {
  PrintDialog1.MaxPage = PageCount();
  PrintDialog1.ToPage = PageCount();
  PrintDialog1.Options = poPageNums;
  TPrnStatusForm status;
  // Cancelling the dialog leaves before anything is printed.
  if (!PrintDialog1.Execute(this)) return;
  // The whole document is the default; the dialog's page numbers count from 1 and are used only
  // when a page range was chosen.
  int from = 1, to = PageCount();
  if (PrintDialog1.PrintRange == prPageNums) {
    from = PrintDialog1.FromPage;
    to = PrintDialog1.ToPage;
  }
  bool abort = false;
  // Printing gets the viewer, not the recorded pages, and an abort flag that starts out false each
  // time.
  status.DoPrint(FViewer, from, to, abort);
}

// Escape closes the window and is not passed on; all other keys go to the base form.
void TPreviewForm::KeyDown(int& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    key = 0;
    Close();
    return;
  }
  TForm::KeyDown(key, shift);
}
