// Forms and the form-control base: creating forms and joining controls to them, reset, submission
// through the document's host, saving and restoring values, focus and click handling of native
// controls, and the look-ups of the controls placed in a section.
#include "engine/HtmlForms.h"

#include <algorithm>

#include "engine/FormControls.h"
#include "engine/HtmlScanner.h"
#include "engine/SectionList.h"
#include "engine/StyleBase.h"
#include "engine/TextSection.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

// Controls attach themselves to a form as they are constructed, and the form then works by looping
// over FormMembers and calling virtual methods, so each control kind decides what reset,
// submission and restoring mean for it. A submission runs from ControlKeyPress or another caller
// through SubmitForm and GetFormValues to the document's host. Native control events go the other
// way, through the control to its DocumentRoot. The section look-ups at the end depend on a list
// sorted by Pos.
ThtmlForm* CurrentForm = nullptr;

// ---- ThtmlForm ------------------------------------------------------------------------------

ThtmlForm::ThtmlForm(TSectionList* document, TAttributeList* attributes) : FormDocument(document) {
  if (document) document->Forms.Add(this);
  if (!attributes) return;
  for (const TAttribute* attribute : *attributes) {
    switch (attribute->Symbol) {
      case MethodSy:
        // The case stays as written, and a FORM without METHOD keeps the default "Get"; "DELETE"
        // would be stored as "DELE".
        FormMethod = attribute->Text.substr(0, MethodLength);
        break;
      case ActionSy:
        FormAction = attribute->Text;
        break;
      case TargetSy:
        FormTarget = attribute->Text;
        break;
      case EnctypeSy:
        FormEncType = attribute->Text;
        break;
      default:
        break;
    }
  }
}

ThtmlForm::~ThtmlForm() {
  // The next control constructor reads CurrentForm->FormDocument, so the global must not keep
  // pointing at a destroyed form.
  if (CurrentForm == this) CurrentForm = nullptr;
}

void ThtmlForm::AddControl(TFormControlObj* control) { FormMembers.Add(control); }

void ThtmlForm::UncheckOtherRadios(TRadioButtonFormControlObj* radio) {
  if (!radio || radio->NameAttr.empty()) return;
  for (TFormControlObj* control : FormMembers) {
    auto* other = dynamic_cast<TRadioButtonFormControlObj*>(control);
    if (other && other != radio && AnsiSameText(other->NameAttr, radio->NameAttr)) other->SetChecked(false);
  }
}

void ThtmlForm::ResetForm() {
  for (TFormControlObj* control : FormMembers) control->Reset();
}

void ThtmlForm::ControlKeyPress(TObject* sender, char& key) {
  if (key == '\r' && dynamic_cast<TEdit*>(sender)) {
    SubmitForm(std::string());
    // Clearing the key marks it as handled, so the edit does not process the Enter as well.
    key = 0;
  }
}

std::unique_ptr<TStringList> ThtmlForm::GetFormValues() {
  auto values = std::make_unique<TStringList>();
  for (TFormControlObj* control : FormMembers) {
    std::string pair;
    // Indexes run from 0 until SubmitPair returns false. An empty pair is skipped without ending
    // the loop: results "", "c=2", then false add just "c=2". Clearing pair keeps an old text from
    // being added again when a call leaves it untouched.
    for (int i = 0; control->SubmitPair(i, pair); ++i) {
      if (!pair.empty()) values->Add(pair);
      pair.clear();
    }
  }
  return values;
}

void ThtmlForm::SubmitForm(const std::string& extra) {
  if (!FormDocument) return;
  TDocumentHost& host = FormDocument->Host();
  // Asked before the pairs are collected, so a host that takes no submissions costs no work.
  if (!host.AnswersFormSubmit()) return;
  std::unique_ptr<TStringList> values = GetFormValues();
  if (!extra.empty()) values->Add(extra);
  host.FormSubmit(FormAction, FormTarget, FormEncType, FormMethod, std::move(values));
}

void ThtmlForm::SetFormValues(const TStringList& values) {
  for (TFormControlObj* control : FormMembers) {
    // Runs even for a control that no saved line matches, because a missing pair can itself be the
    // saved state.
    control->ClearForRestore();
    int k = 0;
    for (int i = 0; i < values.Count(); ++i) {
      const std::string& line = values.Strings(i);
      const size_t eq = line.find('=');
      // Splits at the first "=", so "q=a=b" restores "a=b" to q. Names match without regard to
      // case.
      if (eq == std::string::npos || !AnsiSameText(line.substr(0, eq), control->NameAttr)) continue;
      control->RestoreValue(k, line.substr(eq + 1));
      // k counts this control's matches, not lines: with "a=1", "b=2", "a=3", control a receives
      // index 0 with "1" and index 1 with "3".
      ++k;
    }
  }
}

void ThtmlForm::SizeControls(TCanvas& canvas) {
  for (TFormControlObj* control : FormMembers) control->SizeControl(canvas);
}

// ---- TFormControlObj ------------------------------------------------------------------------

TFormControlObj::TFormControlObj(TSectionList* document, TAttributeList* attributes, int position)
    : Pos(position), DocumentRoot(document) {
  // A control outside any FORM joins the document's own form, made by the first such control.
  if (!CurrentForm || CurrentForm->FormDocument != document) CurrentForm = new ThtmlForm(document, nullptr);
  if (document) document->FormControlList.Add(this);
  OwnerForm = CurrentForm;
  if (attributes) {
    TAttribute* attribute;
    if (attributes->FindAttribute(ValueSy, attribute)) ValueAttr = attribute->Text;
    if (attributes->FindAttribute(NameSy, attribute)) NameAttr = attribute->Text;
    if (attributes->FindAttribute(OnclickSy, attribute)) OnClickAttr = attribute->Text;
    const std::string id = attributes->IdValue();
    if (!id.empty() && document && document->IDNameList) document->IDNameList->AddObject(id, this);
  }
  // Only the pointer may be stored here: the derived part is not constructed yet, so virtual calls
  // would not reach its overrides.
  OwnerForm->AddControl(this);
}

TFormControlObj::~TFormControlObj() = default;

TWinControl* TFormControlObj::ControlParent() const {
  return DocumentRoot ? DocumentRoot->Host().ControlParent() : nullptr;
}

void TFormControlObj::HookEvents(TWinControl& control) {
  // The handlers capture a bare this, so the hooked control must not outlive this object.
  control.OnEnter = [this](TObject* sender) { ControlEnter(sender); };
  control.OnExit = [this](TObject* sender) { ControlExit(sender); };
}

void TFormControlObj::ApplyStyle(TProperties& props) {
  BoxProps values;
  props.CopyBoxProps(values);
  BoxEdges pixels;
  FloatBoxInPixels(values, StylePercentBase, props.EmSize, props.ExSize, pixels);
  auto spacing = [&](PropertyIndex index, int& target) {
    const int v = pixels[BoxEntry(index)];
    // An unset or auto margin leaves the present spacing alone. Negative margins are allowed, down
    // to -MaxControlSize.
    if (v != PropNotSet && v != PropAuto) target = std::clamp(v, -MaxControlSize, MaxControlSize);
  };
  spacing(PropertyIndex::MarginLeft, HSpaceLeft);
  spacing(PropertyIndex::MarginRight, HSpaceRight);
  const int width = pixels[BoxEntry(PropertyIndex::Width)];
  // Zero and negative sizes are ignored, so SpecWidth stays 0, meaning not given; 40000 is cut to
  // 32000.
  if (width > 0 && width != PropNotSet) SpecWidth = std::min(width, MaxControlSize);
  const int height = pixels[BoxEntry(PropertyIndex::Height)];
  if (height > 0 && height != PropNotSet) SpecHeight = std::min(height, MaxControlSize);
  AlignmentKind align;
  if (props.VerticalAlignOf(align) && align >= AlignTop && align <= AlignBottom) VertAlign = align;
}

// On false, width and height are left unwritten, so callers must test the result before reading
// them.
bool TFormControlObj::NativeControlSize(int& width, int& height) const {
  if (!NativeControl) return false;
  width = NativeControl->Width();
  height = NativeControl->Height();
  return true;
}

void TFormControlObj::ShowAt(int x, int y) {
  if (!NativeControl) return;
  NativeControl->SetBounds(x, y, NativeControl->Width(), NativeControl->Height());
  NativeControl->Show();
}

void TFormControlObj::ControlEnter(TObject*) {
  if (!DocumentRoot || DocumentRoot->Printing) return;
  DocumentRoot->Host().ControlFocused(this);
  // Controls out of view stay reachable by the Tab key: shown, but out of sight.
  for (TFormControlObj* control : DocumentRoot->FormControlList) {
    if (control->ShowIt || !control->NativeControl) continue;
    // Moved first and shown second, so the control never appears at its old place.
    control->NativeControl->SetLeft(TSectionList::HiddenControlX);
    control->NativeControl->Show();
  }
}

void TFormControlObj::ControlExit(TObject*) {
  if (DocumentRoot) DocumentRoot->PlaceFormControls();
}

void TFormControlObj::ControlClick(TObject*) {
  if (DocumentRoot) DocumentRoot->Host().ObjectClick(this, OnClickAttr);
}

bool TFormControlObj::ControlClickKeeps(TObject* sender) {
  // The root is copied first because the click may destroy this object, after which no member can
  // be read. On false the caller must not touch the control either.
  TSectionList* root = DocumentRoot;
  ControlClick(sender);
  // Only the address is compared: the control may be gone.
  return root && root->FormControlList.IndexOf(this) >= 0;
}

// ---- TFormControlList -----------------------------------------------------------------------

TFormControlObj* TFormControlList::FindFormControl(int pos) const {
  // The search needs the list in increasing Pos and may land on a later control: with controls at
  // 5 and 12, position 7 finds the one at 12, which the equality test turns into nullptr.
  auto it = FirstAtOrAfter(*this, pos);
  return it != end() && (*it)->Pos == pos ? *it : nullptr;
}

int TFormControlList::ControlHeight(int pos, int& align) const {
  TFormControlObj* control = FindFormControl(pos);
  int width, height;
  if (!control || !control->NativeControlSize(width, height)) return -1;
  align = control->VertAlign;
  return height;
}

int TFormControlList::ControlWidth(int pos, int& hspaceLeft, int& hspaceRight) const {
  TFormControlObj* control = FindFormControl(pos);
  int width, height;
  if (!control || !control->NativeControlSize(width, height)) return -1;
  hspaceLeft = control->HSpaceLeft;
  hspaceRight = control->HSpaceRight;
  return width;
}

int TFormControlList::NextControlPos(int pos) const {
  auto it = FirstAtOrAfter(*this, pos);
  // With controls at 5 and 12, position 7 gives 5, position 12 gives 0 and position 13 gives
  // NoNextObject.
  return it == end() ? NoNextObject : (*it)->Pos - pos;
}

// 0 and negative counts become 1, and 5000 becomes 1000.
int ClampControlCount(int value) { return std::clamp(value, MinControlCount, MaxControlCount); }
