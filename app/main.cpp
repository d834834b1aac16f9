// The program's entry: without a display it says so in one line; otherwise it opens the main window
// and runs the message loop until the window closes. With VANDREL_SCREENSHOT=FILE.png set (the
// screenshot script and the window test), the window is grabbed from the screen once its pages
// are shown, written to the file, the places of the sidebar, its tree and the viewer are printed,
// and the program ends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/VandrelU.h"
#include "platform/Forms.h"

namespace {
void PrintRect(const char* name, const TRect& r) {
  std::printf("%s %d %d %d %d\n", name, r.Left, r.Top, r.Right, r.Bottom);
}

void GrabAndQuit(TVandrelF& window, const std::string& file) {
  TBitmap shot;
  if (!window.GrabWindow(shot) || !shot.SaveToPNG(file)) {
    std::fprintf(stderr, "vandrel: the window could not be grabbed\n");
    Application::Terminate(1);
    return;
  }
  PrintRect("window", Rect(0, 0, shot.Width(), shot.Height()));
  PrintRect("sidebar", window.RectInWindow(*window.sidebar));
  if (window.NavTreeCount() > 0) PrintRect("tree", window.RectInWindow(*window.NavTree(0)));
  PrintRect("viewer", window.RectInWindow(*window.viewer));
  std::fflush(stdout);
  Application::Terminate(0);
}
}  // namespace

int main(int argc, char** argv) {
  std::string reason;
  if (!DisplayAvailable(reason)) {
    std::fprintf(stderr, "vandrel: %s\n", reason.c_str());
    return 1;
  }
  InitApplication(argc, argv);
  Application::SetTitle("Vandrel 4");
  std::vector<std::string> args(argv + 1, argv + argc);
  TVandrelF VandrelF(args);
  VandrelF.ShowWindow();
  if (const char* shot = std::getenv("VANDREL_SCREENSHOT"); shot && *shot) {
    std::string file = shot;
    Application::After(1500, [&VandrelF, file](TObject*) { GrabAndQuit(VandrelF, file); });
  }
  return Application::Run(VandrelF);
}
