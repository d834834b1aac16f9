// Images and panels in documents: attributes and style, loading through the document root during
// layout, sizing, drawing with border, mask and placeholder, hover animation, the section's list
// with its hit tests, and panels with their native control and printed placeholder.
#include "engine/ImageObjects.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/BitmapDrawing.h"
#include "engine/DisplayGlobals.h"
#include "engine/FontRuns.h"
#include "engine/HtmlUtils.h"
#include "engine/SectionList.h"
#include "engine/StyleTypes.h"
#include "engine/TextSection.h"
#include "images/GifImages.h"
#include "platform/Bitmaps.h"
#include "platform/Palette.h"
#include "platform/SysUtils.h"

namespace {

// Native controls and pictures are kept to sizes a window system can make.
constexpr int MaxControlSize = 32767;

// The magnitude is taken, so -7 gives 7 and -50 gives 40. Widening to long long before the
// absolute value keeps the most negative int from overflowing.
int Spacing(int value) { return static_cast<int>(std::min<long long>(TFloatingObj::MaxSpace, std::llabs(value))); }

// Negative lengths become 0, which SpecWidth and SpecHeight read as "not given". The wide
// parameter lets callers pass values not yet cut to the layout's range.
int ClampLength(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, MaxLayoutLength)); }

// ALIGN of an image or panel; any other value leaves the alignment as it was.
void ReadAlign(const std::string& text, int& align) {
  const std::string v = AnsiUpperCase(text);
  if (v == "TOP") align = AlignTop;
  else if (v == "MIDDLE" || v == "ABSMIDDLE") align = AlignMiddle;
  else if (v == "LEFT") align = AlignLeft;
  else if (v == "RIGHT") align = AlignRight;
}

bool IsFloat(int align) { return align == AlignLeft || align == AlignRight; }

// A component name: a letter or underscore, then letters, digits and underscores.
bool IsValidName(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // A digit is accepted only after the first character: "a1" passes, "1a" fails. Bytes outside
    // these ASCII ranges are refused, accented letters included.
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

// DrawY is not among the copied fields, so a copy starts at 0 there until its own layout and
// painting set it.
void TFloatingObj::CopyPlacement(const TFloatingObj& source) {
  Pos = source.Pos;
  DisplayHeight = source.DisplayHeight;
  DisplayWidth = source.DisplayWidth;
  Align = source.Align;
  FloatX = source.FloatX;
  HSpaceLeft = source.HSpaceLeft;
  HSpaceRight = source.HSpaceRight;
  VSpaceTop = source.VSpaceTop;
  VSpaceBottom = source.VSpaceBottom;
}

// ---- TImageObj: attributes and style ----------------------------------------------------------

TImageObj::TImageObj(TSectionList* root, int pos, TAttributeList* attributes) : DocumentRoot(root) {
  if (root != nullptr) ++root->PicturesMade;
  Pos = pos;
  Align = AlignBottom;
  // Tells HSPACE=0 from no HSPACE at all, since both leave HSpaceLeft at 0; only a missing one
  // gets the float default below.
  bool hspaceGiven = false;
  if (attributes != nullptr) {
    for (TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case SrcSy: Source = a->Text; break;
        case AltSy: AltText = a->Text; break;
        case AlignSy: ReadAlign(a->Text, Align); break;
        // Only a value of 0 removes the border. Other values do not set a thickness: the border
        // stays one pixel wide and appears only on links.
        case BorderSy: NoBorder = a->Value == 0; break;
        case WidthSy:
          // Document numbers choose bitmap sizes: they are kept to the layout's largest length.
          if (a->Text.find('%') == std::string::npos) {
            // A width of 0 or less ends as 0 and so counts as not given, whereas HEIGHT is raised
            // to at least 1.
            SpecWidth = ClampLength(a->Value);
          } else if (a->Value >= 1 && a->Value <= 100) {
            // Here SpecWidth holds a percentage instead of pixels, and PercentWidth tells
            // GetImageSize which it is. A percentage outside 1 to 100 is ignored.
            SpecWidth = a->Value;
            PercentWidth = true;
          }
          break;
        case HeightSy: SpecHeight = std::clamp(a->Value, 1, MaxLayoutLength); break;
        case HspaceSy:
          HSpaceLeft = Spacing(a->Value);
          hspaceGiven = true;
          break;
        case VspaceSy: VSpaceTop = Spacing(a->Value); break;
        case TranspSy: Transparency = LLCorner; break;
        case IsmapSy: IsMap = true; break;
        case UsemapSy: {
          UseMap = true;
          std::string key = AnsiUpperCase(Trim(a->Text));
          // The key must equal a TMapItem's MapKey exactly, so it is upper-cased and loses its
          // leading "#": " #nav" becomes "NAV". A lone "#" is kept as it is.
          if (key.size() > 1 && key[0] == '#') key.erase(0, 1);
          UseMapKey = key;
          break;
        }
        case ActiveSy: ActiveOnHover = true; break;
        case IdSy:
          if (root != nullptr && root->IDNameList && !a->Text.empty()) root->IDNameList->AddObject(a->Text, this);
          break;
        default: break;
      }
    }
  }
  // Done after the loop because ALIGN and HSPACE may come in either order; the right and bottom
  // spacing are then copied from the final left and top values.
  if (!hspaceGiven && IsFloat(Align)) HSpaceLeft = FloatSpace;
  HSpaceRight = HSpaceLeft;
  VSpaceBottom = VSpaceTop;
}

// Starts from the constructor without arguments, so the document root and the PicturesMade count,
// which the other constructors handle themselves, are set here.
std::unique_ptr<TImageObj> TImageObj::CreateFromUrl(TSectionList* root, const std::string& source) {
  std::unique_ptr<TImageObj> image(new TImageObj());
  image->DocumentRoot = root;
  if (root != nullptr) ++root->PicturesMade;
  image->Source = source;
  image->Align = AlignBottom;
  image->NoBorder = true;
  return image;
}

TImageObj::TImageObj(TSectionList* root, const TImageObj& source) : DocumentRoot(root) {
  if (root != nullptr) ++root->PicturesMade;
  CopyPlacement(source);
  // Once the size is fixed, GetImageSize leaves the picture size alone, so the copy keeps the
  // dimensions the source was laid out with.
  SizeFixed = source.SizeFixed;
  PictureHeight = source.PictureHeight;
  PictureWidth = source.PictureWidth;
  SpecHeight = source.SpecHeight;
  SpecWidth = source.SpecWidth;
  PercentWidth = source.PercentWidth;
  NoBorder = source.NoBorder;
  Source = source.Source;
  AltText = source.AltText;
  Mask = source.Mask;
  IsMap = source.IsMap;
  Transparency = source.Transparency;
  // A GIF carries its own animation state, so the copy gets a clone that it owns, and drawing or
  // printing it does not disturb the source's frames. Other pictures are shared by pointer.
  if (TGIFImage* gif = source.Gif()) {
    FOwnGif = TGIFImage::CloneGif(*gif);
    Image = FOwnGif.get();
  } else {
    Image = source.Image;
  }
  // The copy holds a use of the cached picture of its own.
  if (!source.FCacheKey.empty() && root != nullptr && root->BitmapList != nullptr) {
    // The key is stored only together with the added use, because the destructor drops one use for
    // a non-empty key.
    root->BitmapList->AddImageUse(source.FCacheKey);
    FCacheKey = source.FCacheKey;
  }
}

TImageObj::~TImageObj() {
  if (DocumentRoot != nullptr) {
    // The list of animated GIFs refers to the clone by pointer, so the entry must go before the
    // members are destroyed and FOwnGif frees it.
    if (FOwnGif) DocumentRoot->AnimatedGifs.Remove(FOwnGif.get());
    if (!FCacheKey.empty() && DocumentRoot->BitmapList != nullptr) DocumentRoot->BitmapList->DropImageUse(FCacheKey);
  }
}

// Runs on an image whose attributes are already read and overrides them only where the style sets
// something. Box values are first turned into pixels, then copied into the spacing and the
// requested size.
void TImageObj::ApplyStyle(TProperties& props) {
  auto alignAndFloat = [&] {
    AlignmentKind kind;
    if (props.VerticalAlignOf(kind)) Align = kind;
    // A float of "none" does not touch the alignment, so an ALIGN or vertical-align value survives
    // it.
    if (props.FloatOf(kind) && kind != AlignNone) {
      Align = kind;
      if (HSpaceRight == 0) HSpaceLeft = HSpaceRight = FloatSpace;
    }
  };
  alignAndFloat();
  BoxProps values;
  props.CopyBoxProps(values);
  BoxEdges pixels;
  FloatBoxInPixels(values, StylePercentBase, props.EmSize, props.ExSize, pixels);
  auto margin = [&](PropertyIndex index, int& spacing) {
    int v = pixels[BoxEntry(index)];
    // Style margins may be negative, unlike HSPACE and VSPACE, and are bounded by the layout's
    // largest length instead of MaxSpace. Unset margins keep the attribute's spacing.
    if (v != PropNotSet) spacing = std::clamp(v, -MaxLayoutLength, MaxLayoutLength);
  };
  margin(PropertyIndex::MarginLeft, HSpaceLeft);
  margin(PropertyIndex::MarginRight, HSpaceRight);
  margin(PropertyIndex::MarginTop, VSpaceTop);
  margin(PropertyIndex::MarginBottom, VSpaceBottom);
  const int width = pixels[BoxEntry(PropertyIndex::Width)];
  if (width != PropNotSet) {
    // "auto" gives 0, which cancels a WIDTH attribute and lets the picture's own size decide. The
    // flag is cleared because the number is now pixels: left set, a style width of 300 would be
    // taken as 300 percent.
    SpecWidth = width == PropAuto ? 0 : ClampLength(width);
    PercentWidth = false;
  }
  const int height = pixels[BoxEntry(PropertyIndex::Height)];
  if (height != PropNotSet) SpecHeight = height == PropAuto ? 0 : ClampLength(height);
  // Applied once more, so that float wins over vertical-align, and both over ALIGN.
  alignAndFloat();
}

// ---- Loading and sizing ---------------------------------------------------------------------

TGIFImage* TImageObj::Gif() const { return dynamic_cast<TGIFImage*>(Image); }

// Compares addresses with the one shared built-in picture, so an image that has not been loaded
// yet, with a null Image, is not broken.
bool TImageObj::IsBroken() const { return Image == &BrokenImage(); }

bool TImageObj::IsPlaceholder() const { return Image == &PlaceholderImage(); }

// Needs a non-null DocumentRoot, which GetImageSize checks first. Each outcome, whether delayed,
// failed, GIF or bitmap, sets Image, and as GetImageSize loads only while Image is null, a failed
// picture is not requested again at the next layout.
void TImageObj::LoadPicture() {
  TSectionList* root = DocumentRoot;
  TDocumentHost& host = root->Host();
  std::string name = Source;
  // A host that answers picture requests itself gets the name as the document wrote it. Otherwise
  // the expanded path replaces Source too, so the cache key and later copies use the same name.
  if (!Source.empty() && !host.AnswersBitmapRequest() && !host.AnswersImageRequest()) {
    name = host.ExpandDocumentPath(Source);
    Source = name;
  }
  const std::string key = TSectionList::ImageKey(name);
  bool delayed = false, fromCache = false;
  TObject* picture = nullptr;
  TBitmap* mask = nullptr;
  // A key already known to be delayed is not requested again; the image goes straight to the
  // placeholder.
  if (!key.empty() && root->DelayedImages.IndexOf(key) >= 0) {
    delayed = true;
  } else {
    // Passed as a local so that LoadImage can change it, and taken over only on success; a delayed
    // picture leaves the member as the attributes set it.
    TransparencyKind transp = Transparency;
    picture = root->LoadImage(name, transp, mask, fromCache, delayed);
    if (picture != nullptr) Transparency = transp;
  }
  if (delayed) {
    // No operation supplies a delayed picture later: the placeholder stays.
    Image = &PlaceholderImage();
    Mask = nullptr;
    root->DelayedImages.AddObject(key, this);
    return;
  }
  if (picture == nullptr) {
    Image = &BrokenImage();
    Mask = &BrokenImageMask();
    Transparency = LLCorner;
    return;
  }
  // The key is remembered only if the cache really holds the picture under it. For an uncached
  // picture it stays empty, and the destructor then has no use to drop.
  if (root->BitmapList != nullptr && root->BitmapList->IndexOf(key) >= 0) FCacheKey = key;
  if (auto* gif = dynamic_cast<TGIFImage*>(picture)) {
    // A picture that another image already animates is animated from a copy of this one's own.
    if (fromCache) {
      FOwnGif = TGIFImage::CloneGif(*gif);
      gif = FOwnGif.get();
    }
    Image = gif;
    Mask = nullptr;
    // A GIF that plays only under the mouse stays out of the animated list and stands still until
    // SetHoverAnimation adds it.
    if (!ActiveOnHover) root->AnimatedGifs.Add(gif);
    else gif->SetAnimating(false);
  } else {
    Image = picture;
    Mask = mask;
  }
}

void TImageObj::GetImageSize(TCanvas& canvas, TFontObj* run, int percentBase) {
  TSectionList* root = DocumentRoot;
  const int oldWidth = DisplayWidth, oldHeight = DisplayHeight;
  const bool show = root != nullptr && root->ShowImages;
  if (show && Image == nullptr) LoadPicture();
  // While pictures are off the placeholder is measured, and not kept.
  TObject* measured = show && Image != nullptr ? Image : &PlaceholderImage();
  int nw = 0, nh = 0;
  if (auto* gif = dynamic_cast<TGIFImage*>(measured)) {
    nw = gif->Width();
    nh = gif->Height();
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(measured)) {
    nw = bitmap->Width();
    nh = bitmap->Height();
  }
  const bool standIn = measured == &PlaceholderImage() || measured == &BrokenImage();

  if (!SizeFixed) {
    if (standIn) {
      // Not fixed unless both are given, so that a later load can size it.
      if (SpecWidth > 0 && SpecHeight > 0) {
        PictureWidth = SpecWidth;
        PictureHeight = SpecHeight;
        SizeFixed = true;
      } else {
        PictureWidth = nw;
        PictureHeight = nh;
      }
    } else if (PercentWidth) {
      // Follows the line's width at every layout.
      PictureWidth = MulDiv(percentBase, SpecWidth, 100);
      PictureHeight = SpecHeight > 0 ? SpecHeight : nh;
    } else {
      if (SpecWidth > 0 && SpecHeight > 0) {
        PictureWidth = SpecWidth;
        PictureHeight = SpecHeight;
      } else if (SpecHeight > 0) {
        PictureHeight = SpecHeight;
        // One given dimension scales the other to keep the proportions: a 200 by 100 picture with
        // HEIGHT=50 becomes 100 wide. The test avoids dividing by a zero height.
        PictureWidth = nh > 0 ? MulDiv(SpecHeight, nw, nh) : nw;
      } else if (SpecWidth > 0) {
        PictureWidth = SpecWidth;
        PictureHeight = nw > 0 ? MulDiv(SpecWidth, nh, nw) : nh;
      } else {
        PictureWidth = nw;
        PictureHeight = nh;
      }
      SizeFixed = true;
    }
    // Scaling can multiply a long, thin picture far beyond the layout's range (1000 by 1 at height
    // 500 would be 500000 wide), so the result is cut again.
    PictureWidth = ClampLength(PictureWidth);
    PictureHeight = ClampLength(PictureHeight);
  }

  // The box of the alternative text.
  if ((!show || standIn) && !SizeFixed) {
    int tw = 0, th = 0;
    if (!AltText.empty()) {
      // The canvas is shared with the caller, so its font is put back after measuring. Name and
      // size match those PaintImage uses for the alternative text.
      TFont saved(canvas.Font());
      canvas.Font().SetName("Arial");
      canvas.Font().SetSize(8);
      tw = canvas.TextWidth(AltText) + 2;
      th = canvas.TextHeight(AltText);
      canvas.SetFont(saved);
    }
    PictureWidth = std::max(PictureWidth, tw + AltBoxMargin);
    PictureHeight = std::max({PictureHeight, AltBoxMargin, th});
  }

  DisplayHeight = PictureHeight;
  DisplayWidth = PictureWidth;
  // A border is drawn only around links, so the same image can change size with the run it is
  // measured in. The 2 added below is one pixel on each side.
  Bordered = !NoBorder && run != nullptr && !run->UrlTarget().Url.empty();
  if (Bordered) {
    DisplayHeight += 2;
    DisplayWidth += 2;
  }
  // Counts real changes only, compared with the size before this call, so measuring again with the
  // same result leaves the counter alone.
  if (root != nullptr && (DisplayWidth != oldWidth || DisplayHeight != oldHeight)) ++root->SizeChanges;
}

// ---- Drawing ----------------------------------------------------------------------------------

void TImageObj::PaintImage(TCanvas& canvas, int x, int topY, int yBaseLine, TFontObj* run) {
  TSectionList* root = DocumentRoot;
  const int yOff = root != nullptr ? root->YOff : 0;
  // From here on vertical positions are relative to the scrolled surface; YOff is added back when
  // DrawY is stored.
  topY -= yOff;
  yBaseLine -= yOff;
  const bool show = root != nullptr && root->ShowImages && Image != nullptr;
  TObject* picture = show ? Image : &PlaceholderImage();
  // Only bitmaps use the image's mask. With pictures switched off the placeholder must not be
  // drawn through the mask of the hidden picture.
  TBitmap* mask = show && dynamic_cast<TBitmap*>(Image) != nullptr ? Mask : nullptr;
  const bool placeholder = !show || IsBroken() || IsPlaceholder();

  canvas.Brush().SetStyle(bsClear);
  const TColor savedColor = canvas.Font().Color();
  canvas.Font().SetColor(clBlack);
  canvas.Font().SetSize(8);
  canvas.Font().SetName("Arial");
  const int inset = placeholder ? 4 : 0;

  int top;
  switch (Align) {
    case AlignTop:
    case AlignLeft:
    case AlignRight: top = topY + VSpaceTop; break;
    case AlignMiddle: {
      // The middle of the text line: with baseline 100, descent 4 and text height 16 it is 100 + 4
      // - 8 = 96.
      const int middle = run != nullptr ? yBaseLine + run->Descent() - run->tmHeight() / 2 : yBaseLine;
      // Centres the image together with its spacing: for middle 96, height 40, 6 above and none
      // below, top is 96 - 17 = 79, so the whole 46-pixel box starts at 73.
      top = middle - (DisplayHeight - VSpaceTop + VSpaceBottom) / 2;
      break;
    }
    default: top = yBaseLine - DisplayHeight - VSpaceBottom; break;
  }
  const int frameTop = top;
  // With a border, DrawX and DrawY end up at the picture's corner inside the frame, while x and
  // frameTop keep the outer corner for drawing it. The hit tests rely on this.
  DrawX = x;
  if (Bordered) {
    ++DrawX;
    ++top;
  }
  if (!(placeholder && (PictureWidth < AltBoxMargin || PictureHeight < AltBoxMargin)))
    BlitImage(canvas, DrawX + inset, top + inset, picture, mask);
  DrawY = top + yOff;

  if (HDC dc = canvas.Handle()) SetTextAlign(dc, TA_LEFT | TA_TOP);
  if (placeholder && !Bordered) {
    canvas.Font().SetColor(savedColor);
    DrawWrappedText(canvas, DrawX + AltBoxMargin, top + inset, DrawX + PictureWidth - 2, top + PictureHeight - 1, AltText);
    // The bevel's right and bottom sides are the box's last column and row.
    DrawBevelRect(root, canvas, DrawX, top, DrawX + PictureWidth - 1, top + PictureHeight - 1, false);
  }
  if (Bordered) {
    const TColor linkColor = run != nullptr && run->RunFont ? run->RunFont->Color() : clBlue;
    canvas.Pen().SetColor(linkColor);
    canvas.Font().SetColor(linkColor);
    if (placeholder)
      DrawWrappedText(canvas, DrawX + AltBoxMargin, top + inset, DrawX + PictureWidth - 2, top + PictureHeight - 1,
                      AltText);
    // The rectangle is drawn last and over the picture, so the brush must be clear or its fill
    // would cover what was just painted.
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(x, frameTop, x + DisplayWidth, frameTop + DisplayHeight);
  }
}

void TImageObj::BlitImage(TCanvas& canvas, int x, int y, TObject* picture, TBitmap* mask) {
  TSectionList* root = DocumentRoot;
  const bool printing = root != nullptr && root->Printing;
  TGIFImage* gif = dynamic_cast<TGIFImage*>(picture);
  // Built-in pictures are drawn at their natural size, whatever PictureWidth and PictureHeight
  // say; document pictures are stretched to those.
  const bool builtIn = picture == &BrokenImage() || picture == &PlaceholderImage();
  try {
    HDC dc = canvas.Handle();
    if (dc == nullptr) return;
    if (gif != nullptr && !printing) {
      gif->SetDrawn(true);
      gif->SetVisible(true);
      gif->DrawGif(canvas, x, y, PictureWidth, PictureHeight);
      return;
    }
    TBitmap* bitmap = dynamic_cast<TBitmap*>(picture);
    // A mask is ignored for an image not marked transparent, except for the broken-image picture,
    // whose mask applies whatever the marking.
    bool masked = mask != nullptr && (Transparency != NotTransp || picture == &BrokenImage());
    if (gif != nullptr) {
      // Printed GIFs show their first frame, with its mask when it has one.
      bitmap = gif->FirstFrameBitmap();
      mask = gif->FirstFrameMask();
      if (mask != nullptr && mask->Empty()) mask = nullptr;
      masked = mask != nullptr;
      if (masked) Transparency = TGif;
    }
    if (bitmap == nullptr || bitmap->Empty()) return;
    const int w = builtIn ? bitmap->Width() : PictureWidth;
    const int h = builtIn ? bitmap->Height() : PictureHeight;
    if (printing) {
      if (masked) StretchDrawMasked(canvas, x, y, w, h, bitmap, mask, 0, bitmap->Height());
      else StretchDrawDib(canvas, x, y, w, h, bitmap);
    } else if (masked) {
      DrawMaskedBitmap(dc, *bitmap, *mask, x, y, picture == &BrokenImage() ? bitmap->Width() : PictureWidth,
                       picture == &BrokenImage() ? bitmap->Height() : PictureHeight);
    } else if (builtIn) {
      BitBlt(dc, x, y, bitmap->Width(), bitmap->Height(), &bitmap->DC(), 0, 0, SRCCOPY);
    } else {
      // This mode drops surplus rows and columns when shrinking, where the default mode would
      // combine their bits and spoil the colours.
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchBlt(dc, x, y, w, h, &bitmap->DC(), 0, 0, bitmap->Width(), bitmap->Height(), SRCCOPY);
    }
  } catch (const std::exception&) {
    // A picture that cannot be drawn leaves the surface as it was.
  }
}

// The caller does not own the result: it belongs to the GIF or to BackgroundCopy. An image not yet
// loaded gives nullptr, like a broken one.
TBitmap* TImageObj::GetBitmap() {
  if (IsBroken()) return nullptr;
  if (TGIFImage* gif = Gif()) return gif->StillBitmap();
  auto* bitmap = dynamic_cast<TBitmap*>(Image);
  if (bitmap == nullptr) return nullptr;
  // Copied once and then reused, so the palette change below affects only the copy and not the
  // picture that other images may share.
  if (!BackgroundCopy) {
    BackgroundCopy = std::make_unique<TBitmap>();
    BackgroundCopy->Assign(*bitmap);
    if (ScreenColorDepth() == 8) BackgroundCopy->SetPalette(PaletteColors(DefaultPalette()));
  }
  return BackgroundCopy.get();
}

void TImageObj::SetHoverAnimation(bool hovered) {
  TGIFImage* gif = Gif();
  // Repeated mouse moves with the same state end here, so an animation is not restarted while the
  // mouse stays over the image.
  if (hovered == Hovered || !ActiveOnHover || gif == nullptr) return;
  if (!hovered) {
    gif->SetAnimating(false);
    // Leaving the image returns it to its first frame, so it looks as it did before the mouse
    // came.
    gif->SetFrameIndex(1);
    if (DocumentRoot != nullptr) DocumentRoot->AnimatedGifs.Remove(gif);
  } else if (gif->FrameCount() == 2) {
    gif->SetFrameIndex(2);
  } else {
    gif->SetAnimating(true);
    // The check keeps the GIF from being listed twice; leaving the image removes it again.
    if (DocumentRoot != nullptr && DocumentRoot->AnimatedGifs.IndexOf(gif) < 0) DocumentRoot->AnimatedGifs.Add(gif);
  }
  Hovered = hovered;
}

// ---- Panels -----------------------------------------------------------------------------------

ThvPanel::ThvPanel(TWinControl* parent) : TPanel(parent) {}

TPanelObj::TPanelObj(TSectionList* root, int pos, TAttributeList* attributes) : DocumentRoot(root) {
  Pos = pos;
  Align = AlignBottom;
  HSpaceLeft = HSpaceRight = FloatSpace;
  std::string name, src, type;
  int width = DefaultWidth, height = DefaultHeight;
  if (attributes != nullptr) {
    for (TAttribute* a : *attributes) {
      switch (a->Symbol) {
        case NameSy: name = a->Text; break;
        case SrcSy: src = a->Text; break;
        case AltSy: AltText = a->Text; break;
        case TypeSy: type = a->Text; break;
        case AlignSy: ReadAlign(a->Text, Align); break;
        // Document numbers size a native window: kept to what a window can be.
        case WidthSy: width = std::clamp(a->Value, 0, MaxControlSize); break;
        case HeightSy: height = std::clamp(a->Value, 0, MaxControlSize); break;
        case HspaceSy: HSpaceLeft = Spacing(a->Value); break;
        case VspaceSy: VSpaceTop = Spacing(a->Value); break;
        default: break;
      }
    }
  }
  HSpaceRight = HSpaceLeft;
  VSpaceBottom = VSpaceTop;
  DisplayWidth = width;
  DisplayHeight = height;
  // Without a parent window no control is made and no event is raised; the size from the
  // attributes, or 30 by 20, then stands.
  TWinControl* parent = root != nullptr ? root->Host().ControlParent() : nullptr;
  if (parent != nullptr) {
    Panel = std::make_unique<ThvPanel>(parent);
    // The control starts outside the visible area and stays there until PlaceControl moves it, so
    // it does not flash at a wrong place before the first paint.
    Panel->SetBounds(HiddenPos, HiddenPos, width, height);
    Panel->SetBevelOuter(bvNone);
    Panel->SetBorderStyle(bsSingle);
    Panel->SetColor(clWhite);
    Panel->SetCtl3D(false);
    if (IsValidName(name)) Panel->Name = name;  // an invalid name is ignored
    FNotify = true;
    root->Host().PanelCreate(name, type, src, Panel.get());
    // The host may resize the panel while handling the create event, so the layout takes the
    // control's actual size and not the one asked for.
    TakeSizeFromControl();
  }
  if (root != nullptr) root->PanelList.Add(this);
}

TPanelObj::TPanelObj(TSectionList* root, const TPanelObj& source) : DocumentRoot(root) {
  CopyPlacement(source);
  AltText = source.AltText;
  // The copy keeps what its printed placeholder shows; it makes no window of its own.
  FShowPanel = source.Panel ? source.Panel->ShowPanel : source.FShowPanel;
  FColor = source.Panel ? source.Panel->Color() : source.FColor;
}

TPanelObj::~TPanelObj() {
  // The event comes before the control is freed, so the host's handler still receives a live
  // panel.
  if (FNotify && Panel && DocumentRoot != nullptr) DocumentRoot->Host().PanelDestroy(Panel.get());
  Panel.reset();
}

void TPanelObj::TakeSizeFromControl() {
  // A panel object without a control keeps the size it got from its attributes or from
  // CopyPlacement.
  if (!Panel) return;
  const int oldWidth = DisplayWidth, oldHeight = DisplayHeight;
  DisplayWidth = Panel->Width();
  DisplayHeight = Panel->Height();
  if (DocumentRoot != nullptr && (DisplayWidth != oldWidth || DisplayHeight != oldHeight))
    ++DocumentRoot->SizeChanges;
}

void TPanelObj::PlaceControl(int x, int y) {
  if (!Panel) return;
  // Passing the control's own width and height back makes this a move only, leaving a size set by
  // the host untouched.
  Panel->SetBounds(x, y, Panel->Width(), Panel->Height());
  Panel->SetVisible(Panel->ShowPanel);
}

void TPanelObj::PaintPlaceholder(TCanvas& canvas, int x, int y) {
  const bool show = Panel ? Panel->ShowPanel : FShowPanel;
  if (!show) return;
  const TColor color = Panel ? Panel->Color() : FColor;
  // Brush and pen are saved and restored because the caller goes on drawing other content on the
  // same canvas.
  TBrush savedBrush;
  savedBrush.Assign(canvas.Brush());
  TPen savedPen;
  savedPen.Assign(canvas.Pen());
  canvas.Pen().SetColor(clBlack);
  canvas.Pen().SetStyle(psSolid);
  canvas.Brush().SetColor(color);
  canvas.Brush().SetStyle(bsSolid);
  canvas.Rectangle(x, y, x + DisplayWidth, y + DisplayHeight);
  DrawWrappedText(canvas, x + 15, y + 15, x + DisplayWidth - 15, y + DisplayHeight - 15, AltText);
  canvas.Brush().Assign(savedBrush);
  canvas.Pen().Assign(savedPen);
}

// ---- The section's list -----------------------------------------------------------------------

namespace {
// The area the latest paint drew the image's picture in (inside its border).
bool Covers(const TImageObj& image, int x, int y) {
  // DrawX and DrawY lie inside the border but DisplayWidth includes it, so 2 is taken off: with
  // DrawX 11 and DisplayWidth 102, x from 11 to 110 is inside. The sums are done in long long so
  // that extreme positions cannot overflow.
  const int border = image.Bordered ? 2 : 0;
  return x >= image.DrawX && 0LL + x < 0LL + image.DrawX + image.DisplayWidth - border && y >= image.DrawY &&
         0LL + y < 0LL + image.DrawY + image.DisplayHeight - border;
}
}  // namespace

// Each object is copied by its real type and in the same order, which keeps the list sorted by
// position for the lookups below.
TImageObjList::TImageObjList(TSectionList* owner, const TImageObjList& source) {
  for (const TFloatingObj* obj : source) {
    if (auto* image = dynamic_cast<const TImageObj*>(obj))
      Add(new TImageObj(owner, *image));
    else if (auto* panel = dynamic_cast<const TPanelObj*>(obj))
      Add(new TPanelObj(owner, *panel));
  }
}

TFloatingObj* TImageObjList::FindImage(int pos) const {
  // Finds the first object not before pos, which depends on the list being in character order; the
  // position is compared again because that object may lie further on.
  auto it = FirstAtOrAfter(*this, pos);
  return it != end() && (*it)->Pos == pos ? *it : nullptr;
}

int TImageObjList::ImageHeight(int pos, int& align, TFloatingObj*& obj) const {
  obj = FindImage(pos);
  // On failure obj is null and align keeps the caller's value, so the -1 must be checked before
  // align is used.
  if (!obj) return -1;
  align = obj->Align;
  return obj->SpacedHeight();
}

int TImageObjList::ImageWidth(int pos, int& align, TFloatingObj*& obj, int& hspaceLeft, int& hspaceRight) const {
  obj = FindImage(pos);
  if (!obj) return -1;
  align = obj->Align;
  hspaceLeft = obj->HSpaceLeft;
  hspaceRight = obj->HSpaceRight;
  // The width leaves out the horizontal spacing, which is returned separately, whereas ImageHeight
  // includes the vertical spacing in its result.
  return obj->DisplayWidth;
}

int TImageObjList::NextImagePos(int pos) const {
  auto it = FirstAtOrAfter(*this, pos);
  // An object at 12 seen from position 10 gives 2.
  return it == end() ? NoNextObject : (*it)->Pos - pos;
}

// Where images overlap, the first in character order wins. The outputs are written only on a hit,
// so after false they hold whatever the caller put there.
bool TImageObjList::ImageLinkAt(int x, int y, int& xInside, int& yInside, int& pos, bool& isMap, bool& mapFound,
                                TMapItem*& map, TImageObj*& image) const {
  for (TFloatingObj* obj : *this) {
    auto* img = dynamic_cast<TImageObj*>(obj);
    if (img == nullptr || !Covers(*img, x, y)) continue;
    xInside = x - img->DrawX;
    yInside = y - img->DrawY;
    pos = img->Pos;
    isMap = img->IsMap;
    image = img;
    // Reset before the search, so a USEMAP naming a map the document lacks still counts as a hit
    // on the image, with mapFound false and map null.
    mapFound = false;
    map = nullptr;
    if (img->UseMap && img->DocumentRoot != nullptr)
      for (TMapItem* m : img->DocumentRoot->MapList)
        if (m->MapKey == img->UseMapKey) {
          map = m;
          mapFound = true;
          break;
        }
    return true;
  }
  return false;
}

bool TImageObjList::ImageAt(int x, int y, TImageObj*& image, int& xInside, int& yInside) const {
  for (TFloatingObj* obj : *this) {
    auto* img = dynamic_cast<TImageObj*>(obj);
    if (img == nullptr || !Covers(*img, x, y)) continue;
    image = img;
    xInside = x - img->DrawX;
    yInside = y - img->DrawY;
    return true;
  }
  return false;
}

void GetObjectSize(TFloatingObj& obj, TCanvas& canvas, TFontObj* run, int percentBase) {
  // The run and percentBase matter only to images; a panel's size comes from its control alone.
  if (auto* image = dynamic_cast<TImageObj*>(&obj)) image->GetImageSize(canvas, run, percentBase);
  else if (auto* panel = dynamic_cast<TPanelObj*>(&obj)) panel->TakeSizeFromControl();
}

bool HasPercentWidth(const TFloatingObj& obj) {
  auto* image = dynamic_cast<const TImageObj*>(&obj);
  // False once a style width has replaced the percentage, since ApplyStyle clears the flag.
  return image != nullptr && image->PercentWidth;
}
