// Tests of the CSS reader: style sheets from STYLE elements and linked sheet text, style attributes,
// selector keys, comments, at-rules, shorthands, url() resolution, bad input and the cascade order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "StyleTestSupport.h"
#include "engine/CssReader.h"
#include "engine/HtmlScanner.h"
#include "engine/StyleBase.h"
#include "platform/SysUtils.h"

using P = PropertyIndex;

namespace {
// Colour values here hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue. Colours
// written as hexadecimal digits or rgb() in the shorthand tests are expected with this bit added,
// while named colours are expected without it; leaving it out of such an expectation makes the
// comparison fail.
constexpr TColor Bit = PaletteRelative;

// Copies the keys in list order, so comparing with a literal vector checks the sorting and the
// absence of extra rules, not just that the named keys exist.
std::vector<std::string> Keys(const TStyleList& sheet) {
  std::vector<std::string> keys;
  for (int i = 0; i < sheet.Count(); ++i) keys.push_back(sheet.Strings(i));
  return keys;
}

// The index is set by Find and is read only when Find succeeds. The pointer refers to the rule
// inside the sheet, so it is for use while the sheet lives.
TStyleRule* Rule(TStyleList& sheet, const std::string& key) {
  int at;
  return sheet.Find(key, at) ? sheet.RuleAt(at) : nullptr;
}

// The value of one property of a rule, or an empty value without the rule.
PropValue RuleValue(TStyleList& sheet, const std::string& key, P index) {
  // A missing rule turns into an empty value instead of a null dereference, so a test that expects
  // a real value fails with a readable message and goes on.
  TStyleRule* rule = Rule(sheet, key);
  return rule ? rule->Props[index] : PropValue();
}

class CssSheet : public ::testing::Test {
 protected:
  // With the default empty base, url() values stay as written; the tests of address resolution
  // pass a base of their own.
  void Parse(const std::string& css, const std::string& base = "") { ParseLinkedStyleSheet(Sheet, css, base); }
  PropValue Value(const std::string& key, P index) { return RuleValue(Sheet, key, index); }
  TStyleList Sheet{nullptr};
};

// A style attribute read into a fresh rule.
struct Attr {
  // The member Rule hides the free function of the same name inside this struct. Its initializer
  // runs before the constructor body although it is declared further down, so the rule already
  // exists when the text is read into it.
  explicit Attr(const std::string& text) { ParseStyleAttribute(text, *Rule); }
  const PropValue& operator[](P index) const { return Rule->Props[index]; }
  std::shared_ptr<TStyleRule> Rule = std::make_shared<TStyleRule>();
};

// The scanner reading an exactly sized copy of src, standing on its first token.
std::vector<char> Source;
// The bytes are kept at namespace level because the scanner is given pointers into them and goes
// on reading after this function returns; each call replaces the text of the call before. The copy
// has no terminating zero, so the scanner must stop at the end pointer. NextChar has to come
// before NextToken, as it loads the first character from the new source.
void StartScan(const std::string& src) {
  Source.assign(src.begin(), src.end());
  Source.shrink_to_fit();
  ResetScanner(nullptr);
  SetScannerSource(SourceBuffer, Source.data(), Source.data() + Source.size());
  NextChar();
  NextToken();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Selectors and keys

TEST_F(CssSheet, SelectorListsGiveOneRulePerKey) {
  // Upper case, blanks before the colon and blanks before the semicolon are mixed in on purpose:
  // keys, property names and colour names must all come out the same as in tidy lower-case text.
  Parse("p, H1 { color : Red ; }\n"
        "P.Note, #Top, a:link, .x:hover, a.b#c:visited, h2_x { margin-top: 1px }");
  // The order is that of the characters: "#" sorts before ".", which sorts before the letters, and
  // "p" comes before the longer "p.note".
  EXPECT_EQ(Keys(Sheet), (std::vector<std::string>{"#top", ".x:hover", "a.b#c:visited", "a:link", "h1", "h2_x",
                                                   "p", "p.note"}));
  EXPECT_EQ(Value("p", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("h1", P::Color), PropValue(0x0000FF));
  for (const char* key : {"#top", ".x:hover", "a.b#c:visited", "a:link", "h2_x", "p.note"})
    EXPECT_EQ(Value(key, P::MarginTop), PropValue("1px")) << key;
}

// Compares one parse of the whole text with one parse per rule, both on top of the same viewer
// defaults, so that any difference comes from how the rules of a sheet are joined into the list.
TEST(CssSheetOrder, ASheetsRulesTakeThePlacesAndValuesOfRulesAddedOneByOne) {
  // Rules of a sheet join the list when the sheet ends; the list must come out as adding each
  // rule by itself gives it: keys sorted, a later rule for a key changing the one rule, pseudo
  // colours reaching rules of the same sheet, defaults kept where they were.
  const std::vector<std::string> rules = {
      "zeta { color: red }",         "P { margin-top: 3px }",          "::hover { font-weight: bold }",
      ":link { color: #0000FF }",   ".k9, .k1, .K5 { margin-left: 2px }", "div .k1 { color: green }",
      "zeta { font-style: italic }", ":visited { color: #123456 }",   "b { color: yellow }",
      "div .k1 { color: navy }",     "ul li a { text-decoration: none }", ".k1 { margin-left: 4px }",
      "::visited { color: #654321 }", "h1, zeta, mu { font-size: 9pt }"};
  std::string whole;
  for (const std::string& rule : rules) whole += rule + "\n";
  TStyleList together(nullptr), apart(nullptr);
  LoadViewerDefaults(together);
  LoadViewerDefaults(apart);
  ParseLinkedStyleSheet(together, whole, "");
  for (const std::string& rule : rules) ParseLinkedStyleSheet(apart, rule, "");
  // This stops the test on a mismatch because the loop below pairs the rules of both lists by
  // position.
  ASSERT_EQ(Keys(together), Keys(apart));
  for (int i = 0; i < apart.Count(); ++i) {
    const TStyleRule* a = together.RuleAt(i);
    const TStyleRule* b = apart.RuleAt(i);
    ASSERT_TRUE(a && b) << apart.Strings(i);
    EXPECT_EQ(a->Tag, b->Tag);
    // Runs over the full index range, not just the declared properties, so a value that one way
    // sets and the other leaves alone is caught too.
    for (int p = 0; p < PropertyCount; ++p) EXPECT_EQ(a->Props[p], b->Props[p]) << apart.Strings(i) << " " << p;
  }
  // The key ".k1" is first given 2px by the list with .k9 and .K5, then 4px by its own rule. The
  // "div .k1" rules have numbered keys and do not touch it.
  EXPECT_EQ(RuleValue(together, ".k1", P::MarginLeft), PropValue("4px"));
  TStyleList defaults(nullptr);
  LoadViewerDefaults(defaults);
  // The only rule for ::hover sets a font weight, so its changed colour must have come from one of
  // the other pseudo rules of the same sheet.
  EXPECT_NE(RuleValue(together, "::hover", P::Color), RuleValue(defaults, "::hover", P::Color));
  // A rule added outside any sheet goes to its sorted place at once.
  together.AddRuleProperty("c", "color", "red");
  // Checks each neighbouring pair with the text comparison that ignores case; if the new rule had
  // simply been appended, a pair near the end would be out of order.
  for (int i = 1; i < together.Count(); ++i)
    EXPECT_LE(AnsiCompareText(together.Strings(i - 1), together.Strings(i)), 0) << together.Strings(i);
  EXPECT_EQ(RuleValue(together, "c", P::Color), PropValue(0x0000FF));
}

TEST_F(CssSheet, DescendantSelectorsGetNumberedKeys) {
  // Each descendant selector takes the next sequence number, also when written the same way.
  Parse("ul  li A { color: red }  div p { color: blue }  div p { color: green }");
  // The key is built from the last selector, a blank, the number of ancestors, the sequence number
  // and then the ancestors from the nearest outwards, each followed by a blank. For "ul li a" that
  // is "a ", 2, 10, "li ul ". A new sheet starts counting at 10, so the two "div p" rules get 1
  // with 11 and 1 with 12.
  EXPECT_EQ(Value("a 210li ul ", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("p 111div ", P::Color), PropValue(0xFF0000));
  EXPECT_EQ(Value("p 112div ", P::Color), PropValue(0x008000));
  EXPECT_EQ(Sheet.Count(), 3);
}

TEST_F(CssSheet, RulesWithSelectorsItCannotReadAreDropped) {
  // One unreadable selector drops the whole rule, including the good selectors beside it: h2 is
  // lost with a[href], and p with the empty place after its comma. The dropped block must still be
  // read to its closing brace, or the h1 and h4 rules that follow would be lost as well.
  Parse("div > p { color: red }  h1 { color: blue }  a[href], h2 { color: red }  * { color: red }"
        "ul + li { color: red }  p, { color: red }  { color: red }  h4 { color: blue }"
        ", h5 { color: blue }");  // a comma before the first selector is passed over
  EXPECT_EQ(Keys(Sheet), (std::vector<std::string>{"h1", "h4", "h5"}));
  EXPECT_EQ(Value("h1", P::Color), PropValue(0xFF0000));
  EXPECT_EQ(Value("h4", P::Color), PropValue(0xFF0000));
}

// ---------------------------------------------------------------------------------------------
// Comments, wrappers and at-rules

TEST_F(CssSheet, CommentsAreSkippedAnywhere) {
  Parse("/* lead */ p /* between */ { /* in */ color: red; /**/ margin-top: 1px /* after */ }"
        "/* ends with two stars **/ h1 { color: blue }"
        "/* a *//* b */ h2 { color: green } /*/ still in the comment */ h3 { color: red }"
        "h4 { margin-left: 2px/3px }");
  EXPECT_EQ(Value("p", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("p", P::MarginTop), PropValue("1px"));
  EXPECT_EQ(Value("h1", P::Color), PropValue(0xFF0000));
  EXPECT_EQ(Value("h2", P::Color), PropValue(0x008000));
  EXPECT_EQ(Value("h3", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("h4", P::MarginLeft), PropValue("2px/3px"));  // a "/" that opens no comment stays
}

TEST_F(CssSheet, OpenCommentEndsTheSheetAndKeepsWhatWasRead) {
  Parse("p { color: red } /* never closed h1 { color: blue }");
  // The h1 rule lies inside the open comment, so it must give no key.
  EXPECT_EQ(Keys(Sheet), (std::vector<std::string>{"p"}));
}

TEST_F(CssSheet, AtRulesAreSkipped) {
  // An at-rule ends at its semicolon or at the brace that matches its first one. The @media block
  // holds two inner rules, so stopping at the first closing brace would let .x in as a rule of its
  // own.
  Parse("@import url(x.css); p { color: red }"
        "@media print { h1 { color: blue } .x { color: blue } } h2 { color: green }"
        "@font-face { font-family: x } h3 { color: red } @charset \"x\"; h4 { color: red }");
  EXPECT_EQ(Keys(Sheet), (std::vector<std::string>{"h2", "h3", "h4", "p"}));
  EXPECT_EQ(Value("h2", P::Color), PropValue(0x008000));
}

TEST_F(CssSheet, HtmlCommentWrapperGivesTheSameRules) {
  TStyleList plain(nullptr);
  ParseLinkedStyleSheet(plain, "p { color: red } h1 { margin: 2px }", "");
  Parse("<!--\np { color: red }\nh1 { margin: 2px }\n-->\n");
  EXPECT_EQ(Keys(Sheet), Keys(plain));
  EXPECT_EQ(Value("p", P::Color), RuleValue(plain, "p", P::Color));
  // The sheet sets only the shorthand margin, so reading the left side also shows that it was
  // spread out inside the wrapper.
  EXPECT_EQ(Value("h1", P::MarginLeft), PropValue("2px"));
}

TEST_F(CssSheet, LineEndsAndTabsReadAsBlanks) {
  // A line break between "div" and "p" has to act as the blank of a descendant selector, which
  // gives the numbered key below. Single carriage returns, single line feeds and pairs in either
  // order all occur.
  Parse("div\np\r\n{\tcolor:\nred }\rh1\n\r{ margin-top:\t1px }");
  EXPECT_EQ(Value("p 110div ", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("h1", P::MarginTop), PropValue("1px"));
}

// ---------------------------------------------------------------------------------------------
// Declarations

TEST_F(CssSheet, MalformedDeclarationsAreSkipped) {
  // A declaration without a colon is skipped up to its semicolon, one without a name is dropped,
  // and stray characters before a name are passed over, so "!! font-weight: BOLD" still counts.
  // None of these may swallow the declaration after it.
  Parse("p { color red; margin-top: 2px; : x; ;; !! font-weight: BOLD; unknown-thing: 3; WIDTH :10PX }"
        "h1 { text-align: center");  // the block is still open at the end
  TStyleRule* p = Rule(Sheet, "p");
  ASSERT_NE(p, nullptr);
  // An undeclared colour reads as empty, whereas an undeclared width or margin reads as
  // PropNotSet, as the attribute and shorthand tests show; the two checks cannot be swapped.
  EXPECT_TRUE(p->Props[P::Color].IsEmpty());
  EXPECT_EQ(p->Props[P::MarginTop], PropValue("2px"));
  EXPECT_EQ(p->Props[P::FontWeight], PropValue("bold"));
  EXPECT_EQ(p->Props[P::Width], PropValue("10px"));
  EXPECT_EQ(Value("h1", P::TextAlign), PropValue("center"));
}

TEST_F(CssSheet, ARuleKeepsOnlyWhatItDeclaresInPropertyOrder) {
  Parse("p { width: 5px; color: red; margin-left: 2px; color: blue; border-style: solid }");
  TStyleRule* p = Rule(Sheet, "p");
  ASSERT_NE(p, nullptr);
  std::vector<P> declared;
  for (const TStyleRule::Entry& e : p->Props.Entries()) declared.push_back(e.Index);
  // Entries come in the order of the property index, not in that of the text. border-style adds
  // five entries, the common one and one for each side, and the second colour reuses the first
  // one's entry, which makes eight.
  EXPECT_EQ(declared, (std::vector<P>{P::BorderStyle, P::Color, P::MarginLeft, P::BorderTopStyle, P::BorderRightStyle,
                                      P::BorderBottomStyle, P::BorderLeftStyle, P::Width}));
  EXPECT_EQ(p->Props[P::Color], PropValue(0xFF0000));  // the later declaration replaced the earlier
  // What it does not declare reads as a new property set holds it.
  const TProperties fresh;
  for (P i : {P::MarginTop, P::ZIndex, P::FontFamily}) EXPECT_EQ(p->Props[i], fresh.Props[i]);
  // PropertyCount is one past the last valid index. The cast to void marks the unused result as
  // intended.
  EXPECT_THROW((void)p->Props[PropertyCount], std::out_of_range);
}

TEST_F(CssSheet, ImportantMarkerIsDroppedFromTheValue) {
  // The marker is recognised with a blank after the "!" and in upper case, but inside quotes it is
  // ordinary text and has to stay in the family name.
  Parse("p { color: red !important; margin-top: 3px ! IMPORTANT; font-family: 'x!important' }");
  EXPECT_EQ(Value("p", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(Value("p", P::MarginTop), PropValue("3px"));
  EXPECT_EQ(Value("p", P::FontFamily), PropValue("x!important"));
  EXPECT_EQ(Attr("color: red !important")[P::Color], PropValue(0x0000FF));
}

TEST(CssAttribute, DeclarationsAndQuotes) {
  // The carriage return before text-align and the empty declaration between two semicolons must
  // both be passed over without losing the next property.
  Attr a("COLOR: Blue; font-family: \"Courier New\"; ; margin-top:1px;\rtext-align :center ; width 5px;"
         "font-style: 'x");
  EXPECT_EQ(a[P::Color], PropValue(0xFF0000));
  EXPECT_EQ(a[P::FontFamily], PropValue("courier new"));
  EXPECT_EQ(a[P::MarginTop], PropValue("1px"));
  EXPECT_EQ(a[P::TextAlign], PropValue("center"));
  EXPECT_EQ(a[P::Width], PropValue(PropNotSet));  // no ":"
  EXPECT_EQ(a[P::FontStyle], PropValue("'x"));    // a quote without partner stays
  // The shorthand font keeps the quotes for the family list.
  EXPECT_EQ(Attr("font: 10pt 'Times New Roman'")[P::FontFamily], PropValue("'times new roman'"));
  // No braces here: a "{" is skipped like any other stray character, a "}" belongs to the value.
  EXPECT_EQ(Attr("{ color: red")[P::Color], PropValue(0x0000FF));
  // The brace makes the colour name "red}", which matches no colour, and the property comes out as
  // 0, not as red.
  EXPECT_EQ(Attr("color: red}")[P::Color], PropValue(0));
}

// ---------------------------------------------------------------------------------------------
// Shorthands

TEST(CssShorthands, BoxEdges) {
  // One row gives a margin text and the four sides expected from it. With two words the bottom
  // repeats the top and the left repeats the right; with three only the left is filled in, from
  // the right, so "1px 2px 3px" gives a left side of 2px. A fifth word is ignored, and a double
  // blank makes no empty word.
  struct Case {
    const char* Style;
    const char* Top;
    const char* Right;
    const char* Bottom;
    const char* Left;
  } cases[] = {
      {"margin: 1px", "1px", "1px", "1px", "1px"},
      {"margin: 1px 2px", "1px", "2px", "1px", "2px"},
      {"margin: 1px 2px 3px", "1px", "2px", "3px", "2px"},
      {"margin: 1px  2px 3px 4px 5px", "1px", "2px", "3px", "4px"},
      {"margin: auto", "auto", "auto", "auto", "auto"},
  };
  for (const Case& c : cases) {
    Attr a(c.Style);
    EXPECT_EQ(a[P::MarginTop], PropValue(c.Top)) << c.Style;
    EXPECT_EQ(a[P::MarginRight], PropValue(c.Right)) << c.Style;
    EXPECT_EQ(a[P::MarginBottom], PropValue(c.Bottom)) << c.Style;
    EXPECT_EQ(a[P::MarginLeft], PropValue(c.Left)) << c.Style;
  }
  // Padding and border-width share the same distribution: "thin thick" gives thin to top and
  // bottom and thick to right and left.
  Attr padding("padding: 1px 2px 3px 4px; border-width: thin thick");
  EXPECT_EQ(padding[P::PaddingTop], PropValue("1px"));
  EXPECT_EQ(padding[P::PaddingRight], PropValue("2px"));
  EXPECT_EQ(padding[P::PaddingBottom], PropValue("3px"));
  EXPECT_EQ(padding[P::PaddingLeft], PropValue("4px"));
  EXPECT_EQ(padding[P::BorderTopWidth], PropValue("thin"));
  EXPECT_EQ(padding[P::BorderRightWidth], PropValue("thick"));
  EXPECT_EQ(padding[P::BorderBottomWidth], PropValue("thin"));
  EXPECT_EQ(padding[P::BorderLeftWidth], PropValue("thick"));
  // A shorthand without words must leave its sides not set; storing empty text there would count
  // as a declaration.
  Attr empty("margin: ;padding:");
  EXPECT_EQ(empty[P::MarginTop], PropValue(PropNotSet));
  EXPECT_EQ(empty[P::PaddingTop], PropValue(PropNotSet));
}

TEST(CssShorthands, Font) {
  // The word with the slash is split into size and line height, and the blank after the comma in
  // the family list is removed.
  Attr a("font: italic bold 12px/14px arial, sans-serif");
  EXPECT_EQ(a[P::FontStyle], PropValue("italic"));
  EXPECT_EQ(a[P::FontWeight], PropValue("bold"));
  EXPECT_EQ(a[P::FontSize], PropValue("12px"));
  EXPECT_EQ(a[P::LineHeight], PropValue("14px"));
  EXPECT_EQ(a[P::FontFamily], PropValue("arial,sans-serif"));
  // Here "oblique" fills the style and "normal" goes to the weight. The quotes round the family
  // stay, because a shorthand hands over the list as written.
  Attr b("font: oblique normal larger \"my font\"");
  EXPECT_EQ(b[P::FontStyle], PropValue("oblique"));
  EXPECT_EQ(b[P::FontWeight], PropValue("normal"));
  EXPECT_EQ(b[P::FontSize], PropValue("larger"));
  EXPECT_EQ(b[P::FontFamily], PropValue("\"my font\""));
}

TEST(CssShorthands, Border) {
  Attr top("border-top: 2px solid #ff0000");
  EXPECT_EQ(top[P::BorderTopWidth], PropValue("2px"));
  EXPECT_EQ(top[P::BorderTopStyle], PropValue("solid"));
  // A shorthand for one side also sets the common border style and colour, while the widths of the
  // other sides stay not set, as the left one shows below.
  EXPECT_EQ(top[P::BorderStyle], PropValue("solid"));
  EXPECT_EQ(top[P::BorderColor], PropValue(static_cast<int32_t>(0x0000FF | Bit)));
  EXPECT_EQ(top[P::BorderLeftWidth], PropValue(PropNotSet));

  // The words are sorted by what they look like and not by position, so the style may come first.
  // The unsided shorthand fills the width and style of all four sides.
  Attr all("border: dashed 1px navy");
  for (P i : {P::BorderTopWidth, P::BorderRightWidth, P::BorderBottomWidth, P::BorderLeftWidth})
    EXPECT_EQ(all[i], PropValue("1px"));
  for (P i : {P::BorderStyle, P::BorderTopStyle, P::BorderRightStyle, P::BorderBottomStyle, P::BorderLeftStyle})
    EXPECT_EQ(all[i], PropValue("dashed"));
  EXPECT_EQ(all[P::BorderColor], PropValue(0x800000));

  // rgb() is taken out first; a bare hexadecimal word is a width, not a colour.
  Attr rgb("border-left: rgb(0, 128, 0) abc url(x.gif)");
  // The parts of rgb(0, 128, 0) contain blanks, so they could not be told from separate words
  // later. 128 is 0x80 in the middle byte, which gives 0x008000.
  EXPECT_EQ(rgb[P::BorderColor], PropValue(static_cast<int32_t>(0x008000 | Bit)));
  EXPECT_EQ(rgb[P::BorderLeftWidth], PropValue("abc"));
}

TEST(CssShorthands, Background) {
  // The three-digit colour is widened by doubling each digit. Position words are collected with a
  // blank after each, so the expected text ends in a blank.
  Attr a("background: url(a.gif) no-repeat top left #fff");
  EXPECT_EQ(a[P::BackgroundImage], PropValue("url(a.gif)"));
  EXPECT_EQ(a[P::BackgroundRepeat], PropValue("no-repeat"));
  EXPECT_EQ(a[P::BackgroundColor], PropValue(static_cast<int32_t>(0xFFFFFF | Bit)));
  EXPECT_EQ(a[P::BackgroundPosition], PropValue("top left "));

  Attr b("background: rgb(1,2,3) repeat-x 10% 20% center none");
  // Red 1, green 2 and blue 3 are stored from the lowest byte upwards, giving 0x030201.
  EXPECT_EQ(b[P::BackgroundColor], PropValue(static_cast<int32_t>(0x030201 | Bit)));
  EXPECT_EQ(b[P::BackgroundRepeat], PropValue("repeat-x"));
  EXPECT_EQ(b[P::BackgroundPosition], PropValue("20% center "));  // the last two words
  EXPECT_EQ(b[P::BackgroundImage], PropValue("none"));

  Attr c("background: white");
  EXPECT_EQ(c[P::BackgroundColor], PropValue(0xFFFFFF));
  EXPECT_TRUE(c[P::BackgroundPosition].IsEmpty());
  EXPECT_EQ(Attr("background: bottom")[P::BackgroundPosition], PropValue("bottom "));
}

TEST(CssShorthands, ListStyle) {
  Attr a("list-style: square url(img/dot.gif) inside");
  EXPECT_EQ(a[P::ListStyleImage], PropValue("url(img/dot.gif)"));  // the address keeps its folder
  EXPECT_EQ(a[P::ListStyleType], PropValue("inside"));               // every other word; the last wins
  EXPECT_EQ(Attr("list-style: none")[P::ListStyleType], PropValue("none"));
}

// ---------------------------------------------------------------------------------------------
// url() values of a sheet with a base path

TEST_F(CssSheet, UrlsAreResolvedAgainstTheSheetsBase) {
  Parse("p { background-image: url('../img/a.gif') }  h1 { background: url(/abs/b.gif) }"
        "h2 { list-style: url(\"c.gif\") }  h3 { background-image: url(c:/x.gif) }"
        "h4 { background-image: url(file:///srv/y.gif) }  h5 { background-image: url(x%41.gif) }",
        "/docs/css/");
  // With a plain path as base the address is only appended, so the ".." stays in the result;
  // quotes are removed.
  EXPECT_EQ(Value("p", P::BackgroundImage), PropValue("url(/docs/css/../img/a.gif)"));
  EXPECT_EQ(Value("h1", P::BackgroundImage), PropValue("url(/abs/b.gif)"));
  EXPECT_EQ(Value("h2", P::ListStyleImage), PropValue("url(/docs/css/c.gif)"));
  EXPECT_EQ(Value("h3", P::BackgroundImage), PropValue("url(c:/x.gif)"));
  // The file scheme is taken off, which leaves an absolute path that must not get the base in
  // front. In the next check %41 is decoded to "A" before the base is added.
  EXPECT_EQ(Value("h4", P::BackgroundImage), PropValue("url(/srv/y.gif)"));
  EXPECT_EQ(Value("h5", P::BackgroundImage), PropValue("url(/docs/css/xA.gif)"));
}

TEST_F(CssSheet, UrlsAreResolvedAgainstAnAddressBase) {
  Parse("p { background-image: url(../b.gif) }  h1 { background: url(proto://other/x.gif) red }"
        "h2 { list-style-image: url(/top.gif) }",
        "proto://srv/a/");
  // Unlike a path base, an address base is resolved properly: ".." removes the folder "a". A
  // leading slash goes back to the root of the host, and an address with its own scheme is kept
  // whole.
  EXPECT_EQ(Value("p", P::BackgroundImage), PropValue("url(proto://srv/b.gif)"));
  EXPECT_EQ(Value("h1", P::BackgroundImage), PropValue("url(proto://other/x.gif)"));
  EXPECT_EQ(Value("h2", P::ListStyleImage), PropValue("url(proto://srv/top.gif)"));
}

TEST_F(CssSheet, UrlsStayAsWrittenWithoutABase) {
  Parse("p { background-image: url(../b.gif) }");
  EXPECT_EQ(Value("p", P::BackgroundImage), PropValue("url(../b.gif)"));
}

// File names are case-sensitive here: the address inside url() keeps its case while the rest of
// the value is lower-cased as usual.
TEST_F(CssSheet, UrlAddressesKeepTheirCase) {
  // Property names, the word url and the plain keywords are in mixed case and must still be
  // recognised, while folder and file names keep their letters. The h2 value lacks its closing
  // bracket, and the result is expected with one.
  Parse("P { BACKGROUND: URL(Img/Tile.BMP) NO-REPEAT #FFF }  h1 { List-Style: Url('Dots/A.GIF') Square }"
        "h2 { background-image: url(Pic.gif }",
        "/Docs/Css/");
  EXPECT_EQ(Value("p", P::BackgroundImage), PropValue("url(/Docs/Css/Img/Tile.BMP)"));
  EXPECT_EQ(Value("p", P::BackgroundRepeat), PropValue("no-repeat"));
  EXPECT_EQ(Value("h1", P::ListStyleImage), PropValue("url(/Docs/Css/Dots/A.GIF)"));
  EXPECT_EQ(Value("h1", P::ListStyleType), PropValue("square"));
  EXPECT_EQ(Value("h2", P::BackgroundImage), PropValue("url(/Docs/Css/Pic.gif)"));
  Attr a("BACKGROUND-IMAGE: URL(Up/Bg.Gif); COLOR: RED");
  EXPECT_EQ(a[P::BackgroundImage], PropValue("url(Up/Bg.Gif)"));
  EXPECT_EQ(a[P::Color], PropValue(static_cast<int32_t>(0x0000FF)));
}

// ---------------------------------------------------------------------------------------------
// STYLE elements through the scanner

TEST(CssStyleElement, ReadsUpToTheEndTag) {
  TStyleList sheet(nullptr);
  StartScan("<style type=\"text/css\"><!--\n p { color: red }\r\n\th1{margin-top:1px} /* c */\n--></style><b>x");
  // ParseStyleElement is called while the scanner stands on the STYLE token, so the test stops
  // here if the setup did not get that far.
  ASSERT_EQ(CurrentSymbol, StyleSy);
  ParseStyleElement(sheet);
  // The reader stops on the "<" of the end tag without consuming it, and the upper-case copy of
  // the current character must agree. The scanner then delivers the end tag and the following
  // element as usual.
  EXPECT_EQ(CurrentChar, '<');
  EXPECT_EQ(CurrentCharUpper, '<');
  EXPECT_EQ(RuleValue(sheet, "p", P::Color), PropValue(0x0000FF));
  EXPECT_EQ(RuleValue(sheet, "h1", P::MarginTop), PropValue("1px"));
  NextToken();
  EXPECT_EQ(CurrentSymbol, StyleEndSy);
  NextToken();
  EXPECT_EQ(CurrentSymbol, BSy);
}

TEST(CssStyleElement, EmptyElementAndOpenComment) {
  // Only a whole "<!--" wraps a sheet: the "<" of the end tag ends an empty sheet, and the text
  // after the element is kept.
  for (const char* source : {"<style></style>kept<b>", "<style> \r\n</style>kept<b>",
                             "<style><!-- --></style>kept<b>", "<style><!----></style>kept<b>"}) {
    TStyleList sheet(nullptr);
    StartScan(source);
    ParseStyleElement(sheet);
    EXPECT_EQ(sheet.Count(), 0) << source;
    EXPECT_EQ(CurrentChar, '<') << source;
    NextToken();
    EXPECT_EQ(CurrentSymbol, StyleEndSy) << source;
    NextToken();
    // If the reader had taken the "<" of the end tag for the start of a wrapper, it would have
    // searched on and this text would be missing.
    EXPECT_EQ(SharedToken.TokenText(), "kept") << source;
    NextToken();
    EXPECT_EQ(CurrentSymbol, BSy) << source;
  }
  TStyleList sheet(nullptr);

  // A comment left open ends at the "<" of the end tag; the source ending inside a sheet ends it.
  StartScan("<style>p { color: red } /* open</style><i>");
  ParseStyleElement(sheet);
  EXPECT_EQ(sheet.Count(), 1);
  NextToken();
  EXPECT_EQ(CurrentSymbol, StyleEndSy);
  // The new source has neither a closing brace nor an end tag. It is read into the same sheet,
  // where h1 joins the p rule.
  StartScan("<style>h1 { color: red");
  ParseStyleElement(sheet);
  EXPECT_EQ(CurrentChar, EofChar);
  EXPECT_EQ(RuleValue(sheet, "h1", P::Color), PropValue(0x0000FF));
}

// ---------------------------------------------------------------------------------------------
// Bad input: every text reads to its end

TEST(CssBadInput, AnyTextReadsToAnEnd) {
  // Very long runs of braces and brackets would show a reader that goes one call deeper for each
  // of them.
  const std::string deep(100000, '{');
  const std::string closers(100000, '}');
  const std::string parens(50000, '(');
  // The text with the zero character is given its length of 16, because building it from the
  // literal alone would stop at the zero and leave just "p".
  const std::string inputs[] = {
      "", "p", "p {", "p { color", "p { color:", "@", "@media {", "@media { p { ", "/*", "/", "p /", "'", "\"",
      "{{{{ }", "}}}} p { color: red }", "p { margin: 1e999999px 99999999999999999999px -0 }",
      "p { font: /// // / ; background: url( rgb( ) ) ) url(; border: rgb(1,2,3 }",
      "p { font-size: 123456789012345678901234567890em; z-index: -99999999999999; color: #ffffffffffffffffff }",
      "p { background: url(" + parens + ") }", "@x {" + deep, deep + closers, "a" + std::string(5000, ' ') + "b{}",
      std::string("p\0{ color: red }", 16), "p { color: \x1a red }", "<!-- -- > p { }", "p { list-style: " + parens,
      "p," + std::string(20000, ',') + "{}", "p { color: red; \xff\xfe: \x80\x81 }",
  };
  // Each text goes through the path base, the address base and the attribute reader. No resulting
  // value is checked; the point is that every call returns.
  for (const std::string& css : inputs) {
    TStyleList sheet(nullptr);
    ParseLinkedStyleSheet(sheet, css, "/base/");
    ParseLinkedStyleSheet(sheet, css, "proto://srv/a/");
    char ch = 'x';
    // The source callback reports the end at once, so the sheet consists of the "x" already held
    // in ch. The reader has to leave the end character there.
    ParseStyleSheet(sheet, ch, [] { return EofChar; }, "");
    EXPECT_EQ(ch, EofChar);
    TStyleRule rule;
    ParseStyleAttribute(css, rule);
  }
}

// ---------------------------------------------------------------------------------------------
// The scanner's style attributes and the cascade

TEST(CssAttributeHook, AttributeListsReadStyleAttributes) {
  TAttributeList list;
  // StyleSy marks the attribute here, the same symbol that stands for the STYLE tag in the scanner
  // tests.
  list.Add(new TAttribute(StyleSy, 0, "Color: Red; margin: 2px"));
  TStyleAttribute props = list.StyleAttributeProps();
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->Props[P::Color], PropValue(0x0000FF));
  EXPECT_EQ(props->Props[P::MarginLeft], PropValue("2px"));
}

class CssCascade : public StyleStackFixture {};

TEST_F(CssCascade, TagThenClassThenIdThenStyleAttribute) {
  char ch = '>';
  // The rules are written from the most to the least specific. If the later rule simply won, "p"
  // would turn every paragraph red, so the expected colours can only come from the order of tag,
  // class and id.
  std::string css =
      "<!-- #i { color: yellow } p.x { color: blue } .x { color: green } p { color: red; margin-top: 1px }"
      " div p { text-align: center } a:link { color: olive } -->";
  size_t pos = 0;
  // The callback goes on returning the end character once the text is used up, so the reader may
  // ask again without running past the string.
  ParseStyleSheet(Sheet, ch, [&] { return pos < css.size() ? css[pos++] : EofChar; }, "");
  EXPECT_EQ(ch, EofChar);
  Attr white("color: white");

  // Each Push is undone before the next one, so every element is computed from the same starting
  // stack. The sequence adds one stronger source at a time: red from the tag, blue from tag with
  // class, yellow from the id, white from the attribute.
  EXPECT_EQ(Push("p").Props[P::Color], PropValue(0x0000FF));
  Pop();
  EXPECT_EQ(Push("span", "x").Props[P::Color], PropValue(0x008000));
  Pop();
  EXPECT_EQ(Push("p", "x").Props[P::Color], PropValue(0xFF0000));
  Pop();
  EXPECT_EQ(Push("p", "x", "i").Props[P::Color], PropValue(0x00FFFF));
  Pop();
  EXPECT_EQ(Push("p", "x", "i", "", white.Rule).Props[P::Color], PropValue(0xFFFFFF));
  Pop();

  // The document's "p" rule is the built-in one, changed.
  TProperties& p = Push("p");
  EXPECT_EQ(p.Props[P::MarginTop], PropValue("1px"));
  // The sheet sets only the top margin, so the bottom one must still hold the built-in value. The
  // text is left-aligned because no div is open yet.
  EXPECT_EQ(p.Props[P::MarginBottom], PropValue(PropAutoSpacing));
  EXPECT_EQ(p.Props[P::TextAlign], PropValue("left"));
  Pop();
  // The span between div and p shows that a descendant rule matches any ancestor and not just the
  // parent. The three elements are popped again below.
  Push("div");
  Push("span");
  EXPECT_EQ(Push("p").Props[P::TextAlign], PropValue("center"));
  Pop();
  Pop();
  Pop();
  EXPECT_EQ(Push("a", "", "", "link").Props[P::Color], PropValue(0x008080));
  Pop();
}

TEST(CssLinkedSheet, ByteOrderMarkIsSkipped) {
  TStyleList withMark{nullptr};
  // The three leading bytes are the UTF-8 form of the mark. If they were read as text they would
  // become part of the first selector, and the key "p" would not be found.
  ParseLinkedStyleSheet(withMark, "\xEF\xBB\xBFp { color: red }", "");
  int index = -1;
  EXPECT_TRUE(withMark.Find("p", index));
}
