// Font runs and font lists: cached metrics, the look-ups by position, link looks, whole-link hover
// and the copies made for printing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/FontRuns.h"
#include "platform/Graphics.h"

namespace {

std::unique_ptr<TMyFont> Font(const std::string& name, int points, TColor color = clBlack) {
  auto font = std::make_unique<TMyFont>();
  font->SetName(name);
  font->SetSize(points);
  font->SetColor(color);
  return font;
}

ThtFontInfo Info(int points, TColor color, TFontStyles style = 0) {
  ThtFontInfo info;
  info.Name = "Arial";
  info.Size = points;
  info.Style = style;
  info.Color = color;
  info.TextBackground = clNone;
  return info;
}

// Link number n to "pageN.htm", with a target when one is given.
TUrlTarget Link(int linkNumber, const std::string& target = "") {
  TUrlTarget link;
  link.Url = "page" + std::to_string(linkNumber) + ".htm";
  link.Target = target;
  link.ID = linkNumber;
  return link;
}

// A link run with four distinct looks: link red, visited green, hover blue, visited+hover yellow.
std::unique_ptr<TFontObj> LinkRun(int linkNumber, int pos = 0) {
  auto run = std::make_unique<TFontObj>(nullptr, Font("Arial", 12), pos);
  run->EnsureLinkFonts();
  (*run->LinkStateFonts())[0] = Info(12, clRed);
  (*run->LinkStateFonts())[1] = Info(12, clGreen);
  (*run->LinkStateFonts())[2] = Info(14, clBlue, fsUnderline);
  (*run->LinkStateFonts())[3] = Info(14, clYellow, fsUnderline);
  run->ApplyFontInfo((*run->LinkStateFonts())[0]);
  run->SetLink(Link(linkNumber));
  return run;
}

}  // namespace

TEST(FontObj, MetricsComeFromTheScreenContext) {
  TFontObj run(nullptr, Font("Times New Roman", 18), 0);
  HDC dc = GetScreenDC();
  HFONT previous = SelectObject(dc, run.RunFont->Handle());
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, tm));
  SelectObject(dc, previous);
  EXPECT_EQ(run.tmHeight(), tm.tmHeight);
  EXPECT_EQ(run.FontHeight(), tm.tmHeight + tm.tmExternalLeading);
  EXPECT_EQ(run.tmMaxCharWidth(), tm.tmMaxCharWidth);
  EXPECT_EQ(run.Descent(), tm.tmDescent);
  EXPECT_EQ(run.Overhang(), tm.tmOverhang);
  int descent = -1;
  EXPECT_EQ(run.GetHeight(descent), run.FontHeight());
  EXPECT_EQ(descent, run.Descent());

  // Every change of the font measures again.
  int small = run.FontHeight();
  run.ReplaceFont(Font("Times New Roman", 36));
  EXPECT_GT(run.FontHeight(), small);
  run.ApplyFontInfo(Info(8, clBlack));
  EXPECT_LT(run.FontHeight(), small);
}

TEST(FontObj, ApplyFontInfoKeepsTheCharset) {
  auto font = Font("Arial", 12);
  font->SetCharset(RUSSIAN_CHARSET);
  TFontObj run(nullptr, std::move(font), 0);
  ThtFontInfo info = Info(20, clNavy, fsBold);
  info.Charset = GREEK_CHARSET;
  info.TextBackground = clYellow;
  run.ApplyFontInfo(info);
  EXPECT_EQ(run.RunFont->Charset(), RUSSIAN_CHARSET);
  EXPECT_EQ(run.RunFont->Size(), 20);
  EXPECT_EQ(run.RunFont->Style(), fsBold);
  EXPECT_EQ(run.RunFont->Color(), clNavy);
  EXPECT_EQ(run.RunFont->TextBackground, clYellow);
}

TEST(FontObj, NewLinkFontsStartAsTheRunsFont) {
  TFontObj run(nullptr, Font("Courier New", 10, clPurple), 0);
  run.EnsureLinkFonts();
  run.SetHover(true);  // no look was given for hover: the run keeps its font
  EXPECT_EQ(run.RunFont->Name(), "Courier New");
  EXPECT_EQ(run.RunFont->Size(), 10);
  EXPECT_EQ(run.RunFont->Color(), clPurple);
}

TEST(FontObj, LinkLooksFollowVisitedAndHover) {
  auto run = LinkRun(20);
  struct Step {
    bool visited, hover;
    TColor color;
  } steps[] = {
      {true, false, clGreen}, {true, true, clYellow}, {false, true, clBlue}, {false, false, clRed}, {true, false, clGreen},
  };
  for (const Step& s : steps) {
    run->SetVisited(s.visited);
    run->SetHover(s.hover);
    EXPECT_EQ(run->RunFont->Color(), s.color) << s.visited << s.hover;
  }
  // Visited and not hovered, then hovered: SetVisited(false) on a hovered run shows the hover look.
  run->SetHover(true);
  run->SetVisited(false);
  EXPECT_EQ(run->RunFont->Color(), clBlue);
  EXPECT_EQ(run->RunFont->Style(), fsUnderline);
}

TEST(FontObj, SettingAFlagToItsValueAppliesNothing) {
  auto run = LinkRun(20);
  run->SetVisited(true);
  EXPECT_EQ(run->RunFont->Color(), clGreen);
  (*run->LinkStateFonts())[1].Color = clMaroon;  // would show if the look were applied again
  run->SetVisited(true);
  EXPECT_EQ(run->RunFont->Color(), clGreen);
}

TEST(FontObj, HoverCoversTheWholeLinkOnly) {
  std::vector<std::unique_ptr<TFontObj>> runs;
  runs.push_back(LinkRun(20));
  for (int i = 0; i < 3; ++i) runs.push_back(LinkRun(21));
  runs.push_back(LinkRun(22));
  TList<TFontObj> linkFonts;
  for (auto& run : runs) linkFonts.Add(run.get());

  runs[2]->SetLinkHover(&linkFonts, true);
  std::vector<bool> hovered;
  for (auto& run : runs) hovered.push_back(run->Hover);
  EXPECT_EQ(hovered, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_EQ(runs[1]->RunFont->Color(), clBlue);
  EXPECT_EQ(runs[0]->RunFont->Color(), clRed);

  runs[3]->SetLinkHover(&linkFonts, false);
  for (auto& run : runs) EXPECT_FALSE(run->Hover);

  // A run missing from the list changes alone.
  auto loose = LinkRun(21);
  loose->SetLinkHover(&linkFonts, true);
  EXPECT_TRUE(loose->Hover);
  EXPECT_FALSE(runs[1]->Hover);
}

TEST(FontObj, CloneShowsThePlainLinkLook) {
  auto run = LinkRun(33, 7);
  run->ScriptKind = 2;
  run->SetLink(Link(33, "main"));
  run->SetVisited(true);
  run->SetHover(true);
  TFontObj copy(nullptr, *run);
  EXPECT_EQ(copy.RunFont->Color(), clRed);
  EXPECT_EQ(copy.RunFont->Size(), 12);
  EXPECT_FALSE(copy.LinkStateFonts());
  EXPECT_FALSE(copy.Visited);
  EXPECT_FALSE(copy.Hover);
  EXPECT_EQ(copy.Pos, 7);
  EXPECT_EQ(copy.ScriptKind, 2);
  EXPECT_EQ(copy.LinkUrl(), "page33.htm");
  EXPECT_EQ(copy.UrlTarget().Target, "main");
  EXPECT_EQ(copy.UrlTarget().ID, 33);
  EXPECT_EQ(copy.FontHeight(), TFontObj(nullptr, Font("Arial", 12), 0).FontHeight());

  // A run without link looks is copied as it is, text background included.
  auto font = Font("Arial", 9, clTeal);
  font->TextBackground = clAqua;
  TFontObj plain(nullptr, std::move(font), 3);
  TFontObj plainCopy(nullptr, plain);
  EXPECT_EQ(plainCopy.RunFont->Color(), clTeal);
  EXPECT_EQ(plainCopy.RunFont->TextBackground, clAqua);
  EXPECT_EQ(plainCopy.LinkUrl(), "");
}

// The first run is kept in the list itself, more in an array: runs keep their values through
// the moves between the two, and dropping spare room moves them again.
TEST(FontList, RunsKeepTheirValuesWhenTheyMoveBetweenThePlaceAndTheArray) {
  TFontList list;
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.begin(), list.end());
  list.Emplace(nullptr, Font("Arial", 10), 0);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.First(), list.Last());
  for (int i = 1; i < 70; ++i) {
    list.Emplace(nullptr, Font("Arial", 10 + i % 5), 2 * i);
    ASSERT_EQ(list.Count(), i + 1);
    for (int k = 0; k <= i; ++k) ASSERT_EQ(list[k]->Pos, 2 * k) << i;
  }
  list.ShrinkToFit();
  int k = 0;
  for (const TFontObj* run : list) {
    EXPECT_EQ(run->Pos, 2 * k);
    EXPECT_EQ(run->RunFont->Size(), 10 + k % 5);
    ++k;
  }
  EXPECT_EQ(k, 70);
  TFontList copy(nullptr, list);
  EXPECT_EQ(copy.Count(), 70);
  EXPECT_EQ(copy.Last()->Pos, 138);
  TFontList one;
  one.Emplace(nullptr, Font("Arial", 9), 0);
  TFontList copyOfOne(nullptr, one);
  one.ShrinkToFit();
  EXPECT_EQ(one.First()->RunFont->Size(), 9);
  EXPECT_EQ(copyOfOne.Count(), 1);
  EXPECT_EQ(copyOfOne.First()->RunFont->Size(), 9);
}

TEST(FontList, RunInForceAndRunLength) {
  TFontList list;
  list.Emplace(nullptr, Font("Arial", 10), 0);
  list.Emplace(nullptr, Font("Arial", 12), 5);
  list.Emplace(nullptr, Font("Arial", 14), 9);
  const int length = 15;
  struct Case {
    int pos, index, runLength;
  } cases[] = {
      {0, 0, 5}, {4, 0, 1}, {5, 1, 4},  // at the exact start of a run: to the next run, not 0
      {8, 1, 1}, {9, 2, 6}, {14, 2, 1}, {15, 2, 0},
  };
  for (const Case& c : cases) {
    int index = -1;
    TFontObj* run = list.FontObjAt(c.pos, index);
    EXPECT_EQ(index, c.index) << c.pos;
    EXPECT_EQ(run, list[c.index]) << c.pos;
    int overhang = -1;
    EXPECT_EQ(list.FontAt(c.pos, overhang), list[c.index]->RunFont.get()) << c.pos;
    EXPECT_EQ(overhang, list[c.index]->Overhang());
    EXPECT_EQ(list.RunLength(c.pos, length), c.runLength) << c.pos;
  }

  EXPECT_EQ(list.FontObjAt(1000), list[2]);  // past the end: the last run

  TFontList copy(nullptr, list);
  ASSERT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy[2]->Pos, 9);
  EXPECT_EQ(copy[1]->RunFont->Size(), 12);

  TFontList empty;
  int index = 0;
  EXPECT_EQ(empty.FontObjAt(3, index), nullptr);
  EXPECT_EQ(index, -1);
}
