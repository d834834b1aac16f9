// Forms in a shown viewer: controls placed by the paint, typing with keys, Enter and the submit and
// reset buttons through the viewer's submit event, focus on a control out of view, and the values
// kept by the frame viewer's history and put back on going back and forward.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "controls/FrameSetViewer.h"
#include "engine/FormControls.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

namespace {

using viewertest::TempFolder;

std::string Filler(int paragraphs) {
  std::string html;
  for (int i = 0; i < paragraphs; ++i) html += "<p>Filler paragraph " + std::to_string(i) + "</p>\n";
  return html;
}

const std::string FormPage =
    "<html><head><title>Form</title></head><body>\n"
    "<form action=\"find.cgi\" target=\"results\">\n"
    "<p>Word <input name=\"q\" value=\"start\"> <input type=\"password\" name=\"pw\">\n"
    "<input type=\"checkbox\" name=\"exact\"> <input type=\"radio\" name=\"r\" value=\"a\" checked>"
    "<input type=\"radio\" name=\"r\" value=\"b\">\n"
    "<select name=\"where\"><option>title<option>text</select>\n"
    "<select name=\"kinds\" multiple><option>one<option>two<option>three</select></p>\n"
    "<p><textarea name=\"notes\">first</textarea>\n"
    "<input type=\"submit\" name=\"go\" value=\"Search\"> <input type=\"reset\"></p>\n" +
    Filler(60) + "<p><input name=\"far\" value=\"down here\"></p>\n</form>" + Filler(20) + "</body></html>";

struct Submission {
  std::string Action, Target, Method;
  std::string Pairs;
};

std::string Pairs(const std::vector<std::string>& pairs) {
  std::string text;
  for (const std::string& p : pairs) text += p + "\r\n";
  return text;
}

// Types the letters and digits of the text on the control, a key at a time.
void Type(TWinControl& control, const std::string& text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z')
      SimulateKey(control, c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      SimulateKey(control, c, ssShift);
    else
      SimulateKey(control, c == ' ' ? VK_SPACE : c);
  }
}

struct ViewerForms : ::testing::Test {
  ViewerForms() {
    page = folder.Write("form.htm", FormPage);
    other = folder.Write("other.htm", "<title>Other</title><p>Nothing here.</p>");
    viewer = std::make_unique<TDocViewer>();
    viewer->SetBorderStyle(htNone);
    viewer->SetBounds(0, 0, 500, 300);
    viewer->OnFormSubmit = [this](TObject*, const std::string& action, const std::string& target,
                                  const std::string&, const std::string& method,
                                  std::unique_ptr<TStringList> results) {
      submits.push_back(Submission{action, target, method, results->Text()});
    };
    viewer->Show();
    viewer->OpenFile(page);
    ProcessMessages();  // the first paint places the controls
  }
  template <class T>
  T* Control(const std::string& name) {
    for (TFormControlObj* control : viewer->FormControls())
      if (control->NameAttr == name)
        if (auto* c = dynamic_cast<T*>(control)) return c;
    return nullptr;
  }

  TempFolder folder;
  std::string page, other;
  std::unique_ptr<TDocViewer> viewer;
  std::vector<Submission> submits;
};

}  // namespace

TEST_F(ViewerForms, ThePaintPlacesTheControlsInViewAndHidesTheOthers) {
  auto* q = Control<TEditFormControlObj>("q");
  auto* far = Control<TEditFormControlObj>("far");
  ASSERT_NE(q, nullptr);
  ASSERT_NE(far, nullptr);
  EXPECT_TRUE(q->ShowIt);
  EXPECT_TRUE(q->NativeControl->Visible());
  EXPECT_GE(q->NativeControl->Top(), 0);
  EXPECT_LT(q->NativeControl->Top(), viewer->PaintPanel()->Height());
  EXPECT_EQ(q->NativeControl->Parent(), viewer->PaintPanel());
  // The edit far below is not in view: hidden.
  EXPECT_FALSE(far->ShowIt);
  EXPECT_FALSE(far->NativeControl->Visible());
  // Scrolled to it, the paint places it and hides the first ones.
  viewer->SetVPosition(far->DrawY - 50);
  ProcessMessages();
  EXPECT_TRUE(far->NativeControl->Visible());
  EXPECT_EQ(far->NativeControl->Top(), far->DrawY - viewer->VPosition());
  EXPECT_FALSE(q->NativeControl->Visible());
}

TEST_F(ViewerForms, TypedTextIsSubmittedByEnterAndByTheSubmitButton) {
  TWinControl& q = *Control<TEditFormControlObj>("q")->GetControl();
  q.SetFocus();
  SimulateKey(q, VK_END);
  Type(q, "Ed");
  TWinControl& pw = *Control<TEditFormControlObj>("pw")->GetControl();
  pw.SetFocus();
  Type(pw, "abc");
  TWinControl& exact = *Control<TCheckBoxFormControlObj>("exact")->GetControl();
  exact.SetFocus();
  SimulateKey(exact, VK_SPACE);  // checks it
  TWinControl& kinds = *Control<TListBoxFormControlObj>("kinds")->GetControl();
  kinds.SetFocus();
  SimulateKey(kinds, VK_DOWN);  // the current row moves down
  TWinControl& notes = *Control<TTextAreaFormControlObj>("notes")->GetControl();
  notes.SetFocus();
  SimulateKey(notes, VK_END);
  SimulateKey(notes, VK_RETURN);  // a line break in a text area
  Type(notes, "second");
  EXPECT_TRUE(submits.empty());

  pw.SetFocus();
  SimulateKey(pw, VK_RETURN);
  EXPECT_TRUE(submits.empty());  // delivered after the key has been handled
  ProcessMessages();
  ASSERT_EQ(submits.size(), 1u);
  EXPECT_EQ(submits[0].Action, "find.cgi");
  EXPECT_EQ(submits[0].Target, "results");
  EXPECT_EQ(submits[0].Method, "Get");
  const std::string got = submits[0].Pairs;
  EXPECT_EQ(got, Pairs({"q=startEd", "pw=abc", "exact=on", "r=a", "where=title", "kinds=two",
                        "notes=first\r\nsecond", "far=down here"}));

  // The submit button, pressed with the space key, adds its own pair last.
  TWinControl& go = *Control<TButtonFormControlObj>("go")->GetControl();
  go.SetFocus();
  SimulateKey(go, VK_SPACE);
  ProcessMessages();
  ASSERT_EQ(submits.size(), 2u);
  EXPECT_EQ(submits[1].Pairs.substr(0, got.size()), got);
  EXPECT_EQ(submits[1].Pairs.substr(got.size()), "go=Search\r\n");
}

TEST_F(ViewerForms, TheResetButtonPutsTheDocumentsValuesBack) {
  auto* form = viewer->SectionList()->Forms.Items(0);
  const std::string initial = form->GetFormValues()->Text();
  TWinControl& q = *Control<TEditFormControlObj>("q")->GetControl();
  q.SetFocus();
  Type(q, "x");
  TWinControl& b = *viewer->FormControls().Items(4)->GetControl();  // the second radio button
  b.SetFocus();
  SimulateKey(b, VK_SPACE);
  EXPECT_NE(form->GetFormValues()->Text(), initial);
  EXPECT_NE(form->GetFormValues()->Text().find("r=b"), std::string::npos);
  EXPECT_EQ(form->GetFormValues()->Text().find("r=a"), std::string::npos);  // one of the group only

  TFormControlObj* reset = viewer->FormControls().Items(9);
  ASSERT_NE(dynamic_cast<TButtonFormControlObj*>(reset), nullptr);
  reset->GetControl()->SetFocus();
  SimulateKey(*reset->GetControl(), VK_SPACE);
  EXPECT_EQ(form->GetFormValues()->Text(), initial);
  ProcessMessages();
  EXPECT_TRUE(submits.empty());
}

TEST_F(ViewerForms, FocusOnAControlOutOfViewScrollsItIntoTheMiddle) {
  auto* far = Control<TEditFormControlObj>("far");
  ASSERT_EQ(viewer->VPosition(), 0);
  // While a control has the focus the others out of view stay reachable, out of sight.
  far->NativeControl->Show();
  far->GetControl()->SetFocus();
  ProcessMessages();
  EXPECT_EQ(viewer->VPosition(), far->DrawY - viewer->ClientHeight() / 2);
  auto* q = Control<TEditFormControlObj>("q");
  EXPECT_TRUE(q->NativeControl->Visible());
  EXPECT_EQ(q->NativeControl->Left(), TSectionList::HiddenControlX);
}

TEST(ViewerFormsHistory, ValuesComeBackWhenGoingBackAndForward) {
  TempFolder folder;
  const std::string page = folder.Write("form.htm", FormPage);
  const std::string other = folder.Write("other.htm", "<title>Other</title><p>Nothing here.</p>");
  const std::string third = folder.Write("third.htm", "<title>Third</title><p>More.</p>");
  TFrameSetViewer frames;
  frames.SetBounds(0, 0, 500, 300);
  frames.SetHistoryMaxCount(10);
  frames.Show();
  frames.OpenFile(page);
  ProcessMessages();
  auto edit = [&]() -> TEditFormControlObj* {
    for (TFormControlObj* control : frames.ActiveViewer()->FormControls())
      if (control->NameAttr == "q") return dynamic_cast<TEditFormControlObj*>(control);
    return nullptr;
  };
  ASSERT_NE(edit(), nullptr);
  TWinControl& q = *edit()->GetControl();
  q.SetFocus();
  SimulateKey(q, VK_END);
  Type(q, "More");
  const std::string typed = frames.ActiveViewer()->SectionList()->Forms.Items(0)->GetFormValues()->Text();
  ASSERT_NE(typed.find("q=startMore"), std::string::npos);

  frames.OpenFile(other);
  frames.OpenFile(third);
  frames.HistoryBack();
  frames.HistoryBack();
  ASSERT_EQ(frames.ActiveViewer()->DocumentTitle(), "Form");
  ASSERT_NE(edit(), nullptr);
  EXPECT_EQ(edit()->Text(), "startMore");
  EXPECT_EQ(frames.ActiveViewer()->SectionList()->Forms.Items(0)->GetFormValues()->Text(), typed);

  // Forward and back again: the values left with the page come back once more.
  edit()->Edit()->SetText("changed");
  frames.HistoryForward();
  frames.HistoryBack();
  ASSERT_NE(edit(), nullptr);
  EXPECT_EQ(edit()->Text(), "changed");
}
