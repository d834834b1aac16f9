// Menu items as plain data; the window that shows the menu makes one QAction per item and keeps it
// in the item so that later changes of visibility and state reach the screen.
#include "platform/Menus.h"

#include <QAction>
#include <QPointer>

#include "platform/MenusQt.h"

TMenuItem::TMenuItem(std::string caption, std::string shortCut, TNotifyEvent onClick)
    : OnClick(std::move(onClick)), FCaption(std::move(caption)), FShortCut(std::move(shortCut)),
      FImpl(std::make_unique<Impl>()) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetVisible(bool visible) {
  FVisible = visible;
  if (FImpl->Action) FImpl->Action->setVisible(visible);
}

void TMenuItem::SetEnabled(bool enabled) {
  FEnabled = enabled;
  if (FImpl->Action) FImpl->Action->setEnabled(enabled);
}

TMenuItem* TMenuItem::Add(std::string caption, std::string shortCut, TNotifyEvent onClick) {
  FItems.push_back(std::make_unique<TMenuItem>(std::move(caption), std::move(shortCut), std::move(onClick)));
  return FItems.back().get();
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}
