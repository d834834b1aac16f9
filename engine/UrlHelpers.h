// Text operations on addresses written with forward slashes: the directory of an address, a
// relative address resolved against a base, and whether an address names its own scheme.
#pragma once

#include <string>

// The address up to and including its last "/" after the scheme's "//" (the query cut off first),
// or the whole address followed by "/" when it has none.
std::string UrlDirectory(const std::string& url);
// Relative taken against Base as a directory; a leading "/" starts at the root of Base
// ('scheme://host/'). "segment/../" and "./" are removed; ".." never climbs above the root.
std::string ResolveRelativeUrl(const std::string& base, const std::string& relative);
// True when the address holds "://" or, ignoring case, "mailto:".
bool HasProtocol(const std::string& url);
