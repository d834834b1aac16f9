// Paints that leave out the sections outside their clip: two viewers hold the same document, one
// of them visiting every section at every paint, and after each scroll, relayout and paint both
// must show the same pixels, answer every hit test alike and keep the same paint records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/HtmlForms.h"
#include "engine/HtmlTables.h"
#include "engine/ImageObjects.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"

namespace {

// A long page of everything that paints: paragraphs with links, nested numbered and bulleted
// lists, blocks moved by relative and absolute positions, floats (when asked), a hidden block, a
// table with links and inputs in its cells, rules, preformatted text wider than the window, and a
// form.
std::string MixedPage(bool floats) {
  std::string html = "<body>";
  // Margins in percent: another width moves what the boxes hand their content.
  for (int i = 0; i < 3; ++i)
    html += "<div style=\"margin-left: 10%\"><div style=\"margin-left: 15%\"><p>Indented by percent " +
            std::to_string(i) + " <a href=pc.htm>link</a></p></div></div>";
  for (int i = 0; i < 12; ++i)
    html += "<p>Opening paragraph " + std::to_string(i) + " with <a href=\"a" + std::to_string(i) +
            ".htm\">a link</a> and <b>bold words</b> that wrap over the width of the window.</p>";
  html += "<ul><li>first item<ol><li>inner one<li>inner two<ul><li>deep <a href=deep.htm>link</a></ul></ol>"
          "<li>second item</ul>";
  html += "<div style=\"position: relative; top: -30px; background-color: #E0F0E0\">moved up by thirty "
          "<a href=rel.htm>relative link</a></div>";
  html += "<div style=\"position: relative; top: 45px; left: 20px; border: 2px solid red\">moved down "
          "<input type=text name=r value=inside></div>";
  html += "<div style=\"position: absolute; top: 900px; left: 40px\">absolute <a href=abs.htm>at 900</a></div>";
  if (floats) {
    html += "<div style=\"float: right; width: 120px; background-color: #F0E0E0\">a floating block with "
            "<a href=float.htm>its link</a> and more text inside it</div>";
    html += "<p><img src=missing.gif width=60 height=80 align=left alt=\"no picture\">Text beside a floating "
            "picture that is not there.</p>";
  }
  html += "<div style=\"visibility: hidden\">hidden <a href=hidden.htm>link</a></div>";
  html += "<table border=1 cellpadding=3>";
  for (int r = 0; r < 40; ++r) {
    const std::string row = std::to_string(r);
    html += "<tr><td>row " + row + "</td><td><a href=\"r" + row + ".htm\">cell link</a></td>";
    html += r % 5 == 0 ? "<td><input type=text name=t" + row + "></td>" : "<td>plain</td>";
    html += "</tr>";
  }
  html += "</table><hr>";
  html += "<pre>a preformatted line that is much wider than the window, so that the view scrolls sideways "
          "to show its end</pre>";
  for (int i = 0; i < 20; ++i) {
    html += "<p style=\"margin-left: " + std::to_string(i * 3) + "px\">Closing paragraph " + std::to_string(i) +
            " <a href=\"z" + std::to_string(i) + ".htm\">link " + std::to_string(i) + "</a></p>";
    if (i % 6 == 0) html += "<ul style=\"list-style-type: square\"><li>a square item<li>another</ul>";
  }
  html += "<form><input type=text name=last value=end> <input type=checkbox name=c> box</form></body>";
  return html;
}

// What the latest paints recorded in the sections, the table cells and the controls.
void Records(const TCellBasic& cell, std::string& out) {
  for (TSectionBase* section : cell) {
    if (auto* text = dynamic_cast<TSection*>(section)) {
      // The X a text section was handed, as the caret tests (asked first) found it.
      out += "S" + std::to_string(text->PaintX);
      for (const LineRec& line : text->Lines)
        out += " " + std::to_string(line.PaintX) + "/" + std::to_string(line.PaintTop);
      out += "\n";
    } else if (auto* block = dynamic_cast<TBlock*>(section)) {
      Records(*block->ContentCell, out);
    } else if (auto* table = dynamic_cast<ThtmlTable*>(section)) {
      out += "T" + std::to_string(table->PaintLeft) + "\n";
      for (TCellList* row : table->Rows)
        for (TCellObj* c : *row)
          if (c != nullptr) {
            out += "C" + std::to_string(c->ContentCell->CellTop) + "\n";
            Records(*c->ContentCell, out);
          }
    }
  }
}

struct PaintBandTest : ::testing::TestWithParam<bool> {
  PaintBandTest() {
    for (int i = 0; i < 2; ++i) {
      viewers[i] = std::make_unique<TDocViewer>();
      viewers[i]->SetBorderStyle(htNone);
      viewers[i]->SetBounds(0, 0, 400, 300);
      viewers[i]->Show();
      viewers[i]->SectionList()->PaintEverySection = i == 1;
    }
  }
  void Load(const std::string& html) {
    for (auto& viewer : viewers) {
      TStringList lines;
      lines.SetText(html);
      viewer->OpenStrings(lines);
    }
    ProcessMessages();
  }
  template <class F>
  void Both(F f) {
    for (auto& viewer : viewers) f(*viewer);
    ProcessMessages();
  }

  std::string State(TDocViewer& viewer) {
    TSectionList& doc = *viewer.SectionList();
    std::string out;
    for (TFormControlObj* control : doc.FormControlList) {
      out += "F" + std::to_string(control->ShowIt);
      if (TWinControl* native = control->GetControl())
        out += " " + std::to_string(native->Left()) + "," + std::to_string(native->Top()) +
               (native->Visible() ? " shown" : " hidden");
      out += "\n";
    }
    // Hit tests over the whole document, on screen and off it.
    TCanvas& canvas = viewer.PaintPanel()->Canvas();
    for (int y = 0; y < viewer.DocHeight(); y += 7)
      for (int x = 0; x < 420; x += 13) {
        TUrlTarget* link = nullptr;
        TImageFormControlObj* control = nullptr;
        const bool found = doc.LinkAt(canvas, x, y, link, control);
        if (found) out += "L" + std::to_string(x) + "," + std::to_string(y) + (link ? link->Url : std::string());
        delete link;
        int caretX = 0, lineTop = 0, lineHeight = 0;
        bool onText = false;
        const int pos = doc.CaretAt(canvas, x, y, caretX, lineTop, lineHeight, onText);
        if (pos >= 0)
          out += "P" + std::to_string(pos) + ":" + std::to_string(caretX) + "," + std::to_string(lineTop) +
                 std::to_string(onText);
        TImageObj* image = nullptr;
        int ix = 0, iy = 0;
        if (doc.ObjectAt(x, y, image, ix, iy)) out += "O" + std::to_string(ix) + "," + std::to_string(iy);
      }
    Records(doc, out);
    return out;
  }

  // Paints both panels and expects the same pixels and the same records.
  void ExpectAlike(const char* step) {
    TBitmap pictures[2] = {TBitmap(400, 300), TBitmap(400, 300)};
    for (int i = 0; i < 2; ++i) viewers[i]->PaintPanel()->PaintTo(pictures[i]);
    int differing = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        if (pictures[0].Canvas().Pixels(x, y) != pictures[1].Canvas().Pixels(x, y)) ++differing;
    EXPECT_EQ(differing, 0) << step;
    ExpectSameRecords(step);
  }
  void ExpectSameRecords(const char* step) {
    const std::string leaving = State(*viewers[0]);
    const std::string visiting = State(*viewers[1]);
    if (leaving == visiting) return;
    size_t at = 0;
    while (at < leaving.size() && at < visiting.size() && leaving[at] == visiting[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << step << ": records differ at " << at << ": \"" << leaving.substr(from, 100) << "\" against \""
                  << visiting.substr(from, 100) << "\"";
  }

  std::unique_ptr<TDocViewer> viewers[2];
};

}  // namespace

TEST_P(PaintBandTest, ScrollsRelayoutsAndSidewaysMovesLeaveTheSameRecords) {
  Load(MixedPage(GetParam()));
  const int height = viewers[0]->DocHeight();
  ASSERT_GT(height, 2000);
  ExpectAlike("top");
  Both([&](TDocViewer& v) { v.SetVPosition(height / 3); });
  ExpectAlike("a third down");
  Both([&](TDocViewer& v) { v.SetHPosition(40); });
  ExpectAlike("moved sideways");
  Both([&](TDocViewer& v) { v.SetVPosition(height - 300); });
  ExpectAlike("end, sideways");
  Both([&](TDocViewer& v) { v.SetHPosition(0); });
  ExpectAlike("end");
  // A paint with new inputs and no hit test after it, then a relayout at another width: hit tests
  // before the next paint answer from the paints before.
  Both([&](TDocViewer& v) { v.SetHPosition(20); });
  for (auto& viewer : viewers) {
    TBitmap picture(400, 300);
    viewer->PaintPanel()->PaintTo(picture);
  }
  for (auto& viewer : viewers) viewer->SetBounds(0, 0, 330, 300);
  ExpectSameRecords("relaid out, not painted");
  ProcessMessages();
  ExpectAlike("relaid out");
  Both([&](TDocViewer& v) { v.SetVPosition(height / 2); });
  ExpectAlike("middle");
  Both([&](TDocViewer& v) { v.SetVPosition(0); });
  ExpectAlike("top again");
}

TEST_P(PaintBandTest, SelectionAndCopyAcrossPartsNeverPaintedAreTheSame) {
  Load(MixedPage(GetParam()));
  ExpectAlike("top");
  std::string copied[2];
  for (int i = 0; i < 2; ++i) {
    viewers[i]->SelectAllText();
    viewers[i]->CopyText();
    copied[i] = ClipboardGetText();
  }
  EXPECT_EQ(copied[0], copied[1]);
  EXPECT_GT(copied[0].size(), 1000u);
  Both([&](TDocViewer& v) { v.SetVPosition(v.DocHeight() / 2); });
  ExpectAlike("selection in the middle");
}

// Without floats the blocks left out take their placement when asked; with them, at once.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutFloats, PaintBandTest, ::testing::Bool());
