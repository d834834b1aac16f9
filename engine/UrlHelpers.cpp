// Address arithmetic for style sheets whose base names a scheme ('scheme://host/...'): plain text
// operations that touch no file or network.
#include "engine/UrlHelpers.h"

#include "engine/HtmlUtils.h"
#include "platform/SysUtils.h"

std::string UrlDirectory(const std::string& url) {
  std::string s = TrimBlanks(url);
  if (size_t q = s.find('?'); q != std::string::npos) s.erase(q);
  // The last "/" after both slashes of the first "//", or from the second character.
  size_t from = 1;
  if (size_t p = s.find("//"); p != std::string::npos) from = p + 2;
  size_t slash = std::string::npos;
  if (from < s.size()) {
    slash = s.rfind('/');
    if (slash != std::string::npos && slash < from) slash = std::string::npos;
  }
  if (slash == std::string::npos) return s + "/";
  return s.substr(0, slash + 1);
}

namespace {

// 'scheme://host/' of an address with a scheme, else the address up to its first "/"; an address
// without such a "/" is taken whole with a "/" appended.
std::string UrlRoot(const std::string& base) {
  size_t from = 0;
  if (size_t p = base.find("://"); p != std::string::npos) from = p + 3;
  size_t slash = base.find('/', from);
  if (slash == std::string::npos) return base + "/";
  return base.substr(0, slash + 1);
}

}  // namespace

std::string ResolveRelativeUrl(const std::string& base, const std::string& relative) {
  const std::string root = UrlRoot(base);
  std::string dir = base;
  if (dir.empty() || dir.back() != '/') dir += '/';
  const std::string rel = TrimBlanks(relative);
  std::string result = !rel.empty() && rel[0] == '/' ? root + rel.substr(1) : dir + rel;

  // "segment/../" goes, but ".." never climbs above the root.
  for (size_t q = result.find("/../"); q != std::string::npos; q = result.find("/../")) {
    if (q >= root.size()) {
      size_t segment = result.rfind('/', q - 1);  // the root's own "/" at the latest
      segment = segment == std::string::npos ? 0 : segment + 1;
      result.erase(segment, q + 4 - segment);
    } else {
      result.erase(q + 1, 3);
    }
  }
  for (size_t q = result.find("/./"); q != std::string::npos; q = result.find("/./")) result.erase(q + 1, 2);
  return result;
}

bool HasProtocol(const std::string& url) {
  return url.find("://") != std::string::npos || LowerCase(url).find("mailto:") != std::string::npos;
}
