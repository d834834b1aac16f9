// The main window headless: the settings file applied at start-up, the start and side pages, the
// command-line page, the links that leave either viewer (with the opener replaced by a recorder),
// failed launches in the status bar and the Date include.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/VandrelU.h"

using apptest::ScratchFolder;

namespace {
struct Window {
  ScratchFolder Dir;
  std::unique_ptr<TVandrelF> F;
  std::vector<std::string> Opened;
  std::string Refusal;  // when set, the opener fails with it

  void Make(const std::string& settings, std::vector<std::string> args = {}) {
    if (!settings.empty()) Dir.Write("settings.txt", settings);
    // The pages, unless the test wrote its own.
    for (auto [name, text] : {std::pair<const char*, const char*>{"index.html", "<title>Start</title><p>start"},
                              {"side.html", "<p>side"}, {"other.HTML", "<p>other<a name=end>end</a>"},
                              {"tool.exe", ""}})
      if (!FileExists(Dir.Path() + name)) Dir.Write(name, text);
    F = std::make_unique<TVandrelF>(std::move(args), Dir.Path());
    F->launcher.Opener = [this](const std::string& target, std::string& error, TLaunchFailure) {
      if (!Refusal.empty()) {
        error = Refusal;
        return false;
      }
      Opened.push_back(target);
      return true;
    };
  }
  bool FrameClick(const std::string& url) {
    bool handled = false;
    F->viewerHotSpotTargetClick(F->viewer.get(), "", url, handled);
    return handled;
  }
  bool SideClick(const std::string& url) {
    bool handled = false;
    F->sideviewerHotSpotClick(F->sideviewer.get(), url, handled);
    return handled;
  }
};
}  // namespace

TEST(MainWindow, StartsFromItsSettings) {
  Window w;
  w.Make("showsidebar=yes\nsidebarwidth=150\nsidepage={app}side.html\nshowtoolbar=no\nshowstatusbar=yes\n"
         "maximized=no\nshowmenu=no\n");
  EXPECT_EQ(w.F->viewer->ActiveViewer()->DocumentFile(), ResolveFileName(w.Dir.Path() + "index.html"));
  EXPECT_EQ(w.F->sideviewer->DocumentFile(), ResolveFileName(w.Dir.Path() + "side.html"));
  EXPECT_TRUE(w.F->sidebar->Visible());
  EXPECT_EQ(w.F->sidebar->Width(), 150);
  EXPECT_FALSE(w.F->ToolBar1->Visible());
  EXPECT_TRUE(w.F->StatusBar1->Visible());
  EXPECT_FALSE(w.F->File1->Visible());
  EXPECT_FALSE(w.F->Help1->Visible());
  EXPECT_NE(w.F->WindowState(), wsMaximized);
}

TEST(MainWindow, DesignedLayout) {
  Window w;
  w.Make("maximized=no\nshowsidebar=yes\n");
  TRect bounds = w.F->WindowBounds();
  EXPECT_EQ(bounds.Width(), 696);
  EXPECT_EQ(bounds.Height(), 480);
  EXPECT_EQ(w.F->sidebar->Width(), 185);
  EXPECT_EQ(w.F->ToolBar1->Height(), 29);
  EXPECT_EQ(w.F->StatusBar1->Height(), 19);
  EXPECT_EQ(w.F->viewer->HistoryMaxCount(), 50);
  EXPECT_EQ(w.F->sideviewer->HistoryMaxCount(), 0);
  EXPECT_EQ(w.F->viewer->Left(), w.F->sidebar->Left() + 185);
  EXPECT_EQ(w.F->ToolBar1->ButtonCount(), 6);
  EXPECT_EQ(w.F->ToolBar1->Button(3)->Hint(), "Forward");
}

TEST(MainWindow, WithoutSettingsTheSidePageIsNotOpened) {
  Window w;
  w.Make("");
  EXPECT_EQ(w.F->viewer->ActiveViewer()->DocumentFile(), ResolveFileName(w.Dir.Path() + "index.html"));
  EXPECT_FALSE(w.F->sidebar->Visible());
  EXPECT_EQ(w.F->sideviewer->DocumentFile(), "");
  EXPECT_TRUE(w.F->ToolBar1->Visible());
  EXPECT_FALSE(w.F->btnback->Enabled());
  ASSERT_EQ(w.F->RunExtensions.Count(), 1);
}

TEST(MainWindow, CommandLinePage) {
  struct Case {
    std::string Argument;
    std::string Shown;
  };
  const Case cases[] = {{"", "index.html"}, {"other.txt", "index.html"}, {"other.HTML", "other.HTML"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Argument);
    Window w;
    std::vector<std::string> args;
    if (!c.Argument.empty()) args.push_back(w.Dir.Path() + c.Argument);
    w.Make("", args);
    w.F->FormShow(w.F.get());
    EXPECT_EQ(ExtractFileName(w.F->viewer->ActiveViewer()->DocumentFile()), c.Shown);
  }
}

TEST(MainWindow, LinksThatLeaveTheViewers) {
  Window w;
  w.Make("showsidebar=yes\nsidepage={app}side.html\nrunextensions=.exe,.zip\n");
  EXPECT_TRUE(w.FrameClick(" HTTP://example.com/a "));
  EXPECT_TRUE(w.FrameClick("mailto:someone@example.com"));
  EXPECT_TRUE(w.FrameClick("tool.EXE"));  // beside the document, found ignoring case
  EXPECT_FALSE(w.FrameClick("page.htm?x=http://example.com"));
  EXPECT_FALSE(w.FrameClick("other.HTML"));
  ASSERT_EQ(w.Opened.size(), 3u);
  EXPECT_EQ(w.Opened[0], "HTTP://example.com/a");
  EXPECT_EQ(w.Opened[1], "mailto:someone@example.com");
  EXPECT_EQ(ResolveFileName(w.Opened[2]), ResolveFileName(w.Dir.Path() + "tool.exe"));
  // A launched type that is not there is claimed, not launched, and named in the status bar.
  EXPECT_TRUE(w.FrameClick("missing.zip"));
  EXPECT_EQ(w.Opened.size(), 3u);
  EXPECT_NE(w.F->StatusBar1->SimpleText().find("missing.zip"), std::string::npos);
  // The sidebar lets only web and mail addresses go.
  EXPECT_FALSE(w.SideClick("tool.exe"));
  EXPECT_FALSE(w.SideClick("x.htm?mailto:a@b"));
  EXPECT_TRUE(w.SideClick("https://example.com/"));
  EXPECT_EQ(w.Opened.size(), 4u);
  // A launch that fails says so in the status bar.
  w.Refusal = "Can't open http://example.com/: no opener";
  EXPECT_TRUE(w.FrameClick("http://example.com/"));
  EXPECT_EQ(w.F->StatusBar1->SimpleText(), w.Refusal);
}

TEST(MainWindow, DateInclude) {
  Window w;
  w.Make("dateformat=yyyy '<&>'\n");
  const char* buffer = nullptr;
  int size = -1;
  w.F->viewerInclude(w.F->viewer.get(), "date", std::make_unique<TStringList>(), buffer, size);
  ASSERT_GT(size, 0);
  std::string text(buffer, static_cast<size_t>(size));
  EXPECT_EQ(text.substr(4), " &lt;&amp;>");
  EXPECT_EQ(text.substr(0, 4), std::to_string(Now().Year));
  w.F->viewerInclude(w.F->viewer.get(), "Time", nullptr, buffer, size);
  EXPECT_EQ(size, 0);
}

TEST(MainWindow, NavigationTreeOfTheSidebar) {
  Window w;
  w.Dir.Write("links.txt", "Start=index.html\n Other=other.HTML#end\n Tool=tool.exe\n   Jump=x.html\nLost=y.html\n");
  w.Dir.Write("side.html", "<p>side<panel type=\"navigator\" src=\"links.txt\" width=150 height=200>"
                           "<panel type=\"Navigator\" src=\"links.txt\" width=20 height=20>");
  w.Make("showsidebar=yes\nsidepage={app}side.html\n");
  // Only TYPE "navigator", written so, gets a tree; a level jump ends it, keeping what was read.
  ASSERT_EQ(w.F->NavTreeCount(), 1);
  TNavTree* tree = w.F->NavTree(0);
  ASSERT_EQ(tree->Items().Count(), 3);
  EXPECT_NE(w.F->StatusBar1->SimpleText().find("Jump"), std::string::npos);
  EXPECT_EQ(tree->Width(), 150);
  // Node pictures: 8 without children, 0 expanded, 7 collapsed.
  TTreeNode* start = tree->Items().Item(0);
  w.F->NavTreeGetImageIndex(tree, start);
  EXPECT_EQ(start->ImageIndex, start->Expanded() ? 0 : 7);
  w.F->NavTreeGetImageIndex(tree, tree->Items().Item(1));
  EXPECT_EQ(tree->Items().Item(1)->ImageIndex, 8);
  // A click opens the node's file in the viewer; a launched type goes to the opener.
  tree->SetSelected(tree->Items().Item(1));
  w.F->NavTreeClick(tree);
  EXPECT_EQ(ExtractFileName(w.F->viewer->ActiveViewer()->DocumentFile()), "other.HTML");
  tree->SetSelected(tree->Items().Item(2));
  w.F->NavTreeClick(tree);
  ASSERT_EQ(w.Opened.size(), 1u);
  EXPECT_EQ(ExtractFileName(w.Opened[0]), "tool.exe");
  // Reloading the side page makes a new tree and frees the old one.
  w.F->sideviewer->OpenFile(w.Dir.Path() + "side.html");
  EXPECT_EQ(w.F->NavTreeCount(), 1);
  w.F->sideviewer->OpenFile(w.Dir.Path() + "index.html");
  EXPECT_EQ(w.F->NavTreeCount(), 0);
}

namespace {
// The preview command on a document with no page: no preview window, a word in the status bar.
TEST(MainWindow, PreviewOfAnEmptyDocumentSaysThereIsNothingToPrint) {
  Window w;
  w.Make("");
  w.F->viewer->ActiveViewer()->ClearView();
  w.F->btnprintClick(nullptr);
  EXPECT_EQ(w.F->StatusBar1->SimpleText(), NothingToPrint);
}
}  // namespace
