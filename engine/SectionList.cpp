// The document root: creation and printing copies, clearing, defaults, picture loading through the
// image cache, layout and paint entries with the animation timer, hover tracking, copy and forms.
#include "engine/SectionList.h"

#include "engine/HtmlReader.h"
#include "engine/Pictures.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/Palette.h"
#include "platform/SysUtils.h"

namespace {

// ---- What the root asks of the parser, panels and form controls.

// The parser's FONT size tables for the default point size.
void SetParserFontSizes(int pointSize) { SetFontSizeTables(pointSize); }

// Native form controls: whether one exists, whether the latest paint placed it, whether it has
// the focus, and showing it out of sight or hiding it.
bool HasNativeControl(TFormControlObj* control) { return control->NativeControl != nullptr; }
bool PlacedByLatestPaint(TFormControlObj* control) { return control->ShowIt; }
void MarkNotPlaced(TFormControlObj* control) { control->ShowIt = false; }
bool HasFocus(TFormControlObj* control) { return control->GetControl() && control->GetControl()->Focused(); }
void ShowControlAtX(TFormControlObj* control, int x) {
  control->NativeControl->SetLeft(x);
  control->NativeControl->Show();
}
void HideControl(TFormControlObj* control) { control->NativeControl->Hide(); }
// A panel is placed again by the paint that draws it; one that the latest paint left out hides.
void MarkNotPlaced(TPanelObj* panel) { panel->ShowIt = false; }
void HidePanelUnlessDrawn(TPanelObj* panel) {
  if (!panel->ShowIt && panel->Panel) panel->Panel->Hide();
}

// On screens of 256 colours or fewer the paint runs with the display palette selected into the
// canvas as a background palette and realised, and the previous palette is selected back however
// the paint ends.
class PaletteScope {
 public:
  explicit PaletteScope(TCanvas& canvas) {
    if (ScreenColorDepth() > 8 || DefaultPalette() == nullptr) return;
    FDC = canvas.Handle();
    FPrevious = SelectPalette(FDC, DefaultPalette(), true);
    RealizePalette(FDC);
  }
  ~PaletteScope() {
    if (FDC != nullptr) SelectPalette(FDC, FPrevious, true);
  }
  PaletteScope(const PaletteScope&) = delete;
  PaletteScope& operator=(const PaletteScope&) = delete;

 private:
  HDC FDC = nullptr;
  HPALETTE FPrevious = nullptr;
};

// ---- Picture loading helpers

bool IsGifData(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "GIF8") == 0; }

}  // namespace

// ---- Creation, copies, clearing ---------------------------------------------------------------

TSectionList::TSectionList(TDocumentHost* host) : TCell(this), FHost(host) {
  if (FHost == nullptr) {
    FOwnHost = std::make_unique<TDefaultDocumentHost>();
    FHost = FOwnHost.get();
  }
  IDNameList = std::make_unique<TIDNameList>(this);
  Styles = std::make_unique<TStyleList>(this);
}

TSectionList::TSectionList(CopyTag, const TSectionList& source)
    : TCell(this), FOwnHost(std::make_unique<TPrintingHost>(source.Host())), FHost(FOwnHost.get()) {
  // The copies of the sections read these while they are made.
  PrintTableBackground = source.PrintTableBackground;
  BitmapList = source.BitmapList;
  OwnersTag = source.OwnersTag;
  for (TSectionBase* section : source) AddSection(section->Clone(this));

  ShowImages = source.ShowImages;
  Printing = source.Printing;
  YOff = source.YOff;
  ControlsToPlace = source.ControlsToPlace;
  SelB = source.SelB;
  SelE = source.SelE;
  PreFontName = source.PreFontName;
  VisitedColor = source.VisitedColor;
  HoverColor = source.HoverColor;
  LinkColor = source.LinkColor;
  Background = source.Background;
  // No background picture; the printing host never notifies the viewer.
}

std::unique_ptr<TSectionList> TSectionList::Clone(const TSectionList& source) {
  return std::unique_ptr<TSectionList>(new TSectionList(CopyTag{}, source));
}

TSectionList::~TSectionList() { ClearDocument(); }

void TSectionList::ClearDocument() {
  // Every list that refers to sections, runs, images, panels or controls is emptied before those
  // are freed, so that nothing of the old document is left behind in any of them.
  if (IDNameList) IDNameList->Clear();
  PositionList.Clear();

  BgBitmap = nullptr;
  BgMask = nullptr;
  if (!FBgKey.empty() && BitmapList != nullptr) BitmapList->DropImageUse(FBgKey);
  FBgKey.clear();
  BgImageName.clear();
  BgLoaded = false;

  HoverFont = nullptr;
  HoverImage = nullptr;
  FormControlList.Clear();
  Forms.Clear();
  AnimatedGifs.Clear();
  AnimationTimer.reset();
  SelB = 0;
  SelE = 0;
  MapList.Clear();
  DelayedImages.Clear();
  LinkFonts.Clear();
  BoxPropsPool.Clear();
  BoxShapes.Clear();
  RunFonts.Clear();
  LinkLooks.Clear();
  LatestLink = nullptr;
  LatestRunLinks[0] = LatestRunLinks[1] = nullptr;
  TagNames.Clear();
  CellBoxes.Clear();
  PanelList.Clear();
  DrawList.Clear();
  FirstLineHook = nullptr;

  if (Styles) Styles->Clear();

  Clear();
  PicturesMade = 0;
  PositionedBlocks = 0;
  FUncached.clear();
}

// ---- Defaults and background ------------------------------------------------------------------

void TSectionList::ApplyDefaults(const std::string& fontName, const std::string& preFontName, int pointSize,
                                 TColor fontColor, TColor linkColor, TColor visitedColor, TColor hoverColor,
                                 TColor background, bool hoverActive, bool underlineLinks, TFontCharset charset,
                                 int marginHeight, int marginWidth) {
  if (Styles)
    Styles->LoadDefaultStyleSheet(fontName, preFontName, pointSize, fontColor, linkColor, visitedColor, hoverColor,
                                  underlineLinks, charset, marginHeight, marginWidth);
  SetParserFontSizes(pointSize);
  PreFontName = preFontName.substr(0, PreFontNameMax);
  LinkColor = linkColor;
  VisitedColor = visitedColor;
  HoverColor = hoverColor;
  HoverActive = hoverActive;
  SetBackgroundColor(background);
}

void TSectionList::SetBackgroundColor(TColor color) {
  Background = color;
  Host().BackgroundChanged(color);
}

void TSectionList::SetBackgroundImage(const std::string& name) {
  BgImageName = name;
  BgBitmap = nullptr;
  BgLoaded = false;
}

TBitmap* TSectionList::BackgroundBitmap() {
  if (!ShowImages || BgLoaded || BgImageName.empty() || BgBitmap != nullptr) return BgBitmap;
  std::string name = BgImageName;
  if (!Host().AnswersBitmapRequest() && !Host().AnswersImageRequest()) name = Host().ExpandDocumentPath(name);
  TransparencyKind transp = NotTransp;
  TBitmap* mask = nullptr;
  bool fromCache = false;
  bool delayed = false;
  TObject* picture = LoadImage(name, transp, mask, fromCache, delayed);
  if (auto* bitmap = dynamic_cast<TBitmap*>(picture)) {
    BgBitmap = bitmap;
    BgMask = mask;
  } else if (auto* gif = dynamic_cast<TGIFImage*>(picture)) {
    BgBitmap = gif->FirstFrameBitmap();
    BgMask = gif->FirstFrameMask();
  } else if (delayed) {
    DelayedImages.AddObject(name, static_cast<TObject*>(this));
  }
  // The picture holds one use of its cache entry until the document is cleared.
  if (picture != nullptr) FBgKey = ImageKey(name);
  BgLoaded = true;
  return BgBitmap;
}

// ---- Pictures ---------------------------------------------------------------------------------

std::string TSectionList::ImageKey(const std::string& name) { return AnsiUpperCase(TrimBlanks(name)); }

TObject* TSectionList::LoadImage(const std::string& name, TransparencyKind& transp, TBitmap*& mask, bool& fromCache,
                                 bool& delayed) {
  mask = nullptr;
  fromCache = false;
  delayed = false;
  if (name.empty()) return nullptr;
  const std::string key = ImageKey(name);

  const int index = BitmapList != nullptr ? BitmapList->IndexOf(key) : -1;
  TBitmapItem* cached = index >= 0 ? BitmapList->BitmapItem(index) : nullptr;
  if (cached != nullptr && cached->MImage) {
    TObject* image = BitmapList->TakeImageAt(index);
    fromCache = true;
    if (TBitmap* bitmap = cached->Bitmap()) {
      if (cached->Transp == TGif || cached->Transp == TPng) {
        transp = cached->Transp;
      } else if (transp == LLCorner) {
        if (!cached->Mask) {
          try {
            cached->Mask = MaskFromColor(*bitmap, false, 0);
          } catch (const std::exception&) {
            // No mask: the picture is drawn opaque.
          }
        }
        if (cached->Mask) cached->Transp = LLCorner;
      }
      mask = cached->Mask.get();
    }
    return image;
  }

  std::unique_ptr<TBitmap> newMask;
  std::unique_ptr<TObject> picture;
  try {
    picture = ReadNewImage(name, transp, newMask, delayed);
  } catch (const std::exception&) {
    // A picture that cannot be read is shown as the broken image, without a message.
    picture.reset();
  }
  if (!picture) return nullptr;

  const TransparencyKind itemTransp = newMask ? transp : NotTransp;
  auto item = std::make_unique<TBitmapItem>(std::move(picture), std::move(newMask), itemTransp);
  TObject* image = item->MImage.get();
  mask = item->Mask.get();
  if (BitmapList != nullptr) {
    try {
      BitmapList->AddObject(key, item.get());  // counts one use
      item.release();
      return image;
    } catch (const std::exception&) {
      // Not cached: the document keeps the picture instead.
    }
  }
  FUncached.push_back(std::move(item));
  return image;
}

std::unique_ptr<TObject> TSectionList::ReadNewImage(const std::string& name, TransparencyKind& transp,
                                                    std::unique_ptr<TBitmap>& mask, bool& delayed) {
  const bool askedCorner = transp == LLCorner;
  std::unique_ptr<TGIFImage> gif;
  bool nonAnimated = false;

  TDocumentHost& host = Host();
  if (host.AnswersBitmapRequest()) {
    std::unique_ptr<TBitmap> bitmap;
    TColor color = -1;
    host.BitmapRequest(name, bitmap, color);
    if (!bitmap) return nullptr;
    if (color != -1) {
      mask = MaskFromColor(*bitmap, true, color);
      transp = TGif;
    } else if (askedCorner) {
      mask = MaskFromColor(*bitmap, false, 0);
    }
    return bitmap;
  }

  if (host.AnswersImageRequest()) {
    const std::string* stream = nullptr;
    host.ImageRequest(name, stream);
    if (stream == &PendingImageStream) {
      delayed = true;
      return nullptr;
    }
    if (stream == nullptr || stream->empty()) return nullptr;
    if (IsGifData(*stream)) gif = LoadGifFromStream(nonAnimated, *stream);
    if (!gif) return ReadImageStream(*stream, transp, mask);
  } else {
    const std::string ext = AnsiLowerCase(ExtractFileExt(name)).substr(0, 10);
    if (ext == ".gif") gif = LoadGifFromFile(name, nonAnimated);
    if (!gif) return ReadImageWithMask(name, transp, mask);
  }

  // A picture of several frames is cached whole, without a mask; a one-frame picture as a plain
  // bitmap of its frame.
  if (!nonAnimated) return gif;
  TBitmap* first = gif->FirstFrameBitmap();
  if (!first) return nullptr;
  auto still = std::make_unique<TBitmap>();
  still->Assign(*first);
  if (TBitmap* frameMask = gif->FirstFrameMask()) {
    mask = std::make_unique<TBitmap>();
    mask->Assign(*frameMask);
    transp = TGif;
  } else if (askedCorner) {
    mask = MaskFromColor(*still, false, 0);
  }
  return still;
}

// ---- Layout and painting ----------------------------------------------------------------------

void TSectionList::UpdateTimerState() {
  if (AnimationTimer) AnimationTimer->SetEnabled(!AnimatedGifs.Empty());
}

int TSectionList::LayOutAll(TCanvas& canvas, int y, int width, int availHeight, int& maxWidth, int& curs) {
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  for (ThtmlForm* form : Forms) form->SizeControls(canvas);
  if (LayoutPass < INT32_MAX) {
    ++LayoutPass;
    PassStamp = PlaceStamps;
  }
  const int height = TCell::LayOutAll(canvas, y, width, availHeight, maxWidth, curs);

  for (TGIFImage* gif : AnimatedGifs) {
    gif->SetFrameIndex(1);
    gif->SetAnimating(false);
    if (!Printing) gif->SetAnimating(true);
  }
  if (!Printing && !AnimationTimer) {
    auto timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->SetInterval(AnimationInterval);
    timer->SetOnTimer([this](TObject* sender) { AnimationTick(sender); });
    AnimationTimer = std::move(timer);
  }
  UpdateTimerState();
  PlaceFormControls();
  // The position list is built once per document, at its first layout.
  if (!Printing && PositionList.Empty()) RegisterPosition();
  return height;
}

void TSectionList::AnimationTick(TObject*) {
  if (Printing) return;
  // Each picture drawn in the latest paint steps; one that changed is painted again where it was drawn.
  for (TGIFImage* gif : AnimatedGifs)
    if (gif->Drawn() && gif->StepAnimation()) Host().InvalidateViewRect(gif->DrawRect());
  if (AnimationTimer) AnimationTimer->SetInterval(AnimationInterval);
}

int TSectionList::PaintAll(TCanvas& canvas, const TRect& clip, int clipWidth, int x, int y, int cbx, int cby) {
  PageBottom = Saturate(0LL + YOff + clip.Bottom);
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  for (TGIFImage* gif : AnimatedGifs) gif->SetDrawn(false);
  int bottom;
  {
    PaletteScope palette(canvas);
    DrawList.Clear();
    bottom = TCell::PaintAll(canvas, clip, clipWidth, x, y, cbx, cby);
    DrawList.PaintQueuedImages();
  }
  if (ControlsToPlace) {
    PlaceFormControls();
    for (TPanelObj* panel : PanelList) HidePanelUnlessDrawn(panel);
    ControlsToPlace = false;
  }
  UpdateTimerState();
  return bottom;
}

void TSectionList::ScrollTo(int y) {
  if (y == YOff) return;
  YOff = y;
  ControlsToPlace = true;
  // The paint marks what it places again.
  for (TFormControlObj* control : FormControlList) MarkNotPlaced(control);
  for (TPanelObj* panel : PanelList) MarkNotPlaced(panel);
}

void TSectionList::PlaceFormControls() {
  if (Printing) return;
  bool anyNative = false;
  bool focusHere = false;
  for (TFormControlObj* control : FormControlList) {
    if (!HasNativeControl(control)) continue;
    anyNative = true;
    focusHere = focusHere || HasFocus(control);
  }
  if (!anyNative) return;
  // While one of the document's controls has the focus, controls out of view stay shown, out of
  // sight, so that moving the focus between them keeps working.
  for (TFormControlObj* control : FormControlList) {
    if (!HasNativeControl(control) || PlacedByLatestPaint(control)) continue;
    if (focusHere)
      ShowControlAtX(control, HiddenControlX);
    else
      HideControl(control);
  }
}

// ---- Hover ------------------------------------------------------------------------------------

bool TSectionList::LinkAt(TCanvas& canvas, int x, int y, TUrlTarget*& link, TImageFormControlObj*& formControl) {
  TFontObj* oldFont = HoverFont;
  TImageObj* oldImage = HoverImage;
  HoverFont = nullptr;
  HoverImage = nullptr;
  const bool result = TCellBasic::LinkAt(canvas, x, y, link, formControl);
  if (HoverActive && HoverFont != oldFont) {
    if (oldFont != nullptr) oldFont->SetLinkHover(&LinkFonts, false);
    if (HoverFont != nullptr) HoverFont->SetLinkHover(&LinkFonts, true);
    Host().InvalidatePaintPanel();
  }
  if (HoverImage != oldImage) {
    if (oldImage != nullptr) oldImage->SetHoverAnimation(false);
    if (HoverImage != nullptr) HoverImage->SetHoverAnimation(true);
    Host().InvalidatePaintPanel();
  }
  return result;
}

void TSectionList::CancelHover() {
  if (HoverFont == nullptr && HoverImage == nullptr) return;
  Host().InvalidatePaintPanel();
  if (HoverFont != nullptr) {
    HoverFont->SetLinkHover(&LinkFonts, false);
    HoverFont = nullptr;
  }
  if (HoverImage != nullptr) {
    HoverImage->SetHoverAnimation(false);
    HoverImage = nullptr;
  }
}

// ---- Selection, positions, forms --------------------------------------------------------------

void TSectionList::ClipboardCopy() {
  if (SelB >= SelE) return;
  ClipBuffer collector(Host());
  // The collector is the sections' only while the copy runs, whatever happens.
  struct Release {
    SelTextCount*& Slot;
    ~Release() { Slot = nullptr; }
  } release{ClipCollector};
  ClipCollector = &collector;
  CopySelection();
  collector.Finish();
}

void TSectionList::ForgetPositions(TSectionBase& section) {
  if (PositionList.Empty()) return;
  // What the section registers now is what it registered at the first layout.
  const int count = PositionList.Count();
  section.RegisterPosition();
  std::vector<TSectionBase*> gone;
  for (int i = count; i < PositionList.Count(); ++i) gone.push_back(PositionList[i]);
  std::sort(gone.begin(), gone.end());
  std::vector<TSectionBase*> remaining;
  for (int i = 0; i < count; ++i)
    if (!std::binary_search(gone.begin(), gone.end(), PositionList[i])) remaining.push_back(PositionList[i]);
  PositionList.Clear();
  for (TSectionBase* registered : remaining) PositionList.Add(registered);
}

TSectionBase* TSectionList::SectionAtY(int y, int& topY, int& index) {
  for (int i = PositionList.Count() - 1; i >= 0; --i) {
    TSectionBase* section = PositionList.Items(i);
    const int top = section->TopY();
    if (top <= y) {
      topY = top;
      index = i;
      return section;
    }
  }
  topY = 0;
  index = -1;
  return nullptr;
}

std::unique_ptr<TFreeList<TStringList>> TSectionList::GetFormData() {
  if (Forms.Empty()) return nullptr;
  auto data = std::make_unique<TFreeList<TStringList>>();
  for (ThtmlForm* form : Forms) {
    std::unique_ptr<TStringList> values = form->GetFormValues();
    data->Add(values ? values.release() : new TStringList);
  }
  return data;
}

void TSectionList::SetFormData(const TFreeList<TStringList>& data) {
  try {
    for (int i = 0; i < data.Count() && i < Forms.Count(); ++i)
      if (TStringList* values = data.Items(i)) Forms.Items(i)->SetFormValues(*values);
  } catch (const std::exception&) {
    // What was put back stays.
  }
}
