// Images and panels in documents: the base of objects placed in text (TFloatingObj), the image
// object with its attributes, style, loading, sizing and drawing (TImageObj), the panel object that
// hosts a native panel (TPanelObj, ThvPanel), and the per-section list of both (TImageObjList).
#pragma once

#include <memory>
#include <string>

#include "engine/HtmlBase.h"
#include "engine/HtmlScanner.h"
#include "engine/StyleBase.h"
#include "platform/Classes.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class TSectionList;
class TCellBasic;
class TFontObj;
class TMapItem;
class TImageFormControlObj;
class TGIFImage;

// Base of images and panels placed in text: position, size, alignment, spacing and float X.
class TFloatingObj : public TIDObject {
 public:
  int TopY() override { return DrawY; }

  static constexpr int MaxSpace = 40;    // HSPACE and VSPACE are kept to this
  static constexpr int FloatSpace = 3;   // horizontal spacing of a float without HSPACE

  int Pos = 0;            // the object's character in its section
  int DisplayHeight = 0;  // display size, border included
  int DisplayWidth = 0;
  int Align = 0;  // AlignmentKind: 1 top, 2 middle, 3 baseline, 4 bottom, 5 float left, 6 float right
  int FloatX = 0;  // X of a float from the indent manager, relative to its left offset
  int HSpaceLeft = 0;
  int HSpaceRight = 0;
  int VSpaceTop = 0;
  int VSpaceBottom = 0;
  int DrawY = 0;  // document Y of the top: the line's Y after layout, the drawn top after painting

  // The height with the spacing above and below, as the object takes it from its line.
  int SpacedHeight() const { return Saturate(0LL + DisplayHeight + VSpaceTop + VSpaceBottom); }

 protected:
  // Copies the position, size, alignment, float X and spacing (for printing copies).
  void CopyPlacement(const TFloatingObj& source);
};

// An image of a document: an IMG (or INPUT of type image) placed in text, or the picture of a
// block, cell or list background. Its picture belongs to the image cache, except a GIF copy of its
// own; the built-in broken and placeholder pictures stand in when there is none.
class TImageObj : public TFloatingObj {
 public:
  static constexpr int AltBoxMargin = 24;  // the alternative-text box: text + 24, at least 24 by 24
  static constexpr int StylePercentBase = 200;

  // An image of no document, without attributes.
  TImageObj() = default;
  // From the attributes of an IMG element (attributes may be null).
  TImageObj(TSectionList* root, int pos, TAttributeList* attributes);
  // The copy for printing, against the copy's document root.
  TImageObj(TSectionList* root, const TImageObj& source);
  ~TImageObj() override;
  TImageObj(const TImageObj&) = delete;
  TImageObj& operator=(const TImageObj&) = delete;

  // An image for a block, cell or list background: aligned to the bottom, without border.
  static std::unique_ptr<TImageObj> CreateFromUrl(TSectionList* root, const std::string& source);

  // vertical-align, float, margins, width and height from the element's style.
  void ApplyStyle(TProperties& props);
  // Loads the picture on first use (when the document shows images) and sets the display size;
  // a percentage width is taken of percentBase.
  void GetImageSize(TCanvas& canvas, TFontObj* run, int percentBase);
  // Draws the image standing in a line: X, text top and baseline in document coordinates.
  virtual void PaintImage(TCanvas& canvas, int x, int topY, int yBaseLine, TFontObj* run);
  // Draws a picture (the image's, or a stand-in) at the object's size.
  void BlitImage(TCanvas& canvas, int x, int y, TObject* picture, TBitmap* mask);
  // Draws the image's own picture at X, Y (list bullets).
  void BlitImage(TCanvas& canvas, int x, int y) { BlitImage(canvas, x, y, Image, Mask); }
  // The picture as a bitmap for tiling a background, or nullptr.
  TBitmap* GetBitmap();
  // Starts or stops the animation of an ACTIVE GIF as the mouse comes over it or leaves.
  void SetHoverAnimation(bool hovered);

  // The picture shown is the broken-image one, or the placeholder of a delayed picture or of
  // pictures switched off.
  bool IsBroken() const;
  bool IsPlaceholder() const;

  std::unique_ptr<TBitmap> BackgroundCopy;  // made by GetBitmap
  bool Hovered = false;
  bool ActiveOnHover = false;
  int SpecHeight = 0;  // HEIGHT and WIDTH as given, 0 when not
  int SpecWidth = 0;
  bool PercentWidth = false;
  int PictureHeight = 0;  // picture size before the border is added
  int PictureWidth = 0;
  bool SizeFixed = false;
  std::string Source;
  std::string AltText;
  bool NoBorder = false;
  TObject* Image = nullptr;  // a TBitmap or a TGIFImage; not owned unless it is FOwnGif
  TBitmap* Mask = nullptr;
  TSectionList* DocumentRoot = nullptr;
  TransparencyKind Transparency = NotTransp;
  bool IsMap = false;
  bool UseMap = false;
  bool Bordered = false;
  int DrawX = 0;
  std::string UseMapKey;
  TImageFormControlObj* FormControl = nullptr;
  TCellBasic* Cell = nullptr;

 private:
  // Loads the picture through the document root (GetImageSize step 1).
  void LoadPicture();
  // The GIF the image shows, or nullptr.
  TGIFImage* Gif() const;
  std::unique_ptr<TGIFImage> FOwnGif;  // a copy of a GIF that another image animates
  std::string FCacheKey;               // the key the picture was taken under, while it holds a use
};

// A native panel control placed in a document, which the viewer's owner fills through the panel
// events. While ShowPanel is set it is shown on screen and printed as a placeholder.
class ThvPanel : public TPanel {
 public:
  explicit ThvPanel(TWinControl* parent);
  bool ShowPanel = true;
  std::string Name;
};

// A panel element of a document: its native panel (made only when the document is shown in a
// window) and its place in text.
class TPanelObj : public TFloatingObj {
 public:
  static constexpr int DefaultWidth = 30;
  static constexpr int DefaultHeight = 20;
  static constexpr int HiddenPos = -400;

  // Makes the panel control and raises the panel-create event.
  TPanelObj(TSectionList* root, int pos, TAttributeList* attributes);
  // The copy for printing: a panel control of the same bounds, colour and show flag, not placed.
  TPanelObj(TSectionList* root, const TPanelObj& source);
  // Raises the panel-destroy event (for a document's own panels) and frees the control.
  ~TPanelObj() override;
  TPanelObj(const TPanelObj&) = delete;
  TPanelObj& operator=(const TPanelObj&) = delete;

  // The size taken again from the panel control, for a layout.
  void TakeSizeFromControl();
  // Moves the control to X, Y of the paint panel and shows it while ShowPanel is set.
  void PlaceControl(int x, int y);
  // The printed look of the panel at X, Y.
  virtual void PaintPlaceholder(TCanvas& canvas, int x, int y);

  TSectionList* DocumentRoot = nullptr;
  bool ShowIt = false;  // the latest paint placed the panel in view
  std::string AltText;
  std::unique_ptr<ThvPanel> Panel;  // none for a document without a window

 private:
  bool FNotify = false;  // the panel belongs to a shown document and reports its end
  bool FShowPanel = true;
  TColor FColor = clWhite;
};

// The images and panels of one section, owned, in character order.
class TImageObjList : public TFreeList<TFloatingObj> {
 public:
  TImageObjList() = default;
  // Copies of all images and panels, for a printing copy of a section.
  TImageObjList(TSectionList* owner, const TImageObjList& source);

  // The object at the position, or nullptr.
  TFloatingObj* FindImage(int pos) const;
  // Height plus top and bottom spacing of the object at the position, with its alignment; -1
  // when there is none.
  int ImageHeight(int pos, int& align, TFloatingObj*& obj) const;
  // Width of the object at the position, with its alignment and horizontal spacing; -1 when none.
  int ImageWidth(int pos, int& align, TFloatingObj*& obj, int& hspaceLeft, int& hspaceRight) const;
  // Characters from the position to the next object at or after it (0 when one is there);
  // NoNextObject when none follows.
  int NextImagePos(int pos) const;
  // The image (not a panel) under the point as the latest paint drew it: the point inside it,
  // its position, whether it is an ISMAP image and, for USEMAP, the document's map of that name.
  bool ImageLinkAt(int x, int y, int& xInside, int& yInside, int& pos, bool& isMap, bool& mapFound,
                   TMapItem*& map, TImageObj*& image) const;
  // The image under the point and the point relative to its top-left corner.
  bool ImageAt(int x, int y, TImageObj*& image, int& xInside, int& yInside) const;
};

// Sizes an image or panel for a layout: an image loads its picture and measures itself, a panel
// takes its control's size.
void GetObjectSize(TFloatingObj& obj, TCanvas& canvas, TFontObj* run, int percentBase);
// An image whose width is a percentage of its line.
bool HasPercentWidth(const TFloatingObj& obj);
