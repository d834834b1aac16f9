// The print preview: the recorded pages of a viewer's document shown one or two at a time at a
// chosen zoom, with a grid in inches or centimetres, page navigation, zoom and hand tools, and
// printing of a page range through the print dialog and the status window.
#pragma once

#include <memory>
#include <vector>

#include "controls/DocViewer.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Printers.h"
#include "platform/StdCtrls.h"

// Where the grid's lines fall along a sheet extent pixels long at pixelsPerInch: one every inch,
// or every centimetre, from the sheet's edge.
std::vector<int> GridPositions(int extent, int pixelsPerInch, bool centimetres);

// Paints a recorded page (none: pageIndex outside the recording) filling a box of width by height
// pixels on canvas, the whole physical sheet in the box, and over it the grid when asked for.
void PaintPreviewPage(TCanvas& canvas, int width, int height, const TMetaFilePrinter& recorder, int pageIndex,
                      bool grid, bool centimetres);

// The zoom mode items of ZoomBox.
enum TZoomItem { zmFitPage, zmFitWidth, zmCustom, zm25, zm50, zm75, zm100, zm125, zm150, zm200, zm300, zm400 };

class TPreviewForm : public TForm {
 public:
  // The zoom stays within these bounds, whatever the tools and the window's size ask for.
  static constexpr double MinZoom = 0.1;
  static constexpr double MaxZoom = 10.0;
  static constexpr int CursorZoom = 40;  // cursor slots of the two tools
  static constexpr int CursorHand = 41;

  // Builds the window and records the viewer's pages under a status window; abort tells that the
  // recording was cancelled or failed (the window is then not to be shown).
  TPreviewForm(TDocViewer* viewer, bool& abort);
  ~TPreviewForm() override;

  TMetaFilePrinter* Recorder() const { return FRecorder.get(); }
  int PageCount() const { return FRecorder ? FRecorder->PageCount() : 0; }
  int CurrentPage() const { return FCurrentPage; }
  double Zoom() const { return FZoom; }

  void FormShow(TObject* sender);
  void FormClose(TObject* sender);
  void SetCurrentPage(int page);
  void CheckEnable();
  // Zoom and layout of the page panels.
  void ScrollBox1Resize(TObject* sender);
  void ZoomBoxChange(TObject* sender);
  void PBPaint(TPaintBox* box, TCanvas& canvas);
  void PB1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void PB1MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void PB1MouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void NextPageButClick(TObject* sender);
  void PrevPageButClick(TObject* sender);
  void FirstPageSpeedClick(TObject* sender);
  void LastPageSpeedClick(TObject* sender);
  void PageNumSpeedClick(TObject* sender);
  void PrintButClick(TObject* sender);
  void ZoomCursorButClick(TObject* sender);
  void HandCursorButClick(TObject* sender);

  std::unique_ptr<TPanel> ToolBarPanel;
  std::unique_ptr<TButton> PrintBut, PrevPageBut, NextPageBut, CloseBut;
  std::unique_ptr<TComboBox> ZoomBox, UnitsBox;
  std::unique_ptr<TSpeedButton> FitPageBut, FitWidthBut, GridBut, ZoomCursorBut, HandCursorBut, OnePageBut,
      TwoPageBut;
  std::unique_ptr<TPanel> StatBarPanel, MoveButPanel;
  std::unique_ptr<TSpeedButton> FirstPageSpeed, PrevPageSpeed, NextPageSpeed, LastPageSpeed, PageNumSpeed;
  std::unique_ptr<TLabel> CurPageLabel, ZoomLabel, HintLabel;
  std::unique_ptr<TScrollBox> ScrollBox1;
  std::unique_ptr<TPanel> ContainPanel, PagePanel, PagePanel2;
  std::unique_ptr<TPaintBox> PB1, PB2;
  TPrintDialog PrintDialog1;

 protected:
  // Esc closes the window.
  void KeyDown(int& key, TShiftState shift) override;

 private:
  void Navigate(int page);
  TDocViewer* FViewer;
  int FCurrentPage = 0;
  int FDragX = 0, FDragY = 0;
  bool FDragging = false;
  std::unique_ptr<TMetaFilePrinter> FRecorder;
  double FZoom = 0;
};
