// The print status window: a small modal window that runs a viewer's preview pass or print job,
// started by a message it posts to itself once it is on screen, showing which page is being made
// and offering a Cancel button that the job sees between pages.
#pragma once

#include <memory>

#include "controls/DocViewer.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/MetaFilePrinter.h"
#include "platform/StdCtrls.h"

constexpr unsigned WM_StartPreview = WM_USER + 22;
constexpr unsigned WM_StartPrint = WM_USER + 23;

class TPrnStatusForm : public TForm {
 public:
  TPrnStatusForm();
  // Takes the window's progress hook off a viewer that is still there.
  ~TPrnStatusForm() override;

  // Runs the viewer's preview pass into the recorder inside the modal window; abort tells that the
  // window closed cancelled (by Cancel or by a failure, which is reported).
  void DoPreview(TDocViewer* viewer, TMetaFilePrinter* recorder, bool& abort);
  // The same for printing pages fromPage to toPage.
  void DoPrint(TDocViewer* viewer, int fromPage, int toPage, bool& abort);
  // The viewer's progress hook: the label follows the page; after Cancel the job is told to stop.
  void ShowPageProgress(TObject* sender, int numPage, bool& stopPrinting);
  void CancelButtonClick(TObject* sender);
  bool Cancelled() const { return FCancelled; }

  std::unique_ptr<TLabel> StatusLabel;
  std::unique_ptr<TButton> CancelButton;

 protected:
  void WndProc(TMessage& message) override;
  // Esc presses Cancel.
  void KeyDown(int& key, TShiftState shift) override;

 private:
  void Start(TDocViewer* viewer, unsigned message, bool& abort);
  void Run(bool preview);
  void ReleaseViewer();

  TDocViewer* FViewer = nullptr;
  std::shared_ptr<const bool> FViewerAlive;
  TMetaFilePrinter* FRecorder = nullptr;
  int FFromPage = 1, FToPage = 1;
  bool FCancelled = false;
};
