// Image lists, tree views, toolbars and status bars. Tree nodes and their loader are plain data;
// the tree view mirrors them in a QTreeWidget, the toolbar is a QToolBar of actions, and the
// status bar paints its text through the canvas like any panel.
#include "platform/ComCtrls.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdio>

#include "platform/Charset.h"
#include "platform/GraphicsQt.h"
#include "platform/WidgetsQt.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// TImageList

struct TImageList::Impl {
  // The position here is the image index that tree nodes and toolbar buttons use.
  std::vector<QIcon> Icons;
};

TImageList::TImageList(int width, int height) : FWidth(width), FHeight(height), FImpl(std::make_unique<Impl>()) {}
TImageList::~TImageList() = default;

int TImageList::Count() const { return static_cast<int>(FImpl->Icons.size()); }

int TImageList::Add(const TBitmap& picture, TColor transparent) {
  // The 32-bit format gives each pixel an alpha byte and lets a row be read as QRgb values.
  // Writing goes to this converted image, not to the caller's picture.
  QImage image = picture.Internal().Image.convertToFormat(QImage::Format_ARGB32);
  if (transparent != clNone) {
    // Alpha is masked off on both sides, so only red, green and blue decide a match. A matching
    // pixel becomes 0, which is fully transparent.
    QRgb key = ToQColor(transparent).rgb() & 0xFFFFFF;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
  }
  FImpl->Icons.push_back(QIcon(QPixmap::fromImage(image)));
  return Count() - 1;
}

// ---------------------------------------------------------------------------------------------
// Tree nodes

int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

void TTreeNode::SetExpanded(bool expanded) {
  if (FExpanded == expanded) return;
  FExpanded = expanded;
  // The state is stored before the view is told. The view's answer comes back through
  // NodeExpanded, which writes the field directly and so does not enter here again.
  if (FOwner && FOwner->FView) FOwner->FView->NodeExpanded(this, expanded);
}

void TTreeNodes::Clear() {
  // Dropping the roots frees the whole tree, as each node owns its children. FAll only points into
  // it and must be emptied along with it.
  FRoots.clear();
  FAll.clear();
}

// A null parent makes a root. Each call renumbers the whole tree, so the cost grows with its size,
// and it leaves the view alone: rows appear with the next Rebuild.
TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  auto node = std::make_unique<TTreeNode>();
  node->FText = text;
  node->FParent = parent;
  node->FOwner = this;
  TTreeNode* result = node.get();
  (parent ? parent->FChildren : FRoots).push_back(std::move(node));
  Renumber();
  return result;
}

void TTreeNodes::Renumber() {
  FAll.clear();
  // Numbers run depth first, a parent before its children: root A with child B, followed by root
  // C, gives 0, 1 and 2. FAll has the same order, so a node's number is its place there.
  std::function<void(TTreeNode*)> visit = [&](TTreeNode* n) {
    n->FAbsoluteIndex = static_cast<int>(FAll.size());
    FAll.push_back(n);
    for (auto& c : n->FChildren) visit(c.get());
  };
  for (auto& r : FRoots) visit(r.get());
}

void TTreeNodes::LoadFromStrings(const TStringList& lines) {
  Clear();
  TTreeNode* previous = nullptr;
  // Nodes are linked without renumbering each time; the numbers are made once at the end, also
  // when a bad level ends the load.
  struct Renumbering {
    TTreeNodes& Nodes;
    ~Renumbering() { Nodes.Renumber(); }
  } renumber{*this};
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines.Strings(i);
    // Each leading blank or tab counts as one level.
    size_t level = 0;
    while (level < line.size() && (line[level] == ' ' || line[level] == '\t')) ++level;
    auto node = std::make_unique<TTreeNode>();
    node->FText = line.substr(level);
    // The cap at 2^30 keeps the sum prevLevel + 1 below within the range of int.
    node->FTextLevel = static_cast<int>(std::min<size_t>(level, 1u << 30));
    node->FOwner = this;
    TTreeNode* parent = nullptr;
    // The first line has nothing to be measured against, so it becomes a root however far it is
    // indented.
    if (previous) {
      int prevLevel = previous->FTextLevel;
      // A line may go only one level deeper than the one before. On a throw the nodes linked so
      // far stay in the tree, and this one is freed.
      if (node->FTextLevel > prevLevel + 1)
        throw ETreeViewError("Invalid level (" + std::to_string(node->FTextLevel) + ") for item \"" + node->FText + "\"");
      if (node->FTextLevel == prevLevel + 1) {
        parent = previous;
      } else {
        // Climbs from the previous node to one no deeper than the new line, whose parent is then
        // shared. After levels 0, 1, 2 a line of level 1 climbs once and joins the root's
        // children. If the climb runs out of parents, the line becomes a root.
        TTreeNode* sibling = previous;
        while (sibling && sibling->FTextLevel > node->FTextLevel) sibling = sibling->FParent;
        parent = sibling ? sibling->FParent : nullptr;
      }
    }
    node->FParent = parent;
    // Taken before the move below empties the unique_ptr; the node itself stays at the same
    // address.
    previous = node.get();
    (parent ? parent->FChildren : FRoots).push_back(std::move(node));
  }
}

// ---------------------------------------------------------------------------------------------
// TTreeView

namespace {
constexpr int NodeRole = Qt::UserRole + 1;

// The row carries its node's address as a number and does not keep the node alive, so rows must be
// cleared or rebuilt once their nodes are freed. A null item gives a null node.
TTreeNode* NodeOf(QTreeWidgetItem* item) {
  return item ? reinterpret_cast<TTreeNode*>(item->data(0, NodeRole).value<quintptr>()) : nullptr;
}
}  // namespace

struct TTreeView::Widget : public QTreeWidget {
  TTreeView* Owner = nullptr;
  Widget() {
    setHeaderHidden(true);
    setColumnCount(1);
    // Without tracking, Qt reports moves only while a button is down, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
  }
  // Nodes hold no link to their rows, so this walks the rows until one points back to the node. It
  // takes time in proportion to the size of the tree.
  QTreeWidgetItem* ItemOf(TTreeNode* node) const {
    if (!node) return nullptr;
    for (QTreeWidgetItemIterator it(const_cast<Widget*>(this)); *it; ++it)
      if (NodeOf(*it) == node) return *it;
    return nullptr;
  }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override {
    QTreeWidget::mouseMoveEvent(e);
    if (Owner && Owner->OnMouseMove) {
      QPoint p = e->position().toPoint();
      TShiftState shift = 0;
      if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
      if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
      if (e->modifiers() & Qt::AltModifier) shift |= ssAlt;
      RunHandler([&] { Owner->OnMouseMove(Owner, shift, p.x(), p.y()); });
    }
  }
  // While a button is held, automatic expansion waits for its release: opening and closing nodes
  // moves the rows, and a click whose release lands on another row would be no click at all.
  void mousePressEvent(QMouseEvent* e) override {
    Pressed = true;
    QTreeWidget::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QTreeWidget::mouseReleaseEvent(e);
    // Pressed must be false before SelectionChanged runs, or that call would only postpone itself
    // again. The base class handles the release first, so the click is delivered while the rows
    // are still in place.
    Pressed = false;
    if (ExpandPending && Owner) {
      ExpandPending = false;
      Owner->SelectionChanged();
    }
  }

 public:
  bool Pressed = false;
  bool ExpandPending = false;
};

namespace {
TTreeView::Widget* MakeTreeWidget() {
  // Qt needs the application object before any widget is built, and this runs while the base class
  // is still being initialised.
  EnsureWidgetApplication();
  return new TTreeView::Widget;
}
}  // namespace

TTreeView::TTreeView(TWinControl* parent) : TWinControl(parent, MakeTreeWidget()) {
  auto* w = static_cast<Widget*>(NativeWidget());
  w->Owner = this;
  FFont.SetName("MS Sans Serif");
  FontChanged();
  // A click on a node (not a keyboard move) is the tree's click.
  QObject::connect(w, &QTreeWidget::itemClicked, w, [this](QTreeWidgetItem*, int) {
    if (OnClick) RunHandler([&] { OnClick(this); });
  });
  // Opening or closing a row by hand arrives here, so the node's own state follows what the user
  // did.
  QObject::connect(w, &QTreeWidget::itemExpanded, w, [this](QTreeWidgetItem* item) {
    if (TTreeNode* n = NodeOf(item)) NodeExpanded(n, true);
  });
  QObject::connect(w, &QTreeWidget::itemCollapsed, w, [this](QTreeWidgetItem* item) {
    if (TTreeNode* n = NodeOf(item)) NodeExpanded(n, false);
  });
  QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this] { SelectionChanged(); });
  SetShowButtons(FShowButtons);
}

TTreeView::~TTreeView() {
  if (auto* w = static_cast<Widget*>(NativeWidget())) {
    // Clearing the rows can raise selection signals, so the owner is unset and the connections are
    // cut first; otherwise they would call into a view that is being destroyed.
    w->Owner = nullptr;
    QObject::disconnect(w, nullptr, nullptr, nullptr);
    w->clear();
  }
}

void TTreeView::LoadFromStrings(const TStringList& lines) {
  // The rebuild sits in a destructor so that it also runs when a bad level throws. Loading has by
  // then freed the old nodes, and the rows would still point to them.
  struct Show {
    TTreeView& View;
    ~Show() { View.Rebuild(); }
  } show{*this};
  FItems.LoadFromStrings(lines);
}

void TTreeView::Rebuild() {
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return;
  // Clearing and expanding rows raises the same signals as the user's actions. The flag stops them
  // from starting automatic expansion or refreshing images on a half-built tree.
  FRebuilding = true;
  w->clear();
  std::function<void(TTreeNode*, QTreeWidgetItem*)> add = [&](TTreeNode* n, QTreeWidgetItem* parentItem) {
    auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(w);
    item->setText(0, AnsiToQString(n->Text()));
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(n)));
    for (int i = 0; i < n->Count(); ++i) add(n->Item(i), item);
  };
  for (int i = 0; i < FItems.RootCount(); ++i) add(FItems.Root(i), nullptr);
  // Opened in a second pass, once all rows exist. The signals this raises only store the same
  // state in the nodes again.
  for (QTreeWidgetItemIterator it(w); *it; ++it)
    if (NodeOf(*it)->Expanded()) (*it)->setExpanded(true);
  FRebuilding = false;
  RefreshImages();
}

void TTreeView::RefreshImages() {
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return;
  for (QTreeWidgetItemIterator it(w); *it; ++it) {
    TTreeNode* n = NodeOf(*it);
    // The handlers may set the node's indexes, so they are asked before the indexes are read. An
    // index outside the list, or no list at all, leaves the row without an icon.
    if (OnGetImageIndex) OnGetImageIndex(this, n);
    if (OnGetSelectedIndex) OnGetSelectedIndex(this, n);
    int index = (*it)->isSelected() ? n->SelectedIndex : n->ImageIndex;
    if (FImages && index >= 0 && index < FImages->Count())
      (*it)->setIcon(0, FImages->Internal().Icons[static_cast<size_t>(index)]);
    else
      (*it)->setIcon(0, QIcon());
  }
}

void TTreeView::NodeExpanded(TTreeNode* node, bool expanded) {
  // Calls arrive both from the node's SetExpanded and from the widget's signals, so the field is
  // written directly: going through SetExpanded would call back here.
  node->FExpanded = expanded;
  if (FRebuilding) return;
  auto* w = static_cast<Widget*>(NativeWidget());
  if (QTreeWidgetItem* item = w ? w->ItemOf(node) : nullptr) {
    // The comparison ends the loop between node and row: changing the row signals back into this
    // method, which then finds both equal.
    if (item->isExpanded() != expanded) item->setExpanded(expanded);
  }
  RefreshImages();
}

void TTreeView::SelectionChanged() {
  if (FRebuilding) return;
  if (auto* w = static_cast<Widget*>(NativeWidget()); w && w->Pressed) {
    w->ExpandPending = true;
    return;
  }
  TTreeNode* selected = Selected();
  // Automatic expansion: the selected node opens and every node off its path closes.
  if (FAutoExpand && selected) {
    std::vector<TTreeNode*> path;
    for (TTreeNode* p = selected; p; p = p->Parent()) path.push_back(p);
    // With A over B over C and B selected, A and B open, while C and the branches beside them
    // close. Nodes already in the right state return early from SetExpanded and do not disturb
    // their rows.
    for (int i = 0; i < FItems.Count(); ++i) {
      TTreeNode* n = FItems.Item(i);
      bool onPath = std::find(path.begin(), path.end(), n) != path.end();
      if (n->HasChildren()) n->SetExpanded(onPath);
    }
  }
  RefreshImages();
}

TTreeNode* TTreeView::Selected() const {
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return nullptr;
  QList<QTreeWidgetItem*> items = w->selectedItems();
  return items.isEmpty() ? nullptr : NodeOf(items.first());
}

void TTreeView::SetSelected(TTreeNode* node) {
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return;
  // A null or unknown node has no row and clears the selection. Either way a change of selection
  // signals SelectionChanged, so automatic expansion also follows a selection made by code.
  if (QTreeWidgetItem* item = w->ItemOf(node))
    w->setCurrentItem(item);
  else
    w->clearSelection();
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
  auto* w = static_cast<Widget*>(NativeWidget());
  // The point is measured in the rows' viewport, as are the positions given to OnMouseMove, so
  // those can be passed on unchanged.
  return w ? NodeOf(w->itemAt(x, y)) : nullptr;
}

void TTreeView::FontChanged() {
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return;
  QFont font = FFont.Handle()->Internal().Font;
  font.setUnderline((FFont.Style() & fsUnderline) != 0);
  w->setFont(font);
  QPalette pal = w->palette();
  // A QFont has no colour, so the font's colour goes into the palette role that rows draw their
  // text with.
  pal.setColor(QPalette::Text, ToQColor(FFont.Color()));
  w->setPalette(pal);
}

void TTreeView::SetImages(TImageList* images) {
  // The list is only pointed to and is read at each refresh, so it must outlive its use here.
  // Passing null takes the icons off the rows.
  FImages = images;
  if (auto* w = static_cast<Widget*>(NativeWidget()); w && images)
    w->setIconSize(QSize(images->Width(), images->Height()));
  RefreshImages();
}

void TTreeView::SetShowButtons(bool value) {
  FShowButtons = value;
  if (auto* w = static_cast<Widget*>(NativeWidget())) w->setRootIsDecorated(value);
}

void TTreeView::SetShowLines(bool value) {
  FShowLines = value;
  if (auto* w = static_cast<Widget*>(NativeWidget())) w->setIndentation(value ? 19 : 16);
}

void TTreeView::SetTreeColor(TColor color) {
  SetColor(color);
  auto* w = static_cast<Widget*>(NativeWidget());
  if (!w) return;
  QPalette pal = w->palette();
  // Item views fill their background from the Base role, so the tree's colour has to be set there
  // as well.
  pal.setColor(QPalette::Base, ToQColor(color));
  w->setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// Toolbar

struct TToolButton::Impl {
  QAction* Action = nullptr;  // owned by the toolbar's widget
};

TToolButton::TToolButton() : FImpl(std::make_unique<Impl>()) {}
TToolButton::~TToolButton() = default;

// A button has no action until AddButton gives it one, nor after its toolbar is destroyed; in both
// cases it counts as disabled.
bool TToolButton::Enabled() const { return FImpl->Action && FImpl->Action->isEnabled(); }
void TToolButton::SetEnabled(bool enabled) {
  if (FImpl->Action) FImpl->Action->setEnabled(enabled);
}
void TToolButton::Click() {
  // Calls the handler directly, without the RunHandler that wraps a click on the toolbar itself.
  if (Enabled() && OnClick) OnClick(this);
}

namespace {
QToolBar* MakeToolBar() {
  EnsureWidgetApplication();
  auto* bar = new QToolBar;
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setIconSize(QSize(16, 16));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return bar;
}
}  // namespace

TToolBar::TToolBar(TWinControl* parent) : TWinControl(parent, MakeToolBar()) {
  SetTabStop(false);
  // Taking no focus leaves it with the control the user was working in when a button is clicked.
  NativeWidget()->setFocusPolicy(Qt::NoFocus);
  SetHeight(29);
  SetAlign(alTop);
}

TToolBar::~TToolBar() {
  // The actions belong to the native widget, so the buttons let go of them before it is destroyed.
  for (auto& b : FButtons) b->FImpl->Action = nullptr;
}

TToolButton* TToolBar::AddButton(int imageIndex, const std::string& hint, TNotifyEvent onClick) {
  auto* bar = static_cast<QToolBar*>(NativeWidget());
  auto button = std::make_unique<TToolButton>();
  button->FHint = hint;
  button->OnClick = std::move(onClick);
  QIcon icon;
  // The icon is picked here once, so the image list must be set and filled before buttons are
  // added; otherwise the button gets an empty icon.
  if (FImages && imageIndex >= 0 && imageIndex < FImages->Count())
    icon = FImages->Internal().Icons[static_cast<size_t>(imageIndex)];
  QAction* action = bar->addAction(icon, AnsiToQString(hint));
  action->setToolTip(AnsiToQString(hint));
  // The button stays at this address when FButtons grows, since the vector moves only the owning
  // pointers. OnClick is looked up at each click, so it can be replaced later.
  TToolButton* raw = button.get();
  QObject::connect(action, &QAction::triggered, bar, [raw] {
    if (raw->OnClick) RunHandler([&] { raw->OnClick(raw); });
  });
  button->FImpl->Action = action;
  FButtons.push_back(std::move(button));
  return raw;
}

void TToolBar::AddSeparator(int width) {
  auto* bar = static_cast<QToolBar*>(NativeWidget());
  // The gap is a plain widget owned by the bar and adds no entry to FButtons.
  auto* spacer = new QWidget(bar);
  spacer->setFixedWidth(width);
  bar->addWidget(spacer);
}

// ---------------------------------------------------------------------------------------------
// Status bar

TStatusBar::TStatusBar(TWinControl* parent) : TCustomPanel(parent) {
  SetBevelOuter(bvNone);
  FFont.SetName("MS Sans Serif");
  FFont.SetColor(clBtnText);
  SetHeight(19);
  SetAlign(alBottom);
}

void TStatusBar::SetSimpleText(const std::string& text) {
  if (text == FSimpleText) return;
  FSimpleText = text;
  Invalidate();
}

void TStatusBar::PaintClip(TCanvas& canvas, const TRect& clip) {
  // The panel is painted first, as its background would otherwise cover the frame and the text.
  TCustomPanel::PaintClip(canvas, clip);
  TRect r = ClientRect();
  // A sunken frame around the one panel, and the text inside it.
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetColor(clBtnShadow);
  // The line runs up the left side and along the top in the shadow colour, then from that corner
  // down the right side and back along the bottom in the highlight. Dark above and light below
  // make the panel look sunken.
  canvas.MoveTo(r.Left + 1, r.Bottom - 2);
  canvas.LineTo(r.Left + 1, r.Top + 2);
  canvas.LineTo(r.Right - 2, r.Top + 2);
  canvas.Pen().SetColor(clBtnHighlight);
  canvas.LineTo(r.Right - 2, r.Bottom - 2);
  canvas.LineTo(r.Left + 1, r.Bottom - 2);
  canvas.SetFont(FFont);
  canvas.Brush().SetStyle(bsClear);
  TRect inner = Rect(r.Left + 2, r.Top + 3, r.Right - 3, r.Bottom - 2);
  // The height of "Ag" is measured instead of the text's own, so the line stays put whatever the
  // text is. In a bar 19 high, inner runs from 3 to 17, and text 10 high starts at 3 + (14 - 10) /
  // 2 = 5.
  int y = inner.Top + (inner.Height() - canvas.TextHeight("Ag")) / 2;
  canvas.TextRect(inner, inner.Left + 2, y, FSimpleText);
}
