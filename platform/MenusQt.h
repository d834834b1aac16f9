// The Qt action behind a menu item. Included only by the platform layer's own sources.
#pragma once

#include <QAction>
#include <QPointer>

#include "platform/Menus.h"

struct TMenuItem::Impl {
  QPointer<QAction> Action;  // owned by the menu widget that shows the item
};
