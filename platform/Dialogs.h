// The standard message boxes the engine shows: the error box with its message and an OK button.
// A process-wide hook can take the messages instead (headless runs and tests never block on a box).
#pragma once

#include <functional>
#include <string>

// Shows the message (bytes in the ANSI code page) in a modal error box with an OK button, or hands
// it to the hook when one is set. Without a screen to show it on, the message goes to stderr.
void ShowErrorMessage(const std::string& message);

using TErrorMessageHook = std::function<void(const std::string& message)>;
// Sets the hook (an empty one restores the box) and answers the previous hook. A hook that stands
// for a modal box (modal true: it may process messages, as a box does) counts as one for
// ErrorMessageBlocks.
TErrorMessageHook SetErrorMessageHook(TErrorMessageHook hook, bool modal = false);

// True when showing an error runs a modal box, which processes messages until it is closed: on a
// real screen without a hook, or with a modal hook.
bool ErrorMessageBlocks();

// Called from inside a catch block of an event, timer or posted-message handler: the exception that
// would have reached the message loop is shown in the error box, as the message loop shows it, and
// the program goes on. Never throws.
void ShowHandlerException() noexcept;

// A failure of the program's own (not one of the document's: those end their work quietly) is
// reported here. Without a hook the report goes to stderr; the test and fuzz builds then end the
// process, so that such faults cannot hide from tests and fuzzers.
using TInternalErrorHook = std::function<void(const std::string& message)>;
void ReportInternalError(const std::string& message) noexcept;
// Sets the hook (an empty one restores the default) and answers the previous hook.
TInternalErrorHook SetInternalErrorHook(TInternalErrorHook hook);
