// Drawing and text for the layers above the platform: fonts with integer advance tables, device
// contexts with GDI-style state and calls, pens, brushes, canvases and bitmaps. No Qt in this header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Charset.h"
#include "platform/Classes.h"
#include "platform/Types.h"

// ---------------------------------------------------------------------------------------------
// Application and screen

// Makes sure a GUI application object exists (fonts and images need one): creates one on the
// offscreen platform when no display is available. Safe to call repeatedly; every font and image
// entry point calls it, so engine code and tests never have to.
void EnsureGuiApplication();

// The screen is always taken at 96 pixels per inch, whatever the monitor says.
constexpr int ScreenPixelsPerInch = 96;

// The screen's colour class in bits per pixel: 24, unless forced to 8 or 4 (for tests of the
// palette roads). Other values are taken as 24.
int ScreenColorBits();
void SetScreenColorBits(int bits);

// The installed face names, sorted ignoring case, with the Windows faces that the font
// configuration maps onto installed ones (Times New Roman, Arial, Courier New, MS Sans Serif,
// Tahoma, Lucida Handwriting).
const TStringList& ScreenFonts();

// ---------------------------------------------------------------------------------------------
// Fonts

enum : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;

// An interned, immutable font: face, em size in pixels, style and character set, with its metrics
// and an integer advance for each of the 256 bytes of its character set. Fonts live for the whole
// process (like stock objects), so handles stay valid and can be compared.
class TFontHandle {
 public:
  struct Impl;  // the toolkit's font objects; platform code only

  const std::string& Name() const { return FName; }
  int PixelSize() const { return FPixelSize; }
  TFontStyles Style() const { return FStyle; }
  TFontCharset Charset() const { return FCharset; }

  int Advance(unsigned char byte) const { return FAdvances[byte]; }
  const std::array<int, 256>& Advances() const { return FAdvances; }
  // Sum of the advances of s[0..count).
  int TextWidth(const char* s, int count) const;
  // How many of the count characters fit in maxExtent pixels laid end to end (the fit that
  // GetTextExtentExPoint answers), with their width; it stops at the first that does not fit.
  int FitCount(const char* s, int count, int maxExtent, int& width) const;

  int Ascent() const { return FAscent; }
  int Descent() const { return FDescent; }
  int Leading() const { return FLeading; }  // the face's line gap, may be 0
  int AverageCharWidth() const { return FAveCharWidth; }
  int MaxCharWidth() const { return FMaxCharWidth; }
  // Offsets from the baseline, positive downwards (underline) and upwards (strike-out), and the
  // thickness of both lines.
  int UnderlinePos() const { return FUnderlinePos; }
  int StrikeOutPos() const { return FStrikeOutPos; }
  int LineWidth() const { return FLineWidth; }

  const Impl& Internal() const { return *FImpl; }

  TFontHandle(const TFontHandle&) = delete;
  TFontHandle& operator=(const TFontHandle&) = delete;
  ~TFontHandle();

 private:
  friend const TFontHandle* CreateFontHandle(const std::string&, int, TFontStyles, TFontCharset);
  TFontHandle();

  std::string FName;
  int FPixelSize = 0;
  TFontStyles FStyle = 0;
  TFontCharset FCharset = DEFAULT_CHARSET;
  std::array<int, 256> FAdvances{};
  int FAscent = 0, FDescent = 0, FLeading = 0, FAveCharWidth = 0, FMaxCharWidth = 0;
  int FUnderlinePos = 0, FStrikeOutPos = 0, FLineWidth = 1;
  std::unique_ptr<Impl> FImpl;
};
using HFONT = const TFontHandle*;

// The interned font for a face, an em size in pixels (at least 1), a style and a character set.
// An empty face is the default face, "Arial".
HFONT CreateFontHandle(const std::string& face, int pixelSize, TFontStyles style,
                       TFontCharset charset);
// The font that a device context uses while none is selected (Arial, 16 pixels).
HFONT GetStockFont();

// A font description as the VCL knows it. Size is in points and Height in pixels at 96 pixels per
// inch: a negative Height is the em size, a positive one the cell height (ascent + descent);
// Height = -MulDiv(Size, 96, 72) and Size = -MulDiv(Height, 72, 96).
class TFont : public TObject {
 public:
  TFont() = default;
  TFont(const TFont& other) { TFont::Assign(other); }
  TFont& operator=(const TFont& other) {
    Assign(other);
    return *this;
  }
  ~TFont() override = default;

  const std::string& Name() const { return FName; }
  // An empty name is ignored: the font keeps its face.
  void SetName(std::string name);
  int Size() const;
  void SetSize(int points);
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset charset);

  // Copies name, height, style, colour and character set.
  virtual void Assign(const TFont& source);
  // Whether Assign from the other would change nothing.
  bool SameAs(const TFont& other) const {
    return FHandle == other.FHandle && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor && FCharset == other.FCharset && FName == other.FName;
  }

  // The interned font for this description (its colour is not part of it).
  HFONT Handle() const;

 private:
  std::string FName = "Arial";
  int FHeight = -11;  // 8 points
  TFontStyles FStyle = 0;
  TColor FColor = clWindowText;
  TFontCharset FCharset = DEFAULT_CHARSET;
  mutable HFONT FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Pens and brushes

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid, bsClear };

struct TPenData {
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;
  friend bool operator==(const TPenData&, const TPenData&) = default;
};

struct TBrushData {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
  friend bool operator==(const TBrushData&, const TBrushData&) = default;
};

class TPen : public TObject {
 public:
  TColor Color() const { return FData.Color; }
  void SetColor(TColor color) { FData.Color = color; }
  int Width() const { return FData.Width; }
  void SetWidth(int width) { FData.Width = width < 1 ? 1 : width; }
  TPenStyle Style() const { return FData.Style; }
  void SetStyle(TPenStyle style) { FData.Style = style; }
  void Assign(const TPen& source) { FData = source.FData; }
  const TPenData& Data() const { return FData; }

 private:
  TPenData FData;
};

class TBrush : public TObject {
 public:
  TColor Color() const { return FData.Color; }
  void SetColor(TColor color) { FData.Color = color; }
  TBrushStyle Style() const { return FData.Style; }
  void SetStyle(TBrushStyle style) { FData.Style = style; }
  void Assign(const TBrush& source) { FData = source.FData; }
  const TBrushData& Data() const { return FData; }

 private:
  TBrushData FData;
};

// ---------------------------------------------------------------------------------------------
// Device contexts

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int TA_NOUPDATECP = 0;
constexpr int TA_UPDATECP = 1;
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;

constexpr unsigned ETO_OPAQUE = 2;
constexpr unsigned ETO_CLIPPED = 4;

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// Printers: the whole sheet and where the printable area starts on it, in device pixels.
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// Mapping modes: MM_TEXT maps logical to device units one to one; MM_ANISOTROPIC scales by
// viewport extent / window extent on each axis.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// An axis-aligned map: device = S * logical + D on each axis.
struct TMapping {
  double SX = 1, SY = 1, DX = 0, DY = 0;
  friend bool operator==(const TMapping&, const TMapping&) = default;
  // This map applied after inner.
  TMapping After(const TMapping& inner) const {
    return TMapping{SX * inner.SX, SY * inner.SY, SX * inner.DX + DX, SY * inner.DY + DY};
  }
};

// Answers of the clipping calls.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFFu);

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmOverhang = 0;
  int tmWeight = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmCharSet = 0;
};

// The drawing state of a device context. Coordinates given to a DC are logical: device =
// (logical - WindowOrg) * ViewportExt / WindowExt + ViewportOrg (the extents count only in
// MM_ANISOTROPIC), then Base. The clip rectangle is kept in device coordinates.
struct TDCState {
  HFONT Font = nullptr;  // nullptr: the stock font
  TPenData Pen;
  TBrushData Brush;
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  int BkMode = OPAQUE;
  int TextAlign = TA_LEFT | TA_TOP;
  TPoint CurrentPos;
  TPoint WindowOrg;
  int MapMode = MM_TEXT;
  TSize WindowExt{1, 1};
  TSize ViewportExt{1, 1};
  TPoint ViewportOrg;
  TMapping Base;  // device-space map after the mapping mode: identity except while pages replay
  int StretchMode = 1;   // BLACKONWHITE
  bool Clipped = false;  // false: the whole device
  TRect Clip;            // device coordinates, when Clipped
};

class TBitmap;

// A device context: the GDI state and the drawing operations. The state and the text model are
// the same for every kind of device; each back-end (raster image now; printer and recorder later)
// implements the primitives below. Every primitive takes logical coordinates, applies the window
// origin and clips to the state's clip rectangle.
class TDC {
 public:
  TDC() = default;
  TDC(const TDC&) = delete;
  TDC& operator=(const TDC&) = delete;
  virtual ~TDC() = default;

  TDCState& State() { return FState; }
  const TDCState& State() const { return FState; }
  // The selected font, or the stock font when none is selected.
  HFONT CurrentFont() const;
  // Saves the state on a stack and answers its level (1 for the first save).
  int SaveState();
  // Restores the state saved at level (a negative level counts back from the latest save: -1 is
  // the latest); false when there is no such level.
  bool RestoreState(int level);
  // The clip rectangle in device coordinates: the clip, or the whole device.
  TRect DeviceClip() const;
  // The map from logical to device coordinates that the state gives.
  TMapping Mapping() const;
  // True when device coordinates are logical ones less the window origin (no scaling, no other
  // offset): the raster back-end's exact pixel rules apply then.
  bool PlainMapping() const;
  // A logical rectangle in device coordinates (normalised, edges rounded), and back.
  TRect LogicalToDevice(const TRect& r) const;
  TRect DeviceToLogical(const TRect& r) const;

  virtual int DeviceCaps(int index) const = 0;
  // The size of the drawing surface in device pixels.
  virtual TSize DeviceSize() const = 0;

  // A line from (x1, y1) to (x2, y2) with the pen, leaving out the end pixel.
  virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
  // Connected lines with the pen, leaving out the last point.
  virtual void DrawPolyline(const TPoint* points, int count) = 0;
  // A closed polygon: filled with the brush (alternate rule), outlined with the pen.
  virtual void DrawPolygon(const TPoint* points, int count) = 0;
  // A rectangle covering r.Left..r.Right-1 by r.Top..r.Bottom-1: filled with the brush unless it
  // is clear, outlined with the pen unless it is clear.
  virtual void DrawRectangle(const TRect& r) = 0;
  // The ellipse inscribed in r, filled and outlined as DrawRectangle.
  virtual void DrawEllipse(const TRect& r) = 0;
  // Fills r (right and bottom edges excluded) with a plain colour, whatever the brush.
  virtual void FillSolidRect(const TRect& r, TColor color) = 0;
  // Draws count bytes of s in font, in colour, each glyph's origin at (x + offsets[i], baseline)
  // in logical coordinates. No background, no underline: ExtTextOut adds those.
  virtual void DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count,
                          const int* offsets, TColor color) = 0;
  // Read-back of one device pixel; CLR_INVALID outside the surface or on devices without it.
  virtual TColor ReadPixel(int /*x*/, int /*y*/) const { return CLR_INVALID; }
  virtual void WritePixel(int /*x*/, int /*y*/, TColor /*color*/) {}
  // Draws the pixels of source inside sourceRect stretched into the logical rectangle dest with
  // a raster operation, the source's background colour sourceBk deciding colour-to-monochrome
  // copies (platform/Bitmaps.h). Answers false where the device cannot draw it; devices that only
  // take copies accept SRCCOPY alone.
  virtual bool StretchBits(const TRect& /*dest*/, const TBitmap& /*source*/, const TRect& /*sourceRect*/,
                           uint32_t /*rop*/, TColor /*sourceBk*/) {
    return false;
  }

 private:
  TDCState FState;
  std::vector<TDCState> FSaved;
};
using HDC = TDC*;


// A device context over a bitmap's RGB32 image: the one back-end with read-back. It draws on the
// bitmap it was made for; the bitmap must outlive it.
class TRasterDC : public TDC {
 public:
  struct Impl;
  explicit TRasterDC(TBitmap& target);
  ~TRasterDC() override;

  TBitmap& Target() const { return FTarget; }

  int DeviceCaps(int index) const override;
  TSize DeviceSize() const override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void DrawPolyline(const TPoint* points, int count) override;
  void DrawPolygon(const TPoint* points, int count) override;
  void DrawRectangle(const TRect& r) override;
  void DrawEllipse(const TRect& r) override;
  void FillSolidRect(const TRect& r, TColor color) override;
  void DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                  TColor color) override;
  TColor ReadPixel(int x, int y) const override;
  void WritePixel(int x, int y, TColor color) override;
  bool StretchBits(const TRect& dest, const TBitmap& source, const TRect& sourceRect, uint32_t rop,
                   TColor sourceBk) override;

  Impl& Internal() { return *FImpl; }
  // Ends the painter that text and fills keep between calls (platform code only): anything that
  // reaches the image other than through those calls ends it first.
  void EndPainting();

 private:
  TBitmap& FTarget;
  std::unique_ptr<Impl> FImpl;
};

// The process-wide 96-dpi screen context used for measuring (a raster context on a 1x1 image).
HDC GetScreenDC();

// Raster contexts copy a word they drew before, over the same plain background, rather than
// blend its glyphs again (the pixels are the same either way). On by default; tests turn it off
// to compare.
void SetCopyDrawnWords(bool copy);

// GDI-style calls. All take logical coordinates and answer false / 0 on a null DC.
HFONT SelectObject(HDC dc, HFONT font);  // answers the previous font (the stock font if none)
HFONT GetCurrentFont(HDC dc);
bool GetTextMetrics(HDC dc, TEXTMETRIC& tm);
// Widths of the first count bytes of s in the selected font. fit (when not null) gets the number
// of leading characters whose cumulative width is at most maxExtent; dx (when not null) gets the
// cumulative width after each of the count characters; size gets the total width and tmHeight.
bool GetTextExtentExPoint(HDC dc, const char* s, int count, int maxExtent, int* fit, int* dx,
                          TSize* size);
bool GetTextExtentPoint32(HDC dc, const char* s, int count, TSize* size);
bool TextOut(HDC dc, int x, int y, const char* s, int count);
// rect: with ETO_OPAQUE filled with the background colour, with ETO_CLIPPED the text's clip. dx
// (when not null) gives the distance from each character's origin to the next one's, in place of
// the font's advances.
bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* s,
                int count, const int* dx);
int SetTextAlign(HDC dc, int align);  // answers the previous alignment
int GetTextAlign(HDC dc);
int SetBkMode(HDC dc, int mode);  // answers the previous mode
int GetBkMode(HDC dc);
TColor SetBkColor(HDC dc, TColor color);  // answers the previous colour
TColor GetBkColor(HDC dc);
TColor SetTextColor(HDC dc, TColor color);
TColor GetTextColor(HDC dc);
int GetDeviceCaps(HDC dc, int index);
bool MoveToEx(HDC dc, int x, int y, TPoint* previous);
bool LineTo(HDC dc, int x, int y);
bool GetCurrentPositionEx(HDC dc, TPoint* pos);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous);
bool GetWindowOrgEx(HDC dc, TPoint* origin);
// MM_TEXT or MM_ANISOTROPIC; answers the previous mode (0 on failure).
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// Extents of zero are refused.
bool SetWindowExtEx(HDC dc, int x, int y, TSize* previous);
bool GetWindowExtEx(HDC dc, TSize* extent);
bool SetViewportExtEx(HDC dc, int x, int y, TSize* previous);
bool GetViewportExtEx(HDC dc, TSize* extent);
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous);
bool GetViewportOrgEx(HDC dc, TPoint* origin);
// Sets the clip to a rectangle in device coordinates, or removes it (nullptr).
int SelectClipRect(HDC dc, const TRect* deviceRect);
int SaveDC(HDC dc);                // answers the saved level, 0 on failure
bool RestoreDC(HDC dc, int level); // a negative level counts back from the latest save
// Intersects the clip with a logical rectangle; answers NULLREGION, SIMPLEREGION or RGN_ERROR.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// The logical bounding box of the clip; answers as IntersectClipRect.
int GetClipBox(HDC dc, TRect* rect);
TColor GetPixel(HDC dc, int x, int y);
TColor SetPixel(HDC dc, int x, int y, TColor color);

// The RGB (0x00BBGGRR) a colour is drawn with: system colours resolved, the palette-relative bit
// and anything above the low 24 bits dropped.
int32_t DrawColor(TColor color);

// ---------------------------------------------------------------------------------------------
// Canvas and bitmap

// A VCL-style canvas over a device context. Before each operation it selects into the DC those of
// its font, pen and brush that changed since it last did: the font with its colour as the text
// colour, the brush with its colour as the background colour and the background mode opaque for a
// solid brush and transparent for a clear one. Settings made directly on the DC stay until the
// canvas's own objects change.
class TCanvas : public TObject {
 public:
  TCanvas() = default;
  explicit TCanvas(HDC dc) : FHandle(dc) {}
  ~TCanvas() override = default;

  // The DC; canvases that make theirs on demand do it here.
  virtual HDC Handle();
  void SetHandle(HDC dc) {
    FHandle = dc;
    FAppliedDC = nullptr;
  }
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont& Font() { return FFont; }
  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  void SetFont(const TFont& font) { FFont.Assign(font); }
  // Takes the font's description and selects it into the DC at once, as measuring any text would,
  // so that calls made on the DC itself meet it.
  void TakeFont(const TFont& font);
  void SetPen(const TPen& pen) { FPen.Assign(pen); }
  void SetBrush(const TBrush& brush) { FBrush.Assign(brush); }

  TPoint PenPos();
  void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);   // the brush only
  void FrameRect(const TRect& r);  // a one-pixel frame in the brush colour
  void Ellipse(int left, int top, int right, int bottom);
  void Polyline(const TPoint* points, int count);
  void Polygon(const TPoint* points, int count);
  // Text at (x, y) in the DC's text alignment; the pen position moves to the text's end.
  void TextOut(int x, int y, const std::string& text);
  // Text clipped to clip; with a solid brush the whole of clip is filled first.
  void TextRect(const TRect& clip, int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  TSize TextExtent(const std::string& text);
  TColor Pixels(int x, int y);
  void SetPixels(int x, int y, TColor color);
  TRect ClipRect();

 protected:
  // Called before every operation that draws; printer canvases check their job here.
  virtual void Changing() {}
  // Selects the font, pen and brush into the DC (and makes the DC when needed).
  HDC RequireState();

 private:
  HDC FHandle = nullptr;
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  // What was last selected into FAppliedDC.
  HDC FAppliedDC = nullptr;
  bool FFontApplied = false, FPenApplied = false, FBrushApplied = false;
  HFONT FAppliedFont = nullptr;
  TColor FAppliedFontColor = clNone;
  TPenData FAppliedPen;
  TBrushData FAppliedBrush;
};

// The pixel formats a bitmap is tagged with: the depth it was read or made in. Pixels are held as
// RGB32 whatever the tag; bitmaps of 8 bits or fewer keep the colour table they came with.
enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
// Device-independent bitmaps are those read from files or built from bits; device bitmaps were made
// for the screen (rebuilt for the display, or drawn on).
enum TBitmapHandleType { bmDIB, bmDDB };
// A colour table: RGB colours (0x00BBGGRR) in index order.
using TColorTable = std::vector<TColor>;

// Decoded pictures larger than this many bytes of RGB32 pixels are refused before they are made.
constexpr long long MaxPictureBytes = 1LL << 28;

// Whether width by height RGB32 pixels take more than limit bytes, worked out without overflow
// for any sizes (sizes below 1 take none).
constexpr bool PixelBytesAbove(long long width, long long height, long long limit) {
  return width > 0 && height > 0 && width > limit / 4 / height;
}

// A bitmap of the program's resources (a picture named NAME among them), or nullptr when there is
// none such.
std::unique_ptr<TBitmap> LoadBitmapResource(const std::string& name);

// A bitmap of RGB32 pixels with its own raster DC and canvas.
class TBitmap : public TObject {
 public:
  struct Impl;  // the toolkit's image; platform code only
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const;
  int Height() const;
  bool Empty() const { return Width() == 0 || Height() == 0; }
  // Resizes, keeping the pixels that stay inside; new pixels are white. Raises EOutOfResources
  // when the image cannot be made.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  TCanvas& Canvas();
  TRasterDC& DC();
  bool SaveToPNG(const std::string& utf8path) const;

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Tags the bitmap with a format. Setting pf1bit makes the pixels black or white (whichever is
  // nearer) with a black-and-white colour table; deeper formats keep the pixels as they are.
  void SetPixelFormat(TPixelFormat format);
  // A monochrome bitmap holds only black (0) and white (1) pixels, as masks do; blits between it
  // and colour bitmaps follow the monochrome rules (see StretchBlt).
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool monochrome);
  TBitmapHandleType HandleType() const { return FHandleType; }
  void SetHandleType(TBitmapHandleType type) { FHandleType = type; }
  // The bitmap's own colour table (empty for none).
  const TColorTable& Palette() const { return FPalette; }
  void SetPalette(TColorTable palette) { FPalette = std::move(palette); }
  // A deep copy of the pixels, format, handle type, monochrome flag and colour table.
  void Assign(const TBitmap& source);
  // The pixels of row y (top row 0) as 0xFFRRGGBB values, Width() of them; nullptr outside the
  // bitmap. Writing through the row changes the bitmap.
  const uint32_t* RowPixels(int y) const;
  uint32_t* RowPixels(int y);

  // A bitmap file ("BM") as a desktop bitmap class reads it: core, info, V4 and V5 headers; 1, 4,
  // 8, 16, 24 and 32 bits; RLE4, RLE8 and bit fields; bottom-up and top-down rows. The pixel format
  // follows the file's depth. Raises EInvalidGraphic for anything that is not a readable bitmap
  // (pictures beyond MaxPictureBytes included); the bitmap is then left as it was.
  void LoadFromStream(const std::string& bytes);
  void LoadFromFile(const std::string& fileName);
  // The bitmap as a bitmap file: 1, 4 or 8 bits with the colour table for those formats, 24 bits
  // for the rest (32 for pf32bit).
  std::string SaveToStream() const;

  // The image (platform code only). The painter that the bitmap's context keeps for text and
  // fills ends here, so the image is complete when read and free for another painter.
  Impl& Internal() const;

 private:
  friend class TRasterDC;  // paints the image without ending its own painter
  void EndPainting() const;

  std::unique_ptr<Impl> FImpl;
  std::unique_ptr<TRasterDC> FDC;
  std::unique_ptr<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pfDevice;
  TBitmapHandleType FHandleType = bmDDB;
  bool FMonochrome = false;
  TColorTable FPalette;
};
