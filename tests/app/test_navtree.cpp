// The navigation tree: links files with good and bad levels, the link of each node, and what a
// click on a node does with its link.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/NavTree.h"
#include "platform/Controls.h"
#include "platform/SysUtils.h"

using apptest::ScratchFolder;

namespace {
// The tree as "level:text" per node in display order.
std::string Shape(TNavTree& tree) {
  std::string s;
  for (int i = 0; i < tree.Items().Count(); ++i) {
    TTreeNode* n = tree.Items().Item(i);
    EXPECT_EQ(n->AbsoluteIndex(), i);
    s += std::to_string(n->Level()) + ":" + n->Text() + "|";
  }
  return s;
}
}  // namespace

TEST(NavTree, LevelsCaptionsAndLinks) {
  ScratchFolder dir;
  std::string file = dir.Write("links.txt",
                               "Intro=intro.htm\r\n Part 1=part1.htm\r\n Part 2=part2.htm#s2\r\n"
                               "  deep.htm\r\n\tTab=a=b\r\nWeb=http://example.com/\r\n\r\n");
  TPanel panel(nullptr);
  TNavTree tree(&panel);
  tree.LoadLinksFile(file);
  EXPECT_EQ(Shape(tree), "0:Intro|1:Part 1|1:Part 2|2:deep.htm|1:Tab|0:Web|0:|");
  EXPECT_EQ(tree.GetLink(0), "intro.htm");
  EXPECT_EQ(tree.GetLink(2), "part2.htm#s2");
  EXPECT_EQ(tree.GetLink(3), "deep.htm");  // a bare link is its own caption and link
  EXPECT_EQ(tree.GetLink(4), "a=b");       // after the first "="
  EXPECT_EQ(tree.GetLink(5), "http://example.com/");
  EXPECT_EQ(tree.GetLink(6), "");
  EXPECT_EQ(tree.GetLink(7), "");
  EXPECT_EQ(tree.GetLink(-1), "");
  EXPECT_EQ(tree.LinksFolder(), dir.Path());
}

TEST(NavTree, ShallowerLinesAndAFirstIndentedLine) {
  ScratchFolder dir;
  TPanel panel(nullptr);
  TNavTree tree(&panel);
  tree.LoadLinksFile(dir.Write("a.txt", "  first\n   child\n    grandchild\n  second\nroot\n"));
  EXPECT_EQ(Shape(tree), "0:first|1:child|2:grandchild|0:second|0:root|");
}

TEST(NavTree, ALevelJumpEndsTheLoadKeepingTheNodesRead) {
  ScratchFolder dir;
  TPanel panel(nullptr);
  TNavTree tree(&panel);
  try {
    tree.LoadLinksFile(dir.Write("bad.txt", "One=1.htm\n Two=2.htm\n   Four=4.htm\nFive=5.htm\n"));
    FAIL() << "no level error";
  } catch (const ETreeViewError& e) {
    EXPECT_NE(e.Message().find("3"), std::string::npos);
    EXPECT_NE(e.Message().find("Four"), std::string::npos);
  }
  EXPECT_EQ(Shape(tree), "0:One|1:Two|");
  EXPECT_EQ(tree.GetLink(1), "2.htm");
  EXPECT_EQ(tree.Links().Count(), 4);
}

TEST(NavTree, MissingAndEmptyFiles) {
  ScratchFolder dir;
  TPanel panel(nullptr);
  TNavTree tree(&panel);
  tree.LoadLinksFile(dir.Path() + "none.txt");
  EXPECT_EQ(tree.Items().Count(), 0);
  tree.LoadLinksFile(dir.Write("empty.txt", ""));
  EXPECT_EQ(tree.Items().Count(), 0);
  tree.LoadLinksFile(dir.Path());  // a folder is no links file
  EXPECT_EQ(tree.Items().Count(), 0);
}

TEST(NavTree, WhatAClickDoes) {
  ScratchFolder dir;
  dir.Write("part2.htm", "<p>two");
  dir.Write("setup.exe", "");
  TStringList run;
  run.SetCommaText(".exe");
  const std::string app = dir.Path();
  const std::string links = dir.Path();
  struct Case {
    std::string Link;
    TNavAction::TKind Kind;
    std::string File;
    std::string Anchor;
  };
  const Case cases[] = {
      {"part2.htm#s2", TNavAction::Open, links + "part2.htm", "s2"},
      {"{app}part2.htm", TNavAction::Open, app + "part2.htm", ""},
      {"{app}{app}part2.htm", TNavAction::None, "", ""},  // only the first "{app}"
      {"#top", TNavAction::None, "", "top"},               // an anchor in the document shown
      {"missing.htm#x", TNavAction::None, "", "x"},        // its anchor still moves the viewer
      {"SETUP.EXE", TNavAction::Launch, links + "SETUP.EXE", ""},
      {"setup.exe#x", TNavAction::Launch, links + "setup.exe", ""},  // no anchor for a launch
      {"other.exe", TNavAction::None, "", ""},             // a launched type must exist
      {"http://example.com/", TNavAction::None, "", ""},   // no shell address from the tree
      {"", TNavAction::None, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Link);
    TNavAction a = ResolveNavLink(c.Link, app, links, run);
    EXPECT_EQ(a.Kind, c.Kind);
    if (c.Kind != TNavAction::None) {
      EXPECT_EQ(ResolveFileName(a.File), ResolveFileName(c.File));
    }
    EXPECT_EQ(a.Anchor, c.Anchor);
  }
  // A relative link lies in the links file's folder, not in the current folder.
  ScratchFolder other;
  EXPECT_EQ(ResolveNavLink("part2.htm", app, other.Path(), run).Kind, TNavAction::None);
}
