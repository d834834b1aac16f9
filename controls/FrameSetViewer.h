// The frame viewer: a window control that shows a document, or a frame-set document as a tree of
// panels (frame sets, nested sets and frames, each frame holding a TDocViewer or a nested set), with
// link targets, a main history and per-frame histories, shared settings and meta refresh.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "controls/DocViewer.h"
#include "engine/FrameSetReader.h"
#include "engine/HtmlUtils.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Timer.h"

class TFrameSet;
class TSubFrameSet;
class TfvFrame;
class TFVBase;
class TFrameSetViewer;

// A load failure of the frame viewer: "Can't locate file: ..." or "Can't load: ...".
class EfvLoadError : public Exception {
 public:
  using Exception::Exception;
};

// A document source: 0 a file name, 1 a character buffer, 2 a string list, 3 a stream (its bytes).
// The frame viewer never frees what a request event supplies.
struct EventRec {
  uint8_t Kind = 0;
  std::string Name;
  const TStringList* Strings = nullptr;
  const std::string* Stream = nullptr;
  const char* Buffer = nullptr;
  int BuffSize = 0;
};

// A frame-history entry: the viewer's saved position, a sequence number and the form values.
class PositionObj : public TObject {
 public:
  TSavedPosition SavedPos;
  int SeqNo = 0;
  std::unique_ptr<TFreeList<TStringList>> FormValues;
};

// Sequence numbers of frame-history entries: one counter for the process, from 10, never reset.
extern int FrameHistorySeqNo;

// The ROWS or COLS text read into entries: n >= 0 pixels, -1 to -99 a weight, -100 and below a
// percentage (-(p + 100)). At most 20 entries; an empty text gives one entry of weight 1.
std::vector<int> ParseDimensions(const std::string& text);

// A file name's extension (from its last ".", when no "/", "\" or ":" follows it), lower-cased and
// cut to five characters, names a picture (.gif, .jpg, .jpeg, .bmp, .png) or a text file (.txt).
bool IsImageName(const std::string& name);
bool IsTextName(const std::string& name);

// ---------------------------------------------------------------------------------------------
// The panels of the tree

class TFrameBase : public TCustomPanel {
 public:
  TFrameBase(TWinControl* owner, TFrameSet* master);

  TFrameSet* MasterSet;   // the top set; a top set points to itself
  bool Unloaded = false;  // refresh timers do nothing while set
  TFontCharset LocalCharSet = DEFAULT_CHARSET;
  TSubFrameSet* ParentSet = nullptr;  // for a frame, the set that holds it

  // Rebuilds the top set's Frames from this panel down.
  virtual void CollectFrames() = 0;
  virtual void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) = 0;
  virtual void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) = 0;
  // Whether the panel forbids moving its leading (lower) or trailing (upper) line.
  virtual bool NoResizeQuery(bool& lower, bool& upper) = 0;
  // First load; a set loads each child. rec is the source the frame reads, when given.
  virtual void LoadFrame(const EventRec* rec = nullptr) = 0;
  // Loads again at a position (none: where it was when it was unloaded).
  virtual void ReloadFrame(std::optional<TSavedPosition> position) = 0;
  virtual void UnloadFrame() = 0;
  virtual void ComputeDimensions(int left, int top, int width, int height) = 0;
  // Stops the refresh timers of the panel and of everything below it.
  virtual void StopTimers() = 0;

  // The frame viewer the panel belongs to.
  TFrameSetViewer* OwnerViewer() const;
};

class TfvFrame : public TFrameBase {
 public:
  // path: the folder of the frame-set document (with its trailing "/").
  TfvFrame(TSubFrameSet* owner, const TAttributeList* attributes, TFrameSet* master, const std::string& path);
  ~TfvFrame() override;

  bool NoScroll = false;
  int FrameMarginHeight = 0;
  int FrameMarginWidth = 0;
  // The frame's own history, newest first: names with the nested set shown (or nullptr).
  TStringList History;
  TFreeList<PositionObj> HistoryEntries;
  int HistoryIndex = 0;
  std::unique_ptr<TTimer> RefreshTimer;
  std::string RefreshTarget;
  std::unique_ptr<TDocViewer> Viewer;
  TSavedPosition UnloadPosition;
  std::unique_ptr<TFreeList<TStringList>> UnloadFormData;
  TSubFrameSet* NestedSet = nullptr;  // one of OwnedSets, or none
  std::string Source;                 // the full name of the document shown
  std::string OrigSource;             // the full name that SRC gave
  std::string Destination;            // the "#" anchor of SRC, "#" included
  std::string FrameName;
  bool NoResize = false;

  void CollectFrames() override;
  void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) override;
  void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
  void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) override;
  bool NoResizeQuery(bool& lower, bool& upper) override;
  void LoadFrame(const EventRec* rec = nullptr) override;
  void ReloadFrame(std::optional<TSavedPosition> position) override;
  void UnloadFrame() override;
  void ComputeDimensions(int left, int top, int width, int height) override;
  void StopTimers() override;
  void Repaint() override;

  // Makes and wires the frame's viewer, copying the frame viewer's settings.
  void CreateFrameSetViewer();
  void ShowLoadError(const std::string& name, size_t maxChars);
  // The OnMetaRefresh handler of the frame's viewer.
  void StartRefreshTimer(TObject* sender, int delay, const std::string& url);
  void RefreshTimerTick(TObject* sender);

  // Histories.
  void StartFrameHistory(const std::string& name, const TSavedPosition& position);
  void PushFrameHistory(const std::string& newName, const TSavedPosition& newPosition,
                        const TSavedPosition& oldPosition, std::unique_ptr<TFreeList<TStringList>> form);
  void SetFrameHistoryIndex(int index);

  // A new nested set owned by the frame, filling it; FreeNestedSet frees one the frame owns.
  TSubFrameSet* MakeNestedSet();
  void FreeNestedSet(TSubFrameSet* set);
  // Places the viewer or the nested set inside the frame's bevel.
  void PlaceContent();
  // The frame's outer bevel: a lowered one of the given width, none for 0.
  void SetFrameBevel(int width);
  // Frees the frame's viewer, taking it out of the top set's lists first.
  void DropViewer();

 protected:
  void Resize() override;

 private:
  std::vector<std::unique_ptr<TSubFrameSet>> FOwnedSets;  // the nested set shown and those in history
};

class TSubFrameSet : public TFrameBase {
 public:
  TSubFrameSet(TWinControl* owner, TFrameSet* master);
  ~TSubFrameSet() override;

  std::string Base, BaseTarget;
  int OuterBorder = 0;
  int BorderSize = 0;
  std::string RefreshURL;
  int RefreshDelay = 0;
  std::unique_ptr<TTimer> RefreshTimer;
  std::string RefreshTarget;
  TRect DragRect{};
  bool Rows = false;
  std::vector<std::unique_ptr<TFrameBase>> Children;
  std::array<int, 21> Dims{};  // entries 1 to NumDims
  std::array<int, 21> Sizes{};
  std::array<int, 21> Lines{};
  std::array<bool, 21> FixedLines{};
  int NumDims = 0;
  int SizeTotal = 0;
  int LineIndex = 0;

  // A set holds at most this many children; further FRAME and FRAMESET elements are ignored.
  static constexpr int MaxChildren = 20;

  void CollectFrames() override;
  void BorderMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) override;
  void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
  void BorderMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) override;
  bool NoResizeQuery(bool& lower, bool& upper) override;
  void LoadFrame(const EventRec* rec = nullptr) override;
  void ReloadFrame(std::optional<TSavedPosition> position) override;
  void UnloadFrame() override;
  void ComputeDimensions(int left, int top, int width, int height) override;
  void StopTimers() override;

  virtual void RefreshTimerTick(TObject* sender);
  virtual void ResetFrameSet();
  virtual void FinishFrameSet();

  // A new frame in the set (nullptr when the set is full).
  TfvFrame* AddFrame(const TAttributeList* attributes, const std::string& documentName);
  void ParseFrameSetAttributes(const TAttributeList& attributes);
  void SizeChildren();
  void ArmRefreshTimer();
  // The META handler of the frame-set parse that fills this set.
  void FrameSetMetaHandler(TObject* sender, const std::string& httpEq, const std::string& name,
                           const std::string& content);
  // The line being dragged, in the set's coordinates (empty when none).
  TRect DragLineRect() const;

 protected:
  void Resize() override;
  // The line nearest to the mouse gets the split cursor when it may move.
  void TrackBorderLine(TObject* sender, int x, int y);
  bool NearOuterEdge(int x, int y) const;
  // Moves the drag line to the mouse, kept between the neighbouring lines.
  void MoveDragLine(int x, int y);
  int ClampToDragRange(int p) const;

 private:
  std::unique_ptr<TPanel> FDragLine;  // the line shown while a border is dragged
};

class TFrameSet : public TSubFrameSet {
 public:
  explicit TFrameSet(TFrameSetViewer* owner);
  ~TFrameSet() override;

  std::string Title;
  std::string CurrentFile;
  TStringList FrameNames;  // upper-cased names, each with its frame
  TList<TDocViewer> Viewers;
  TList<TfvFrame> Frames;
  TSubFrameSet* DragSet = nullptr;
  int OldWidth = 0, OldHeight = 0;
  int NestLevel = 0;
  // Frames that exist in this top set's tree. A frame loads nothing once there are MaxFrames, so
  // that documents that show themselves in several frames cannot multiply without bound.
  int FrameCount = 0;
  static constexpr int MaxFrames = 256;
  TDocViewer* FocusedViewer = nullptr;
  TFrameSetViewer* FrameViewer;

  // The frame viewer's drag handlers for this set and its viewers (cleared without them).
  void WireDragHandlers();
  void CollectFrames() override;
  void BorderMouseMove(TObject* sender, TShiftState shift, int x, int y) override;
  void RefreshTimerTick(TObject* sender) override;
  void ResetFrameSet() override;
  void FinishFrameSet() override;
  void Repaint() override;

  void FrameSetResized();
  void RegisterFrameNames(TSubFrameSet* set);
  void UnregisterFrameNames(TSubFrameSet* set);
  TDocViewer* ActiveViewer();
  void ViewerEntered(TObject* sender);
  void LoadTopDocument(const std::string& name, const std::string& dest);
  bool HasRequestEvents() const;
  bool RequestDocument(const std::string& src, EventRec& rec);
  void TrimFrameForwardHistory();
  // Takes a viewer out of Viewers and FocusedViewer.
  void ForgetViewer(TDocViewer* viewer);

 protected:
  void Resize() override;
};

// ---------------------------------------------------------------------------------------------
// Shared settings and commands

using THotSpotTargetClickEvent =
    std::function<void(TObject* sender, const std::string& target, const std::string& url, bool& handled)>;
using THotSpotTargetEvent = std::function<void(TObject* sender, const std::string& target, const std::string& url)>;
using TWindowRequestEvent = std::function<void(TObject* sender, const std::string& target, const std::string& url)>;
using TStreamRequestEvent = std::function<void(TObject* sender, const std::string& src, const std::string*& stream)>;
using TBufferRequestEvent =
    std::function<void(TObject* sender, const std::string& src, const char*& buffer, int& buffSize)>;
using TStringsRequestEvent = std::function<void(TObject* sender, const std::string& src, const TStringList*& strings)>;
using TFileRequestEvent = std::function<void(TObject* sender, const std::string& src, std::string& newName)>;

using TFrameSetViewerOptions = unsigned;
constexpr TFrameSetViewerOptions fvMetaRefresh = 1;
constexpr TFrameSetViewerOptions fvNoBorder = 2;
constexpr TFrameSetViewerOptions fvOverLinksActive = 4;
constexpr TFrameSetViewerOptions fvNoLinkUnderline = 8;
constexpr TFrameSetViewerOptions fvPrintTableBackground = 16;
constexpr TFrameSetViewerOptions fvShowVScroll = 32;

// The settings and events that every viewer of the frames receives, the busy state, and the focus,
// copy, select-all and find commands sent to the active viewer.
class TFVBase : public TFrameSetViewerBase {
 public:
  explicit TFVBase(TWinControl* owner);
  ~TFVBase() override;

  virtual int ViewerCount() = 0;
  virtual TDocViewer* ViewerAt(int index) = 0;
  virtual TDocViewer* ActiveViewer() = 0;
  virtual void EraseHistory() = 0;

  bool IsBusy() const { return OwnBusy || ChildBusy; }
  void SetBusyParts(bool own, bool children);
  void ChildBusyChanged(TObject* sender, bool processingOn);
  void SetFocus();
  // The drag handlers of the top set and of every viewer: each raises the frame viewer's own
  // OnDragDrop or OnDragOver with the frame viewer as sender.
  void ChildDragDrop(TObject* sender, TObject* source, int x, int y);
  void ChildDragOver(TObject* sender, TObject* source, int x, int y, TDragState state, bool& accept);
  void CopyText();
  void SelectAllText();
  bool FindInDocument(const std::string& s, bool matchCase);

  // ---- settings (each passed on to every viewer of the current top set)
  bool ViewImages() const { return FViewImages; }
  void SetViewImages(bool value);
  int ImageCacheCount() const { return FImageCacheCount; }
  void SetImageCacheCount(int value);
  bool NoSelect() const { return FNoSelect; }
  void SetNoSelect(bool value);
  void SetOnBitmapRequest(TGetBitmapEvent handler);
  void SetOnImageRequest(TGetImageEvent handler);
  void SetOnFormSubmit(TFormSubmitEvent handler);
  void SetOnMeta(TMetaType handler);
  void SetOnScript(TScriptEvent handler);
  void SetOnImageClick(TImageClickEvent handler);
  void SetOnImageOver(TImageOverEvent handler);
  void SetOnRightClick(TRightClickEvent handler);
  void SetOnMouseDouble(TMouseEvent handler);
  void SetOnObjectClick(TObjectClickEvent handler);
  void SetOnPanelCreate(TPanelCreateEvent handler);
  void SetOnPanelDestroy(TPanelDestroyEvent handler);
  const std::string& ServerRoot() const { return FServerRoot; }
  void SetServerRoot(const std::string& root);
  void SetPrintMarginLeft(double value);
  void SetPrintMarginRight(double value);
  void SetPrintMarginTop(double value);
  void SetPrintMarginBottom(double value);
  int MarginWidth() const { return FMarginWidth; }
  void SetMarginWidth(int value);
  int MarginHeight() const { return FMarginHeight; }
  void SetMarginHeight(int value);
  void SetOnPrintHeader(TPagePrinted handler);
  void SetOnPrintFooter(TPagePrinted handler);
  int VisitedMaxCount() const { return FVisitedMaxCount; }
  void SetVisitedMaxCount(int value);
  TColor DefBackground() const { return FDefBackground; }
  void SetDefBackground(TColor color);
  const std::string& DefFontName() const { return FDefFontName; }
  void SetDefFontName(const std::string& name);
  const std::string& DefPreFontName() const { return FDefPreFontName; }
  void SetDefPreFontName(const std::string& name);
  int DefFontSize() const { return FDefFontSize; }
  void SetDefFontSize(int size);
  TColor DefFontColor() const { return FDefFontColor; }
  void SetDefFontColor(TColor color);
  TColor DefHotSpotColor() const { return FDefHotSpotColor; }
  void SetDefHotSpotColor(TColor color);
  TColor DefVisitedLinkColor() const { return FDefVisitedLinkColor; }
  void SetDefVisitedLinkColor(TColor color);
  TColor DefOverLinkColor() const { return FDefOverLinkColor; }
  void SetDefOverLinkColor(TColor color);
  int HistoryMaxCount() const { return FHistoryMaxCount; }
  void SetHistoryMaxCount(int value);
  // The cursor of the child viewers, also the one the frame borders fall back to.
  void SetCursor(TCursor cursor);
  TFontCharset CharSet() const { return FCharSet; }
  void SetCharSet(TFontCharset charset);
  const TStringList& Visited() const { return FVisited; }
  TStringBitmapList* ImageCache() const { return FImageCache.get(); }

  double PrintMarginLeft() const { return FPrintMargins[0]; }
  double PrintMarginRight() const { return FPrintMargins[1]; }
  double PrintMarginTop() const { return FPrintMargins[2]; }
  double PrintMarginBottom() const { return FPrintMargins[3]; }

  // ---- events of the frame viewer itself
  THotSpotTargetClickEvent OnHotSpotTargetClick;
  THotSpotTargetEvent OnHotSpotTargetCovered;
  TWindowRequestEvent OnBlankWindowRequest;
  TNotifyEvent OnHistoryChange;
  TProcessingEvent OnProcessing;
  // Copied into a viewer only when it is created.
  TIncludeType OnInclude;
  TSoundType OnSoundRequest;

  // The settings as child viewers copy them when they are made.
  TGetBitmapEvent FOnBitmapRequest;
  TGetImageEvent FOnImageRequest;
  TFormSubmitEvent FOnFormSubmit;
  TMetaType FOnMeta;
  TScriptEvent FOnScript;
  TImageClickEvent FOnImageClick;
  TImageOverEvent FOnImageOver;
  TRightClickEvent FOnRightClick;
  TMouseEvent FOnMouseDouble;
  TObjectClickEvent FOnObjectClick;
  TPanelCreateEvent FOnPanelCreate;
  TPanelDestroyEvent FOnPanelDestroy;
  TPagePrinted FOnPrintHeader;
  TPagePrinted FOnPrintFooter;

 protected:
  // Calls fn for every viewer of the current top set.
  template <class F>
  void ForEachViewer(F fn) {
    for (int i = 0, n = ViewerCount(); i < n; ++i)
      if (TDocViewer* v = ViewerAt(i)) fn(*v);
  }
  // Gives value to every viewer: through a setter of the viewer's, or written into its field.
  template <class T, class Member>
  void GiveEveryViewer(Member member, const T& value) {
    ForEachViewer([&](TDocViewer& v) {
      if constexpr (std::is_member_function_pointer_v<Member>)
        (v.*member)(value);
      else
        v.*member = value;
    });
  }
  // An event: stored, and given to every viewer.
  template <class E, class Member>
  void ShareEvent(E& field, E handler, Member member) {
    field = std::move(handler);
    GiveEveryViewer(member, field);
  }
  // A setting: ignored when unchanged, else given to every viewer and stored.
  template <class T, class Member>
  void ShareSetting(T& field, const T& value, Member member) {
    if (value == field) return;
    GiveEveryViewer(member, value);
    field = value;
  }

  std::string LastURL, LastTarget;
  TList<TObject> BusyChildren;
  bool FViewImages = true;
  int FImageCacheCount = 5;
  std::unique_ptr<TStringBitmapList> FImageCache;
  bool OwnBusy = false;
  bool ChildBusy = false;
  bool FNoSelect = false;
  std::string FServerRoot;
  std::array<double, 4> FPrintMargins{2.0, 2.0, 2.0, 2.0};
  int FMarginWidth = 10;
  int FMarginHeight = 5;
  int FVisitedMaxCount = 50;
  TColor FDefBackground = clBtnFace;
  std::string FDefFontName = "Times New Roman";
  std::string FDefPreFontName = "Courier New";
  int FDefFontSize = 12;
  TColor FDefFontColor = clBtnText;
  TColor FDefHotSpotColor = 0xFF0000;
  TColor FDefVisitedLinkColor = 0x800080;
  TColor FDefOverLinkColor = 0xFF0000;
  int FHistoryMaxCount = 0;
  TFontCharset FCharSet = DEFAULT_CHARSET;
  TStringList FVisited;

  friend class TfvFrame;
  friend class TSubFrameSet;
  friend class TFrameSet;
};

// ---------------------------------------------------------------------------------------------
// The frame viewer

class TFrameSetViewer : public TFVBase {
 public:
  explicit TFrameSetViewer(TWinControl* owner = nullptr);
  ~TFrameSetViewer() override;

  // ---- loading
  // A file with an optional "#" anchor; nothing while busy; a missing file raises EfvLoadError.
  void OpenFile(const std::string& name);
  // OpenFile for a picture name, else nothing.
  void OpenImageFile(const std::string& name);
  void LoadTop(const std::string& name);
  // Every frame loaded again at its position with its form values.
  void ReloadAll();
  void NavigateFrame(TfvFrame* frame, const std::string& newName, const std::string& dest, bool withHistory,
                     bool reload);
  virtual std::string ExpandDocumentPath(const std::string& url);

  // ---- links
  // The OnHotSpotClick and OnHotSpotCovered handlers of every child viewer.
  void ChildLinkClicked(TObject* sender, const std::string& src, bool& handled);
  void ChildLinkCovered(TObject* sender, const std::string& src);
  bool FireTargetClick();
  std::string EffectiveTarget();
  std::string EffectiveBase();
  void AddVisited(const std::string& url);
  void MarkVisitedLinks();
  void StreamRequestBridge(TObject* sender, const std::string& src, const std::string*& stream);

  int ViewerCount() override;
  TDocViewer* ViewerAt(int index) override;
  TDocViewer* ActiveViewer() override;
  TFrameSetViewerOptions fvOptions() const { return FOptions; }
  void SetfvOptions(TFrameSetViewerOptions options);
  // Stored as the frame viewer's OnDragDrop and OnDragOver; while one is assigned, the current top
  // set and every viewer pass their drags on to it.
  void SetOnDragDrop(TDragDropEvent handler);
  void SetOnDragOver(TDragOverEvent handler);
  TFrameSet* CurFrameSet() const { return FCurFrameSet; }
  void Repaint() override;

  // ---- main history
  void EraseHistory() override;
  void HistoryBack();
  void HistoryForward();
  bool BackButtonEnabled();
  bool FwdButtonEnabled();
  void SetTopHistoryIndex(int index);
  int HistoryIndexOfTop() const { return HistoryIndex; }
  int HistoryCount() const { return History.Count(); }
  const TStringList& HistoryNames() const { return History; }
  const TStringList& HistoryTitleList() const { return HistoryTitles; }

  // The four callbacks of the frame-set parse.
  void AppendFrame(TObject* frameSet, TAttributeList& attributes, const std::string& documentName) override;
  TObject* NewSubFrameSet(TObject* frameSet) override;
  void ApplyFrameSetAttributes(TObject* frameSet, TAttributeList& attributes) override;
  void CloseFrameSet(TObject* frameSet) override;
  void FrameSetMeta(TObject* frameSet, const std::string& httpEq, const std::string& name,
                    const std::string& content) override;

  // Request mode: documents are asked of the owner first.
  TStreamRequestEvent OnStreamRequest;
  TBufferRequestEvent OnBufferRequest;
  TStringsRequestEvent OnStringsRequest;
  TFileRequestEvent OnFileRequest;
  bool HasRequestEvents() const { return OnStreamRequest || OnBufferRequest || OnStringsRequest || OnFileRequest; }

 private:
  friend class TfvFrame;
  friend class TSubFrameSet;
  friend class TFrameSet;
  friend class EventScope;

  // Frees a panel or viewer; while a child's event or a timer tick is being handled the object is
  // only hidden and freed from the message loop afterwards, so that nothing on the stack is freed.
  void Dispose(std::unique_ptr<TWinControl> control);
  void ReapDisposed();

  TFrameSet* NewTopSet();
  void FreeFrameSet(TFrameSet* set);
  void FreeUnusedFrameSet(TFrameSet* set);
  void PushTopHistory(TFrameSet* oldSet, const TSavedPosition& oldPosition);
  void PushTopHistorySame(const TSavedPosition& oldPosition);
  void PushTopHistoryNamed(const std::string& oldName, const std::string& oldTitle, const TSavedPosition& oldPosition);
  void FinishTopPush();
  void DeleteTopEntry(int index);
  void RaiseHistoryChange();
  void StopSounds();
  // The owned top sets: the one shown and those that history entries hold.
  std::vector<std::unique_ptr<TFrameSet>> FFrameSets;
  TFrameSet* FCurFrameSet = nullptr;
  TStringList History, HistoryTitles;
  std::vector<TSavedPosition> HistoryPositions;
  int HistoryIndex = 0;
  TFrameSetViewerOptions FOptions = fvPrintTableBackground;
  std::string BridgeStream;
  int FEventDepth = 0;
  std::vector<std::unique_ptr<TWinControl>> FDisposed;
  std::unique_ptr<TTimer> FReaper;
};
