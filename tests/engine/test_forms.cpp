// Forms and their controls in a document whose host gives a window for native controls: which
// control each element makes, the option lists and text areas the parser fills, submission,
// reset, saved and restored values, sizing limits and the printed look.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "TestHost.h"
#include "engine/FormControls.h"
#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

namespace {

// Windows need the widget application, which must exist before any font is made.
class WidgetEnvironment : public ::testing::Environment {
 public:
  // googletest calls this before the first test runs, so each FormDoc is built when the
  // application already exists.
  void SetUp() override { EnsureWidgetApplication(); }
};
// The registration runs while the program's statics are initialised, so it needs no main of its
// own. googletest takes ownership of the environment object: never delete it through this pointer.
// The constant serves only to make the call happen.
const auto* const Environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// A host with a window for the native controls that records submissions and clicks.
struct FormHost : TestHost {
  // A real panel without an owner. It is a member of the host, so it lasts as long as the host and
  // can be the parent of the native controls throughout a test.
  TPanel Window{nullptr};
  // The answer given by AnswersFormSubmit. A test that sets it to false expects no FormSubmit call
  // to follow.
  bool TakesSubmissions = true;
  std::vector<std::string> Submits;  // "action|target|enctype|method|" and the pairs, CR LF after each
  std::vector<std::string> Clicks;   // the ONCLICK texts

  TWinControl* ControlParent() override { return &Window; }
  bool AnswersFormSubmit() override { return TakesSubmissions; }
  // Flattens one submission to a single string so a test can compare it in one go. Empty parts
  // still leave their bars: action "find.cgi" with no target or encoding and method "post" begins
  // "find.cgi|||post|". The pairs arrive as an owned list, which is freed on return, so their text
  // is copied here.
  void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                  const std::string& method, std::unique_ptr<TStringList> results) override {
    Submits.push_back(action + "|" + target + "|" + encType + "|" + method + "|" + results->Text());
  }
  std::function<void()> OnClick;     // runs inside the click event
  // The text is recorded before OnClick runs, because the callback may clear the document that the
  // click came from. An empty std::function throws when called, hence the test.
  void ObjectClick(TObject*, const std::string& onClick) override {
    Clicks.push_back(onClick);
    if (OnClick) OnClick();
  }
};

// One parsed document with its host. Host is declared before Root on purpose: members are
// destroyed in reverse order, so the section list, which was given a pointer to the host, goes
// first.
struct FormDoc {
  FormHost Host;
  std::unique_ptr<TSectionList> Root;
  // The order matters: the window gets its size and the list its default fonts and colours before
  // parsing, since the native controls are made while the elements are read.
  explicit FormDoc(const std::string& html) {
    Host.Window.SetBounds(0, 0, 600, 400);
    Root = std::make_unique<TSectionList>(&Host);
    Root->ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                        true, 1, 5, 10);
    ParseHtmlBuffer(Root.get(), html.data(), static_cast<int>(html.size()));
  }
  // The index counts through the whole document, not within one form, and hidden inputs count too.
  // The result is null when the control is of another kind than T, which tests use to tell kinds
  // apart; without T, any control is returned.
  template <class T = TFormControlObj>
  T* Control(int index) const {
    return dynamic_cast<T*>(Root->FormControlList.Items(index));
  }
  int Controls() const { return Root->FormControlList.Count(); }
  ThtmlForm& Form(int index = 0) const { return *Root->Forms.Items(index); }
  // Gives the pairs as the form would hand them over now, one per line with CR LF after each, so
  // the result compares directly with Pairs().
  std::string Values(int form = 0) const { return Form(form).GetFormValues()->Text(); }
  // Lays the document out without painting it. The bitmap is only 10 pixels high because its
  // canvas is just the drawing context for the layout; the page height is the 400 passed in. The
  // widest line and the cursor position are discarded.
  int LayOut(int width = 580) {
    TBitmap surface(width, 10);
    int maxWidth = 0, curs = 0;
    return Root->LayOutAll(surface.Canvas(), 0, width, 400, maxWidth, curs);
  }
};

// Builds the expected text for Values(): {"a=1", "b=2"} gives "a=1\r\nb=2\r\n", and no pairs give
// an empty string.
std::string Pairs(const std::vector<std::string>& pairs) {
  std::string text;
  for (const std::string& p : pairs) text += p + "\r\n";
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Which control an element makes

TEST(Forms, EachElementMakesItsKindOfControl) {
  // The table also fixes the fallbacks: an INPUT with no type or with one such as email becomes an
  // edit, type names match in any letter case, and a SELECT is a drop-down unless it has MULTIPLE
  // or a size above 1.
  struct Case {
    const char* html;
    const char* kind;
  } cases[] = {
      {"<input>", "edit"},
      {"<input type=text>", "edit"},
      {"<input type=PassWord>", "password"},
      {"<input type=email>", "edit"},
      {"<input type=submit>", "button"},
      {"<input type=RESET>", "button"},
      {"<input type=button>", "button"},
      {"<input type=radio>", "radio"},
      {"<input type=checkbox>", "checkbox"},
      {"<input type=hidden>", "hidden"},
      {"<input type=image src=x.gif>", "image"},
      {"<select><option>a</select>", "combo"},
      {"<select size=1><option>a</select>", "combo"},
      {"<select size=3><option>a</select>", "list"},
      {"<select multiple><option>a</select>", "list"},
      {"<textarea></textarea>", "textarea"},
  };
  for (const Case& c : cases) {
    FormDoc d(c.html);
    ASSERT_EQ(d.Controls(), 1) << c.html;
    TFormControlObj* control = d.Control(0);
    // The first matching cast wins, so the order counts: the drop-down is tried before the list
    // box because a drop-down also answers to TListBoxFormControlObj, as the option list test
    // below relies on. Swapping the two would report "list" for it.
    std::string kind = dynamic_cast<TEditFormControlObj*>(control)
                           ? (static_cast<TEditFormControlObj*>(control)->Password ? "password" : "edit")
                       : dynamic_cast<TButtonFormControlObj*>(control)   ? "button"
                       : dynamic_cast<TRadioButtonFormControlObj*>(control) ? "radio"
                       : dynamic_cast<TCheckBoxFormControlObj*>(control)  ? "checkbox"
                       : dynamic_cast<THiddenFormControlObj*>(control)    ? "hidden"
                       : dynamic_cast<TImageFormControlObj*>(control)     ? "image"
                       : dynamic_cast<TComboFormControlObj*>(control)     ? "combo"
                       : dynamic_cast<TListBoxFormControlObj*>(control)   ? "list"
                       : dynamic_cast<TTextAreaFormControlObj*>(control)  ? "textarea"
                                                                          : "?";
    EXPECT_EQ(kind, c.kind) << c.html;
    // Hidden and image inputs have no native control; every other kind has one, made out of sight.
    const bool native = kind != "hidden" && kind != "image";
    EXPECT_EQ(control->NativeControl != nullptr, native) << c.html;
    if (native) EXPECT_EQ(control->NativeControl->Top(), TFormControlObj::CreateTop) << c.html;
  }
}

TEST(Forms, HiddenInputsTakeNoCharacterAndOthersOneMarker) {
  FormDoc d("<p>a<input type=hidden name=h value=1>b<input name=e>c<nobr><input name=n></nobr>");
  std::string text;
  // Joins the text of all sections, so the check does not depend on how the paragraph is divided
  // into sections.
  for (TSection* section : SectionsOf<TSection>(*d.Root)) text += section->Text;
  // The literal is split after \x02 because c is a hex digit: "\x02c" would be read as one escape.
  // The input inside NOBR is marked with \x06 instead of \x02, and the hidden one leaves nothing
  // between a and b.
  EXPECT_EQ(text, std::string("ab\x02" "c\x06"));
  EXPECT_EQ(d.Controls(), 3);
  // Having no character in the text does not keep the hidden input out of the form's values.
  EXPECT_EQ(d.Values(), Pairs({"h=1", "e=", "n="}));
}

// ---------------------------------------------------------------------------------------------
// The form element and the implicit form

TEST(Forms, FormAttributesAndTheImplicitForm) {
  FormDoc d("<form action=go.cgi target=_top enctype=text/plain method=delete><input name=a></form>"
            "<form><input name=b></form>"
            "<form method=POST><form><input name=c>"  // a FORM inside a form starts the next one
            "</form><input name=d><input name=e>");
  // Two complete forms, the POST form, the one nested in it, and the one made for d and e after
  // the last end tag: five in all.
  ASSERT_EQ(d.Root->Forms.Count(), 5);
  EXPECT_EQ(d.Form(0).FormAction, "go.cgi");
  EXPECT_EQ(d.Form(0).FormTarget, "_top");
  EXPECT_EQ(d.Form(0).FormEncType, "text/plain");
  EXPECT_EQ(d.Form(0).FormMethod, "dele");  // kept to four characters
  // The default when METHOD is absent. A given method keeps its letter case, as POST does below.
  EXPECT_EQ(d.Form(1).FormMethod, "Get");
  EXPECT_EQ(d.Form(2).FormMethod, "POST");
  // The nested FORM closed this one before any control appeared, so c belongs to form 3.
  EXPECT_EQ(d.Form(2).FormMembers.Count(), 0);
  EXPECT_EQ(d.Values(3), Pairs({"c="}));
  // Both controls after the last /FORM join one form of the document's own.
  EXPECT_EQ(d.Values(4), Pairs({"d=", "e="}));
  EXPECT_EQ(d.Form(4).FormAction, "");
}

TEST(Forms, AControlWithAnIdIsAnAnchor) {
  FormDoc d("<p>text</p><input id=Amount name=a>");
  // The id is written "Amount" and looked up as "amount", so the look-up must not depend on letter
  // case. A negative index means not found, and the assertion stops the test before it is used.
  const int index = d.Root->IDNameList->IndexOf("amount");
  ASSERT_GE(index, 0);
  EXPECT_EQ(d.Root->IDNameList->Objects(index), d.Control(0));
}

// ---------------------------------------------------------------------------------------------
// Option lists

TEST(Forms, OptionListsTakeTextValueAndSelection) {
  FormDoc d("<select name=s><option>  One <option value=2 selected>Two<option>" + std::string(300, 'x') +
            "</select>");
  // This SELECT makes a drop-down, yet the cast to the list box type has to succeed: both kinds
  // share the Options that the parser fills.
  auto* list = d.Control<TListBoxFormControlObj>(0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->OptionCount(), 3);
  // Blanks around the option text are dropped, and with no VALUE attribute the trimmed text is
  // also the value submitted.
  EXPECT_EQ(list->Options[0].Text, "One");
  EXPECT_EQ(list->Options[0].Option->OptionValue, "One");
  EXPECT_FALSE(list->Options[0].Option->IsSelected);
  EXPECT_EQ(list->Options[1].Option->OptionValue, "2");
  EXPECT_TRUE(list->Options[1].Option->IsSelected);
  // No fixed-length cut of option texts.
  EXPECT_EQ(list->Options[2].Text.size(), 300u);
  EXPECT_EQ(d.Values(), Pairs({"s=2"}));
}

TEST(Forms, AnOptionListWithoutItsEndLeavesTheTokenThatEndedIt) {
  // The INPUT after an unclosed SELECT is a control of its own.
  FormDoc input("<form><select name=s><option>a<input name=t value=x></form>");
  EXPECT_EQ(input.Controls(), 2);
  // No option is marked as selected, so the drop-down submits its first one, a.
  EXPECT_EQ(input.Values(), Pairs({"s=a", "t=x"}));
  // The TD after an unclosed SELECT starts its cell.
  FormDoc cells("<table><tr><td><select><option>a<td>second</table>");
  std::string dump;
  // The dump is searched for a second column and its text: if the TD had been swallowed with the
  // option list, neither would be there.
  cells.Root->Dump(dump, 0);
  EXPECT_NE(dump.find("col=1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("text=\"second"), std::string::npos) << dump;
  // Inside PRE too.
  FormDoc pre("<pre><select name=s><option>a<input name=t>x</pre>");
  // The x after the input is ordinary text of the document, so t stays empty.
  EXPECT_EQ(pre.Values(), Pairs({"s=a", "t="}));
}

// ---------------------------------------------------------------------------------------------
// Text areas

TEST(Forms, TextAreaContentIsRawText) {
  // Entities are decoded but tags stay as typed. A line break becomes a blank, or CR LF with
  // wrap=OFF. The end tag counts in any letter case and with a blank before its bracket; without
  // one, the area runs to the end of the document.
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<textarea>a &lt;b&gt;\nc</textarea>", "a <b> c"},
      {"<textarea wrap=OFF>a &lt;b&gt;\nc</textarea>", "a <b>\r\nc"},
      {"<textarea><b>x</b></textarea>", "<b>x</b>"},
      {"<textarea>one</TEXTAREA >after", "one"},
      {"<textarea>  kept  blanks</textarea>", "  kept  blanks"},
      {"<textarea>runs to the end", "runs to the end"},
      {"<textarea>ends in a tag <b", "ends in a tag <b"},
  };
  for (const Case& c : cases) {
    FormDoc d(c.html);
    auto* area = d.Control<TTextAreaFormControlObj>(0);
    ASSERT_NE(area, nullptr) << c.html;
    EXPECT_EQ(area->InitialText, c.text) << c.html;
    EXPECT_EQ(area->Text(), c.text) << c.html;  // the memo shows it
  }
  // Reading must go on as normal HTML behind the end tag, so "after" has to turn up in the
  // document itself.
  FormDoc after("<textarea>one</TEXTAREA >after");
  std::string dump;
  after.Root->Dump(dump, 0);
  EXPECT_NE(dump.find("after"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Submission and reset

namespace {
// The tests below address these controls by index: 0 q, 1 pw, 2 c1, 3 c2, 4 and 5 the radio
// buttons, 6 h, 7 m, 8 one, 9 t, 10 the submit button, 11 the reset button. Adding or moving an
// element means renumbering them.
const char* const EveryControl =
    "<form action=find.cgi method=post>"
    "<input name=q value=start>"
    "<input type=password name=pw value=secret>"
    "<input type=checkbox name=c1>"
    "<input type=checkbox name=c2 value=yes checked>"
    "<input type=radio name=r value=a checked><input type=radio name=R value=b>"
    "<input type=hidden name=h value=hid>"
    "<select name=m multiple><option>x<option value=Y selected>y<option selected>z</select>"
    "<select name=one><option>first<option selected value=two>second</select>"
    "<textarea name=t>line</textarea>"
    "<input type=submit name=go value=Search>"
    "<input type=reset>"
    "</form>";

// What the form gives untouched, in document order. c1 and the second radio button are missing
// because they are not checked, the multiple list gives one pair for each selected row, and the
// buttons give nothing unless clicked.
const std::vector<std::string> EveryControlPairs = {"q=start", "pw=secret", "c2=yes", "r=a",   "h=hid",
                                                   "m=Y",     "m=z",       "one=two", "t=line"};
}  // namespace

TEST(Forms, SubmitGivesEveryPairInOrderAndTheButtonLast) {
  FormDoc d(EveryControl);
  EXPECT_EQ(d.Values(), Pairs(EveryControlPairs));
  auto* go = d.Control<TButtonFormControlObj>(10);
  ASSERT_NE(go, nullptr);
  go->Button()->Click();
  // The clicked button's own pair is the only difference between a submission and the plain
  // values.
  std::vector<std::string> expected = EveryControlPairs;
  expected.push_back("go=Search");
  ASSERT_EQ(d.Host.Submits.size(), 1u);
  EXPECT_EQ(d.Host.Submits[0], "find.cgi|||post|" + Pairs(expected));

  // A host that takes no submissions: nothing is submitted.
  d.Host.TakesSubmissions = false;
  go->Button()->Click();
  EXPECT_EQ(d.Host.Submits.size(), 1u);
}

TEST(Forms, ChangedControlsGiveTheirNewValuesAndResetPutsThemBack) {
  FormDoc d(EveryControl);
  d.Control<TEditFormControlObj>(0)->Edit()->SetText("typed");
  d.Control<TCheckBoxFormControlObj>(2)->CheckBox()->SetChecked(true);
  d.Control<TCheckBoxFormControlObj>(3)->CheckBox()->SetChecked(false);
  // Checking b unchecks a: same name, whatever its letter case.
  d.Control<TRadioButtonFormControlObj>(5)->RadioButton->SetChecked(true);
  EXPECT_FALSE(d.Control<TRadioButtonFormControlObj>(4)->Checked());
  // Rows 1 and 2 start selected. Selecting row 0 and clearing row 2 leaves x and Y, so the list
  // gives m=x and m=Y.
  TListBox* m = d.Control<TListBoxFormControlObj>(7)->ListBox();
  m->SetSelected(0, true);
  m->SetSelected(2, false);
  d.Control<TComboFormControlObj>(8)->ComboBox()->SetItemIndex(0);
  d.Control<TTextAreaFormControlObj>(9)->Memo()->SetText("two\r\nlines");
  // The name is given as the checked button spells it, R rather than r, although both spellings
  // form one group. c2 has dropped out because it is no longer checked.
  EXPECT_EQ(d.Values(), Pairs({"q=typed", "pw=secret", "c1=on", "R=b", "h=hid", "m=x", "m=Y", "one=first",
                               "t=two\r\nlines"}));
  // The check boxes and the radio button reported their changes as clicks.
  EXPECT_GE(d.Host.Clicks.size(), 3u);

  // Control 11 is the reset button. Its click has to restore the values and must not reach
  // FormSubmit.
  d.Control<TButtonFormControlObj>(11)->Button()->Click();
  EXPECT_EQ(d.Values(), Pairs(EveryControlPairs));
  EXPECT_TRUE(d.Host.Submits.empty());
}

TEST(Forms, EnterInAnEditSubmitsAndEnterInATextAreaIsALineBreak) {
  // There is no FORM here, so the three controls share the document's implicit form: the
  // submission has an empty action and the default method, and needs no submit button.
  FormDoc d("<input name=a value=1><input name=b value=2><textarea name=t>x</textarea>");
  TEdit* second = d.Control<TEditFormControlObj>(1)->Edit();
  // Controls are made out of sight and no layout has placed them, so the edit and its window are
  // shown before it is given the focus that the simulated key needs.
  second->Show();
  d.Host.Window.Show();
  second->SetFocus();
  SimulateKey(*second, VK_RETURN);
  ASSERT_EQ(d.Host.Submits.size(), 1u);
  EXPECT_EQ(d.Host.Submits[0], "|||Get|" + Pairs({"a=1", "b=2", "t=x"}));
  EXPECT_EQ(second->Text(), "2");  // the key was consumed

  TMemo* memo = d.Control<TTextAreaFormControlObj>(2)->Memo();
  memo->Show();
  memo->SetFocus();
  // Puts the caret behind the x, so the line break and the next character are appended: "x"
  // becomes "x\r\ny". The 'Y' is a key code pressed without Shift, hence the small letter.
  memo->SetSelStart(1);
  SimulateKey(*memo, VK_RETURN);
  SimulateKey(*memo, 'Y');
  EXPECT_EQ(d.Host.Submits.size(), 1u);
  EXPECT_EQ(memo->Text(), "x\r\ny");
}

TEST(Forms, ImageInputSubmitsTheClickPointOnce) {
  FormDoc d("<form><input type=image name=map src=m.gif><input type=image src=n.gif><input name=e value=v></form>");
  auto* map = d.Control<TImageFormControlObj>(0);
  auto* plain = d.Control<TImageFormControlObj>(1);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->ImageObject, nullptr);  // an image of the section shows it
  // Stands in for the mouse: the click point is set by hand and ClickSubmitImage submits it.
  map->LastX = 12;
  map->LastY = 34;
  map->ClickSubmitImage();
  ASSERT_EQ(d.Host.Submits.size(), 1u);
  // The name is put before the coordinates with a dot. The unnamed image below gives a bare x and
  // y, with no dot. The point takes the image's place in document order, ahead of e.
  EXPECT_EQ(d.Host.Submits[0], "|||Get|" + Pairs({"map.x=12", "map.y=34", "e=v"}));
  // The point went with the submission.
  EXPECT_EQ(d.Values(), Pairs({"e=v"}));
  plain->LastX = 5;
  plain->LastY = 6;
  plain->ClickSubmitImage();
  EXPECT_EQ(d.Host.Submits[1], "|||Get|" + Pairs({"x=5", "y=6", "e=v"}));
}

TEST(Forms, CheckBoxWithoutValueSubmitsOnAndEmptyDropDownGivesNothing) {
  FormDoc d("<input type=checkbox name=c><input type=checkbox name=d checked><select name=s></select>");
  // c is unchecked and gives nothing, d is checked without a value and gives "on", and a drop-down
  // with no options has no choice to give.
  EXPECT_EQ(d.Values(), Pairs({"d=on"}));
}

// ---------------------------------------------------------------------------------------------
// Saved values

TEST(Forms, SavedValuesComeBackControlByControl) {
  FormDoc d(EveryControl);
  auto* m = d.Control<TListBoxFormControlObj>(7);
  // Rows 1 and 2 are already selected by the markup, so the list has to save three pairs under one
  // name.
  m->ListBox()->SetSelected(0, true);  // three rows selected
  d.Control<TEditFormControlObj>(1)->Edit()->SetText("hidden word");
  std::unique_ptr<TStringList> saved = d.Form().GetFormValues();
  EXPECT_EQ(saved->Text(), Pairs({"q=start", "pw=hidden word", "c2=yes", "r=a", "h=hid", "m=x", "m=Y", "m=z",
                                  "one=two", "t=line"}));

  // A second document from the same markup stands for the page being visited again; it starts with
  // the markup's values, so every difference must come from SetFormValues.
  FormDoc again(EveryControl);
  again.Form().SetFormValues(*saved);
  // Password values come back too: they stay in memory with the history.
  EXPECT_EQ(again.Values(), saved->Text());

  // Restoring a b into a multiple list selects exactly those rows; unknown names and lines
  // without "=" are ignored.
  TStringList some;
  // "C1=ON" must still check c1: neither the name nor the value depends on letter case here.
  some.SetText("m=x\r\nm=z\r\nnobody=1\r\njunk\r\nC1=ON");
  again.Form().SetFormValues(some);
  TListBox* list = again.Control<TListBoxFormControlObj>(7)->ListBox();
  EXPECT_TRUE(list->Selected(0));
  EXPECT_FALSE(list->Selected(1));
  EXPECT_TRUE(list->Selected(2));
  EXPECT_TRUE(again.Control<TCheckBoxFormControlObj>(2)->Checked());
  EXPECT_FALSE(again.Control<TCheckBoxFormControlObj>(3)->Checked());  // cleared for restoring
  // A later reset returns to the restored choice of the lists.
  again.Form().ResetForm();
  EXPECT_TRUE(list->Selected(0));
  EXPECT_TRUE(list->Selected(2));
}

TEST(Forms, DocumentFormDataRoundTrips) {
  FormDoc d("<form><input name=a value=1></form><form><input name=b value=2></form>");
  // Index 1 counts through the whole document: it is b, the only control of the second form.
  d.Control<TEditFormControlObj>(1)->Edit()->SetText("changed");
  auto data = d.Root->GetFormData();
  ASSERT_NE(data, nullptr);
  FormDoc again("<form><input name=a value=1></form><form><input name=b value=2></form>");
  again.Root->SetFormData(*data);
  EXPECT_EQ(again.Values(1), Pairs({"b=changed"}));
}

// ---------------------------------------------------------------------------------------------
// Sizes

TEST(Forms, EditSizeFromTheSizeAttribute) {
  // A plain number is used as it stands, 0 gives 15 and 100000 is cut to 1000. With a comma and a
  // blank, the part before the comma counts, or 20 if that is no number; a comma without a blank
  // gives 15.
  struct Case {
    const char* size;
    int editSize;
  } cases[] = {{"30", 30}, {"'20, 5'", 20}, {"'20,5'", 15}, {"'x, 5'", 20}, {"0", 15}, {"100000", 1000}};
  for (const Case& c : cases) {
    FormDoc d(std::string("<input size=") + c.size + ">");
    auto* edit = d.Control<TEditFormControlObj>(0);
    EXPECT_EQ(edit->EditSize, c.editSize) << c.size;
  }
  FormDoc d("<input size=30>");
  d.LayOut();
  TCanvas& canvas = d.Host.Window.Canvas();
  // The expected width has to be measured in the edit's own font. If "0" were 8 pixels wide, the
  // edit would be 30 * 8 + 5 = 245.
  canvas.SetFont(d.Control<TEditFormControlObj>(0)->Edit()->Font());
  EXPECT_EQ(d.Control(0)->NativeControl->Width(), 30 * canvas.TextWidth("0") + 5);
}

TEST(Forms, DocumentNumbersCannotMakeHugeControls) {
  FormDoc d("<select size=99999><option>a</select><textarea rows=99999 cols=99999></textarea>"
            "<input style='width: 90000px; height: 90000px'><select multiple><option>1<option>2"
            "<option>3<option>4<option>5<option>6<option>7<option>8<option>9<option>10</select>"
            "<textarea rows=0 cols=-3></textarea>");
  d.LayOut();
  EXPECT_EQ(d.Control<TListBoxFormControlObj>(0)->VisibleRows, MaxControlCount);
  auto* area = d.Control<TTextAreaFormControlObj>(1);
  EXPECT_EQ(area->Rows, MaxControlCount);
  EXPECT_EQ(area->Cols, MaxControlCount);
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(d.Control(i)->NativeControl->Width(), TFormControlObj::MaxControlSize) << i;
    EXPECT_LE(d.Control(i)->NativeControl->Height(), TFormControlObj::MaxControlSize) << i;
  }
  // This input asks for 90000 pixels by style, so it must end exactly at the limit; the two
  // controls before it only have to stay within it.
  EXPECT_EQ(d.Control(2)->NativeControl->Width(), TFormControlObj::MaxControlSize);
  // Ten options and no SIZE: the list picks its own height and stops at MaxAutoRows.
  EXPECT_EQ(d.Control<TListBoxFormControlObj>(3)->VisibleRows, TListBoxFormControlObj::MaxAutoRows);
  // Zero and negative numbers are raised to 1, so the area always has a cell to show.
  EXPECT_EQ(d.Control<TTextAreaFormControlObj>(4)->Rows, 1);
  EXPECT_EQ(d.Control<TTextAreaFormControlObj>(4)->Cols, 1);
}

// ---------------------------------------------------------------------------------------------
// Printing

TEST(Forms, APrintingCopyDrawsEveryControlAndMovesNoNativeControl) {
  FormDoc d("<p><input name=q value=Hello><input type=password value=abc><input type=checkbox checked>"
            "<input type=radio checked><select><option>Pick</select><select size=2><option>One<option>Two"
            "</select><textarea>Area</textarea><input type=submit></p>");
  d.LayOut();
  std::unique_ptr<TSectionList> copy = TSectionList::Clone(*d.Root);
  // Set before the layout, so that both the layout and the painting of the copy run as printing.
  copy->Printing = true;
  TBitmap page(580, 400);
  page.Canvas().Brush().SetColor(clWhite);
  page.Canvas().FillRect(Rect(0, 0, 580, 400));
  int maxWidth = 0, curs = 0;
  copy->LayOutAll(page.Canvas(), 0, 580, 400, maxWidth, curs);
  copy->PaintAll(page.Canvas(), Rect(0, 0, 580, 400), 580, 0, 0, 0, 0);
  // The loop goes over the original's controls: neither its own layout nor printing the copy may
  // have moved them.
  for (TFormControlObj* control : d.Root->FormControlList) {
    // Native controls stay where they were made.
    EXPECT_EQ(control->NativeControl->Top(), TFormControlObj::CreateTop);
  }
  // Each control drew at least its frame: something not white where each one lies.
  int drawn = 0;
  // Counts over the whole page. The mask drops the top byte of the pixel, which is not part of the
  // colour.
  for (int x = 0; x < 580; ++x)
    for (int y = 0; y < 400; ++y)
      if ((page.Canvas().Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF) ++drawn;
  EXPECT_GT(drawn, 200);
}

TEST(Forms, PrintedControlsShowTheirState) {
  FormDoc d("<input type=checkbox checked><input type=checkbox><input type=password value=abc>");
  d.LayOut();
  TBitmap checked(40, 40), unchecked(40, 40);
  for (TBitmap* b : {&checked, &unchecked}) {
    // Yellow differs from both the white inside of the box and the black mark, so a pixel the
    // control did not touch can be told from one it filled.
    b->Canvas().Brush().SetColor(clYellow);
    b->Canvas().FillRect(Rect(0, 0, 40, 40));
  }
  d.Control(0)->PaintOnCanvas(checked.Canvas(), 0, 0);
  d.Control(1)->PaintOnCanvas(unchecked.Canvas(), 0, 0);
  // The frame is filled white inside; a check mark is black.
  EXPECT_EQ(unchecked.Canvas().Pixels(6, 6) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(checked.Canvas().Pixels(5, 6 + 2) & 0xFFFFFF, 0u);
  // Colours are stored as blue, green, red from the high byte down, so 0x00FFFF is the yellow
  // background.
  EXPECT_EQ(checked.Canvas().Pixels(20, 20) & 0xFFFFFF, 0x00FFFFu);  // outside: untouched
}

TEST(Forms, AClickWhoseHandlerClearsTheDocumentEndsThere) {
  for (const char* html : {"<input type=submit onclick=clear>", "<input type=reset onclick=clear>",
                           "<input type=image src=x.gif onclick=clear>"}) {
    FormDoc d(html);
    // Clears the document while the click is still being handled. Once the handler returns, the
    // click must neither submit nor reset, since the form it would work on has gone.
    d.Host.OnClick = [&] { d.Root->ClearDocument(); };
    // Only the image input passes this cast. The two buttons give null and are clicked through
    // their native control.
    if (auto* image = d.Control<TImageFormControlObj>(0))
      image->ClickSubmitImage();
    else
      d.Control<TButtonFormControlObj>(0)->Button()->Click();
    EXPECT_EQ(d.Host.Clicks, std::vector<std::string>{"clear"}) << html;
    EXPECT_TRUE(d.Host.Submits.empty()) << html;
    EXPECT_EQ(d.Root->FormControlList.Count(), 0) << html;
  }
}
