// The link-leaving rules, launch targets, the Date include and the saving of submitted forms. Only
// addresses that begin with a web or mail scheme leave as addresses, so that a file or program link
// with such text further on cannot slip past the launched-types list.
#include "app/VandrelRules.h"

std::string FindAppDir(const std::string& programFile) {
  std::string dir = ExtractFilePath(programFile);
  if (dir.empty()) return "./";
  // An installed program: <prefix>/bin/vandrel with its data in <prefix>/share/vandrel/.
  std::string parent = dir.substr(0, dir.size() - 1);
  if (ExtractFileName(parent) == "bin") {
    std::string shared = ExtractFilePath(parent) + "share/vandrel/";
    if (DirectoryExists(shared)) return shared;
  }
  return dir;
}

std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  if (name.find_first_of("\\/:", dot) != std::string::npos) return std::string();
  return name.substr(dot);
}

bool IsLaunchedType(const std::string& name, const TStringList& runExtensions) {
  std::string ext = AnsiLowerCase(ExtensionOf(name));
  return !ext.empty() && runExtensions.IndexOf(ext) >= 0;
}

bool IsShellAddress(const std::string& url) {
  std::string t = Trim(url);
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    std::string_view s(scheme);
    if (t.size() >= s.size() && AnsiSameText(std::string_view(t).substr(0, s.size()), s)) return true;
  }
  return false;
}

TLinkLeave FrameViewerLinkLeaves(const std::string& url, const TStringList& runExtensions) {
  if (IsLaunchedType(url, runExtensions)) return TLinkLeave::Launch;
  if (IsShellAddress(url)) return TLinkLeave::Address;
  return TLinkLeave::Stay;
}

TLinkLeave SidebarLinkLeaves(const std::string& url) {
  return IsShellAddress(url) ? TLinkLeave::Address : TLinkLeave::Stay;
}

std::string ResolveInFolder(const std::string& name, const std::string& folder) {
  std::string n = name;
  for (char& c : n)
    if (c == '\\') c = '/';
  if (!n.empty() && n[0] == '/') return n;
  return folder + n;
}

std::string IncludeAnswer(const std::string& command, const std::string& pattern, const TDateTimeFields& moment) {
  if (!AnsiSameText(command, "Date")) return std::string();
  std::string text = FormatDateTime(pattern, moment);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

bool SaveFormResults(const TStringList& results, const std::string& fileName,
                     const std::function<bool(const std::string& fileName)>& askOverwrite, std::string& error) {
  if (FileExists(fileName) && !(askOverwrite && askOverwrite(fileName))) {
    error = "Not saved: " + fileName + " exists";
    return false;
  }
  try {
    results.SaveToFile(fileName);
  } catch (const Exception& e) {
    error = e.Message();
    return false;
  }
  return true;
}
