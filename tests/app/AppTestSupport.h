// What the application tests share with the viewer tests (the widget application made before any
// font, a temporary folder for files a test writes), with the folder's name ending in "/".
#pragma once

#include <string>

#include "controls/ViewerTestSupport.h"

namespace apptest {

class ScratchFolder : public viewertest::TempFolder {
 public:
  std::string Path() const { return viewertest::TempFolder::Path.string() + "/"; }
};

}  // namespace apptest
