// The preformatted text section: one line of a PRE element or of a plain-text file, kept exactly as
// given (blanks and all), never wrapped, and painted clipped to its cell.
#pragma once

#include <memory>

#include "engine/TextSection.h"

class TPreFormated : public TSection {
 public:
  const char* KindName() const override { return "TPreFormated"; }
  using TSection::TSection;
  TPreFormated(TSectionList* owner, const TPreFormated& source) : TSection(owner, source) {}

  // Below this many pixels a preformatted line claims its whole width as a table column's minimum.
  static constexpr int MaxMinWidth = 2000;
  // The room a preformatted line is laid out in, so that no right edge ever limits it.
  static constexpr int UnlimitedWidth = 32000;
  // How far the source index grows past the text when it is too small.
  static constexpr int IndexSlack = 300;

  std::unique_ptr<TSectionBase> Clone(TSectionList* owner) const override;
  // Appends the token unchanged: no blank folding, no marker clean-up, whatever the line's length.
  void AddToken(const TokenObj& token) override;
  // One unwrapped line; an empty line is as high as its font's size in points, counted as pixels.
  int LayOut(TCanvas& canvas, int x, int y, int cbx, int cby, int width, int availHeight, IndentManager& imgr,
             int& maxWidth, int& curs) override;
  // The maximum is the line's text width, the minimum that capped at MaxMinWidth.
  void WidthRange(TCanvas& canvas, int& minWidth, int& maxWidth) override;
  // An empty line inside the selection is copied as an empty line; others as any text section.
  void CopySelection() override;
  // An empty line is a line of the text: it is kept.
  bool KeepWhenEmpty() const override { return true; }
  bool Preformatted() const override { return true; }
};
