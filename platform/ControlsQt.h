// What the platform's own control sources share about native windows: the owner a widget reports
// to, and the calls that hand a widget's focus, key and signal events to its control as the
// control's own window does. Included only by the platform layer's sources.
#pragma once

#include <QKeyEvent>

#include <functional>
#include <utility>

#include "platform/Controls.h"

// A widget made for a control: it reports its events to Owner (cleared when the control goes).
struct TOwnedWidget {
  TWinControl* Owner = nullptr;
  virtual ~TOwnedWidget() = default;
};

// The widget gained or lost the focus: the control's OnEnter or OnExit.
void DeliverFocus(TWinControl* owner, bool in);
// A key went down or up on the widget: the control's key events. True when a handler swallowed
// the key, so that the widget's own handling must not see it.
bool DeliverKey(TWinControl* owner, QKeyEvent* event, bool down);
// Runs a handler of the control for a signal of its widget, as an event of its window: the control
// may be freed by it (its window then goes once the event has returned) and an exception ends the
// event, reported.
void DeliverEvent(TWinControl* owner, const std::function<void()>& handler);

// A Qt widget of a standard kind that reports its focus and keys to its control; key releases
// too when KeyUps is set.
template <class W, bool KeyUps = true>
class TOwned : public W, public TOwnedWidget {
 public:
  template <class... A>
  explicit TOwned(A&&... args) : W(std::forward<A>(args)...) {}

 protected:
  void focusInEvent(QFocusEvent* e) override {
    W::focusInEvent(e);
    DeliverFocus(Owner, true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    W::focusOutEvent(e);
    DeliverFocus(Owner, false);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (DeliverKey(Owner, e, true))
      e->accept();
    else
      W::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (KeyUps && DeliverKey(Owner, e, false))
      e->accept();
    else
      W::keyReleaseEvent(e);
  }
};

// The control's widget as the kind it was made.
template <class W>
W* NativeAs(const TWinControl& control) {
  return static_cast<W*>(control.NativeWidget());
}
