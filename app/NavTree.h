// TNavTree, the navigation tree of a sidebar panel: a tree view filled from a links file (one node
// a line, leading blanks and tabs giving the level, "caption=link" or a bare link), and what a
// click on a node does with its link.
#pragma once

#include <string>

#include "platform/Classes.h"
#include "platform/ComCtrls.h"

class TNavTree : public TTreeView {
 public:
  explicit TNavTree(TWinControl* owner);

  // Reads the links file into FLinks and the nodes; nothing when the file does not exist. A line
  // more than one level deeper than the one before raises ETreeViewError, the nodes read until
  // then staying.
  void LoadLinksFile(const std::string& FileName);
  // The same for the bytes of a links file that lies in folder.
  void LoadLinksText(const std::string& bytes, const std::string& folder);
  // The link of node Index (absolute index): the text after its line's first "=", or the whole line
  // when it has none; empty for an index past the lines.
  std::string GetLink(int Index) const;
  const TStringList& Links() const { return FLinks; }
  // The folder of the links file (with its trailing "/"), where its relative links lie.
  const std::string& LinksFolder() const { return FLinksFolder; }

 private:
  TStringList FLinks;  // the lines without their leading blanks and control characters
  std::string FLinksFolder;
};

// What a click on a node does.
struct TNavAction {
  enum TKind { None, Launch, Open } Kind = None;
  std::string File;    // the file to launch or open
  std::string Anchor;  // jumped to in the active viewer (after opening File, when there is one)
};

// The action for a node's link: its first "{app}" becomes appDir, "#" splits off the anchor, a
// relative name lies in linksFolder; a file of a launched type is launched and any other existing
// file opened, a file that does not exist is neither.
TNavAction ResolveNavLink(const std::string& link, const std::string& appDir, const std::string& linksFolder,
                          const TStringList& runExtensions);
