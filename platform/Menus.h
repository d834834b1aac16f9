// Menus of a program window: a main menu of top-level items, each with its items (caption with "&"
// before the access key, a shortcut such as "Ctrl+O" or "F5", a click handler; "-" is a separator).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Controls.h"

class TMenuItem : public TObject {
 public:
  TMenuItem(std::string caption, std::string shortCut = "", TNotifyEvent onClick = {});
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  const std::string& ShortCut() const { return FShortCut; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool visible);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  // Adds an item at the end and answers it.
  TMenuItem* Add(std::string caption, std::string shortCut = "", TNotifyEvent onClick = {});
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Item(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
  // Raises the click as choosing the item would.
  void Click();

  TNotifyEvent OnClick;

  struct Impl;  // platform code only
  Impl& Internal() const { return *FImpl; }

 private:
  std::string FCaption, FShortCut;
  bool FVisible = true, FEnabled = true;
  std::vector<std::unique_ptr<TMenuItem>> FItems;
  std::unique_ptr<Impl> FImpl;
};

class TMainMenu : public TObject {
 public:
  // The top-level items.
  TMenuItem& Items() { return FItems; }

 private:
  TMenuItem FItems{""};
};
