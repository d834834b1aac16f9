// Starting other programs: the desktop's opener for a file or an address, and any program with an
// argument vector. Nothing goes through a shell, so no text of a document is ever read as a command.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Reports a launch that started but then failed (the program ended with a non-zero code). Raised on
// the message loop.
using TLaunchFailure = std::function<void(const std::string& message)>;

// Starts program with the arguments (UTF-8), each handed over as one argument. False, with the
// reason in error, when it cannot be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& args, std::string& error,
                  TLaunchFailure onFailure = {});

// The shell's "open" action: hands target (bytes in the ANSI code page), an absolute file name or
// an address such as "http://..." or "mailto:...", to the desktop's opener (xdg-open) as its one
// argument. Refused, with a message in error, when target is empty, holds a control character or
// begins with "-" (which the opener would read as an option).
bool ShellExecute(const std::string& target, std::string& error, TLaunchFailure onFailure = {});
