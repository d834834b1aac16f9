// Layouts that keep answers between passes: a document laid out at one width, then at others and
// back, must lay out and paint exactly as a fresh document at that width, and so must its copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"
#include "LayoutSnapshot.h"
#include "TestHost.h"

namespace {

constexpr int PaintHeight = 700;

struct Probe {
  TestHost Host;
  std::unique_ptr<TSectionList> Root = std::make_unique<TSectionList>(&Host);
  explicit Probe(const std::string& html) {
    Root->ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                        true, 1, 5, 10);
    ParseHtmlBuffer(Root.get(), html.data(), static_cast<int>(html.size()));
  }
};

// The layout dump and the painted pixels of the top of the document at the width.
std::string Snapshot(TSectionList& root, int width) { return LayoutSnapshot(root, width, PaintHeight); }

const char* const Documents[] = {
    // Cells of more than plain text, nested tables, spans and captions.
    "<table border=1 cellpadding=3><caption>cap <b>bold</b></caption><tr><td><ul><li>one<li>two</ul>"
    "<td rowspan=2><table border=1><tr><td><p>inner <i>text</i> here<td>x</table><tr><td colspan=2>"
    "<div style='padding:5%;border:2px solid'>wide words in a padded box</div></table>",
    "<table><tr><td><table><tr><td><table><tr><td><div>deep</div><td><p>a b c d e f g h</table></table>"
    "<td><ol><li>x<li>y<li>z</ol></table>" ,
    // Percentages that depend on the width, borders without a colour, positioned and cleared boxes.
    "<div style='color:red;border:3px solid;padding:2% 10%;margin:1em 5%'>box <span>text</span></div>"
    "<div style='float:left;width:30%;border:1px solid'>float</div><div style='clear:left'>below</div>"
    "<div style='position:relative;top:7px;left:-3px;border:1px dotted'>moved</div>"
    "<div style='position:absolute;left:20%;top:40px;width:100px'>abs</div>",
    "<ul style='list-style-type:square'><li style='margin-left:0'>loose</li><li>b<p>para</p></li></ul>"
    "<dl><dt>t<dd>d</dl><table width=80% align=center hspace=30 vspace=9 style='float:right'><tr><td>f</table>"
    "<p>" "long text long text long text long text long text long text long text long text long text<br>"
    "after break<br><br>two breaks</p>",
    // Many rows and columns: column and row values beyond the few held in place.
    "<table border=1><tr><td>1<td>2<td>3<td>4<td>5<td>6<td>7<tr><td>a<td colspan=3><b>b</b> c<td>d<td>e"
    "<tr><td>r3<tr><td>r4<tr><td>r5<tr><td><i>r6</i><tr><td>r7</table>",
    // Hostile sizes.
    "<table cellpadding=99999 cellspacing=99999 hspace=99999 vspace=-99999 width=99999999><tr>"
    "<td colspan=99999 rowspan=99999 width=2147483647>x<td>y</table>"
    "<div style='padding:99999999px;margin:-2147483647px;border:99999px solid;width:1e30px'>z</div>"
    "<div style='top:2147483647px;left:-2147483648px;position:relative'>q</div>",
    // Pictures that never arrive, form controls and picture markers.
    "<table><tr><td><img src=missing.gif alt='alt text' width=40%><td background=none.gif><p>t</table>"
    "<ul style='list-style-image:url(none.gif)'><li>pic</ul><div style='background-image:url(x.gif)'>bg</div>"
    "<form><table><tr><td><input name=a value=v><td><select name=s><option>o</select></table></form>",
    // Links in cells, a link that changes font many times, text with style values of many kinds.
    "<table><tr><td><a href=a>link <b>bold</b> <i>it</i></a><td><font size=7>big</font><font size=1>s</font>"
    "<tr><td colspan=2><div style='font-size:200%;line-height:3;text-align:right'>right</div></table>",
    // Backgrounds, cell boxes alike and apart, style attributes on links and cells.
    "<table bgcolor=yellow cellpadding=4 border=2 bordercolor=red><tr bgcolor=blue><td>a<td style='padding:9px'>b"
    "<tr><td style='border:3px solid green;height:40px'><a href=q style='font-weight:bold;color:red'>s</a>"
    "<td bgcolor=white><div style='background-color:#ccc;padding:1em'>c</div></table>",
    // Pictures in preformatted lines of cells, which a table measures before any layout.
    "<table border><tr><td><pre>a<img src=none.gif width=20 height=30>b</pre><td>x"
    "<tr><td><pre><img src=none.gif> <img src=none.gif width=50%></pre></table>",
    // Links that end before any text: the run the end takes over is text out of the link.
    "<p><a href=x></a>after an empty link <a href=y><b></b></a>and one that only changed the font</p>",
    // Positioned boxes in cells below a caption: a cell places them from a fixed origin, so its
    // height depends on where the rows stand, which the caption's height decides.
    "<table><caption>x</caption><td><div style=float:left><div style=position:absolute;top:10px>a</div></div>"
    "</table><table><caption>two<br>lines</caption><td><div style=position:relative;top:-10px></div></table>",
    // The same in a document with a form control, which its copy for printing does not hold.
    "<select><option>o</select><table><td><div style=float:left>b<div style=position:absolute;top:0>a</div>"
    "</div></table>",
    // Named places that hold no text: the copy keeps their sections as the document does.
    "<p id=first></p><a name=second></a><div><span id=third></span></div>text",
    // Links without an address whose first run changes font before any text.
    "<p><a href><b>bold in a link without an address</b></a> and <a href=''><sup>raised</sup> text</a>",
};

class RelayoutTest : public ::testing::TestWithParam<int> {};

TEST_P(RelayoutTest, KeptAnswersMatchAFreshLayout) {
  const std::string html = Documents[GetParam()];
  for (int width : {600, 230}) {
    SCOPED_TRACE(width);
    Probe fresh(html);
    const std::string expected = Snapshot(*fresh.Root, width);
    Probe again(html);
    for (int other : {width, 900, 150, width == 600 ? 230 : 600}) (void)Snapshot(*again.Root, other);
    EXPECT_TRUE(Snapshot(*again.Root, width) == expected) << "relayout";
    EXPECT_TRUE(Snapshot(*again.Root, width) == expected) << "same width again";
    again.Root->PrintTableBackground = true;  // the copy keeps every background
    std::unique_ptr<TSectionList> copy = TSectionList::Clone(*again.Root);
    EXPECT_TRUE(Snapshot(*copy, width) == expected) << "copy";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, RelayoutTest, ::testing::Range(0, static_cast<int>(std::size(Documents))));

TEST(Relayout, ALinkLookThatChangesTheFontIsMeasuredAnew) {
  // A link hovered or visited after layout takes a wider font; the next layout measures the text
  // in it, as a document laid out with that look from the start does (table columns, floats).
  const std::string sheet = "<style>a:hover{font-size:40px} a:visited{font-weight:bold;font-size:30px}</style>";
  const char* const pages[] = {
      "<table border=1><tr><td><a href=x>link text</a> more<td><p>y</table>",
      "<table><tr><td><table><tr><td><a href=x>deep link</a></table><td>z</table>",
      "<div style='float:left;border:1px solid'><a href=x>floated link</a></div>text beside",
  };
  for (const char* page : pages) {
    for (bool visited : {false, true}) {
      SCOPED_TRACE(std::string(page) + (visited ? " visited" : " hovered"));
      auto look = [visited](TSectionList& root) {
        ASSERT_GT(root.LinkFonts.Count(), 0);
        if (visited)
          root.LinkFonts.Items(0)->SetVisited(true);
        else
          root.LinkFonts.Items(0)->SetLinkHover(&root.LinkFonts, true);
      };
      Probe fresh(sheet + page);
      look(*fresh.Root);
      const std::string expected = Snapshot(*fresh.Root, 600);
      Probe later(sheet + page);
      (void)Snapshot(*later.Root, 600);
      look(*later.Root);
      EXPECT_TRUE(Snapshot(*later.Root, 600) == expected);
    }
  }
}

}  // namespace
