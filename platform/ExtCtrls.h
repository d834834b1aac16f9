// The controls of the program's own dialogs: labels, speed buttons that stay down in groups, paint
// boxes, scroll boxes that move a panel of content under their bars, and spin edits.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A line of text on the parent's colour.
class TLabel : public TWinControl {
 public:
  explicit TLabel(TWinControl* parent);
  const std::string& Caption() const { return FCaption; }
  // Repaints at once when it changes.
  void SetCaption(const std::string& caption);
  TAlignment Alignment = taLeftJustify;
  TFont Font;

 protected:
  void PaintClip(TCanvas& canvas, const TRect& clip) override;

 private:
  std::string FCaption;
};

// A flat button that can stay down. Buttons of one parent with the same GroupIndex (above 0) are
// a group: pressing one puts it down and the others up; with AllowAllUp, pressing the button that
// is down puts it up. GroupIndex 0 is a plain button.
class TSpeedButton : public TStdControl {
 public:
  explicit TSpeedButton(TWinControl* parent);
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Down() const { return FDown; }
  // Putting a button of a group down puts the others up.
  void SetDown(bool down);
  // Presses the button as a click does: the group rules, then OnClick.
  void Click();
  TNotifyEvent OnClick;

 private:
  void ShowState();
  bool FDown = false;
};

// A surface painted by its OnPaint handler, through an offscreen canvas, for every clip rectangle.
class TPaintBox : public TWinControl {
 public:
  explicit TPaintBox(TWinControl* parent);
  std::function<void(TPaintBox* sender, TCanvas& canvas, const TRect& clip)> OnPaint;

 protected:
  void PaintClip(TCanvas& canvas, const TRect& clip) override;
};

// A frame with a horizontal and a vertical scroll bar over a viewport: the content (a child of the
// viewport) moves under the viewport as the bars move. Bars are shown or hidden together.
class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TWinControl* parent);
  ~TScrollBox() override;
  // The control that content is made in.
  TWinControl& Viewport() { return *FViewport; }
  // The content that scrolls (a child of the viewport); its size sets the ranges.
  void SetContent(TWinControl* content);
  void SetBarsVisible(bool visible);
  bool BarsVisible() const { return FBarsVisible; }
  // The size of the viewport: the box less the bars that show.
  int ViewWidth() const;
  int ViewHeight() const;
  int HorzPosition() const;
  int VertPosition() const;
  // Kept within the content's range.
  void SetHorzPosition(int position);
  void SetVertPosition(int position);
  // The content changed its size: the ranges and positions follow.
  void UpdateRanges();

 protected:
  void Resize() override;

 private:
  void Arrange();
  std::unique_ptr<TWinControl> FViewport;
  std::unique_ptr<TScrollBar> FHorz, FVert;
  TWinControl* FContent = nullptr;
  bool FBarsVisible = false;
};

// A number edit with up and down arrows, kept between MinValue and MaxValue.
class TSpinEdit : public TStdControl {
 public:
  explicit TSpinEdit(TWinControl* parent);
  int Value() const;
  void SetValue(int value);
  int MinValue() const;
  int MaxValue() const;
  void SetMinValue(int value);
  void SetMaxValue(int value);
  // Selects the whole text (the dialog does it when the edit gets the focus).
  void SelectAll();
};
