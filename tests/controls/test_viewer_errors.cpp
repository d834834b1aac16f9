// Layout errors in the viewer: a modal error box processes messages, so during a layout the message
// waits for a posted message and is shown after the layout; a viewer freed while its box is up is
// left alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "controls/DocViewer.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"

namespace {

using viewertest::TempFolder;

std::string WideTable() {
  std::string html = "<p>before</p><table><tr>";
  for (int i = 0; i < 201; ++i) html += "<td>x</td>";
  return html + "</tr></table><p>after</p>";
}

struct HookScope {
  HookScope(TErrorMessageHook hook, bool modal) { previous = SetErrorMessageHook(std::move(hook), modal); }
  ~HookScope() { SetErrorMessageHook(previous); }
  TErrorMessageHook previous;
};

TEST(ViewerErrors, AModalBoxWaitsUntilTheLayoutHasEnded) {
  TempFolder folder;
  const std::string page = folder.Write("wide.htm", WideTable());
  auto viewer = std::make_unique<TDocViewer>();
  viewer->SetBounds(0, 0, 400, 300);
  viewer->Show();
  std::vector<std::string> shown;
  bool layingOutWhenShown = true;
  HookScope hook(
      [&](const std::string& message) {
        shown.push_back(message);
        layingOutWhenShown = viewer && viewer->Processing();
        ProcessMessages();  // as a modal box does
      },
      true);
  viewer->OpenFile(page);
  EXPECT_TRUE(shown.empty());
  ProcessMessages();
  EXPECT_EQ(shown, std::vector<std::string>{"Table has too many Columns"});
  EXPECT_FALSE(layingOutWhenShown);
  EXPECT_NE(viewertest::DocumentText(*viewer).find("after"), std::string::npos);
}

TEST(ViewerErrors, AViewerFreedWhileItsBoxIsUpIsLeftAlone) {
  TempFolder folder;
  const std::string page = folder.Write("wide.htm", WideTable() + WideTable());
  auto viewer = std::make_unique<TDocViewer>();
  viewer->SetBounds(0, 0, 400, 300);
  viewer->Show();
  int boxes = 0;
  HookScope hook(
      [&](const std::string&) {
        ++boxes;
        viewer.reset();  // a handler run by the box frees the viewer
        ProcessMessages();
      },
      true);
  viewer->OpenFile(page);
  ProcessMessages();
  EXPECT_EQ(boxes, 1);  // the second message belonged to the freed viewer
  EXPECT_EQ(viewer, nullptr);
}

TEST(ViewerErrors, WithoutAModalBoxTheMessageIsShownAtOnce) {
  TempFolder folder;
  const std::string page = folder.Write("wide.htm", WideTable());
  TDocViewer viewer;
  viewer.SetBounds(0, 0, 400, 300);
  std::vector<std::string> shown;
  HookScope hook([&](const std::string& message) { shown.push_back(message); }, false);
  viewer.OpenFile(page);
  EXPECT_EQ(shown, std::vector<std::string>{"Table has too many Columns"});
}

}  // namespace
