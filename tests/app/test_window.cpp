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
    Dir.Write("index.html", "<title>Start</title><p>start");
    Dir.Write("side.html", "<p>side");
    Dir.Write("other.HTML", "<p>other");
    Dir.Write("tool.exe", "");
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
  EXPECT_EQ(w.F->viewer->DocumentFile(), ResolveFileName(w.Dir.Path() + "index.html"));
  EXPECT_EQ(w.F->sideviewer->DocumentFile(), ResolveFileName(w.Dir.Path() + "side.html"));
  EXPECT_TRUE(w.F->sidebar->Visible());
  EXPECT_EQ(w.F->sidebar->Width(), 150);
  EXPECT_FALSE(w.F->ToolBar1->Visible());
  EXPECT_TRUE(w.F->StatusBar1->Visible());
  EXPECT_FALSE(w.F->File1->Visible());
  EXPECT_FALSE(w.F->Help1->Visible());
  EXPECT_NE(w.F->WindowState(), wsMaximized);
}

TEST(MainWindow, WithoutSettingsTheSidePageIsNotOpened) {
  Window w;
  w.Make("");
  EXPECT_EQ(w.F->viewer->DocumentFile(), ResolveFileName(w.Dir.Path() + "index.html"));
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
    EXPECT_EQ(ExtractFileName(w.F->viewer->DocumentFile()), c.Shown);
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
