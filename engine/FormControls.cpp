// The form controls: the native control each kind makes, how it is sized for layout, what reset
// returns it to, the pairs it submits, how saved values come back, and its printed look.
#include "engine/FormControls.h"

#include <algorithm>
#include <cmath>

#include "engine/HtmlScanner.h"
#include "engine/ImageObjects.h"
#include "engine/SectionList.h"
#include "engine/StyleBase.h"
#include "engine/TextSection.h"
#include "platform/SysUtils.h"

namespace {

// Gives each kind of form control its behaviour from parsing to printing. A constructor reads the
// attributes and, if ControlParent() yields a window, builds the native control, wires its events
// and moves it into NativeControl; otherwise the object lives on its own fields, and the later
// methods test for that. SizeControl measures with the control's font, Reset puts back the
// document's state, and PaintOnCanvas draws a printed likeness. SubmitPair works by index: false
// means no pair at that index, while true with the pair untouched means nothing to send there.
// RestoreValue takes saved values back through the same state that SubmitPair reads.
constexpr TColor PrintedSilver = 0xC0C0C0;

// A pixel size as a native control can take it.
int ControlSize(long long value) {
  // The clamp runs in 64 bits before the cast, so a large product is cut to MaxControlSize instead
  // of wrapping, and a negative size becomes 0.
  return static_cast<int>(std::clamp<long long>(value, 0, TFormControlObj::MaxControlSize));
}

// The font of the element, for the native control and for measuring.
void GiveFont(TStdControl& control, TProperties& props) {
  std::unique_ptr<TMyFont> font = props.MakeFont();
  // MakeFont may give no font; the control then keeps the one it was created with.
  if (font) control.SetFont(*font);
}

// Places a new native control out of sight, at the size given.
void PlaceNew(TWinControl& control, int width, int height) {
  control.SetBounds(0, TFormControlObj::CreateTop, width, height);
}

// A missing attribute list counts as a missing attribute. On that path the out parameter is not
// written, so callers may read it only after a true result.
bool FindAttr(TAttributeList* attributes, HtmlSymbol symbol, TAttribute*& attribute) {
  return attributes && attributes->FindAttribute(symbol, attribute);
}

// The lines of a control's printed text, drawn transparent in the control's font, clipped.
void PrintText(TCanvas& canvas, const TFont* font, const TRect& clip, int x, int y, const std::string& text) {
  // Without a font the canvas keeps its current one. The font and the clear brush stay set on the
  // canvas afterwards.
  if (font) canvas.SetFont(*font);
  canvas.Brush().SetStyle(bsClear);
  canvas.TextRect(clip, x, y, text);
}

// An arc of the circle in the square (x, y) .. (x + size, y + size), from angle a0 to a1 in
// degrees (counter-clockwise from the right), as a line of short strokes.
void DrawArc(TCanvas& canvas, int x, int y, int size, double a0, double a1) {
  // Twelve strokes join thirteen points. From 45 to 225 degrees each step is 15 degrees, so point
  // 4 lies at 105.
  constexpr int Steps = 12;
  const double r = size / 2.0;
  const double cx = x + r, cy = y + r;
  for (int i = 0; i <= Steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / Steps) * M_PI / 180.0;
    // The radius is one pixel short so that the stroke stays inside the square, and the sine is
    // subtracted below because y grows downwards. With size 14, the point at 90 degrees is (x + 7,
    // y + 1).
    const int px = static_cast<int>(std::lround(cx + (r - 1) * std::cos(a)));
    const int py = static_cast<int>(std::lround(cy - (r - 1) * std::sin(a)));
    // The first point places the pen; drawing to it would add a stroke from wherever the pen was
    // left.
    if (i == 0)
      canvas.MoveTo(px, py);
    else
      canvas.LineTo(px, py);
  }
}

// The one pair of a check box or radio button: NAME=VALUE while it is checked, else none.
bool CheckedPair(const TFormControlObj& control, bool checked, int index, std::string& pair) {
  // An unchecked control still answers true at index 0 but leaves the pair alone, so the caller
  // must be able to tell an untouched pair from a filled one.
  if (index != 0) return false;
  if (checked) pair = control.NameAttr + "=" + control.ValueAttr;
  return true;
}

bool IsMonochromeDevice(TCanvas& canvas) {
  // One bit in one plane means two colours, where shades of grey cannot be told apart.
  return GetDeviceCaps(canvas.Handle(), BITSPIXEL) == 1 && GetDeviceCaps(canvas.Handle(), PLANES) == 1;
}

}  // namespace

// ---- Edit -----------------------------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                         const std::string& type, TProperties& props)
    : TFormControlObj(document, attributes, position) {
  TAttribute* attribute;
  if (FindAttr(attributes, SizeSy, attribute)) {
    // A positive number is taken as it stands; the text is examined only when the attribute gave
    // none.
    if (attribute->Value > 0) {
      EditSize = ClampControlCount(attribute->Value);
    } else {
      // "20, 5": the number before the earlier of the comma and the blank.
      const std::string& text = attribute->Text;
      const size_t comma = text.find(','), blank = text.find(' ');
      // Both separators must be present. In "20, 5" the comma is at 2 and the blank at 3, so the
      // first two characters give 20. In ", 5" the part before the comma is empty and
      // UnreadableEditSize applies. Text lacking either separator leaves the default size.
      if (comma != std::string::npos && blank != std::string::npos) {
        int n;
        EditSize = TryStrToInt(text.substr(0, std::min(comma, blank)), n) ? ClampControlCount(n) : UnreadableEditSize;
      }
    }
  }
  // The comparison is exact, so the type is expected in lower case.
  Password = type == "password";
  // Kept for the case without a native control; once an edit exists, Text() and RestoreValue work
  // on the edit instead.
  FText = ValueAttr;
  TWinControl* parent = ControlParent();
  if (!parent) return;
  auto edit = std::make_unique<TEdit>(parent);
  PlaceNew(*edit, 120, 20);
  GiveFont(*edit, props);
  edit->SetText(ValueAttr);
  // A MAXLENGTH of zero or less sets no limit here.
  if (FindAttr(attributes, MaxlengthSy, attribute) && attribute->Value > 0) edit->SetMaxLength(attribute->Value);
  if (Password) edit->SetPasswordChar('*');
  // OwnerForm is looked up at each key press rather than when the handler is made; with no form
  // the key gets no extra treatment.
  edit->OnKeyPress = [this](TObject* sender, char& key) {
    if (OwnerForm) OwnerForm->ControlKeyPress(sender, key);
  };
  // Hooking has to come before the move below, which leaves the local pointer empty. From then on
  // NativeControl owns the edit.
  HookEvents(*edit);
  NativeControl = std::move(edit);
}

std::string TEditFormControlObj::Text() const { return Edit() ? Edit()->Text() : FText; }

// Typing changes the edit but not ValueAttr, so that still holds the document's value to go back
// to.
void TEditFormControlObj::Reset() { RestoreValue(0, ValueAttr); }

// An empty edit is submitted too, as "NAME=". The text goes in as it is, with no encoding at this
// point.
bool TEditFormControlObj::SubmitPair(int index, std::string& pair) {
  if (index != 0) return false;
  pair = NameAttr + "=" + Text();
  return true;
}

void TEditFormControlObj::RestoreValue(int, const std::string& value) {
  if (Edit())
    Edit()->SetText(value);
  else
    FText = value;
}

void TEditFormControlObj::SizeControl(TCanvas& canvas) {
  TEdit* edit = Edit();
  if (!edit) return;
  canvas.SetFont(edit->Font());
  // A specified width under 10 is passed over and the width comes from EditSize. With digits 8
  // pixels wide and 15 of them this gives 8 * 15 + 5 = 125. The 1LL makes the product 64 bits wide
  // before it is clamped.
  const int width = SpecWidth >= 10 ? SpecWidth : ControlSize(1LL * canvas.TextWidth("0") * EditSize + 5);
  // The present height is the lower bound, so a specified height can enlarge the edit here but not
  // shrink it.
  const int height = std::max(edit->Height(), SpecHeight);
  edit->SetBounds(edit->Left(), edit->Top(), ControlSize(width), ControlSize(height));
}

void TEditFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  TEdit* edit = Edit();
  if (!edit) return;
  const int w = edit->Width(), h = edit->Height();
  canvas.SetFont(edit->Font());
  DrawControlFrame(canvas, x, y, x + w, y + h, false);
  // A password prints as one star for each char of the text, so its length shows but not its
  // content.
  const std::string text = Password ? std::string(edit->Text().size(), '*') : edit->Text();
  const int th = canvas.TextHeight("A");
  // The text is centred vertically: height 24 and text height 16 put it 4 pixels down. The clip
  // stops 8 pixels short of the right edge, so long text is cut inside the frame.
  PrintText(canvas, &edit->Font(), TRect{x + 4, y, x + w - 8, y + h}, x + 4, y + (h - th) / 2, text);
}

// ---- Push button ----------------------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                             const std::string& type, TProperties& props)
    : TFormControlObj(document, attributes, position) {
  std::string caption;
  if (type == "submit") {
    ButtonKind = Submit;
    caption = "Submit";
  } else if (type == "reset") {
    ButtonKind = ResetKind;
    caption = "Reset";
  } else {
    ButtonKind = PlainButton;
    caption = "Button";
  }
  // The default caption becomes the value as well, so a named submit button without VALUE sends
  // "NAME=Submit" when clicked.
  if (ValueAttr.empty()) ValueAttr = caption;
  TWinControl* parent = ControlParent();
  if (!parent) return;
  auto button = std::make_unique<TButton>(parent);
  PlaceNew(*button, button->Width(), button->Height());
  GiveFont(*button, props);
  button->SetCaption(ValueAttr);
  button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
  HookEvents(*button);
  NativeControl = std::move(button);
}

void TButtonFormControlObj::ButtonClick(TObject* sender) {
  // The click event comes first and runs even without a form. When it answers false, evaluation
  // stops there and no member is read after it.
  if (!ControlClickKeeps(sender) || !OwnerForm) return;
  // A clicked submit button passes its own pair to SubmitForm, which is how the form learns which
  // button was used. An unnamed one passes an empty string, and a plain button does nothing beyond
  // the click event.
  if (ButtonKind == ResetKind)
    OwnerForm->ResetForm();
  else if (ButtonKind == Submit)
    OwnerForm->SubmitForm(NameAttr.empty() ? std::string() : NameAttr + "=" + ValueAttr);
}

void TButtonFormControlObj::SizeControl(TCanvas& canvas) {
  TButton* button = Button();
  if (!button) return;
  canvas.SetFont(button->Font());
  const int th = canvas.TextHeight("A");
  // A specified height too small for a line of text, including none at all, is replaced by the
  // text height plus 8.
  const int height = SpecHeight < th ? th + 8 : SpecHeight;
  // The caption gets 20 pixels in all around it: a 40 pixel caption makes a 60 pixel button. The
  // LL suffix keeps the sum from overflowing before the clamp.
  const int width = SpecWidth >= 10 ? SpecWidth : ControlSize(canvas.TextWidth(ValueAttr) + 20LL);
  button->SetBounds(button->Left(), button->Top(), ControlSize(width), ControlSize(height));
}

void TButtonFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  TButton* button = Button();
  if (!button) return;
  const int w = button->Width(), h = button->Height();
  canvas.Brush().SetStyle(bsClear);
  canvas.SetFont(button->Font());
  DrawControlFrame(canvas, x, y, x + w, y + h, true);
  const int th = canvas.TextHeight("A");
  const int tw = canvas.TextWidth(ValueAttr);
  // The same font measured the caption above, so half of each width centres it: 60 and 40 give x +
  // 10.
  PrintText(canvas, &button->Font(), TRect{x, y, x + w, y + h}, x + w / 2 - tw / 2, y + (h - th) / 2, ValueAttr);
}

// ---- Check box ------------------------------------------------------------------------------

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                                 TProperties& props)
    : TFormControlObj(document, attributes, position) {
  // A box without VALUE submits "NAME=on" when checked, and a saved "on" finds it again in
  // RestoreValue.
  if (ValueAttr.empty()) ValueAttr = "on";
  VertAlign = 3;
  TAttribute* attribute;
  // The presence of CHECKED decides; whatever value it carries is not looked at.
  InitiallyChecked = FindAttr(attributes, CheckedSy, attribute);
  FChecked = InitiallyChecked;
  TWinControl* parent = ControlParent();
  if (!parent) return;
  auto box = std::make_unique<TCheckBox>(parent);
  PlaceNew(*box, 13, 13);
  GiveFont(*box, props);
  // The state the document gives is set before the click handler: it is no click.
  box->SetChecked(InitiallyChecked);
  box->OnClick = [this](TObject* sender) { ControlClick(sender); };
  HookEvents(*box);
  NativeControl = std::move(box);
}

// A user's click changes the native box but not FChecked, so the box is asked first whenever there
// is one.
bool TCheckBoxFormControlObj::Checked() const { return CheckBox() ? CheckBox()->Checked() : FChecked; }

void TCheckBoxFormControlObj::SetChecked(bool checked) {
  FChecked = checked;
  if (CheckBox()) CheckBox()->SetChecked(checked);
}

void TCheckBoxFormControlObj::Reset() { SetChecked(InitiallyChecked); }

bool TCheckBoxFormControlObj::SubmitPair(int index, std::string& pair) {
  return CheckedPair(*this, Checked(), index, pair);
}

void TCheckBoxFormControlObj::RestoreValue(int, const std::string& value) {
  // The match ignores case and can only check the box. A saved value that differs leaves the state
  // as it was.
  if (AnsiSameText(value, ValueAttr)) SetChecked(true);
}

// An unchecked box submits no pair, so there is no saved value to uncheck it. Clearing it before
// the restore keeps a box that the document checks from coming back checked after the user had
// cleared it.
void TCheckBoxFormControlObj::ClearForRestore() { SetChecked(false); }

void TCheckBoxFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  if (!NativeControl) return;
  const int w = NativeControl->Width(), h = NativeControl->Height();
  DrawControlFrame(canvas, x, y, x + w, y + h, false);
  if (!Checked()) return;
  // The pen belongs to the caller's canvas, so its three settings are saved here and put back
  // after the tick.
  const TColor savedColor = canvas.Pen().Color();
  const int savedWidth = canvas.Pen().Width();
  const TPenStyle savedStyle = canvas.Pen().Style();
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  // The tick is measured from the vertical middle. In a 13 pixel box yc is y + 6, and the strokes
  // run from (3, 6) down to (5, 8) and up to (9, 4), relative to the corner.
  const int yc = y + h / 2;
  canvas.MoveTo(x + 3, yc);
  canvas.LineTo(x + 5, yc + 2);
  canvas.LineTo(x + 9, yc - 2);
  canvas.Pen().SetColor(savedColor);
  canvas.Pen().SetWidth(savedWidth);
  canvas.Pen().SetStyle(savedStyle);
}

// ---- Radio button ---------------------------------------------------------------------------

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* document, TAttributeList* attributes,
                                                       int position, TProperties& props)
    : TFormControlObj(document, attributes, position) {
  VertAlign = 3;
  TAttribute* attribute;
  InitiallyChecked = FindAttr(attributes, CheckedSy, attribute);
  FChecked = InitiallyChecked;
  TWinControl* parent = ControlParent();
  if (!parent) return;
  // NativeControl holds this panel, while GetControl returns the button on it. Position and colour
  // therefore go to the panel, and the checked state to the inner button.
  auto panel = std::make_unique<TPanel>(parent);
  panel->SetBevelInner(bvNone);
  panel->SetBevelOuter(bvNone);
  panel->SetBorderStyle(bsNone);
  PlaceNew(*panel, PanelWidth, PanelHeight);
  RadioButton = std::make_unique<TRadioButton>(panel.get());
  RadioButton->SetBounds(0, 0, PanelWidth, PanelHeight);
  GiveFont(*RadioButton, props);
  // OnClick is still unset at this point, so giving the document's state runs neither RadioClick
  // nor the click event.
  RadioButton->SetChecked(InitiallyChecked);
  RadioButton->OnClick = [this](TObject* sender) { RadioClick(sender); };
  HookEvents(*RadioButton);
  NativeControl = std::move(panel);
}

// The inner button goes before its panel.
TRadioButtonFormControlObj::~TRadioButtonFormControlObj() { RadioButton.reset(); }

bool TRadioButtonFormControlObj::Checked() const { return RadioButton ? RadioButton->Checked() : FChecked; }

void TRadioButtonFormControlObj::SetChecked(bool checked) {
  // With a native button, clearing the rest of the group is left to RadioClick, the button's
  // handler. Without one there is no handler, so the other branch has to call UncheckOtherRadios
  // itself.
  if (RadioButton) {
    RadioButton->SetChecked(checked);
  } else {
    FChecked = checked;
    // The test of checked matters: unchecking a button must not uncheck the others in turn, or
    // clearing a group would call back into itself.
    if (checked && OwnerForm) OwnerForm->UncheckOtherRadios(this);
  }
}

void TRadioButtonFormControlObj::SetPanelColor(TColor color) {
  // An unchanged colour returns early, which spares a repaint each time the control is placed on
  // the same background.
  if (!NativeControl || NativeControl->Color() == color) return;
  NativeControl->SetColor(color);
  NativeControl->Repaint();
}

void TRadioButtonFormControlObj::RadioClick(TObject* sender) {
  // The others are unchecked before the click event is raised, so a handler of that event finds
  // the group already settled.
  if (OwnerForm) OwnerForm->UncheckOtherRadios(this);
  ControlClick(sender);
}

void TRadioButtonFormControlObj::Reset() { SetChecked(InitiallyChecked); }

bool TRadioButtonFormControlObj::SubmitPair(int index, std::string& pair) {
  return CheckedPair(*this, Checked(), index, pair);
}

void TRadioButtonFormControlObj::RestoreValue(int, const std::string& value) {
  // Case is ignored, and a value that does not match leaves the button as it is.
  if (AnsiSameText(value, ValueAttr)) SetChecked(true);
}

void TRadioButtonFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  // Five pen and brush settings are changed below, so all five are saved for the caller. There is
  // no test for a native control: the drawing has a fixed size and Checked() answers without one.
  const TColor savedPenColor = canvas.Pen().Color(), savedBrushColor = canvas.Brush().Color();
  const int savedPenWidth = canvas.Pen().Width();
  const TPenStyle savedPenStyle = canvas.Pen().Style();
  const TBrushStyle savedBrushStyle = canvas.Brush().Style();
  constexpr int Size = 14;
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(clWhite);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  // The white disc goes first as the background; the arcs and the dot are drawn over it.
  canvas.Ellipse(x, y, x + Size, y + Size);
  const bool mono = IsMonochromeDevice(canvas);
  canvas.Pen().SetStyle(psInsideFrame);
  canvas.Pen().SetWidth(mono ? 1 : 2);
  canvas.Pen().SetColor(mono ? clBlack : clBtnShadow);
  // Counter-clockwise from 45 to 225 degrees covers the top and the left. The second arc goes on
  // to 405, that is 360 + 45, through the bottom and the right. Dark above and light below make
  // the circle look sunken; a two-colour device gets a plain black ring.
  DrawArc(canvas, x, y, Size, 45, 225);
  canvas.Pen().SetColor(mono ? clBlack : PrintedSilver);
  DrawArc(canvas, x, y, Size, 225, 405);
  if (Checked()) {
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetColor(clBlack);
    // The dot spans 5 to 9 of the 14 pixels, leaving 5 on either side.
    canvas.Ellipse(x + 5, y + 5, x + 9, y + 9);
  }
  canvas.Pen().SetColor(savedPenColor);
  canvas.Pen().SetWidth(savedPenWidth);
  canvas.Pen().SetStyle(savedPenStyle);
  canvas.Brush().SetColor(savedBrushColor);
  canvas.Brush().SetStyle(savedBrushStyle);
}

// ---- Hidden input ---------------------------------------------------------------------------

THiddenFormControlObj::THiddenFormControlObj(TSectionList* document, TAttributeList* attributes, int position)
    : TFormControlObj(document, attributes, position) {}

// There is no state to test, so the pair is given even when the value is empty.
bool THiddenFormControlObj::SubmitPair(int index, std::string& pair) {
  if (index != 0) return false;
  pair = NameAttr + "=" + ValueAttr;
  return true;
}

// The value is overwritten in ValueAttr itself, because SubmitPair reads it from there.
void THiddenFormControlObj::RestoreValue(int, const std::string& value) { ValueAttr = value; }

// ---- Image input ----------------------------------------------------------------------------

TImageFormControlObj::TImageFormControlObj(TSectionList* document, TAttributeList* attributes, int position)
    : TFormControlObj(document, attributes, position) {}

void TImageFormControlObj::ApplyStyle(TProperties& props) {
  // The base goes first so that the sizes and alignment copied below are those in force after the
  // style is applied.
  TFormControlObj::ApplyStyle(props);
  if (!ImageObject) return;
  // Only positive sizes are passed on; otherwise the image object keeps what it has.
  if (SpecHeight > 0) ImageObject->SpecHeight = SpecHeight;
  if (SpecWidth > 0) ImageObject->SpecWidth = SpecWidth;
  ImageObject->Align = VertAlign;
}

void TImageFormControlObj::ClickSubmitImage() {
  // As with a button, the click event can end the matter, and nothing of the object is touched
  // after a false answer.
  if (!ControlClickKeeps(this)) return;
  // The point is copied at the moment of the click, so later mouse movement cannot alter what is
  // submitted. It also marks the input as clicked, since ClickX is no longer -1.
  ClickX = LastX;
  ClickY = LastY;
  if (OwnerForm) OwnerForm->SubmitForm(std::string());
}

bool TImageFormControlObj::SubmitPair(int index, std::string& pair) {
  // There are two pairs after a click and none otherwise. A click at (12, 7) on an input named
  // "go" gives "go.x=12" and then "go.y=7"; without a name they are "x=12" and "y=7".
  if (index > 1 || ClickX < 0) return false;
  pair = NameAttr.empty() ? std::string() : NameAttr + ".";
  if (index == 0) {
    pair += "x=" + IntToStr(ClickX);
  } else {
    pair += "y=" + IntToStr(ClickY);
    // The point is used up once y has been given, so a later submit by another control does not
    // send it again. Clearing it with x would be too early, because the test above would then
    // refuse index 1.
    ClickX = -1;
  }
  return true;
}

// ---- List box -------------------------------------------------------------------------------

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                               TProperties& props)
    : TListBoxFormControlObj(document, attributes, position, props, true) {}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                               TProperties& props, bool makeListBox)
    : TFormControlObj(document, attributes, position) {
  TAttribute* attribute;
  Multiple = FindAttr(attributes, MultipleSy, attribute);
  if (FindAttr(attributes, SizeSy, attribute)) VisibleRows = ClampControlCount(attribute->Value);
  std::unique_ptr<TMyFont> font = props.MakeFont();
  // ControlFont is set on every path, with a default font if the style has none. AddOption and the
  // drawing can therefore use it without a test, even when there is no native control.
  ControlFont = font ? std::unique_ptr<TFont>(std::move(font)) : std::make_unique<TFont>();
  TWinControl* parent = ControlParent();
  // The drop-down list passes false and fills NativeControl itself. VisibleRows is still -1 here
  // if there was no SIZE.
  if (!parent || !makeListBox) return;
  auto list = std::make_unique<TListBox>(parent);
  PlaceNew(*list, list->Width(), list->Height());
  list->SetFont(*ControlFont);
  list->SetMultiSelect(Multiple);
  list->SetExtendedSelect(Multiple);
  list->OnClick = [this](TObject* sender) { ControlClick(sender); };
  HookEvents(*list);
  NativeControl = std::move(list);
}

TListBoxFormControlObj::~TListBoxFormControlObj() = default;

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value, bool selected) {
  // The option is only recorded here; the native list gets its rows when Reset runs, so Reset must
  // follow the last option.
  Options.push_back(TOption{text, std::make_unique<TOptionObj>(value, selected)});
  // No canvas is passed in while options are being added, so the text is measured on the screen in
  // the control's font. The widest result later sets the control's width.
  TCanvas screen(GetScreenDC());
  screen.SetFont(*ControlFont);
  WidestOption = std::max(WidestOption, ControlSize(screen.TextWidth(text)));
}

int TListBoxFormControlObj::DocumentChoice() const {
  // With no option at all the answer is -1. The loop does not stop at a match, so if options 0 and
  // 2 are both marked selected the result is 2.
  int choice = Options.empty() ? -1 : 0;
  for (int i = 0; i < OptionCount(); ++i)
    if (Options[static_cast<size_t>(i)].Option->IsSelected) choice = i;
  return choice;
}

bool TListBoxFormControlObj::RowChosen(int row) const {
  // The row is not checked against the range, so callers must pass one from 0 to OptionCount() -
  // 1. In single selection the current row counts as the chosen one.
  if (TListBox* list = ListBox()) return Multiple ? list->Selected(row) : list->ItemIndex() == row;
  return Multiple ? Options[static_cast<size_t>(row)].Option->IsSelected : DocumentChoice() == row;
}

void TListBoxFormControlObj::Reset() {
  TListBox* list = ListBox();
  if (!list) return;
  // The rows are rebuilt from Options, so repeated calls do not add them twice.
  list->Clear();
  for (const TOption& option : Options) list->Add(option.Text);
  if (Multiple) {
    for (int i = 0; i < OptionCount(); ++i) list->SetSelected(i, Options[static_cast<size_t>(i)].Option->IsSelected);
    // A multiple list may be left without a current row after the selections are set; the first
    // row takes that part if there is one.
    if (list->ItemIndex() < 0 && list->Count() > 0) list->SetItemIndex(0);
  } else {
    list->SetItemIndex(DocumentChoice());
  }
  // Scrolling back comes last, since setting the selection may have moved the list.
  list->SetTopIndex(0);
}

bool TListBoxFormControlObj::SubmitPair(int index, std::string& pair) {
  // Each option has its own index, chosen or not. With three options and the second chosen,
  // indexes 0 and 2 answer true with the pair untouched, 1 fills it, and 3 answers false.
  if (index < 0 || index >= OptionCount()) return false;
  if (RowChosen(index)) pair = NameAttr + "=" + Options[static_cast<size_t>(index)].Option->OptionValue;
  return true;
}

void TListBoxFormControlObj::RestoreValue(int index, const std::string& value) {
  TListBox* list = ListBox();
  // The first saved value wipes the document's selection and later ones add to it. The values must
  // therefore arrive from index 0 upwards, or the old choices would mix with the saved ones.
  if (index == 0) {
    for (TOption& option : Options) option.Option->IsSelected = false;
    if (list) {
      list->SetItemIndex(0);
      // The rows are deselected after the current row is set, so that row 0 is not left selected
      // by that step.
      if (Multiple)
        for (int i = 0; i < list->Count(); ++i) list->SetSelected(i, false);
    }
  }
  // The choice goes to the option as well as to the native list, because Reset and DocumentChoice
  // read IsSelected. There is no early exit: options with equal values are all marked, and a
  // single-choice list ends on the last of them.
  for (int i = 0; i < OptionCount(); ++i) {
    TOptionObj& option = *Options[static_cast<size_t>(i)].Option;
    if (!AnsiSameText(option.OptionValue, value)) continue;
    option.IsSelected = true;
    if (!list) continue;
    if (Multiple)
      list->SetSelected(i, true);
    else
      list->SetItemIndex(i);
  }
  if (list) list->SetTopIndex(0);
}

void TListBoxFormControlObj::SizeControl(TCanvas&) {
  TListBox* list = ListBox();
  if (!list) return;
  // This is decided at the first sizing and then kept, so the options must be in place by then. No
  // options give 1 row, three give 3, and twenty give MaxAutoRows.
  if (VisibleRows == -1) VisibleRows = std::clamp(OptionCount(), 1, MaxAutoRows);
  // Rows are as high as the platform's list draws them, so that every row asked for shows.
  const int rowHeight = std::max(list->ItemHeight(), 1);
  // A specified height of 10 or more is the outer size. Otherwise the client area is set, so that
  // the border comes on top and does not eat into the rows.
  if (SpecHeight >= 10)
    list->SetHeight(ControlSize(SpecHeight));
  else
    list->SetClientHeight(ControlSize(1LL * rowHeight * VisibleRows));
  if (SpecWidth >= 10)
    list->SetWidth(ControlSize(SpecWidth));
  else
    list->SetClientWidth(ControlSize(0LL + DefaultScrollBarWidth + WidestOption + 10));
  // Setting the client area adds the border outside it, so the outer size can pass the limit even
  // though the client size was clamped.
  if (list->Width() > MaxControlSize || list->Height() > MaxControlSize)
    list->SetBounds(list->Left(), list->Top(), ControlSize(list->Width()), ControlSize(list->Height()));
}

void TListBoxFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  TListBox* list = ListBox();
  if (!list) return;
  const int w = list->Width(), h = list->Height();
  DrawControlFrame(canvas, x, y, x + w, y + h, false);
  canvas.Brush().SetStyle(bsClear);
  canvas.SetFont(*ControlFont);
  const int lh = std::max(canvas.TextHeight("A"), 1);
  const int top = list->TopIndex();
  // Printing starts at the row the list is scrolled to. With top 2, 4 visible rows and 5 items,
  // last is min(4, 5) = 4 and three rows print. An empty list gives -1, so the loop does not run.
  const int last = std::min(list->Count() - 1, top + std::max(VisibleRows, 1) - 1);
  const TRect clip{x + 4, y + 4, x + w - 8, y + h - 8};
  for (int r = top; r <= last; ++r)
    PrintText(canvas, ControlFont.get(), clip, x + 4, y + 4 + (r - top) * lh, list->Item(r));
}

// ---- Drop-down list -------------------------------------------------------------------------

TComboFormControlObj::TComboFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                           TProperties& props)
    : TListBoxFormControlObj(document, attributes, position, props, false) {
  // The base was told to make no list box, so NativeControl is empty here and will hold a combo
  // box or nothing. ComboBox() relies on that for its unchecked cast.
  TWinControl* parent = ControlParent();
  if (!parent) return;
  auto combo = std::make_unique<TComboBox>(parent);
  PlaceNew(*combo, combo->Width(), combo->Height());
  combo->SetFont(*ControlFont);
  combo->SetBounds(combo->Left(), combo->Top(), combo->Width(), combo->Height());
  // A new choice is a click too.
  combo->OnChange = [this](TObject* sender) { ControlClick(sender); };
  HookEvents(*combo);
  NativeControl = std::move(combo);
}

// Without a native control the current item is worked out from the options' selected marks.
int TComboFormControlObj::CurrentItem() const { return ComboBox() ? ComboBox()->ItemIndex() : DocumentChoice(); }

void TComboFormControlObj::SetCurrentItem(int index) {
  if (ComboBox()) ComboBox()->SetItemIndex(index);
}

bool TComboFormControlObj::RowChosen(int row) const { return CurrentItem() == row; }

void TComboFormControlObj::Reset() {
  TComboBox* combo = ComboBox();
  if (!combo) return;
  combo->Clear();
  for (const TOption& option : Options) combo->Add(option.Text);
  // With no options DocumentChoice gives -1, which leaves the combo box without a choice.
  combo->SetItemIndex(DocumentChoice());
}

bool TComboFormControlObj::SubmitPair(int index, std::string& pair) {
  // Unlike the list box, which has an index for each option, this control has a single pair for
  // the chosen item.
  if (index != 0) return false;
  const int current = CurrentItem();
  // The item can be -1, or lie outside Options; then no pair is filled in, though the index still
  // counts as valid.
  if (current >= 0 && current < OptionCount())
    pair = NameAttr + "=" + Options[static_cast<size_t>(current)].Option->OptionValue;
  return true;
}

void TComboFormControlObj::RestoreValue(int, const std::string& value) {
  for (int i = 0; i < OptionCount(); ++i) {
    TOptionObj& option = *Options[static_cast<size_t>(i)].Option;
    if (!AnsiSameText(option.OptionValue, value)) continue;
    option.IsSelected = true;
    // Later matches replace earlier ones, so among options with equal values the last becomes
    // current. Without a combo box this call does nothing, and the mark set above carries the
    // choice.
    SetCurrentItem(i);
  }
}

void TComboFormControlObj::SizeControl(TCanvas&) {
  TComboBox* combo = ComboBox();
  if (!combo) return;
  // A smaller or missing height leaves the combo box at its own height.
  if (SpecHeight > 9) combo->SetHeight(ControlSize(SpecHeight));
  if (SpecWidth >= 10)
    combo->SetWidth(ControlSize(SpecWidth));
  else
    combo->SetClientWidth(ControlSize(0LL + DefaultScrollBarWidth + WidestOption + 10));
  // The border and button around the client area can carry the width past the limit, so the outer
  // width is checked again.
  if (combo->Width() > MaxControlSize) combo->SetWidth(MaxControlSize);
}

void TComboFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  TComboBox* combo = ComboBox();
  if (!combo) return;
  const int w = combo->Width(), h = combo->Height();
  DrawControlFrame(canvas, x, y, x + w, y + h, false);
  // Without a choice an empty frame is printed.
  if (combo->ItemIndex() < 0) return;
  PrintText(canvas, ControlFont.get(), TRect{x + 4, y + 4, x + w - 8, y + h - 3}, x + 4, y + 4, combo->Text());
}

// ---- Text area ------------------------------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* document, TAttributeList* attributes, int position,
                                                 TProperties& props)
    : TFormControlObj(document, attributes, position) {
  bool bothBars = false;
  if (attributes) {
    // The whole list is walked, so when an attribute is repeated the last one counts.
    for (const TAttribute* attribute : *attributes) {
      switch (attribute->Symbol) {
        case RowsSy:
          Rows = ClampControlCount(attribute->Value);
          break;
        case ColsSy:
          Cols = ClampControlCount(attribute->Value);
          break;
        case WrapSy:
          // WRAP=off turns on both scroll bars and, further down, turns off word wrap, since long
          // lines then have to be scrolled. A value that is neither off nor hard leaves soft
          // wrapping.
          if (AnsiSameText(attribute->Text, "off")) {
            WrapKind = WrapOff;
            bothBars = true;
          } else if (AnsiSameText(attribute->Text, "hard")) {
            WrapKind = WrapHard;
          }
          break;
        default:
          break;
      }
    }
  }
  TWinControl* parent = ControlParent();
  if (!parent) return;
  auto memo = std::make_unique<TMemo>(parent);
  PlaceNew(*memo, memo->Width(), memo->Height());
  GiveFont(*memo, props);
  memo->SetScrollBars(bothBars, true);
  memo->SetWordWrap(WrapKind != WrapOff);
  memo->OnKeyPress = [this](TObject* sender, char& key) {
    if (OwnerForm) OwnerForm->ControlKeyPress(sender, key);
  };
  HookEvents(*memo);
  NativeControl = std::move(memo);
}

// The text collects here piece by piece and reaches the memo, or FText, only when Reset runs.
void TTextAreaFormControlObj::AddText(const std::string& text) { InitialText += text; }

std::string TTextAreaFormControlObj::Text() const { return Memo() ? Memo()->Text() : FText; }

void TTextAreaFormControlObj::Reset() {
  // Set before the test for a memo, so that Text() has the document's text even without one.
  FText = InitialText;
  TMemo* memo = Memo();
  if (!memo) return;
  memo->SetText(InitialText);
  // The caret and the view go back to the start, so the first line shows whatever the state
  // before.
  memo->SetSelStart(0);
  memo->ScrollToTop();
}

bool TTextAreaFormControlObj::SubmitPair(int index, std::string& pair) {
  if (index != 0) return false;
  pair = NameAttr + "=";
  // Hard wrapping submits the lines as the memo breaks them. If "ab cd" shows on two lines as "ab"
  // and "cd", the value is "ab\r\ncd", with no break after the last. Soft wrapping, or having no
  // memo, sends the text without the breaks made for display.
  if (WrapKind == WrapHard && Memo()) {
    const std::vector<std::string> lines = Memo()->DisplayedLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) pair += "\r\n";
      pair += lines[i];
    }
  } else {
    pair += Text();
  }
  return true;
}

void TTextAreaFormControlObj::RestoreValue(int, const std::string& value) {
  // Both copies are set, though Text() reads the memo whenever there is one.
  FText = value;
  if (Memo()) Memo()->SetText(value);
}

void TTextAreaFormControlObj::SizeControl(TCanvas& canvas) {
  TMemo* memo = Memo();
  if (!memo) return;
  canvas.SetFont(memo->Font());
  // Without a usable height the client area is made for Rows lines: 5 rows of 16 pixels give 85.
  // The width follows the same way from Cols, with the letter "s" standing for an average
  // character.
  if (SpecHeight >= 10)
    memo->SetHeight(ControlSize(SpecHeight));
  else
    memo->SetClientHeight(ControlSize(1LL * canvas.TextHeight("A") * Rows + 5));
  if (SpecWidth >= 10)
    memo->SetWidth(ControlSize(SpecWidth));
  else
    memo->SetClientWidth(ControlSize(1LL * canvas.TextWidth("s") * Cols + 5));
  // The scroll bars and border lie outside the client area, so the outer size is brought within
  // the limit once more.
  if (memo->Width() > MaxControlSize || memo->Height() > MaxControlSize)
    memo->SetBounds(memo->Left(), memo->Top(), ControlSize(memo->Width()), ControlSize(memo->Height()));
}

void TTextAreaFormControlObj::PaintOnCanvas(TCanvas& canvas, int x, int y) {
  TMemo* memo = Memo();
  if (!memo) return;
  const int w = memo->Width(), h = memo->Height();
  DrawControlFrame(canvas, x, y, x + w, y + h, false);
  canvas.Brush().SetStyle(bsClear);
  canvas.SetFont(memo->Font());
  const int lh = std::max(canvas.TextHeight("A"), 1);
  // The memo's own line breaks are used, so the printed text wraps as it does on the screen.
  const std::vector<std::string> lines = memo->DisplayedLines();
  const TRect clip{x + 4, y + 4, x + w - 8, y + h - 8};
  // At most Rows lines are printed, counted from the first line whatever the scroll position; the
  // clip cuts those that do not fit a smaller specified height.
  for (int k = 0; k < Rows && k < static_cast<int>(lines.size()); ++k)
    PrintText(canvas, &memo->Font(), clip, x + 4, y + 4 + k * lh, lines[static_cast<size_t>(k)]);
}

// ---- Making the control of an element -------------------------------------------------------

TFormControlObj* NewFormControlObj(TFormControlClass kind, TSectionList* root, TAttributeList* attributes, int pos,
                                   const std::string& typeText, TProperties& props) {
  // The type text matters just to edits, for passwords, and to buttons, for their kind. With no
  // default case, compilers that check enum switches can point out a kind added later; a value
  // outside the enum gives a null pointer.
  switch (kind) {
    case TFormControlClass::Edit:
      return new TEditFormControlObj(root, attributes, pos, typeText, props);
    case TFormControlClass::Button:
      return new TButtonFormControlObj(root, attributes, pos, typeText, props);
    case TFormControlClass::RadioButton:
      return new TRadioButtonFormControlObj(root, attributes, pos, props);
    case TFormControlClass::CheckBox:
      return new TCheckBoxFormControlObj(root, attributes, pos, props);
    case TFormControlClass::Hidden:
      return new THiddenFormControlObj(root, attributes, pos);
    case TFormControlClass::Image:
      return new TImageFormControlObj(root, attributes, pos);
    case TFormControlClass::ListBox:
      return new TListBoxFormControlObj(root, attributes, pos, props);
    case TFormControlClass::Combo:
      return new TComboFormControlObj(root, attributes, pos, props);
    case TFormControlClass::TextArea:
      return new TTextAreaFormControlObj(root, attributes, pos, props);
  }
  return nullptr;
}
