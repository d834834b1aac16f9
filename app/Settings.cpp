// Reading "settings.txt": key look-up as name=value lines, the value conversions, and the table of
// keys with their defaults in the order they are applied.
#include "app/Settings.h"

#include <cctype>

#include "platform/SysUtils.h"

// A failed read leaves FLines empty, so each later look-up gives its default and the program can
// start without a settings file.
TSettingsFile TSettingsFile::Load(const std::string& fileName) {
  TSettingsFile file;
  std::string bytes;
  if (ReadFileBytes(fileName, bytes)) file.FLines.SetText(bytes);
  return file;
}

// The default stands in for an absent key only: a line "startpage=" gives an empty string.
std::string TSettingsFile::ReadString(const std::string& key, const std::string& def) const {
  return Present(key) ? FLines.Values(key) : def;
}

// Text that does not convert counts like an absent key: "12pt" gives def, not 12.
int TSettingsFile::ReadInteger(const std::string& key, int def) const {
  if (!Present(key)) return def;
  int value = 0;
  return TryStrToInt(FLines.Values(key), value) ? value : def;
}

double TSettingsFile::ReadFloat(const std::string& key, double def) const {
  if (!Present(key)) return def;
  double value = 0;
  return TryStrToFloat(FLines.Values(key), value) ? value : def;
}

// Both spellings are turned into text for TryStringToColor. "#FF8000" has red FF, green 80 and
// blue 00, and becomes "$0080FF"; "navy" becomes "clnavy".
TColor TSettingsFile::ReadColor(const std::string& key, TColor def) const {
  if (!Present(key)) return def;
  std::string v = FLines.Values(key);
  std::string text;
  if (!v.empty() && v[0] == '#') {
    // The length is checked first, so that the loop and the three substr calls stay inside the
    // text.
    if (v.size() != 7) return def;
    for (size_t i = 1; i < 7; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(v[i]))) return def;
    // #rrggbb is $bbggrr in the blue-green-red order of colours.
    text = "$" + v.substr(5, 2) + v.substr(3, 2) + v.substr(1, 2);
  } else {
    // The prefix is added to whatever was written, so "255" becomes "cl255" and is not read as a
    // number.
    text = "cl" + v;
  }
  TColor color = def;
  return TryStringToColor(text, color) ? color : def;
}

// The comparison minds case, and a present key overrides a true default: "Yes" or "true" reads as
// false.
bool TSettingsFile::ReadBool(const std::string& key, bool def) const {
  return Present(key) ? FLines.Values(key) == "yes" : def;
}

// The search goes on behind each token in s, never in the text put in, so an appDir that itself
// contains "{app}" is not expanded again and the loop ends. "{app}index.html" with "/data/" gives
// "/data/index.html".
std::string ReplaceAppDir(const std::string& s, const std::string& appDir) {
  static const std::string token = "{app}";
  std::string out;
  size_t i = 0;
  for (size_t p; (p = s.find(token, i)) != std::string::npos; i = p + token.size()) out += s.substr(i, p - i) + appDir;
  return out + s.substr(i);
}

namespace {
// A margin out of range is replaced, not clamped: 60 gives 2.0, while 0 and 50 themselves are
// accepted.
double ReadMargin(const TSettingsFile& f, const std::string& key) {
  double m = f.ReadFloat(key, 2.0);
  return m < MinPrintMargin || m > MaxPrintMargin ? 2.0 : m;
}
}  // namespace

// The defaults given here repeat the initialisers of TVandrelSettings, so a changed default has to
// be changed in both places.
TVandrelSettings ReadSettings(const TSettingsFile& f, const std::string& appDir) {
  TVandrelSettings s;
  s.DateFormat = f.ReadString("dateformat", "dd-mm-yyyy");
  s.NavFontName = f.ReadString("navfontname", "arial");
  s.NavFontSize = f.ReadInteger("navfontsize", 8);
  s.NavFontColor = f.ReadColor("navfontcolor", 0);
  if (f.ReadBool("navfontbold", false)) s.NavFontStyle |= fsBold;
  if (f.ReadBool("navfontitalic", false)) s.NavFontStyle |= fsItalic;
  if (f.ReadBool("navfontunderline", false)) s.NavFontStyle |= fsUnderline;
  s.NavAutoExpand = f.ReadBool("navautoexpand", true);
  s.NavButtons = f.ReadBool("navbuttons", false);
  s.NavLines = f.ReadBool("navlines", false);
  s.NavColor = f.ReadColor("navcolor", 0xFFFFFF);
  s.DefFontName = f.ReadString("deffontname", "arial");
  s.DefFontSize = f.ReadInteger("deffontsize", 12);
  // These two colours are read as numbers, so "$0000FF" is accepted while "red" or "#ff0000" gives
  // the default.
  s.DefFontColor = f.ReadInteger("deffontcolor", 0);
  s.DefBackground = f.ReadInteger("defbackground", 0xFFFFFF);
  s.DefPreFontName = f.ReadString("defprefontname", "Courier New");
  s.DefHotSpotColor = f.ReadColor("defhotspotcolor", 0xFF0000);
  s.DefVisitedLinkColor = f.ReadColor("defvisitedlinkcolor", 0x800080);
  s.DefOverLinkColor = f.ReadColor("defoverlinkcolor", 0x0000FF);
  s.Border = f.ReadBool("border", true);
  s.OverLinksActive = f.ReadBool("overlinksactive", true);
  s.NoLinkUnderline = f.ReadBool("nolinkunderline", true);
  s.PrintTableBackground = f.ReadBool("printtablebackground", true);
  s.MarginHeight = f.ReadInteger("marginheight", 5);
  s.MarginWidth = f.ReadInteger("marginwidth", 10);
  s.PrintMarginBottom = ReadMargin(f, "printmarginbottom");
  s.PrintMarginLeft = ReadMargin(f, "printmarginleft");
  s.PrintMarginRight = ReadMargin(f, "printmarginright");
  s.PrintMarginTop = ReadMargin(f, "printmargintop");
  s.StartPage = ReplaceAppDir(f.ReadString("startpage", "{app}index.html"), appDir);
  // Entries need their dot, because IsLaunchedType compares them with an extension that includes
  // it: ".exe,.bat" launches both types.
  s.RunExtensions.SetCommaText(f.ReadString("runextensions", ".exe"));
  s.FormSubmit = f.ReadBool("formsubmit", false);
  s.ShowMenu = f.ReadBool("showmenu", true);
  s.ShowToolbar = f.ReadBool("showtoolbar", true);
  s.ShowStatusBar = f.ReadBool("showstatusbar", true);
  s.ShowSidebar = f.ReadBool("showsidebar", false);
  s.SidebarWidth = f.ReadInteger("sidebarwidth", 185);
  s.SidePage = ReplaceAppDir(f.ReadString("sidepage", "{app}info.html"), appDir);
  s.Maximized = f.ReadBool("maximized", true);
  return s;
}
