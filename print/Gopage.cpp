// The go-to-page dialog.
#include "print/Gopage.h"

TGoPageForm::TGoPageForm() {
  SetCaption("Go to Page Number");
  SetWindowBounds(0, 0, 200, 110);
  PageNum = std::make_unique<TSpinEdit>(this);
  PageNum->SetBounds(40, 16, 120, 22);
  // The upper limit is left to the caller, which knows the page count.
  PageNum->SetMinValue(1);
  PageNum->SetValue(1);
  PageNum->OnEnter = [this](TObject* s) { PageNumEnter(s); };
  PageNum->OnKeyDown = [this](TObject* s, int& key, TShiftState shift) { PageNumKeyDown(s, key, shift); };
  OKBtn = std::make_unique<TButton>(this);
  OKBtn->SetCaption("OK");
  OKBtn->SetBounds(16, 56, 75, 25);
  OKBtn->OnClick = [this](TObject*) { SetModalResult(mrOk); };
  CancelBtn = std::make_unique<TButton>(this);
  CancelBtn->SetCaption("Cancel");
  CancelBtn->SetBounds(108, 56, 75, 25);
  CancelBtn->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
}

TGoPageForm::~TGoPageForm() = default;

// With the old number selected, typing replaces it.
void TGoPageForm::PageNumEnter(TObject*) { PageNum->SelectAll(); }

void TGoPageForm::PageNumKeyDown(TObject*, int& key, TShiftState) {
  if (key != VK_RETURN) return;
  // Zeroing the key marks it as handled; the click then runs the OK button's handler, which sets
  // mrOk as a mouse click would. Other keys pass through untouched.
  key = 0;
  OKBtn->Click();
}
