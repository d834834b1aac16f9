// Horizontal rules (reading HR's attributes into the rule and its style, layout, the engraved or
// solid paint, copying) and page breaks, which lower the bottom of the page being printed.
#include "engine/HorzLine.h"

#include <algorithm>

#include "engine/HtmlScanner.h"
#include "engine/SelText.h"
#include "engine/StyleBase.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

// Attributes are taken in list order, so a repeated one overrides the earlier, and a value out of
// range leaves the default or the earlier value standing: SIZE 25 keeps a thickness of 2. The
// style properties are read after the loop, so they win over COLOR and ALIGN.
THorzLine::THorzLine(TSectionList* owner, TProperties& props, TAttributeList* attributes) : TSectionBase(owner) {
  if (attributes != nullptr) {
    for (const TAttribute* attribute : *attributes) {
      switch (attribute->Symbol) {
        case SizeSy:
          if (attribute->Value >= 1 && attribute->Value <= MaxSize) RuleSize = attribute->Value;
          break;
        case WidthSy:
          // Zero and negative widths are dropped, and so are percentages above 100: "150%" sets
          // nothing, while "50%" goes in as text and a plain 50 as a number.
          if (attribute->Value <= 0) break;
          if (attribute->Text.find('%') == std::string::npos)
            props.SetPropFromAttribute(PropValue(int32_t{attribute->Value}), PropertyIndex::Width);
          else if (attribute->Value <= 100)
            props.SetPropFromAttribute(PropValue(IntToStr(attribute->Value) + "%"), PropertyIndex::Width);
          break;
        case ColorSy: {
          TColor color;
          if (ParseColor(attribute->Text, true, color)) {
            RuleColor = color;
            props.SetPropFromAttribute(PropValue(int32_t{color | PaletteRelative}), PropertyIndex::Color);
          }
          break;
        }
        case NoshadeSy:
          NoShade = true;
          break;
        case AlignSy: {
          // Only the first ten characters are lower-cased and compared. "center" needs no case of
          // its own because RuleAlign starts at 2.
          const std::string align = LowerCase(attribute->Text.substr(0, AlignChars));
          if (align == "left")
            RuleAlign = 1;
          else if (align == "right")
            RuleAlign = 3;
          break;
        }
        default:
          break;
      }
    }
  }
  // Set even when no SIZE was given, so the height in props agrees with the thickness that LayOut
  // and PaintSection use.
  props.SetPropFromAttribute(PropValue(int32_t{RuleSize}), PropertyIndex::Height);
  if (TColor own = props.OwnFontColor(); own != clNone) RuleColor = own;
  // Only an alignment marked in SetHere counts. Any text other than these three leaves the result
  // of ALIGN in place.
  if (props.SetHere[PropertyIndex::TextAlign] && props.Props[PropertyIndex::TextAlign].IsText()) {
    const std::string& align = props.Props[PropertyIndex::TextAlign].Text();
    if (align == "left")
      RuleAlign = 1;
    else if (align == "right")
      RuleAlign = 3;
    else if (align == "center")
      RuleAlign = 2;
  }
}

// RuleWidth and RuleX are not copied; they stay 0 until the copy has its own layout.
THorzLine::THorzLine(TSectionList* owner, const THorzLine& source)
    : TSectionBase(owner, source),
      RuleSize(source.RuleSize),
      RuleColor(source.RuleColor),
      RuleAlign(source.RuleAlign),
      NoShade(source.NoShade) {}

std::unique_ptr<TSectionBase> THorzLine::Clone(TSectionList* owner) const {
  return std::make_unique<THorzLine>(owner, *this);
}

void THorzLine::CopySelection() {
  if (OwnerList != nullptr && OwnerList->ClipCollector != nullptr) AppendLine(OwnerList->ClipCollector, "", 0);
}

int THorzLine::LayOut(TCanvas&, int x, int y, int, int, int width, int, IndentManager& imgr, int& maxWidth,
                      int& curs) {
  YValue = StartY = DrawTop = y;
  StartCurs = curs;
  // The rule starts at the further right of x and the left edge at this height, and ends at the
  // nearer right limit. With x 10, width 200 and edges 30 and 180, RuleX is 30 and RuleWidth is
  // min(180, 150) = 150.
  RuleX = std::max(x, imgr.LeftEdgeAt(y));
  RuleWidth = Saturate(std::min(0LL + x + width - RuleX, 0LL + imgr.RightEdgeAt(y) - RuleX));
  maxWidth = RuleWidth;
  SectionHeight = DrawHeight = RuleSize;
  SectionBottom = DrawBot = Saturate(0LL + y + RuleSize);
  return RuleSize;
}

int THorzLine::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int, int, int) {
  // Every path returns this bottom in document coordinates, whether or not anything is drawn.
  const int result = Saturate(0LL + YValue + SectionHeight);
  if (OwnerList == nullptr) return result;
  TSectionList& root = *OwnerList;
  const int y = Saturate(0LL + YValue - root.YOff);
  if (Saturate(0LL + y + RuleSize) <= clip.Top || y >= clip.Bottom) return result;
  // A rule at or below the page's bottom is not drawn on this page; TPage::PaintSection may have
  // raised that limit earlier in the same pass.
  if (root.Printing && YValue >= root.PageBottom) return result;
  const int xl = Saturate(0LL + imgr.LeftOffset + RuleX);
  const int xr = Saturate(0LL + xl + RuleWidth - 1);
  const int bottom = Saturate(0LL + y + RuleSize - 1);

  PenBrushSaver saver(canvas);
  if (RuleColor != clNone) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(RuleColor | PaletteRelative);
    // FillRect leaves out the right and bottom edges, hence the 1 added back to the inclusive xr.
    // NoShade plays no part once there is a colour.
    canvas.FillRect(TRect{xl, y, Saturate(0LL + xr + 1), Saturate(0LL + y + RuleSize)});
    return result;
  }
  // On white or on paper a highlight line would hardly show, so silver replaces it below. The
  // system colour clWindow has to be resolved before it can be compared with white.
  const bool light = root.Printing || (root.Background & 0xFFFFFF) == 0xFFFFFF ||
                     (root.Background == clWindow && ColorToRGB(clWindow) == 0xFFFFFF);
  const bool monochrome = NoShade || (root.Printing && GetDeviceCaps(canvas.Handle(), BITSPIXEL) == 1 &&
                                      GetDeviceCaps(canvas.Handle(), PLANES) == 1);
  canvas.Pen().SetStyle(psSolid);
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(monochrome ? clBlack : clBtnShadow);
  // LineTo does not draw its end point, so each corner belongs to the line that starts there. The
  // last line stops short of the bottom-left pixel, which the first line has already drawn.
  canvas.MoveTo(xl, bottom);
  canvas.LineTo(xl, y);
  canvas.LineTo(xr, y);
  canvas.Pen().SetColor(monochrome ? clBlack : light ? clSilver : clBtnHighlight);
  canvas.LineTo(xr, bottom);
  canvas.LineTo(xl, bottom);
  return result;
}

void THorzLine::PaintExtent(int& top, int& bottom) const {
  if (OwnerList == nullptr) {
    NoPaintRows(top, bottom);
    return;
  }
  top = YValue;
  // The last row is inclusive: a rule of size 2 at 100 covers rows 100 to 101.
  bottom = Saturate(0LL + YValue + RuleSize - 1);
}

std::unique_ptr<TSectionBase> TPage::Clone(TSectionList* owner) const { return std::make_unique<TPage>(owner, *this); }

int TPage::PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) {
  const int result = TSectionBase::PaintSection(canvas, clip, imgr, x, cbx, cby);
  if (OwnerList == nullptr || !OwnerList->Printing) return result;
  TSectionList& root = *OwnerList;
  const long long y = 0LL + YValue - root.YOff;
  // The limit only ever moves up, so the topmost of several breaks decides. With YOff 1000 and
  // clip.Top 0, a break at 1005 gives y 5 and is ignored, while one at 1006 ends the page there.
  if (y > 0LL + clip.Top + TopSlack && y < clip.Bottom && YValue < root.PageBottom) root.PageBottom = YValue;
  return result;
}
