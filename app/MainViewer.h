// The viewer that fills the main window, with the commands the window gives it.
#pragma once

#include <functional>
#include <string>

#include "controls/DocViewer.h"

// STAND-IN: TFrameSetViewer (controls/FrameSetViewer.h) takes the place of TMainViewer, a
// single-document viewer with the frame viewer's commands, once frame sets are built; until then
// frame-set pages are not shown as frames and there is no history.
using TFrameSetViewerOptions = unsigned;
// The fv options are single bits, so they are combined with | and cleared with & ~. A further
// option needs a bit that is still free, such as 64.
constexpr TFrameSetViewerOptions fvMetaRefresh = 1;
constexpr TFrameSetViewerOptions fvNoBorder = 2;
constexpr TFrameSetViewerOptions fvOverLinksActive = 4;
constexpr TFrameSetViewerOptions fvNoLinkUnderline = 8;
constexpr TFrameSetViewerOptions fvPrintTableBackground = 16;
constexpr TFrameSetViewerOptions fvShowVScroll = 32;
using THotSpotTargetClickEvent =
    std::function<void(TObject* sender, const std::string& target, const std::string& url, bool& handled)>;
using THotSpotTargetEvent = std::function<void(TObject* sender, const std::string& target, const std::string& url)>;

class TMainViewer : public TDocViewer {
 public:
  // The constructor takes the inherited link events for itself and passes them on as target events
  // with an empty target. Code that assigns OnHotSpotClick or OnHotSpotCovered on this viewer
  // afterwards cuts OnHotSpotTargetClick or OnHotSpotTargetCovered off. With no target handler
  // set, handled keeps the value it came with.
  explicit TMainViewer(TWinControl* owner) : TDocViewer(owner) {
    OnHotSpotClick = [this](TObject*, const std::string& url, bool& handled) {
      if (OnHotSpotTargetClick) OnHotSpotTargetClick(this, "", url, handled);
    };
    OnHotSpotCovered = [this](TObject*, const std::string& url) {
      if (OnHotSpotTargetCovered) OnHotSpotTargetCovered(this, "", url);
    };
  }
  // Opens the current file again by name; with no document file it does nothing.
  void ReloadAll() {
    if (!DocumentFile().empty()) OpenFile(DocumentFile());
  }
  void HistoryBack() {}
  void HistoryForward() {}
  bool BackButtonEnabled() { return false; }
  bool FwdButtonEnabled() { return false; }
  TDocViewer* ActiveViewer() { return this; }
  TFrameSetViewerOptions fvOptions() const { return FfvOptions; }
  // Stores the set for fvOptions() and rebuilds the base viewer's options from zero, so a bit left
  // out of the argument is switched off. The border is passed on as a border style, not as an
  // option. For example 28 (4 + 8 + 16) turns on active links, no underline and table backgrounds,
  // and gives htSingle because bit 2 is clear.
  void SetfvOptions(TFrameSetViewerOptions options) {
    FfvOptions = options;
    TDocViewerOptions o = 0;
    if (options & fvOverLinksActive) o |= htOverLinksActive;
    if (options & fvNoLinkUnderline) o |= htNoLinkUnderline;
    if (options & fvPrintTableBackground) o |= htPrintTableBackground;
    if (options & fvShowVScroll) o |= htShowVScroll;
    SethtOptions(o);
    SetBorderStyle(options & fvNoBorder ? htNone : htSingle);
  }
  void SetOnFormSubmit(TFormSubmitEvent handler) { OnFormSubmit = std::move(handler); }
  void SetMarginWidth(int value) { MarginWidth = value; }
  void SetMarginHeight(int value) { MarginHeight = value; }
  void SetPrintMarginLeft(double value) { PrintMarginLeft = value; }
  void SetPrintMarginRight(double value) { PrintMarginRight = value; }
  void SetPrintMarginTop(double value) { PrintMarginTop = value; }
  void SetPrintMarginBottom(double value) { PrintMarginBottom = value; }

  THotSpotTargetClickEvent OnHotSpotTargetClick;
  THotSpotTargetEvent OnHotSpotTargetCovered;

 private:
  TFrameSetViewerOptions FfvOptions = 0;
};
