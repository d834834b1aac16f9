// TFileLaunch, the window's component that hands a file or an address to the desktop's opener.
#pragma once

#include <functional>
#include <string>

#include "platform/Classes.h"
#include "platform/Shell.h"

class TFileLaunch : public TObject {
 public:
  // Asks the opener to open FileName: an absolute file name or a web or mail address. A launch that
  // is refused or fails is reported through OnFailure (and answers false when known at once).
  bool Execute(const std::string& FileName);

  std::function<void(const std::string& message)> OnFailure;
  // Starts the opener; the desktop's (xdg-open) unless replaced.
  std::function<bool(const std::string& target, std::string& error, TLaunchFailure onFailure)> Opener = ShellExecute;
};
