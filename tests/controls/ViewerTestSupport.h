// What the viewer tests share: the widget application made before any font, and the fixture folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Controls.h"

namespace viewertest {

// Windows need the widget application, which must exist before any font is made.
class WidgetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureWidgetApplication(); }
};
inline const auto* const Environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

inline std::string DataFile(const std::string& name) {
  const char* root = std::getenv("VANDREL_TEST_DATA");
  return std::string(root ? root : "tests/data") + "/viewer/" + name;
}

}  // namespace viewertest
