// The common dialogs of a program window: open and save file dialogs with filters, the find dialog,
// the information box and a yes/no question. File names are ANSI byte strings.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Classes.h"
#include "platform/Controls.h"

// A filter ("Desc|*.a;*.b|Desc2|*.c") as the file dialog lists it, in UTF-8: "Desc (*.a *.b)"
// and "Desc2 (*.c)", joined by ";;". A description that already ends with its patterns in
// parentheses is shown as it stands.
std::string FileDialogFilter(const std::string& filter);

class TOpenDialog : public TObject {
 public:
  // filter: pairs "description|patterns" separated by "|", as "HTML Files (*.htm*)|*.htm*".
  std::string Filter;
  std::string FileName;
  std::string InitialDir;
  std::string Title;
  // Shows the dialog; true with FileName set when the user confirmed.
  virtual bool Execute(TWinControl* owner = nullptr);
};

// The save dialog. It does not ask before an existing file is chosen: the caller asks.
class TSaveDialog : public TOpenDialog {
 public:
  bool Execute(TWinControl* owner = nullptr) override;
};

using TFindOptions = unsigned;
constexpr TFindOptions frDown = 1;
constexpr TFindOptions frMatchCase = 4;
constexpr TFindOptions frHideWholeWord = 32;
constexpr TFindOptions frHideUpDown = 64;

// A modeless find dialog: OnFind is raised with FindText and Options each time the user asks.
class TFindDialog : public TObject {
 public:
  TFindDialog();
  ~TFindDialog() override;
  std::string FindText;
  TFindOptions Options = frDown;
  void Execute(TWinControl* owner = nullptr);
  TNotifyEvent OnFind;

  struct Impl;

 private:
  std::unique_ptr<Impl> FImpl;
};

// An information box with the message and an OK button (or, without a screen, the message on stderr).
void ShowMessage(const std::string& message);
// Asks a yes/no question; true for yes. Without a screen the answer is no.
bool AskYesNo(const std::string& message);
