// The kinds of form control: edits, push buttons, check boxes, radio buttons, hidden and image
// inputs, list boxes, drop-down lists and text areas, each with its native control, its sizing,
// reset, submitted pairs, restored values and its look on a printed page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/HtmlForms.h"
#include "platform/Controls.h"
#include "platform/StdCtrls.h"

class TImageObj;

// INPUT of TYPE text or password, or of any TYPE not named below: a single-line edit.
class TEditFormControlObj : public TFormControlObj {
 public:
  static constexpr int DefaultEditSize = 15;
  static constexpr int UnreadableEditSize = 20;  // a SIZE of the form "N, M" whose N is no number

  TEditFormControlObj(TSectionList* document, TAttributeList* attributes, int position, const std::string& type,
                      TProperties& props);

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
  void SizeControl(TCanvas& canvas) override;

  // The edit's text; the document's VALUE without a native control.
  std::string Text() const;
  TEdit* Edit() const { return static_cast<TEdit*>(NativeControl.get()); }

  int EditSize = DefaultEditSize;
  bool Password = false;

 private:
  std::string FText;  // the text while there is no native control
};

// INPUT of TYPE submit, reset or button.
class TButtonFormControlObj : public TFormControlObj {
 public:
  enum Kind : uint8_t { Submit, ResetKind, PlainButton };

  TButtonFormControlObj(TSectionList* document, TAttributeList* attributes, int position, const std::string& type,
                        TProperties& props);

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void SizeControl(TCanvas& canvas) override;
  // The button's click: the object-click event, then reset or submit the form.
  void ButtonClick(TObject* sender);

  TButton* Button() const { return static_cast<TButton*>(NativeControl.get()); }
  uint8_t ButtonKind = PlainButton;
};

// INPUT of TYPE checkbox.
class TCheckBoxFormControlObj : public TFormControlObj {
 public:
  TCheckBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props);

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
  void ClearForRestore() override;

  bool Checked() const;
  void SetChecked(bool checked);
  TCheckBox* CheckBox() const { return static_cast<TCheckBox*>(NativeControl.get()); }

  bool InitiallyChecked = false;

 private:
  bool FChecked = false;  // the state while there is no native control
};

// INPUT of TYPE radio: a radio button alone on a small borderless panel of its own, so that the
// platform never unchecks it for another radio button; grouping is by NAME within the form.
class TRadioButtonFormControlObj : public TFormControlObj {
 public:
  static constexpr int PanelWidth = 13;
  static constexpr int PanelHeight = 14;

  TRadioButtonFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props);
  ~TRadioButtonFormControlObj() override;

  TWinControl* GetControl() const override { return RadioButton.get(); }
  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;

  // The inner button's click: the other radio buttons of the name are unchecked.
  void RadioClick(TObject* sender);
  bool Checked() const;
  void SetChecked(bool checked);
  // The host panel takes the colour (placing the control on the page).
  void SetPanelColor(TColor color);

  bool InitiallyChecked = false;
  std::unique_ptr<TRadioButton> RadioButton;  // on NativeControl, the panel

 private:
  bool FChecked = false;
};

// INPUT of TYPE hidden: a value that is submitted and restored, never shown.
class THiddenFormControlObj : public TFormControlObj {
 public:
  THiddenFormControlObj(TSectionList* document, TAttributeList* attributes, int position);

  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
};

// INPUT of TYPE image: an image object of the section shows it; a click on it submits the form
// with the point clicked.
class TImageFormControlObj : public TFormControlObj {
 public:
  TImageFormControlObj(TSectionList* document, TAttributeList* attributes, int position);

  void ApplyStyle(TProperties& props) override;
  bool SubmitPair(int index, std::string& pair) override;
  // The viewer's left click on the image: submits the form with the latest point.
  void ClickSubmitImage();

  TImageObj* ImageObject = nullptr;
  int ClickX = -1;  // the submitted click point; -1 for none
  int ClickY = -1;
  int LastX = 0;  // the latest point inside the image under the mouse
  int LastY = 0;
};

// The option of a list box or a drop-down list.
class TOptionObj : public TObject {
 public:
  TOptionObj(std::string value, bool selected) : OptionValue(std::move(value)), IsSelected(selected) {}
  std::string OptionValue;
  bool IsSelected;
};

// SELECT with MULTIPLE or a SIZE above 1: a list box.
class TListBoxFormControlObj : public TFormControlObj {
 public:
  static constexpr int MaxAutoRows = 8;  // rows shown without a SIZE, at most

  TListBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props);
  ~TListBoxFormControlObj() override;
  TListBoxFormControlObj(const TListBoxFormControlObj&) = delete;
  TListBoxFormControlObj& operator=(const TListBoxFormControlObj&) = delete;

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
  void SizeControl(TCanvas& canvas) override;

  // An option of the list (the parser's, in document order).
  virtual void AddOption(const std::string& text, const std::string& value, bool selected);
  int OptionCount() const { return static_cast<int>(Options.size()); }
  // Whether the option's row is chosen now: selected (multiple selection) or the current row.
  virtual bool RowChosen(int row) const;
  TListBox* ListBox() const { return dynamic_cast<TListBox*>(NativeControl.get()); }

  struct TOption {
    std::string Text;
    std::unique_ptr<TOptionObj> Option;
  };
  int VisibleRows = -1;  // -1 until sized
  int WidestOption = 3;
  bool Multiple = false;
  std::unique_ptr<TFont> ControlFont;
  std::vector<TOption> Options;

 protected:
  // The drop-down list's start: the same fields, no list box.
  TListBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props,
                         bool makeListBox);
  // The row the document chooses: the last selected option, else the first.
  int DocumentChoice() const;
};

// Any other SELECT: a drop-down list of its options.
class TComboFormControlObj : public TListBoxFormControlObj {
 public:
  TComboFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props);

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
  void SizeControl(TCanvas& canvas) override;

  bool RowChosen(int row) const override;
  // The chosen item, -1 for none.
  int CurrentItem() const;
  void SetCurrentItem(int index);
  TComboBox* ComboBox() const { return static_cast<TComboBox*>(NativeControl.get()); }
};

// TEXTAREA: a memo.
class TTextAreaFormControlObj : public TFormControlObj {
 public:
  enum Wrap : uint8_t { WrapOff, WrapSoft, WrapHard };
  static constexpr int DefaultRows = 5;
  static constexpr int DefaultCols = 30;

  TTextAreaFormControlObj(TSectionList* document, TAttributeList* attributes, int position, TProperties& props);

  void PaintOnCanvas(TCanvas& canvas, int x, int y) override;
  void Reset() override;
  bool SubmitPair(int index, std::string& pair) override;
  void RestoreValue(int index, const std::string& value) override;
  void SizeControl(TCanvas& canvas) override;

  // The parser's text of the element, a line at a time.
  void AddText(const std::string& text);
  // The memo's text; the document's without a native control.
  std::string Text() const;
  TMemo* Memo() const { return static_cast<TMemo*>(NativeControl.get()); }

  uint8_t WrapKind = WrapSoft;
  int Rows = DefaultRows;
  int Cols = DefaultCols;
  std::string InitialText;

 private:
  std::string FText;
};

// A SIZE, ROWS or COLS number kept within what a native control can be made for.
int ClampControlCount(int value);
