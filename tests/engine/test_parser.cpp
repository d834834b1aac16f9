// Tests of the HTML parser: document structure, the head (title, base, meta, style sheets, script,
// sound), BODY, fonts and links, headings and blocks, the plain-text parse and bad input.
#include <gtest/gtest.h>
#include "platform/Dialogs.h"
#include <stdexcept>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ParserTestSupport.h"
#include "engine/FontRuns.h"
#include "engine/HtmlBlocks.h"
#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"
#include "TestHost.h"

namespace {

// The counter as the process started, before any test parsed a link.
const int32_t InitialLinkCounter = LinkCounter;

std::string DataDir() {
  const char* dir = std::getenv("VANDREL_TEST_DATA");
  return std::string(dir ? dir : "tests/data") + "/parser/";
}

// The box value of the body block, in the order of BoxProps.
int BodyBox(const Doc& d, PropertyIndex index) { return d.Body()->BoxProps()[BoxEntry(index)].AsInteger(); }

// ---------------------------------------------------------------------------------------------
// Structure

TEST(ParserStructure, ParagraphsHeadingsAndBlocks) {
  struct Case {
    const char* Html;
    const char* Dump;
  } cases[] = {
      {"<p>a<p>b", "p[\"a\"] p[\"b\"]"},
      {"<p></p><p align=right>x", "p[\"x\"]"},
      {"a<br>b", "\"a\" \"b\""},
      {"<p><br>x", "p[\"\\8x\"]"},
      {"<h2>A<center>B</h2>C</h2>", "h2[\"A\"] \"BC\""},
      {"<h1>T</h1>after", "h1[\"T\"] \"after\""},
      {"<div>in<div>deep</div>out</div>end", "div[\"in\" div[\"deep\"] \"out\"] \"end\""},
      {"<center>c</center>d", "\"c\" \"d\""},
      {"<blockquote>q</blockquote>r", "blockquote[\"q\"] \"r\""},
      {"<address>x</address>", "address[\"x\"]"},
      {"<h7>no heading", "\"no heading\""},
      {"x<hr>y", "\"x\" hr[rule] \"y\""},
      {"<b>bold</b> <i>it</i>", "\"bold it\""},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(BodyDump(d), c.Dump) << c.Html;
  }
}

TEST(ParserStructure, RightAlignedParagraphAndCenteredText) {
  Doc d;
  d.Parse("<p></p><p align=right>x<center>c</center>");
  auto sections = Sections(d);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0]->TextAlign, 3);
  EXPECT_EQ(sections[1]->TextAlign, 2);
}

TEST(ParserStructure, BreaksAndWordBreaks) {
  Doc d;
  d.Parse("<nobr>a b<wbr>c</nobr> d<wbr>e");
  auto sections = Sections(d);
  ASSERT_EQ(sections.size(), 1u);
  // Inside NOBR a blank does not break and WBR gives one that does; outside NOBR WBR is nothing.
  EXPECT_EQ(sections[0]->Text, "a\xA0" "b c de");
}

TEST(ParserStructure, TextBeforeBodyIsKept) {
  Doc d;
  d.Parse("Hello<body text=#ff0000>World");
  EXPECT_EQ(BodyDump(d), "\"Hello\" \"World\"");
  EXPECT_EQ(DrawColor(FontAt(d, "World").Color()), 0x0000FF);
  EXPECT_NE(DrawColor(FontAt(d, "Hello").Color()), 0x0000FF);
}

TEST(ParserStructure, EndTagReinheritsTheEntriesAboveIt) {
  for (const char* html : {"<body><b><i>x</b>y", "<b><i>x</b>y"}) {
    Doc d;
    d.Parse(html);
    EXPECT_TRUE(FontAt(d, "x").Style() & fsBold) << html;
    EXPECT_FALSE(FontAt(d, "y").Style() & fsBold) << html;
    EXPECT_TRUE(FontAt(d, "y").Style() & fsItalic) << html;
  }
}

// After an out-of-order close the entries above take their text background and character set
// from their new parent, not from the element that was closed.
TEST(ParserStructure, ReinheritingTakesTheNewParentsTextLooks) {
  Doc d;
  d.Parse("<span style=\"background-color:yellow\"><b>x</span>y</b>");
  EXPECT_EQ(DrawColor(FontAt(d, "x").TextBackground), 0x00FFFF);
  EXPECT_EQ(FontAt(d, "y").TextBackground, clNone);

  Doc c;
  c.Parse("<span><meta http-equiv=content-type content=\"text/html; charset=windows-1251\"><b>x</span>y</b>");
  EXPECT_EQ(FontAt(c, "x").Charset(), 204);
  EXPECT_EQ(FontAt(c, "y").Charset(), 1);

}

// A copy converts each run through its own font's character set: the windows-1251 text after a
// META comes out as Cyrillic, the text before it as cp1252.
TEST(ParserStructure, CopiedTextKeepsEachRunsCharacterSet) {
  Doc d;
  d.Parse("Caf\xE9 <meta http-equiv=content-type content=\"text/html; charset=windows-1251\">\xCF\xF0\xE8");
  TBitmap surface(600, 100);
  int maxWidth = 0, curs = 0;
  d.Root->LayOutAll(surface.Canvas(), 0, 600, 100, maxWidth, curs);
  d.Root->SelB = 0;
  d.Root->SelE = curs;
  d.Root->ClipboardCopy();
  ASSERT_EQ(d.Viewer.Copied.size(), 1u);
  EXPECT_EQ(d.Viewer.Copied[0], "Caf\xC3\xA9 \xD0\x9F\xD1\x80\xD0\xB8\r\n");  // "Café При"
}

// An empty text section is dropped, and its link runs leave the document's link-run list first: a
// later walk over the list (visited links) touches only live runs. An empty section that holds a
// named anchor is kept, so that the anchor list never names a freed section.
TEST(ParserStructure, DroppedEmptySectionsLeaveNothingBehind) {
  Doc d;
  d.Parse("<a href=\"gone.htm\"></a><div><a href=\"kept.htm\">kept</a></div><a name=spot></a>"
          "<div id=mark>after</div>");
  TBitmap surface(400, 100);
  int maxWidth = 0, curs = 0;
  d.Root->LayOutAll(surface.Canvas(), 0, 400, 100, maxWidth, curs);
  ASSERT_GE(d.Root->LinkFonts.Count(), 1);
  for (TFontObj* run : d.Root->LinkFonts) {
    run->SetVisited(true);  // the address sanitizer sees a freed run here
    EXPECT_NE(run->UrlTarget().Url, "gone.htm");
  }
  for (const char* name : {"MARK", "SPOT"}) {
    int index = d.Root->IDNameList->IndexOf(name);
    ASSERT_GE(index, 0) << name;
    auto* holder = dynamic_cast<TIDObject*>(d.Root->IDNameList->Objects(index));
    ASSERT_NE(holder, nullptr) << name;
    EXPECT_GT(holder->TopY(), 0) << name;  // the address sanitizer sees a freed holder here
  }
  // The empty section of the named anchor stays in the document.
  const std::vector<TSection*> sections = Sections(d);
  TObject* spot = d.Root->IDNameList->Objects(d.Root->IDNameList->IndexOf("SPOT"));
  EXPECT_NE(std::find(sections.begin(), sections.end(), spot), sections.end());
}

// An event handler of a running parse that starts another parse is refused at once; nothing of
// either document is touched, and the running parse goes on (also when the handler lets the
// refusal through).
TEST(ParserErrors, ANestedParseIsRefusedAndTheRunningOneGoesOn) {
  Doc d;
  Doc other;
  std::vector<std::string> refusals;
  d.Viewer.OnMeta = [&](const std::string&, const std::string&, const std::string&) {
    try {
      other.Parse("<p>nested");
    } catch (const EParseRunning& e) {
      refusals.push_back(e.Message());
    }
  };
  d.Viewer.OnInclude = [&](const std::string&, std::unique_ptr<TStringList>, const char*&, int&) {
    other.Parse("<p>nested");  // the refusal goes on into the running parse
  };
  d.Parse("<p>before<meta name=a content=b>middle<!--#Date-->after");
  EXPECT_EQ(refusals, std::vector<std::string>{"A parse is already running"});
  EXPECT_EQ(BodyDump(d), "p[\"before\"] \"middleafter\"");
  EXPECT_EQ(other.Root->Count(), 0);
  other.Parse("<p>later");  // once the parse has ended, parses run again
  EXPECT_EQ(BodyDump(other), "p[\"later\"]");
}

// A failure inside the parse ends it quietly with what was built; one that is not the document's
// own also goes to the internal-error hook (fatal in test builds without one).
TEST(ParserErrors, FailuresEndTheParseQuietlyAndOnlyTheProgramsOwnAreReported) {
  std::vector<std::string> reported;
  TInternalErrorHook previous = SetInternalErrorHook([&](const std::string& m) { reported.push_back(m); });
  Doc d;
  d.Viewer.OnMeta = [](const std::string&, const std::string& name, const std::string&) {
    if (name == "bad") throw EConvertError("'x' is not a number");
    throw std::logic_error("index out of range");
  };
  d.Parse("<p>kept<meta name=bug content=2>lost");
  EXPECT_EQ(BodyDump(d), "p[\"kept\"]");
  EXPECT_EQ(reported, std::vector<std::string>{"parse: index out of range"});
  Doc e;
  e.Viewer.OnMeta = d.Viewer.OnMeta;
  e.Parse("<p>kept<meta name=bad content=1>lost");
  SetInternalErrorHook(previous);
  EXPECT_EQ(BodyDump(e), "p[\"kept\"]");
  EXPECT_EQ(reported.size(), 1u);  // a conversion error is the document's own
}

TEST(ParserStructure, DeepNestingIsCapped) {
  for (const char* tag : {"div", "center", "blockquote", "ul"}) {
    std::string html;
    for (int i = 0; i < 5000; ++i) html += std::string("<") + tag + ">x";
    Doc d;
    d.Parse(html);
    EXPECT_LE(LastChildDepth(d), MaxBlockNesting) << tag;
    EXPECT_EQ(Sections(d).size() > 0, true) << tag;
  }
}

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Pages from HTML editors open FONT in every paragraph and never close it: thousands of open
// elements later, links, bold and colours still work.
TEST(ParserStructure, ThousandsOfUnclosedFontsKeepLaterFormatting) {
  static_assert(MaxInlineNesting >= 10000);
  Doc d;
  d.Parse(Times("<p><font face=\"Liberation Sans\">text", 3000) +
          "<p><b>bold</b> <a href=\"x.htm\">link</a> <font color=red>red</font> <i>it</i>");
  EXPECT_TRUE(FontAt(d, "bold").Style() & fsBold);
  EXPECT_TRUE(FontAt(d, "it").Style() & fsItalic);
  EXPECT_EQ(DrawColor(FontAt(d, "red").Color()), 0x0000FF);
  ASSERT_NE(RunAt(d, "link"), nullptr);
  EXPECT_EQ(RunAt(d, "link")->UrlTarget().Url, "x.htm");
  // The open property sets stay within a few tens of megabytes at the cap.
  EXPECT_LE(sizeof(TProperties) * MaxInlineNesting, size_t{64} << 20);
}

TEST(ParserStructure, DeepInlineNestingIsCapped) {
  auto times = Times;
  struct Case {
    std::string Html;
    bool Bold;
  } cases[] = {
      // Below the cap the innermost tag still takes effect; at the cap it is skipped.
      {times("<i>", MaxInlineNesting - 1) + "<b>x", true},
      {times("<i>", MaxInlineNesting) + "<b>x", false},
      // The entries of open blocks do not count against inline elements.
      {times("<div>", 150) + times("<i>", MaxInlineNesting - 1) + "<b>x", true},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_TRUE(FontAt(d, "x").Style() & fsItalic) << c.Html.size();
    EXPECT_EQ((FontAt(d, "x").Style() & fsBold) != 0, c.Bold) << c.Html.size();
  }
  // Thousands of levels closed from the bottom up, every end tag re-inheriting what is above it:
  // the parse ends promptly and the end tags still take effect.
  Doc d;
  d.Parse(times("<i>", 5000) + times("<b>", 5000) + "x" + times("</i>", 5000) + "y" + times("</b>", 5000) + "z");
  EXPECT_TRUE(FontAt(d, "x").Style() & fsItalic);
  EXPECT_FALSE(FontAt(d, "y").Style() & fsItalic);
  EXPECT_FALSE(FontAt(d, "z").Style() & (fsItalic | fsBold));
}

TEST(ParserStructure, MalformedInputEndsQuietly) {
  const char* inputs[] = {
      "abc<!-- never closed",
      "<p><b><a href=x><h1><table><td><pre><div><form><select><option>",
      "</p></div></center></h1></a></font></b></body></html>",
      "<script>unterminated",
      "<style>p{color:red",
      "<title>t",
      "<map name=m><area><p><b><i><u></map>text",
      "<a href=",
      "\x1a after end",
  };
  for (const char* html : inputs) {
    Doc d;
    EXPECT_NO_THROW(d.Parse(html)) << html;
  }
  Doc d;
  d.Parse("shown<!-- open at the end");
  EXPECT_EQ(BodyDump(d), "\"shown\"");
}

TEST(ParserStructure, ParsesFilesStringsAndStreams) {
  Doc d;
  ParseHtmlFile(d.Root.get(), DataDir() + "simple.html");
  EXPECT_EQ(ParsedTitle, "Simple page");
  EXPECT_EQ(BodyDump(d), "p[\"First paragraph.\"] p[\"Second.\"]");

  Doc s;
  TStringList lines;
  lines.Add("<p>one");
  lines.Add("two");
  ParseHtmlStrings(s.Root.get(), lines);
  // Every line ends in CR LF, read as a blank.
  EXPECT_EQ(BodyDump(s), "p[\"one two \"]");

  Doc m;
  ParseHtmlStream(m.Root.get(), std::string("<b>streamed</b>"));
  EXPECT_EQ(BodyDump(m), "\"streamed\"");

  Doc missing;
  EXPECT_THROW(ParseHtmlFile(missing.Root.get(), DataDir() + "no-such-file.html"),
               EFOpenError);
}

TEST(ParserStructure, PlainText) {
  Doc d;
  TStringList lines;
  lines.Add("first  line");
  lines.Add("");
  lines.Add("<b>not markup</b>");
  ParseTextStrings(d.Root.get(), lines);
  // One section per line, markup kept as text.
  std::vector<std::string> texts;
  for (TSection* s : Sections(d))
    if (!s->Text.empty()) texts.push_back(s->Text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].substr(0, 5), "first");
  EXPECT_EQ(texts[1], "<b>not markup</b>");
}

// ---------------------------------------------------------------------------------------------
// Head and BODY

TEST(ParserHead, TitleAndBase) {
  Doc d;
  d.Parse("<title>first</title><title>a &amp;  b</title><base href=\"http://x/\" target=main>"
          "<base target=side>");
  EXPECT_EQ(ParsedTitle, "a & b");
  EXPECT_EQ(ParsedBase, "http://x/");
  EXPECT_EQ(ParsedBaseTarget, "side");
  Doc e;
  e.Parse("no head");
  EXPECT_EQ(ParsedTitle, "");
  EXPECT_EQ(ParsedBase, "");
}

TEST(ParserHead, BodyMargins) {
  struct Case {
    const char* Html;
    int Width, Height;
  } cases[] = {
      {"<body marginwidth=500 marginheight=-3>x", 200, 0},
      {"<body marginwidth=7>x", 7, 20},
      {"<body>x", 9, 20},
      {"<body style=\"margin-right: 3px\" marginwidth=50>x", 50, 20},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Viewer.MarginWidth = 9;
    d.Viewer.MarginHeight = 20;
    d.Parse(c.Html);
    EXPECT_EQ(BodyBox(d, PropertyIndex::MarginLeft), c.Width) << c.Html;
    EXPECT_EQ(BodyBox(d, PropertyIndex::MarginTop), c.Height) << c.Html;
    EXPECT_EQ(BodyBox(d, PropertyIndex::MarginBottom), c.Height) << c.Html;
  }
  // A style attribute of BODY wins over the attribute.
  Doc d;
  d.Parse("<body style=\"margin-right: 3px\" marginwidth=50>x");
  EXPECT_EQ(d.Body()->BoxProps()[BoxEntry(PropertyIndex::MarginRight)].Text(), "3px");
}

TEST(ParserHead, LateBodyAndLinkAreIgnored) {
  Doc d;
  d.Viewer.Folder = DataDir();
  d.Parse("<p>first</p><body bgcolor=red marginwidth=100 text=#00ff00>"
          "<link rel=stylesheet href=\"linked.css\"><em>x</em>");
  EXPECT_EQ(d.Root->Background, clWhite);
  EXPECT_EQ(BodyBox(d, PropertyIndex::MarginLeft), 10);
  EXPECT_NE(DrawColor(FontAt(d, "x").Color()), 0x00FF00);
  EXPECT_NE(DrawColor(FontAt(d, "x").Color()), 0x008000);  // the linked sheet makes em green
}

TEST(ParserHead, BodyColoursAndBackground) {
  Doc d;
  d.Parse("<body bgcolor=\"#102030\" background=\"tile.gif\" link=lime olink=\"#ff0000\">"
          "<a href=x>link</a>");
  EXPECT_EQ(DrawColor(d.Root->Background), 0x302010);
  EXPECT_EQ(d.Root->BgImageName, "tile.gif");
  EXPECT_TRUE(d.Root->HoverActive);
  EXPECT_EQ(DrawColor(FontAt(d, "link").Color()), 0x00FF00);
}

TEST(ParserHead, MetaCharsetAndEvent) {
  struct Case {
    const char* Content;
    int Charset;
  } cases[] = {
      {"text/html; charset=windows-1251", 204},
      {"text/html; charset=iso-8859-15", 0},
      {"text/html; charset=ISO-8859-7", 161},
      {"text/html; charset=koi8-r", 204},
      {"text/html; charset=utf-8", 1},  // no row: the charset stays
  };
  for (const Case& c : cases) {
    Doc d;
    std::vector<std::string> seen;
    d.Viewer.OnMeta = [&](const std::string& httpEq, const std::string& name, const std::string& content) {
      seen.push_back(httpEq + "|" + name + "|" + content);
    };
    d.Parse(std::string("before<meta http-equiv=\"Content-Type\" content=\"") + c.Content +
            "\"><meta name=author content=me>after");
    EXPECT_EQ(FontAt(d, "after").Charset(), c.Charset) << c.Content;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], "|author|me");
  }
  EXPECT_EQ(CharsetFromContentType(7, "text/html"), 7);
  EXPECT_EQ(CharsetFromContentType(0, "charset=windows-1257"), 186);
}

TEST(ParserHead, SoundEvent) {
  Doc d;
  std::vector<std::string> calls;
  d.Viewer.OnSound = [&](const std::string& src, int loop, bool terminate) {
    calls.push_back(src + "|" + std::to_string(loop) + "|" + (terminate ? "t" : "f"));
  };
  d.Parse("<bgsound src=a.wav><bgsound src=b.mid loop=3><bgsound loop=2>");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.wav|1|f", "b.mid|3|f"}));
}

// ---------------------------------------------------------------------------------------------
// Styles

TEST(ParserStyles, StyleElementLinkedSheetAndAttribute) {
  Doc d;
  d.Viewer.Folder = DataDir();
  d.Parse("<html><head><style><!-- p { color: #ff0000 } .c { color: #0000ff } --></style>"
          "<link rel=\"StyleSheet\" href=\"linked.css\"></head>"
          "<body><p>red</p><p class=c>blue</p><em>green</em><span style=\"color: #ffff00\">yellow</span>");
  EXPECT_EQ(DrawColor(FontAt(d, "red").Color()), 0x0000FF);
  EXPECT_EQ(DrawColor(FontAt(d, "blue").Color()), 0xFF0000);
  EXPECT_EQ(DrawColor(FontAt(d, "green").Color()), 0x008000);
  EXPECT_EQ(DrawColor(FontAt(d, "yellow").Color()), 0x00FFFF);
}

TEST(ParserStyles, CascadeOrder) {
  Doc d;
  d.Parse("<style>span { color: #ff0000 } .k { color: #00ff00 } #i { color: #0000ff }</style>"
          "<span>t</span> <span class=k>c</span> <span class=k id=i>d</span> "
          "<span class=k id=i style=\"color: #ffffff\">s</span>");
  EXPECT_EQ(DrawColor(FontAt(d, "t").Color()), 0x0000FF);
  EXPECT_EQ(DrawColor(FontAt(d, "c").Color()), 0x00FF00);
  EXPECT_EQ(DrawColor(FontAt(d, "d").Color()), 0xFF0000);
  EXPECT_EQ(DrawColor(FontAt(d, "s").Color()), 0xFFFFFF);
}

TEST(ParserStyles, LinkedSheetThroughTheStreamRequest) {
  Doc d;
  std::string sheet = "em {\r\n color: #0000ff\n}";
  std::vector<std::string> asked;
  d.Viewer.OnStreamRequest = [&](const std::string& src, const std::string*& stream) {
    asked.push_back(src);
    if (src == "sheet.css") stream = &sheet;
  };
  d.Parse("<link rel=stylesheet href=missing.css><link rev=stylesheet href=sheet.css>"
          "<link rel=icon href=other.css><em>x</em>");
  EXPECT_EQ(asked, (std::vector<std::string>{"missing.css", "sheet.css"}));
  EXPECT_EQ(DrawColor(FontAt(d, "x").Color()), 0xFF0000);
}

TEST(ParserStyles, UnreadableLinkedSheetIsSkipped) {
  Doc d;
  d.Viewer.Folder = DataDir();
  d.Parse("<link rel=stylesheet href=\"absent.css\"><p>still here");
  EXPECT_EQ(BodyDump(d), "p[\"still here\"]");
}

// Link looks from a page's sheet: the document's a:link, a:visited and a:hover rules reach the
// four fonts of the link's run; without a rule of its own a state keeps the viewer's colour.
TEST(ParserStyles, LinkPseudoClassesGiveTheLinkLooks) {
  Doc d;
  EXPECT_FALSE(d.Root->HoverActive);
  d.Parse("<style>a:link { color: #008000; text-decoration: none } A:Hover { COLOR: #ff00ff }</style>"
          "<p><a href=x>go</a> <a href=y><b>bold</b></a>");
  EXPECT_TRUE(d.Root->HoverActive);
  for (const char* text : {"go", "bold"}) {
    TFontObj* run = RunAt(d, text);
    ASSERT_TRUE(run && run->LinkStateFonts()) << text;
    const TFontInfoArray& f = *run->LinkStateFonts();
    EXPECT_EQ(DrawColor(f[0].Color), 0x008000) << text;
    EXPECT_EQ(DrawColor(f[1].Color), 0x800080) << text;  // the viewer's visited colour
    EXPECT_EQ(DrawColor(f[2].Color), 0xFF00FF) << text;
    EXPECT_EQ(DrawColor(f[3].Color), 0xFF00FF) << text;
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(f[i].Style & fsUnderline) << text << i;
    EXPECT_EQ(DrawColor(run->RunFont->Color()), 0x008000) << text;
  }
  EXPECT_TRUE(RunAt(d, "bold")->LinkStateFonts()->Ar[2].Style & fsBold);

  // Without rules of the page the viewer's link, visited and hover colours apply.
  Doc e;
  e.Parse("<a href=x>go</a>");
  const TFontInfoArray& f = *RunAt(e, "go")->LinkStateFonts();
  EXPECT_EQ(DrawColor(f[0].Color), 0xFF0000);  // blue, in blue-green-red order
  EXPECT_EQ(DrawColor(f[1].Color), 0x800080);
  EXPECT_EQ(DrawColor(f[2].Color), 0x0000FF);  // red
  EXPECT_FALSE(e.Root->HoverActive);
}

// A link's style attribute is laid over every state's rules, also when its looks are made again
// after a misnested end tag, when the tag that carried the attribute is long read.
TEST(ParserStyles, LinkStyleAttributeGivesEveryLook) {
  Doc d;
  d.Parse("<style>a:hover { color: #ff00ff; font-style: italic }</style>"
          "<p><b><a href=x style=\"color: #008000; text-decoration: none\">go</b> on</a>");
  for (const char* text : {"go", "on"}) {
    TFontObj* run = RunAt(d, text);
    ASSERT_TRUE(run && run->LinkStateFonts()) << text;
    const TFontInfoArray& f = *run->LinkStateFonts();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(DrawColor(f[i].Color), 0x008000) << text << i;
      EXPECT_FALSE(f[i].Style & fsUnderline) << text << i;
      EXPECT_EQ((f[i].Style & fsBold) != 0, text[0] == 'g') << text << i;
    }
    EXPECT_TRUE(f[2].Style & fsItalic) << text;
    EXPECT_FALSE(f[1].Style & fsItalic) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Fonts and links

TEST(ParserFonts, SizeTables) {
  SetFontSizeTables(12);
  EXPECT_DOUBLE_EQ(FontSizeTable[1], 8);
  EXPECT_DOUBLE_EQ(FontSizeTable[7], 36);
  EXPECT_DOUBLE_EQ(PreFontSizeTable[5], 15);
  SetFontSizeTables(10);
  EXPECT_DOUBLE_EQ(FontSizeTable[4], 14 * 10 / 12.0);
  EXPECT_DOUBLE_EQ(PreFontSizeTable[7], 25);
  SetFontSizeTables(12);

  struct Case {
    const char* Html;
    int Points;
  } cases[] = {
      {"<font size=+1>x</font>", 14},
      {"<basefont size=5><font size=-1>x</font>", 14},
      {"<font size=9>x</font>", 36},
      {"<font size=0>x</font>", 8},
      {"<font size=2>x</font>", 10},
      {"<basefont size=6>x", 24},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    EXPECT_EQ(FontAt(d, "x").Size(), c.Points) << c.Html;
  }
}

TEST(ParserFonts, FontTagAttributes) {
  Doc d;
  d.Parse("<font color=00ff00 face=\"NoSuchFace, Liberation Mono\">g</font>"
          "<font>plain<b>bold</font>still bold</b>after");
  EXPECT_EQ(DrawColor(FontAt(d, "g").Color()), 0x00FF00);
  EXPECT_EQ(FontAt(d, "g").Name(), "Liberation Mono");
  // An empty FONT takes nothing but still opens an entry that /FONT closes.
  EXPECT_TRUE(FontAt(d, "still bold").Style() & fsBold);
  EXPECT_FALSE(FontAt(d, "after").Style() & fsBold);
}

TEST(ParserLinks, NumbersTargetsAndAnchors) {
  EXPECT_EQ(InitialLinkCounter, 10);
  Doc d;
  int32_t first = LinkCounter;
  d.Parse("<a href=x target=main>one<a href=y>two</a> plain <a name=\"#top\"></a><a name=mid>m</a>");
  TFontObj* one = RunAt(d, "one");
  TFontObj* two = RunAt(d, "two");
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->UrlTarget().Url, "x");
  EXPECT_EQ(one->UrlTarget().Target, "main");
  EXPECT_EQ(one->UrlTarget().ID, first);
  EXPECT_EQ(two->UrlTarget().Url, "y");
  EXPECT_EQ(two->UrlTarget().ID, first + 1);
  EXPECT_EQ(RunAt(d, "plain")->UrlTarget().Url, "");
  EXPECT_GE(d.Root->IDNameList->IndexOf("TOP"), 0);
  EXPECT_GE(d.Root->IDNameList->IndexOf("MID"), 0);

  // Another document goes on counting.
  Doc e;
  e.Parse("<a href=z>z</a>");
  EXPECT_EQ(RunAt(e, "z")->UrlTarget().ID, first + 2);
}

TEST(ParserLinks, ImageMapsKeptWhenClosed) {
  struct Case {
    const char* Html;
    const char* Key;  // the map kept, or none
    const char* Dump;
  } cases[] = {
      {"<map name=Nav><area href=a>t<area href=b></map>after", "NAV", "\"after\""},
      // Three foreign tokens and then /MAP: still closed.
      {"<map name=m><area><p><b><i></map>after", "M", "\"after\""},
      // After three foreign tokens the next one is not /MAP: dropped, and that token is consumed.
      {"<map name=m><area><p><b><i><u></map>after", nullptr, "\"after\""},
      {"<map name=m><area>", nullptr, ""},
  };
  for (const Case& c : cases) {
    Doc d;
    d.Parse(c.Html);
    ASSERT_EQ(d.Root->MapList.Count(), c.Key ? 1 : 0) << c.Html;
    if (c.Key) {
      EXPECT_EQ(d.Root->MapList.Items(0)->MapKey, c.Key);
    }
    EXPECT_EQ(BodyDump(d), c.Dump) << c.Html;
  }
}

// ---------------------------------------------------------------------------------------------
// Script and include

struct ScriptCall {
  std::string Name, Language, Text;
};

TEST(ParserScript, CollectsTheText) {
  Doc d;
  std::vector<ScriptCall> calls;
  d.Viewer.OnScript = [&](const std::string& name, const std::string& language, std::string text) {
    calls.push_back({name, language, std::move(text)});
  };
  std::string longLine(20000, 'x');
  d.Parse("<script name=s language=JavaScript>a < b <!-- c -->\n" + longLine + "\r\n" + longLine +
          "</SCRIPT >after<script>if (a</scripts) x</script>");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Name, "s");
  EXPECT_EQ(calls[0].Language, "JavaScript");
  EXPECT_EQ(calls[0].Text, "a < b <!-- c -->\r\n" + longLine + "\r\n" + longLine);
  EXPECT_EQ(calls[0].Text.size(), 40020u);
  EXPECT_EQ(std::string(calls[0].Text.c_str()).size(), calls[0].Text.size());
  EXPECT_EQ(calls[1].Text, "if (a</scripts) x");
  EXPECT_EQ(BodyDump(d), "\"after\"");
}

TEST(ParserScript, DroppedWithoutAHandler) {
  Doc d;
  d.Parse("<p>a<script>document.write('<b>x</b>')</script>b");
  EXPECT_EQ(BodyDump(d), "p[\"ab\"]");
}

TEST(ParserInclude, AnswerIsParsedInPlace) {
  Doc d;
  std::vector<std::string> commands;
  std::string answer = "<b>17.12</b>";
  d.Viewer.OnInclude = [&](const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
                           int& size) {
    commands.push_back(command + ":" + params->Text());
    buffer = answer.data();
    size = static_cast<int>(answer.size());
  };
  d.Parse("<p>Today <!--#Date format=\"dd.mm\"--> is it");
  EXPECT_EQ(commands, (std::vector<std::string>{"Date:FORMAT=\"dd.mm\"\r\n"}));
  EXPECT_EQ(BodyDump(d), "p[\"Today 17.12 is it\"]");
  EXPECT_TRUE(FontAt(d, "17.12").Style() & fsBold);
}

}  // namespace
