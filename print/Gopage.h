// The go-to-page dialog of the preview: a page number between 1 and the page count.
#pragma once

#include <memory>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

class TGoPageForm : public TForm {
 public:
  TGoPageForm();
  ~TGoPageForm() override;
  std::unique_ptr<TSpinEdit> PageNum;
  std::unique_ptr<TButton> OKBtn;
  std::unique_ptr<TButton> CancelBtn;

  void PageNumEnter(TObject* sender);
  // Enter presses OK.
  void PageNumKeyDown(TObject* sender, int& key, TShiftState shift);
};
