// The frame viewer: the panels of the frame tree (sizes, borders and their dragging, frame names),
// what a frame shows (first load, unload, reload, error page, meta refresh), top-level loading and
// link targets, the main and per-frame histories, and the settings shared with every frame.
#include "controls/FrameSetViewer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "engine/FontRuns.h"
#include "engine/UrlHelpers.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"

// Runs a tree of panels: a TFrameSet is the root for one top-level document, sub-sets divide their
// room among children, and a TfvFrame shows either a document viewer or a nested set. A load
// starts in LoadTop or NavigateFrame, gets its content through RequestDocument or from a file, and
// goes to the frame-set parser or to a viewer. Controls given up pass through Dispose, because the
// event that dropped them may still be running inside them. Top-level loads and single frames have
// separate histories, newest entry first; the counter below dates the frame entries, so that back
// and forward can choose between frames.
int FrameHistorySeqNo = 10;

namespace {

constexpr size_t MaxAnchorLength = 255;
// The limit covers the fixed start of the error page as well as the name, counted before the name
// is escaped.
constexpr size_t MaxErrorPageChars = 255;
constexpr int MaxFrameLoadDepth = 4;       // frames load down to this many levels below a load
constexpr int DragEdgeDistance = 4;        // a set's outer edge drives the enclosing set within 3 pixels
constexpr int DragSnapDistance = 4;        // the split cursor shows within this distance of a line
constexpr int MaxDimensionValue = 100000;  // digits beyond this change nothing: entries are clamped lower
// The longest delay whose milliseconds still fit an int: with a 32-bit int 2147483 seconds, which
// is 2147483000 ms.
constexpr int MaxRefreshSeconds = INT_MAX / 1000;
const char* const ErrorPagePrefix = "<p><img src=\"qw%&.bmp\" alt=\"Error\"> Can't load ";

// Gives out the present number and then advances. The counter stops at INT_MAX instead of
// overflowing, after which new entries share that number and HistoryBack and HistoryForward settle
// ties by the order of the frames.
int NextSeqNo() {
  int n = FrameHistorySeqNo;
  if (FrameHistorySeqNo < INT_MAX) ++FrameHistorySeqNo;
  return n;
}

// Splits name at its first "#": the part before it, and "#" with what follows (cut to 255 in all).
std::pair<std::string, std::string> SplitAnchor(const std::string& name) {
  size_t hash = name.find('#');
  if (hash == std::string::npos) return {name, std::string()};
  // "a.htm#x#y" gives "a.htm" and "#x#y". A bare "#x" gives an empty name, which NavigateFrame
  // takes as the document the frame already has.
  return {name.substr(0, hash), name.substr(hash, MaxAnchorLength)};
}

// A name that needs no folder in front: a drive or scheme, a UNC name or a rooted path.
bool IsFullPath(const std::string& name) {
  return (name.size() > 1 && name[1] == ':') || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
}

// A zero divisor gives 0. SizeChildren depends on this when the sizes of a set add up to nothing.
int SafeMulDiv(int a, int b, int c) { return c == 0 ? 0 : MulDiv(a, b, c); }

// Returns the extension in lower case with its dot, cut to five characters, which is just enough
// for ".jpeg".
std::string NameExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::string();
  // A dot in front of a later separator belongs to a folder: "docs.old/readme" has no extension.
  if (name.find_first_of("\\/:", dot) != std::string::npos) return std::string();
  return AnsiLowerCase(name.substr(dot)).substr(0, 5);
}

// The position of a control in the frame viewer's client area.
TPoint OffsetInViewer(const TWinControl* control) {
  // Adds up the offsets of the control and its parents, stopping below the frame viewer. The
  // difference between two such results converts a point from one set's coordinates to another's,
  // as TrackBorderLine does for a drag.
  TPoint p{0, 0};
  for (const TWinControl* c = control; c && !dynamic_cast<const TFrameSetViewer*>(c); c = c->Parent()) {
    p.X += c->Left();
    p.Y += c->Top();
  }
  return p;
}

}  // namespace

// While one of the frame viewer's events or timer ticks runs, freed panels and viewers wait.
class EventScope {
 public:
  // The depth is a count, so scopes may nest. Leaving the outermost one frees nothing by itself:
  // the queue filled by Dispose is emptied by the reaper timer or by a later Dispose.
  explicit EventScope(TFrameSetViewer* viewer) : FViewer(viewer) { ++FViewer->FEventDepth; }
  ~EventScope() { --FViewer->FEventDepth; }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

 private:
  TFrameSetViewer* FViewer;
};

namespace {

// The frame viewer's own busy state for the length of a load, raised on entry and cleared on exit
// however the load ends.
class OwnBusyScope {
 public:
  // The flag and the event are held by reference, so the viewer must outlive the scope, and the
  // handler called at the end is whichever is assigned by then.
  explicit OwnBusyScope(TFrameSetViewer& viewer, bool& ownBusy, const TProcessingEvent& event)
      : FViewer(viewer), FOwnBusy(ownBusy), FEvent(event) {
    FOwnBusy = true;
    if (FEvent) FEvent(&FViewer, true);
  }
  ~OwnBusyScope() {
    FOwnBusy = false;
    if (FEvent) FEvent(&FViewer, false);
  }
  OwnBusyScope(const OwnBusyScope&) = delete;
  OwnBusyScope& operator=(const OwnBusyScope&) = delete;

 private:
  TFrameSetViewer& FViewer;
  bool& FOwnBusy;
  const TProcessingEvent& FEvent;
};

}  // namespace

// Turns a ROWS or COLS list into one int per entry: positive for pixels, -1 to -99 for a star
// weight, and -(100 + n) for n percent. "100,50%,2*,*" gives 100, -150, -2, -1. ComputeDimensions
// tells percent from weight by the -100 boundary, so both must change together. There is at least
// one entry: a blank text gives -1.
std::vector<int> ParseDimensions(const std::string& text) {
  std::vector<int> dims;
  size_t i = 0;
  // Past the end a carriage return is read, so the loops need no length test of their own. A
  // carriage return inside the text ends the list in the same way.
  auto ch = [&]() { return i < text.size() ? text[i] : '\r'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (;;) {
    while (ch() != '\r' && ch() != '*' && ch() != ',' && !isDigit(ch())) ++i;
    int entry;
    if (isDigit(ch())) {
      // A long number saturates: every entry is clamped far below the cap anyway.
      long long value = 0;
      while (isDigit(ch())) {
        value = std::min<long long>(value * 10 + (ch() - '0'), MaxDimensionValue);
        ++i;
      }
      // Zero is raised to 1, so "0" is one pixel and "0%" one percent. What stands between the
      // digits and the unit is then skipped: "50 %" is a percentage, and "1.5*" has the weight 1.
      int n = std::max(1, static_cast<int>(value));
      while (ch() != '\r' && ch() != '%' && ch() != '*' && ch() != ',') ++i;
      if (ch() == '*') {
        entry = -std::min(99, n);
        ++i;
      } else if (ch() == '%') {
        // Percentages stop at 900, stored as -1000; the smallest, 1 percent, is -101.
        entry = -std::min(1000, n + 100);
        ++i;
      } else {
        entry = std::min(n, 5000);
      }
    } else {
      // An entry without digits, whether "*", blank or unreadable, is one share of the remaining
      // room.
      entry = -1;
      if (ch() == '*') ++i;
    }
    dims.push_back(entry);
    while (ch() != '\r' && ch() != ',') ++i;
    // At most 20 entries are returned. A comma at the end still starts another entry: "50%," gives
    // -150 and -1.
    if (ch() == '\r' || dims.size() >= 20) break;
    ++i;
  }
  return dims;
}

// Judges by the name alone. The load methods ignore the answer when the host has request events,
// since the content then comes from the host whatever the name ends in.
bool IsImageName(const std::string& name) {
  std::string ext = NameExtension(name);
  return ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".png";
}

bool IsTextName(const std::string& name) { return NameExtension(name) == ".txt"; }

// ---------------------------------------------------------------------------------------------
// TFrameBase

TFrameBase::TFrameBase(TWinControl* owner, TFrameSet* master) : TCustomPanel(owner), MasterSet(master) {
  // A panel inside another starts with that panel's character set, so a charset found while
  // parsing a set reaches the children created after it. A TFrameSet is owned by the frame viewer
  // and takes the charset from there in its own constructor.
  if (auto* base = dynamic_cast<TFrameBase*>(owner)) LocalCharSet = base->LocalCharSet;
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetParentColor(true);
  // The mouse over a panel (its bevel, or a set's border) finds and drags the lines between frames.
  OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    BorderMouseDown(sender, button, shift, x, y);
  };
  OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) { BorderMouseMove(sender, shift, x, y); };
  OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    BorderMouseUp(sender, button, shift, x, y);
  };
}

// Gives null while MasterSet is unset, as it is for a TFrameSet until the body of its constructor
// runs.
TFrameSetViewer* TFrameBase::OwnerViewer() const { return MasterSet ? MasterSet->FrameViewer : nullptr; }

// ---------------------------------------------------------------------------------------------
// TfvFrame

TfvFrame::TfvFrame(TSubFrameSet* owner, const TAttributeList* attributes, TFrameSet* master, const std::string& path)
    : TFrameBase(owner, master) {
  ParentSet = owner;
  // The destructor takes this back. LoadFrame stops loading once the count exceeds MaxFrames, and
  // frames waiting to be freed still count.
  ++master->FrameCount;
  TFrameSetViewer* fv = OwnerViewer();
  // The viewer's margins are the defaults, so they must be set before the attributes, which may
  // replace them.
  FrameMarginWidth = fv->MarginWidth();
  FrameMarginHeight = fv->MarginHeight();
  SetFrameBevel(owner->BorderSize);
  if (attributes) {
    for (const TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case NameSy:
          FrameName = a->Text;
          break;
        case SrcSy: {
          // The anchor comes off first, so that the path rules below see only a file name.
          auto [name, dest] = SplitAnchor(TrimBlanks(a->Text));
          Destination = dest;
          // A frame without a name to show stays empty.
          if (!name.empty() && !fv->HasRequestEvents()) {
            // A full path stays as it is. Otherwise the name is joined to the folder of the set's
            // document, to the BASE, or, for "DosPath", expanded as a plain file name. ParsedBase
            // is read because the set's own Base is filled only when the set is finished. With
            // request events the name stays as written, for the host to interpret.
            name = QualifyDosPath(name, fv->ServerRoot());
            if (!IsFullPath(name)) {
              if (ParsedBase.empty())
                name = path + name;
              else if (AnsiSameText(ParsedBase, "DosPath"))
                name = ExpandFileName(name);
              else
                name = UrlToDosPath(ParsedBase) + name;
            }
          }
          // OrigSource keeps the first address: NavigateFrame sends the frames of a set back to it
          // when the set's own name is asked for again.
          Source = OrigSource = name;
          break;
        }
        case NoresizeSy:
          NoResize = true;
          break;
        case ScrollingSy:
          if (AnsiSameText(a->Text, "NO")) NoScroll = true;
          break;
        case MarginwidthSy:
          FrameMarginWidth = a->Value;
          break;
        case MarginheightSy:
          FrameMarginHeight = a->Value;
          break;
        default:
          break;
      }
    }
  }
  if (!FrameName.empty()) {
    std::string key = AnsiUpperCase(FrameName);
    // Names are matched without regard to case. When two frames have the same name, the first
    // keeps it as a link target.
    if (master->FrameNames.IndexOf(key) < 0) master->FrameNames.AddObject(key, this);
  }
}

TfvFrame::~TfvFrame() {
  // The order matters. The timer goes first so that it cannot tick on a half-destroyed frame, the
  // master's lists drop their raw pointers while the viewer still exists, and the history, which
  // points at nested sets, is cleared before the sets it points at.
  RefreshTimer.reset();
  if (MasterSet) {
    --MasterSet->FrameCount;
    if (!FrameName.empty()) {
      int i = MasterSet->FrameNames.IndexOf(AnsiUpperCase(FrameName));
      // The name may belong to another frame by now: a duplicate, or a frame loaded after a reset
      // while this one waited to be freed. Only this frame's own entry is removed.
      if (i >= 0 && MasterSet->FrameNames.Objects(i) == this) MasterSet->FrameNames.Delete(i);
    }
    if (Viewer) MasterSet->ForgetViewer(Viewer.get());
    MasterSet->Frames.Remove(this);
  }
  Viewer.reset();
  NestedSet = nullptr;
  History.Clear();
  FOwnedSets.clear();
}

// Changing the bevel changes the room inside it, so the content is placed again on either path.
void TfvFrame::SetFrameBevel(int width) {
  if (width > 0) {
    SetBevelOuter(bvLowered);
    SetBevelWidth(width);
  } else {
    SetBevelOuter(bvNone);
  }
  PlaceContent();
}

void TfvFrame::PlaceContent() {
  // A bevel of 2 in a panel of 200 by 100 puts the content at (2, 2) with 196 by 96. Panels
  // smaller than their bevels give 0, not a negative size.
  int inset = BevelOuter() == bvNone ? 0 : BevelWidth();
  int w = std::max(0, Width() - 2 * inset), h = std::max(0, Height() - 2 * inset);
  if (Viewer) Viewer->SetBounds(inset, inset, w, h);
  if (NestedSet) {
    NestedSet->SetBounds(inset, inset, w, h);
    NestedSet->SizeChildren();
  }
}

void TfvFrame::Resize() { PlaceContent(); }

void TfvFrame::Repaint() {
  if (Viewer) Viewer->Repaint();
  if (NestedSet) NestedSet->Repaint();
  TWinControl::Repaint();
}

// Adds the frame before those inside it, and follows only the set now shown. Frames in sets kept
// for the history stay out of the list, and so out of the back and forward steps.
void TfvFrame::CollectFrames() {
  MasterSet->Frames.Add(this);
  if (NestedSet) NestedSet->CollectFrames();
}

// Goes through the owned sets, not just the one shown, so that sets hidden for the history are
// stopped too.
void TfvFrame::StopTimers() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  for (auto& set : FOwnedSets) set->StopTimers();
}

// A fixed frame fixes the lines on both its sides; the parent set records this in FixedLines.
bool TfvFrame::NoResizeQuery(bool& lower, bool& upper) {
  lower = upper = NoResize;
  return NoResize;
}

void TfvFrame::ComputeDimensions(int left, int top, int width, int height) {
  if (NestedSet) NestedSet->ComputeDimensions(left, top, width, height);
}

void TfvFrame::BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  // The frame's coordinates are shifted into those of its set, where the lines between frames are
  // measured.
  ParentSet->BorderMouseDown(sender, button, shift, x + Left(), y + Top());
}

void TfvFrame::BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  // Moves over a fixed frame stop here, so they give it no split cursor. BorderMouseDown requires
  // that cursor before it starts a drag.
  if (!NoResize) ParentSet->BorderMouseMove(sender, shift, x + Left(), y + Top());
}

void TfvFrame::BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  ParentSet->BorderMouseUp(sender, button, shift, x + Left(), y + Top());
}

// FOwnedSets owns the set, while NestedSet merely says which one is shown. An earlier set
// therefore stays alive here for the history when a new one takes its place.
TSubFrameSet* TfvFrame::MakeNestedSet() {
  auto set = std::make_unique<TSubFrameSet>(this, MasterSet);
  TSubFrameSet* raw = set.get();
  FOwnedSets.push_back(std::move(set));
  NestedSet = raw;
  PlaceContent();
  return raw;
}

void TfvFrame::FreeNestedSet(TSubFrameSet* set) {
  if (!set) return;
  bool shown = NestedSet == set;
  if (shown) NestedSet = nullptr;
  // History entries keep their name but lose the set, so that a later step to one of them loads
  // the document again by name.
  for (int i = 0; i < History.Count(); ++i)
    if (History.Objects(i) == set) History.PutObject(i, nullptr);
  auto it = std::find_if(FOwnedSets.begin(), FOwnedSets.end(), [set](const auto& p) { return p.get() == set; });
  if (it == FOwnedSets.end()) return;
  std::unique_ptr<TSubFrameSet> owned = std::move(*it);
  FOwnedSets.erase(it);
  MasterSet->UnregisterFrameNames(owned.get());
  // Disposal may be put off until an event ends, so the timers are stopped here and cannot fire in
  // the meantime.
  owned->StopTimers();
  OwnerViewer()->Dispose(std::move(owned));
  // Its frames leave the list that the history steps look through.
  if (shown) MasterSet->CollectFrames();
}

void TfvFrame::DropViewer() {
  if (!Viewer) return;
  // Dispose may free the viewer at once, so the master's raw pointers to it have to go first.
  MasterSet->ForgetViewer(Viewer.get());
  OwnerViewer()->Dispose(std::move(Viewer));
}

// Makes the frame's viewer and copies the shared settings and handlers into it. Later changes
// reach existing viewers through the setters of TFVBase, so a new shared setting generally needs
// both a line here and a setter there. The frame must have no viewer at this point: the assignment
// at the end would free it without ForgetViewer or Dispose.
void TfvFrame::CreateFrameSetViewer() {
  TFrameSetViewer* fv = OwnerViewer();
  auto v = std::make_unique<TDocViewer>(this);
  v->SetFrame(this);
  if (MasterSet->BorderSize == 0) v->SetBorderStyle(htNone);
  v->OnHotSpotClick = [fv](TObject* sender, const std::string& src, bool& handled) {
    fv->ChildLinkClicked(sender, src, handled);
  };
  v->OnHotSpotCovered = [fv](TObject* sender, const std::string& src) { fv->ChildLinkCovered(sender, src); };
  if (NoScroll) v->SetScrollBars(ssNone);
  v->SetDefBackground(fv->DefBackground());
  v->SetTabStop(true);
  v->SetCharSet(LocalCharSet);
  // The list holds a raw pointer; ForgetViewer has to remove it before the viewer is freed.
  MasterSet->Viewers.Add(v.get());
  v->SetViewImages(fv->ViewImages());
  v->ShareImageCache(fv->ImageCache());
  v->SetImageCacheCount(fv->ImageCacheCount());
  v->SetNoSelect(fv->NoSelect());
  v->SetDefFontColor(fv->DefFontColor());
  v->SetDefHotSpotColor(fv->DefHotSpotColor());
  v->SetDefVisitedLinkColor(fv->DefVisitedLinkColor());
  v->SetDefOverLinkColor(fv->DefOverLinkColor());
  v->SetDefFontSize(fv->DefFontSize());
  v->SetDefFontName(fv->DefFontName());
  v->SetDefPreFontName(fv->DefPreFontName());
  v->SetOnBitmapRequest(fv->FOnBitmapRequest);
  // Link, underline and scroll bar flags are only added to the viewer's own defaults, while table
  // background printing is only taken away.
  TDocViewerOptions options = v->htOptions();
  TFrameSetViewerOptions fvo = fv->fvOptions();
  if (fvo & fvOverLinksActive) options |= htOverLinksActive;
  if (fvo & fvNoLinkUnderline) options |= htNoLinkUnderline;
  if (!(fvo & fvPrintTableBackground)) options &= ~htPrintTableBackground;
  if (fvo & fvShowVScroll) options |= htShowVScroll;
  v->SethtOptions(options);
  v->SetOnImageRequest(fv->FOnImageRequest);
  v->OnFormSubmit = fv->FOnFormSubmit;
  v->OnMeta = fv->FOnMeta;
  v->OnMetaRefresh = [this](TObject* sender, int delay, const std::string& url) {
    StartRefreshTimer(sender, delay, url);
  };
  v->OnRightClick = fv->FOnRightClick;
  v->OnProcessing = [fv](TObject* sender, bool on) { fv->ChildBusyChanged(sender, on); };
  v->OnMouseDown = fv->OnMouseDown;
  v->OnMouseMove = fv->OnMouseMove;
  v->OnMouseUp = fv->OnMouseUp;
  v->OnKeyDown = fv->OnKeyDown;
  v->OnKeyUp = fv->OnKeyUp;
  v->OnKeyPress = fv->OnKeyPress;
  v->SetCursor(fv->Cursor());
  v->SetHistoryMaxCount(fv->HistoryMaxCount());
  v->SetOnScript(fv->FOnScript);
  v->PrintMarginLeft = fv->PrintMarginLeft();
  v->PrintMarginRight = fv->PrintMarginRight();
  v->PrintMarginTop = fv->PrintMarginTop();
  v->PrintMarginBottom = fv->PrintMarginBottom();
  v->OnPrintHeader = fv->FOnPrintHeader;
  v->OnPrintFooter = fv->FOnPrintFooter;
  v->OnInclude = fv->OnInclude;
  v->OnSoundRequest = fv->OnSoundRequest;
  v->OnImageOver = fv->FOnImageOver;
  v->OnImageClick = fv->FOnImageClick;
  v->SetOnObjectClick(fv->FOnObjectClick);
  v->SetServerRoot(fv->ServerRoot());
  v->OnMouseDouble = fv->FOnMouseDouble;
  v->SetOnPanelCreate(fv->FOnPanelCreate);
  v->SetOnPanelDestroy(fv->FOnPanelDestroy);
  // With request events, what the viewer later asks for goes through the bridge, which turns
  // whichever form the host supplies into a stream.
  if (fv->HasRequestEvents())
    v->OnhtStreamRequest = [fv](TObject* sender, const std::string& src, const std::string*& stream) {
      fv->StreamRequestBridge(sender, src, stream);
    };
  v->MarginWidth = FrameMarginWidth;
  v->MarginHeight = FrameMarginHeight;
  if (fv->OnDragDrop)
    v->SetOnDragDrop([fv](TObject* s, TObject* source, int x, int y) { fv->ChildDragDrop(s, source, x, y); });
  if (fv->OnDragOver)
    v->SetOnDragOver([fv](TObject* s, TObject* source, int x, int y, TDragState state, bool& accept) {
      fv->ChildDragOver(s, source, x, y, state, accept);
    });
  TFrameSet* master = MasterSet;
  v->OnEnter = [master](TObject* sender) { master->ViewerEntered(sender); };
  Viewer = std::move(v);
  PlaceContent();
}

void TfvFrame::ShowLoadError(const std::string& name, size_t maxChars) {
  // The name is data: it is escaped, and the page is read without the include handler.
  std::string prefix = ErrorPagePrefix;
  // The name is cut before it is escaped, so that no escape sequence is split; the finished page
  // can therefore exceed maxChars. A limit of npos leaves the name whole.
  std::string shown = maxChars > prefix.size() ? name.substr(0, maxChars - prefix.size()) : std::string();
  std::string page = prefix + EscapeAttribute(shown);
  // The handler is set to null explicitly because a moved-from function has no defined content. It
  // is put back after the try block, whether or not the page opened.
  TIncludeType include = std::move(Viewer->OnInclude);
  Viewer->OnInclude = nullptr;
  try {
    Viewer->OpenBuffer(page.data(), static_cast<int>(page.size()));
  } catch (...) {
    // An error page that cannot be shown leaves the frame empty.
  }
  Viewer->OnInclude = std::move(include);
}

// Loads Source into a frame that shows nothing yet, as a nested set or in a new viewer. A failure
// ends as an error page in this frame and is not passed on, so the frames beside it still load.
void TfvFrame::LoadFrame(const EventRec* rec0) {
  TFrameSetViewer* fv = OwnerViewer();
  if (Source.empty() || MasterSet->NestLevel >= MaxFrameLoadDepth || MasterSet->FrameCount > TFrameSet::MaxFrames) {
    // An empty frame takes no part in dragging: its mouse goes to the frame viewer's handlers.
    OnMouseDown = fv->OnMouseDown;
    OnMouseMove = fv->OnMouseMove;
    OnMouseUp = fv->OnMouseUp;
    return;
  }
  bool request = fv->HasRequestEvents();
  bool picture = IsImageName(Source) && !request;
  bool text = IsTextName(Source) && !request;
  // The content is settled in this order: a picture or text file by its path, then the record the
  // caller has already fetched, then the host's answer, and last the file of that name. Using rec0
  // spares the host a second request for one document.
  EventRec r;
  if (picture || text)
    r.Name = fv->ExpandDocumentPath(Source);
  else if (rec0)
    r = *rec0;
  else if (!MasterSet->RequestDocument(Source, r))
    r.Name = fv->ExpandDocumentPath(Source);

  // Counts how deep loads are nested, since the children loaded below come back into this method.
  // The catch does not rethrow, so the decrement at the end also follows a failed load.
  ++MasterSet->NestLevel;
  try {
    if (!picture && !text && IsFrameSetDocument(r.Kind, r.Name, r.Strings, r.Stream, r.Buffer, r.BuffSize)) {
      TSubFrameSet* set = MakeNestedSet();
      fv->ParseFrameSetDocument(set, r.Kind, r.Name, r.Strings, r.Stream, r.Buffer, r.BuffSize);
      // The frames inside the set have bevels of their own, so this one would double the border.
      SetFrameBevel(0);
      // Recorded before the children load, so that this entry has a lower sequence number than
      // theirs.
      StartFrameHistory(Source, TSavedPosition{});
      for (auto& child : set->Children) child->LoadFrame();
      bool lower, upper;
      // Called for its side effect: it marks in FixedLines the lines that may not be dragged. The
      // two results are not needed here.
      set->NoResizeQuery(lower, upper);
      if (set->RefreshDelay > 0) set->ArmRefreshTimer();
    } else {
      CreateFrameSetViewer();
      // The base must be set before opening, because the document may contain relative addresses.
      Viewer->SetDocumentBase(MasterSet->Base);
      if (picture) {
        Viewer->OpenImageFile(r.Name);
      } else if (text) {
        Viewer->OpenTextFile(r.Name);
      } else {
        switch (r.Kind) {
          case SourceFile:
            // A file takes its anchor as part of the name. Content of the other kinds has no name
            // to carry it, so the jump follows once it is open.
            Viewer->OpenFile(r.Name + Destination);
            break;
          case SourceBuffer:
            Viewer->OpenBuffer(r.Buffer, r.BuffSize);
            break;
          case SourceStrings:
            if (r.Strings) Viewer->OpenStrings(*r.Strings);
            break;
          default:
            if (r.Stream) Viewer->OpenStream(*r.Stream);
            break;
        }
        if (r.Kind != SourceFile) Viewer->JumpToAnchor(Destination);
      }
      StartFrameHistory(Source, Viewer->SavedPosition());
    }
  } catch (...) {
    // The error page needs a viewer, and a set that was only partly built must not stay on show
    // beside it.
    if (!Viewer) CreateFrameSetViewer();
    if (NestedSet) FreeNestedSet(NestedSet);
    ShowLoadError(r.Name, MaxErrorPageChars);
  }
  --MasterSet->NestLevel;
}

void TfvFrame::UnloadFrame() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  if (NestedSet) {
    for (auto& child : NestedSet->Children) child->UnloadFrame();
  } else if (Viewer) {
    // Position and form values are read before ClearView empties the document. The viewer itself
    // is kept, so that ReloadFrame can fill it again.
    UnloadPosition = Viewer->SavedPosition();
    UnloadFormData = Viewer->SaveFormState();
    Viewer->ClearView();
    Viewer->OnSoundRequest = nullptr;
  }
  Unloaded = true;
}

// Fills an unloaded frame again. A given position overrides the one UnloadFrame saved;
// SetTopHistoryIndex passes one when the set has a single viewer.
void TfvFrame::ReloadFrame(std::optional<TSavedPosition> position) {
  if (Source.empty()) {
    Unloaded = false;
    return;
  }
  TFrameSetViewer* fv = OwnerViewer();
  if (NestedSet) {
    for (auto& child : NestedSet->Children) child->ReloadFrame(position);
    // Marks the fixed lines again; the results are dropped.
    bool lower, upper;
    NestedSet->NoResizeQuery(lower, upper);
  } else if (Viewer) {
    bool request = fv->HasRequestEvents();
    try {
      Viewer->SetDocumentBase(MasterSet->Base);
      if (IsImageName(Source) && !request) {
        // A picture or text file that cannot be opened shows no error page, and the steps after it
        // still run.
        try {
          Viewer->OpenImageFile(Source);
        } catch (...) {
        }
      } else if (IsTextName(Source) && !request) {
        try {
          Viewer->OpenTextFile(Source);
        } catch (...) {
        }
      } else {
        EventRec r;
        if (MasterSet->RequestDocument(Source, r)) {
          switch (r.Kind) {
            case SourceFile:
              Viewer->OpenFile(r.Name);
              break;
            case SourceBuffer:
              Viewer->OpenBuffer(r.Buffer, r.BuffSize);
              break;
            case SourceStrings:
              if (r.Strings) Viewer->OpenStrings(*r.Strings);
              break;
            default:
              if (r.Stream) Viewer->OpenStream(*r.Stream);
              break;
          }
        } else {
          Viewer->OpenFile(Source);
        }
      }
      Viewer->SetSavedPosition(position.value_or(UnloadPosition));
      Viewer->RestoreFormState(UnloadFormData.get());
      // The saved form values serve one reload only, and are dropped after a failure as well.
      UnloadFormData.reset();
    } catch (...) {
      UnloadFormData.reset();
      ShowLoadError(Source, std::string::npos);
    }
  }
  Unloaded = false;
}

void TfvFrame::StartRefreshTimer(TObject* sender, int delay, const std::string& url) {
  TFrameSetViewer* fv = OwnerViewer();
  if (!(fv->fvOptions() & fvMetaRefresh)) return;
  // A relative address is taken from the frame's own document.
  if (url.empty())
    RefreshTarget = Source;
  else
    RefreshTarget = Viewer ? Viewer->ExpandDocumentPath(url) : fv->ExpandDocumentPath(url);
  // The target is tested as a file, so an address that names none arms no timer.
  if (!FileExists(RefreshTarget)) return;
  if (!RefreshTimer) RefreshTimer = std::make_unique<TTimer>(this);
  RefreshTimer->SetOnTimer([this](TObject* s) { RefreshTimerTick(s); });
  // A delay of 0 becomes one second. The upper bound keeps the product within an int.
  RefreshTimer->SetInterval(std::clamp(delay, 1, MaxRefreshSeconds) * 1000);
  RefreshTimer->SetEnabled(true);
}

void TfvFrame::RefreshTimerTick(TObject* sender) {
  // The timer is stopped first, so one refresh instruction gives one tick. The document loaded
  // next arms it again if it asks for a refresh.
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  if (Unloaded) return;
  TFrameSetViewer* fv = OwnerViewer();
  // The load below may give up this very frame, whose timer is still on the call stack. The scope
  // makes Dispose hold it back until the tick has returned.
  EventScope scope(fv);
  // With a single viewer the frame is the whole page, so the refresh is a top-level load or a full
  // reload. Otherwise only this frame changes and the step goes into its own history.
  if (MasterSet->Viewers.Count() != 1)
    fv->NavigateFrame(this, RefreshTarget, std::string(), true, true);
  else if (!AnsiSameText(RefreshTarget, MasterSet->CurrentFile))
    fv->LoadTop(RefreshTarget);
  else
    fv->ReloadAll();
}

// ---- frame history

void TfvFrame::StartFrameHistory(const std::string& name, const TSavedPosition& position) {
  // Index 0 is the newest entry. History (name and set) and HistoryEntries (position, form values,
  // sequence number) run in parallel and must be changed together.
  HistoryIndex = 0;
  History.InsertObject(0, name, NestedSet);
  auto* entry = new PositionObj;
  entry->SavedPos = position;
  entry->SeqNo = NextSeqNo();
  HistoryEntries.Insert(0, entry);
  MasterSet->CollectFrames();
  OwnerViewer()->RaiseHistoryChange();
}

// Records a step within the frame. The entry being left gets its last position, newer entries are
// dropped and the new one goes in front: from C, B, A with B shown, a step to D gives D, B, A.
void TfvFrame::PushFrameHistory(const std::string& newName, const TSavedPosition& newPosition,
                                const TSavedPosition& oldPosition, std::unique_ptr<TFreeList<TStringList>> form) {
  if (History.Count() > 0 && HistoryIndex < HistoryEntries.Count()) {
    PositionObj* current = HistoryEntries[HistoryIndex];
    current->SavedPos = oldPosition;
    // Form values are kept only when the name changes; a jump inside one document does not empty
    // its form.
    if (History.Strings(HistoryIndex) != newName) current->FormValues = std::move(form);
  }
  form.reset();
  // Newer entries go in the other frames as well, not just in this one, because a new step ends
  // the forward path of the whole page.
  MasterSet->TrimFrameForwardHistory();
  HistoryIndex = 0;
  History.InsertObject(0, newName, NestedSet);
  auto* entry = new PositionObj;
  entry->SavedPos = newPosition;
  entry->SeqNo = NextSeqNo();
  HistoryEntries.Insert(0, entry);
  MasterSet->CollectFrames();
  OwnerViewer()->RaiseHistoryChange();
}

// Moves the frame to another of its entries without adding one. The state being left is stored
// first; then the entry's set is shown again, or its document is opened by name.
void TfvFrame::SetFrameHistoryIndex(int index) {
  if (index == HistoryIndex || index < 0 || index >= History.Count() || index >= HistoryEntries.Count()) return;
  TFrameSetViewer* fv = OwnerViewer();
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  if (Viewer) {
    if (HistoryIndex < HistoryEntries.Count()) {
      PositionObj* current = HistoryEntries[HistoryIndex];
      current->SavedPos = Viewer->SavedPosition();
      current->FormValues = Viewer->SaveFormState();
    }
  } else if (NestedSet) {
    // The set is hidden, not freed, because its history entry still points at it. Its names are
    // given up so that links no longer find frames that are out of sight.
    NestedSet->UnloadFrame();
    MasterSet->UnregisterFrameNames(NestedSet);
    NestedSet->Hide();
    NestedSet = nullptr;
  }
  PositionObj* entry = HistoryEntries[index];
  const std::string name = History.Strings(index);
  if (auto* set = dynamic_cast<TSubFrameSet*>(History.Objects(index))) {
    NestedSet = set;
    DropViewer();
    SetFrameBevel(0);
    set->Show();
    // Without a given position, the frames of the set return to the places they saved when
    // unloaded.
    set->ReloadFrame(std::nullopt);
    MasterSet->RegisterFrameNames(set);
    set->ComputeDimensions(0, 0, set->Width(), set->Height());
    set->SizeChildren();
  } else {
    if (!Viewer) {
      CreateFrameSetViewer();
      SetFrameBevel(MasterSet->BorderSize);
    }
    // Two entries may differ only in position, after a jump within one document; then nothing is
    // loaded and only the position changes.
    if (Source != name) {
      fv->NavigateFrame(this, name, std::string(), false, false);
      // A name that turned out to be a frame-set document now shows as a nested set.
      if (NestedSet) History.PutObject(index, NestedSet);
      if (Viewer) Viewer->RestoreFormState(entry->FormValues.get());
      entry->FormValues.reset();
    }
    // The position comes last, since loading a document would replace it.
    if (Viewer) Viewer->SetSavedPosition(entry->SavedPos);
  }
  Source = name;
  HistoryIndex = index;
  MasterSet->CollectFrames();
  fv->RaiseHistoryChange();
  fv->MarkVisitedLinks();
}

// ---------------------------------------------------------------------------------------------
// TSubFrameSet

TSubFrameSet::TSubFrameSet(TWinControl* owner, TFrameSet* master) : TFrameBase(owner, master) {
  // Sub-sets copy the border of the top set, the only one that reads it from the attributes. The
  // top set passes a null master and sets its own.
  if (master) BorderSize = master->BorderSize;
}

TSubFrameSet::~TSubFrameSet() {
  RefreshTimer.reset();
  FDragLine.reset();
  while (!Children.empty()) Children.pop_back();
}

void TSubFrameSet::Resize() { SizeChildren(); }

TfvFrame* TSubFrameSet::AddFrame(const TAttributeList* attributes, const std::string& documentName) {
  // FinishFrameSet adds frames until there is one per entry, so MaxChildren must not be less than
  // the 20 entries ParseDimensions can return: a refusal here would keep that loop from ending.
  if (static_cast<int>(Children.size()) >= MaxChildren) return nullptr;
  auto frame = std::make_unique<TfvFrame>(this, attributes, MasterSet, ExtractFilePath(documentName));
  TfvFrame* raw = frame.get();
  Children.push_back(std::move(frame));
  raw->SetBounds(OuterBorder, OuterBorder, Width() - 2 * OuterBorder, Height() - 2 * OuterBorder);
  return raw;
}

void TSubFrameSet::ParseFrameSetAttributes(const TAttributeList& attributes) {
  // Dims counts from 1, like Sizes and the children in the layout loops, so entry 0 of the parsed
  // list goes to place 1.
  auto take = [this](const std::string& text) {
    std::vector<int> dims = ParseDimensions(text);
    NumDims = static_cast<int>(dims.size());
    for (int i = 0; i < NumDims; ++i) Dims[static_cast<size_t>(i + 1)] = dims[static_cast<size_t>(i)];
  };
  TAttribute* a;
  if (attributes.FindAttribute(RowsSy, a)) {
    Rows = true;
    take(a->Text);
  }
  // COLS counts only if ROWS is missing or has a single entry. rows="*" cols="50%,50%" gives two
  // columns, while two rows and two columns together give just the rows, not a grid.
  if (attributes.FindAttribute(ColsSy, a) && NumDims <= 1) {
    Rows = false;
    NumDims = 0;
    take(a->Text);
  }
  if (this == MasterSet && !(OwnerViewer()->fvOptions() & fvNoBorder)) {
    if (attributes.FindAttribute(BorderSy, a) || attributes.FindAttribute(FrameborderSy, a)) {
      BorderSize = std::max(0, a->Value);
      // Together the two make at least 2 pixels: a border of 0 gives an outer edge of 2, a border
      // of 1 an edge of 1, and from 2 up there is none.
      OuterBorder = std::max(2 - BorderSize, 0);
      if (OuterBorder >= 1) {
        SetBevelOuter(bvLowered);
        SetBevelWidth(OuterBorder);
      }
    } else {
      BorderSize = 2;
    }
  }
}

// Brings entries and children to the same number: a child without an entry gets one star, and an
// entry without a child gets an empty frame. With "50%,50%" and three children the third shares
// what is left, which is nothing.
void TSubFrameSet::FinishFrameSet() {
  int children = static_cast<int>(Children.size());
  while (NumDims < children) Dims[static_cast<size_t>(++NumDims)] = -1;
  while (NumDims > static_cast<int>(Children.size())) AddFrame(nullptr, std::string());
  Base = ParsedBase;
  BaseTarget = ParsedBaseTarget;
}

// Works out nominal sizes along the set's direction. For "100,50%,*,2*" in 600 pixels, 500 remain
// after the fixed part, the percentage takes 300, and the other 200 give a unit of 66: the sizes
// are 100, 300, 66 and 132. The missing 2 pixels do no harm, because SizeChildren scales by
// SizeTotal.
void TSubFrameSet::ComputeDimensions(int left, int top, int width, int height) {
  const int s = Rows ? height : width;
  const int n = std::min(NumDims, static_cast<int>(Children.size()));
  int fixed = 0, percent = 0, weight = 0;
  for (int i = 1; i <= n; ++i) {
    int d = Dims[static_cast<size_t>(i)];
    if (d >= 0)
      fixed += d;
    else if (d <= -100)
      percent += -d - 100;
    else
      weight += -d;
  }
  SizeTotal = 0;
  int rest = s - fixed;
  // Percentages refer to the full length but cannot exceed what the fixed sizes leave. "100%,100%"
  // in 600 has 600 to share, so each gets 300.
  int p = rest > 0 ? std::min(rest, SafeMulDiv(s, percent, 100)) : 0;
  int unit = rest > 0 && weight > 0 ? (rest - p) / weight : 0;
  for (int i = 1; i <= MaxChildren; ++i) {
    int d = Dims[static_cast<size_t>(i)];
    // When the fixed sizes alone fill the room they are shrunk in proportion and the other
    // children get 0: "400,400" in 600 gives 300 each. Places beyond the last child are zeroed so
    // that no old size remains.
    int& size = Sizes[static_cast<size_t>(i)];
    if (i > n)
      size = 0;
    else if (rest > 0)
      size = d >= 0 ? d : d <= -100 ? SafeMulDiv(-d - 100, p, percent) : -d * unit;
    else
      size = d >= 0 ? SafeMulDiv(d, s, fixed) : 0;
    SizeTotal += size;
  }
  int offset = 0;
  for (int i = 1; i <= n; ++i) {
    int size = Sizes[static_cast<size_t>(i)];
    TFrameBase* child = Children[static_cast<size_t>(i - 1)].get();
    if (Rows)
      child->ComputeDimensions(left, top + offset, width, size);
    else
      child->ComputeDimensions(left + offset, top, size, height);
    offset += size;
  }
}

// Scales the nominal sizes to the panel's real room and places the children. Lines[i] becomes the
// far edge of child i and Lines[0] is 0, so the lines that can be dragged are 1 to n - 1.
void TSubFrameSet::SizeChildren() {
  if (Children.empty()) return;
  TRect r = ClientRect();
  r = Rect(r.Left + OuterBorder, r.Top + OuterBorder, r.Right - OuterBorder, r.Bottom - OuterBorder);
  const int space = std::max(0, Rows ? r.Height() : r.Width());
  const int across = std::max(0, Rows ? r.Width() : r.Height());
  int pos = 0;
  Lines[0] = 0;
  const int n = std::min(static_cast<int>(Children.size()), MaxChildren);
  for (int i = 1; i <= n; ++i) {
    // No room at all gives every child the size 0.
    int s = std::max(0, SafeMulDiv(Sizes[static_cast<size_t>(i)], space, SizeTotal));
    TFrameBase* child = Children[static_cast<size_t>(i - 1)].get();
    if (Rows)
      child->SetBounds(r.Left, r.Top + pos, across, s);
    else
      child->SetBounds(r.Left + pos, r.Top, s, across);
    // What is inside a child is laid out explicitly, because its own sizes may have changed even
    // if its bounds have not.
    if (auto* set = dynamic_cast<TSubFrameSet*>(child))
      set->SizeChildren();
    else if (auto* frame = dynamic_cast<TfvFrame*>(child))
      frame->PlaceContent();
    pos += s;
    Lines[static_cast<size_t>(i)] = pos;
  }
}

// Child i lies between lines i - 1 and i, so a fixed child fixes both. A true result makes the
// parent fix the lines around this whole set. Marks are only added here; ResetFrameSet clears
// them.
bool TSubFrameSet::NoResizeQuery(bool& lower, bool& upper) {
  lower = upper = false;
  bool result = false;
  const int n = std::min(static_cast<int>(Children.size()), MaxChildren);
  for (int i = 1; i <= n; ++i) {
    bool l = false, u = false;
    if (Children[static_cast<size_t>(i - 1)]->NoResizeQuery(l, u)) {
      result = true;
      FixedLines[static_cast<size_t>(i - 1)] = true;
      FixedLines[static_cast<size_t>(i)] = true;
      if (i == 1 && l) lower = true;
      if (i == n && u) upper = true;
    }
  }
  return result;
}

void TSubFrameSet::CollectFrames() {
  for (auto& child : Children) child->CollectFrames();
}

void TSubFrameSet::StopTimers() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  for (auto& child : Children) child->StopTimers();
}

void TSubFrameSet::LoadFrame(const EventRec*) {
  for (auto& child : Children) child->LoadFrame();
}

void TSubFrameSet::UnloadFrame() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  for (auto& child : Children) child->UnloadFrame();
  TFrameSetViewer* fv = OwnerViewer();
  if (fv->OnSoundRequest) fv->OnSoundRequest(MasterSet, std::string(), 0, true);
  Unloaded = true;
}

void TSubFrameSet::ReloadFrame(std::optional<TSavedPosition> position) {
  for (auto& child : Children) child->ReloadFrame(position);
  // Only a set whose timer was armed before starts it again; ArmRefreshTimer also works out the
  // target and checks the file anew.
  if (RefreshDelay > 0 && RefreshTimer) ArmRefreshTimer();
  Unloaded = false;
}

void TSubFrameSet::ResetFrameSet() {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  // Last first; a child whose viewer is handling an event is freed once the event is over.
  while (!Children.empty()) {
    // The child leaves the list before it is disposed of, so code that runs during its destruction
    // does not meet it there.
    std::unique_ptr<TFrameBase> child = std::move(Children.back());
    Children.pop_back();
    child->StopTimers();
    OwnerViewer()->Dispose(std::move(child));
  }
  NumDims = 0;
  Rows = false;
  // The same set object is filled again when the current file is reloaded, so nothing of the old
  // layout may survive, least of all FixedLines, which is otherwise only added to.
  Dims.fill(0);
  Sizes.fill(0);
  Lines.fill(0);
  FixedLines.fill(false);
  SizeTotal = 0;
  LineIndex = 0;
  Base.clear();
  BaseTarget.clear();
}

void TSubFrameSet::FrameSetMetaHandler(TObject* sender, const std::string& httpEq, const std::string& name,
                                       const std::string& content) {
  TFrameSetViewer* fv = OwnerViewer();
  // The host sees each meta entry first, whatever the options are. The set's own handling,
  // including that of the character set, depends on fvMetaRefresh.
  if (fv->FOnMeta) fv->FOnMeta(sender, httpEq, name, content);
  if (!(fv->fvOptions() & fvMetaRefresh)) return;
  if (AnsiSameText(httpEq, "content-type")) {
    LocalCharSet = CharsetFromContentType(LocalCharSet, content);
  } else if (AnsiSameText(httpEq, "refresh")) {
    int delay;
    std::optional<std::string> url;
    if (!ReadRefreshContent(content, delay, url)) return;
    // A refresh without an address means the same document, which for a nested set is the source
    // of the frame around it.
    if (!url) {
      auto* frame = dynamic_cast<TfvFrame*>(Parent());
      url = frame ? frame->Source : std::string();
    }
    // Only noted here, during the parse. The load method arms the timer once the children are
    // loaded.
    RefreshURL = *url;
    RefreshDelay = delay;
  }
}

void TSubFrameSet::ArmRefreshTimer() {
  // A relative address is taken from the set's BASE, or else from the folder of its document.
  std::string target = UrlToDosPath(TrimBlanks(RefreshURL));
  if (!target.empty() && !IsFullPath(target)) {
    std::string document;
    if (auto* frame = dynamic_cast<TfvFrame*>(Parent()))
      document = frame->Source;
    else if (MasterSet)
      document = MasterSet->CurrentFile;
    if (!Base.empty() && !AnsiSameText(Base, "DosPath"))
      target = UrlToDosPath(Base) + target;
    else
      target = ExtractFilePath(document) + target;
  }
  RefreshTarget = target;
  // With no such file no timer is made, and ReloadFrame then does not try again.
  if (!FileExists(RefreshTarget)) return;
  if (!RefreshTimer) RefreshTimer = std::make_unique<TTimer>(this);
  RefreshTimer->SetOnTimer([this](TObject* sender) { RefreshTimerTick(sender); });
  RefreshTimer->SetInterval(std::clamp(RefreshDelay, 1, MaxRefreshSeconds) * 1000);
  RefreshTimer->SetEnabled(true);
}

void TSubFrameSet::RefreshTimerTick(TObject*) {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  // A nested set is replaced through the frame that holds it. The top set has no such frame and
  // overrides this method.
  auto* frame = dynamic_cast<TfvFrame*>(Parent());
  if (Unloaded || !frame) return;
  TFrameSetViewer* fv = OwnerViewer();
  EventScope scope(fv);
  auto [name, dest] = SplitAnchor(RefreshTarget);
  fv->NavigateFrame(frame, name, dest, true, true);
}

// ---- borders

bool TSubFrameSet::NearOuterEdge(int x, int y) const {
  // The test looks to both sides of an edge: in a set 200 wide, x from 197 to 203 is near the
  // right one.
  return std::abs(x) < DragEdgeDistance || std::abs(x - Width()) < DragEdgeDistance || std::abs(y) < DragEdgeDistance ||
         std::abs(y - Height()) < DragEdgeDistance;
}

// Keeps the dragged line at least one pixel from its neighbours: with lines at 0, 100 and 300, the
// first inner line may go from 1 to 299. If the neighbours leave no room the low bound is
// returned, because std::clamp must not be given a range whose ends are reversed.
int TSubFrameSet::ClampToDragRange(int p) const {
  if (LineIndex < 1 || LineIndex >= NumDims) return p;
  int low = Lines[static_cast<size_t>(LineIndex - 1)] + 1;
  int high = Lines[static_cast<size_t>(LineIndex + 1)] - 1;
  return high < low ? low : std::clamp(p, low, high);
}

// Only the marker, two pixels thick, follows the mouse. The frames keep their sizes until the
// button is released.
void TSubFrameSet::MoveDragLine(int x, int y) {
  if (!FDragLine) {
    FDragLine = std::make_unique<TPanel>(this);
    FDragLine->SetBevelOuter(bvNone);
    FDragLine->SetColor(clBtnShadow);
  }
  if (Rows)
    DragRect = Rect(0, ClampToDragRange(y) - 1, ClientWidth(), ClampToDragRange(y) + 1);
  else
    DragRect = Rect(ClampToDragRange(x) - 1, 0, ClampToDragRange(x) + 1, ClientHeight());
  FDragLine->SetBounds(DragRect.Left, DragRect.Top, DragRect.Width(), DragRect.Height());
  FDragLine->Show();
}

TRect TSubFrameSet::DragLineRect() const { return FDragLine ? DragRect : TRect{}; }

void TSubFrameSet::TrackBorderLine(TObject* sender, int x, int y) {
  auto* control = dynamic_cast<TWinControl*>(sender);
  if (TSubFrameSet* dragging = MasterSet->DragSet) {
    // The line follows the mouse in the coordinates of the set being dragged.
    TPoint from = OffsetInViewer(this), to = OffsetInViewer(dragging);
    dragging->MoveDragLine(x + from.X - to.X, y + from.Y - to.Y);
    return;
  }
  int p = Rows ? y : x;
  int best = 9999;
  // Finds the nearest inner line. Lines coincide when a child has no size, and the tie is settled
  // by the mouse's side: with both at 100, x = 102 picks the later line, which can move right, and
  // x = 98 the earlier, which can move left.
  for (int i = 1; i <= NumDims - 1 && i <= MaxChildren - 1; ++i) {
    int d = p - Lines[static_cast<size_t>(i)];
    if (std::abs(d) < std::abs(best)) {
      best = d;
      LineIndex = i;
    } else if (std::abs(d) == std::abs(best) && d >= 0) {
      LineIndex = i;
    }
  }
  if (!control) return;
  // Without inner lines best is still 9999 and the normal cursor stays. The split cursor is more
  // than decoration: BorderMouseDown takes it as the sign that a movable line was found.
  if (std::abs(best) <= DragSnapDistance && !FixedLines[static_cast<size_t>(LineIndex)])
    control->SetCursor(Rows ? crVSplit : crHSplit);
  else
    control->SetCursor(OwnerViewer()->Cursor());
}

void TSubFrameSet::BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  auto* parent = dynamic_cast<TFrameBase*>(Parent());
  // This set's outer edge is a line of the enclosing set, so the press is handed up in that set's
  // coordinates.
  if (parent && NearOuterEdge(x, y)) {
    parent->BorderMouseDown(sender, button, shift, x + Left(), y + Top());
    return;
  }
  auto* control = dynamic_cast<TWinControl*>(sender);
  if (button != mbLeft || !control) return;
  // The cursor shows that the last mouse move found a line near enough and not fixed; LineIndex
  // alone does not say so.
  if (control->Cursor() != crVSplit && control->Cursor() != crHSplit) return;
  if (LineIndex < 1 || LineIndex >= NumDims) return;
  MasterSet->DragSet = this;
  MoveDragLine(x, y);
}

void TSubFrameSet::BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  auto* parent = dynamic_cast<TFrameBase*>(Parent());
  // Once a drag is on, moves are no longer handed up: TrackBorderLine sends them to the set being
  // dragged.
  if (!MasterSet->DragSet && parent && NearOuterEdge(x, y)) {
    parent->BorderMouseMove(sender, shift, x + Left(), y + Top());
    return;
  }
  TrackBorderLine(sender, x, y);
}

void TSubFrameSet::BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  auto* parent = dynamic_cast<TFrameBase*>(Parent());
  if (MasterSet->DragSet == this) {
    // Releasing another button leaves the drag running.
    if (button != mbLeft) return;
    MasterSet->DragSet = nullptr;
    FDragLine.reset();
    int end = Lines[static_cast<size_t>(NumDims)];
    // A set without room keeps its sizes.
    if (end == 0 || SizeTotal == 0 || LineIndex < 1 || LineIndex >= NumDims) return;
    // Turns the new line back into nominal sizes. With a total of 600 shown in 300 pixels, moving
    // the line from 100 to 150 gives 150 * 600 / 300 = 300 for the first child and the same for
    // the second.
    Lines[static_cast<size_t>(LineIndex)] = ClampToDragRange(Rows ? y : x);
    Sizes[1] = MulDiv(Lines[1], SizeTotal, end);
    for (int i = 2; i <= NumDims; ++i)
      Sizes[static_cast<size_t>(i)] =
          MulDiv(Lines[static_cast<size_t>(i)] - Lines[static_cast<size_t>(i - 1)], SizeTotal, end);
    SizeChildren();
    Invalidate();
    return;
  }
  // The release may reach a set inside the one being dragged, so it is passed up until the
  // dragging set recognises itself.
  if (parent) parent->BorderMouseUp(sender, button, shift, x + Left(), y + Top());
}

// ---------------------------------------------------------------------------------------------
// TFrameSet

TFrameSet::TFrameSet(TFrameSetViewer* owner) : TSubFrameSet(owner, nullptr), FrameViewer(owner) {
  // A set cannot pass itself to its own base constructor, so the base gets null and what depends
  // on the master is filled in here.
  MasterSet = this;
  LocalCharSet = owner->CharSet();
  BorderSize = owner->fvOptions() & fvNoBorder ? 0 : 2;
  OuterBorder = 0;
  FrameNames.SetSorted(true);
  FrameNames.SetDuplicates(TDuplicates::dupIgnore);
}

TFrameSet::~TFrameSet() {
  // The frames take themselves out of the lists of this set, which must still exist.
  RefreshTimer.reset();
  while (!Children.empty()) Children.pop_back();
}

void TFrameSet::Resize() { FrameSetResized(); }

void TFrameSet::WireDragHandlers() {
  TFrameSetViewer* fv = FrameViewer;
  TDragDropEvent drop;
  TDragOverEvent over;
  // Without a host handler the functions stay empty, so that clearing the host's handler clears
  // those of the viewers as well.
  if (fv->OnDragDrop) drop = [fv](TObject* s, TObject* source, int x, int y) { fv->ChildDragDrop(s, source, x, y); };
  if (fv->OnDragOver)
    over = [fv](TObject* s, TObject* source, int x, int y, TDragState state, bool& accept) {
      fv->ChildDragOver(s, source, x, y, state, accept);
    };
  OnDragDrop = drop;
  OnDragOver = over;
  for (TDocViewer* viewer : Viewers) {
    viewer->SetOnDragDrop(drop);
    viewer->SetOnDragOver(over);
  }
}

void TFrameSet::FrameSetResized() {
  TRect r = ClientRect();
  r = Rect(r.Left + OuterBorder, r.Top + OuterBorder, r.Right - OuterBorder, r.Bottom - OuterBorder);
  // ComputeDimensions works from the attributes and discards sizes set by dragging, so it runs
  // only when the room has really changed. Setting OldWidth to 0 forces it.
  if (r.Width() != OldWidth || r.Height() != OldHeight) {
    ComputeDimensions(r.Left, r.Top, r.Width(), r.Height());
    SizeChildren();
  }
  OldWidth = r.Width();
  OldHeight = r.Height();
}

void TFrameSet::FinishFrameSet() {
  Title = ParsedTitle;
  TSubFrameSet::FinishFrameSet();
  ComputeDimensions(0, 0, ClientWidth(), ClientHeight());
}

void TFrameSet::CollectFrames() {
  // The list is rebuilt from the tree on each call. It must be renewed whenever a frame changes
  // what it shows, since the history steps choose among these frames.
  Frames.Clear();
  TSubFrameSet::CollectFrames();
}

void TFrameSet::Repaint() {
  for (TfvFrame* frame : Frames) frame->Repaint();
  TWinControl::Repaint();
}

void TFrameSet::BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  TrackBorderLine(sender, x, y);
  // Neither end of the set is a line between frames, so no split cursor may stay there.
  if (!DragSet && (LineIndex == 0 || LineIndex == NumDims)) {
    TCursor cursor = FrameViewer->Cursor();
    if (auto* control = dynamic_cast<TWinControl*>(sender)) control->SetCursor(cursor);
    SetCursor(cursor);
  }
}

void TFrameSet::RefreshTimerTick(TObject*) {
  if (RefreshTimer) RefreshTimer->SetEnabled(false);
  // A set that is only kept for the history must not replace the page now shown.
  if (FrameViewer->CurFrameSet() != this) return;
  EventScope scope(FrameViewer);
  FrameViewer->LoadTop(RefreshTarget);
}

void TFrameSet::ResetFrameSet() {
  // The children are given up first. Some may wait to be freed, and clearing the lists afterwards
  // removes the entries those still have.
  TSubFrameSet::ResetFrameSet();
  FrameNames.Clear();
  Viewers.Clear();
  Frames.Clear();
  DragSet = nullptr;
  Title.clear();
  CurrentFile.clear();
  OldWidth = OldHeight = 0;
  FocusedViewer = nullptr;
}

// Used when a set comes back into view. A name that another frame has taken in the meantime stays
// with that frame.
void TFrameSet::RegisterFrameNames(TSubFrameSet* set) {
  for (auto& child : set->Children) {
    if (auto* frame = dynamic_cast<TfvFrame*>(child.get())) {
      if (frame->FrameName.empty()) continue;
      std::string key = AnsiUpperCase(frame->FrameName);
      if (FrameNames.IndexOf(key) < 0) FrameNames.AddObject(key, frame);
    } else if (auto* nested = dynamic_cast<TSubFrameSet*>(child.get())) {
      RegisterFrameNames(nested);
    }
  }
}

// Removes only entries that point at this set's own frames, so a duplicate name registered by
// another frame remains.
void TFrameSet::UnregisterFrameNames(TSubFrameSet* set) {
  for (auto& child : set->Children) {
    if (auto* frame = dynamic_cast<TfvFrame*>(child.get())) {
      if (frame->FrameName.empty()) continue;
      int i = FrameNames.IndexOf(AnsiUpperCase(frame->FrameName));
      if (i >= 0 && FrameNames.Objects(i) == frame) FrameNames.Delete(i);
    } else if (auto* nested = dynamic_cast<TSubFrameSet*>(child.get())) {
      UnregisterFrameNames(nested);
    }
  }
}

// A single viewer counts as active without having had the focus. With several it is the one last
// entered, and null if there is none.
TDocViewer* TFrameSet::ActiveViewer() { return Viewers.Count() == 1 ? Viewers[0] : FocusedViewer; }

void TFrameSet::ViewerEntered(TObject* sender) {
  if (auto* viewer = dynamic_cast<TDocViewer*>(sender)) FocusedViewer = viewer;
}

// Removes the raw pointers the shared lists hold to a viewer. It must run before the viewer is
// freed or handed to Dispose.
void TFrameSet::ForgetViewer(TDocViewer* viewer) {
  Viewers.Remove(viewer);
  if (FocusedViewer == viewer) FocusedViewer = nullptr;
  FrameViewer->BusyChildren.Remove(viewer);
}

bool TFrameSet::HasRequestEvents() const { return FrameViewer->HasRequestEvents(); }

// Asks the first handler assigned, in the order strings, stream, buffer, file; the later ones are
// not tried if it has nothing. False means the caller has to find the content itself. The record
// points at the host's own data rather than a copy, so it must be used while that data lasts.
bool TFrameSet::RequestDocument(const std::string& src, EventRec& rec) {
  rec = EventRec{};
  rec.Name = src;
  TFrameSetViewer* fv = FrameViewer;
  if (fv->OnStringsRequest) {
    const TStringList* strings = nullptr;
    fv->OnStringsRequest(this, src, strings);
    if (!strings) return false;
    rec.Kind = SourceStrings;
    rec.Strings = strings;
    return true;
  }
  if (fv->OnStreamRequest) {
    const std::string* stream = nullptr;
    fv->OnStreamRequest(this, src, stream);
    if (!stream) return false;
    rec.Kind = SourceStream;
    rec.Stream = stream;
    return true;
  }
  if (fv->OnBufferRequest) {
    const char* buffer = nullptr;
    int size = 0;
    fv->OnBufferRequest(this, src, buffer, size);
    // A buffer without a positive size counts as no answer.
    if (!buffer || size <= 0) return false;
    rec.Kind = SourceBuffer;
    rec.Buffer = buffer;
    rec.BuffSize = size;
    return true;
  }
  if (fv->OnFileRequest) {
    std::string newName;
    fv->OnFileRequest(this, src, newName);
    if (newName.empty()) return false;
    // Only the name is replaced: the record keeps the kind that a fresh EventRec has.
    rec.Name = newName;
    return true;
  }
  return false;
}

void TFrameSet::LoadTopDocument(const std::string& name, const std::string& dest) {
  ResetFrameSet();
  NestLevel = 0;
  EventRec rec;
  bool request = HasRequestEvents();
  bool picture = IsImageName(name) && !request;
  bool text = IsTextName(name) && !request;
  // Without an answer from the host the name is taken as a file, and CurrentFile becomes its full
  // path. With an answer it stays the name as asked, since LoadTop later compares against it.
  if (picture || text || !RequestDocument(name, rec)) {
    rec = EventRec{};
    rec.Name = ExpandFileName(name);
    CurrentFile = rec.Name;
  } else {
    CurrentFile = name;
  }
  // Cleared before the parse, which sets it again if the document asks for a refresh.
  RefreshDelay = 0;
  if (!picture && !text && IsFrameSetDocument(rec.Kind, rec.Name, rec.Strings, rec.Stream, rec.Buffer, rec.BuffSize)) {
    FrameViewer->ParseFrameSetDocument(this, rec.Kind, rec.Name, rec.Strings, rec.Stream, rec.Buffer, rec.BuffSize);
    for (auto& child : Children) child->LoadFrame();
    FrameSetResized();
    bool lower, upper;
    NoResizeQuery(lower, upper);
    if (RefreshDelay > 0) ArmRefreshTimer();
  } else {
    // A plain document is shown as a set with a single frame, so that the rest of the code has one
    // structure to deal with.
    TfvFrame* frame = AddFrame(nullptr, rec.Name);
    bool fromRecord = request && !picture && !text;
    // For requested content the frame keeps the name as asked, so that a reload puts the same
    // question to the host. The record goes along to LoadFrame, which then need not ask again.
    frame->Source = fromRecord ? name : rec.Name;
    frame->Destination = dest;
    FinishFrameSet();
    // A plain document has no frame-set BASE: what an earlier parse left is not taken.
    Base.clear();
    BaseTarget.clear();
    FrameSetResized();
    frame->LoadFrame(fromRecord ? &rec : nullptr);
    if (frame->Viewer) {
      // FinishFrameSet has just taken the title from the parse variables; the viewer's own title
      // is the right one here.
      Title = frame->Viewer->DocumentTitle();
      BaseTarget = frame->Viewer->DocumentBaseTarget();
    }
  }
}

// Drops the entries newer than the one shown in each listed frame, then the nested sets that
// served only those. HistoryIndex says how many there are: with index 2, entries 0 and 1 go.
void TFrameSet::TrimFrameForwardHistory() {
  std::vector<TSubFrameSet*> noted;
  for (TfvFrame* frame : Frames) {
    for (int k = 0; k < frame->HistoryIndex && frame->History.Count() > 0; ++k) {
      if (auto* set = dynamic_cast<TSubFrameSet*>(frame->History.Objects(0)))
        if (std::find(noted.begin(), noted.end(), set) == noted.end()) noted.push_back(set);
      frame->History.Delete(0);
      if (frame->HistoryEntries.Count() > 0) {
        delete frame->HistoryEntries[0];
        frame->HistoryEntries.Delete(0);
      }
    }
    frame->HistoryIndex = 0;
  }
  // A set may appear in several entries, so those still found in what remains are struck off the
  // list before anything is freed.
  for (TfvFrame* frame : Frames)
    for (int i = 0; i < frame->History.Count(); ++i)
      noted.erase(std::remove(noted.begin(), noted.end(), frame->History.Objects(i)), noted.end());
  for (TSubFrameSet* set : noted) {
    if (auto* owner = dynamic_cast<TfvFrame*>(set->Parent())) {
      // A set on show is spared even if no entry names it.
      if (owner->NestedSet != set) owner->FreeNestedSet(set);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TFVBase: shared settings and commands

TFVBase::TFVBase(TWinControl* owner) : TFrameSetViewerBase(owner) {
  SetBounds(Left(), Top(), 150, 150);
  SetTabStop(false);
  FImageCache = std::make_unique<TStringBitmapList>();
  // The qualified call sets the cursor of this control alone; the class's own SetCursor also goes
  // through the viewers.
  TWinControl::SetCursor(2);
  SetColor(FDefBackground);
}

TFVBase::~TFVBase() = default;

void TFVBase::SetBusyParts(bool own, bool children) {
  bool old = OwnBusy || ChildBusy;
  OwnBusy = own;
  ChildBusy = children;
  // The host hears only of changes in the combined state: a child that starts while another is
  // still busy raises no second event.
  if ((own || children) != old && OnProcessing) OnProcessing(this, own || children);
}

void TFVBase::ChildBusyChanged(TObject* sender, bool processingOn) {
  if (processingOn) {
    // Senders are listed once, so a repeated start needs only one end. The busy state lasts until
    // the list is empty.
    if (BusyChildren.IndexOf(sender) < 0) BusyChildren.Add(sender);
  } else {
    BusyChildren.Remove(sender);
  }
  SetBusyParts(OwnBusy, !BusyChildren.Empty());
}

void TFVBase::SetFocus() {
  TDocViewer* viewer = ActiveViewer();
  if (viewer && viewer->CanFocus()) {
    // If the viewer cannot take the focus after all, the frame viewer takes it itself.
    try {
      viewer->SetFocus();
      return;
    } catch (...) {
    }
  }
  TWinControl::SetFocus();
}

void TFVBase::CopyText() {
  TDocViewer* viewer = ActiveViewer();
  if (!viewer) return;
  int length = viewer->SelectionLength();
  if (length == 0) return;
  // The length may be negative, so its size is what counts. From 32000 characters up the copy is
  // refused with an exception.
  if (std::abs(length) >= 32000) throw EBufferTooSmall("Selected text exceeds buffer size");
  viewer->CopyText();
}

void TFVBase::SelectAllText() {
  if (TDocViewer* viewer = ActiveViewer()) viewer->SelectAllText();
}

void TFVBase::ChildDragDrop(TObject*, TObject* source, int x, int y) {
  // The host gets the frame viewer as sender, not the inner viewer under the mouse.
  if (OnDragDrop) OnDragDrop(this, source, x, y);
}

void TFVBase::ChildDragOver(TObject*, TObject* source, int x, int y, TDragState state, bool& accept) {
  if (OnDragOver) OnDragOver(this, source, x, y, state, accept);
}

bool TFVBase::FindInDocument(const std::string& s, bool matchCase) {
  TDocViewer* viewer = ActiveViewer();
  return viewer ? viewer->FindInDocument(s, matchCase) : false;
}

void TFVBase::SetViewImages(bool value) {
  // A change made during a load is ignored without notice, so the property still has its old value
  // afterwards.
  if (value == FViewImages || IsBusy()) return;
  FViewImages = value;
  ForEachViewer([value](TDocViewer& v) { v.SetViewImages(value); });
}

void TFVBase::SetImageCacheCount(int value) {
  if (value == FImageCacheCount || IsBusy()) return;
  FImageCacheCount = value;
  ForEachViewer([value](TDocViewer& v) { v.SetImageCacheCount(value); });
}

void TFVBase::SetNoSelect(bool value) { ShareSetting(FNoSelect, value, &TDocViewer::SetNoSelect); }

void TFVBase::SetOnBitmapRequest(TGetBitmapEvent handler) {
  ShareEvent(FOnBitmapRequest, std::move(handler), &TDocViewer::SetOnBitmapRequest);
}

void TFVBase::SetOnImageRequest(TGetImageEvent handler) {
  ShareEvent(FOnImageRequest, std::move(handler), &TDocViewer::SetOnImageRequest);
}

void TFVBase::SetOnFormSubmit(TFormSubmitEvent handler) {
  ShareEvent(FOnFormSubmit, std::move(handler), &TDocViewer::OnFormSubmit);
}

void TFVBase::SetOnMeta(TMetaType handler) { ShareEvent(FOnMeta, std::move(handler), &TDocViewer::OnMeta); }

void TFVBase::SetOnScript(TScriptEvent handler) { ShareEvent(FOnScript, std::move(handler), &TDocViewer::SetOnScript); }

void TFVBase::SetOnImageClick(TImageClickEvent handler) {
  ShareEvent(FOnImageClick, std::move(handler), &TDocViewer::OnImageClick);
}

void TFVBase::SetOnImageOver(TImageOverEvent handler) {
  ShareEvent(FOnImageOver, std::move(handler), &TDocViewer::OnImageOver);
}

void TFVBase::SetOnRightClick(TRightClickEvent handler) {
  ShareEvent(FOnRightClick, std::move(handler), &TDocViewer::OnRightClick);
}

void TFVBase::SetOnMouseDouble(TMouseEvent handler) {
  ShareEvent(FOnMouseDouble, std::move(handler), &TDocViewer::OnMouseDouble);
}

void TFVBase::SetOnObjectClick(TObjectClickEvent handler) {
  ShareEvent(FOnObjectClick, std::move(handler), &TDocViewer::SetOnObjectClick);
}

void TFVBase::SetOnPanelCreate(TPanelCreateEvent handler) {
  ShareEvent(FOnPanelCreate, std::move(handler), &TDocViewer::SetOnPanelCreate);
}

void TFVBase::SetOnPanelDestroy(TPanelDestroyEvent handler) {
  ShareEvent(FOnPanelDestroy, std::move(handler), &TDocViewer::SetOnPanelDestroy);
}

void TFVBase::SetServerRoot(const std::string& root) {
  std::string r = TrimBlanks(root);
  // One closing separator is removed: "C:\web\" is kept as "C:\web".
  if (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
  FServerRoot = r;
}

void TFVBase::SetPrintMarginLeft(double value) { ShareSetting(FPrintMargins[0], value, &TDocViewer::PrintMarginLeft); }

void TFVBase::SetPrintMarginRight(double value) {
  ShareSetting(FPrintMargins[1], value, &TDocViewer::PrintMarginRight);
}

void TFVBase::SetPrintMarginTop(double value) { ShareSetting(FPrintMargins[2], value, &TDocViewer::PrintMarginTop); }

void TFVBase::SetPrintMarginBottom(double value) {
  ShareSetting(FPrintMargins[3], value, &TDocViewer::PrintMarginBottom);
}

void TFVBase::SetMarginWidth(int value) { ShareSetting(FMarginWidth, value, &TDocViewer::MarginWidth); }

void TFVBase::SetMarginHeight(int value) { ShareSetting(FMarginHeight, value, &TDocViewer::MarginHeight); }

void TFVBase::SetOnPrintHeader(TPagePrinted handler) {
  ShareEvent(FOnPrintHeader, std::move(handler), &TDocViewer::OnPrintHeader);
}

void TFVBase::SetOnPrintFooter(TPagePrinted handler) {
  ShareEvent(FOnPrintFooter, std::move(handler), &TDocViewer::OnPrintFooter);
}

void TFVBase::SetVisitedMaxCount(int value) {
  value = std::max(0, value);
  if (value == FVisitedMaxCount) return;
  FVisitedMaxCount = value;
  // The newest addresses stand in front, so shortening from the end drops the oldest. A maximum of
  // 0 turns the feature off, and then the marks already on links have to be cleared too, since
  // MarkVisitedLinks only ever sets them.
  if (value > 0) {
    while (FVisited.Count() > value) FVisited.Delete(FVisited.Count() - 1);
    return;
  }
  FVisited.Clear();
  ForEachViewer([](TDocViewer& v) {
    for (TFontObj* run : v.SectionList()->LinkFonts) run->SetVisited(false);
  });
  Repaint();
}

void TFVBase::SetDefBackground(TColor color) {
  if (color == FDefBackground) return;
  FDefBackground = color;
  ForEachViewer([color](TDocViewer& v) { v.SetDefBackground(color); });
  SetColor(color);
}

void TFVBase::SetDefFontName(const std::string& name) {
  if (AnsiSameText(name, FDefFontName)) return;
  FDefFontName = name;
  GiveEveryViewer(&TDocViewer::SetDefFontName, name);
}

void TFVBase::SetDefPreFontName(const std::string& name) {
  if (AnsiSameText(name, FDefPreFontName)) return;
  FDefPreFontName = name;
  GiveEveryViewer(&TDocViewer::SetDefPreFontName, name);
}

void TFVBase::SetDefFontSize(int size) { ShareSetting(FDefFontSize, size, &TDocViewer::SetDefFontSize); }

void TFVBase::SetDefFontColor(TColor color) { ShareSetting(FDefFontColor, color, &TDocViewer::SetDefFontColor); }

void TFVBase::SetDefHotSpotColor(TColor color) {
  ShareSetting(FDefHotSpotColor, color, &TDocViewer::SetDefHotSpotColor);
}

void TFVBase::SetDefVisitedLinkColor(TColor color) {
  ShareSetting(FDefVisitedLinkColor, color, &TDocViewer::SetDefVisitedLinkColor);
}

void TFVBase::SetDefOverLinkColor(TColor color) {
  ShareSetting(FDefOverLinkColor, color, &TDocViewer::SetDefOverLinkColor);
}

void TFVBase::SetHistoryMaxCount(int value) {
  if (value == FHistoryMaxCount || value < 0) return;
  EraseHistory();
  // Every viewer's own history goes too, whether the cap rises or falls.
  ForEachViewer([value](TDocViewer& v) {
    v.EraseHistory();
    v.SetHistoryMaxCount(value);
  });
  FHistoryMaxCount = value;
}

void TFVBase::SetCursor(TCursor cursor) {
  if (cursor == Cursor()) return;
  ForEachViewer([cursor](TDocViewer& v) { v.SetCursor(cursor); });
  TWinControl::SetCursor(cursor);
}

void TFVBase::SetCharSet(TFontCharset charset) { ShareSetting(FCharSet, charset, &TDocViewer::SetCharSet); }

// ---------------------------------------------------------------------------------------------
// TFrameSetViewer: loading and link targets

TFrameSetViewer::TFrameSetViewer(TWinControl* owner) : TFVBase(owner) {
  FReaper = std::make_unique<TTimer>(this);
  FReaper->SetEnabled(false);
  FReaper->SetInterval(1);
  FReaper->SetOnTimer([this](TObject*) {
    // Runs once per start. The tick comes through the message loop, normally after the event that
    // filled the queue, but an event may itself pump messages. Then nothing is freed, and the
    // queue waits for a later Dispose or the destructor.
    FReaper->SetEnabled(false);
    if (FEventDepth == 0) ReapDisposed();
  });
  FCurFrameSet = NewTopSet();
  FCurFrameSet->OuterBorder = 2;
  FCurFrameSet->SetBevelOuter(bvLowered);
  FCurFrameSet->SetBevelWidth(2);
}

TFrameSetViewer::~TFrameSetViewer() {
  // The waiting controls are freed while the frame sets still exist, because a frame's destructor
  // reaches into its master set. The history and FCurFrameSet are raw pointers and go before the
  // sets they point at.
  FReaper.reset();
  ReapDisposed();
  History.Clear();
  FCurFrameSet = nullptr;
  FFrameSets.clear();
}

// Takes ownership and hides the control at once, but frees it only when no event is running. While
// others are waiting the new one joins the end of the queue, so that the order of freeing is kept.
void TFrameSetViewer::Dispose(std::unique_ptr<TWinControl> control) {
  if (!control) return;
  control->Hide();
  if (FEventDepth > 0 || !FDisposed.empty()) {
    FDisposed.push_back(std::move(control));
    if (FEventDepth == 0)
      ReapDisposed();
    else if (FReaper)
      FReaper->SetEnabled(true);
    return;
  }
  control.reset();
}

void TFrameSetViewer::ReapDisposed() {
  // Freed in the order they were given up: viewers before the frames that held them.
  std::vector<std::unique_ptr<TWinControl>> doomed = std::move(FDisposed);
  FDisposed.clear();
  for (auto& control : doomed) control.reset();
}

TFrameSet* TFrameSetViewer::NewTopSet() {
  auto set = std::make_unique<TFrameSet>(this);
  TFrameSet* raw = set.get();
  FFrameSets.push_back(std::move(set));
  raw->SetAlign(alClient);
  raw->WireDragHandlers();
  return raw;
}

void TFrameSetViewer::FreeFrameSet(TFrameSet* set) {
  // The current set is refused. A caller that wants to drop it must make another set current
  // first, as LoadTop does after a failed load.
  if (!set || set == FCurFrameSet) return;
  auto it = std::find_if(FFrameSets.begin(), FFrameSets.end(), [set](const auto& p) { return p.get() == set; });
  if (it == FFrameSets.end()) return;
  std::unique_ptr<TFrameSet> owned = std::move(*it);
  FFrameSets.erase(it);
  owned->StopTimers();
  Dispose(std::move(owned));
}

void TFrameSetViewer::FreeUnusedFrameSet(TFrameSet* set) {
  // One set may stand in several history entries, so it is freed only when the last of them is
  // gone and it is not on show.
  if (set && set != FCurFrameSet && History.IndexOfObject(set) < 0) FreeFrameSet(set);
}

void TFrameSetViewer::StopSounds() {
  if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
}

void TFrameSetViewer::OpenFile(const std::string& name) {
  if (IsBusy()) return;
  auto [file, dest] = SplitAnchor(name);
  // The test uses the name without its anchor, while the load gets the whole.
  if (!FileExists(file)) throw EfvLoadError("Can't locate file: " + file);
  LoadTop(name);
}

void TFrameSetViewer::OpenImageFile(const std::string& name) {
  if (IsImageName(name)) OpenFile(name);
}

void TFrameSetViewer::LoadTop(const std::string& name) {
  OwnBusyScope busy(*this, OwnBusy, OnProcessing);
  auto [n, dest] = SplitAnchor(name);
  std::string oldFile = FCurFrameSet->CurrentFile;
  BusyChildren.Clear();
  StopSounds();
  // The top history keeps a position only for pages with one viewer; in a page of several frames
  // each frame remembers its own.
  auto onlyViewerPosition = [](TFrameSet* set) {
    return set->Viewers.Count() == 1 ? set->Viewers[0]->SavedPosition() : TSavedPosition{};
  };
  if (!AnsiSameText(n, oldFile)) {
    TFrameSet* oldSet = FCurFrameSet;
    TFrameSet* newSet = NewTopSet();
    newSet->Hide();
    // The new set must be current while it loads, because shared code such as ActiveViewer and the
    // path rules goes through FCurFrameSet. It stays hidden until then, so the old page remains in
    // place if the load fails.
    FCurFrameSet = newSet;
    try {
      newSet->LoadTopDocument(n, dest);
    } catch (...) {
      // This must come before FreeFrameSet, which refuses to free the current set.
      FCurFrameSet = oldSet;
      FreeFrameSet(newSet);
      throw;
    }
    // Read before UnloadFrame, which empties the viewer.
    TSavedPosition oldPosition = onlyViewerPosition(oldSet);
    oldSet->UnloadFrame();
    newSet->Show();
    oldSet->Hide();
    newSet->Invalidate();
    PushTopHistory(oldSet, oldPosition);
  } else {
    TSavedPosition oldPosition = onlyViewerPosition(FCurFrameSet);
    // The same file is loaded into the same set, whose frames are replaced; the earlier state
    // survives only as a position in the history.
    FCurFrameSet->LoadTopDocument(n, dest);
    PushTopHistorySame(oldPosition);
  }
  AddVisited(n + dest);
  MarkVisitedLinks();
}

void TFrameSetViewer::ReloadAll() {
  OwnBusyScope busy(*this, OwnBusy, OnProcessing);
  BusyChildren.Clear();
  // Unloading stores positions and form values, and reloading puts them back, so the reader keeps
  // the place.
  FCurFrameSet->UnloadFrame();
  FCurFrameSet->ReloadFrame(std::nullopt);
  MarkVisitedLinks();
}

// Turns whatever form the host answers in into a string. The viewer receives a pointer, so the
// bytes lie in a member that outlives this call; the next request overwrites them. Without an
// answer the pointer is left untouched.
void TFrameSetViewer::StreamRequestBridge(TObject*, const std::string& src, const std::string*& stream) {
  EventRec rec;
  if (!FCurFrameSet->RequestDocument(src, rec)) return;
  switch (rec.Kind) {
    case SourceFile:
      if (!ReadFileBytes(rec.Name, BridgeStream)) BridgeStream.clear();
      break;
    case SourceBuffer:
      BridgeStream.assign(rec.Buffer, static_cast<size_t>(rec.BuffSize));
      break;
    case SourceStrings:
      BridgeStream = rec.Strings->Text();
      break;
    default:
      BridgeStream = *rec.Stream;
      break;
  }
  stream = &BridgeStream;
}

bool TFrameSetViewer::FireTargetClick() {
  bool handled = false;
  if (OnHotSpotTargetClick) OnHotSpotTargetClick(this, LastTarget, LastURL, handled);
  return handled;
}

void TFrameSetViewer::ChildLinkClicked(TObject* sender, const std::string& src, bool& handled) {
  if (IsBusy()) {
    // A click during a load is swallowed: reporting it as handled keeps the viewer from following
    // the link itself.
    handled = true;
    return;
  }
  EventScope scope(this);
  LastURL = src;
  LastTarget = EffectiveTarget();
  handled = FireTargetClick();
  if (handled) return;
  // From here on the click counts as handled, even where it leads nowhere, because the frames are
  // managed here and not in the sending viewer.
  handled = true;
  auto [s, dest] = SplitAnchor(src);
  std::string query;
  // The anchor is already off, so "a.htm?x=1#p" ends as "a.htm", "?x=1" and "#p". The document is
  // loaded without the query.
  if (size_t q = s.find('?'); q != std::string::npos) {
    query = s.substr(q);
    s.resize(q);
  }
  auto* senderViewer = dynamic_cast<TDocViewer*>(sender);
  if (!s.empty() && !HasRequestEvents() && senderViewer) s = senderViewer->ExpandDocumentPath(s);
  auto* senderFrame = senderViewer ? dynamic_cast<TfvFrame*>(senderViewer->Frame()) : nullptr;

  const std::string& t = LastTarget;
  TfvFrame* frame = nullptr;
  // Frame names are tried before "_top" and "_parent", so a frame that bears such a name wins. A
  // null frame at the end means a top-level load.
  int named = t.empty() ? -1 : FCurFrameSet->FrameNames.IndexOf(AnsiUpperCase(t));
  if (t.empty() || AnsiSameText(t, "_self")) {
    if (!senderFrame) return;
    frame = senderFrame;
  } else if (named >= 0) {
    frame = static_cast<TfvFrame*>(FCurFrameSet->FrameNames.Objects(named));
  } else if (AnsiSameText(t, "_top")) {
    frame = nullptr;
  } else if (AnsiSameText(t, "_parent")) {
    if (senderFrame) {
      // Climbs over the sets to the next frame above the sender. If the current set is reached
      // first there is none, and the link replaces the whole page.
      TWinControl* p = senderFrame->Parent();
      while (p && !dynamic_cast<TfvFrame*>(p) && p != FCurFrameSet) p = p->Parent();
      frame = dynamic_cast<TfvFrame*>(p);
    }
  } else {
    // A target nobody here has, "_blank" included, is the host's business; without a handler the
    // link does nothing.
    if (OnBlankWindowRequest) {
      AddVisited(s + query + dest);
      MarkVisitedLinks();
      OnBlankWindowRequest(this, t, src);
    }
    return;
  }

  OwnBusyScope busy(*this, OwnBusy, OnProcessing);
  // In a page with one viewer a link to another file is a top-level load and goes into the main
  // history. A pure anchor or the current file stays within the frame.
  if (frame && FCurFrameSet->Viewers.Count() == 1 && !s.empty() && !AnsiSameText(s, FCurFrameSet->CurrentFile))
    frame = nullptr;
  if (frame)
    NavigateFrame(frame, s, dest, true, false);
  else
    LoadTop(s + dest);
  // The load has noted the address without its query; the full one is added so that the link
  // itself is recognised as visited.
  if (!query.empty()) AddVisited(s + query + dest);
  MarkVisitedLinks();
}

void TFrameSetViewer::ChildLinkCovered(TObject* sender, const std::string& src) {
  if (!OnHotSpotTargetCovered) return;
  auto* viewer = dynamic_cast<TDocViewer*>(sender);
  OnHotSpotTargetCovered(sender, viewer ? viewer->HoverTarget() : std::string(), src);
}

std::string TFrameSetViewer::EffectiveTarget() {
  TDocViewer* viewer = ActiveViewer();
  if (!viewer) return std::string();
  std::string t = viewer->HoverTarget();
  // The link's own target comes first, then the document's, then that of the set holding the
  // frame.
  if (t.empty()) t = viewer->DocumentBaseTarget();
  if (t.empty())
    if (auto* frame = dynamic_cast<TfvFrame*>(viewer->Frame())) t = frame->ParentSet->BaseTarget;
  return t;
}

std::string TFrameSetViewer::EffectiveBase() {
  TDocViewer* viewer = ActiveViewer();
  if (!viewer) return std::string();
  std::string b = viewer->DocumentBase();
  if (b.empty())
    if (auto* frame = dynamic_cast<TfvFrame*>(viewer->Frame())) b = frame->ParentSet->Base;
  return b;
}

std::string TFrameSetViewer::ExpandDocumentPath(const std::string& url) {
  std::string r = QualifyDosPath(TrimBlanks(url), FServerRoot);
  // A full path needs no base. Otherwise the effective base applies, then the active viewer's
  // document, and last the folder of the top document.
  if (IsFullPath(r)) return r;
  std::string base = EffectiveBase();
  if (AnsiSameText(base, "DosPath")) return r;
  if (!base.empty()) return UrlToDosPath(base) + r;
  if (TDocViewer* viewer = ActiveViewer()) return viewer->ExpandDocumentPath(r);
  return ExtractFilePath(FCurFrameSet->CurrentFile) + r;
}

// Shows another document, or another place, in one frame. There are four cases: content that needs
// a new viewer or set, another document in the present viewer, the same name in a viewer (reload
// or jump), and the same name for a nested set (its frames go back to their first documents). A
// failure restores the frame's Source and is passed on.
void TFrameSetViewer::NavigateFrame(TfvFrame* frame, const std::string& newName, const std::string& dest,
                                    bool withHistory, bool reload) {
  if (frame->RefreshTimer) frame->RefreshTimer->SetEnabled(false);
  const std::string oldName = frame->Source;
  // A copy, because newName may refer to a string of the frame itself, and Source is overwritten
  // on the next line.
  const std::string s = newName.empty() ? oldName : newName;
  frame->Source = s;
  const bool same = AnsiSameText(s, oldName);
  const bool request = HasRequestEvents();
  const bool picture = IsImageName(s) && !request;
  const bool text = IsTextName(s) && !request;
  EventRec rec;
  rec.Name = s;
  if (!picture && !text && !same && !FCurFrameSet->RequestDocument(s, rec)) {
    rec = EventRec{};
    rec.Name = s;
  }
  const std::string n = rec.Name;

  auto openHtml = [&](TDocViewer& v, bool jumpAlways) {
    v.SetDocumentBase(FCurFrameSet->Base);
    switch (rec.Kind) {
      case SourceFile:
        v.OpenFile(n + dest);
        return;
      case SourceBuffer:
        v.OpenBuffer(rec.Buffer, rec.BuffSize);
        break;
      case SourceStrings:
        v.OpenStrings(*rec.Strings);
        break;
      default:
        v.OpenStream(*rec.Stream);
        break;
    }
    // A file has taken its anchor with the name and returned above. With jumpAlways even an empty
    // anchor is passed on.
    if (jumpAlways || !dest.empty()) v.JumpToAnchor(dest);
  };

  try {
    bool isSet = false;
    if (!same && !picture && !text) {
      try {
        isSet = IsFrameSetDocument(rec.Kind, n, rec.Strings, rec.Stream, rec.Buffer, rec.BuffSize);
      } catch (...) {
        throw EfvLoadError("Can't load: " + n);
      }
    }
    if (!same && (!frame->Viewer || isSet)) {
      // The old content is set aside, not freed, so that the catch can bring it back. The old set
      // remains owned by the frame; only its names are withdrawn, so that the new frames can
      // register theirs.
      std::unique_ptr<TDocViewer> oldViewer = std::move(frame->Viewer);
      TSubFrameSet* oldSet = frame->NestedSet;
      frame->NestedSet = nullptr;
      if (oldSet) FCurFrameSet->UnregisterFrameNames(oldSet);
      try {
        if (picture || text || !isSet) {
          frame->CreateFrameSetViewer();
          if (picture)
            frame->Viewer->OpenImageFile(n);
          else if (text)
            frame->Viewer->OpenTextFile(n);
          else
            openHtml(*frame->Viewer, true);
          AddVisited(n + dest);
          // There is no old position to hand over: without a set to show, this branch is reached
          // only if the frame had no viewer.
          if (withHistory) frame->PushFrameHistory(s, frame->Viewer->SavedPosition(), TSavedPosition{}, nullptr);
        } else {
          TSubFrameSet* set = frame->MakeNestedSet();
          ParseFrameSetDocument(set, rec.Kind, n, rec.Strings, rec.Stream, rec.Buffer, rec.BuffSize);
          AddVisited(n);
          frame->SetFrameBevel(0);
          for (auto& child : set->Children) child->LoadFrame();
          bool lower, upper;
          set->NoResizeQuery(lower, upper);
          if (set->RefreshDelay > 0) set->ArmRefreshTimer();
          // A history step that lands here records nothing: the step itself keeps the history.
          if (withHistory && oldViewer)
            frame->PushFrameHistory(s, TSavedPosition{}, oldViewer->SavedPosition(), oldViewer->SaveFormState());
          else if (withHistory)
            frame->PushFrameHistory(n, TSavedPosition{}, TSavedPosition{}, nullptr);
        }
      } catch (...) {
        // What the frame showed before comes back.
        frame->DropViewer();
        // The half-built set goes before the old pointers return, because FreeNestedSet clears
        // NestedSet when it frees the set shown.
        if (frame->NestedSet) frame->FreeNestedSet(frame->NestedSet);
        frame->Viewer = std::move(oldViewer);
        frame->NestedSet = oldSet;
        if (oldSet) FCurFrameSet->RegisterFrameNames(oldSet);
        frame->PlaceContent();
        throw;
      }
      if (TSubFrameSet* set = frame->NestedSet) {
        frame->PlaceContent();
        set->ComputeDimensions(0, 0, set->ClientWidth(), set->ClientHeight());
        set->SizeChildren();
      } else {
        frame->SetFrameBevel(FCurFrameSet->BorderSize);
        if (!dest.empty()) frame->Viewer->JumpToAnchor(dest);
      }
      if (oldViewer) {
        // An old viewer is given up, since the history can open its document again by name. An old
        // set is only unloaded and hidden, because history entries refer to the object itself.
        FCurFrameSet->ForgetViewer(oldViewer.get());
        Dispose(std::move(oldViewer));
      } else if (oldSet) {
        oldSet->UnloadFrame();
        oldSet->Hide();
      }
      FCurFrameSet->CollectFrames();
      frame->Invalidate();
    } else if (!same) {
      TDocViewer& v = *frame->Viewer;
      // Position, title and form values belong to the old document and must be read before the
      // viewer opens the new one.
      TSavedPosition oldPosition = v.SavedPosition();
      std::string oldTitle = v.DocumentTitle();
      std::unique_ptr<TFreeList<TStringList>> form = v.SaveFormState();
      if (picture)
        v.OpenImageFile(n);
      else if (text)
        v.OpenTextFile(n + dest);
      else
        openHtml(v, false);
      AddVisited(n + dest);
      if (FCurFrameSet->Viewers.Count() > 1 && withHistory)
        frame->PushFrameHistory(s, v.SavedPosition(), oldPosition, std::move(form));
      form.reset();
      // With a single viewer the step belongs to the page: the set takes over the new document's
      // name, title and base, and the main history records the old ones. With several viewers the
      // frame's own history had it above.
      if (FCurFrameSet->Viewers.Count() == 1 && withHistory) {
        FCurFrameSet->CurrentFile = v.DocumentFile();
        FCurFrameSet->Title = v.DocumentTitle();
        FCurFrameSet->Base = v.DocumentBase();
        FCurFrameSet->BaseTarget = v.DocumentBaseTarget();
        PushTopHistoryNamed(oldName, oldTitle, oldPosition);
      }
    } else if (frame->Viewer) {
      TDocViewer& v = *frame->Viewer;
      TSavedPosition position = v.SavedPosition();
      if (reload) {
        v.OpenFile(s + dest);
        v.SetSavedPosition(position);
      } else {
        v.JumpToAnchor(dest);
        // A jump that does not move the view is not worth a step back, so it is not recorded.
        if (withHistory && v.SavedPosition() != position)
          frame->PushFrameHistory(s, v.SavedPosition(), position, nullptr);
      }
      AddVisited(s + dest);
    } else if (frame->NestedSet) {
      // The frames are collected first, and only those directly in the set that have left their
      // first document are sent back.
      std::vector<TfvFrame*> frames;
      for (auto& child : frame->NestedSet->Children)
        if (auto* f = dynamic_cast<TfvFrame*>(child.get())) frames.push_back(f);
      for (TfvFrame* f : frames)
        if (!AnsiSameText(f->Source, f->OrigSource)) NavigateFrame(f, f->OrigSource, std::string(), true, false);
    }
    // A frame left empty that is asked for the name it already has stays empty.
  } catch (...) {
    // Source was changed at the start, and after a failure it must again name what the frame
    // shows.
    frame->Source = oldName;
    throw;
  }
}

void TFrameSetViewer::AddVisited(const std::string& url) {
  if (FVisitedMaxCount == 0) return;
  // The list runs from newest to oldest without repeats: a known address moves to the front, and
  // the oldest falls off the end.
  int i = FVisited.IndexOf(url);
  if (i == 0) return;
  if (i > 0) FVisited.Delete(i);
  FVisited.Insert(0, url);
  while (FVisited.Count() > FVisitedMaxCount) FVisited.Delete(FVisited.Count() - 1);
}

void TFrameSetViewer::MarkVisitedLinks() {
  if (FVisitedMaxCount == 0) return;
  const bool request = HasRequestEvents();
  for (TDocViewer* viewer : FCurFrameSet->Viewers) {
    auto* frame = dynamic_cast<TfvFrame*>(viewer->Frame());
    for (TFontObj* run : viewer->SectionList()->LinkFonts) {
      // Both sides must have the same form to match. An anchor alone gets its document's name in
      // front, and without request events other addresses become full paths. Marks are only set
      // here, not removed.
      std::string url = run->LinkUrl();
      if (!url.empty() && url[0] == '#')
        url = (request ? (frame ? frame->Source : std::string()) : viewer->DocumentFile()) + url;
      else if (!request)
        url = viewer->ExpandDocumentPath(url);
      for (int k = 0; k < FVisited.Count(); ++k) {
        if (AnsiSameText(url, FVisited.Strings(k))) {
          run->SetVisited(true);
          break;
        }
      }
    }
    viewer->Invalidate();
  }
}

int TFrameSetViewer::ViewerCount() { return FCurFrameSet ? FCurFrameSet->Viewers.Count() : 0; }

TDocViewer* TFrameSetViewer::ViewerAt(int index) { return FCurFrameSet->Viewers[index]; }

TDocViewer* TFrameSetViewer::ActiveViewer() { return FCurFrameSet ? FCurFrameSet->ActiveViewer() : nullptr; }

void TFrameSetViewer::SetfvOptions(TFrameSetViewerOptions options) {
  // Compared with the old options, so FOptions must not be assigned before the end of the method.
  if ((options & fvNoBorder) != (FOptions & fvNoBorder)) {
    if (options & fvNoBorder) {
      FCurFrameSet->OuterBorder = 0;
      FCurFrameSet->SetBevelOuter(bvNone);
    } else {
      FCurFrameSet->OuterBorder = 2;
      FCurFrameSet->SetBevelOuter(bvLowered);
      FCurFrameSet->SetBevelWidth(2);
    }
  }
  auto apply = [&](TDocViewer& v, TFrameSetViewerOptions fvFlag, TDocViewerOptions htFlag) {
    TDocViewerOptions o = v.htOptions();
    TDocViewerOptions wanted = options & fvFlag ? (o | htFlag) : (o & ~htFlag);
    // A viewer whose flags stay as they are is left alone.
    if (wanted != o) v.SethtOptions(wanted);
  };
  ForEachViewer([&](TDocViewer& v) {
    apply(v, fvOverLinksActive, htOverLinksActive);
    apply(v, fvNoLinkUnderline, htNoLinkUnderline);
    apply(v, fvPrintTableBackground, htPrintTableBackground);
    apply(v, fvShowVScroll, htShowVScroll);
  });
  FOptions = options;
}

void TFrameSetViewer::SetOnDragDrop(TDragDropEvent handler) {
  OnDragDrop = std::move(handler);
  FCurFrameSet->WireDragHandlers();
}

void TFrameSetViewer::SetOnDragOver(TDragOverEvent handler) {
  OnDragOver = std::move(handler);
  FCurFrameSet->WireDragHandlers();
}

void TFrameSetViewer::Repaint() {
  if (FCurFrameSet) FCurFrameSet->Repaint();
  TWinControl::Repaint();
}

// ---- the frame-set parse's callbacks

void TFrameSetViewer::AppendFrame(TObject* frameSet, TAttributeList& attributes, const std::string& documentName) {
  if (auto* set = dynamic_cast<TSubFrameSet*>(frameSet)) set->AddFrame(&attributes, documentName);
}

TObject* TFrameSetViewer::NewSubFrameSet(TObject* frameSet) {
  auto* set = dynamic_cast<TSubFrameSet*>(frameSet);
  // A full set gives null instead of a sub-set. The other callbacks cast what they receive, so a
  // null set passed to them is simply ignored.
  if (!set || static_cast<int>(set->Children.size()) >= TSubFrameSet::MaxChildren) return nullptr;
  auto sub = std::make_unique<TSubFrameSet>(set, set->MasterSet);
  TSubFrameSet* raw = sub.get();
  set->Children.push_back(std::move(sub));
  return raw;
}

void TFrameSetViewer::ApplyFrameSetAttributes(TObject* frameSet, TAttributeList& attributes) {
  if (auto* set = dynamic_cast<TSubFrameSet*>(frameSet)) set->ParseFrameSetAttributes(attributes);
}

void TFrameSetViewer::CloseFrameSet(TObject* frameSet) {
  if (auto* set = dynamic_cast<TSubFrameSet*>(frameSet)) set->FinishFrameSet();
}

void TFrameSetViewer::FrameSetMeta(TObject* frameSet, const std::string& httpEq, const std::string& name,
                                   const std::string& content) {
  if (auto* set = dynamic_cast<TSubFrameSet*>(frameSet)) set->FrameSetMetaHandler(set, httpEq, name, content);
}

// ---------------------------------------------------------------------------------------------
// Histories

void TFrameSetViewer::RaiseHistoryChange() {
  if (OnHistoryChange) OnHistoryChange(this);
}

void TFrameSetViewer::DeleteTopEntry(int index) {
  auto* set = static_cast<TFrameSet*>(History.Objects(index));
  // The three lists run in parallel and lose the same place. This has to precede
  // FreeUnusedFrameSet, which looks in History to see whether the set is still needed.
  History.Delete(index);
  HistoryTitles.Delete(index);
  HistoryPositions.erase(HistoryPositions.begin() + index);
  FreeUnusedFrameSet(set);
}

void TFrameSetViewer::FinishTopPush() {
  // Entries newer than the current one are dropped, then the page now shown goes in front. Its
  // position stays blank until the page is left.
  for (int k = HistoryIndex; k > 0 && History.Count() > 0; --k) DeleteTopEntry(0);
  HistoryIndex = 0;
  History.InsertObject(0, FCurFrameSet->CurrentFile, FCurFrameSet);
  HistoryTitles.Insert(0, FCurFrameSet->Title);
  HistoryPositions.insert(HistoryPositions.begin(), TSavedPosition{});
  // One push adds one entry, so removing one is enough: with a maximum of 3, a fourth entry sits
  // at index 3 and goes.
  if (History.Count() > FHistoryMaxCount) DeleteTopEntry(FHistoryMaxCount);
  RaiseHistoryChange();
}

void TFrameSetViewer::PushTopHistory(TFrameSet* oldSet, const TSavedPosition& oldPosition) {
  if (FHistoryMaxCount <= 0 || FCurFrameSet->CurrentFile.empty()) {
    FreeUnusedFrameSet(oldSet);
    return;
  }
  if (History.Count() == 0) {
    // Without entries there is no place to record the old set, so it is freed; the blank set from
    // the constructor ends this way on the first load.
    FreeUnusedFrameSet(oldSet);
  } else {
    auto* previous = static_cast<TFrameSet*>(History.Objects(HistoryIndex));
    // The current entry is rewritten to describe the old page as it was left, not as it was when
    // first opened.
    History.PutString(HistoryIndex, oldSet->CurrentFile);
    History.PutObject(HistoryIndex, oldSet);
    HistoryTitles.PutString(HistoryIndex, oldSet->Title);
    HistoryPositions[static_cast<size_t>(HistoryIndex)] = oldPosition;
    oldSet->TrimFrameForwardHistory();
    if (previous != oldSet) FreeUnusedFrameSet(previous);
  }
  FinishTopPush();
}

// For a load into the same set: the entry being left keeps the old position, and the new entry in
// front refers to the same set.
void TFrameSetViewer::PushTopHistorySame(const TSavedPosition& oldPosition) {
  if (FHistoryMaxCount <= 0 || FCurFrameSet->CurrentFile.empty()) return;
  if (History.Count() > 0) {
    auto* previous = static_cast<TFrameSet*>(History.Objects(HistoryIndex));
    History.PutString(HistoryIndex, FCurFrameSet->CurrentFile);
    History.PutObject(HistoryIndex, FCurFrameSet);
    HistoryTitles.PutString(HistoryIndex, FCurFrameSet->Title);
    HistoryPositions[static_cast<size_t>(HistoryIndex)] = oldPosition;
    if (previous != FCurFrameSet) FreeUnusedFrameSet(previous);
  }
  FinishTopPush();
}

// For a step in which the only viewer changed its document. The set already carries the new name,
// so the old name and title are passed in.
void TFrameSetViewer::PushTopHistoryNamed(const std::string& oldName, const std::string& oldTitle,
                                          const TSavedPosition& oldPosition) {
  if (FHistoryMaxCount <= 0 || oldName.empty()) return;
  if (History.Count() > 0) {
    auto* previous = static_cast<TFrameSet*>(History.Objects(HistoryIndex));
    History.PutString(HistoryIndex, oldName);
    History.PutObject(HistoryIndex, FCurFrameSet);
    HistoryTitles.PutString(HistoryIndex, oldTitle);
    HistoryPositions[static_cast<size_t>(HistoryIndex)] = oldPosition;
    if (previous != FCurFrameSet) FreeUnusedFrameSet(previous);
  }
  FinishTopPush();
}

void TFrameSetViewer::SetTopHistoryIndex(int index) {
  if (index == HistoryIndex || index < 0 || index >= History.Count() || IsBusy()) return;
  TDocViewer* first = FCurFrameSet->Viewers.Count() > 0 ? FCurFrameSet->Viewers[0] : nullptr;
  // What is being left is stored first, so that the opposite step can return to it.
  if (!FCurFrameSet->CurrentFile.empty() && HistoryIndex < History.Count()) {
    HistoryTitles.PutString(HistoryIndex, FCurFrameSet->Title);
    HistoryPositions[static_cast<size_t>(HistoryIndex)] = first ? first->SavedPosition() : TSavedPosition{};
  }
  auto* next = static_cast<TFrameSet*>(History.Objects(index));
  TSavedPosition position = HistoryPositions[static_cast<size_t>(index)];
  if (next != FCurFrameSet) {
    TFrameSet* old = FCurFrameSet;
    FCurFrameSet = next;
    // The window may have been resized while the set was hidden, so the layout is forced to be
    // worked out again.
    next->OldWidth = 0;
    // The stored position applies only if the set has one viewer. Otherwise the frames return to
    // the places they saved when unloaded.
    next->ReloadFrame(next->Viewers.Count() == 1 ? std::optional<TSavedPosition>(position) : std::nullopt);
    next->Show();
    next->FrameSetResized();
    next->Repaint();
    old->UnloadFrame();
    old->Hide();
  } else if (first) {
    first->SetSavedPosition(position);
  }
  HistoryIndex = index;
  RaiseHistoryChange();
  MarkVisitedLinks();
}

// Undoes the latest step: among the frames that have an older entry, the one whose present entry
// has the highest number goes back. With A at 14 (before it 11) and B at 13 (before it 12), A goes
// first, then B. When no frame can go back, the whole page does; an index out of range is ignored
// there.
void TFrameSetViewer::HistoryBack() {
  TfvFrame* chosen = nullptr;
  int highest = 0;
  for (TfvFrame* frame : FCurFrameSet->Frames) {
    if (frame->HistoryIndex > frame->History.Count() - 2 || frame->HistoryIndex >= frame->HistoryEntries.Count())
      continue;
    int seq = frame->HistoryEntries[frame->HistoryIndex]->SeqNo;
    if (!chosen || seq > highest) {
      chosen = frame;
      highest = seq;
    }
  }
  if (chosen)
    chosen->SetFrameHistoryIndex(chosen->HistoryIndex + 1);
  else
    SetTopHistoryIndex(HistoryIndex + 1);
  StopSounds();
}

// Redoes steps in their original order by taking the lowest number among the next newer entries.
// After A has gone back from 14 and B from 13, B moves forward first.
void TFrameSetViewer::HistoryForward() {
  TfvFrame* chosen = nullptr;
  // Any sequence number can be chosen, however long the program has run.
  int best = INT_MAX;
  for (TfvFrame* frame : FCurFrameSet->Frames) {
    if (frame->HistoryIndex < 1 || frame->HistoryIndex - 1 >= frame->HistoryEntries.Count()) continue;
    int seq = frame->HistoryEntries[frame->HistoryIndex - 1]->SeqNo;
    if (!chosen || seq < best) {
      chosen = frame;
      best = seq;
    }
  }
  if (chosen)
    chosen->SetFrameHistoryIndex(chosen->HistoryIndex - 1);
  else
    SetTopHistoryIndex(HistoryIndex - 1);
  StopSounds();
}

bool TFrameSetViewer::BackButtonEnabled() {
  // An older entry exists while the index is at most Count - 2. The test matches the one
  // HistoryBack uses, first for the page and then for the frames.
  if (HistoryIndex <= History.Count() - 2) return true;
  for (TfvFrame* frame : FCurFrameSet->Frames)
    if (frame->HistoryIndex <= frame->History.Count() - 2) return true;
  return false;
}

bool TFrameSetViewer::FwdButtonEnabled() {
  if (HistoryIndex >= 1) return true;
  for (TfvFrame* frame : FCurFrameSet->Frames)
    if (frame->HistoryIndex >= 1) return true;
  return false;
}

void TFrameSetViewer::EraseHistory() {
  bool had = History.Count() > 0;
  for (int i = History.Count() - 1; i >= 0; --i) {
    auto* set = static_cast<TFrameSet*>(History.Objects(i));
    History.Delete(i);
    // The entry is deleted before the search, so a set shared by several entries is freed with the
    // last of them; the current set stays.
    if (set != FCurFrameSet && History.IndexOfObject(set) < 0) FreeFrameSet(set);
  }
  for (TfvFrame* frame : FCurFrameSet->Frames) {
    if (frame->History.Count() > 0) had = true;
    frame->HistoryIndex = 0;
    frame->History.Clear();
    frame->HistoryEntries.Clear();
  }
  HistoryTitles.Clear();
  HistoryPositions.clear();
  HistoryIndex = 0;
  // The host is told only if there was something to erase.
  if (had) RaiseHistoryChange();
}
