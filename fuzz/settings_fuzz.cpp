// Fuzz target of the settings file: arbitrary bytes as "settings.txt", read key by key, with the
// date pattern it gives formatted and the launched types it gives looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Settings.h"
#include "app/VandrelRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TStringList lines;
  lines.SetText(text);
  TSettingsFile file(lines);
  TVandrelSettings s = ReadSettings(file, "/opt/vandrel/");
  (void)IncludeAnswer("Date", s.DateFormat, TDateTimeFields{1999, 12, 31, 23, 59, 58});
  (void)FrameViewerLinkLeaves(s.StartPage, s.RunExtensions);
  (void)FrameViewerLinkLeaves(text, s.RunExtensions);
  (void)SidebarLinkLeaves(text);
  // The whole input as one value of every reader.
  TStringList one;
  one.Add("k=" + text);
  TSettingsFile single(one);
  (void)single.ReadColor("k", 0);
  (void)single.ReadInteger("k", 0);
  (void)single.ReadFloat("k", 0);
  return 0;
}
