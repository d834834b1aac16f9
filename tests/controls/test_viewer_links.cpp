// Following links in the viewer (other files, anchors, files with anchors, pictures), the history it
// keeps and the visited list with the visited look; find, select all, copy with its limit, NoSelect,
// ClearView and form submissions delivered through the posted message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "engine/FontRuns.h"
#include "engine/SelText.h"
#include "engine/TextSection.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"
#include "platform/Timer.h"

namespace {

using viewertest::TempFolder;

std::string Filler(int paragraphs) {
  std::string html;
  for (int i = 0; i < paragraphs; ++i) html += "<p>Filler paragraph " + std::to_string(i) + " of words.</p>\n";
  return html;
}

// A 1 by 1 GIF picture.
const std::string TinyGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          43);

// A shown viewer of 400 by 300 without a border, with history, over a folder of linked pages.
struct Links : ::testing::Test {
  Links() {
    a = folder.Write("a.htm", "<html><head><title>Page A</title></head><body>\n"
                              "<p><a href=\"b.htm\">to b</a> <a href=\"#low\">to low</a> <a href=\"c.HTMLX\">to c</a> "
                              "<a href=\"notes.TXT\">to text</a> <a href=\"doc.pdf\">to pdf</a> "
                              "<a href=\"p.gif#z\">to picture</a> <a href=\"missing.htm\">to missing</a></p>\n" +
                                  Filler(60) +
                                  "<p><a name=\"low\">Low anchor</a> <a href=\"#low\">again low</a> "
                                  "<a href=\"b.htm\">b from low</a></p>\n" +
                                  Filler(30) + "</body></html>");
    b = folder.Write("b.htm", "<html><head><title>Page B</title></head><body>\n"
                              "<p><a href=\"a.htm#low\">a low</a></p>\n" +
                                  Filler(40) + "<p><a name=\"x\">X marks</a></p>" + Filler(20) + "</body></html>");
    folder.Write("c.HTMLX", "<title>Page C</title><p>C</p>");
    folder.Write("notes.TXT", "plain notes");
    folder.Write("doc.pdf", "%PDF-1.4");
    folder.Write("p.gif", TinyGif);
    viewer = std::make_unique<TDocViewer>();
    viewer->SetBorderStyle(htNone);
    viewer->SetBounds(0, 0, 400, 300);
    viewer->SetHistoryMaxCount(10);
    viewer->Show();
  }

  TPaintPanel& Panel() { return *viewer->PaintPanel(); }
  TSectionList& Doc() { return *viewer->SectionList(); }
  std::string Full(const std::string& name) { return ExpandFileName((folder.Path / name).string()); }
  // Clicks the link whose text is shown at the first place the text occurs (after the paint that
  // hit tests answer from).
  void Click(const std::string& text) {
    ProcessMessages();
    int pos = Doc().SearchText(0, text, true);
    ASSERT_GE(pos, 0) << text;
    int x = 0, y = 0;
    ASSERT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), pos, x, y)) << text;
    y = y + 6 - Doc().YOff;
    ASSERT_GE(y, 0) << text << " is not in view";
    ASSERT_LT(y, Panel().Height()) << text << " is not in view";
    SimulateMouseDown(Panel(), mbLeft, x + 2, y);
    SimulateMouseUp(Panel(), mbLeft, x + 2, y, ssLeft);
  }
  // The link run of the URL.
  TFontObj* Run(const std::string& url) {
    for (TFontObj* run : viewer->LinkFonts())
      if (run->UrlTarget().Url == url) return run;
    return nullptr;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < viewer->HistoryNames().Count(); ++i) names.push_back(viewer->HistoryNames().Strings(i));
    return names;
  }
  int AnchorTop(const std::string& name) {
    int index = Doc().IDNameList->IndexOf(AnsiUpperCase(name));
    return index < 0 ? -1 : dynamic_cast<TIDObject*>(Doc().IDNameList->Objects(index))->TopY();
  }

  TempFolder folder;
  std::string a, b;
  std::unique_ptr<TDocViewer> viewer;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Links and history

TEST_F(Links, FollowingAnchorsAndFilesKeepsTheHistory) {
  int changes = 0;
  viewer->OnHistoryChange = [&](TObject*) { ++changes; };
  viewer->OpenFile(a);
  EXPECT_EQ(Names(), std::vector<std::string>{Full("a.htm")});
  EXPECT_EQ(viewer->DocumentTitle(), "Page A");

  // "#name": the view goes to the anchor and the same file gets an entry at the new position.
  Click("to low");
  const int low = viewer->VPosition();
  EXPECT_GT(low, 0);
  EXPECT_EQ(low, std::min(AnchorTop("low"), viewer->DocHeight() - Panel().Height()));
  EXPECT_EQ(Names(), (std::vector<std::string>{Full("a.htm"), Full("a.htm")}));
  EXPECT_EQ(viewer->HistoryEntries()[1]->SavedPos, (TSavedPosition{}));  // where it was left: the top
  EXPECT_EQ(viewer->VisitedList().Strings(0), Full("a.htm") + "#low");
  // Again, when already there: nothing new.
  Click("again low");
  EXPECT_EQ(viewer->HistoryNames().Count(), 2);

  // Another file: its entry comes first, the page left keeps where it was left.
  const TSavedPosition leftAt = viewer->SavedPosition();
  Click("b from low");
  EXPECT_EQ(viewer->DocumentFile(), Full("b.htm"));
  EXPECT_EQ(viewer->VPosition(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{Full("b.htm"), Full("a.htm"), Full("a.htm")}));
  EXPECT_EQ(viewer->HistoryTitles().Strings(0), "Page B");
  EXPECT_EQ(viewer->HistoryTitles().Strings(1), "Page A");
  EXPECT_EQ(viewer->HistoryEntries()[1]->SavedPos, leftAt);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(viewer->HistoryEntries()[i]->DocKind, 0);
  EXPECT_EQ(viewer->HistoryIndex(), 0);
  EXPECT_EQ(viewer->VisitedList().Strings(0), Full("b.htm"));
  EXPECT_EQ(changes, 3);

  // Loading an entry's file again with its saved position lands where it was left.
  const std::string name = viewer->HistoryNames().Strings(1);
  const TSavedPosition saved = viewer->HistoryEntries()[1]->SavedPos;
  viewer->OpenFile(name);
  EXPECT_EQ(viewer->VPosition(), 0);
  viewer->SetSavedPosition(saved);
  EXPECT_EQ(viewer->VPosition(), low);

  // "file#name": the other file opens at its anchor.
  viewer->OpenFile(b);
  Click("a low");
  EXPECT_EQ(viewer->DocumentFile(), Full("a.htm"));
  EXPECT_EQ(viewer->VPosition(), low);
  EXPECT_EQ(viewer->VisitedList().Strings(0), Full("a.htm") + "#low");
}

TEST_F(Links, WhatALinkOpensByItsExtension) {
  viewer->OpenFile(a);
  Click("to c");  // ".HTMLX" is taken for ".HTML"
  EXPECT_EQ(viewer->DocumentFile(), Full("c.HTMLX"));
  EXPECT_EQ(viewer->DocumentTitle(), "Page C");

  for (const char* ignored : {"to text", "to pdf"}) {
    viewer->OpenFile(a);
    Click(ignored);
    EXPECT_EQ(viewer->DocumentFile(), Full("a.htm")) << ignored;
  }

  // A picture shows as a picture page, without its anchor and without a visited entry.
  viewer->OpenFile(a);
  const int visited = viewer->VisitedList().Count();
  Click("to picture");
  EXPECT_EQ(viewer->DocumentFile(), Full("p.gif"));
  EXPECT_EQ(viewer->DocumentKind(), 2);
  EXPECT_EQ(viewer->HistoryEntries()[0]->DocKind, 2);
  EXPECT_EQ(viewer->VisitedList().Count(), visited);

  // A missing file raises, and leaves no visited entry and no history entry.
  viewer->OpenFile(a);
  const int entries = viewer->HistoryNames().Count();
  // The mouse over the link makes it the one to follow.
  ProcessMessages();
  int pos = Doc().SearchText(0, "to missing", true), x = 0, y = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), pos, x, y));
  SimulateMouseMove(Panel(), x + 2, y + 6);
  ASSERT_EQ(viewer->HoverURL(), "missing.htm");
  EXPECT_THROW(viewer->FollowLink(), EInOutError);
  EXPECT_EQ(viewer->DocumentFile(), Full("a.htm"));
  EXPECT_EQ(viewer->HistoryNames().Count(), entries);
  EXPECT_EQ(viewer->VisitedList().IndexOf(Full("missing.htm")), -1);

  // A handler that claims the link stops the viewer.
  viewer->OnHotSpotClick = [](TObject*, const std::string&, bool& handled) { handled = true; };
  Click("to b");
  EXPECT_EQ(viewer->DocumentFile(), Full("a.htm"));
}

TEST_F(Links, TheHistoryCap) {
  std::vector<std::string> files;
  for (const char* name : {"A.htm", "B.htm", "C.htm", "D.htm"})
    files.push_back(folder.Write(name, std::string("<title>") + name + "</title><p>page</p>"));
  viewer->SetHistoryMaxCount(3);
  for (const std::string& f : files) viewer->OpenFile(f);
  EXPECT_EQ(Names(), (std::vector<std::string>{Full("D.htm"), Full("C.htm"), Full("B.htm")}));
  // Lowering the cap empties the history (raising it keeps it).
  viewer->SetHistoryMaxCount(10);
  EXPECT_EQ(viewer->HistoryNames().Count(), 3);
  int changes = 0;
  viewer->OnHistoryChange = [&](TObject*) { ++changes; };
  viewer->SetHistoryMaxCount(5);
  EXPECT_EQ(viewer->HistoryNames().Count(), 0);
  EXPECT_EQ(viewer->HistoryEntries().Count(), 0);
  EXPECT_EQ(changes, 1);
  // With no history, nothing is kept.
  viewer->SetHistoryMaxCount(0);
  viewer->OpenFile(files[0]);
  EXPECT_EQ(viewer->HistoryNames().Count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Visited links

TEST_F(Links, VisitedLinksShowInTheVisitedLook) {
  viewer->SetDefHotSpotColor(RGB(0, 0, 255));
  viewer->SetDefVisitedLinkColor(RGB(0, 160, 0));
  viewer->OpenFile(a);
  ASSERT_NE(Run("b.htm"), nullptr);
  EXPECT_FALSE(Run("b.htm")->Visited);
  auto visitedPixels = [&] {
    TBitmap shot(Panel().Width(), 40);
    Panel().PaintRectTo(shot, Rect(0, 0, Panel().Width(), 40));
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < shot.Width(); ++x)
        if (shot.Canvas().Pixels(x, y) == RGB(0, 160, 0)) ++n;
    return n;
  };
  EXPECT_EQ(visitedPixels(), 0);
  Click("to b");
  viewer->OpenFile(a);  // back: the link to b is marked as the page loads
  ASSERT_NE(Run("b.htm"), nullptr);
  EXPECT_TRUE(Run("b.htm")->Visited);
  EXPECT_FALSE(Run("#low")->Visited);
  EXPECT_GT(visitedPixels(), 0);
  // Following "#low" marks its link on the page at once.
  Click("to low");
  EXPECT_TRUE(Run("#low")->Visited);

  // The list holds each URL once, ignoring case, newest first; a second visit moves it up.
  viewer->AddVisited(AnsiUpperCase(Full("b.htm")));
  EXPECT_EQ(viewer->VisitedList().Strings(0), AnsiUpperCase(Full("b.htm")));
  int copies = 0;
  for (int i = 0; i < viewer->VisitedList().Count(); ++i)
    if (AnsiSameText(viewer->VisitedList().Strings(i), Full("b.htm"))) ++copies;
  EXPECT_EQ(copies, 1);
  // Capped, and switched off: the list empties and the marks go.
  viewer->SetVisitedMaxCount(1);
  EXPECT_EQ(viewer->VisitedList().Count(), 1);
  viewer->SetVisitedMaxCount(0);
  EXPECT_EQ(viewer->VisitedList().Count(), 0);
  EXPECT_FALSE(Run("b.htm")->Visited);
}

TEST_F(Links, AViewerInAFrameKeepsNoVisitedList) {
  TObject frame;
  viewer->SetFrame(&frame);
  viewer->OpenFile(a);
  Click("to low");
  EXPECT_EQ(viewer->VisitedList().Count(), 0);
  viewer->SetFrame(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Find, select, copy

TEST_F(Links, FindWithAndWithoutCaseScrollsTheMatchIntoView) {
  TStringList page;
  page.SetText("<p>alpha Beta beta gamma</p>" + Filler(80) + "<p>the needle here</p>" + Filler(10));
  viewer->OpenStrings(page);
  const int first = Doc().SearchText(0, "Beta", true);
  EXPECT_TRUE(viewer->FindInDocument("beta", false));
  EXPECT_EQ(Doc().SelB, first);
  EXPECT_EQ(Doc().SelE, first + 4);
  EXPECT_EQ(viewer->VPosition(), 0);  // already in view: the view stays
  EXPECT_TRUE(viewer->FindInDocument("beta", false));
  EXPECT_EQ(Doc().SelB, first + 5);
  EXPECT_FALSE(viewer->FindInDocument("beta", false));  // no wrapping round
  EXPECT_EQ(Doc().SelB, first + 5);

  // With case, only the exact spelling.
  viewer->OpenStrings(page);
  EXPECT_TRUE(viewer->FindInDocument("beta", true));
  EXPECT_EQ(Doc().SelB, first + 5);
  EXPECT_FALSE(viewer->FindInDocument("BETA", true));
  EXPECT_FALSE(viewer->FindInDocument("", false));

  // A match below the view goes to its middle.
  EXPECT_TRUE(viewer->FindInDocument("needle", true));
  int x = 0, y = 0;
  ASSERT_TRUE(Doc().CaretToPoint(&Panel().Canvas(), Doc().SelB, x, y));
  EXPECT_EQ(viewer->VPosition(), std::min(y - viewer->ClientHeight() / 2, viewer->DocHeight() - Panel().Height()));
  EXPECT_EQ(viewer->SelectionLength(), -6);  // the caret is at the match's end
  // A text longer than 255 characters is looked for by its first 255.
  EXPECT_FALSE(viewer->FindInDocument(std::string(300, 'q'), false));
}

TEST_F(Links, SelectAllCopyAndNoSelect) {
  TStringList page;
  page.SetText("<p>First words.</p><p>Second words.</p>");
  viewer->OpenStrings(page);
  viewer->SelectAllText();
  EXPECT_EQ(Doc().SelB, 0);
  EXPECT_GT(Doc().SelE, 20);
  viewer->CopyText();
  EXPECT_NE(ClipboardGetText().find("First words."), std::string::npos);
  EXPECT_NE(ClipboardGetText().find("Second words."), std::string::npos);

  // The caret at the selection's end: a negative length.
  Doc().SelB = 2;
  Doc().SelE = 7;
  EXPECT_EQ(viewer->SelectionLength(), -5);

  viewer->SetNoSelect(true);
  EXPECT_EQ(Doc().SelB, -1);
  EXPECT_EQ(Doc().SelE, -1);
  viewer->SelectAllText();
  EXPECT_EQ(Doc().SelE, -1);
  viewer->SetNoSelect(false);

  // An empty document: nothing to select.
  TStringList none;
  viewer->OpenStrings(none);
  Doc().SelB = Doc().SelE = 0;
  viewer->SelectAllText();
  EXPECT_EQ(Doc().SelE, 0);
}

TEST_F(Links, CopyTakesAtMost32499Characters) {
  TStringList page;
  page.SetText("<p>" + std::string(40000, 'w') + "</p>");
  viewer->OpenStrings(page);
  Doc().SelB = 0;
  Doc().SelE = ClipBuffer::Size - 1;  // 32499 characters
  viewer->CopyText();
  EXPECT_EQ(ClipboardGetText(), std::string(32499, 'w'));
  // One more is refused whole, and the clipboard keeps what it had.
  ClipboardSetText("kept");
  Doc().SelE = ClipBuffer::Size;
  EXPECT_THROW(viewer->CopyText(), EBufferTooSmall);
  EXPECT_EQ(ClipboardGetText(), "kept");
}

TEST_F(Links, ClearViewKeepsTheDocumentFile) {
  int sounds = 0;
  viewer->OnSoundRequest = [&](TObject*, const std::string& src, int loop, bool terminate) {
    if (src.empty() && loop == 0 && terminate) ++sounds;
  };
  viewer->OpenFile(a);
  sounds = 0;
  viewer->ClearView();
  EXPECT_EQ(viewer->DocumentFile(), Full("a.htm"));
  EXPECT_EQ(viewer->DocumentTitle(), "");
  EXPECT_EQ(Doc().Count(), 0);
  EXPECT_FALSE(viewer->VScrollBar()->Visible());
  EXPECT_EQ(viewer->VScrollBar()->ScrollMax(), 0);
  EXPECT_EQ(sounds, 1);
  SimulateKey(*viewer, VK_NEXT);  // nothing to scroll
  EXPECT_EQ(viewer->VPosition(), 0);
}

// ---------------------------------------------------------------------------------------------
// Form submission

TEST_F(Links, FormSubmissionsArriveThroughThePostedMessageEachWithItsList) {
  TDocumentHost& host = *viewer;
  EXPECT_FALSE(host.AnswersFormSubmit());  // no handler: forms submit nothing
  std::vector<std::string> got;
  viewer->OnFormSubmit = [&](TObject* sender, const std::string& action, const std::string& target,
                             const std::string& encType, const std::string& method,
                             std::unique_ptr<TStringList> results) {
    EXPECT_EQ(sender, viewer.get());
    got.push_back(action + "|" + target + "|" + encType + "|" + method + "|" + results->Text());
  };
  EXPECT_TRUE(host.AnswersFormSubmit());
  auto pairs = [](const std::string& text) {
    auto list = std::make_unique<TStringList>();
    list->SetText(text);
    return list;
  };
  host.FormSubmit("one.cgi", "_self", "", "GET", pairs("a=1"));
  host.FormSubmit("two.cgi", "", "text/plain", "POST", pairs("b=2"));
  EXPECT_TRUE(got.empty());  // not before the message
  ProcessMessages();
  EXPECT_EQ(got, (std::vector<std::string>{"one.cgi|_self||GET|a=1\r\n", "two.cgi||text/plain|POST|b=2\r\n"}));

  // A handler cleared before the message: the list is freed, nobody hears of it.
  host.FormSubmit("three.cgi", "", "", "GET", pairs("c=3"));
  viewer->OnFormSubmit = nullptr;
  ProcessMessages();
  EXPECT_EQ(got.size(), 2u);
  // A viewer freed before its message: nothing arrives.
  viewer->OnFormSubmit = [&](TObject*, const std::string&, const std::string&, const std::string&,
                             const std::string&, std::unique_ptr<TStringList>) { got.push_back("late"); };
  host.FormSubmit("four.cgi", "", "", "GET", pairs("d=4"));
  viewer.reset();
  ProcessMessages();
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(Links, AFocusedFormControlOutOfViewGoesToTheMiddle) {
  viewer->OpenFile(a);
  TDocumentHost& host = *viewer;
  const int h = viewer->ClientHeight();
  TSectionList root;
  TFormControlObj& control = *new TFormControlObj(&root, nullptr, 0);  // its document's form owns it
  struct Case {
    int y;         // the control's document Y
    int start;     // the view's top before
    int expected;  // the view's top after
  } cases[] = {{1000, 0, 1000 - h / 2}, {100, 0, 0}, {h - 20, 0, 0}, {h - 19, 0, h - 19 - h / 2},
               {300, 800, 300 - h / 2}};
  for (const Case& c : cases) {
    viewer->SetVPosition(c.start);
    control.DrawY = c.y;
    host.ControlFocused(&control);
    EXPECT_EQ(viewer->VPosition(), c.expected) << c.y;
  }
  // Only form controls count.
  viewer->SetVPosition(0);
  TObject other;
  host.ControlFocused(&other);
  EXPECT_EQ(viewer->VPosition(), 0);
}

TEST_F(Links, DragAndDropOnThePanelReachesTheViewersEvents) {
  TObject dragged;
  std::vector<std::string> log;
  viewer->SetOnDragOver([&](TObject* sender, TObject* source, int x, int y, TDragState, bool& accept) {
    log.push_back(std::string(sender == viewer.get() ? "viewer" : "other") + " over " + std::to_string(x));
    accept = source == &dragged;
  });
  viewer->SetOnDragDrop([&](TObject* sender, TObject* source, int x, int y) {
    log.push_back(std::string(sender == viewer.get() ? "viewer" : "other") + " drop " + std::to_string(y));
  });
  EXPECT_TRUE(Panel().DragOver(&dragged, 5, 6, dsDragMove));
  Panel().DragDrop(&dragged, 7, 8);
  EXPECT_EQ(log, (std::vector<std::string>{"viewer over 5", "viewer drop 8"}));
  viewer->SetOnDragOver(nullptr);
  viewer->SetOnDragDrop(nullptr);
  EXPECT_FALSE(Panel().DragOver(&dragged, 5, 6, dsDragMove));
  Panel().DragDrop(&dragged, 7, 8);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Links, LinkAddressesBecomeFullFileNames) {
  viewer->OpenFile(a);
  const std::string dir = Full("");
  viewer->SetServerRoot((folder.Path / "site").string());
  struct Case {
    std::string base;  // the document's base, as set from outside
    std::string url;
    std::string expected;
  } cases[] = {
      {"", "b.htm", dir + "b.htm"},
      {"", "  sub/../b.htm ", dir + "b.htm"},
      {"", "file://" + dir + "c.htm", dir + "c.htm"},
      {"", "/img/p.gif", dir + "site/img/p.gif"},  // a single leading separator: the server root
      {"", "\\img\\p.gif", dir + "site/img/p.gif"},
      {"", "C:\\doc\\a.htm", "C:\\doc\\a.htm"},  // a drive stays as written
      {"DosPath", "b.htm", "b.htm"},              // the document asked for names as written
      {"file://" + dir + "sub/", "b.htm", dir + "sub/b.htm"},
  };
  for (const Case& c : cases) {
    viewer->SetDocumentBase(c.base);
    EXPECT_EQ(viewer->ExpandDocumentPath(c.url), c.expected) << c.base << " " << c.url;
  }
}
