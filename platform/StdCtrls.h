// The standard window controls that documents place on their viewer: single-line edits, memos,
// push buttons, check boxes, radio buttons, list boxes and drop-down lists, on Qt's own widgets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Graphics.h"

// Texts go in and out as bytes in the character set of the control's font (cp1252 until a font is
// given). Each control raises OnEnter and OnExit when it gains and loses the focus, and its key
// events (a handler that sets the key or the character to 0 keeps it from the control).
class TStdControl : public TWinControl {
 public:
  // The control's font and its text colour.
  void SetFont(const TFont& font);
  const TFont& Font() const { return FFont; }

 protected:
  TStdControl(TWinControl* parent, QWidget* widget);
  std::string FromNative(const std::string& utf8) const;
  std::string ToNative(const std::string& bytes) const;

 private:
  TFont FFont;
};

// A single-line edit.
class TEdit : public TStdControl {
 public:
  // A new edit is 121 by 21 pixels.
  explicit TEdit(TWinControl* parent);

  std::string Text() const;
  void SetText(const std::string& text);
  // The most characters the user can type; 0 for no limit.
  int MaxLength() const;
  void SetMaxLength(int length);
  // A character other than #0 is shown in place of every character of the text.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char ch);
  // The caret position and the length of the selection after it.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);

  // The text was changed, by the user or by SetText.
  TNotifyEvent OnChange;

 private:
  char FPasswordChar = 0;
};

// A multi-line edit. Its text holds CR LF between lines.
class TMemo : public TStdControl {
 public:
  // A new memo is 185 by 89 pixels, wraps words and has no scroll bars.
  explicit TMemo(TWinControl* parent);

  std::string Text() const;
  void SetText(const std::string& text);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap);
  void SetScrollBars(bool horizontal, bool vertical);
  // The lines as they are shown at the memo's width: one per line of the text, or more where it
  // wraps.
  std::vector<std::string> DisplayedLines() const;
  // The caret position and the length of the selection after it.
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  // Shows the first line at the top.
  void ScrollToTop();
  // Width and height of the area inside the frame and the scroll bars; setting them sizes the
  // control around it.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  TNotifyEvent OnChange;

 private:
  bool FWordWrap = true;
};

// A push button.
class TButton : public TStdControl {
 public:
  // A new button is 75 by 25 pixels.
  explicit TButton(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // Raised when the button is pressed (by the mouse, the space bar, or Click).
  TNotifyEvent OnClick;
  // Presses the button.
  void Click();
};

// A check box without a caption of its own.
class TCheckBox : public TStdControl {
 public:
  // A new check box is 97 by 17 pixels.
  explicit TCheckBox(TWinControl* parent);

  bool Checked() const;
  void SetChecked(bool checked);
  // Raised whenever the state changes, by the user or by SetChecked.
  TNotifyEvent OnClick;
};

// A radio button. Checking one unchecks the other radio buttons of its parent.
class TRadioButton : public TStdControl {
 public:
  // A new radio button is 113 by 17 pixels.
  explicit TRadioButton(TWinControl* parent);

  bool Checked() const;
  void SetChecked(bool checked);
  // Raised when the button becomes checked, by the user or by SetChecked.
  TNotifyEvent OnClick;
};

// A list of text rows, with single or multiple selection.
class TListBox : public TStdControl {
 public:
  // A new list box is 121 by 97 pixels.
  explicit TListBox(TWinControl* parent);

  void Clear();
  void Add(const std::string& text);
  int Count() const;
  std::string Item(int index) const;
  // With MultiSelect each row is selected on its own (with ExtendedSelect, shift and control
  // clicks extend the selection); otherwise the selected row is the current one.
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool multi);
  void SetExtendedSelect(bool extended);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  // The current row, -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The first row shown.
  int TopIndex() const;
  void SetTopIndex(int index);
  // The height of a row in pixels.
  int ItemHeight() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  // Raised when the user changes the current row or the selection.
  TNotifyEvent OnClick;

 private:
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
};

// A drop-down list whose text is always one of its items.
class TComboBox : public TStdControl {
 public:
  // A new drop-down list is 145 pixels wide and as high as its font asks.
  explicit TComboBox(TWinControl* parent);

  void Clear();
  void Add(const std::string& text);
  int Count() const;
  std::string Item(int index) const;
  // The chosen item, -1 for none.
  int ItemIndex() const;
  void SetItemIndex(int index);
  // The chosen item's text; empty for none.
  std::string Text() const;
  // The width of the text and of a drop-down button as wide as a scroll bar; setting it sizes the
  // control around them.
  int ClientWidth() const;
  void SetClientWidth(int width);

  // Raised when the user chooses an item.
  TNotifyEvent OnChange;
};
