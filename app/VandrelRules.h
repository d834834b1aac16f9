// The main window's decisions that need no window: the program's data folder, which links leave the
// viewers for the desktop's opener and where a launched file lies, the answer of the "Date" include
// command, and saving submitted forms.
#pragma once

#include <functional>
#include <string>

#include "platform/Classes.h"
#include "platform/SysUtils.h"

// The data folder ("{app}", with its trailing "/") of a program file: <prefix>/share/vandrel/ when
// the program lies in <prefix>/bin and that folder exists, else the program's own folder.
std::string FindAppDir(const std::string& programFile);

// The extension of a name: its text from the last "." on, dot included, when no "\", "/" or ":"
// follows that "."; otherwise empty.
std::string ExtensionOf(const std::string& name);
// True when the extension of name, lower-cased, is in the list of launched types (ignoring case).
bool IsLaunchedType(const std::string& name, const TStringList& runExtensions);

// An address for the desktop's opener: the text, without surrounding blanks, begins with "http://",
// "https://" or "mailto:", ignoring case.
bool IsShellAddress(const std::string& url);

// What a click on a link does with it.
enum class TLinkLeave {
  Stay,     // the viewer follows the link itself
  Address,  // a web or mail address, handed to the opener
  Launch,   // a file of a launched type, handed to the opener
};
// A link clicked in the frame viewer: a launched type first, then a web or mail address.
TLinkLeave FrameViewerLinkLeaves(const std::string& url, const TStringList& runExtensions);
// A link clicked in the sidebar: only web and mail addresses leave it.
TLinkLeave SidebarLinkLeaves(const std::string& url);

// The file a link names: a relative name lies in folder (with its trailing "/"); "\" counts as "/".
std::string ResolveInFolder(const std::string& name, const std::string& folder);

// The text that answers the include command: for "Date" (ignoring case) the moment formatted by the
// pattern, with "<" and "&" written as character references so that the answer reads as text;
// empty for every other command.
std::string IncludeAnswer(const std::string& command, const std::string& pattern, const TDateTimeFields& moment);

// Saves the fields of a submitted form, one name=value line each, as fileName. When the file exists
// askOverwrite is asked first and a no saves nothing. False, with the reason in error, when nothing
// was saved.
bool SaveFormResults(const TStringList& results, const std::string& fileName,
                     const std::function<bool(const std::string& fileName)>& askOverwrite, std::string& error);
