// Run-time helpers: cp1252 case folding and comparison, strict number reading that ignores the C
// locale, and the file-system boundary (paths as POSIX byte strings). Plain C++, no Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Case mapping of the ANSI code page (cp1252): a-z, E0-FE except F7, 9A/9C/9E, FF.
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
// Negative, zero or positive as a is before, equal to or after b, ignoring case.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }
// ASCII-only case mapping.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// Removes characters of codes 0 to 32 at both ends.
std::string Trim(std::string_view s);

std::string IntToStr(long long value);
// Integer syntax: optional blanks, a sign, then decimal digits or "$" and hexadecimal digits; nothing
// may follow. A decimal number outside the 32-bit range fails; hexadecimal fills 32 bits.
bool TryStrToInt(std::string_view s, int& value);
int StrToIntDef(std::string_view s, int def);
// Raises EConvertError "'s' is not a valid integer value".
int StrToInt(std::string_view s);
// Floating syntax with "." as the decimal separator, whatever the C locale: optional sign, digits
// with an optional fraction, an optional exponent; nothing may follow. Infinite results fail.
bool TryStrToFloat(std::string_view s, double& value);
// A number written the way documents write it: like TryStrToFloat, but a leading "+" and
// surrounding characters up to code 32 are allowed.
bool TryReadNumber(std::string_view s, double& value);

// Paths. Paths are POSIX byte strings; "/" is the separator.
std::string ExtractFilePath(std::string_view path);  // up to and including the last "/"
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);   // from the last "." of the name, or empty
std::string ChangeFileExt(std::string_view path, std::string_view ext);
// Resolves "." and ".." against the current folder; the result is absolute.
std::string ExpandFileName(std::string_view path);

// The file-system boundary: a "\" reads as "/", the name's bytes are taken in the given Windows
// character set (cp1252 by default) and turned into UTF-8, and when that name does not exist each
// component is matched ignoring case. Answers the name to open, or the UTF-8 form when none exists.
std::string ResolveFileName(std::string_view path, int charset = 0);
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(std::string_view path, std::string& bytes);

// A moment as its calendar and clock fields (local time).
struct TDateTimeFields {
  int Year = 2000;
  int Month = 1;  // 1..12
  int Day = 1;    // 1..31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};
// The current local date and time.
TDateTimeFields Now();
// Formats the moment by a pattern. The letters, ignoring case: d, dd (day), m, mm (month, or the
// minutes when they follow an hour letter), yy, yyyy (year), h, hh (hour), n, nn (minutes), s, ss
// (seconds); text in double or single quotes is copied without its quotes; every other character
// is copied as it is. The result grows with the pattern; nothing is cut.
std::string FormatDateTime(std::string_view pattern, const TDateTimeFields& moment);

// The full name of the running program's own file (from the system, not from the command line);
// empty when it cannot be found.
std::string ProgramFileName();
