// Fonts with integer advance tables, the GDI-style device-context calls, the raster context over
// RGB32 images, canvases and bitmaps, all on Qt. Text is measured and painted from the same table.
#include "platform/Graphics.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygon>
#include <QScreen>
#include <QVector>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include <QApplication>

#include "platform/GraphicsQt.h"
#include "platform/Hash.h"
#include "platform/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Application and screen

// The embedded pictures and cursors live in the static platform library: registering them by name
// keeps the linker from dropping them.
static bool RegisterResources() {
  Q_INIT_RESOURCE(engine);
  return true;
}

// Disabled controls show their text in the system's grey text colour, as every other drawing takes
// the fixed system colours: the toolkit's own light grey matches the button face and hides them.
static bool UseSystemDisabledText() {
  QPalette palette = QGuiApplication::palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
  QGuiApplication::setPalette(palette);
  return true;
}

void EnsureGuiApplication() {
  static bool localeFixed = false;
  if (!QCoreApplication::instance()) {
    // Without a display the offscreen platform keeps fonts and images working.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "vandrel";
    static char* argv[] = {arg0, nullptr};
    // Lives as long as the process, like the fonts made through it.
    // A widget application, so that windows can be made after fonts and pictures.
    new QApplication(argc, argv);
  }
  static const bool resourcesRegistered = RegisterResources();
  (void)resourcesRegistered;
  static const bool disabledTextSet = UseSystemDisabledText();
  (void)disabledTextSet;
  if (!localeFixed) {
    // Qt takes the user's locale at start-up; numbers are always read and written with ".".
    std::setlocale(LC_NUMERIC, "C");
    localeFixed = true;
  }
}

namespace {
int ForcedColorBits = 24;
}

int ScreenColorBits() { return ForcedColorBits; }

void SetScreenColorBits(int bits) { ForcedColorBits = (bits == 8 || bits == 4) ? bits : 24; }

const TStringList& ScreenFonts() {
  static const TStringList* fonts = [] {
    EnsureGuiApplication();
    auto* list = new TStringList;
    list->SetSorted(true);
    list->SetDuplicates(TDuplicates::dupIgnore);
    for (const QString& family : QFontDatabase::families())
      list->Add(Utf8ToBytes(family.toUtf8().toStdString(), ANSI_CHARSET));
    // Faces that the font configuration maps onto installed metric-compatible ones.
    for (const char* alias : {"Times New Roman", "Arial", "Courier New", "MS Sans Serif", "Tahoma",
                              "Lucida Handwriting"})
      list->Add(alias);
    return list;
  }();
  return *fonts;
}

namespace {
// a + b, saturated to the 32-bit range.
int AddSat(int a, long long b) { return Saturate(a + b); }

// Control characters (C0, DEL and C1) have no width and show nothing.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// Colours and text conversion

int32_t DrawColor(TColor color) { return ColorToRGB(color) & 0xFFFFFF; }

QColor ToQColor(TColor color) {
  int32_t rgb = DrawColor(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QString BytesToQString(const char* s, int count, int charset) {
  const auto& table = CharsetTable(charset);
  QString out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    char32_t c = table[static_cast<unsigned char>(s[i])];
    if (c < 0x10000)
      out += QChar(static_cast<char16_t>(c));
    else
      out += QString::fromUcs4(&c, 1);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Fonts

TFontHandle::TFontHandle() : FImpl(std::make_unique<Impl>()) {}
TFontHandle::~TFontHandle() = default;

int TFontHandle::TextWidth(const char* s, int count) const {
  long long w = 0;
  for (int i = 0; i < count; ++i) w += FAdvances[static_cast<unsigned char>(s[i])];
  return Saturate(w);
}

int TFontHandle::FitCount(const char* s, int count, int maxExtent, int& width) const {
  long long total = 0;
  int fitted = 0;
  // Four characters at a time while all four fit, then one at a time up to the first that does not.
  const auto* bytes = reinterpret_cast<const unsigned char*>(s);
  for (; fitted + 4 <= count; fitted += 4) {
    const long long next = total + FAdvances[bytes[fitted]] + FAdvances[bytes[fitted + 1]] +
                           FAdvances[bytes[fitted + 2]] + FAdvances[bytes[fitted + 3]];
    if (next > maxExtent) break;
    total = next;
  }
  for (; fitted < count; ++fitted) {
    const long long next = total + FAdvances[static_cast<unsigned char>(s[fitted])];
    if (next > maxExtent) break;
    total = next;
  }
  width = static_cast<int>(total);
  return fitted;
}

namespace {

using FontKey = std::tuple<std::string, int, int, int>;

struct FontTable {
  std::mutex Lock;
  std::map<FontKey, std::unique_ptr<TFontHandle>> Fonts;
};

FontTable& Fonts() {
  static auto* table = new FontTable;  // never freed: handles stay valid to the end
  return *table;
}

// Larger em sizes only cost memory in the glyph caches; nothing readable needs them.
constexpr int MaxPixelSize = 2048;

// True when a glyph has neither outline nor a single covered pixel (a space): it draws nothing.
bool InklessGlyph(const QRawFont& raw, quint32 glyph) {
  if (!raw.pathForGlyph(glyph).isEmpty()) return false;
  const QImage mask = raw.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* row = mask.constScanLine(y);
    for (qsizetype i = 0; i < mask.bytesPerLine(); ++i)
      if (row[i] != 0) return false;
  }
  return true;
}

}  // namespace

HFONT CreateFontHandle(const std::string& face, int pixelSize, TFontStyles style,
                       TFontCharset charset) {
  std::string name = face.empty() ? std::string("Arial") : face;
  int px = std::clamp(pixelSize, 1, MaxPixelSize);
  style &= fsBold | fsItalic | fsUnderline | fsStrikeOut;
  FontKey key{AnsiLowerCase(name), px, style, charset};

  FontTable& table = Fonts();
  std::lock_guard<std::mutex> guard(table.Lock);
  auto it = table.Fonts.find(key);
  if (it != table.Fonts.end()) return it->second.get();

  EnsureGuiApplication();
  std::unique_ptr<TFontHandle> h(new TFontHandle);
  h->FName = name;
  h->FPixelSize = px;
  h->FStyle = style;
  h->FCharset = charset;

  TFontHandle::Impl& impl = *h->FImpl;
  QFont& f = impl.Font;
  f.setFamily(BytesToQString(name.data(), static_cast<int>(name.size()), ANSI_CHARSET));
  f.setPixelSize(px);
  f.setWeight((style & fsBold) ? QFont::Bold : QFont::Normal);
  f.setItalic((style & fsItalic) != 0);
  f.setKerning(false);
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  impl.Raw = QRawFont::fromFont(f);

  const auto& chars = CharsetTable(charset);
  impl.Chars = chars;
  QFontMetrics fm(f);
  int maxWidth = 0;
  for (int b = 0; b < 256; ++b) {
    char32_t c = chars[b];
    int advance = 0;
    impl.Glyphs[b] = 0;
    if (!IsControl(c)) {
      QString text = QString::fromUcs4(&c, 1);
      QList<quint32> glyphs = impl.Raw.isValid() ? impl.Raw.glyphIndexesForString(text)
                                                 : QList<quint32>();
      if (glyphs.size() == 1 && glyphs[0] != 0) {
        // Drawn from the face itself: its advance, rounded as the metrics round it.
        impl.Glyphs[b] = glyphs[0];
        if (QChar::isSpace(c) && InklessGlyph(impl.Raw, glyphs[0])) impl.Blank.set(b);
        QList<QPointF> adv = impl.Raw.advancesForGlyphIndexes(glyphs);
        advance = adv.isEmpty() ? fm.horizontalAdvance(text) : qRound(adv[0].x());
      } else {
        advance = fm.horizontalAdvance(text);  // drawn through the fallback face
      }
    }
    h->FAdvances[b] = std::max(0, advance);
    maxWidth = std::max(maxWidth, h->FAdvances[b]);
  }
  h->FAscent = fm.ascent();
  h->FDescent = fm.descent();
  h->FLeading = fm.leading();
  h->FAveCharWidth = fm.averageCharWidth();
  h->FMaxCharWidth = maxWidth;
  h->FUnderlinePos = std::max(1, fm.underlinePos());
  h->FStrikeOutPos = fm.strikeOutPos();
  h->FLineWidth = std::max(1, fm.lineWidth());

  HFONT result = h.get();
  table.Fonts.emplace(std::move(key), std::move(h));
  return result;
}

HFONT GetStockFont() {
  static HFONT stock = CreateFontHandle("Arial", 16, 0, DEFAULT_CHARSET);
  return stock;
}

void TFont::SetName(std::string name) {
  if (name.empty()) return;  // an empty name keeps the face the font has
  FName = std::move(name);
  FHandle = nullptr;
}

namespace {
// Negation that stays in range for the most negative integer.
int Negate(int v) { return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -v; }
}  // namespace

int TFont::Size() const { return Negate(MulDiv(FHeight, 72, ScreenPixelsPerInch)); }

void TFont::SetSize(int points) { SetHeight(Negate(MulDiv(points, ScreenPixelsPerInch, 72))); }

void TFont::SetHeight(int height) {
  FHeight = height;
  FHandle = nullptr;
}

void TFont::SetStyle(TFontStyles style) {
  FStyle = style;
  FHandle = nullptr;
}

void TFont::SetCharset(TFontCharset charset) {
  FCharset = charset;
  FHandle = nullptr;
}

void TFont::Assign(const TFont& source) {
  if (&source == this) return;
  FName = source.FName;
  FHeight = source.FHeight;
  FStyle = source.FStyle;
  FColor = source.FColor;
  FCharset = source.FCharset;
  FHandle = source.FHandle;
}

HFONT TFont::Handle() const {
  if (FHandle) return FHandle;
  int px;
  if (FHeight < 0) {
    px = FHeight == std::numeric_limits<int>::min() ? MaxPixelSize : -FHeight;
  } else if (FHeight == 0) {
    px = 16;  // the default size when none is given
  } else {
    // A positive height is the cell height: scale the em so that ascent + descent fits it.
    HFONT probe = CreateFontHandle(FName, FHeight, FStyle, FCharset);
    int cell = probe->Ascent() + probe->Descent();
    px = cell > 0 ? MulDiv(FHeight, FHeight, cell) : FHeight;
  }
  FHandle = CreateFontHandle(FName, px, FStyle, FCharset);
  return FHandle;
}

// ---------------------------------------------------------------------------------------------
// Device-context state

HFONT TDC::CurrentFont() const { return FState.Font ? FState.Font : GetStockFont(); }

int TDC::SaveState() {
  FSaved.push_back(FState);
  return static_cast<int>(FSaved.size());
}

bool TDC::RestoreState(int level) {
  int count = static_cast<int>(FSaved.size());
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return false;
  FState = FSaved[static_cast<size_t>(level - 1)];
  FSaved.resize(static_cast<size_t>(level - 1));
  return true;
}

TRect TDC::DeviceClip() const {
  if (FState.Clipped) return FState.Clip;
  TSize size = DeviceSize();
  return TRect{0, 0, size.cx, size.cy};
}

TMapping TDC::Mapping() const {
  const TDCState& st = FState;
  TMapping m;
  if (st.MapMode == MM_ANISOTROPIC) {
    m.SX = static_cast<double>(st.ViewportExt.cx) / st.WindowExt.cx;
    m.SY = static_cast<double>(st.ViewportExt.cy) / st.WindowExt.cy;
  }
  m.DX = st.ViewportOrg.X - m.SX * st.WindowOrg.X;
  m.DY = st.ViewportOrg.Y - m.SY * st.WindowOrg.Y;
  return st.Base.After(m);
}

bool TDC::PlainMapping() const {
  TMapping m = Mapping();
  return m.SX == 1 && m.SY == 1 && m.DX == -static_cast<double>(FState.WindowOrg.X) &&
         m.DY == -static_cast<double>(FState.WindowOrg.Y);
}

namespace {
int RoundSat(double v) {
  if (!(v > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(v < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

TRect MapRect(const TRect& r, const TMapping& m) {
  int l = RoundSat(m.SX * r.Left + m.DX), rr = RoundSat(m.SX * r.Right + m.DX);
  int t = RoundSat(m.SY * r.Top + m.DY), b = RoundSat(m.SY * r.Bottom + m.DY);
  return TRect{std::min(l, rr), std::min(t, b), std::max(l, rr), std::max(t, b)};
}
}  // namespace

TRect TDC::LogicalToDevice(const TRect& r) const {
  if (PlainMapping()) {
    const TPoint& o = FState.WindowOrg;
    TRect n{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
    return TRect{AddSat(n.Left, -static_cast<long long>(o.X)), AddSat(n.Top, -static_cast<long long>(o.Y)),
                 AddSat(n.Right, -static_cast<long long>(o.X)), AddSat(n.Bottom, -static_cast<long long>(o.Y))};
  }
  return MapRect(r, Mapping());
}

TRect TDC::DeviceToLogical(const TRect& r) const {
  if (PlainMapping()) {
    const TPoint& o = FState.WindowOrg;
    return TRect{AddSat(r.Left, o.X), AddSat(r.Top, o.Y), AddSat(r.Right, o.X), AddSat(r.Bottom, o.Y)};
  }
  TMapping m = Mapping();
  return MapRect(r, TMapping{1 / m.SX, 1 / m.SY, -m.DX / m.SX, -m.DY / m.SY});
}

// ---------------------------------------------------------------------------------------------
// GDI-style calls

HFONT SelectObject(HDC dc, HFONT font) {
  if (!dc) return nullptr;
  HFONT previous = dc->CurrentFont();
  if (font) dc->State().Font = font;
  return previous;
}

HFONT GetCurrentFont(HDC dc) { return dc ? dc->CurrentFont() : nullptr; }

bool GetTextMetrics(HDC dc, TEXTMETRIC& tm) {
  if (!dc) return false;
  HFONT f = dc->CurrentFont();
  tm = TEXTMETRIC{};
  tm.tmAscent = f->Ascent();
  tm.tmDescent = f->Descent();
  tm.tmHeight = f->Ascent() + f->Descent();
  tm.tmInternalLeading = tm.tmHeight - f->PixelSize();
  tm.tmExternalLeading = std::max(0, f->Leading());
  tm.tmAveCharWidth = f->AverageCharWidth();
  tm.tmMaxCharWidth = f->MaxCharWidth();
  tm.tmOverhang = 0;
  tm.tmWeight = (f->Style() & fsBold) ? 700 : 400;
  tm.tmItalic = (f->Style() & fsItalic) ? 1 : 0;
  tm.tmUnderlined = (f->Style() & fsUnderline) ? 1 : 0;
  tm.tmStruckOut = (f->Style() & fsStrikeOut) ? 1 : 0;
  tm.tmCharSet = f->Charset();
  return true;
}

bool GetTextExtentExPoint(HDC dc, const char* s, int count, int maxExtent, int* fit, int* dx,
                          TSize* size) {
  if (!dc || count < 0 || (count > 0 && !s)) return false;
  HFONT f = dc->CurrentFont();
  long long total = 0;
  int fitted = 0;
  bool fitting = true;
  for (int i = 0; i < count; ++i) {
    total += f->Advance(static_cast<unsigned char>(s[i]));
    if (fitting && total <= maxExtent)
      ++fitted;
    else
      fitting = false;
    if (dx) dx[i] = Saturate(total);
  }
  if (fit) *fit = fitted;
  if (size) *size = TSize{Saturate(total), f->Ascent() + f->Descent()};
  return true;
}

bool GetTextExtentPoint32(HDC dc, const char* s, int count, TSize* size) {
  return GetTextExtentExPoint(dc, s, count, 0, nullptr, nullptr, size);
}

namespace {
// ExtTextOut, also answering the width drawn (the sum of the advances).
bool DrawTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* s, int count,
                 const int* dx, int& drawnWidth) {
  if (!dc || count < 0 || (count > 0 && !s)) return false;
  TDCState& st = dc->State();
  HFONT f = dc->CurrentFont();

  // Most runs are short: their offsets live on the stack.
  int shortRun[256];
  std::vector<int> longRun;
  int* offsets = shortRun;
  if (count > 256) {
    longRun.resize(static_cast<size_t>(count));
    offsets = longRun.data();
  }
  long long width = 0;
  for (int i = 0; i < count; ++i) {
    offsets[i] = Saturate(width);
    width += dx ? dx[i] : f->Advance(static_cast<unsigned char>(s[i]));
  }
  int w = Saturate(width);
  drawnWidth = w;

  bool updateCP = (st.TextAlign & TA_UPDATECP) != 0;
  if (updateCP) {
    x = st.CurrentPos.X;
    y = st.CurrentPos.Y;
  }
  int left = x;
  switch (st.TextAlign & TA_CENTER) {
    case TA_RIGHT: left = Saturate(static_cast<long long>(x) - w); break;
    case TA_CENTER: left = Saturate(static_cast<long long>(x) - w / 2); break;
    default: break;
  }
  int right = Saturate(static_cast<long long>(left) + w);
  int baseline;
  switch (st.TextAlign & TA_BASELINE) {
    case TA_BASELINE: baseline = y; break;
    case TA_BOTTOM: baseline = Saturate(static_cast<long long>(y) - f->Descent()); break;
    default: baseline = Saturate(static_cast<long long>(y) + f->Ascent()); break;
  }
  int cellTop = Saturate(static_cast<long long>(baseline) - f->Ascent());
  int cellBottom = Saturate(static_cast<long long>(baseline) + f->Descent());

  if (rect && (options & ETO_OPAQUE)) dc->FillSolidRect(*rect, st.BkColor);

  bool clipped = rect && (options & ETO_CLIPPED);
  int level = 0;
  if (clipped) {
    level = dc->SaveState();
    IntersectClipRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
  }
  if (st.BkMode == OPAQUE && w > 0)
    dc->FillSolidRect(TRect{left, cellTop, right, cellBottom}, st.BkColor);
  if (count > 0) dc->DrawGlyphs(f, left, baseline, s, count, offsets, st.TextColor);
  if (w > 0 && (f->Style() & fsUnderline)) {
    int top = std::min(AddSat(baseline, f->UnderlinePos()), AddSat(cellBottom, -f->LineWidth()));
    dc->FillSolidRect(TRect{left, top, right, AddSat(top, f->LineWidth())}, st.TextColor);
  }
  if (w > 0 && (f->Style() & fsStrikeOut)) {
    int top = AddSat(baseline, -f->StrikeOutPos());
    dc->FillSolidRect(TRect{left, top, right, AddSat(top, f->LineWidth())}, st.TextColor);
  }
  if (clipped) dc->RestoreState(level);

  if (updateCP) {
    TPoint& cp = dc->State().CurrentPos;
    switch (st.TextAlign & TA_CENTER) {
      case TA_RIGHT: cp.X = left; break;
      case TA_CENTER: break;
      default: cp.X = right; break;
    }
  }
  return true;
}

}  // namespace

bool ExtTextOut(HDC dc, int x, int y, unsigned options, const TRect* rect, const char* s, int count, const int* dx) {
  int width = 0;
  return DrawTextOut(dc, x, y, options, rect, s, count, dx, width);
}

bool TextOut(HDC dc, int x, int y, const char* s, int count) {
  return ExtTextOut(dc, x, y, 0, nullptr, s, count, nullptr);
}

int SetTextAlign(HDC dc, int align) {
  if (!dc) return 0;
  int previous = dc->State().TextAlign;
  dc->State().TextAlign = align;
  return previous;
}

int GetTextAlign(HDC dc) { return dc ? dc->State().TextAlign : 0; }

int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = dc->State().BkMode;
  dc->State().BkMode = mode;
  return previous;
}

int GetBkMode(HDC dc) { return dc ? dc->State().BkMode : 0; }

TColor SetBkColor(HDC dc, TColor color) {
  if (!dc) return CLR_INVALID;
  TColor previous = dc->State().BkColor;
  dc->State().BkColor = color;
  return previous;
}

TColor GetBkColor(HDC dc) { return dc ? dc->State().BkColor : CLR_INVALID; }

TColor SetTextColor(HDC dc, TColor color) {
  if (!dc) return CLR_INVALID;
  TColor previous = dc->State().TextColor;
  dc->State().TextColor = color;
  return previous;
}

TColor GetTextColor(HDC dc) { return dc ? dc->State().TextColor : CLR_INVALID; }

int GetDeviceCaps(HDC dc, int index) { return dc ? dc->DeviceCaps(index) : 0; }

bool MoveToEx(HDC dc, int x, int y, TPoint* previous) {
  if (!dc) return false;
  if (previous) *previous = dc->State().CurrentPos;
  dc->State().CurrentPos = TPoint{x, y};
  return true;
}

bool LineTo(HDC dc, int x, int y) {
  if (!dc) return false;
  TPoint from = dc->State().CurrentPos;
  dc->DrawLine(from.X, from.Y, x, y);
  dc->State().CurrentPos = TPoint{x, y};
  return true;
}

bool GetCurrentPositionEx(HDC dc, TPoint* pos) {
  if (!dc || !pos) return false;
  *pos = dc->State().CurrentPos;
  return true;
}

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous) {
  if (!dc) return false;
  if (previous) *previous = dc->State().WindowOrg;
  dc->State().WindowOrg = TPoint{x, y};
  return true;
}

bool GetWindowOrgEx(HDC dc, TPoint* origin) {
  if (!dc || !origin) return false;
  *origin = dc->State().WindowOrg;
  return true;
}

int SetMapMode(HDC dc, int mode) {
  if (!dc || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
  int previous = dc->State().MapMode;
  dc->State().MapMode = mode;
  return previous;
}

int GetMapMode(HDC dc) { return dc ? dc->State().MapMode : 0; }

bool SetWindowExtEx(HDC dc, int x, int y, TSize* previous) {
  if (!dc || x == 0 || y == 0) return false;
  if (previous) *previous = dc->State().WindowExt;
  dc->State().WindowExt = TSize{x, y};
  return true;
}

bool GetWindowExtEx(HDC dc, TSize* extent) {
  if (!dc || !extent) return false;
  *extent = dc->State().WindowExt;
  return true;
}

bool SetViewportExtEx(HDC dc, int x, int y, TSize* previous) {
  if (!dc || x == 0 || y == 0) return false;
  if (previous) *previous = dc->State().ViewportExt;
  dc->State().ViewportExt = TSize{x, y};
  return true;
}

bool GetViewportExtEx(HDC dc, TSize* extent) {
  if (!dc || !extent) return false;
  *extent = dc->State().ViewportExt;
  return true;
}

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous) {
  if (!dc) return false;
  if (previous) *previous = dc->State().ViewportOrg;
  dc->State().ViewportOrg = TPoint{x, y};
  return true;
}

bool GetViewportOrgEx(HDC dc, TPoint* origin) {
  if (!dc || !origin) return false;
  *origin = dc->State().ViewportOrg;
  return true;
}

int SelectClipRect(HDC dc, const TRect* deviceRect) {
  if (!dc) return RGN_ERROR;
  TDCState& st = dc->State();
  if (!deviceRect) {
    st.Clipped = false;
    return SIMPLEREGION;
  }
  TSize size = dc->DeviceSize();
  TRect clip;
  IntersectRect(clip, TRect{0, 0, size.cx, size.cy}, *deviceRect);
  st.Clipped = true;
  st.Clip = clip;
  return clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int SaveDC(HDC dc) { return dc ? dc->SaveState() : 0; }

bool RestoreDC(HDC dc, int level) { return dc && dc->RestoreState(level); }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  if (!dc) return RGN_ERROR;
  TDCState& st = dc->State();
  TRect r = dc->LogicalToDevice(TRect{left, top, right, bottom});
  TRect clip;
  IntersectRect(clip, dc->DeviceClip(), r);
  st.Clipped = true;
  st.Clip = clip;
  return clip.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC dc, TRect* rect) {
  if (!dc || !rect) return RGN_ERROR;
  TRect r = dc->DeviceClip();
  if (r.IsEmpty()) {
    *rect = TRect{};
    return NULLREGION;
  }
  *rect = dc->DeviceToLogical(r);
  return SIMPLEREGION;
}

TColor GetPixel(HDC dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  const TPoint& org = dc->State().WindowOrg;
  return dc->ReadPixel(AddSat(x, -static_cast<long long>(org.X)),
                       AddSat(y, -static_cast<long long>(org.Y)));
}

TColor SetPixel(HDC dc, int x, int y, TColor color) {
  if (!dc) return CLR_INVALID;
  const TPoint& org = dc->State().WindowOrg;
  TPoint p{AddSat(x, -static_cast<long long>(org.X)), AddSat(y, -static_cast<long long>(org.Y))};
  if (!PtInRect(dc->DeviceClip(), p)) return CLR_INVALID;
  dc->WritePixel(p.X, p.Y, color);
  return DrawColor(color);
}

// ---------------------------------------------------------------------------------------------
// The raster context
//
// Every primitive first cuts what it draws to the visible part of the surface (in logical
// coordinates), so that shapes with coordinates far outside it cost nothing and nothing that
// reaches the toolkit can overflow.

namespace {

TRect Normalized(const TRect& r) {
  return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
               std::max(r.Top, r.Bottom)};
}

// The DC's clip in logical coordinates.
TRect LogicalClip(const TDC& dc) { return dc.DeviceToLogical(dc.DeviceClip()); }

// The part of a normalised logical rectangle that can show; empty when none.
TRect Visible(const TDC& dc, const TRect& r) {
  TRect out;
  IntersectRect(out, LogicalClip(dc), r);
  return out;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The painter of one drawing call: the one the context keeps, clipped to the DC's clip (device
// coordinates), translated by the window origin, shapes aliased as GDI draws them. Each call sets
// the pen and brush it draws with.
class Paint {
 public:
  explicit Paint(TRasterDC& dc) : FPainter(dc.Internal().KeptPainter(dc)) {}
  bool Active() const { return FPainter != nullptr; }
  QPainter* operator->() { return FPainter; }
  QPainter& operator*() { return *FPainter; }

 private:
  QPainter* FPainter;
};

// A raster context under a scaling map draws through the mapped painter path (the exact pixel
// rules hold for unscaled drawing only); answers whether it did.
template <class F>
bool DrawMapped(TRasterDC& dc, F f) {
  if (dc.PlainMapping()) return false;
  QImage& image = dc.Target().Internal().Image;
  QPainter p;
  if (!image.isNull() && p.begin(&image)) f(p);
  return true;
}

// The on/off pixel counts of a cosmetic pen style; empty for a solid line.
std::vector<int> DashPattern(TPenStyle style) {
  switch (style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// The toolkit pen for wide lines.
QPen MakePen(const TPenData& data) {
  if (data.Style == psClear) return QPen(Qt::NoPen);
  QPen pen(ToQColor(data.Color));
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  int width = std::max(1, data.Width);
  pen.setWidth(width);
  std::vector<int> pattern = DashPattern(data.Style);
  if (!pattern.empty()) {
    // The toolkit counts dashes in pen widths: keep them in pixels.
    QVector<qreal> dashes;
    for (int v : pattern) dashes << static_cast<qreal>(v) / width;
    pen.setDashPattern(dashes);
  }
  return pen;
}

QBrush MakeBrush(const TBrushData& data) {
  if (data.Style == bsClear) return QBrush(Qt::NoBrush);
  return QBrush(ToQColor(data.Color));
}

// The visible pixels of one-pixel lines through points. Each segment leaves out its end pixel
// (the next segment starts there) and steps along its major axis from the start as GDI does; the
// dash pattern runs on from one segment to the next. Pixel k of a segment is computed directly,
// so only the pixels inside clip are visited.
QPolygon ThinLinePixels(const TPoint* points, int count, bool closed, TPenStyle style,
                        const TRect& clip) {
  std::vector<int> pattern = DashPattern(style);
  long long period = 0;
  for (int v : pattern) period += v;
  auto on = [&](long long phase) {
    if (period == 0) return true;
    long long pos = phase % period;
    for (size_t k = 0; k < pattern.size(); ++k) {
      if (pos < pattern[k]) return (k % 2) == 0;
      pos -= pattern[k];
    }
    return true;
  };
  QPolygon pixels;
  long long phase = 0;
  int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    const TPoint a = points[i];
    const TPoint b = points[(i + 1) % count];
    long long dx = std::llabs(static_cast<long long>(b.X) - a.X);
    long long dy = std::llabs(static_cast<long long>(b.Y) - a.Y);
    bool xMajor = dx >= dy;
    long long n = xMajor ? dx : dy;      // pixels of the segment (the end left out)
    long long minor = xMajor ? dy : dx;
    long long e0 = n / 2;
    int sMajor = (xMajor ? b.X >= a.X : b.Y >= a.Y) ? 1 : -1;
    int sMinor = (xMajor ? b.Y >= a.Y : b.X >= a.X) ? 1 : -1;
    long long start = xMajor ? a.X : a.Y;
    long long startMinor = xMajor ? a.Y : a.X;
    long long lo = xMajor ? clip.Left : clip.Top;
    long long hi = (xMajor ? clip.Right : clip.Bottom) - 1;
    long long loMinor = xMajor ? clip.Top : clip.Left;
    long long hiMinor = (xMajor ? clip.Bottom : clip.Right) - 1;
    // The steps whose major coordinate lies inside the clip.
    long long kLo = sMajor > 0 ? lo - start : start - hi;
    long long kHi = sMajor > 0 ? hi - start : start - lo;
    kLo = std::max(kLo, 0LL);
    kHi = std::min(kHi, n - 1);
    for (long long k = kLo; k <= kHi; ++k) {
      // Minor steps taken after k major steps: the least m >= 0 with e0 - k*minor + m*n >= 0.
      __int128 num = static_cast<__int128>(k) * minor - e0;
      long long m = num > 0 ? static_cast<long long>((num + n - 1) / n) : 0;
      long long v = startMinor + sMinor * m;
      if (v < loMinor || v > hiMinor || !on(phase + k)) continue;
      long long u = start + sMajor * k;
      pixels << (xMajor ? QPoint(static_cast<int>(u), static_cast<int>(v))
                        : QPoint(static_cast<int>(v), static_cast<int>(u)));
    }
    phase += n;
  }
  return pixels;
}

// The pixels ThinLinePixels gives a solid level or upright segment: one run along its axis, as a
// rectangle of the visible ones; false for another segment (an empty rectangle when none shows).
bool StraightRun(const TPoint& a, const TPoint& b, const TRect& clip, QRect& run) {
  if (a.X != b.X && a.Y != b.Y) return false;
  const bool xMajor = a.Y == b.Y;
  const long long n = xMajor ? std::llabs(0LL + b.X - a.X) : std::llabs(0LL + b.Y - a.Y);
  const int sMajor = (xMajor ? b.X >= a.X : b.Y >= a.Y) ? 1 : -1;
  const long long start = xMajor ? a.X : a.Y;
  const long long v = xMajor ? a.Y : a.X;
  const long long lo = xMajor ? clip.Left : clip.Top;
  const long long hi = (xMajor ? clip.Right : clip.Bottom) - 1LL;
  const long long loMinor = xMajor ? clip.Top : clip.Left;
  const long long hiMinor = (xMajor ? clip.Bottom : clip.Right) - 1LL;
  const long long kLo = std::max(sMajor > 0 ? lo - start : start - hi, 0LL);
  const long long kHi = std::min(sMajor > 0 ? hi - start : start - lo, n - 1);
  run = QRect();
  if (kLo > kHi || v < loMinor || v > hiMinor) return true;
  const long long u1 = start + sMajor * kLo;
  const long long u2 = start + sMajor * kHi;
  const int from = static_cast<int>(std::min(u1, u2));
  const int length = static_cast<int>(std::max(u1, u2) - std::min(u1, u2) + 1);
  run = xMajor ? QRect(from, static_cast<int>(v), length, 1) : QRect(static_cast<int>(v), from, 1, length);
  return true;
}

// Cuts the segment a-b to r (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  double t0 = 0, t1 = 1;
  double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  QPointF a0 = a;
  a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
  b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
  return true;
}

QRectF Grown(const TRect& r, int by) {
  return QRectF(static_cast<qreal>(r.Left) - by, static_cast<qreal>(r.Top) - by,
                static_cast<qreal>(r.Width()) + 2.0 * by, static_cast<qreal>(r.Height()) + 2.0 * by);
}

// Strokes with the pen: one-pixel pens pixel by pixel (exact end-pixel rule), wider ones through
// the toolkit with flat caps, each segment cut to the visible area first.
void Stroke(QPainter& p, const TDC& dc, const TPoint* points, int count, bool closed) {
  const TPenData& pen = dc.State().Pen;
  if (pen.Style == psClear || count < 2) return;
  TRect clip = LogicalClip(dc);
  if (pen.Width <= 1) {
    const QColor color = ToQColor(pen.Color);
    QPen dot(color);
    dot.setWidth(1);
    dot.setCosmetic(true);
    p.setPen(dot);
    if (!DashPattern(pen.Style).empty()) {
      p.drawPoints(ThinLinePixels(points, count, closed, pen.Style, clip));
      return;
    }
    // Solid: the level and upright segments fill their runs of opaque pixels at once.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
      const TPoint segment[2] = {points[i], points[(i + 1) % count]};
      QRect run;
      if (!StraightRun(segment[0], segment[1], clip, run))
        p.drawPoints(ThinLinePixels(segment, 2, false, pen.Style, clip));
      else if (!run.isEmpty())
        p.fillRect(run, color);
    }
    return;
  }
  p.setPen(MakePen(pen));
  p.setBrush(Qt::NoBrush);
  QRectF area = Grown(clip, pen.Width + 2);
  int segments = closed ? count : count - 1;
  for (int i = 0; i < segments; ++i) {
    QPointF a(points[i].X, points[i].Y), b(points[(i + 1) % count].X, points[(i + 1) % count].Y);
    if (ClipSegment(a, b, area)) p.drawLine(a, b);
  }
}

// Cuts a polygon to r (Sutherland-Hodgman, one edge of r at a time).
QPolygonF ClipPolygon(const TPoint* points, int count, const QRectF& r) {
  QPolygonF poly;
  for (int i = 0; i < count; ++i) poly << QPointF(points[i].X, points[i].Y);
  for (int edge = 0; edge < 4 && !poly.isEmpty(); ++edge) {
    auto inside = [&](const QPointF& q) {
      switch (edge) {
        case 0: return q.x() >= r.left();
        case 1: return q.x() <= r.right();
        case 2: return q.y() >= r.top();
        default: return q.y() <= r.bottom();
      }
    };
    auto cross = [&](const QPointF& a, const QPointF& b) {
      double t;
      switch (edge) {
        case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
        case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
        case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
        default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
      }
      return QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
    };
    QPolygonF out;
    for (int i = 0; i < poly.size(); ++i) {
      const QPointF& cur = poly[i];
      const QPointF& prev = poly[(i + poly.size() - 1) % poly.size()];
      bool ci = inside(cur), pi = inside(prev);
      if (ci) {
        if (!pi) out << cross(prev, cur);
        out << cur;
      } else if (pi) {
        out << cross(prev, cur);
      }
    }
    poly = out;
  }
  return poly;
}

// Fills the visible part of a logical rectangle given with 64-bit edges.
void FillVisible(QPainter& p, const TDC& dc, long long l, long long t, long long r, long long b,
                 const QColor& color) {
  TRect v = Visible(dc, TRect{Saturate(l), Saturate(t), Saturate(r), Saturate(b)});
  if (!v.IsEmpty()) p.fillRect(ToQRect(v), color);
}

// The outline of a rectangle as pixel bands of the pen's width: inside it for psInsideFrame and
// for one-pixel pens, else centred on the one-pixel outline.
void FillFrame(QPainter& p, const TDC& dc, const TRect& r, int width, const QColor& color,
               bool inside) {
  long long l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
  if (!inside) {
    l -= width / 2;
    t -= width / 2;
    rr += (width - 1) / 2;
    b += (width - 1) / 2;
  }
  long long w = std::min<long long>(width, std::max(rr - l, b - t));
  FillVisible(p, dc, l, t, rr, std::min(b, t + w), color);
  FillVisible(p, dc, l, std::max(t, b - w), rr, b, color);
  FillVisible(p, dc, l, t, std::min(rr, l + w), b, color);
  FillVisible(p, dc, std::max(l, rr - w), t, rr, b, color);
}

// The ellipse inscribed in r (right and bottom edges excluded), one visible row at a time: the
// outline band of the given width (pixels within that many rows or columns of the outside) and
// the inside. The toolkit's own aliased ellipses reach a pixel beyond the box, so the shape is
// rasterised here: a pixel belongs to it when its centre lies inside the continuous ellipse.
void PaintEllipse(QPainter& p, const TDC& dc, const TRect& r, int outline, const QColor* pen,
                  const QColor* brush) {
  const long long w = static_cast<long long>(r.Right) - r.Left;
  const long long h = static_cast<long long>(r.Bottom) - r.Top;
  const double a = w / 2.0, b = h / 2.0;
  auto span = [&](long long y, long long& left, long long& right) {
    double dy = (y + 0.5 - b) / b;
    double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    left = static_cast<long long>(std::ceil(a - half - 0.5));
    right = static_cast<long long>(std::floor(a + half - 0.5));
    if (left > right) left = right = std::min(w - 1, static_cast<long long>(a));
  };
  TRect clip = LogicalClip(dc);
  long long yFrom = std::max<long long>(0, static_cast<long long>(clip.Top) - r.Top);
  long long yTo = std::min<long long>(h, static_cast<long long>(clip.Bottom) - r.Top);
  for (long long y = yFrom; y < yTo; ++y) {
    long long left, right;
    span(y, left, right);
    long long innerLeft = left, innerRight = right;
    if (outline > 0) {
      innerLeft = left + outline;
      innerRight = right - outline;
      for (int k = 1; k <= outline; ++k) {
        for (long long n : {y - k, y + k}) {
          if (n < 0 || n >= h) {
            innerLeft = w;  // within the band of the first or last row
            innerRight = -1;
          } else {
            long long nl, nr;
            span(n, nl, nr);
            innerLeft = std::max(innerLeft, nl + outline - k + 1);
            innerRight = std::min(innerRight, nr - outline + k - 1);
          }
        }
      }
    }
    long long top = r.Top + y, x0 = r.Left;
    if (innerLeft > innerRight) {
      if (pen) FillVisible(p, dc, x0 + left, top, x0 + right + 1, top + 1, *pen);
      continue;
    }
    if (pen && innerLeft > left) FillVisible(p, dc, x0 + left, top, x0 + innerLeft, top + 1, *pen);
    if (brush) FillVisible(p, dc, x0 + innerLeft, top, x0 + innerRight + 1, top + 1, *brush);
    if (pen && innerRight < right)
      FillVisible(p, dc, x0 + innerRight + 1, top, x0 + right + 1, top + 1, *pen);
  }
}

}  // namespace

TRasterDC::TRasterDC(TBitmap& target) : FTarget(target), FImpl(std::make_unique<Impl>()) {
  FImpl->Bitmap = target.FImpl.get();
}
TRasterDC::~TRasterDC() { EndPainting(); }

TSize TRasterDC::DeviceSize() const { return TSize{FTarget.Width(), FTarget.Height()}; }

int TRasterDC::DeviceCaps(int index) const {
  switch (index) {
    case HORZRES:
    case VERTRES: {
      if (FImpl->IsScreen) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QSize size = screen ? screen->size() : QSize(1024, 768);
        return index == HORZRES ? size.width() : size.height();
      }
      return index == HORZRES ? FTarget.Width() : FTarget.Height();
    }
    case BITSPIXEL: return ScreenColorBits();
    case PLANES: return 1;
    case NUMCOLORS: {
      int bits = ScreenColorBits();
      return bits > 8 ? -1 : (bits == 8 ? 20 : 16);
    }
    case LOGPIXELSX:
    case LOGPIXELSY: return ScreenPixelsPerInch;
    default: return 0;
  }
}

void TRasterDC::DrawLine(int x1, int y1, int x2, int y2) {
  if (State().Pen.Style == psClear || (x1 == x2 && y1 == y2)) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Line(p, *this, x1, y1, x2, y2); })) return;
  Paint p(*this);
  if (!p.Active()) return;
  TPoint points[2] = {{x1, y1}, {x2, y2}};
  Stroke(*p, *this, points, 2, false);
}

void TRasterDC::DrawPolyline(const TPoint* points, int count) {
  if (!points || count < 2 || State().Pen.Style == psClear) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Polyline(p, *this, points, count); })) return;
  Paint p(*this);
  if (!p.Active()) return;
  Stroke(*p, *this, points, count, false);
}

void TRasterDC::DrawPolygon(const TPoint* points, int count) {
  if (!points || count < 2) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Polygon(p, *this, points, count); })) return;
  Paint p(*this);
  if (!p.Active()) return;
  if (State().Brush.Style != bsClear && count >= 3) {
    QPolygonF area = ClipPolygon(points, count, Grown(LogicalClip(*this), 2));
    if (area.size() >= 3) {
      p->setPen(Qt::NoPen);
      p->setBrush(MakeBrush(State().Brush));
      p->drawPolygon(area, Qt::OddEvenFill);
    }
  }
  Stroke(*p, *this, points, count, true);
}

void TRasterDC::DrawRectangle(const TRect& rect) {
  TRect r = Normalized(rect);
  if (r.IsEmpty()) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Rectangle(p, *this, r); })) return;
  Paint p(*this);
  if (!p.Active()) return;
  const TDCState& st = State();
  if (st.Brush.Style != bsClear) {
    TRect v = Visible(*this, r);
    if (!v.IsEmpty()) p->fillRect(ToQRect(v), ToQColor(st.Brush.Color));
  }
  if (st.Pen.Style == psClear) return;
  bool dashed = !DashPattern(st.Pen.Style).empty();
  if (st.Pen.Width <= 1 && dashed && r.Right - r.Left > 1 && r.Bottom - r.Top > 1) {
    const TPoint corners[4] = {
        {r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}};
    Stroke(*p, *this, corners, 4, true);
  } else {
    FillFrame(*p, *this, r, std::max(1, st.Pen.Width), ToQColor(st.Pen.Color),
              st.Pen.Width <= 1 || st.Pen.Style == psInsideFrame);
  }
}

void TRasterDC::DrawEllipse(const TRect& rect) {
  TRect r = Normalized(rect);
  if (r.IsEmpty()) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Ellipse(p, *this, r); })) return;
  Paint p(*this);
  if (!p.Active()) return;
  const TDCState& st = State();
  int outline = st.Pen.Style == psClear ? 0 : std::max(1, st.Pen.Width);
  QColor pen = ToQColor(st.Pen.Color), brush = ToQColor(st.Brush.Color);
  PaintEllipse(*p, *this, r, outline, outline > 0 ? &pen : nullptr,
               st.Brush.Style != bsClear ? &brush : nullptr);
}

QPainter* TRasterDC::Impl::KeptPainter(const TRasterDC& dc) {
  Bitmap->Settle();
  QImage& image = Bitmap->Image;
  const TRect clip = dc.DeviceClip();
  if (image.isNull() || clip.IsEmpty()) return nullptr;
  const TPoint& org = dc.State().WindowOrg;
  if (!Painter) {
    auto p = std::make_unique<QPainter>();
    if (!p->begin(&image)) return nullptr;
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    Painter = std::move(p);
  } else if (clip == PainterClip && org == PainterOrigin) {
    return Painter.get();
  }
  // The clip in device coordinates, then the origin, as a painter of one call has them.
  Painter->resetTransform();
  Painter->setClipRect(ToQRect(clip));
  Painter->translate(-static_cast<qreal>(org.X), -static_cast<qreal>(org.Y));
  PainterClip = clip;
  PainterOrigin = org;
  return Painter.get();
}

void TRasterDC::EndPainting() {
  if (FImpl->Painter) {
    FImpl->Painter->end();
    FImpl->Painter.reset();
  }
}

void TRasterDC::FillSolidRect(const TRect& rect, TColor color) {
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::FillRect(p, *this, rect, color); })) return;
  TRect r = Visible(*this, Normalized(rect));
  if (r.IsEmpty()) return;
  TBitmap::Impl& bitmap = *FImpl->Bitmap;
  if (bitmap.WhitePending) {
    const TRect device = LogicalToDevice(r);
    if (device.Left <= 0 && device.Top <= 0 && device.Right >= bitmap.Image.width() &&
        device.Bottom >= bitmap.Image.height())
      bitmap.WhitePending = false;
  }
  Paint p(*this);
  if (!p.Active()) return;
  p->fillRect(ToQRect(r), ToQColor(color));
}

void PaintGlyphs(QPainter& p, HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                 const QColor& color, long long clipLeft, long long clipRight) {
  QList<quint32> glyphs;
  QList<QPointF> positions;
  PaintGlyphs(p, font, x, baseline, s, count, offsets, color, clipLeft, clipRight, glyphs, positions);
}

void PaintGlyphs(QPainter& p, HFONT font, int x, int baseline, const char* s, int count, const int* offsets,
                 const QColor& color, long long clipLeft, long long clipRight, QList<quint32>& glyphs,
                 QList<QPointF>& positions) {
  const long long margin = 2LL * font->PixelSize() + font->MaxCharWidth();
  const TFontHandle::Impl& impl = font->Internal();
  bool penSet = false;
  auto setPen = [&] {
    if (!penSet) p.setPen(color);
    penSet = true;
  };
  glyphs.clear();
  positions.clear();
  glyphs.reserve(count);
  positions.reserve(count);
  for (int i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t c = impl.Chars[b];
    if (IsControl(c) || impl.Blank[b]) continue;
    long long gx = static_cast<long long>(x) + offsets[i];
    if (gx + margin < clipLeft || gx - margin > clipRight) continue;
    if (impl.Glyphs[b] != 0) {
      glyphs << impl.Glyphs[b];
      positions << QPointF(static_cast<qreal>(offsets[i]), 0);
    } else {
      // A character the face lacks: drawn alone through the font's fallback, at its place.
      setPen();
      p.setFont(impl.Font);
      p.drawText(QPointF(static_cast<qreal>(gx), baseline), QString::fromUcs4(&c, 1));
    }
  }
  if (!glyphs.isEmpty()) {
    setPen();
    QGlyphRun run;
    run.setRawFont(impl.Raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    p.drawGlyphRun(QPointF(x, baseline), run);
  }
}

namespace {

// The words a raster context drew before, so that a word drawn again over a plain background is
// copied rather than blended again glyph by glyph (the blend is most of a page of text).
//
// A word's ink is every pixel its glyphs cover at all: found once by drawing the word white on
// black in a probe image, then grown by a pixel on every side (a pixel too many only costs a
// comparison). Each look of the word keeps, for one text colour over one background colour, what
// the ink pixels became when the word was drawn over that background. Blending gives a pixel a
// colour that depends only on its own colour, the text colour and its coverage, and pixels
// outside the ink are never touched; so wherever every ink pixel holds the background, the copy
// gives exactly what drawing again would. Anywhere else the word is drawn.
//
// Words are keyed by font, bytes, glyph offsets and whether the painter is translated. Painting
// runs on one thread, as QPainter requires.
class TDrawnWords {
 public:
  struct Look {
    QRgb Color = 0, Background = 0;
    std::vector<QRgb> Pixels;  // Span * Height; 0 outside the ink
  };
  struct Word {
    bool Copyable = false;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // the ink's box, from the word's origin
    int FirstX = 0, FirstY = 0;                    // the first ink pixel in the box
    int Span = 0;  // a look's row length: Width rounded up to whole vectors of 8 pixels
    std::vector<uint8_t> Ink;                      // Width * Height; 1 inside the ink
    std::vector<Look> Looks;
  };

  static TDrawnWords& Instance() {
    static auto* words = new TDrawnWords;  // lives for the process, as the fonts it names do
    return *words;
  }

  // The word kept under key, or null.
  Word* Find(const std::string& key) {
    auto it = FWords.find(key);
    return it != FWords.end() ? &it->second : nullptr;
  }
  // A new word under key, to be probed.
  Word& Add(const std::string& key) {
    if (FBytes > MaxBytes) {
      FWords.clear();
      FBytes = 0;
    }
    FBytes += key.size() + sizeof(Word) + 64;
    return FWords[key];
  }
  // Counts memory a word took on; false when the words are over their budget.
  bool Take(size_t bytes) {
    if (FBytes + bytes > MaxBytes) return false;
    FBytes += bytes;
    return true;
  }

  std::string Key;  // built for each look-up, kept so that it allocates once
  bool Copying = true;
  std::vector<QRgb> ProbeBits;  // the probe's pixels, kept between probes

  static constexpr int MaxPixelSize = 64;  // larger text is rare and its words large
  static constexpr int MaxWordBytes = 48;
  static constexpr size_t MaxLooks = 4;
  // A word is kept and probed when it is drawn a second time, in this paint or an earlier one,
  // at most this many per context (one paint): a page of words that each show once costs no more
  // than before.
  static constexpr int ProbesPerContext = 64;

  // Whether a word of this hash was drawn before; notes it when not. The hashes sit in a
  // direct-mapped table: a word whose slot another took is only kept later.
  bool SeenBefore(uint64_t hash) {
    hash |= 1;  // 0 marks an empty slot
    uint64_t& slot = FSeen[hash % FSeen.size()];
    if (slot == hash) return true;
    slot = hash;
    return false;
  }

 private:
  static constexpr size_t MaxBytes = 8u << 20;
  std::unordered_map<std::string, Word> FWords;
  size_t FBytes = 0;
  std::vector<uint64_t> FSeen = std::vector<uint64_t>(4096, 0);
};

// Finds the ink of a word of count bytes at offsets from its first glyph, drawn as a painter
// translated by -origin would draw it.
void ProbeInk(TDrawnWords::Word& word, HFONT font, const char* s, int count, const int* offsets,
              const TPoint& origin) {
  const int margin = font->PixelSize() / 2 + 2;
  const long long wide = static_cast<long long>(offsets[count - 1]) + font->MaxCharWidth() + 2LL * margin;
  const long long high = static_cast<long long>(font->Ascent()) + font->Descent() + 2LL * margin;
  if (wide > 4096 || high > 1024) return;
  std::vector<QRgb>& bits = TDrawnWords::Instance().ProbeBits;
  if (bits.size() < static_cast<size_t>(wide * high)) bits.resize(static_cast<size_t>(wide * high));
  QImage probe(reinterpret_cast<uchar*>(bits.data()), static_cast<int>(wide), static_cast<int>(high),
               static_cast<qsizetype>(wide * sizeof(QRgb)), QImage::Format_RGB32);
  if (probe.isNull()) return;
  const QRgb black = 0xFF000000u;
  probe.fill(black);
  {
    QPainter p;
    if (!p.begin(&probe)) return;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(-static_cast<qreal>(origin.X), -static_cast<qreal>(origin.Y));
    PaintGlyphs(p, font, origin.X + margin, origin.Y + margin + font->Ascent(), s, count, offsets,
                QColor(Qt::white), std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
  }
  const int w = probe.width(), h = probe.height();
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (row[x] != black) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  // Ink on the probe's edge may reach beyond it: such a word is always drawn.
  if (right < 0 || left == 0 || top == 0 || right == w - 1 || bottom == h - 1) return;
  word.Left = left - 1 - margin;
  word.Top = top - 1 - margin - font->Ascent();
  word.Width = right - left + 3;
  word.Height = bottom - top + 3;
  word.Span = (word.Width + 7) / 8 * 8;
  if (!TDrawnWords::Instance().Take(static_cast<size_t>(word.Width) * word.Height)) return;
  word.Ink.assign(static_cast<size_t>(word.Width) * word.Height, 0);
  for (int y = top; y <= bottom; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
    for (int x = left; x <= right; ++x)
      if (row[x] != black)
        for (int dy = 0; dy < 3; ++dy)
          for (int dx = 0; dx < 3; ++dx)
            word.Ink[static_cast<size_t>(y - top + dy) * word.Width + (x - left + dx)] = 1;
  }
  const auto first = std::find(word.Ink.begin(), word.Ink.end(), 1) - word.Ink.begin();
  word.FirstX = static_cast<int>(first % word.Width);
  word.FirstY = static_cast<int>(first / word.Width);
  word.Copyable = true;
}

enum class TWordDrawn { Copied, Draw, DrawAndKeep };

// A look's pixels over rows of the image: n pixels a row from px (the image's rows stride bytes
// apart) against n from from (the look's rows fromStride pixels apart). A look pixel is 0
// outside the ink and opaque inside it.
struct TLookRows {
  uchar* Px;
  qsizetype Stride;
  const QRgb* From;
  int FromStride, N, Rows;
};

// Writes the ink pixels over the image when every image pixel under the ink holds bg, and answers
// true; otherwise leaves the image as it was and answers false. Rows are checked and written in
// one pass: a row that differs puts bg back under the ink of the rows written before it, which is
// what they held. Whole: every row is a whole number of vectors of 8 pixels.
template <bool Whole>
[[gnu::always_inline]] inline bool CopyLookRows(const TLookRows& r, QRgb bg) {
  const int n = r.N;
  const qsizetype stride = r.Stride;
  const int fromStride = r.FromStride;
  uchar* const px = r.Px;
  const QRgb* const look = r.From;
  for (int y = 0; y < r.Rows; ++y) {
    QRgb* __restrict to = reinterpret_cast<QRgb*>(px + y * stride);
    const QRgb* __restrict from = look + static_cast<size_t>(y) * fromStride;
    uint32_t differ = 0;
    if constexpr (Whole) {
      uint32_t lanes[8] = {};
      for (int k = 0; k < n; k += 8)
        for (int j = 0; j < 8; ++j) lanes[j] |= (to[k + j] ^ bg) & (from[k + j] != 0 ? ~0u : 0u);
      for (uint32_t lane : lanes) differ |= lane;
    } else {
      for (int k = 0; k < n; ++k) differ |= (to[k] ^ bg) & (from[k] != 0 ? ~0u : 0u);
    }
    if (differ) {
      for (int u = 0; u < y; ++u) {
        QRgb* back = reinterpret_cast<QRgb*>(px + u * stride);
        const QRgb* ink = look + static_cast<size_t>(u) * fromStride;
        for (int k = 0; k < n; ++k)
          if (ink[k] != 0) back[k] = bg;
      }
      return false;
    }
    if constexpr (Whole) {
      for (int k = 0; k < n; k += 8)
        for (int j = k; j < k + 8; ++j) to[j] = from[j] != 0 ? from[j] : to[j];
    } else {
      for (int k = 0; k < n; ++k) to[k] = from[k] != 0 ? from[k] : to[k];
    }
  }
  return true;
}

// Made for the wider vector units too where the processor has them.
__attribute__((target_clones("avx2", "default"))) bool CopyLookOverPlain(const TLookRows& r, QRgb bg) {
  return r.N % 8 == 0 ? CopyLookRows<true>(r, bg) : CopyLookRows<false>(r, bg);
}

// Copies a probed word whose origin lands on device pixel (ox, oy) of image, within clip (device
// coordinates, inside the image), when every ink pixel there holds one background colour and the
// word has a look for it; otherwise answers whether drawing it should keep a new look.
TWordDrawn CopyWord(TDrawnWords::Word& word, QImage& image, const TRect& clip, long long ox, long long oy,
                    QRgb color, QRgb& background) {
  const long long l = std::max<long long>(ox + word.Left, clip.Left);
  const long long t = std::max<long long>(oy + word.Top, clip.Top);
  const long long r = std::min<long long>(ox + word.Left + word.Width, clip.Right);
  const long long b = std::min<long long>(oy + word.Top + word.Height, clip.Bottom);
  if (l >= r || t >= b) return TWordDrawn::Copied;  // no ink pixel shows
  const int x0 = static_cast<int>(l - ox - word.Left), x1 = static_cast<int>(r - ox - word.Left);
  const int y0 = static_cast<int>(t - oy - word.Top), y1 = static_cast<int>(b - oy - word.Top);
  // Image pixel (x, y) of the ink's box is row(y)[dx + x]; rows are walked from their first
  // visible pixel (dx + x0 lies in the image), n pixels each.
  const long long dx = ox + word.Left;
  const uchar* bits = image.constBits();
  const qsizetype stride = image.bytesPerLine();
  auto row = [&](int y) { return reinterpret_cast<const QRgb*>(bits + (oy + word.Top + y) * stride); };
  const int n = x1 - x0;
  // The background: the first ink pixel's colour that shows, which every other one must hold.
  bool found = false;
  QRgb bg = 0;
  if (word.FirstX >= x0 && word.FirstX < x1 && word.FirstY >= y0 && word.FirstY < y1) {
    bg = row(word.FirstY)[dx + word.FirstX];
    found = true;
  }
  for (int y = y0; y < y1 && !found; ++y) {
    const uint8_t* ink = &word.Ink[static_cast<size_t>(y) * word.Width];
    for (int x = x0; x < x1; ++x)
      if (ink[x]) {
        bg = row(y)[dx + x];
        found = true;
        break;
      }
  }
  if (!found) return TWordDrawn::Copied;
  background = bg;
  for (const TDrawnWords::Look& look : word.Looks) {
    if (look.Color != color || look.Background != bg) continue;
    // Where the box shows to its right edge, rows run on over the look's padding (no ink: the
    // pixels there keep their colour) while the image row lasts, in whole vectors.
    int span = n;
    if (x1 == word.Width && x0 + (n + 7) / 8 * 8 <= word.Span && dx + x0 + (n + 7) / 8 * 8 <= image.width())
      span = (n + 7) / 8 * 8;
    const TLookRows rows{reinterpret_cast<uchar*>(const_cast<QRgb*>(row(y0) + (dx + x0))), stride,
                         &look.Pixels[static_cast<size_t>(y0) * word.Span + x0], word.Span, span, y1 - y0};
    return CopyLookOverPlain(rows, bg) ? TWordDrawn::Copied : TWordDrawn::Draw;
  }
  // No look yet: one is kept when the word lies wholly in the clip over a plain background.
  if (x0 != 0 || y0 != 0 || x1 != word.Width || y1 != word.Height || word.Looks.size() >= TDrawnWords::MaxLooks)
    return TWordDrawn::Draw;
  for (int y = 0; y < word.Height; ++y) {
    const uint8_t* ink = &word.Ink[static_cast<size_t>(y) * word.Width];
    const QRgb* px = row(y) + dx;
    for (int x = 0; x < word.Width; ++x)
      if (ink[x] && px[x] != bg) return TWordDrawn::Draw;
  }
  return TWordDrawn::DrawAndKeep;
}

// Keeps what a word just drawn wholly inside the image, over a plain background, made of its ink.
void KeepLook(TDrawnWords::Word& word, const QImage& image, long long ox, long long oy, QRgb color, QRgb background) {
  const size_t size = static_cast<size_t>(word.Span) * word.Height;
  TDrawnWords::Look look;
  look.Color = color;
  look.Background = background;
  look.Pixels.assign(size, 0);
  for (int y = 0; y < word.Height; ++y) {
    const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(oy + word.Top + y))) +
                     (ox + word.Left);  // inside the image: the word lies wholly in it
    for (int x = 0; x < word.Width; ++x) {
      if (!word.Ink[static_cast<size_t>(y) * word.Width + x]) continue;
      if (qAlpha(px[x]) != 255) return;  // 0 marks pixels outside the ink
      look.Pixels[static_cast<size_t>(y) * word.Span + x] = px[x];
    }
  }
  if (!TDrawnWords::Instance().Take(size * sizeof(QRgb))) return;
  word.Looks.push_back(std::move(look));
}

}  // namespace

void SetCopyDrawnWords(bool copy) { TDrawnWords::Instance().Copying = copy; }

void TRasterDC::DrawGlyphs(HFONT font, int x, int baseline, const char* s, int count,
                           const int* offsets, TColor color) {
  if (!font || !s || count <= 0) return;
  if (DrawMapped(*this, [&](QPainter& p) { MappedDrawing::Glyphs(p, *this, font, x, baseline, s, count, offsets, color); }))
    return;
  TRect clip = LogicalClip(*this);
  // Glyphs whose cell lies wholly outside the clip are left out (their ink can reach beyond the
  // advance by a fraction of the em on either side).
  if (static_cast<long long>(baseline) + font->PixelSize() * 2LL < clip.Top ||
      static_cast<long long>(baseline) - font->PixelSize() * 2LL > clip.Bottom)
    return;
  Paint p(*this);
  if (!p.Active()) return;
  const QColor qcolor = ToQColor(color);
  const TFontHandle::Impl& impl = font->Internal();
  auto blank = [&](int k) {
    const auto b = static_cast<unsigned char>(s[k]);
    return IsControl(impl.Chars[b]) || impl.Blank[b];
  };
  auto draw = [&](int from, int to) {
    while (from < to && blank(from)) ++from;  // a run of spaces draws nothing
    if (to > from)
      PaintGlyphs(*p, font, x, baseline, s + from, to - from, offsets + from, qcolor, clip.Left, clip.Right,
                  FImpl->Glyphs, FImpl->Positions);
  };
  QImage& image = FImpl->Bitmap->Image;
  TDrawnWords& words = TDrawnWords::Instance();
  if (!words.Copying || font->PixelSize() > TDrawnWords::MaxPixelSize || !image.isDetached() ||
      image.format() != QImage::Format_RGB32) {
    draw(0, count);
    return;
  }
  // Word by word (words end at glyphs without ink), those not copied drawn together in order.
  const TPoint org = State().WindowOrg;
  TRect device;
  IntersectRect(device, DeviceClip(), TRect{0, 0, image.width(), image.height()});
  const QRgb rgb = qcolor.rgb();
  int waiting = 0;  // the first byte not drawn yet
  int i = 0;
  while (i < count) {
    while (i < count && blank(i)) ++i;
    const int start = i;
    bool plain = true;
    for (; i < count && !blank(i); ++i)
      if (impl.Glyphs[static_cast<unsigned char>(s[i])] == 0) plain = false;
    const int length = i - start;
    if (length == 0 || !plain || length > TDrawnWords::MaxWordBytes) continue;
    std::string& key = words.Key;
    key.assign(reinterpret_cast<const char*>(&font), sizeof font);
    key += (org.X == 0 && org.Y == 0) ? 'i' : 't';
    key.append(s + start, static_cast<size_t>(length));
    bool ownAdvances = true;
    for (int k = start; k + 1 < i; ++k)
      if (offsets[k + 1] - offsets[k] != font->Advance(static_cast<unsigned char>(s[k]))) ownAdvances = false;
    if (!ownAdvances)
      for (int k = start; k < i; ++k) {
        const int rel = offsets[k] - offsets[start];
        key.append(reinterpret_cast<const char*>(&rel), sizeof rel);
      }
    TDrawnWords::Word* kept = words.Find(key);
    if (!kept) {
      if (!words.SeenBefore(Fnv1a(key))) continue;
      if (FImpl->WordsProbed >= TDrawnWords::ProbesPerContext) continue;
      ++FImpl->WordsProbed;
      kept = &words.Add(key);
      int rel[TDrawnWords::MaxWordBytes];
      for (int k = 0; k < length; ++k) rel[k] = offsets[start + k] - offsets[start];
      ProbeInk(*kept, font, s + start, length, rel, org);
    }
    TDrawnWords::Word& word = *kept;
    if (!word.Copyable) continue;
    draw(waiting, start);
    waiting = start;
    const long long ox = static_cast<long long>(x) + offsets[start] - org.X;
    const long long oy = static_cast<long long>(baseline) - org.Y;
    QRgb background = 0;
    const TWordDrawn drawn = CopyWord(word, image, device, ox, oy, rgb, background);
    if (drawn == TWordDrawn::Copied) {
      waiting = i;
      continue;
    }
    if (drawn == TWordDrawn::DrawAndKeep) {
      draw(start, i);
      waiting = i;
      KeepLook(word, image, ox, oy, rgb, background);
    }
  }
  draw(waiting, count);
}

TColor TRasterDC::ReadPixel(int x, int y) const {
  const QImage& image = FTarget.Internal().Image;
  if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height())
    return CLR_INVALID;
  QRgb c = image.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

void TRasterDC::WritePixel(int x, int y, TColor color) {
  QImage& image = FTarget.Internal().Image;
  if (image.isNull() || x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  int32_t rgb = DrawColor(color);
  image.setPixel(x, y, qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
}

HDC GetScreenDC() {
  static TBitmap* screen = [] {
    EnsureGuiApplication();
    auto* bitmap = new TBitmap(1, 1);  // lives for the process
    bitmap->DC().Internal().IsScreen = true;
    return bitmap;
  }();
  return &screen->DC();
}

// ---------------------------------------------------------------------------------------------
// Canvas

HDC TCanvas::Handle() { return FHandle; }

HDC TCanvas::RequireState() {
  HDC dc = Handle();
  if (!dc) return nullptr;
  // Only what changed since the last call is selected again, so that direct calls on the DC
  // (a background mode, a text colour) stay in force until the canvas's own objects change.
  if (dc != FAppliedDC) {
    FAppliedDC = dc;
    FFontApplied = FPenApplied = FBrushApplied = false;
  }
  HFONT font = FFont.Handle();
  if (!FFontApplied || font != FAppliedFont || FFont.Color() != FAppliedFontColor) {
    SelectObject(dc, font);
    SetTextColor(dc, FFont.Color());
    FAppliedFont = font;
    FAppliedFontColor = FFont.Color();
    FFontApplied = true;
  }
  if (!FPenApplied || !(FPen.Data() == FAppliedPen)) {
    dc->State().Pen = FPen.Data();
    FAppliedPen = FPen.Data();
    FPenApplied = true;
  }
  if (!FBrushApplied || !(FBrush.Data() == FAppliedBrush)) {
    dc->State().Brush = FBrush.Data();
    SetBkColor(dc, FBrush.Color());
    SetBkMode(dc, FBrush.Style() == bsClear ? TRANSPARENT : OPAQUE);
    FAppliedBrush = FBrush.Data();
    FBrushApplied = true;
  }
  return dc;
}

TPoint TCanvas::PenPos() {
  TPoint p;
  GetCurrentPositionEx(Handle(), &p);
  return p;
}

void TCanvas::MoveTo(int x, int y) {
  if (HDC dc = RequireState()) MoveToEx(dc, x, y, nullptr);
}

void TCanvas::LineTo(int x, int y) {
  Changing();
  if (HDC dc = RequireState()) ::LineTo(dc, x, y);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  Changing();
  if (HDC dc = RequireState()) dc->DrawRectangle(TRect{left, top, right, bottom});
}

void TCanvas::FillRect(const TRect& r) {
  Changing();
  HDC dc = RequireState();
  if (dc && FBrush.Style() != bsClear) dc->FillSolidRect(r, FBrush.Color());
}

void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  HDC dc = RequireState();
  TRect r = Normalized(rect);
  if (!dc || FBrush.Style() == bsClear || r.IsEmpty()) return;
  TColor c = FBrush.Color();
  dc->FillSolidRect(TRect{r.Left, r.Top, r.Right, r.Top + 1}, c);
  dc->FillSolidRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  dc->FillSolidRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, c);
  dc->FillSolidRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  Changing();
  if (HDC dc = RequireState()) dc->DrawEllipse(TRect{left, top, right, bottom});
}

void TCanvas::Polyline(const TPoint* points, int count) {
  Changing();
  HDC dc = RequireState();
  if (!dc || !points || count < 1) return;
  dc->DrawPolyline(points, count);
  dc->State().CurrentPos = points[count - 1];
}

void TCanvas::Polygon(const TPoint* points, int count) {
  Changing();
  if (HDC dc = RequireState()) dc->DrawPolygon(points, count);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Changing();
  HDC dc = RequireState();
  if (!dc) return;
  // The pen moves on by the width drawn, which is the text's width in the selected font.
  int width = 0;
  DrawTextOut(dc, x, y, 0, nullptr, text.data(), static_cast<int>(text.size()), nullptr, width);
  MoveToEx(dc, Saturate(static_cast<long long>(x) + width), y, nullptr);
}

void TCanvas::TextRect(const TRect& clip, int x, int y, const std::string& text) {
  Changing();
  HDC dc = RequireState();
  if (!dc) return;
  unsigned options = ETO_CLIPPED;
  if (FBrush.Style() != bsClear) options |= ETO_OPAQUE;
  ::ExtTextOut(dc, x, y, options, &clip, text.data(), static_cast<int>(text.size()), nullptr);
}

TSize TCanvas::TextExtent(const std::string& text) {
  TSize size;
  if (HDC dc = RequireState())
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }

void TCanvas::TakeFont(const TFont& font) {
  if (!FFont.SameAs(font)) FFont.Assign(font);
  RequireState();
}

int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

TColor TCanvas::Pixels(int x, int y) {
  HDC dc = Handle();
  return dc ? GetPixel(dc, x, y) : CLR_INVALID;
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  if (HDC dc = Handle()) SetPixel(dc, x, y, color);
}

TRect TCanvas::ClipRect() {
  TRect r;
  if (HDC dc = Handle()) GetClipBox(dc, &r);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Bitmap

namespace {
constexpr long long MaxImageBytes = 1LL << 31;
}

TBitmap::TBitmap() : FImpl(std::make_unique<Impl>()) {
  FDC = std::make_unique<TRasterDC>(*this);
  FCanvas = std::make_unique<TCanvas>(FDC.get());
}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return FImpl->Image.width(); }
int TBitmap::Height() const { return FImpl->Image.height(); }

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == Width() && height == Height()) return;
  EndPainting();
  if (width == 0 || height == 0) {
    FImpl->Image = QImage();
    return;
  }
  // Images beyond 2 GiB are refused before any allocation is tried.
  if (PixelBytesAbove(width, height, MaxImageBytes))
    throw EOutOfResources("Out of Resources");
  EnsureGuiApplication();
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw EOutOfResources("Out of Resources");
  image.fill(Qt::white);
  const QImage& old = FImpl->Image;
  if (!old.isNull()) {
    int rows = std::min(height, old.height());
    size_t bytes = static_cast<size_t>(std::min(width, old.width())) * 4;
    for (int y = 0; y < rows; ++y) std::memcpy(image.scanLine(y), old.constScanLine(y), bytes);
  }
  FImpl->Image = std::move(image);
}

TCanvas& TBitmap::Canvas() { return *FCanvas; }

TBitmap::Impl& TBitmap::Internal() const {
  EndPainting();
  return *FImpl;
}

void TBitmap::EndPainting() const {
  if (FDC) FDC->EndPainting();
  FImpl->Settle();
}

TRasterDC& TBitmap::DC() { return *FDC; }

bool TBitmap::SaveToPNG(const std::string& utf8path) const {
  EndPainting();
  if (FImpl->Image.isNull()) return false;
  return FImpl->Image.save(QString::fromUtf8(utf8path.data(), static_cast<int>(utf8path.size())),
                           "PNG");
}

std::unique_ptr<TBitmap> LoadBitmapResource(const std::string& name) {
  EnsureGuiApplication();
  QImage image(QString::fromStdString(":/vandrel/" + name));
  if (image.isNull()) return nullptr;
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Internal().Image = image.convertToFormat(QImage::Format_RGB32);
  return bitmap;
}
