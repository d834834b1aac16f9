// The standard controls on Qt widgets: each widget reports focus and keys to its control through the
// platform's own dispatch, and its signals become the control's events.
#include "platform/StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "platform/Charset.h"
#include "platform/ControlsQt.h"
#include "platform/GraphicsQt.h"

namespace {

// Shows the password character of an edit in place of every character.
class PasswordStyle : public QProxyStyle {
 public:
  explicit PasswordStyle(QChar ch) : Char(ch) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // QLineEdit asks the style for its mask character through this hint and expects the
    // character's code, so "*" is answered as 42.
    if (hint == SH_LineEdit_PasswordCharacter) return Char.unicode();
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  QChar Char;
};

// Runs a control's event for a signal of its widget.
void Raise(TWinControl* control, const TNotifyEvent& event) {
  // An event nobody has set is not delivered. The control itself is handed over as the sender.
  if (event) DeliverEvent(control, [&] { event(control); });
}

QString CrLfToQt(const QString& text) {
  QString s = text;
  // Pairs must go first: replacing lone returns first would turn each "\r\n" into two line breaks.
  // "a\r\nb\rc" becomes "a\nb\nc".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStdControl

TStdControl::TStdControl(TWinControl* parent, QWidget* widget) : TWinControl(parent, widget) {
  // Gives the widget the way back to its control; a widget not built on TOwnedWidget is left as it
  // is.
  if (auto* owned = dynamic_cast<TOwnedWidget*>(widget)) owned->Owner = this;
}

void TStdControl::SetFont(const TFont& font) {
  // Kept even when there is no widget, because the font's character set decides how text is
  // converted. Text already in the widget is Unicode and stays; reading it after a change of font
  // encodes the same characters in the new set.
  FFont = font;
  QWidget* w = NativeWidget();
  if (!w) return;
  w->setFont(font.Handle()->Internal().Font);
  QPalette palette = w->palette();
  // Edits, labels and buttons take their text colour from different palette roles, so the colour
  // goes into all three.
  const QColor color = ToQColor(font.Color());
  // A disabled control keeps the grey text that says so.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      palette.setColor(group, role, color);
  // The palette above is a copy, so nothing changes until it is set back.
  w->setPalette(palette);
}

// The widgets hold Unicode while callers use bytes in the font's character set; text read from a
// widget passes through here, and text given to one through ToNative.
std::string TStdControl::FromNative(const std::string& utf8) const { return Utf8ToBytes(utf8, FFont.Charset()); }

std::string TStdControl::ToNative(const std::string& bytes) const { return BytesToUtf8(bytes, FFont.Charset()); }

// ---------------------------------------------------------------------------------------------
// TEdit

TEdit::TEdit(TWinControl* parent) : TStdControl(parent, new TOwned<QLineEdit>()) {
  SetBounds(0, 0, 121, 21);
  auto* edit = NativeAs<QLineEdit>(*this);
  // The signal also comes when SetText changes the text, so OnChange runs for changes made by the
  // program as well as for typing. With the widget as context, the connection ends when the widget
  // does.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { Raise(this, OnChange); });
}

std::string TEdit::Text() const { return FromNative(NativeAs<QLineEdit>(*this)->text().toStdString()); }

void TEdit::SetText(const std::string& text) {
  NativeAs<QLineEdit>(*this)->setText(QString::fromStdString(ToNative(text)));
}

int TEdit::MaxLength() const {
  const int length = NativeAs<QLineEdit>(*this)->maxLength();
  // 32767 is QLineEdit's own default limit and stands for "no limit" here: SetMaxLength(0) stores
  // 32767, which reads back as 0.
  return length >= 32767 ? 0 : length;
}

void TEdit::SetMaxLength(int length) { NativeAs<QLineEdit>(*this)->setMaxLength(length > 0 ? length : 32767); }

void TEdit::SetPasswordChar(char ch) {
  FPasswordChar = ch;
  auto* edit = NativeAs<QLineEdit>(*this);
  if (ch == 0) {
    edit->setEchoMode(QLineEdit::Normal);
    return;
  }
  QString shown = QString::fromStdString(ToNative(std::string(1, ch)));
  // The byte is read in the font's character set, so it may become a character outside ASCII. Only
  // the first UTF-16 unit is used, and "*" steps in when the conversion yields nothing.
  auto* style = new PasswordStyle(shown.isEmpty() ? QChar('*') : shown[0]);
  style->setParent(edit);  // goes with the widget
  edit->setStyle(style);
  edit->setEchoMode(QLineEdit::Password);
}

int TEdit::SelStart() const {
  auto* edit = NativeAs<QLineEdit>(*this);
  // With nothing selected selectionStart is -1, so the caret's position is given instead.
  // Positions count UTF-16 units of the widget's text, not bytes of Text().
  return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int TEdit::SelLength() const { return static_cast<int>(NativeAs<QLineEdit>(*this)->selectedText().size()); }

// Moving the caret also drops the selection.
void TEdit::SetSelStart(int start) { NativeAs<QLineEdit>(*this)->setCursorPosition(std::max(0, start)); }

// ---------------------------------------------------------------------------------------------
// TMemo

TMemo::TMemo(TWinControl* parent) : TStdControl(parent, new TOwned<QPlainTextEdit>()) {
  SetBounds(0, 0, 185, 89);
  auto* memo = NativeAs<QPlainTextEdit>(*this);
  // Tab moves on to the next control instead of being typed into the text.
  memo->setTabChangesFocus(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  SetScrollBars(false, false);
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this] { Raise(this, OnChange); });
}

std::string TMemo::Text() const {
  QString text = NativeAs<QPlainTextEdit>(*this)->toPlainText();
  // Qt separates lines by "\n" alone, while callers get "\r\n"; SetText makes the opposite change.
  text.replace(QChar('\n'), QStringLiteral("\r\n"));
  return FromNative(text.toStdString());
}

void TMemo::SetText(const std::string& text) {
  NativeAs<QPlainTextEdit>(*this)->setPlainText(CrLfToQt(QString::fromStdString(ToNative(text))));
}

void TMemo::SetWordWrap(bool wrap) {
  // DisplayedLines reads this flag to decide whether to break the lines.
  FWordWrap = wrap;
  NativeAs<QPlainTextEdit>(*this)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(bool horizontal, bool vertical) {
  auto* memo = NativeAs<QPlainTextEdit>(*this);
  // Each bar is always on or always off, never shown on demand. The size calculations below depend
  // on this, as they tell from the policy alone whether a bar takes up room.
  memo->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// Repeats the wrapping with a text layout of its own for each paragraph instead of asking the
// widget for its lines. A paragraph that is empty, or any paragraph without word wrap, gives
// exactly one line.
std::vector<std::string> TMemo::DisplayedLines() const {
  auto* memo = NativeAs<QPlainTextEdit>(*this);
  std::vector<std::string> lines;
  // The width the text wraps at, worked out from the control's own size so that it holds also
  // while the control is hidden and its viewport has not been laid out again.
  int width = Width() - 2 * memo->frameWidth() - 2 * static_cast<int>(memo->document()->documentMargin());
  // A memo 185 wide with a frame of 1 and a document margin of 4 leaves 185 - 2 - 8 = 175; a
  // vertical bar 15 wide brings that down to 160.
  if (memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) width -= memo->verticalScrollBar()->sizeHint().width();
  // A control narrower than its own frame and margins would otherwise give a width of zero or
  // less.
  width = std::max(width, 1);
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (!FWordWrap || text.isEmpty()) {
      lines.push_back(FromNative(text.toStdString()));
      continue;
    }
    QTextLayout layout(text, memo->font());
    QTextOption option;
    // Breaks inside a word only when the word does not fit on a line by itself, which is also
    // QPlainTextEdit's default.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // The width decides how many characters the line takes, so it must be set before the line's
      // length is read and before the next line is created.
      line.setLineWidth(width);
      lines.push_back(FromNative(text.mid(line.textStart(), line.textLength()).toStdString()));
    }
    layout.endLayout();
  }
  return lines;
}

// A line break counts as one position here but as two bytes in Text(): in "a\r\nb" the "b" is at 2
// here and at 3 in the text.
int TMemo::SelStart() const { return NativeAs<QPlainTextEdit>(*this)->textCursor().selectionStart(); }

int TMemo::SelLength() const {
  QTextCursor cursor = NativeAs<QPlainTextEdit>(*this)->textCursor();
  return cursor.selectionEnd() - cursor.selectionStart();
}

void TMemo::SetSelStart(int start) {
  auto* memo = NativeAs<QPlainTextEdit>(*this);
  QTextCursor cursor = memo->textCursor();
  // The count includes the end of the last paragraph: an empty document counts 1 and allows only
  // position 0, "abc" counts 4 and allows 0 to 3. A position outside the document would be refused
  // by the cursor.
  cursor.setPosition(std::clamp(start, 0, std::max(0, memo->document()->characterCount() - 1)));
  // textCursor gave a copy, so the move takes effect only when it is set back.
  memo->setTextCursor(cursor);
}

void TMemo::ScrollToTop() {
  auto* memo = NativeAs<QPlainTextEdit>(*this);
  memo->verticalScrollBar()->setValue(0);
  memo->horizontalScrollBar()->setValue(0);
}

namespace {

// What the frame and the scroll bars shown take of a memo's width and height.
int MemoExtraWidth(const QPlainTextEdit* memo) {
  int extra = 2 * memo->frameWidth();
  if (memo->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn) extra += memo->verticalScrollBar()->sizeHint().width();
  return extra;
}

// It is the horizontal bar that takes from the height, so its policy is the one checked here.
int MemoExtraHeight(const QPlainTextEdit* memo) {
  int extra = 2 * memo->frameWidth();
  if (memo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
    extra += memo->horizontalScrollBar()->sizeHint().height();
  return extra;
}

}  // namespace

int TMemo::ClientWidth() const { return Width() - MemoExtraWidth(NativeAs<QPlainTextEdit>(*this)); }
int TMemo::ClientHeight() const { return Height() - MemoExtraHeight(NativeAs<QPlainTextEdit>(*this)); }
void TMemo::SetClientWidth(int width) { SetWidth(width + MemoExtraWidth(NativeAs<QPlainTextEdit>(*this))); }
void TMemo::SetClientHeight(int height) { SetHeight(height + MemoExtraHeight(NativeAs<QPlainTextEdit>(*this))); }

// ---------------------------------------------------------------------------------------------
// TButton

TButton::TButton(TWinControl* parent) : TStdControl(parent, new TOwned<QPushButton>()) {
  SetBounds(0, 0, 75, 25);
  auto* button = NativeAs<QPushButton>(*this);
  // Inside a Qt dialog a button is otherwise an auto-default one and could be pressed by Enter.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, button, [this] { Raise(this, OnClick); });
}

std::string TButton::Caption() const { return FromNative(NativeAs<QPushButton>(*this)->text().toStdString()); }

void TButton::SetCaption(const std::string& caption) {
  // "&" is shown as it is written: captions come from documents, not from menus.
  QString text = QString::fromStdString(ToNative(caption));
  // Qt takes a single "&" as the mark of a shortcut key and hides it; "Save & exit" has to be
  // stored as "Save && exit" to be shown as written.
  text.replace(QChar('&'), QStringLiteral("&&"));
  NativeAs<QPushButton>(*this)->setText(text);
}

// Acts like a press by the user: OnClick is raised through the clicked signal, and a disabled
// button does nothing.
void TButton::Click() { NativeAs<QPushButton>(*this)->click(); }

// ---------------------------------------------------------------------------------------------
// TCheckBox and TRadioButton

TCheckBox::TCheckBox(TWinControl* parent) : TStdControl(parent, new TOwned<QCheckBox>()) {
  SetBounds(0, 0, 97, 17);
  auto* box = NativeAs<QCheckBox>(*this);
  // The toggled signal follows the state, not the mouse, so SetChecked raises OnClick too when it
  // changes the state, and nothing happens when the state stays the same.
  QObject::connect(box, &QCheckBox::toggled, box, [this] { Raise(this, OnClick); });
}

bool TCheckBox::Checked() const { return NativeAs<QCheckBox>(*this)->isChecked(); }
void TCheckBox::SetChecked(bool checked) { NativeAs<QCheckBox>(*this)->setChecked(checked); }

TRadioButton::TRadioButton(TWinControl* parent) : TStdControl(parent, new TOwned<QRadioButton>()) {
  SetBounds(0, 0, 113, 17);
  auto* radio = NativeAs<QRadioButton>(*this);
  QObject::connect(radio, &QRadioButton::toggled, radio, [this](bool on) {
    // Choosing another button of a group toggles two of them, one off and one on; only the one
    // turned on raises OnClick.
    if (on) Raise(this, OnClick);
  });
}

bool TRadioButton::Checked() const { return NativeAs<QRadioButton>(*this)->isChecked(); }
void TRadioButton::SetChecked(bool checked) {
  auto* radio = NativeAs<QRadioButton>(*this);
  // Checking, or unchecking a button that excludes no others, needs no detour.
  if (checked || !radio->autoExclusive()) {
    radio->setChecked(checked);
    return;
  }
  // The one checked button of its parent cannot be unchecked while it excludes the others.
  radio->setAutoExclusive(false);
  // This raises no OnClick, as the handler passes over a button being turned off.
  radio->setChecked(false);
  radio->setAutoExclusive(true);
}

// ---------------------------------------------------------------------------------------------
// TListBox

TListBox::TListBox(TWinControl* parent) : TStdControl(parent, new TOwned<QListWidget>()) {
  SetBounds(0, 0, 121, 97);
  auto* list = NativeAs<QListWidget>(*this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // Rows scroll one at a time: the bar's value is the top row.
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The methods below that change the list or its selection block the widget's signals, so OnClick
  // comes from the user's choices and not from the program's.
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this] { Raise(this, OnClick); });
}

void TListBox::Clear() {
  // Silences the list widget itself until the function returns. Its model and selection model are
  // separate objects and keep signalling, so the view still follows the change.
  QSignalBlocker block(NativeWidget());
  NativeAs<QListWidget>(*this)->clear();
}

void TListBox::Add(const std::string& text) {
  QSignalBlocker block(NativeWidget());
  NativeAs<QListWidget>(*this)->addItem(QString::fromStdString(ToNative(text)));
}

int TListBox::Count() const { return NativeAs<QListWidget>(*this)->count(); }

std::string TListBox::Item(int index) const {
  QListWidgetItem* item = NativeAs<QListWidget>(*this)->item(index);
  // There is no item for an index outside the list, which reads as an empty string.
  return item ? FromNative(item->text().toStdString()) : std::string();
}

void TListBox::SetMultiSelect(bool multi) {
  FMultiSelect = multi;
  // Both flags are turned into Qt's mode in one place, so they may be set in either order: an
  // extended setting made while multiple selection is off is remembered and takes effect once it
  // is turned on.
  SetExtendedSelect(FExtendedSelect);
}

void TListBox::SetExtendedSelect(bool extended) {
  FExtendedSelect = extended;
  auto* list = NativeAs<QListWidget>(*this);
  QSignalBlocker block(list);
  if (!FMultiSelect)
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  else
    list->setSelectionMode(extended ? QAbstractItemView::ExtendedSelection : QAbstractItemView::MultiSelection);
}

bool TListBox::Selected(int index) const {
  QListWidgetItem* item = NativeAs<QListWidget>(*this)->item(index);
  return item && item->isSelected();
}

void TListBox::SetSelected(int index, bool selected) {
  QSignalBlocker block(NativeWidget());
  if (QListWidgetItem* item = NativeAs<QListWidget>(*this)->item(index)) item->setSelected(selected);
}

// With multiple selection this is the row that has the focus, which need not be a selected one; -1
// means there is none.
int TListBox::ItemIndex() const { return NativeAs<QListWidget>(*this)->currentRow(); }

void TListBox::SetItemIndex(int index) {
  auto* list = NativeAs<QListWidget>(*this);
  QSignalBlocker block(list);
  // An index outside the list, such as -1, leaves no current row; with single selection the
  // selected row is cleared as well.
  if (index < 0 || index >= list->count()) {
    list->setCurrentRow(-1);
    if (!FMultiSelect) list->clearSelection();
    return;
  }
  // With multiple selection the current row moves without changing what is selected.
  list->setCurrentRow(index, FMultiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
}

int TListBox::TopIndex() const {
  auto* list = NativeAs<QListWidget>(*this);
  const int top = list->verticalScrollBar()->value();
  // The empty list is handled first, as its upper bound would be -1, below the lower one, which
  // std::clamp does not allow.
  return list->count() == 0 ? 0 : std::clamp(top, 0, list->count() - 1);
}

void TListBox::SetTopIndex(int index) {
  // The bar stops at its own maximum, so the last rows cannot all become the top one: with 10 rows
  // of which 4 fit, index 9 ends at 6.
  NativeAs<QListWidget>(*this)->verticalScrollBar()->setValue(std::max(0, index));
}

int TListBox::ItemHeight() const {
  auto* list = NativeAs<QListWidget>(*this);
  // An empty list has no row to measure, so the height of the font stands in for it.
  const int row = list->count() > 0 ? list->sizeHintForRow(0) : -1;
  return row > 0 ? row : list->fontMetrics().height();
}

// Only the frame is taken off. Unlike in a memo, a scroll bar is not counted, in this or the three
// methods below.
int TListBox::ClientWidth() const { return Width() - 2 * NativeAs<QListWidget>(*this)->frameWidth(); }
int TListBox::ClientHeight() const { return Height() - 2 * NativeAs<QListWidget>(*this)->frameWidth(); }
void TListBox::SetClientWidth(int width) { SetWidth(width + 2 * NativeAs<QListWidget>(*this)->frameWidth()); }
void TListBox::SetClientHeight(int height) { SetHeight(height + 2 * NativeAs<QListWidget>(*this)->frameWidth()); }

// ---------------------------------------------------------------------------------------------
// TComboBox

TComboBox::TComboBox(TWinControl* parent) : TStdControl(parent, new TOwned<QComboBox>()) {
  auto* combo = NativeAs<QComboBox>(*this);
  combo->setEditable(false);
  // The height comes from the widget's own hint, since it depends on the style and font in use.
  SetBounds(0, 0, 145, combo->sizeHint().height());
  // The activated signal comes only when the user picks an item, also when it is the same one
  // again; choosing an item by program does not raise OnChange.
  QObject::connect(combo, &QComboBox::activated, combo, [this] { Raise(this, OnChange); });
}

void TComboBox::Clear() {
  QSignalBlocker block(NativeWidget());
  NativeAs<QComboBox>(*this)->clear();
}

void TComboBox::Add(const std::string& text) {
  QSignalBlocker block(NativeWidget());
  auto* combo = NativeAs<QComboBox>(*this);
  combo->addItem(QString::fromStdString(ToNative(text)));
  // A new item is not chosen by being added: only the first one of an empty list would be.
  if (combo->count() == 1) combo->setCurrentIndex(-1);
}

int TComboBox::Count() const { return NativeAs<QComboBox>(*this)->count(); }

std::string TComboBox::Item(int index) const {
  auto* combo = NativeAs<QComboBox>(*this);
  return index >= 0 && index < combo->count() ? FromNative(combo->itemText(index).toStdString()) : std::string();
}

int TComboBox::ItemIndex() const { return NativeAs<QComboBox>(*this)->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  QSignalBlocker block(NativeWidget());
  auto* combo = NativeAs<QComboBox>(*this);
  // An index outside the list leaves nothing chosen.
  combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// With nothing chosen the index is -1, for which Item gives an empty string.
std::string TComboBox::Text() const { return Item(ItemIndex()); }

namespace {

// What the frame and the drop-down button of a drop-down list take of its width beside its text.
int ComboExtraWidth(QComboBox* combo) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  // A control that is still tiny is measured as if it were at least 100 by 20, so that the style
  // has room for an edit field beside the button.
  option.rect = QRect(0, 0, std::max(combo->width(), 100), std::max(combo->height(), 20));
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  // What remains beside the text: if the style gives a field of 120 in a width of 145, the extra
  // is 25.
  return option.rect.width() - field.width();
}

}  // namespace

// The client width counts a button as wide as a scroll bar, as the common controls draw it; the
// platform's own frame and button are put around the rest.
int TComboBox::ClientWidth() const {
  // With an extra of 25 and a scroll bar width of 16, a control 145 wide has a client width of 145
  // - 25 + 16 = 136.
  return Width() - ComboExtraWidth(NativeAs<QComboBox>(*this)) + DefaultScrollBarWidth;
}

void TComboBox::SetClientWidth(int width) {
  // Reverses ClientWidth: with the same numbers 136 gives 120 + 25 = 145. A client width smaller
  // than the scroll bar leaves no text room instead of a negative one, so that case does not read
  // back the same.
  SetWidth(std::max(0, width - DefaultScrollBarWidth) + ComboExtraWidth(NativeAs<QComboBox>(*this)));
}
