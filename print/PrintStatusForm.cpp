// The print status window.
#include "print/PrintStatusForm.h"

#include <exception>

#include "platform/Dialogs.h"

// Runs a viewer's page pass inside a modal loop. DoPreview and DoPrint store their parameters and
// call Start, which hooks the viewer's progress event, posts the start message and enters
// ShowModal; the message then reaches WndProc, which calls Run. Cancelling only sets a flag:
// ShowPageProgress hands it to the job at its next call, and Run turns it into the modal result
// that Start reads back as abort.
TPrnStatusForm::TPrnStatusForm() {
  SetCaption("PrnStatusForm");
  // Designed at 120 pixels per inch: 332 by 155 there.
  SetWindowBounds(0, 0, 266, 124);
  StatusLabel = std::make_unique<TLabel>(this);
  StatusLabel->SetBounds(8, 16, 250, 24);
  StatusLabel->Alignment = taCenter;
  StatusLabel->SetCaption("Status");
  CancelButton = std::make_unique<TButton>(this);
  CancelButton->SetCaption("Cancel");
  CancelButton->SetBounds(95, 64, 75, 25);
  CancelButton->OnClick = [this](TObject* sender) { CancelButtonClick(sender); };
}

TPrnStatusForm::~TPrnStatusForm() { ReleaseViewer(); }

// The shared flag outlives the viewer, so FViewer is not touched once its owner has destroyed it.
// Clearing both fields makes the destructor's call after Start a no-op.
void TPrnStatusForm::ReleaseViewer() {
  if (FViewer && FViewerAlive && *FViewerAlive) FViewer->OnPageProgress = nullptr;
  FViewer = nullptr;
  FViewerAlive.reset();
}

void TPrnStatusForm::Start(TDocViewer* viewer, unsigned message, bool& abort) {
  FViewer = viewer;
  FViewerAlive = viewer ? viewer->AliveToken() : nullptr;
  if (viewer) viewer->OnPageProgress = [this](TObject* s, int page, bool& stop) { ShowPageProgress(s, page, stop); };
  // Posted rather than sent, so the message waits in the queue until ShowModal's own loop
  // dispatches it.
  PostMessage(this, message);
  abort = ShowModal() == mrCancel;
  ReleaseViewer();
}

void TPrnStatusForm::DoPreview(TDocViewer* viewer, TMetaFilePrinter* recorder, bool& abort) {
  FRecorder = recorder;
  Start(viewer, WM_StartPreview, abort);
}

void TPrnStatusForm::DoPrint(TDocViewer* viewer, int fromPage, int toPage, bool& abort) {
  FFromPage = fromPage;
  FToPage = toPage;
  Start(viewer, WM_StartPrint, abort);
}

void TPrnStatusForm::ShowPageProgress(TObject*, int numPage, bool& stopPrinting) {
  if (FCancelled) {
    stopPrinting = true;
  } else {
    StatusLabel->SetCaption(numPage == 0 ? "Formating" : "Page Number " + std::to_string(numPage));
  }
  Update();
}

void TPrnStatusForm::CancelButtonClick(TObject*) { FCancelled = true; }

void TPrnStatusForm::Run(bool preview) {
  try {
    if (FViewer) {
      if (preview && FRecorder)
        FViewer->PreviewPages(*FRecorder);
      else if (!preview)
        FViewer->PrintPages(FFromPage, FToPage);
    }
    // A Cancel pressed too late to stop the job still gives mrCancel.
    SetModalResult(FCancelled ? mrCancel : mrOk);
  } catch (const std::exception& e) {
    ShowErrorMessage(e.what());
    SetModalResult(mrCancel);
  }
}

void TPrnStatusForm::WndProc(TMessage& message) {
  if (message.Msg == WM_StartPreview)
    Run(true);
  else if (message.Msg == WM_StartPrint)
    Run(false);
}

void TPrnStatusForm::KeyDown(int& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    CancelButton->Click();
    key = 0;
    return;
  }
  TForm::KeyDown(key, shift);
}
