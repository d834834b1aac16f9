// TDocViewer's remaining services: find, select all, the selection's length and its copy, the
// NoSelect switch, form submissions delivered through a posted message, a focused form control
// scrolled into view, form values saved and restored, clearing the view, and drag and drop.
#include <algorithm>
#include <cstdlib>

#include "controls/DocViewer.h"
#include "engine/TextSection.h"

namespace {

constexpr size_t FindBufferLength = 255;  // characters of a search text that are looked for
constexpr int ViewBottomMargin = 20;      // a point this near the view's bottom counts as out of view

}  // namespace

bool TDocViewer::FindInDocument(const std::string& text, bool matchCase) {
  if (text.empty()) return false;
  // A longer text is cut to what the search looks at; a zero byte ends it, as it ends a search.
  std::string pattern = text.substr(0, FindBufferLength);
  pattern.erase(std::find(pattern.begin(), pattern.end(), '\0'), pattern.end());
  if (pattern.empty()) return false;
  const int p = FSectionList->SearchText(FCaretPos, pattern, matchCase);
  if (p < 0) return false;
  FSectionList->SelB = p;
  FSectionList->SelE = p + static_cast<int>(pattern.size());
  FCaretPos = FSectionList->SelE;  // the next search starts after this match
  int x = 0, y = 0;
  if (FSectionList->CaretToPoint(&FPaintPanel->Canvas(), p, x, y)) {
    const int top = VPosition();
    if (y < top || y - top > ClientHeight() - ViewBottomMargin) SetVPosition(y - ClientHeight() / 2);
    InvalidateView();
  }
  return true;
}

void TDocViewer::SelectAllText() {
  if (FSectionList->Count() == 0 || FNoSelect) return;
  TSectionBase* last = FSectionList->Items(FSectionList->Count() - 1);
  FSectionList->SelB = 0;
  FSectionList->SelE = last->StartCurs + last->Len;
  InvalidateView();
}

int TDocViewer::SelectionLength() const {
  const int b = FSectionList->SelB, e = FSectionList->SelE;
  return b == FCaretPos ? e - b : b - e;
}

void TDocViewer::CopyText() { FSectionList->ClipboardCopy(); }

void TDocViewer::SetNoSelect(bool value) {
  if (value == FNoSelect) return;
  FNoSelect = value;
  if (value) {
    FSectionList->SelB = FSectionList->SelE = -1;
    Repaint();
  }
}

// ---------------------------------------------------------------------------------------------
// Form submission

void TDocViewer::FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                            const std::string& method, std::unique_ptr<TStringList> results) {
  if (!OnFormSubmit) return;
  // The event runs after the click or key that submitted the form has been handled, when its
  // handler may safely load another document.
  FPendingSubmits.push_back(TPendingSubmit{action, target, encType, method, std::move(results)});
  PostMessage(this, WM_FormSubmit);
}

void TDocViewer::FireFormSubmit() {
  if (FPendingSubmits.empty()) return;
  TPendingSubmit submit = std::move(FPendingSubmits.front());
  FPendingSubmits.pop_front();
  // Without a handler now (it was cleared meanwhile) the pairs are freed with submit.
  if (OnFormSubmit)
    OnFormSubmit(this, submit.Action, submit.Target, submit.EncType, submit.Method, std::move(submit.Results));
}

// ---------------------------------------------------------------------------------------------
// Form controls and values

void TDocViewer::ShowFocusedControl(TObject* control) {
  auto* formControl = dynamic_cast<TFormControlObj*>(control);
  if (!formControl) return;
  const int y = formControl->TopY();
  const int top = VPosition();
  if (y < top || y - top > ClientHeight() - ViewBottomMargin) {
    SetVPosition(y - ClientHeight() / 2);
    InvalidateView();
  }
}

std::unique_ptr<TFreeList<TStringList>> TDocViewer::SaveFormState() { return FSectionList->GetFormData(); }

void TDocViewer::RestoreFormState(const TFreeList<TStringList>* list) {
  if (list) FSectionList->SetFormData(*list);
}

// ---------------------------------------------------------------------------------------------
// Clearing the view

void TDocViewer::ClearView() {
  if (FProcessing) return;
  FHoverTimer->SetEnabled(false);
  FSectionList->ClearDocument();
  ++FClearCount;
  if (FOwnsImageCache && FImageCache) FImageCache->Clear();
  ApplyViewerDefaults();
  FBase.clear();
  FPresetBase.clear();
  FBaseTarget.clear();
  FTitle.clear();
  FDocHeight = 0;
  FVScrollBar->SetScrollMax(0);
  FVScrollBar->Hide();
  FVScrollBar->SetHeight(FPaintPanel->Height());
  FHScrollBar->Hide();
  MoveCaret(0);
  FSelectionAnchor = -1;
  if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
  InvalidateView();
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

void TDocViewer::SetOnDragDrop(TDragDropEvent handler) {
  FOnDragDropKept = std::move(handler);
  if (FOnDragDropKept)
    FPaintPanel->OnDragDrop = [this](TObject*, TObject* source, int x, int y) {
      if (FOnDragDropKept) FOnDragDropKept(this, source, x, y);
    };
  else
    FPaintPanel->OnDragDrop = nullptr;
}

void TDocViewer::SetOnDragOver(TDragOverEvent handler) {
  FOnDragOverKept = std::move(handler);
  if (FOnDragOverKept)
    FPaintPanel->OnDragOver = [this](TObject*, TObject* source, int x, int y, TDragState state, bool& accept) {
      if (FOnDragOverKept) FOnDragOverKept(this, source, x, y, state, accept);
    };
  else
    FPaintPanel->OnDragOver = nullptr;
}
