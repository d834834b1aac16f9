// The opener is started with the name as its one argument; failures reach the window's handler.
#include "app/FileLaunch.h"

bool TFileLaunch::Execute(const std::string& FileName) {
  std::string error;
  auto report = OnFailure;
  if (Opener && Opener(FileName, error, report)) return true;
  if (OnFailure) OnFailure(error.empty() ? "Can't open " + FileName : error);
  return false;
}
