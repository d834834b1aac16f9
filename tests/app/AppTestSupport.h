// What the application tests share: the widget application made before any font, and a scratch
// folder of files written by the test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Controls.h"

namespace apptest {

class WidgetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { EnsureWidgetApplication(); }
};
inline const auto* const Environment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// A fresh folder for the test's files, removed with its contents afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/vandrel-app-XXXXXX";
    const char* made = mkdtemp(pattern);
    FPath = std::string(made ? made : "/tmp") + "/";
  }
  ~ScratchFolder() { std::system(("rm -rf '" + FPath + "'").c_str()); }
  const std::string& Path() const { return FPath; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string full = FPath + name;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }

 private:
  std::string FPath;
};

}  // namespace apptest
