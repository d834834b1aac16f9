// The document root TSectionList: the top cell of a document's section tree and the owner of all
// that one loaded document holds, with its selection, scroll offset, background, hover and timer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/BoxShape.h"
#include "engine/CellBox.h"
#include "engine/DocumentHost.h"
#include "engine/FontRuns.h"
#include "engine/HtmlBase.h"
#include "engine/HtmlForms.h"
#include "engine/HtmlSections.h"
#include "engine/HtmlUtils.h"
#include "engine/ImageMaps.h"
#include "engine/SelText.h"
#include "engine/StyleSheet.h"
#include "images/GifImages.h"
#include "platform/Charset.h"
#include "platform/Classes.h"
#include "platform/Graphics.h"
#include "platform/Timer.h"
#include "platform/Types.h"

class TFormControlObj;
class TPanelObj;

// ---------------------------------------------------------------------------------------------

// The document: the top cell of the section tree (its sections' OwnerList is itself), owning the
// forms, image maps, style sheet, anchor list and drawing queue; the other lists only refer to
// objects that the sections and forms own. A copy made for printing (Clone) has no style sheet and
// no anchor list, and its other lists stay empty.
class TSectionList : public TCell, public TObject {
 public:
  static constexpr int AnimationInterval = 50;   // milliseconds between animation steps
  static constexpr int HiddenControlX = -4000;   // X of controls kept out of sight but focusable
  static constexpr size_t PreFontNameMax = 32;   // characters kept of the pre font name

  // An empty document of the host (not owned; it outlives the root). Without one the document has
  // a default host of its own, which answers as a viewer without handlers does.
  explicit TSectionList(TDocumentHost* host = nullptr);
  ~TSectionList() override;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;

  // The copy for printing and the preview: every section copied, the viewer's settings kept, a
  // printing host of its own (pictures still come through the source's host; it never repaints
  // and raises no event), no background picture, empty lists, no timer. The caller sets Printing
  // and its own background colour.
  static std::unique_ptr<TSectionList> Clone(const TSectionList& source);

  // Empties the document for the next one; every list is emptied before the sections are freed.
  void ClearDocument();
  // The viewer's defaults: the default style sheet, the parser's font sizes, the pre font name,
  // the link colours, the hover switch and the background colour.
  void ApplyDefaults(const std::string& fontName, const std::string& preFontName, int pointSize, TColor fontColor,
                     TColor linkColor, TColor visitedColor, TColor hoverColor, TColor background, bool hoverActive,
                     bool underlineLinks, TFontCharset charset, int marginHeight, int marginWidth);
  void SetBackgroundColor(TColor color);
  // BODY BACKGROUND: the picture is loaded on first use.
  void SetBackgroundImage(const std::string& name);
  // The background picture, loaded once; nullptr when there is none.
  TBitmap* BackgroundBitmap();
  // A picture from the image cache, or loaded and put into it: a TBitmap or a GIF picture of
  // several frames, owned by the cache; the mask, when there is one, too. transp is 1 on entry
  // when the bottom-left colour is to be transparent, else 0. nullptr when there is no picture
  // (delayed tells that it comes later).
  TObject* LoadImage(const std::string& name, TransparencyKind& transp, TBitmap*& mask, bool& fromCache,
                     bool& delayed);
  // The image cache's key of a picture name: upper-cased, blanks trimmed.
  static std::string ImageKey(const std::string& name);

  // The document's layout at the width: answers its height, maxWidth the widest line.
  int LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) override;
  // Paints the sections meeting the clip rectangle at the scroll offset, then the queued floating
  // images; answers the Y below the document.
  int PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) override;
  // As for a cell, with the hover looks of links and images following the point.
  bool LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) override;
  // Ends the hover state of the link run and the image.
  void CancelHover();
  // The animation timer's handler.
  void AnimationTick(TObject* sender);
  void ScrollTo(int y);
  // Parks or hides the native controls that the latest paint did not place.
  void PlaceFormControls();
  // The selection's text to the clipboard; nothing without a selection.
  void ClipboardCopy();
  // Takes out of the position list what the section registered there (a block: its content): the
  // section left the flow at a later layout.
  void ForgetPositions(TSectionBase& section);
  // The last registered section whose top is not below Y, with that top and its index in the
  // position list; nullptr when there is none.
  TSectionBase* SectionAtY(int y, int& topY, int& index);
  // The name=value lists of the forms, in order; nullptr when the document has no form.
  std::unique_ptr<TFreeList<TStringList>> GetFormData();
  // Puts each list back into the form of the same index; the first failure ends the walk.
  void SetFormData(const TFreeList<TStringList>& data);

  // The viewer's side of the document.
  TDocumentHost& Host() const { return *FHost; }

  bool ShowImages = false;       // the viewer turns pictures on when it creates the root
  bool Printing = false;
  // Every paint visits every section, as a printed page does: a check on the paints that leave
  // out what lies outside their clip.
  bool PaintEverySection = false;
  int YOff = 0;                 // document Y at the top of the view
  bool ControlsToPlace = false; // YOff changed: the controls are placed again after the next paint
  int SelB = 0;                 // selection start (inclusive), a document position
  int SelE = 0;                 // selection end (exclusive); equal to SelB: no selection
  std::string PreFontName;      // at most PreFontNameMax characters
  TColor VisitedColor = clPurple;
  TColor HoverColor = clBlue;
  TColor LinkColor = clBlue;
  bool PrintTableBackground = false;
  TColor Background = clWindow;
  TBitmap* BgBitmap = nullptr;  // the image cache's or a cached GIF picture's; not owned
  TBitmap* BgMask = nullptr;
  std::string BgImageName;
  bool BgLoaded = false;  // loading the background picture has been tried
  TFreeList<ThtmlForm> Forms;
  TList<TGIFImage> AnimatedGifs;  // the document's animating GIF pictures; not owned
  SelTextCount* ClipCollector = nullptr;  // while ClipboardCopy runs
  int PageBottom = 0;                     // printing: lowest Y of the page being painted
  // Counts the document's layouts: what a table measures of its cells holds for one layout pass.
  int LayoutPass = 0;
  // Counts changes of size of the document's pictures and panels (wrapping): what a block measures
  // of its content holds while the pass and this count are unchanged.
  unsigned SizeChanges = 0;
  // Changes whenever LayoutPass or SizeChanges has changed since it was last asked (never 0 once
  // either has): what a block measures of its content holds while it is unchanged.
  unsigned RangeStamp() {
    if (LayoutPass != FStampedPass || SizeChanges != FStampedSizes) {
      FStampedPass = LayoutPass;
      FStampedSizes = SizeChanges;
      if (++FRangeStamp == 0) FRangeStamp = 1;
    }
    return FRangeStamp;
  }
  // Counts the changes of what paints hand the sections of a cell (TCellBasic::PlacedStamp), and
  // what it counted when LayoutPass last changed: a cell's stamp above that is of this pass.
  unsigned PlaceStamps : 31 = 0;
  unsigned PassStamp : 31 = 0;
  // Counts the picture objects made for the document. Sizing one may measure its text in the font
  // the layout canvas holds from the layouts before it, so layouts then depend on their order.
  unsigned PicturesMade = 0;
  // Counts the positioned blocks made for the document. A table cell places those inside it from a
  // fixed origin, so contents holding one lay out otherwise at another top: without any, no cell
  // needs to be asked.
  unsigned PositionedBlocks = 0;
  // Lent to table cells of plain text for each layout and paint: such contents leave no indent in
  // it and keep no hold on it, so they need no indent manager of their own.
  IndentManager PlainCellIndents{true};
  // Lent to table cells of plain text and tables that do not float, which leave no indent behind
  // either: one for each depth of cells inside cells (LentDepth, the count of table cells being
  // laid out or painted around the one asking), so that a cell never shares with one it holds.
  std::vector<std::unique_ptr<IndentManager>> TableCellIndents;
  int LentDepth = 0;
  TFreeList<TMapItem> MapList;
  std::unique_ptr<TTimer> AnimationTimer;
  TList<TFormControlObj> FormControlList;  // every form control, in order of creation; not owned
  TList<TPanelObj> PanelList;              // not owned
  TStringList DelayedImages;               // names of pictures that come later, with their waiting objects
  TList<TFontObj> LinkFonts;                        // every font run of a link; not owned
  TBoxPropsPool BoxPropsPool;                       // the box values that the document's blocks share
  TBoxShapePool BoxShapes;                          // the box shapes that its blocks share
  TFontPool RunFonts;                               // the fonts that the document's text runs share
  TLinkLookPool LinkLooks;                          // the link looks that its link runs share
  TSharedRef<TUrlTarget> LatestLink;                // the link its runs took last, shared with a run of an equal one
  TSharedRef<TRunLink> LatestRunLinks[2];           // the link parts its runs took last, latest first
  // The tag names that its cells share.
  TInternPool<std::string, std::hash<std::string>, std::equal_to<std::string>, TSharedRef<std::string>> TagNames;
  TCellBoxPool CellBoxes;  // the paddings, borders and heights that its table cells share
  TFontObj* HoverFont = nullptr;                    // the link run under the mouse
  bool HoverActive = false;                         // hover looks are shown
  TImageObj* HoverImage = nullptr;                  // the image under the mouse
  bool ShowDummyCaret = false;
  std::unique_ptr<TStyleList> Styles;        // none in a printing copy
  TDrawList DrawList;
  int* FirstLineHook = nullptr;              // where a list item's first line puts its baseline
  std::unique_ptr<TIDNameList> IDNameList;   // none in a printing copy
  TList<TSectionBase> PositionList;          // sections in document order; not owned
  TStringBitmapList* BitmapList = nullptr;   // the image cache; not owned

 private:
  struct CopyTag {};
  std::unique_ptr<TDocumentHost> FOwnHost;  // the default or printing host, when the root has one
  TDocumentHost* FHost;
  TSectionList(CopyTag, const TSectionList& source);
  // Loads a picture that is not cached yet (LoadImage steps 4 to 7).
  std::unique_ptr<TObject> ReadNewImage(const std::string& name, TransparencyKind& transp,
                                        std::unique_ptr<TBitmap>& mask, bool& delayed);
  void UpdateTimerState();
  std::string FBgKey;  // cache key of the background picture while it holds a use of it
  // What RangeStamp answers, and the counts it answers it for.
  unsigned FRangeStamp = 0;
  int FStampedPass = 0;
  unsigned FStampedSizes = 0;
  // Pictures loaded while there was no cache to keep them: they live as long as the document.
  std::vector<std::unique_ptr<TBitmapItem>> FUncached;
};
