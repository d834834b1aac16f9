// cp1252 case folding, locale-free number reading and the file-system boundary, where document path
// bytes become UTF-8 names and missing names are matched ignoring case, one component at a time.
#include "platform/SysUtils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Charset.h"
#include "platform/Classes.h"
#include "platform/Types.h"

char AnsiUpperChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<char>(c - 16);
  if (c == 0xFF) return static_cast<char>(0x9F);
  return ch;
}

namespace {
// The cp1252 lower-case letter of every byte, so that case-folding compares read a table.
struct LowerTable {
  unsigned char Of[256];
  constexpr LowerTable() : Of() {
    for (int i = 0; i < 256; ++i) {
      int c = i;
      if (c >= 'A' && c <= 'Z')
        c += 32;
      else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        c += 32;
      else if (c == 0x8A || c == 0x8C || c == 0x8E)
        c += 16;
      else if (c == 0x9F)
        c = 0xFF;
      Of[i] = static_cast<unsigned char>(c);
    }
  }
};
constexpr LowerTable Lower;
}  // namespace

char AnsiLowerChar(char ch) { return static_cast<char>(Lower.Of[static_cast<unsigned char>(ch)]); }

std::string AnsiUpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AnsiUpperChar(c);
  return r;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AnsiLowerChar(c);
  return r;
}

int AnsiCompareText(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const unsigned char x = Lower.Of[static_cast<unsigned char>(a[i])];
    const unsigned char y = Lower.Of[static_cast<unsigned char>(b[i])];
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

std::string IntToStr(long long value) { return std::to_string(value); }

bool TryStrToInt(std::string_view s, int& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * base + d;
    // A number beyond the 32-bit range is not an integer value (hexadecimal may fill all 32 bits).
    if (v > (base == 16 ? 0xFFFFFFFFLL : 2147483648LL)) return false;
  }
  if (base == 16) {
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    if (neg) value = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    return true;
  }
  if (!neg && v > 2147483647LL) return false;
  value = static_cast<int>(neg ? -v : v);
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int StrToInt(std::string_view s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
  return v;
}

bool TryStrToFloat(std::string_view s, double& value) {
  if (s.empty()) return false;
  size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  std::string_view body = s.substr(i);
  // One sign at most: the converter below would take a second one ("--5", "+-5").
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) return false;
  // Require a digit before any exponent, and allow only the plain decimal syntax.
  bool digit = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') digit = true;
    if (c == 'e' || c == 'E') break;
  }
  if (!digit) return false;
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow reads as a huge value (callers saturate), underflow as zero.
    bool big = false;
    for (char c : body) {
      if (c == 'e' || c == 'E') break;
      if (c >= '1' && c <= '9') big = true;
    }
    size_t e = body.find_first_of("eE");
    bool negExp = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
    v = (big && !negExp) ? std::numeric_limits<double>::max() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = neg ? -v : v;
  return true;
}

bool TryReadNumber(std::string_view s, double& value) { return TryStrToFloat(Trim(s), value); }

std::string ExtractFilePath(std::string_view path) {
  size_t p = path.rfind('/');
  return p == std::string_view::npos ? std::string() : std::string(path.substr(0, p + 1));
}

std::string ExtractFileName(std::string_view path) {
  size_t p = path.rfind('/');
  return std::string(p == std::string_view::npos ? path : path.substr(p + 1));
}

std::string ExtractFileExt(std::string_view path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  std::string old = ExtractFileExt(path);
  return std::string(path.substr(0, path.size() - old.size())) + std::string(ext);
}

std::string ExpandFileName(std::string_view path) {
  std::string full;
  if (!path.empty() && path[0] == '/') {
    full = std::string(path);
  } else {
    char buf[4096];
    const char* cwd = getcwd(buf, sizeof buf);
    full = std::string(cwd ? cwd : "/") + "/" + std::string(path);
  }
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string part = full.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string r;
  for (const auto& p : parts) r += "/" + p;
  if (r.empty()) r = "/";
  if (full.size() > 1 && full.back() == '/' && r.back() != '/') r += '/';  // "/a/../" is "/"
  return r;
}

namespace {
// A name holding a NUL byte names nothing: the system call would stop at the NUL and find
// another file. isFile tells a regular file (or a link to one): a folder, a pipe or a device
// is no document, and reading one could block or never end.
bool Exists(const std::string& name, bool* isDir = nullptr, bool* isFile = nullptr) {
  if (name.find('\0') != std::string::npos) return false;
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return false;
  if (isDir) *isDir = S_ISDIR(st.st_mode);
  if (isFile) *isFile = S_ISREG(st.st_mode);
  return true;
}

// The entries of one folder by their folded names, with the first entry (in reading order) for
// each: names the character set spells fold as the ANSI code page folds them, the others by ASCII
// letters only.
struct FolderListing {
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Modified{};
  std::chrono::steady_clock::time_point Taken;
  std::unordered_map<std::string, std::pair<size_t, std::string>> Spelt, Ascii;
};

bool SameFolder(const FolderListing& listing, const struct stat& st) {
  return listing.Device == st.st_dev && listing.Inode == st.st_ino &&
         listing.Modified.tv_sec == st.st_mtim.tv_sec && listing.Modified.tv_nsec == st.st_mtim.tv_nsec;
}

bool ReadFolder(const char* dir, int charset, const struct stat& st, FolderListing& listing) {
  DIR* d = opendir(dir);
  if (!d) return false;
  listing = FolderListing{};
  listing.Device = st.st_dev;
  listing.Inode = st.st_ino;
  listing.Modified = st.st_mtim;
  listing.Taken = std::chrono::steady_clock::now();
  size_t order = 0;
  while (dirent* e = readdir(d)) {
    std::string bytes = Utf8ToBytes(e->d_name, charset);
    if (BytesToUtf8(bytes, charset) == e->d_name)
      listing.Spelt.try_emplace(AnsiLowerCase(bytes), order, e->d_name);
    else
      listing.Ascii.try_emplace(LowerCase(e->d_name), order, e->d_name);
    ++order;
  }
  closedir(d);
  return true;
}

// Finds the entry of folder dir whose (UTF-8) name equals want ignoring case: the letters of the
// document's character set fold as the ANSI code page folds them (an upper-case E acute finds a
// lower-case one). Names that the character set cannot spell are matched by ASCII letters only.
// A page can name many missing files in one large folder, so the folder's listing is kept while
// the folder stays unchanged (its modification time), for at most two seconds (a file system
// with coarse times may change a folder within one tick).
bool MatchEntry(const std::string& dir, const std::string& want, int charset, std::string& found) {
  const char* path = dir.empty() ? "." : dir.c_str();
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  static std::mutex lock;
  static std::map<std::pair<std::string, int>, FolderListing> listings;  // a few recent folders
  std::lock_guard<std::mutex> guard(lock);
  const auto key = std::make_pair(dir, charset);
  auto it = listings.find(key);
  if (it == listings.end() || !SameFolder(it->second, st) ||
      std::chrono::steady_clock::now() - it->second.Taken > std::chrono::seconds(2)) {
    if (it == listings.end() && listings.size() >= 8) listings.clear();
    FolderListing fresh;
    if (!ReadFolder(path, charset, st, fresh)) {
      if (it != listings.end()) listings.erase(it);
      return false;
    }
    it = listings.insert_or_assign(key, std::move(fresh)).first;
  }
  const FolderListing& listing = it->second;
  auto spelt = listing.Spelt.find(AnsiLowerCase(Utf8ToBytes(want, charset)));
  auto ascii = listing.Ascii.find(LowerCase(want));
  const std::pair<size_t, std::string>* first = nullptr;
  if (spelt != listing.Spelt.end()) first = &spelt->second;
  if (ascii != listing.Ascii.end() && (!first || ascii->second.first < first->first)) first = &ascii->second;
  if (!first) return false;
  found = first->second;
  return true;
}
}  // namespace

std::string ResolveFileName(std::string_view path, int charset) {
  std::string p(path);
  for (char& c : p)
    if (c == '\\') c = '/';
  std::string name = BytesToUtf8(p, charset);
  if (name.empty() || Exists(name)) return name;
  // Walk the components, matching each missing one ignoring case.
  std::string built = name[0] == '/' ? "/" : "";
  size_t i = name[0] == '/' ? 1 : 0;
  while (i <= name.size()) {
    size_t j = name.find('/', i);
    if (j == std::string::npos) j = name.size();
    std::string part = name.substr(i, j - i);
    if (!part.empty()) {
      std::string candidate = built + part;
      if (!Exists(candidate)) {
        std::string found;
        if (part == "." || part == ".." || !MatchEntry(built, part, charset, found)) return name;
        candidate = built + found;
      }
      built = candidate;
      if (j < name.size()) built += '/';
    }
    i = j + 1;
  }
  return built;
}

bool FileExists(std::string_view path) {
  bool file = false;
  return Exists(ResolveFileName(path), nullptr, &file) && file;
}

bool DirectoryExists(std::string_view path) {
  bool dir = false;
  return Exists(ResolveFileName(path), &dir) && dir;
}

bool ReadFileBytes(std::string_view path, std::string& bytes) {
  std::string name = ResolveFileName(path);
  bool file = false;
  if (!Exists(name, nullptr, &file) || !file) return false;
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// ---------------------------------------------------------------------------------------------
// Dates

TDateTimeFields Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  TDateTimeFields f;
  f.Year = local.tm_year + 1900;
  f.Month = local.tm_mon + 1;
  f.Day = local.tm_mday;
  f.Hour = local.tm_hour;
  f.Minute = local.tm_min;
  f.Second = local.tm_sec;
  return f;
}

namespace {
// value with at least digits digits (leading zeros), or as it is when it is longer.
void AppendNumber(std::string& out, long long value, int digits) {
  std::string s = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(s.size()) < digits) out.append(static_cast<size_t>(digits) - s.size(), '0');
  out += s;
}

// How many times the letter (ignoring case) repeats from position i, counted up to 4 (the longest
// letter group), so that a long run costs no more than a short one.
size_t RunLength(std::string_view p, size_t i) {
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
  size_t n = 0;
  while (n < 4 && i + n < p.size() && std::tolower(static_cast<unsigned char>(p[i + n])) == c) ++n;
  return n;
}
}  // namespace

std::string FormatDateTime(std::string_view pattern, const TDateTimeFields& moment) {
  std::string out;
  bool afterHour = false;  // the last letter was an hour: m and mm then mean minutes
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      size_t end = pattern.find(c, i + 1);
      if (end == std::string_view::npos) end = pattern.size();
      out.append(pattern.substr(i + 1, end - i - 1));
      i = end < pattern.size() ? end + 1 : end;
      continue;
    }
    size_t run = RunLength(pattern, i);
    switch (lower) {
      case 'd':
      case 'm':
      case 'h':
      case 'n':
      case 's': {
        int take = run >= 2 ? 2 : 1;
        int value = 0;
        if (lower == 'd') value = moment.Day;
        if (lower == 'm') value = afterHour ? moment.Minute : moment.Month;
        if (lower == 'h') value = moment.Hour;
        if (lower == 'n') value = moment.Minute;
        if (lower == 's') value = moment.Second;
        AppendNumber(out, value, take);
        afterHour = lower == 'h';
        i += static_cast<size_t>(take);
        continue;
      }
      case 'y':
        if (run >= 4) {
          AppendNumber(out, moment.Year, 4);
          i += 4;
        } else if (run >= 2) {
          AppendNumber(out, ((moment.Year % 100) + 100) % 100, 2);
          i += 2;
        } else {
          out += c;  // a lone y is no letter of the pattern
          ++i;
        }
        afterHour = false;
        continue;
      default:
        out += c;
        ++i;
    }
  }
  return out;
}

std::string ProgramFileName() {
  std::vector<char> buf(4096);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  return std::string(buf.data(), static_cast<size_t>(n));
}
