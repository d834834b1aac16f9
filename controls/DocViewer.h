// TDocViewer, the windowed control that shows one document: its properties, events and loading of
// HTML files, text files, pictures, strings, buffers and streams, laid out at its width, painted and
// scrolled, answering the mouse and keys, following links with its history, finding and copying.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/DocumentHost.h"
#include "engine/HtmlBase.h"
#include "engine/HtmlReader.h"
#include "engine/HtmlScanner.h"
#include "engine/HtmlUtils.h"
#include "engine/SectionList.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/MetaFilePrinter.h"
#include "platform/Palette.h"
#include "platform/Timer.h"
#include "platform/Types.h"

class TDocViewer;
class TRightClickParameters;
class ThvPanel;

// ---------------------------------------------------------------------------------------------
// Settings and events of the viewer

enum THTMLBorderStyle { htFocused, htNone, htSingle };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The option set of the viewer.
using TDocViewerOptions = unsigned;
constexpr TDocViewerOptions htOverLinksActive = 1;
constexpr TDocViewerOptions htNoLinkUnderline = 2;
constexpr TDocViewerOptions htPrintTableBackground = 4;
constexpr TDocViewerOptions htShowDummyCaret = 8;
constexpr TDocViewerOptions htShowVScroll = 16;

// The link under the mouse changed (empty when it left the links).
using THotSpotEvent = std::function<void(TObject* sender, const std::string& src)>;
// A link was clicked; setting handled stops the viewer from following it.
using THotSpotClickEvent = std::function<void(TObject* sender, const std::string& src, bool& handled)>;
// The busy state changed.
using TProcessingEvent = std::function<void(TObject* sender, bool processingOn)>;
// A printed page: its canvas, number and size; setting stopPrinting ends the job.
using TPagePrinted =
    std::function<void(TObject* sender, TCanvas& canvas, int numPage, int w, int h, bool& stopPrinting)>;
// A load met a refresh META: its delay in seconds and its URL.
using TMetaRefreshType = std::function<void(TObject* sender, int delay, const std::string& url)>;
using TImageClickEvent =
    std::function<void(TObject* sender, TObject* obj, TMouseButton button, TShiftState shift, int x, int y)>;
using TImageOverEvent = std::function<void(TObject* sender, TObject* obj, TShiftState shift, int x, int y)>;
using TRightClickEvent = std::function<void(TObject* sender, TRightClickParameters* parameters)>;

// Text made safe as page text or inside a double-quoted attribute value: markup characters and
// quotes written as entities.
std::string EscapeAttribute(const std::string& text);

// Reads a refresh META's content: the delay in seconds before the first ";" (0 counts as 1) and the
// address after the first "url=" in any letter case, as written (none without "url="). False when
// the delay does not read as a number of 0 or more.
bool ReadRefreshContent(const std::string& content, int& delay, std::optional<std::string>& url);

// The viewer's private messages.
constexpr unsigned WM_FormSubmit = WM_USER + 100;  // raises OnFormSubmit after the click has returned
constexpr unsigned WM_AutoScroll = WM_USER + 102;  // runs the scrolling loop of a drag or of panning
constexpr unsigned WM_LayoutError = WM_USER + 104; // shows the error boxes of a layout after it ended

// A reading position that survives a new layout at another width. Section 0: Offset is a plain
// document Y; otherwise Section is 1 + the index of a section in the document's position list and
// Offset the distance of the view's top below that section's top. Both are full 32-bit values, so
// tall sections, long position lists and tall documents keep their place.
struct TSavedPosition {
  int32_t Section = 0;
  int32_t Offset = 0;
  friend bool operator==(const TSavedPosition&, const TSavedPosition&) = default;
};

// What a right-click handler is told: the link, the image and the point inside it, and the word
// under the mouse. The viewer makes it for the event and frees it afterwards.
class TRightClickParameters : public TObject {
 public:
  std::string ClickUrl;
  std::string ClickTarget;
  TImageObj* ClickImage = nullptr;
  int ClickImageX = 0;
  int ClickImageY = 0;
  std::string ClickedWord;
};

// The events that the document raises through the viewer (its host), each taking the viewer first.

// An include command: the command word and its parameters (lines NAME="value"; the handler
// receives and owns the list). When it sets size above 0, the size bytes at buffer are read in the
// comment's place; they stay the handler's and must stay valid while they are read.
using TIncludeType = std::function<void(TObject* sender, const std::string& command,
                                        std::unique_ptr<TStringList> params, const char*& buffer, int& size)>;
// BGSOUND: the sound's source, its loop count and whether a sound that plays is to stop.
using TSoundType = std::function<void(TObject* sender, const std::string& src, int loop, bool terminate)>;
// Every META element: its HTTP-EQUIV, NAME and CONTENT texts.
using TMetaType = std::function<void(TObject* sender, const std::string& httpEq, const std::string& name,
                                     const std::string& content)>;
// The text of a linked style sheet: the handler points stream at bytes it keeps (or leaves it null);
// the parser copies them at once.
using TGetStreamEvent = std::function<void(TObject* sender, const std::string& src, const std::string*& stream)>;
// A picture asked for by name: the handler may hand over a bitmap (the engine keeps it) and name
// its transparent colour (left at -1 for none).
using TGetBitmapEvent =
    std::function<void(TObject* sender, const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color)>;
// A picture asked for by name as bytes: the handler points stream at bytes it keeps (or leaves it
// null); pointing it at PendingImageStream says that the picture comes later.
using TGetImageEvent = std::function<void(TObject* sender, const std::string& src, const std::string*& stream)>;
// A form control was clicked: the control object and its ONCLICK text.
using TObjectClickEvent = std::function<void(TObject* sender, TObject* obj, const std::string& onClick)>;
// A SCRIPT element: its NAME and LANGUAGE and its text, line ends as CR LF.
using TScriptEvent = std::function<void(TObject* sender, const std::string& name, const std::string& language,
                                        std::string script)>;
// A PANEL element was built, and such a panel is about to be destroyed.
using TPanelCreateEvent = std::function<void(TObject* sender, const std::string& name, const std::string& type,
                                             const std::string& src, ThvPanel* panel)>;
using TPanelDestroyEvent = std::function<void(TObject* sender, ThvPanel* panel)>;
// A form was submitted: its action, target, encoding type, method and the name=value pairs, which
// the receiver takes over.
using TFormSubmitEvent =
    std::function<void(TObject* sender, const std::string& action, const std::string& target,
                       const std::string& encType, const std::string& method, std::unique_ptr<TStringList> results)>;

// The page geometry of one print or preview run. Device values are the target's pixels, measured
// from the corner of its printable area; screen values are the document's own units.
struct TPrintGeometry {
  static constexpr double DefaultMargin = 2.0;  // centimetres
  int LPX = 0, LPY = 0, PPI = 0;
  int PageWidth = 0, PageHeight = 0;  // printable area
  int PhysicalWidth = 0, PhysicalHeight = 0, OffsetX = 0, OffsetY = 0;
  int Left = 0, Right = 0, Top = 0, Bottom = 0, BodyWidth = 0, BodyHeight = 0;
  int ScreenLeft = 0, ScreenTop = 0, ScreenBodyWidth = 0, ScreenBodyHeight = 0;
  int ScreenPageWidth = 0, ScreenPageHeight = 0;
  bool MarginsReplaced = false;  // the margins given left less than 1 cm of body
  // The margins in centimetres, measured from the edges of the sheet, into device and screen values;
  // margins that leave less than 1 cm of body across or down are replaced by DefaultMargin.
  void Compute(double marginLeft, double marginRight, double marginTop, double marginBottom);
  // Where the page after one from pageTop starts, given where that page ended: always below it.
  int NextPageTop(int pageTop, int pageBottom) const;
};

// ---------------------------------------------------------------------------------------------
// The parts of the viewer's window

// The surface the document is painted on: every clip rectangle is painted into an offscreen
// bitmap, the background colour or the tiled background picture first and then the paint callback
// (the viewer's PaintDocument). Its mouse events are the viewer's panel handlers.
class TPaintPanel : public TCustomPanel {
 public:
  TPaintPanel(TWinControl* owner, TDocViewer* viewer);

  // The background of the clip rectangle on the offscreen canvas: the document's background
  // picture tiled with the scroll position, or the panel's colour.
  void PaintBackground(TCanvas& canvas, const TRect& clip);
  // The offscreen canvas while the panel paints, else nullptr.
  TCanvas* OffscreenCanvas() const { return FOffscreen; }

  TNotifyEvent OnPaint;  // the paint callback
  TDocViewer* Viewer;

  // Where the tiles of a background picture of w by h start for a rectangle at the scroll
  // position: the first column and row at or above the rectangle's left and top, so that tiles
  // move with the document; whole tells that the first tile lies inside the rectangle vertically
  // and inside it or across its full width horizontally (the others are then copies of it).
  struct TileStart {
    int X0, Y0;
    bool Whole;
  };
  static TileStart TileOrigin(int hPos, int vPos, int w, int h, const TRect& clip);

 protected:
  void PaintClip(TCanvas& canvas, const TRect& clip) override;
  // The second press of a double click goes to the viewer's word selection, and to nothing else.
  void DblClick(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TCanvas* FOffscreen = nullptr;
};

// The vertical scroll bar, which keeps its position, range and page as 32-bit values.
class T32ScrollBar : public TScrollBar {
 public:
  explicit T32ScrollBar(TDocViewer* viewer);

  // Nothing when all four equal the kept values; otherwise they go to the bar and are kept.
  void SetScrollParams(int position, int page, int min, int max);
  void SetScrollPosition(int position) { SetScrollParams(position, FPage, FMin, FMax); }
  void SetScrollMax(int max) { SetScrollParams(FPosition, FPage, FMin, max); }

  int ScrollPosition() const { return FPosition; }
  int ScrollMin() const { return FMin; }
  int ScrollMax() const { return FMax; }
  int ScrollPage() const { return FPage; }

 protected:
  // The user scrolled: the document follows the bar; a line step or a drag moves the pixels
  // already shown and paints only the strip uncovered.
  void Scrolled(TScrollCode code, int position) override;

 private:
  TDocViewer* FViewer;
  int FPosition = 0;
  int FMin = 0;
  int FMax = 0;
  int FPage = 0;
};

// ---------------------------------------------------------------------------------------------
// The viewer

// The viewer owns its document root for its whole life and clears it before each new document. It
// is the document's host: what the engine asks of its viewer it answers from its settings and
// handlers, and what the document reports it raises as its own public events.
class TDocViewer : public TWinControl, public TDocumentHost {
 public:
  // One history entry: where the document was left, its kind (0 HTML, 1 text, 2 picture) and the
  // values of its forms then, which the entry owns.
  class PositionObj : public TObject {
   public:
    TSavedPosition SavedPos;
    uint8_t DocKind = 0;
    std::unique_ptr<TFreeList<TStringList>> FormValues;
  };

  // Starts 150 by 150 pixels; owner is the parent control (none for a window of its own).
  explicit TDocViewer(TWinControl* owner = nullptr);
  ~TDocViewer() override;

  // ---- loading
  // An HTML file, optionally followed by "#" and an anchor to show. Nothing while busy or for an
  // empty name; a missing file raises EInOutError "Can't locate file: " and the name.
  void OpenFile(const std::string& name);
  void OpenTextFile(const std::string& name);
  // A picture shown as a page holding the one image.
  void OpenImageFile(const std::string& name);
  void OpenStrings(const TStringList& strings);
  void OpenBuffer(const char* buffer, int bufSize);
  // HTML given as the bytes of a stream.
  void OpenStream(const std::string& stream);

  const std::string& DocumentTitle() const { return FTitle; }
  const std::string& DocumentBase() const { return FBase; }
  // Sets the base for the next loads (and the current one).
  void SetDocumentBase(const std::string& base);
  const std::string& DocumentBaseTarget() const { return FBaseTarget; }
  // Full name of the file shown; empty after a load from strings, a buffer or a stream.
  const std::string& DocumentFile() const { return FCurrentFile; }
  // 0 HTML, 1 plain text, 2 picture.
  uint8_t DocumentKind() const { return FDocKind; }
  // Lays the document out again at the current width, keeping the reading position.
  void Relayout();
  // Uses the given cache (a frame viewer's) in place of one of its own; the viewer never frees it.
  void ShareImageCache(TStringBitmapList* cache);
  // One ageing pass over the image cache.
  void PurgeImageCache();

  bool Processing() const { return FProcessing; }
  int DocHeight() const { return FDocHeight; }
  int MaxWidth() const { return FMaxWidth; }
  TSectionList* SectionList() const { return FSectionList.get(); }
  TPaintPanel* PaintPanel() const { return FPaintPanel.get(); }
  T32ScrollBar* VScrollBar() const { return FVScrollBar.get(); }
  TScrollBar* HScrollBar() const { return FHScrollBar.get(); }
  TStringBitmapList* ImageCache() const;

  // ---- scrolling
  // Scrolls the view so that document Y shows at the top, kept within the document.
  void ScrollToY(int y);
  int VPosition() const;
  void SetVPosition(int y);
  int HPosition() const;
  void SetHPosition(int x);
  // The reading position, which survives a new layout at another width.
  TSavedPosition SavedPosition();
  void SetSavedPosition(const TSavedPosition& position);

  // ---- anchors and links
  // Scrolls to the named anchor ("#" in front allowed); false when the document has none such.
  bool JumpToAnchor(const std::string& name);
  // Raises OnHotSpotClick for the link in HoverURL; answers whether the handler claimed it.
  virtual bool FireHotSpotClick();
  // Follows the link in HoverURL when no handler claims it.
  virtual void FollowLink();
  // The file name of a link, picture or style-sheet address of the current document.
  std::string ExpandDocumentPath(const std::string& url) override;

  // ---- properties
  bool ViewImages() const;
  void SetViewImages(bool value);
  TColor DefBackground() const { return FDefBackground; }
  void SetDefBackground(TColor color);
  THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(THTMLBorderStyle style);
  int HistoryMaxCount() const { return FHistoryMaxCount; }
  void SetHistoryMaxCount(int value);
  const std::string& DefFontName() const { return FDefFontName; }
  void SetDefFontName(const std::string& name) { FDefFontName = name; }
  const std::string& DefPreFontName() const { return FDefPreFontName; }
  void SetDefPreFontName(const std::string& name);
  int DefFontSize() const { return FDefFontSize; }
  void SetDefFontSize(int size);
  TColor DefFontColor() const { return FDefFontColor; }
  void SetDefFontColor(TColor color) { FDefFontColor = color; }
  TColor DefHotSpotColor() const { return FDefHotSpotColor; }
  void SetDefHotSpotColor(TColor color);
  TColor DefVisitedLinkColor() const { return FDefVisitedLinkColor; }
  void SetDefVisitedLinkColor(TColor color);
  TColor DefOverLinkColor() const { return FDefOverLinkColor; }
  void SetDefOverLinkColor(TColor color);
  int VisitedMaxCount() const { return FVisitedMaxCount; }
  void SetVisitedMaxCount(int value);
  int ImageCacheCount() const { return FImageCacheCount; }
  void SetImageCacheCount(int value);
  bool NoSelect() const { return FNoSelect; }
  // Switched on, it also ends the selection (-1 .. -1) and repaints.
  void SetNoSelect(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  TFontCharset CharSet() const { return FCharSet; }
  void SetCharSet(TFontCharset charset) { FCharSet = charset; }
  int MarginHeight = 5;  // document margins in pixels, used at the next load
  int MarginWidth = 10;
  const std::string& ServerRoot() const { return FServerRoot; }
  void SetServerRoot(const std::string& root);
  TDocViewerOptions htOptions() const { return FOptions; }
  void SethtOptions(TDocViewerOptions options);
  const TStringList& VisitedList() const { return FVisitedList; }

  // ---- history and visited links
  // The history, entry 0 the current document: full file names, titles and entries.
  const TStringList& HistoryNames() const { return FHistoryNames; }
  const TStringList& HistoryTitles() const { return FHistoryTitles; }
  const TFreeList<PositionObj>& HistoryEntries() const { return FHistoryEntries; }
  int HistoryIndex() const { return FHistoryIndex; }
  // Empties the history (raising OnHistoryChange when it held entries).
  void EraseHistory();
  // Puts the URL (a full file name, optionally with "#" and an anchor) at the front of the
  // visited list, marking the document's links to it when it is new there.
  void AddVisited(const std::string& url);
  // Marks every link of the document whose full URL is in the visited list.
  void MarkVisitedLinks();
  // The document's link runs.
  const TList<TFontObj>& LinkFonts() const { return FSectionList->LinkFonts; }
  // The frame that holds this viewer (set by a frame viewer); a viewer in a frame keeps no visited
  // list of its own.
  TObject* Frame() const { return FFrame; }
  void SetFrame(TObject* frame) { FFrame = frame; }

  // ---- find, select, copy, forms
  // Finds the text from the caret on (at most 255 characters of it are looked for), selects it and
  // scrolls it into view; false when it is not found (nothing changes then).
  bool FindInDocument(const std::string& text, bool matchCase);
  // Selects the whole document, unless NoSelect is on or the document is empty.
  void SelectAllText();
  // The length of the selection: positive with the caret at its start, negative at its end.
  int SelectionLength() const;
  // Copies the selected text to the clipboard (at most 32499 characters: a longer selection is
  // refused with EBufferTooSmall "Selected text exceeds buffer size", the clipboard left alone).
  void CopyText();
  // A new list of the values of every form of the document, in order; none without forms.
  std::unique_ptr<TFreeList<TStringList>> SaveFormState();
  // Puts saved form values back (the list stays the caller's).
  void RestoreFormState(const TFreeList<TStringList>* list);
  // The document's form controls.
  const TList<TFormControlObj>& FormControls() const { return FSectionList->FormControlList; }
  // Empties the view (nothing while busy); the document file stays as it was.
  virtual void ClearView();

  // The one-line source of a picture page: a single image element whose source is the name.
  static std::string PicturePageSource(const std::string& fileName);

  double PrintMarginLeft = 2.0;  // centimetres
  double PrintMarginRight = 2.0;
  double PrintMarginTop = 2.0;
  double PrintMarginBottom = 2.0;

  // ---- printing and the preview
  // Prints pages fromPage to toPage of a copy of the document laid out at the page body's width on
  // the selected printer. Nothing while busy or for an empty document.
  void PrintPages(int fromPage, int toPage);
  // Records every page of such a copy in the recorder; answers the number of pages recorded (0
  // when nothing was done).
  int PreviewPages(TMetaFilePrinter& recorder);
  // The progress hook, called with 0 before anything, then with the page number before the first
  // page and after every page; setting stopPrinting ends the job after the current page.
  TPageEvent OnPageProgress;
  // The page being made; after a run, the last page reached (0 when nothing was done).
  int PrintPage() const { return FPrintPage; }
  // False once the viewer is destroyed: those that outlive a viewer's events (a status window
  // running its job) check it before touching the viewer again.
  std::shared_ptr<const bool> AliveToken() const { return FAlive; }

  // ---- events handed to the document root at once
  void SetOnBitmapRequest(TGetBitmapEvent handler);
  void SetOnImageRequest(TGetImageEvent handler);
  void SetOnScript(TScriptEvent handler);
  void SetOnObjectClick(TObjectClickEvent handler);
  void SetOnPanelCreate(TPanelCreateEvent handler);
  void SetOnPanelDestroy(TPanelDestroyEvent handler);
  const TGetBitmapEvent& OnBitmapRequest() const { return FOnBitmapRequest; }
  const TGetImageEvent& OnImageRequest() const { return FOnImageRequest; }
  const TScriptEvent& OnScript() const { return FOnScript; }
  const TObjectClickEvent& OnObjectClick() const { return FOnObjectClick; }
  const TPanelCreateEvent& OnPanelCreate() const { return FOnPanelCreate; }
  const TPanelDestroyEvent& OnPanelDestroy() const { return FOnPanelDestroy; }

  // ---- drag and drop, forwarded from the paint panel with the viewer as sender
  void SetOnDragDrop(TDragDropEvent handler);
  void SetOnDragOver(TDragOverEvent handler);
  const TDragDropEvent& OnDragDropKept() const { return FOnDragDropKept; }
  const TDragOverEvent& OnDragOverKept() const { return FOnDragOverKept; }

  // ---- events read when they are raised
  THotSpotEvent OnHotSpotCovered;
  THotSpotClickEvent OnHotSpotClick;
  TFormSubmitEvent OnFormSubmit;
  TNotifyEvent OnHistoryChange;
  TProcessingEvent OnProcessing;
  TPagePrinted OnPrintHeader;
  TPagePrinted OnPrintFooter;
  TIncludeType OnInclude;
  TSoundType OnSoundRequest;
  TMetaType OnMeta;
  TGetStreamEvent OnhtStreamRequest;
  TMetaRefreshType OnMetaRefresh;
  TImageClickEvent OnImageClick;
  TImageOverEvent OnImageOver;
  TRightClickEvent OnRightClick;
  TMouseEvent OnMouseDouble;
  // OnMouseDown, OnMouseMove and OnMouseUp are the control's own, raised in paint-panel
  // coordinates.

  // ---- painting
  // Paints the document onto the paint panel's offscreen canvas.
  virtual void PaintDocument(TObject* sender);
  // The border panel shows a single border with the focus (htFocused) or always (htSingle).
  void UpdateBorder();
  // The display palette on an 8-bit screen, else none; asking invalidates the viewer.
  HPALETTE GetPalette();
  // Hides the native windows of the document's form controls (the painter places them again),
  // then repaints.
  void Repaint() override;

  // ---- mouse and selection (paint-panel coordinates)
  virtual void PanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  virtual void PanelMouseMove(TObject* sender, TShiftState shift, int x, int y);
  virtual void PanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  // The viewer's own wheel event: one notch (120) scrolls 60 pixels.
  virtual void PanelMouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled);
  // The paint panel's double click: selects the word under the mouse.
  void PanelDblClick(TShiftState shift, int x, int y);
  // Extends a drag selection to the point.
  virtual void ExtendSelection(int x, int y);
  // The document's link at the point (its TUrlTarget the caller's), or its image-input control.
  bool LinkAtPoint(int x, int y, std::unique_ptr<TUrlTarget>& urlTarget, TImageFormControlObj*& formControl);
  // The word at the point with the positions just before and just after it.
  bool WordAt(int x, int y, int& before, int& after, std::string& word);
  int CaretPos() const { return FCaretPos; }
  const std::string& HoverURL() const { return FHoverURL; }
  const std::string& HoverTarget() const { return FHoverTarget; }
  bool Panning() const { return FPanning; }
  TTimer* HoverTimer() const { return FHoverTimer.get(); }
  // The hover timer's tick: once the mouse has left the paint panel, the hover state ends.
  void HoverTimerTick(TObject* sender);

 protected:
  // Keyboard scrolling after the platform's handling (which raises OnKeyDown).
  void KeyDown(int& key, TShiftState shift) override;
  // The private messages.
  void WndProc(TMessage& message) override;
  // The size changed: lay out again (only arrange the scroll bars while busy) and keep the view
  // inside the document.
  void Resize() override;
  void DoEnter() override;
  void DoExit() override;

  // ---- the document's host: answered from the settings, raised as the viewer's events
  void GetDocumentMargins(int& marginHeight, int& marginWidth) override;
  bool AnswersBitmapRequest() override { return static_cast<bool>(FOnBitmapRequest); }
  void BitmapRequest(const std::string& src, std::unique_ptr<TBitmap>& bitmap, TColor& color) override;
  bool AnswersImageRequest() override { return static_cast<bool>(FOnImageRequest); }
  void ImageRequest(const std::string& src, const std::string*& stream) override;
  bool AnswersStreamRequest() override { return static_cast<bool>(OnhtStreamRequest); }
  void StreamRequest(const std::string& src, const std::string*& stream) override;
  bool AnswersInclude() override { return static_cast<bool>(OnInclude); }
  void Include(const std::string& command, std::unique_ptr<TStringList> params, const char*& buffer,
               int& size) override;
  bool AnswersFormSubmit() override { return static_cast<bool>(OnFormSubmit); }
  void FormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                  const std::string& method, std::unique_ptr<TStringList> results) override;
  bool AnswersScript() override { return static_cast<bool>(FOnScript); }
  void Script(const std::string& name, const std::string& language, std::string script) override;
  void SoundRequest(const std::string& src, int loop, bool terminate) override;
  void Meta(const std::string& httpEq, const std::string& name, const std::string& content) override;
  void ObjectClick(TObject* obj, const std::string& onClick) override;
  void ControlFocused(TObject* control) override { ShowFocusedControl(control); }
  void BackgroundChanged(TColor color) override;
  void PanelCreate(const std::string& name, const std::string& type, const std::string& src,
                   ThvPanel* panel) override;
  void PanelDestroy(ThvPanel* panel) override;
  // A layout error. A modal box processes messages, and a handler run by it could clear or free
  // this viewer while the layout is still on the stack: during a layout the message waits for
  // WM_LayoutError.
  void ShowErrorBox(const std::string& message) override;
  TWinControl* ControlParent() override;
  void InvalidatePaintPanel() override;

 private:
  friend class T32ScrollBar;
  friend class TPaintPanel;

  // Marks the viewer and its paint panel to be painted again.
  void InvalidateView();

  void LoadDocument(const std::string& name, uint8_t kind);
  void LoadStrings(const TStringList& strings, uint8_t kind);
  void OpenDocumentFile(const std::string& name, uint8_t kind);
  void PrepareLoad();
  // The viewer's fonts, colours, options and margins into the document root.
  void ApplyViewerDefaults();
  void FinishLoad();
  void LayOutDocument();
  void ArrangeScrollBars();
  void SetBusy(bool value);
  // The viewer is busy for the life of the scope, however the scope is left.
  class BusyScope {
   public:
    explicit BusyScope(TDocViewer& viewer) : FViewer(viewer) { FViewer.SetBusy(true); }
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    TDocViewer& FViewer;
  };
  void MoveCaret(int pos);
  void RaiseRefresh();

  void HorzScrolled(TObject* sender, TScrollCode code, int& scrollPos);
  // The scrolling loop of WM_AutoScroll.
  void AutoScrollLoop();
  // Leaves panning: the panel's cursor goes back to the viewer's.
  void EndPanning();
  // The scroll position moved to y: bar, document offset and a repaint of the panel.
  void MoveVertical(int y);
  int LastTop() const;
  void PushHistory(const std::string& oldFile, const std::string& oldTitle, const TSavedPosition& oldPos,
                   std::unique_ptr<TFreeList<TStringList>> oldForms, uint8_t oldKind);
  // Scrolls a form control that got the focus into view.
  void ShowFocusedControl(TObject* control);
  // The posted form submission arrived: raises OnFormSubmit with the oldest one kept.
  void FireFormSubmit();
  // The printing copy of the document: laid out anew, white background, at the top.
  std::unique_ptr<TSectionList> MakePrintCopy() const;
  void PrintHeaderFooter(TCanvas& canvas, const TPrintGeometry& g, int page, bool& stop);
  // Processes pending messages between pages, then reports the page to the progress hook; false
  // (gone telling whether the viewer was freed) when the pumping cleared or freed the viewer, whose
  // job must then end without touching it.
  bool PumpBetweenPages(const std::shared_ptr<bool>& alive, unsigned clears, int page, bool& stop, bool& gone);
  int FPrintPage = 0;

  // The expanded URL of a link run, as the visited list holds it.
  std::string LinkRunUrl(const TFontObj& run);

  bool FLayingOut = false;
  // The messages of layout errors waiting for their WM_LayoutError, and whether it is posted.
  std::vector<std::string> FPendingErrors;
  bool FErrorsPosted = false;
  void ShowPendingErrors();
  std::string FTitle;
  std::string FHoverURL, FHoverTarget;
  std::string FBase;
  std::string FPresetBase;
  std::string FBaseTarget;
  std::string FCurrentFile;
  TIDNameList* FAnchorList = nullptr;  // the document root's; not owned
  uint8_t FDocKind = 0;
  std::string FRefreshURL;
  int FRefreshDelay = 0;
  TStringList FHistoryNames, FHistoryTitles;
  TFreeList<PositionObj> FHistoryEntries;
  int FHistoryIndex = 0;
  int FHistoryMaxCount = 0;
  TColor FDefBackground = clBtnFace;
  std::string FDefFontName;
  std::string FDefPreFontName;
  int FDefFontSize = 12;
  TColor FDefFontColor = clBtnText;
  TColor FDefHotSpotColor = 0xFF0000;
  TColor FDefVisitedLinkColor = 0x800080;
  TColor FDefOverLinkColor = 0xFF0000;
  int FVisitedMaxCount = 0;
  bool FProcessing = false;
  int FImageCacheCount = 0;
  bool FNoSelect = false;
  TScrollStyle FScrollBars = ssBoth;
  THTMLBorderStyle FBorderStyle = htFocused;
  int FCaretPos = 0;
  TDocViewerOptions FOptions = 0;
  int FScrollWidth = DefaultScrollBarWidth;
  int FMaxWidth = 0;
  int FDocHeight = 0;
  TFontCharset FCharSet = DEFAULT_CHARSET;
  std::string FServerRoot;
  bool FOwnsImageCache = false;
  int FSelectionAnchor = -1;
  TStringList FVisitedList;
  TObject* FFrame = nullptr;  // the frame that holds the viewer; none for a free-standing one
  bool FAutoScrollPosted = false;  // WM_AutoScroll is posted or its loop runs
  bool FLeftButtonDown = false;    // a left click may still become a link click
  bool FPanning = false;           // middle-button panning
  int FPanStartY = 0;
  bool FSelecting = false;         // a left-button drag selection is in progress
  bool FLinkFollowed = false;      // the last left click followed a link
  // Trips the scrolling loop that runs inside a message: the document was cleared (the count
  // moves) or the viewer destroyed (the flag goes false). The loop checks both after every pump.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  unsigned FClearCount = 0;
  // Form submissions waiting for their WM_FormSubmit, oldest first: one per posted message, so a
  // second submission before the first message keeps both, and one that nobody takes is freed.
  struct TPendingSubmit {
    std::string Action, Target, EncType, Method;
    std::unique_ptr<TStringList> Results;
  };
  std::deque<TPendingSubmit> FPendingSubmits;

  TDragDropEvent FOnDragDropKept;
  TDragOverEvent FOnDragOverKept;
  TGetBitmapEvent FOnBitmapRequest;
  TGetImageEvent FOnImageRequest;
  TScriptEvent FOnScript;
  TObjectClickEvent FOnObjectClick;
  TPanelCreateEvent FOnPanelCreate;
  TPanelDestroyEvent FOnPanelDestroy;

  // Children and owned objects, made in this order and freed in the reverse order.
  std::unique_ptr<TPanel> FBorderPanel;
  std::unique_ptr<TPaintPanel> FPaintPanel;
  std::unique_ptr<T32ScrollBar> FVScrollBar;
  std::unique_ptr<TScrollBar> FHScrollBar;
  std::unique_ptr<TStringBitmapList> FImageCache;  // while the viewer owns its cache
  std::unique_ptr<TSectionList> FSectionList;
  std::unique_ptr<TTimer> FHoverTimer;
};
