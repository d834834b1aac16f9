// The links file becomes two lists of one entry per line: captions with their indentation for the
// tree view's loader, and the links, so that node i of the tree always answers with line i.
#include "app/NavTree.h"

#include "app/VandrelRules.h"
#include "platform/SysUtils.h"

namespace {
// The line without its leading blanks and control characters.
std::string TrimLeft(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}
}  // namespace

TNavTree::TNavTree(TWinControl* owner) : TTreeView(owner) {}

void TNavTree::LoadLinksFile(const std::string& FileName) {
  std::string bytes;
  if (!FileExists(FileName) || !ReadFileBytes(FileName, bytes)) {
    FLinks.Clear();
    return;
  }
  LoadLinksText(bytes, ExtractFilePath(ResolveInFolder(FileName, "")));
}

void TNavTree::LoadLinksText(const std::string& bytes, const std::string& folder) {
  FLinksFolder = folder;
  FLinks.SetText(bytes);
  TStringList captions;
  for (int i = 0; i < FLinks.Count(); ++i) {
    const std::string& line = FLinks.Strings(i);
    size_t eq = line.find('=');
    captions.Add(eq == std::string::npos ? line : line.substr(0, eq));
    FLinks.PutString(i, TrimLeft(line));
  }
  LoadFromStrings(captions);
}

std::string TNavTree::GetLink(int Index) const {
  if (Index < 0 || Index >= FLinks.Count()) return std::string();
  const std::string& entry = FLinks.Strings(Index);
  size_t eq = entry.find('=');
  return eq == std::string::npos ? entry : entry.substr(eq + 1);
}

TNavAction ResolveNavLink(const std::string& link, const std::string& appDir, const std::string& linksFolder,
                          const TStringList& runExtensions) {
  TNavAction action;
  std::string l = link;
  if (size_t p = l.find("{app}"); p != std::string::npos) l.replace(p, 5, appDir);
  if (size_t hash = l.find('#'); hash != std::string::npos) {
    action.Anchor = l.substr(hash + 1);
    l.resize(hash);
  }
  if (l.empty()) return action;  // an anchor alone moves the document shown
  std::string file = ResolveInFolder(l, linksFolder);
  bool launched = IsLaunchedType(l, runExtensions);
  if (launched) action.Anchor.clear();  // a launched file takes no anchor
  if (!FileExists(file)) return action;
  action.File = file;
  action.Kind = launched ? TNavAction::Launch : TNavAction::Open;
  return action;
}
