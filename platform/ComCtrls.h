// The common controls of a program window: the image list, the tree view (its nodes as plain data
// with the loader of indented text, and the native widget that shows them), toolbar and status bar.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TTreeView;
class TTreeNodes;

// Small pictures of one size (toolbar buttons, tree nodes), kept by index.
class TImageList : public TObject {
 public:
  TImageList(int width = 16, int height = 16);
  ~TImageList() override;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const;
  // Adds a copy of the picture; pixels of the transparent colour (clNone: none) are left out.
  // Answers the new index.
  int Add(const TBitmap& picture, TColor transparent = clNone);

  struct Impl;  // platform code only
  Impl& Internal() const { return *FImpl; }

 private:
  int FWidth, FHeight;
  std::unique_ptr<Impl> FImpl;
};

// The loader met a line more than one level deeper than the line before it.
class ETreeViewError : public Exception { using Exception::Exception; };

class TTreeNode {
 public:
  const std::string& Text() const { return FText; }
  TTreeNode* Parent() const { return FParent; }
  // The depth in the tree: 0 for a root node.
  int Level() const;
  int Count() const { return static_cast<int>(FChildren.size()); }
  TTreeNode* Item(int index) const { return FChildren.at(static_cast<size_t>(index)).get(); }
  bool HasChildren() const { return !FChildren.empty(); }
  // The index of the node over the whole tree in display order (expanded or not).
  int AbsoluteIndex() const { return FAbsoluteIndex; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool expanded);
  int ImageIndex = -1;
  int SelectedIndex = -1;

 private:
  friend class TTreeNodes;
  friend class TTreeView;
  std::string FText;
  int FTextLevel = 0;  // the indentation it was loaded with
  TTreeNode* FParent = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> FChildren;
  int FAbsoluteIndex = 0;
  bool FExpanded = false;
  TTreeNodes* FOwner = nullptr;
};

// The nodes of a tree view, owned by it.
class TTreeNodes {
 public:
  explicit TTreeNodes(TTreeView* view = nullptr) : FView(view) {}
  int Count() const { return static_cast<int>(FAll.size()); }
  // Node index in display order over the whole tree.
  TTreeNode* Item(int index) const { return FAll.at(static_cast<size_t>(index)); }
  int RootCount() const { return static_cast<int>(FRoots.size()); }
  TTreeNode* Root(int index) const { return FRoots.at(static_cast<size_t>(index)).get(); }
  void Clear();
  // Adds a node with the text at the end of parent's children (a root when parent is null).
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  // Replaces the nodes by one node per line: the level of a line is the number of blanks and tabs
  // it begins with, and its text what follows them. The first line is a root whatever its level;
  // a line at the previous node's level is its sibling, one deeper its child, a shallower one a
  // sibling of the previous node's ancestor at that level. A line more than one level deeper
  // raises ETreeViewError naming the level and the text; the nodes read until then stay.
  void LoadFromStrings(const TStringList& lines);

 private:
  friend class TTreeNode;
  void Renumber();
  TTreeView* FView;
  std::vector<std::unique_ptr<TTreeNode>> FRoots;
  std::vector<TTreeNode*> FAll;  // display order
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

// A tree view on a native tree widget. Node pictures come from Images, chosen for each node as it
// shows through OnGetImageIndex and OnGetSelectedIndex.
class TTreeView : public TWinControl {
 public:
  explicit TTreeView(TWinControl* parent);
  ~TTreeView() override;

  TTreeNodes& Items() { return FItems; }
  // Loads the nodes from the lines (TTreeNodes::LoadFromStrings) and shows them; the widget shows
  // what was loaded also when the loader raises.
  void LoadFromStrings(const TStringList& lines);
  // The selected node, or null.
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  // The node at a point of the control, or null.
  TTreeNode* GetNodeAt(int x, int y) const;

  TFont& Font() { return FFont; }
  // Applies Font to the widget (after changing it).
  void FontChanged();
  void SetImages(TImageList* images);
  void SetStateImages(TImageList* images) { FStateImages = images; }
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool value) { FAutoExpand = value; }
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // The colour of the tree's background.
  void SetTreeColor(TColor color);

  TNotifyEvent OnClick;
  TMouseMoveEvent OnMouseMove;
  TTVChangedEvent OnGetImageIndex;
  TTVChangedEvent OnGetSelectedIndex;

  struct Widget;  // platform code only
  // Asks for every node's pictures again and shows them.
  void RefreshImages();

 private:
  friend class TTreeNode;
  void Rebuild();
  void NodeExpanded(TTreeNode* node, bool expanded);
  void SelectionChanged();

  TTreeNodes FItems{this};
  TFont FFont;
  TImageList* FImages = nullptr;
  TImageList* FStateImages = nullptr;
  bool FAutoExpand = false;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FReadOnly = false;
  bool FRebuilding = false;
};

class TToolBar;

// One button of a toolbar, with its picture, hint and click handler.
class TToolButton : public TObject {
 public:
  TToolButton();
  ~TToolButton() override;
  bool Enabled() const;
  void SetEnabled(bool enabled);
  const std::string& Hint() const { return FHint; }
  // Raises the click as a press of the button would.
  void Click();
  TNotifyEvent OnClick;

  struct Impl;  // platform code only

 private:
  friend class TToolBar;
  std::string FHint;
  std::unique_ptr<Impl> FImpl;
};

// A flat toolbar of picture buttons and separators, aligned at the top of its parent.
class TToolBar : public TWinControl {
 public:
  explicit TToolBar(TWinControl* parent);
  ~TToolBar() override;
  void SetImages(TImageList* images) { FImages = images; }
  // A button showing picture imageIndex of Images, with the hint (ANSI bytes).
  TToolButton* AddButton(int imageIndex, const std::string& hint, TNotifyEvent onClick);
  void AddSeparator(int width = 8);
  int ButtonCount() const { return static_cast<int>(FButtons.size()); }
  TToolButton* Button(int index) const { return FButtons.at(static_cast<size_t>(index)).get(); }

 private:
  TImageList* FImages = nullptr;
  std::vector<std::unique_ptr<TToolButton>> FButtons;
};

// A status bar of one simple panel: a line of text on the button face, aligned at the bottom.
class TStatusBar : public TCustomPanel {
 public:
  explicit TStatusBar(TWinControl* parent);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& text);
  TFont& Font() { return FFont; }

 protected:
  void PaintClip(TCanvas& canvas, const TRect& clip) override;

 private:
  std::string FSimpleText;
  TFont FFont;
};
