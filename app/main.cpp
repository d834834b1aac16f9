// The program's entry. The main window is not built yet; for now the program names itself and the
// page it would open, and exits.
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string page = argc > 1 ? argv[1] : "index.html";
  std::printf("Vandrel 4: the main window is not built yet (would open %s)\n", page.c_str());
  return 0;
}
