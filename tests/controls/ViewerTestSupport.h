// What the viewer tests share: the widget application made before any font, the fixture folder, a
// temporary folder for files a test writes, and the text of a viewer's document.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "controls/DocViewer.h"
#include "engine/HtmlBlocks.h"
#include "engine/TextSection.h"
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

// A folder of its own for files a test makes, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    // Test programs run side by side: the process id keeps their folders apart.
    static int made = 0;
    Path = std::filesystem::temp_directory_path() /
           ("vandrel-viewer-" + std::to_string(getpid()) + "-" + std::to_string(++made));
    std::filesystem::create_directories(Path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Writes the file (making its folders) and answers its full name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = Path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }
  std::filesystem::path Path;
};

// Every text of the document's text sections, in document order.
inline void CollectText(const TCellBasic& cell, std::string& out) {
  for (TSectionBase* section : cell) {
    if (auto* text = dynamic_cast<TSection*>(section)) out += text->Text + "\n";
    if (auto* block = dynamic_cast<TBlock*>(section)) CollectText(*block->ContentCell, out);
  }
}

inline std::string DocumentText(const TDocViewer& viewer) {
  std::string out;
  CollectText(*viewer.SectionList(), out);
  return out;
}

}  // namespace viewertest
