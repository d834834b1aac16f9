// The settings file: key look-up, the five readers with absent, malformed and valid values, and the
// defaults of the 39 keys.
#include <gtest/gtest.h>

#include "app/Settings.h"
#include "platform/SysUtils.h"

namespace {
// Builds the settings from text in memory, so a test lists just the keys it needs. A last line
// without a line break still counts, which the single "k=..." cases rely on.
TSettingsFile FileOf(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  return TSettingsFile(lines);
}
}  // namespace

TEST(Settings, KeyLookUp) {
  // The two spellings of one key carry different sizes, so 14 shows that the earlier line wins.
  TSettingsFile f = FileOf("DefFontSize=14\ndeffontsize=20\n navlines=yes\nnavbuttons =yes\nnoequals\ndateformat= d m \n");
  EXPECT_EQ(f.ReadInteger("deffontsize", 12), 14);  // keys ignore case; the first line counts
  EXPECT_FALSE(f.Present("navlines"));              // a blank before the key: no match
  EXPECT_FALSE(f.Present("navbuttons"));            // a blank before "="
  EXPECT_FALSE(f.Present("noequals"));
  EXPECT_EQ(f.ReadString("dateformat", "x"), " d m ");  // the value as written
  EXPECT_EQ(f.ReadString("absent", "def"), "def");
}

TEST(Settings, Readers) {
  struct Case {
    const char* Value;
    int Integer;
    double Float;
    TColor Color;
    bool Bool;
  };
  // Defaults: integer 7, float 2.0, colour 0x123456, bool true.
  const Case cases[] = {
      {"yes", 7, 2.0, 0x123456, true},
      {"Yes", 7, 2.0, 0x123456, false},
      {"yes ", 7, 2.0, 0x123456, false},
      {"1", 1, 1.0, 0x123456, false},  // a plain number is no colour
      {"", 7, 2.0, 0x123456, false},
      {"$0000FF", 255, 2.0, 0x123456, false},
      {"-3", -3, -3.0, 0x123456, false},
      {"1.5", 7, 1.5, 0x123456, false},
      {"1,5", 7, 2.0, 0x123456, false},  // "." is the decimal separator
      {"99999999999", 7, 99999999999.0, 0x123456, false},
      {"#ff0000", 7, 2.0, 0x0000FF, false},  // blue-green-red order
      {"#00FF80", 7, 2.0, 0x80FF00, false},
      {"#f", 7, 2.0, 0x123456, false},       // too short: the default, never a read past the end
      {"#ff00000", 7, 2.0, 0x123456, false},  // too long
      {"#gg0000", 7, 2.0, 0x123456, false},
      {"#", 7, 2.0, 0x123456, false},
      {"red", 7, 2.0, clRed, false},
      {"NAVY", 7, 2.0, clNavy, false},
      {"btnface", 7, 2.0, clBtnFace, false},
      {"clred", 7, 2.0, 0x123456, false},  // "cl" is put in front: clclred is no colour
      {"255", 255, 255.0, 0x123456, false},
  };
  // Every value goes through all four typed readers, whatever it was meant for. The defaults match
  // no converted value in the table, so a fallback can be told from a real result. "#00FF80" has
  // red 00, green FF and blue 80, and the colour holds blue highest, giving 0x80FF00.
  // "99999999999" is too large for an int and falls back to 7, while the float reader takes it.
  for (const Case& c : cases) {
    TSettingsFile f = FileOf(std::string("k=") + c.Value);
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(f.ReadInteger("k", 7), c.Integer);
    EXPECT_DOUBLE_EQ(f.ReadFloat("k", 2.0), c.Float);
    EXPECT_EQ(f.ReadColor("k", 0x123456), c.Color);
    EXPECT_EQ(f.ReadBool("k", true), c.Bool);
  }
  TSettingsFile empty;
  EXPECT_EQ(empty.ReadInteger("k", 7), 7);
  // An absent key gives the default, here true, whereas a key that is present with anything but
  // the exact "yes" reads as false, even when its value is empty.
  EXPECT_TRUE(empty.ReadBool("k", true));
  EXPECT_EQ(empty.ReadColor("k", 5), 5);
}

TEST(Settings, DefaultsOfAMissingFile) {
  // Loading a file that does not exist raises no error and acts like an empty one. The second
  // argument is the application folder, which the default pages are placed in.
  TVandrelSettings s = ReadSettings(TSettingsFile::Load("/nonexistent/settings.txt"), "/opt/v/");
  EXPECT_EQ(s.DateFormat, "dd-mm-yyyy");
  EXPECT_EQ(s.NavFontName, "arial");
  EXPECT_EQ(s.NavFontSize, 8);
  EXPECT_EQ(s.NavFontColor, 0);
  EXPECT_EQ(s.NavFontStyle, 0);
  EXPECT_TRUE(s.NavAutoExpand);
  EXPECT_FALSE(s.NavButtons);
  EXPECT_FALSE(s.NavLines);
  EXPECT_EQ(s.NavColor, 0xFFFFFF);
  EXPECT_EQ(s.DefFontName, "arial");
  EXPECT_EQ(s.DefFontSize, 12);
  EXPECT_EQ(s.DefFontColor, 0);
  EXPECT_EQ(s.DefBackground, 0xFFFFFF);
  EXPECT_EQ(s.DefPreFontName, "Courier New");
  // Colours are in blue-green-red order, so this is blue, and the 0x0000FF of the hover colour is
  // red.
  EXPECT_EQ(s.DefHotSpotColor, 0xFF0000);
  EXPECT_EQ(s.DefVisitedLinkColor, 0x800080);
  EXPECT_EQ(s.DefOverLinkColor, 0x0000FF);
  EXPECT_TRUE(s.Border && s.OverLinksActive && s.NoLinkUnderline && s.PrintTableBackground);
  EXPECT_EQ(s.MarginHeight, 5);
  EXPECT_EQ(s.MarginWidth, 10);
  EXPECT_EQ(s.PrintMarginLeft, 2.0);
  EXPECT_EQ(s.PrintMarginRight, 2.0);
  EXPECT_EQ(s.PrintMarginTop, 2.0);
  EXPECT_EQ(s.PrintMarginBottom, 2.0);
  EXPECT_EQ(s.StartPage, "/opt/v/index.html");
  // Stops the test here if the list is empty, since the next line reads its first entry.
  ASSERT_EQ(s.RunExtensions.Count(), 1);
  EXPECT_EQ(s.RunExtensions.Strings(0), ".exe");
  EXPECT_FALSE(s.FormSubmit);
  EXPECT_TRUE(s.ShowMenu && s.ShowToolbar && s.ShowStatusBar);
  EXPECT_FALSE(s.ShowSidebar);
  EXPECT_EQ(s.SidebarWidth, 185);
  EXPECT_EQ(s.SidePage, "/opt/v/info.html");
  EXPECT_TRUE(s.Maximized);
}

TEST(Settings, ValuesOfAFile) {
  TVandrelSettings s = ReadSettings(FileOf("deffontcolor=#ff0000\ndefbackground=$0000FF\nnavcolor=#ff0000\n"
                                           "navfontbold=yes\nnavfontunderline=yes\nborder=No\nnolinkunderline=\n"
                                           "startpage={app}docs\\{app}.htm\nsidepage=side.html\n"
                                           "runextensions=.EXE, .zip,\".a b\"\nsidebarwidth=-40\n"
                                           "deffontsize=2\nmaximized=no\nshowsidebar=yes\n"),
                                    "/a/");
  // The same "#ff0000" is used for two keys: here it falls back to 0, while navcolor, read as a
  // colour, gives 0x0000FF.
  EXPECT_EQ(s.DefFontColor, 0);  // an integer key: "#..." does not convert
  // The "$" form is a hexadecimal integer, which the colour reader would turn down in favour of
  // the default.
  EXPECT_EQ(s.DefBackground, 0x0000FF);
  EXPECT_EQ(s.NavColor, 0x0000FF);
  // The style keys are separate in the file and combine as bits in one field.
  EXPECT_EQ(s.NavFontStyle, fsBold | fsUnderline);
  // "No" is false for the same reason as any other word: only the exact "yes" is true.
  EXPECT_FALSE(s.Border);
  EXPECT_FALSE(s.NoLinkUnderline);
  // The folder's own closing slash is part of each replacement, so "{app}.htm" becomes "/a/.htm";
  // the backslash is left as written.
  EXPECT_EQ(s.StartPage, "/a/docs\\/a/.htm");  // every "{app}"
  EXPECT_EQ(s.SidePage, "side.html");
  // The blank after a comma is dropped, while the quotes hold ".a b" together as one entry and
  // return when the list is written out.
  EXPECT_EQ(s.RunExtensions.CommaText(), ".EXE,.zip,\".a b\"");
  EXPECT_GE(s.RunExtensions.IndexOf(".exe"), 0);  // the look-up ignores case
  EXPECT_EQ(s.SidebarWidth, -40);  // no range here: the platform takes it as it is
  EXPECT_EQ(s.DefFontSize, 2);     // the viewer's setter applies its limits
  EXPECT_FALSE(s.Maximized);
  EXPECT_TRUE(s.ShowSidebar);
  // A key with an empty value gives an empty list, not the ".exe" of an absent key.
  EXPECT_EQ(ReadSettings(FileOf("runextensions="), "/").RunExtensions.Count(), 0);
}

TEST(Settings, PrintMarginsThatLeaveNoPageAreTheDefault) {
  struct Case {
    const char* Value;
    double Margin;
  };
  // Both ends of the range 0 to 50 are accepted, and the values just outside, -0.1 and 50.01, give
  // the default 2.0. They do not move to the nearest limit. "abc" gets the same default because it
  // is no number.
  const Case cases[] = {{"0", 0.0}, {"1.5", 1.5}, {"50", 50.0}, {"-0.1", 2.0}, {"50.01", 2.0}, {"1e300", 2.0}, {"abc", 2.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Value);
    std::string v = c.Value;
    // One value goes into all four keys, so each margin is shown to have the same limits.
    TVandrelSettings s = ReadSettings(FileOf("printmarginleft=" + v + "\nprintmarginright=" + v +
                                             "\nprintmargintop=" + v + "\nprintmarginbottom=" + v),
                                      "/");
    EXPECT_EQ(s.PrintMarginLeft, c.Margin);
    EXPECT_EQ(s.PrintMarginRight, c.Margin);
    EXPECT_EQ(s.PrintMarginTop, c.Margin);
    EXPECT_EQ(s.PrintMarginBottom, c.Margin);
  }
}
