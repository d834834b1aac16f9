// Fuzz target of the links file: arbitrary bytes loaded into a navigation tree (level errors
// included), then the link of every node resolved as a click would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/NavTree.h"
#include "platform/Controls.h"
#include "platform/Forms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static TPanel* panel = [] {
    EnsureWidgetApplication();
    return new TPanel(nullptr);
  }();
  TNavTree tree(panel);
  try {
    tree.LoadLinksText(text, "/nonexistent/links/");
  } catch (const ETreeViewError&) {
    // A level jump ends the load; the nodes read so far stay.
  }
  TStringList run;
  run.SetCommaText(".exe,.zip");
  for (int i = 0; i <= tree.Items().Count(); ++i) (void)ResolveNavLink(tree.GetLink(i), "/opt/vandrel/", tree.LinksFolder(), run);
  if (tree.Items().Count() > 0) tree.SetSelected(tree.Items().Item(tree.Items().Count() - 1));
  // What the widgets posted is handled as the message loop would, so nothing piles up.
  Application::ProcessMessages();
  return 0;
}
