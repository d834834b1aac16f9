// The settings file "settings.txt": the five readers over its name=value lines and the program's
// 39 settings with their defaults, read in their fixed order.
#pragma once

#include <string>

#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

// The lines of a settings file and the readers that look keys up in them. A key is present when a
// line has exactly the key's text before its first "=", ignoring case (blanks count); the first such
// line counts and its value is everything after that "=". Absent keys and values that do not convert
// give the default.
class TSettingsFile {
 public:
  TSettingsFile() = default;
  explicit TSettingsFile(const TStringList& lines) : FLines(lines) {}
  // Reads the file; a missing or unreadable file has no keys.
  static TSettingsFile Load(const std::string& fileName);

  bool Present(const std::string& key) const { return FLines.IndexOfName(key) >= 0; }
  std::string ReadString(const std::string& key, const std::string& def) const;
  // Decimal, or "$" and hexadecimal.
  int ReadInteger(const std::string& key, int def) const;
  // "." is the decimal separator.
  double ReadFloat(const std::string& key, double def) const;
  // "#rrggbb" (exactly six hexadecimal digits) in blue-green-red order, or a colour name without
  // its "cl" prefix ("red", "navy", "btnface"); a plain number is no colour.
  TColor ReadColor(const std::string& key, TColor def) const;
  // True exactly when the value is "yes".
  bool ReadBool(const std::string& key, bool def) const;

 private:
  TStringList FLines;
};

// Print margins below 0 or above 50 cm would leave no page body: they are read as the default.
constexpr double MinPrintMargin = 0.0;
constexpr double MaxPrintMargin = 50.0;

// Every setting of the program with its default.
struct TVandrelSettings {
  std::string DateFormat = "dd-mm-yyyy";
  std::string NavFontName = "arial";
  int NavFontSize = 8;
  TColor NavFontColor = 0;
  TFontStyles NavFontStyle = 0;
  bool NavAutoExpand = true;
  bool NavButtons = false;
  bool NavLines = false;
  TColor NavColor = 0xFFFFFF;
  std::string DefFontName = "arial";
  int DefFontSize = 12;
  TColor DefFontColor = 0;
  TColor DefBackground = 0xFFFFFF;
  std::string DefPreFontName = "Courier New";
  TColor DefHotSpotColor = 0xFF0000;
  TColor DefVisitedLinkColor = 0x800080;
  TColor DefOverLinkColor = 0x0000FF;
  bool Border = true;
  bool OverLinksActive = true;
  bool NoLinkUnderline = true;
  bool PrintTableBackground = true;
  int MarginHeight = 5;
  int MarginWidth = 10;
  double PrintMarginBottom = 2.0;
  double PrintMarginLeft = 2.0;
  double PrintMarginRight = 2.0;
  double PrintMarginTop = 2.0;
  std::string StartPage;  // "{app}index.html" with the folder put in
  TStringList RunExtensions;
  bool FormSubmit = false;
  bool ShowMenu = true;
  bool ShowToolbar = true;
  bool ShowStatusBar = true;
  bool ShowSidebar = false;
  int SidebarWidth = 185;
  std::string SidePage;  // "{app}info.html" with the folder put in
  bool Maximized = true;
};

// Every "{app}" in s (compared with case) replaced by appDir.
std::string ReplaceAppDir(const std::string& s, const std::string& appDir);

// Reads the 39 keys in their order; "{app}" in the start and side pages becomes appDir.
TVandrelSettings ReadSettings(const TSettingsFile& file, const std::string& appDir);
