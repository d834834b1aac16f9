// Forms of a document and the base of their controls: a FORM with its method, action, target and
// controls (reset, submission, saved values), the control base that owns a native window control
// on the viewer's paint panel, and the list of the controls that one text section places.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/HtmlBase.h"
#include "engine/HtmlUtils.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TAttributeList;
class TFormControlObj;
class TProperties;
class TRadioButtonFormControlObj;
class TSectionList;

// A FORM of a document. The document root owns its forms; a form owns its controls.
class ThtmlForm : public TObject {
 public:
  static constexpr size_t MethodLength = 4;  // METHOD is kept to its first four characters

  // A form of the document (appended to its list of forms) with the FORM's attributes (or none).
  ThtmlForm(TSectionList* document, TAttributeList* attributes);
  ~ThtmlForm() override;
  ThtmlForm(const ThtmlForm&) = delete;
  ThtmlForm& operator=(const ThtmlForm&) = delete;

  void AddControl(TFormControlObj* control);
  // Unchecks every other radio button of the form with the same NAME (ignoring case); nothing for
  // a radio button without a name.
  void UncheckOtherRadios(TRadioButtonFormControlObj* radio);
  // Every control back to the value the document gave it.
  void ResetForm();
  // The key handler of edits and text areas: Enter in a single-line edit submits the form and is
  // consumed; in a text area it is an ordinary line break.
  void ControlKeyPress(TObject* sender, char& key);
  // A new list of the form's name=value pairs, control by control; the caller owns it.
  virtual std::unique_ptr<TStringList> GetFormValues();
  // Hands the pairs, and extra (a clicked button's pair) last when it is not empty, to the
  // document's host; nothing when the host takes no submissions.
  void SubmitForm(const std::string& extra);
  // Puts saved pairs back: the K-th value of a name goes to each control of that name as its K-th
  // value. Lines without "=" and names no control has are ignored.
  virtual void SetFormValues(const TStringList& values);
  // Sizes every control's native control for a layout on the canvas.
  virtual void SizeControls(TCanvas& canvas);

  TSectionList* FormDocument;
  std::string FormMethod = "Get";
  std::string FormAction;
  std::string FormTarget;
  std::string FormEncType;
  TFreeList<TFormControlObj> FormMembers;  // in document order
};

// The form that controls made now join: set by the parser from FORM to its end, none between
// parses. A control made while it is none makes a form of its own for the document, which the
// controls that follow join.
extern ThtmlForm* CurrentForm;

// A form control placed in a document (INPUT, SELECT, TEXTAREA). Most own a native window control
// on the viewer's paint panel, made out of sight and moved into place when the document is
// painted; a document without a window makes none, and its controls keep the document's values.
class TFormControlObj : public TIDObject {
 public:
  static constexpr int CreateTop = -400;     // native controls are made out of sight
  static constexpr int StylePercentBase = 200;  // style percentages are of this many pixels
  static constexpr int MaxControlSize = 32000;  // no control is sized larger, whatever the document says

  // Joins the current form (or the document's own), takes VALUE, NAME and ONCLICK and lists an ID
  // as an anchor of the document.
  TFormControlObj(TSectionList* document, TAttributeList* attributes, int position);
  ~TFormControlObj() override;
  TFormControlObj(const TFormControlObj&) = delete;
  TFormControlObj& operator=(const TFormControlObj&) = delete;

  int TopY() override { return DrawY; }
  // The window control that takes the focus and the clicks (a radio button's inner button).
  virtual TWinControl* GetControl() const { return NativeControl.get(); }
  // Margins, width, height and vertical alignment from the element's style.
  virtual void ApplyStyle(TProperties& props);
  // The look of the control on a printed or previewed page, its top-left corner at X, Y.
  virtual void PaintOnCanvas(TCanvas& canvas, int x, int y) {}
  // Back to the value the document gave.
  virtual void Reset() {}
  // The index-th name=value pair: false when there is none; an empty text adds no pair.
  virtual bool SubmitPair(int index, std::string& pair) { return false; }
  // Takes the index-th saved value of this control's name.
  virtual void RestoreValue(int index, const std::string& value) {}
  // Prepares for restoring saved values.
  virtual void ClearForRestore() {}
  // Sizes the native control for a layout.
  virtual void SizeControl(TCanvas& canvas) {}

  // The size of the native control that is placed in the text; false without one.
  virtual bool NativeControlSize(int& width, int& height) const;
  // Shows the placed control at X, Y of the paint panel.
  void ShowAt(int x, int y);

  // The native control's events.
  void ControlEnter(TObject* sender);
  void ControlExit(TObject* sender);
  void ControlClick(TObject* sender);
  // ControlClick, answering whether the control is still part of its document afterwards: the
  // click's handler may have cleared the document, and the control with it.
  bool ControlClickKeeps(TObject* sender);

  int DrawY = 0;  // document Y of the control's top, set when its line is laid out
  int Pos = 0;    // its marker character in the section's text
  TSectionList* DocumentRoot;
  ThtmlForm* OwnerForm = nullptr;
  std::string ValueAttr;
  std::string NameAttr;
  uint8_t VertAlign = 4;  // 1 top, 2 middle, 3 baseline, 4 bottom
  int HSpaceLeft = 0;
  int HSpaceRight = 0;
  int SpecHeight = 0;  // from the style; 0 when not given
  int SpecWidth = 0;
  std::unique_ptr<TWinControl> NativeControl;  // the control placed in the text, or none
  bool ShowIt = false;  // the latest paint since the last scroll placed the control in view
  std::string OnClickAttr;

 protected:
  // The window native controls are made on; nullptr when the document has none.
  TWinControl* ControlParent() const;
  // Connects the native control's enter and exit events (and its key presses to the form, for
  // edits and text areas).
  void HookEvents(TWinControl& control);
};

// The form controls placed in one section, in increasing Pos; not owned (their forms own them).
class TFormControlList : public TList<TFormControlObj> {
 public:
  // The control at the position, or nullptr.
  TFormControlObj* FindFormControl(int pos) const;
  // Height of the native control at the position, with its vertical alignment; -1 when none.
  int ControlHeight(int pos, int& align) const;
  // Width of the native control at the position, with its spacing; -1 when none.
  int ControlWidth(int pos, int& hspaceLeft, int& hspaceRight) const;
  // Characters from the position to the next control at or after it; 9999 when none.
  int NextControlPos(int pos) const;
};

// Document numbers that size a native control (SIZE, ROWS, COLS) are kept to this range.
constexpr int MinControlCount = 1;
constexpr int MaxControlCount = 1000;
