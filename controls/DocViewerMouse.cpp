// TDocViewer and the mouse: cursor shapes and hover over links, the hover timer, link clicks,
// drag selection with its scrolling loop past the panel's edges, double-click word selection,
// right clicks, image events, middle-button panning and the wheel.
#include <cstdlib>
#include <memory>

#include "controls/DocViewer.h"
#include "engine/DisplayGlobals.h"
#include "engine/FormControls.h"

namespace {

constexpr int PanThreshold = 20;     // pixels the mouse must leave the panning start by
constexpr int PanFast = 60;          // beyond this, panning takes big steps
constexpr int PanSlowStep = 8;
constexpr int PanFastStep = 32;
constexpr int DragFastMargin = 15;   // beyond this outside the panel, a drag scrolls fast
constexpr int DragFastFactor = 8;    // ... by this many small changes
constexpr uint32_t StepInterval = 100;  // milliseconds between scrolling steps
constexpr int PumpsPerTurn = 4;

// The time of the last scrolling step, one for the whole program.
uint32_t LastStepTime = 0;

bool IsWordChar(char ch) {
  // Without the cast, a signed char would make byte 233 into -23 and the test against 192 would
  // fail.
  const auto c = static_cast<unsigned char>(ch);
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Hit tests

bool TDocViewer::LinkAtPoint(int x, int y, std::unique_ptr<TUrlTarget>& urlTarget, TImageFormControlObj*& formControl) {
  TUrlTarget* link = nullptr;
  formControl = nullptr;
  // Mouse positions are relative to the panel while the section list works in document
  // coordinates, hence the added YOff here and in the other hit tests.
  const bool found = FSectionList->LinkAt(FPaintPanel->Canvas(), x, y + FSectionList->YOff, link, formControl);
  // The caller's pointer takes ownership of the target, replacing what it held, even when nothing
  // was found and link is still null.
  urlTarget.reset(link);
  return found;
}

// On success before and after lie just outside the word. In "big cat" a hit at position 5 collects
// "cat" with before = 3 and after = 7. The caret moves to the hit even when the result is false.
bool TDocViewer::WordAt(int x, int y, int& before, int& after, std::string& word) {
  word.clear();
  int caretX = 0, lineTop = 0, lineHeight = 0;
  bool onText = false;
  const int p = FSectionList->CaretAt(FPaintPanel->Canvas(), x, y + FSectionList->YOff, caretX, lineTop, lineHeight,
                                      onText);
  MoveCaret(p);
  if (!onText) return false;
  after = FCaretPos;
  before = FCaretPos - 1;
  char ch = 0;
  TSectionBase* section = nullptr;
  if (!FSectionList->CharAt(after, ch, section) || !section) return false;
  // A character counts only inside the section of the first one: a word never crosses sections.
  auto wordCharAt = [&](int pos, char& c) {
    TSectionBase* s = nullptr;
    return FSectionList->CharAt(pos, c, s) && s == section && IsWordChar(c);
  };
  if (!IsWordChar(ch)) return false;
  word = ch;
  ++after;
  while (wordCharAt(after, ch)) {
    word += ch;
    ++after;
  }
  while (before >= 0 && wordCharAt(before, ch)) {
    word.insert(word.begin(), ch);
    --before;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Buttons and moves

void TDocViewer::EndPanning() {
  FPanning = false;
  FPaintPanel->SetCursor(Cursor());
}

void TDocViewer::PanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  TWinControl::MouseDown(button, shift, x, y);
  SetFocus();
  // PanelMouseUp sets this when it follows a link, and PanelDblClick then ignores the double
  // click; a new press makes double clicks count again.
  FLinkFollowed = false;
  // A press during panning only ends it: neither FLeftButtonDown nor FSelecting is set here, so
  // this press starts no selection or link click.
  if (FPanning) {
    EndPanning();
    FAutoScrollPosted = false;
    return;
  }
  if (button == mbMiddle) {
    FPanning = true;
    FPanStartY = y;
    FPaintPanel->SetCursor(UpDownCursor);
  } else if (button == mbLeft) {
    FLeftButtonDown = true;
    FSelecting = true;
    int caretX = 0, lineTop = 0, lineHeight = 0;
    bool onText = false;
    const int p = FSectionList->CaretAt(FPaintPanel->Canvas(), x, y + FSectionList->YOff, caretX, lineTop,
                                        lineHeight, onText);
    // The anchor is the fixed end of the drag, and ExtendSelection does nothing while it is
    // negative.
    FSelectionAnchor = p;
    if (p >= 0) {
      // The panel is repainted only if an old selection has to disappear.
      if (FSectionList->SelB != FSectionList->SelE) FPaintPanel->Invalidate();
      FSectionList->SelB = FSectionList->SelE = p;
      MoveCaret(p);
    }
  }
}

void TDocViewer::PanelMouseMove(TObject* sender, TShiftState shift, int x, int y) {
  TWinControl::MouseMove(shift, x, y);
  if (FPanning) {
    // The flag keeps further moves from posting a second loop while one is pending or running;
    // AutoScrollLoop clears it when it ends.
    if (!FAutoScrollPosted && std::abs(y - FPanStartY) > PanThreshold) {
      FAutoScrollPosted = true;
      PostMessage(this, WM_AutoScroll);
    }
    return;
  }
  TCursor cursor = crArrow;
  std::string url, target;
  std::unique_ptr<TUrlTarget> link;
  TImageFormControlObj* formControl = nullptr;
  if (LinkAtPoint(x, y, link, formControl)) {
    cursor = HandCursor;
    // An image form control shows the hand but leaves url empty, so no link is reported as
    // hovered.
    if (link && !formControl) {
      url = link->Url;
      target = link->Target;
    }
    link.reset();
  }
  TImageObj* image = nullptr;
  int ix = 0, iy = 0;
  if ((OnImageClick || OnImageOver) && FSectionList->ObjectAt(x, y + FSectionList->YOff, image, ix, iy) && image) {
    // The cursor stays: the hand over an image link, else the arrow.
    if (OnImageOver) OnImageOver(this, image, shift, ix, iy);
  } else {
    int caretX = 0, lineTop = 0, lineHeight = 0;
    bool onText = false;
    const int p = FSectionList->CaretAt(FPaintPanel->Canvas(), x, y + FSectionList->YOff, caretX, lineTop,
                                        lineHeight, onText);
    if (p >= 0 && onText && cursor != HandCursor) cursor = Cursor();
  }
  FPaintPanel->SetCursor(cursor);
  // Once the mouse is outside the panel, moves may no longer arrive to undo the hover, so the
  // timer runs while a link or hover image is active.
  FHoverTimer->SetEnabled(cursor == HandCursor || FSectionList->HoverImage != nullptr);
  // The event fires only on a change; moving off a link reports an empty URL.
  if (url != FHoverURL || target != FHoverTarget) {
    FHoverURL = url;
    FHoverTarget = target;
    if (OnHotSpotCovered) OnHotSpotCovered(this, url);
  }
  if (shift & ssLeft) {
    if (!FAutoScrollPosted && (y <= 0 || y >= Height())) {
      FAutoScrollPosted = true;
      PostMessage(this, WM_AutoScroll);
    }
    if (!FNoSelect) ExtendSelection(x, y);
  }
}

void TDocViewer::HoverTimerTick(TObject* sender) {
  TPoint pos;
  // While the pointer is still over the panel, or its position can't be read, the hover stays and
  // the timer keeps running.
  if (!GetCursorPos(pos) || WindowFromPoint(pos) == FPaintPanel.get()) return;
  FSectionList->CancelHover();
  FHoverTimer->SetEnabled(false);
  if (!FHoverURL.empty()) {
    FHoverURL.clear();
    FHoverTarget.clear();
    if (OnHotSpotCovered) OnHotSpotCovered(this, std::string());
  }
}

void TDocViewer::PanelMouseUp(TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
  if (FPanning) {
    // A middle click without moving leaves panning on until the next click or key.
    if (!(button == mbMiddle && y == FPanStartY)) EndPanning();
    return;
  }
  TWinControl::MouseUp(button, shift, x, y);
  if (OnImageClick || OnRightClick) {
    TImageObj* image = nullptr;
    int ix = 0, iy = 0;
    const bool found = FSectionList->ObjectAt(x, y + FSectionList->YOff, image, ix, iy) && image;
    if (OnImageClick && found) OnImageClick(this, image, button, shift, ix, iy);
    if (button == mbRight && OnRightClick) {
      auto parameters = std::make_unique<TRightClickParameters>();
      if (found) {
        parameters->ClickImage = image;
        parameters->ClickImageX = ix;
        parameters->ClickImageY = iy;
      }
      std::unique_ptr<TUrlTarget> link;
      TImageFormControlObj* formControl = nullptr;
      if (LinkAtPoint(x, y, link, formControl) && link) {
        parameters->ClickUrl = link->Url;
        parameters->ClickTarget = link->Target;
      }
      int before = 0, after = 0;
      std::string word;
      if (WordAt(x, y, before, after, word)) parameters->ClickedWord = word;
      // The hover timer rests while the handler runs. Restart's destructor turns it on again when
      // this block is left, including by an exception.
      FHoverTimer->SetEnabled(false);
      struct Restart {
        TTimer* Timer;
        ~Restart() { Timer->SetEnabled(true); }
      } restart{FHoverTimer.get()};
      // The handler only borrows the parameters, which are freed at the end of this block.
      OnRightClick(this, parameters.get());
    }
  }
  if (button != mbLeft) return;
  // Clearing the flag makes the selecting test in AutoScrollLoop false, so a drag scroll stops at
  // the release.
  FAutoScrollPosted = false;
  // Must run before FSelecting is cleared, since ExtendSelection ignores calls outside a
  // selection.
  ExtendSelection(x, y);
  FSelecting = false;
  std::unique_ptr<TUrlTarget> link;
  TImageFormControlObj* formControl = nullptr;
  // The left button must have gone down in this panel as well, so a release after a press
  // elsewhere follows nothing.
  if (FLeftButtonDown && FSectionList->SelE <= FSectionList->SelB && LinkAtPoint(x, y, link, formControl)) {
    FLeftButtonDown = false;
    if (formControl) {
      formControl->ClickSubmitImage();
    } else if (link && FSectionList->SelE <= FSectionList->SelB) {
      // A link is followed at the release, and only when nothing got selected.
      FHoverURL = link->Url;
      FHoverTarget = link->Target;
      link.reset();
      // Set before FollowLink, which reads its address from FHoverURL and may load another
      // document.
      FLinkFollowed = true;
      FollowLink();
    }
  } else {
    FLeftButtonDown = false;
  }
}

void TDocViewer::PanelMouseWheel(TObject* sender, TShiftState shift, int wheelDelta, TPoint mousePos,
                                 bool& handled) {
  // A positive delta scrolls up; a standard notch of 120 moves the view by 60.
  SetVPosition(VPosition() - wheelDelta / 2);
  handled = true;
}

void TDocViewer::PanelDblClick(TShiftState shift, int x, int y) {
  if (FProcessing || FLinkFollowed) return;
  if (!FNoSelect) {
    int before = 0, after = 0;
    std::string word;
    if (WordAt(x, y, before, after, word)) {
      // The selection includes SelB and excludes SelE, so before = 3 and after = 7 select
      // positions 4 to 6. The caret goes to the start of the word.
      FSectionList->SelB = before + 1;
      FSectionList->SelE = after;
      FCaretPos = before + 1;
      FPaintPanel->Invalidate();
    }
  }
  if (OnMouseDouble) OnMouseDouble(this, mbLeft, shift, x, y);
}

// ---------------------------------------------------------------------------------------------
// Selection and the scrolling loop

void TDocViewer::ExtendSelection(int x, int y) {
  if (!FSelecting || FSelectionAnchor < 0) return;
  // A pointer above or below the panel selects up to the edge; text beyond it is reached as
  // AutoScrollLoop scrolls and calls this again.
  y = std::max(0, std::min(y, Height()));
  int caretX = 0, lineTop = 0, lineHeight = 0;
  bool onText = false;
  const int p = FSectionList->CaretAt(FPaintPanel->Canvas(), x, y + FSectionList->YOff, caretX, lineTop,
                                      lineHeight, onText);
  if (p >= 0 && !FNoSelect) {
    // Dragging backwards keeps SelB the smaller: anchor 10 and position 4 give 4 to 10.
    FSectionList->SelB = std::min(FSelectionAnchor, p);
    FSectionList->SelE = std::max(FSelectionAnchor, p);
    FPaintPanel->Invalidate();
  }
  MoveCaret(p);
}

void TDocViewer::WndProc(TMessage& message) {
  if (message.Msg == WM_AutoScroll)
    AutoScrollLoop();
  else if (message.Msg == WM_FormSubmit)
    FireFormSubmit();
  else if (message.Msg == WM_LayoutError)
    ShowPendingErrors();
}

void TDocViewer::AutoScrollLoop() {
  // The loop pumps messages, and a handler may clear this viewer's document or free the viewer:
  // after every pump the loop ends when either happened, touching nothing of a freed viewer.
  const std::shared_ptr<bool> alive = FAlive;
  // ClearView increases the counter, so a different value means that the document was cleared
  // during a pump.
  const unsigned clears = FClearCount;
  // The order matters: if the viewer is gone, the short circuit keeps FClearCount, a member of it,
  // from being read.
  auto tripped = [&] { return !*alive || FClearCount != clears; };

  TPoint mouse{};
  auto readMouse = [&] {
    TPoint screen;
    if (GetCursorPos(screen)) mouse = FPaintPanel->ScreenToClient(screen);
  };
  readMouse();
  // Zero lets the first turn scroll without waiting for StepInterval.
  LastStepTime = 0;
  // FLeftButtonDown and FPanning change through the mouse handlers, which run only while messages
  // are pumped below.
  auto selecting = [&] { return FAutoScrollPosted && FLeftButtonDown && (mouse.Y <= 0 || mouse.Y > Height()); };
  auto panning = [&] { return FPanning && std::abs(mouse.Y - FPanStartY) > PanThreshold; };
  while (selecting() || panning()) {
    const uint32_t now = GetTickCount();
    // Unsigned subtraction gives the right interval even when the tick count wraps past zero.
    if (now - LastStepTime > StepInterval) {
      LastStepTime = now;
      const int c = VPosition();
      const int small = FVScrollBar->SmallChange();
      int n = c;
      if (!FPanning) {
        // At -20 a drag scrolls by eight small changes, at -5 by one; the lower edge works the
        // same way.
        if (mouse.Y < -DragFastMargin)
          n = c - DragFastFactor * small;
        else if (mouse.Y <= 0)
          n = c - small;
        else if (mouse.Y > Height() + DragFastMargin)
          n = c + DragFastFactor * small;
        else
          n = c + small;
      } else {
        // The distance from the panning start sets the speed: 70 below it gives a step of 32 down,
        // 30 above it a step of 8 up.
        const int d = mouse.Y - FPanStartY;
        if (d < -PanFast)
          n = c - PanFastStep;
        else if (d < -PanThreshold)
          n = c - PanSlowStep;
        else if (d > PanFast)
          n = c + PanFastStep;
        else if (d > PanThreshold)
          n = c + PanSlowStep;
        // Chosen before n is limited, so the arrow still shows the direction at either end of the
        // document.
        if (n < c) FPaintPanel->SetCursor(UpOnlyCursor);
        if (n > c) FPaintPanel->SetCursor(DownOnlyCursor);
      }
      n = std::max(0, std::min(n, LastTop()));
      FSectionList->ScrollTo(n);
      FVScrollBar->SetScrollPosition(n);
      // The text has moved under a still pointer, so the selection must be extended to what is
      // there now.
      ExtendSelection(mouse.X, mouse.Y);
      FPaintPanel->Invalidate();
      readMouse();
    }
    // Mouse moves, the button's release and painting go on while the loop runs.
    for (int i = 0; i < PumpsPerTurn; ++i) {
      ProcessMessages();
      // This leaves only the pumping loop; the tests after it decide how the outer loop ends.
      if (tripped()) break;
    }
    // A freed viewer is left at once, without the final resets, which write to its members; a
    // cleared one breaks out and still gets them.
    if (!*alive) return;
    if (tripped()) break;
    ProcessMessagesFor(1);  // waits for the next message rather than spinning
    if (!*alive) return;
    if (tripped()) break;
    readMouse();
  }
  // From here a later mouse move can post a new loop. Panning may still be on with the mouse back
  // near its start, and then the two-way cursor returns.
  FAutoScrollPosted = false;
  if (FPanning) FPaintPanel->SetCursor(UpDownCursor);
}
