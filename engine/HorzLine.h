// The two small sections of HR and PAGE: the horizontal rule (THorzLine), which its rule block
// sizes and aligns, and the page break (TPage), which takes no room and ends a printed page.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/HtmlSections.h"
#include "platform/Types.h"

class TProperties;
class TAttributeList;

// The rule of an HR element: a sunken, engraved line, or a solid bar of its colour.
class THorzLine : public TSectionBase {
 public:
  const char* KindName() const override { return "THorzLine"; }
  static constexpr int DefaultSize = 2;
  static constexpr int MaxSize = 20;
  // Characters of ALIGN that are read.
  static constexpr size_t AlignChars = 10;

  // Reads the HR attributes; WIDTH, SIZE and COLOR also go into props, the element's style
  // properties, for the rule block made from them.
  THorzLine(TSectionList* owner, TProperties& props, TAttributeList* attributes);
  THorzLine(TSectionList* owner, const THorzLine& source);

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  // A rule in a copied selection is an empty line.
  void CopySelection() override;
  // As wide as the room at its top allows (never under a right float), RuleSize high; it takes
  // no document position.
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
  // The rule's rows.
  void PaintExtent(int& top, int& bottom) const override;

  int RuleSize = DefaultSize;  // thickness in pixels, 1 to MaxSize
  TColor RuleColor = clNone;   // the colour of a solid bar; none for the engraved look
  uint8_t RuleAlign = 2;       // 1 left, 2 centre, 3 right
  bool NoShade = false;
  int RuleWidth = 0;  // from the latest layout
  int RuleX = 0;      // left end, relative to the cell's left edge, from the latest layout
};

// The section of a PAGE element: nothing on screen; when printing, the page ends where it stands.
class TPage : public TSectionBase {
 public:
  const char* KindName() const override { return "TPage"; }
  using TSectionBase::TSectionBase;
  // A break this close below the top of the page being printed does not end that page again.
  static constexpr int TopSlack = 5;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  int PaintSection(TCanvas& canvas, const TRect& clip, IndentManager& imgr, int x, int cbx, int cby) override;
};
