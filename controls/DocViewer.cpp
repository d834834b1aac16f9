// TDocViewer: creation with its child controls and defaults, the property writers, the load road of
// every kind of source, layout at the control's width, the scroll bars and the document's host.
// Painting and scrolling, the mouse, links and history, and find and forms have files of their own.
#include "controls/DocViewer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/DisplayGlobals.h"
#include "platform/Dialogs.h"
#include "platform/SysUtils.h"

namespace {

constexpr int BorderAllowanceNone = 1;    // layout width lost without a border
constexpr int BorderAllowanceFramed = 3;  // ... and with one
constexpr int MaxHorzRange = 6000;        // the horizontal scroll range never exceeds this
constexpr int VertSmallChange = 16;
constexpr int HorzSmallChange = 15;
constexpr int HoverInterval = 200;
// Longer anchor names are cut to this many characters when LoadDocument splits the name it is
// given.
constexpr size_t MaxAnchorLength = 255;

// Sets a flag for the lifetime of a scope and clears it however the scope is left.
class FlagScope {
 public:
  // The earlier value is kept and put back, so scopes nest: FinishLoad raises FLayingOut,
  // LayOutDocument raises it again, and the end of the inner scope leaves it true for the outer
  // one. The flag must outlive the scope, which holds it by reference.
  explicit FlagScope(bool& flag) : FFlag(flag), FWas(flag) { FFlag = true; }
  ~FlagScope() { FFlag = FWas; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& FFlag;
  bool FWas;
};

}  // namespace

// Makes text fit for a quoted attribute value, one character at a time, so an "&" that already
// begins an entity is escaped again. For example, a&b"c becomes a&amp;b&quot;c.
std::string EscapeAttribute(const std::string& text) {
  std::string out;
  // The 16 spare bytes take a few escapes without a second allocation; longer results simply grow.
  out.reserve(text.size() + 16);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

TDocViewer::TDocViewer(TWinControl* owner) : TWinControl(owner) {
  EngineStartUp();
  SetTabStop(false);
  SetBounds(Left(), Top(), 150, 150);

  FBorderPanel = std::make_unique<TPanel>(this);
  FBorderPanel->SetAlign(alClient);
  FBorderPanel->SetBevelInner(bvNone);
  FBorderPanel->SetBevelOuter(bvNone);
  FBorderPanel->SetCtl3D(false);
  FBorderPanel->SetParentColor(true);

  // The panel handles nothing itself: its paint and mouse events are handed to this viewer's
  // methods, whose coordinates are therefore the panel's.
  FPaintPanel = std::make_unique<TPaintPanel>(this, this);
  FPaintPanel->SetBounds(1, 1, FPaintPanel->Width(), FPaintPanel->Height());
  FPaintPanel->SetBevelInner(bvNone);
  FPaintPanel->SetBevelOuter(bvNone);
  FPaintPanel->SetCtl3D(false);
  FPaintPanel->SetParentColor(true);
  FPaintPanel->OnPaint = [this](TObject* sender) { PaintDocument(sender); };
  FPaintPanel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    PanelMouseDown(sender, button, shift, x, y);
  };
  FPaintPanel->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
    PanelMouseMove(sender, shift, x, y);
  };
  FPaintPanel->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    PanelMouseUp(sender, button, shift, x, y);
  };

  FVScrollBar = std::make_unique<T32ScrollBar>(this);
  FVScrollBar->SetSmallChange(VertSmallChange);
  FVScrollBar->Hide();
  FVScrollBar->SetTabStop(false);
  // The vertical bar's width serves for both bars: LayOutDocument takes it off the text width and
  // ArrangeScrollBars uses it as the horizontal bar's height.
  FScrollWidth = FVScrollBar->Width();

  FHScrollBar = std::make_unique<TScrollBar>(this, sbHorizontal);
  FHScrollBar->SetSmallChange(HorzSmallChange);
  FHScrollBar->Hide();
  FHScrollBar->SetTabStop(false);
  FHScrollBar->OnScroll = [this](TObject* sender, TScrollCode code, int& pos) { HorzScrolled(sender, code, pos); };

  OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint pos, bool& handled) {
    PanelMouseWheel(sender, shift, delta, pos, handled);
  };

  FScrollBars = ssBoth;
  // The list must exist before the property writers below run, since the colour, font and cache
  // writers write into it without a null check.
  FSectionList = std::make_unique<TSectionList>(this);
  FSectionList->ShowImages = true;
  // Borrowed, not owned: the section list keeps the name list and frees it.
  FAnchorList = FSectionList->IDNameList.get();

  SetDefBackground(clBtnFace);
  SetDefFontColor(clBtnText);
  SetDefHotSpotColor(0xFF0000);
  SetDefOverLinkColor(0xFF0000);
  SetDefVisitedLinkColor(0x800080);
  SetVisitedMaxCount(50);
  SetDefFontSize(12);
  SetDefFontName("Times New Roman");
  SetDefPreFontName("Courier New");
  SetImageCacheCount(5);
  SethtOptions(htPrintTableBackground);

  FHoverTimer = std::make_unique<TTimer>(this);
  FHoverTimer->SetEnabled(false);
  FHoverTimer->SetInterval(HoverInterval);
  FHoverTimer->SetOnTimer([this](TObject* sender) { HoverTimerTick(sender); });
}

TDocViewer::~TDocViewer() {
  // A scrolling loop still on the stack ends at its next look.
  *FAlive = false;
  // The timer goes first, so that no tick reaches a viewer whose document is already being taken
  // down.
  FHoverTimer.reset();
  if (FOwnsImageCache) {
    // The document's pictures hold uses of the cache: the document goes first.
    FSectionList->ClearDocument();
    // The list outlives the cache by a few lines and must not be left with a dangling pointer to
    // it.
    FSectionList->BitmapList = nullptr;
    FImageCache.reset();
    FOwnsImageCache = false;
  }
  // Freed in the destructor's body rather than with the members, so that the panels still exist
  // while the document goes.
  FSectionList.reset();
}

// ---------------------------------------------------------------------------------------------
// Properties

bool TDocViewer::ViewImages() const { return FSectionList->ShowImages; }

// Switching pictures on or off changes the height of the document, so the place is saved before
// the new layout and restored after it. A call during a load is ignored.
void TDocViewer::SetViewImages(bool value) {
  if (value == FSectionList->ShowImages || FProcessing) return;
  TCursorSwitch hourglass(crHourGlass);
  {
    BusyScope busy(*this);
    FSectionList->ShowImages = value;
    if (FSectionList->Count() > 0) {
      FSectionList->BackgroundBitmap();
      TSavedPosition pos = SavedPosition();
      LayOutDocument();
      SetSavedPosition(pos);
      InvalidateView();
    }
  }
}

// Colours the document's list and the control itself, and is ignored while the viewer is busy. The
// stored value also goes into each load through ApplyViewerDefaults.
void TDocViewer::SetDefBackground(TColor color) {
  if (FProcessing) return;
  FDefBackground = color;
  FSectionList->SetBackgroundColor(color);
  SetColor(color);
  InvalidateView();
}

void TDocViewer::SetBorderStyle(THTMLBorderStyle style) {
  if (style == FBorderStyle) return;
  FBorderStyle = style;
  UpdateBorder();
}

void TDocViewer::SetHistoryMaxCount(int value) {
  if (value == FHistoryMaxCount || value < 0) return;
  // Lowering the limit drops the whole history instead of trimming it: going from 10 to 5 leaves
  // no entries, while going from 5 to 10 keeps them. Negative values never get this far.
  if (value < FHistoryMaxCount) EraseHistory();
  FHistoryMaxCount = value;
}

void TDocViewer::SetDefPreFontName(const std::string& name) {
  if (AnsiSameText(name, FSectionList->PreFontName)) return;
  FDefPreFontName = name;
  // Only the list's copy is cut to PreFontNameMax; FDefPreFontName keeps the full name for
  // ApplyViewerDefaults.
  FSectionList->PreFontName = name.substr(0, TSectionList::PreFontNameMax);
}

// Sizes under 6 are raised to 6. The list is not told here, so a new size shows from the next load
// on, when ApplyViewerDefaults passes it.
void TDocViewer::SetDefFontSize(int size) { FDefFontSize = std::max(size, 6); }

void TDocViewer::SetDefHotSpotColor(TColor color) {
  FDefHotSpotColor = color;
  FSectionList->LinkColor = color;
}

void TDocViewer::SetDefVisitedLinkColor(TColor color) {
  FDefVisitedLinkColor = color;
  FSectionList->VisitedColor = color;
}

void TDocViewer::SetDefOverLinkColor(TColor color) {
  FDefOverLinkColor = color;
  FSectionList->HoverColor = color;
}

void TDocViewer::SetVisitedMaxCount(int value) {
  value = std::max(value, 0);
  if (value == FVisitedMaxCount) return;
  FVisitedMaxCount = value;
  // A smaller limit drops entries from the end of the list: with 30 entries and a new limit of 10,
  // indexes 29 down to 10 go and the first ten stay.
  if (value > 0) {
    while (FVisitedList.Count() > value) FVisitedList.Delete(FVisitedList.Count() - 1);
    return;
  }
  // Zero turns the tracking off: the names are forgotten and the link runs of the current document
  // lose their visited look at once.
  FVisitedList.Clear();
  for (TFontObj* run : FSectionList->LinkFonts) run->SetVisited(false);
  InvalidateView();
}

void TDocViewer::SetImageCacheCount(int value) {
  // Out-of-range values are pulled in, so 25 is stored as 20 and -1 as 0. With no cache yet, the
  // value waits in FImageCacheCount until PrepareLoad makes one.
  value = std::clamp(value, 0, 20);
  if (value == FImageCacheCount) return;
  FImageCacheCount = value;
  // A shared cache takes the value too, but only when it changes here: a frame viewer's cache
  // keeps its own limit while its viewers are left at their first value.
  if (FSectionList->BitmapList) FSectionList->BitmapList->SetIdleLimit(value);
}

void TDocViewer::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  {
    // A new layout is needed because the text width depends on whether a vertical bar is allowed.
    BusyScope busy(*this);
    LayOutDocument();
  }
  InvalidateView();
}

void TDocViewer::SetServerRoot(const std::string& root) {
  std::string value = TrimBlanks(root);
  // One trailing separator goes; "/" is this platform's own.
  if (!value.empty() && (value.back() == '\\' || value.back() == '/')) value.pop_back();
  FServerRoot = value;
}

void TDocViewer::SethtOptions(TDocViewerOptions options) {
  if (options == FOptions) return;
  FOptions = options;
  // Without a list the options are only stored. The switches below act at once, while
  // htNoLinkUnderline waits for the next load and htShowVScroll for the next call of
  // ArrangeScrollBars.
  if (!FSectionList) return;
  FSectionList->HoverActive = (options & htOverLinksActive) != 0;
  FSectionList->PrintTableBackground = (options & htPrintTableBackground) != 0;
  FSectionList->ShowDummyCaret = (options & htShowDummyCaret) != 0;
}

void TDocViewer::SetDocumentBase(const std::string& base) {
  // FBase serves the document on show; FPresetBase is what FinishLoad falls back on when a later
  // document names no base of its own.
  FBase = base;
  FPresetBase = base;
}

TStringBitmapList* TDocViewer::ImageCache() const { return FSectionList->BitmapList; }

void TDocViewer::SetOnBitmapRequest(TGetBitmapEvent handler) {
  FOnBitmapRequest = std::move(handler);
}

void TDocViewer::SetOnImageRequest(TGetImageEvent handler) {
  FOnImageRequest = std::move(handler);
}

void TDocViewer::SetOnScript(TScriptEvent handler) {
  FOnScript = std::move(handler);
}

void TDocViewer::SetOnObjectClick(TObjectClickEvent handler) {
  FOnObjectClick = std::move(handler);
}

void TDocViewer::SetOnPanelCreate(TPanelCreateEvent handler) {
  FOnPanelCreate = std::move(handler);
}

void TDocViewer::SetOnPanelDestroy(TPanelDestroyEvent handler) {
  FOnPanelDestroy = std::move(handler);
}

// ---------------------------------------------------------------------------------------------
// The busy state

TDocViewer::BusyScope::~BusyScope() {
  // The processing event may fail while the scope is left by an exception: it is shown instead.
  try {
    FViewer.SetBusy(false);
  } catch (...) {
    ShowHandlerException();
  }
}

void TDocViewer::SetBusy(bool value) {
  if (value == FProcessing) return;
  // The flag changes before the event, so a handler told that processing has ended can already
  // start another load. Setting the same value again raises nothing.
  FProcessing = value;
  if (OnProcessing) OnProcessing(this, value);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TDocViewer::OpenFile(const std::string& name) { OpenDocumentFile(name, 0); }

void TDocViewer::OpenTextFile(const std::string& name) { OpenDocumentFile(name, 1); }

void TDocViewer::OpenImageFile(const std::string& name) { OpenDocumentFile(name, 2); }

// The kind is 0 for HTML, 1 for plain text and 2 for a picture. Everything the history needs is
// taken before the load, which replaces the file name, title, position and forms.
void TDocViewer::OpenDocumentFile(const std::string& name, uint8_t kind) {
  if (FProcessing || name.empty()) return;
  std::string oldFile = FCurrentFile;
  std::string oldTitle = FTitle;
  TSavedPosition oldPos = SavedPosition();
  uint8_t oldKind = FDocKind;
  // Freed with the scope when the load fails or the document stays the same one.
  std::unique_ptr<TFreeList<TStringList>> oldForms = SaveFormState();
  LoadDocument(name, kind);
  // Opening the same file as the same kind, perhaps with another anchor, loads it again but adds
  // no history entry. A load that throws never gets here.
  if (FCurrentFile != oldFile || FDocKind != oldKind)
    PushHistory(oldFile, oldTitle, oldPos, std::move(oldForms), oldKind);
}

std::string TDocViewer::PicturePageSource(const std::string& fileName) {
  // The name is data, never markup: it is escaped inside the quoted value.
  return "<img src=\"" + EscapeAttribute(fileName) + "\">";
}

void TDocViewer::LoadDocument(const std::string& name, uint8_t kind) {
  std::string fileName = name;
  std::string anchor;
  // The name is split at the first "#": "a.htm#top" gives the file "a.htm" and the anchor "top",
  // and a second "#" stays part of the anchor.
  size_t hash = name.find('#');
  if (hash != std::string::npos) {
    anchor = name.substr(hash + 1, MaxAnchorLength);
    fileName = name.substr(0, hash);
  }
  {
    TCursorSwitch hourglass(crHourGlass);
    // Meta sets the delay anew while parsing; without this reset the previous document's refresh
    // would be raised after this load.
    FRefreshDelay = 0;
    {
      BusyScope busy(*this);
      // Checked before PrepareLoad clears anything, so a missing file leaves the document on show
      // in place.
      if (!FileExists(fileName)) throw EInOutError("Can't locate file: " + fileName);
      PrepareLoad();
      // The caret and the selection's anchor are positions in the document just cleared, so both
      // start over.
      MoveCaret(0);
      FSelectionAnchor = -1;
      std::string oldFile = FCurrentFile;
      // The full name of the file that was opened: the file system read each "\" as "/", and
      // so must the folder against which the document's relative names are expanded.
      std::string opened = fileName;
      std::replace(opened.begin(), opened.end(), '\\', '/');
      FCurrentFile = ExpandFileName(opened);
      FDocKind = kind;

      std::exception_ptr parseFailure;
      try {
        switch (kind) {
          case 0:
            // An empty source with the terminate flag set tells the handler to stop the previous
            // page's sound. It comes before the parse so that it cannot cut off a sound the new
            // page asks for.
            if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
            ParseHtmlFile(FSectionList.get(), fileName);
            break;
          case 1:
            ParseTextFile(FSectionList.get(), fileName);
            break;
          default: {
            // The picture page names the file in full, so that the image finds it from the
            // page's own folder; it holds no comment, META or BGSOUND for a handler to see.
            std::string source = PicturePageSource(FCurrentFile);
            ParseHtmlBuffer(FSectionList.get(), source.data(), static_cast<int>(source.size()));
            break;
          }
        }
      } catch (...) {
        // The failure is held back until the partial document has been laid out, and is thrown
        // again below.
        parseFailure = std::current_exception();
      }

      // What was built is shown, whether or not the parse failed.
      FinishLoad();
      MarkVisitedLinks();
      // A successful jump to the anchor decides the place. Otherwise a different file starts at
      // the top left, while the same file loaded again is not sent back there.
      if (!(!anchor.empty() && JumpToAnchor(anchor)) && FCurrentFile != oldFile) {
        ScrollToY(0);
        SetHPosition(0);
      }
      FPaintPanel->Invalidate();
      // Leaves through the busy scope and the cursor switch, which undo themselves, and skips the
      // refresh event below.
      if (parseFailure) std::rethrow_exception(parseFailure);
    }
  }
  // Raised after the busy scope has ended, because a handler that opens the next page would
  // otherwise be ignored as a load during a load.
  RaiseRefresh();
}

void TDocViewer::RaiseRefresh() {
  // A delay of zero means no refresh was asked for; ReadRefreshContent never yields zero for a
  // valid request.
  if (FRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FRefreshDelay, FRefreshURL);
}

// Loads kind 0 as HTML and any other kind as plain text. It neither resets nor raises the refresh,
// which is left to the caller, as OpenStrings does.
void TDocViewer::LoadStrings(const TStringList& strings, uint8_t kind) {
  if (FProcessing) return;
  {
    BusyScope busy(*this);
    PrepareLoad();
    MoveCaret(0);
    FSelectionAnchor = -1;
    if (kind == 0) {
      if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
      ParseHtmlStrings(FSectionList.get(), strings);
    } else {
      ParseTextStrings(FSectionList.get(), strings);
    }
    FinishLoad();
    ScrollToY(0);
    SetHPosition(0);
    FPaintPanel->Invalidate();
    // Strings have no file name, and an empty one makes a file opened later count as a change of
    // file.
    FCurrentFile.clear();
  }
}

void TDocViewer::OpenStrings(const TStringList& strings) {
  // A load asked for during a load is ignored, and so leaves that load's refresh alone.
  if (FProcessing) return;
  FRefreshDelay = 0;
  LoadStrings(strings, 0);
  RaiseRefresh();
}

void TDocViewer::OpenBuffer(const char* buffer, int bufSize) {
  // Tested before FRefreshDelay is touched, so that a call from within another load leaves that
  // load's refresh alone.
  if (FProcessing) return;
  {
    BusyScope busy(*this);
    FRefreshDelay = 0;
    PrepareLoad();
    MoveCaret(0);
    FSelectionAnchor = -1;
    if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
    ParseHtmlBuffer(FSectionList.get(), buffer, bufSize);
    FinishLoad();
    ScrollToY(0);
    SetHPosition(0);
    FPaintPanel->Invalidate();
    FCurrentFile.clear();
  }
  RaiseRefresh();
}

void TDocViewer::OpenStream(const std::string& stream) {
  if (FProcessing) return;
  {
    BusyScope busy(*this);
    FRefreshDelay = 0;
    PrepareLoad();
    MoveCaret(0);
    FSelectionAnchor = -1;
    if (OnSoundRequest) OnSoundRequest(this, std::string(), 0, true);
    ParseHtmlStream(FSectionList.get(), stream);
    FinishLoad();
    ScrollToY(0);
    SetHPosition(0);
    FPaintPanel->Invalidate();
    FCurrentFile.clear();
  }
  // As in LoadDocument, the busy state has to be over before the handler may open another
  // document.
  RaiseRefresh();
}

void TDocViewer::ShareImageCache(TStringBitmapList* cache) {
  if (FOwnsImageCache) {
    // The document's pictures belong to the cache that goes.
    FSectionList->ClearDocument();
    ++FClearCount;
    FImageCache.reset();
    FOwnsImageCache = false;
  }
  // The shared cache is not owned: the caller must keep it alive while the document uses it, and
  // the destructor leaves it alone. After a null here, PrepareLoad makes a private cache at the
  // next load.
  FSectionList->BitmapList = cache;
}

void TDocViewer::PurgeImageCache() {
  if (FSectionList->BitmapList) FSectionList->BitmapList->AgeImages();
}

void TDocViewer::PrepareLoad() {
  // A private cache is made only at the first load that finds none, which leaves time for
  // ShareImageCache to supply one.
  if (!FSectionList->BitmapList) {
    FImageCache = std::make_unique<TStringBitmapList>();
    FImageCache->SetSorted(true);
    FImageCache->SetIdleLimit(FImageCacheCount);
    FSectionList->BitmapList = FImageCache.get();
    FOwnsImageCache = true;
  }
  // The document is cleared before the cache is aged, since its pictures hold uses of the cache.
  // The defaults follow, so that the parse starts from the viewer's settings and not from the last
  // page's.
  FSectionList->ClearDocument();
  ++FClearCount;
  PurgeImageCache();
  ApplyViewerDefaults();
}

void TDocViewer::ApplyViewerDefaults() {
  // The underline option is stored the other way round: htNoLinkUnderline being set passes false
  // for underlining.
  FSectionList->ApplyDefaults(FDefFontName, FDefPreFontName, FDefFontSize, FDefFontColor, FDefHotSpotColor,
                              FDefVisitedLinkColor, FDefOverLinkColor, FDefBackground,
                              (FOptions & htOverLinksActive) != 0, (FOptions & htNoLinkUnderline) == 0, FCharSet,
                              MarginHeight, MarginWidth);
}

void TDocViewer::FinishLoad() {
  // The parser leaves title, base and target in shared variables, so they are copied before
  // another parse can overwrite them.
  FTitle = ParsedTitle;
  FBase = ParsedBase.empty() ? FPresetBase : ParsedBase;
  FBaseTarget = ParsedBaseTarget;
  // Raised here as well as in LayOutDocument so that errors from fetching the background picture
  // are treated like layout errors by ShowErrorBox.
  FlagScope layingOut(FLayingOut);
  FSectionList->BackgroundBitmap();
  LayOutDocument();
}

// Lays the document out at the control's present width and then fits the scroll bars to the
// result. The caller saves and restores the scroll position where it matters.
void TDocViewer::LayOutDocument() {
  FMaxWidth = 0;
  HandleNeeded();
  FlagScope layingOut(FLayingOut);
  int border = FBorderStyle == htNone ? BorderAllowanceNone : BorderAllowanceFramed;
  int width = Width() - border;
  // The bar's width is set aside whenever a vertical bar is allowed, shown or not, so its
  // appearance does not call for another layout. A borderless control 150 wide with a 16 wide bar
  // lays out at 150 - 1 - 16 = 133.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) width -= FScrollWidth;
  int curs = 0;
  FDocHeight = FSectionList->LayOutAll(FPaintPanel->Canvas(), 0, width, ClientHeight(), FMaxWidth, curs);
  // Must follow LayOutAll, whose height and greatest width decide which bars are needed.
  ArrangeScrollBars();
  if (Cursor() == crIBeam) SetCursor(TextBeamCursor);
}

void TDocViewer::ShowErrorBox(const std::string& message) {
  // A message box in the middle of layout would process messages and could re-enter it, so where
  // boxes block, the text is queued. One posted message serves the whole queue, however many
  // errors gather.
  if (FLayingOut && ErrorMessageBlocks()) {
    FPendingErrors.push_back(message);
    if (!FErrorsPosted) {
      FErrorsPosted = true;
      PostMessage(this, WM_LayoutError);
    }
    return;
  }
  ShowErrorMessage(message);
}

void TDocViewer::ShowPendingErrors() {
  // The flag is cleared and the queue taken over before any box opens, so an error raised
  // meanwhile posts a new message and does not disturb the loop below.
  FErrorsPosted = false;
  std::vector<std::string> errors;
  errors.swap(FPendingErrors);
  // Each box processes messages: the viewer may be freed while one is up.
  const std::shared_ptr<bool> alive = FAlive;
  for (const std::string& message : errors) {
    ShowErrorMessage(message);
    if (!*alive) return;
  }
}

void TDocViewer::ArrangeScrollBars() {
  const int w = Width();
  const int h = Height();
  const int sbw = FScrollWidth;
  const int dw = std::min(FMaxWidth, MaxHorzRange);
  const int dh = FDocHeight;
  const bool showVScroll = (FOptions & htShowVScroll) != 0;

  int b;
  if (FBorderStyle == htNone) {
    b = 0;
    FPaintPanel->SetBounds(0, 0, FPaintPanel->Width(), FPaintPanel->Height());
    FBorderPanel->Hide();
  } else {
    b = 1;
    FPaintPanel->SetBounds(1, 1, FPaintPanel->Width(), FPaintPanel->Height());
    FBorderPanel->Hide();
    FBorderPanel->Show();
  }

  const bool vAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
  const bool hAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
  // Each bar takes room that may make the other necessary. With h 300, w 400, sbw 16, dh 290 and
  // dw 390, the document fits in height (298) and width, yet 282 <= 290 and 384 < 390, so both
  // bars are shown.
  bool needed, shownV, shownH;
  if (vAllowed) {
    needed = h - 2 <= dh || (hAllowed && h - 2 - sbw <= dh && w - sbw < dw);
    shownV = needed || showVScroll;
    shownH = hAllowed && (dw > w || (shownV && w - sbw < dw));
  } else {
    needed = shownV = false;
    shownH = hAllowed && dw > w;
  }
  const int pw = (shownV || (showVScroll && vAllowed)) ? w - sbw : w;

  // The panel gets what the border and the bars leave: in a framed control of 400 by 300 with both
  // bars 16 wide, pw is 384 and the panel 382 by 282.
  FPaintPanel->SetBounds(b, b, pw - 2 * b, h - 2 * b - (shownH ? sbw : 0));

  FHScrollBar->SetVisible(shownH);
  FHScrollBar->SetLargeChange(std::max(1, pw - 20));
  FHScrollBar->SetBounds(b, h - sbw - b, pw - b, sbw);
  TScrollInfo hInfo = FHScrollBar->ScrollInfo();
  hInfo.Min = 0;
  // The range is never less than the panel's width, even for a narrow or empty document, which
  // keeps the limit in Resize from going below zero.
  hInfo.Max = std::max(0, std::max(dw, pw - 2 * b));
  hInfo.Page = pw;
  FHScrollBar->SetScrollInfo(hInfo);

  FVScrollBar->SetBounds(w - sbw - b, b, sbw, h - 2 * b);
  FVScrollBar->SetLargeChange(FPaintPanel->Height() - FVScrollBar->SmallChange());
  // With htShowVScroll an allowed bar stays visible and is merely disabled when the document fits;
  // otherwise it comes and goes with the need.
  if (showVScroll) {
    FVScrollBar->SetVisible(vAllowed);
    FVScrollBar->SetEnabled(needed);
  } else {
    FVScrollBar->SetVisible(shownV);
  }
  FVScrollBar->SetScrollParams(FVScrollBar->ScrollPosition(), FPaintPanel->Height() + 1, 0, dh);
}

void TDocViewer::Resize() {
  if (!FSectionList) return;  // still being made
  // During a load the document may be half built, so only the bars are arranged; the load lays it
  // out itself when it finishes.
  if (!FProcessing)
    Relayout();
  else
    ArrangeScrollBars();
  // A document shorter than the panel goes back to the start, as there is nothing to scroll.
  if (FPaintPanel->Height() > FDocHeight)
    SetSavedPosition(TSavedPosition{});
  else
    ScrollToY(VPosition());
  // Keeps a widened panel from staying scrolled past the right edge: with a range of 390 and a
  // panel 382 wide, the position is held to 8 at most.
  SetHPosition(std::min(HPosition(), FHScrollBar->Max() - FPaintPanel->Width()));
}

void TDocViewer::Relayout() {
  if (FProcessing) return;
  {
    BusyScope busy(*this);
    // The place is saved in the document's terms before the layout, because the same pixel offset
    // shows other text once lines wrap differently.
    TSavedPosition pos = SavedPosition();
    LayOutDocument();
    SetSavedPosition(pos);
  }
}

void TDocViewer::Meta(const std::string& httpEq, const std::string& name, const std::string& content) {
  if (OnMeta) OnMeta(this, httpEq, name, content);
  // OnMeta sees every tag first; a refresh is worked out only when someone listens for it.
  // Malformed content leaves an earlier delay and address as they were.
  if (!OnMetaRefresh || !AnsiSameText(httpEq, "refresh")) return;
  int delay;
  std::optional<std::string> url;
  if (!ReadRefreshContent(content, delay, url)) return;
  FRefreshURL = url.value_or(std::string());
  // Only noted here, during the parse; RaiseRefresh reports it once the load is complete. A later
  // valid refresh tag replaces an earlier one.
  FRefreshDelay = delay;
}

// Reads a delay with an optional address: "5; url=Next.htm" gives 5 and "Next.htm", and "5" alone
// gives 5 and no address. Returns false, with url untouched, when the part before the semicolon is
// not a whole number or is negative.
bool ReadRefreshContent(const std::string& content, int& delay, std::optional<std::string>& url) {
  size_t semi = content.find(';');
  if (!TryStrToInt(semi == std::string::npos ? content : content.substr(0, semi), delay) || delay < 0) return false;
  // Zero would read as no refresh in RaiseRefresh, so an immediate one becomes a delay of 1.
  if (delay == 0) delay = 1;
  // The search runs on an upper-case copy so that any spelling of "url=" is found, while the
  // address is cut from the original and keeps its case.
  size_t at = AnsiUpperCase(content).find("URL=");
  if (at == std::string::npos)
    url.reset();
  else
    url = content.substr(at + 4);
  return true;
}

void TDocViewer::MoveCaret(int pos) {
  // A negative position is ignored, and the caret stays where it was.
  if (pos < 0) return;
  FCaretPos = pos;
}

// ---------------------------------------------------------------------------------------------
// The document's host

void TDocViewer::GetDocumentMargins(int& marginHeight, int& marginWidth) {
  marginHeight = MarginHeight;
  marginWidth = MarginWidth;
}

void TDocViewer::BitmapRequest(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color) {
  // With no handler, bitmap and color keep what the caller put in them.
  if (FOnBitmapRequest) FOnBitmapRequest(this, src, bitmap, color);
}

void TDocViewer::ImageRequest(const std::string& src, const std::string*& stream) {
  if (FOnImageRequest) FOnImageRequest(this, src, stream);
}

void TDocViewer::StreamRequest(const std::string& src, const std::string*& stream) {
  if (OnhtStreamRequest) OnhtStreamRequest(this, src, stream);
}

void TDocViewer::Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
                         int& size) {
  // The handler takes over the parameter list; with no handler it is freed on return, and buffer
  // and size stay unchanged.
  if (OnInclude) OnInclude(this, command, std::move(params), buffer, size);
}


void TDocViewer::Script(const std::string& name, const std::string& language, std::string script) {
  if (FOnScript) FOnScript(this, name, language, std::move(script));
}

void TDocViewer::SoundRequest(const std::string& src, int loop, bool terminate) {
  if (OnSoundRequest) OnSoundRequest(this, src, loop, terminate);
}

void TDocViewer::ObjectClick(TObject* obj, const std::string& onClick) {
  if (FOnObjectClick) FOnObjectClick(this, obj, onClick);
}

// Only the control's colour changes, not FDefBackground, so the next load starts from the viewer's
// default again.
void TDocViewer::BackgroundChanged(TColor color) { SetColor(color | PaletteRelative); }

void TDocViewer::PanelCreate(const std::string& name, const std::string& type, const std::string& src,
                             ThvPanel* panel) {
  if (FOnPanelCreate) FOnPanelCreate(this, name, type, src, panel);
}

void TDocViewer::PanelDestroy(ThvPanel* panel) {
  if (FOnPanelDestroy) FOnPanelDestroy(this, panel);
}

// Controls inside the document become children of the paint panel, so they share its coordinates
// and are clipped to it, not to the whole viewer.
TWinControl* TDocViewer::ControlParent() { return FPaintPanel.get(); }

void TDocViewer::InvalidatePaintPanel() {
  if (FPaintPanel) FPaintPanel->Invalidate();
}
