// The CSS reader: style sheets (STYLE element text, linked sheets) into the rules of a document's
// style sheet, and STYLE attributes into the values one element declares; forgiving, it never reports.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/StyleBase.h"

// Delivers the next raw character of a sheet's text; EofChar (chr(26)) at the end, and again on
// every later call.
using StyleCharReader = std::function<char()>;

// How one declaration is stored: a property name and its value text.
using PropertySetter = std::function<void(const std::string& name, const std::string& value)>;

// Reads rules into sheet until "<" or the end of the text; a sheet may be wrapped in "<!--" and
// "-->". currentChar is the character the caller stands on (it is read first); on return it holds
// the character that ended the sheet, upper-cased. peek, when given, answers the character that
// reader will deliver next without taking it (the sheet then never reads past the "<" that ends
// it); without it the reader is read one character ahead. With a base path, url() values are made
// absolute against it (a folder, or an address with a scheme).
void ParseStyleSheet(TStyleList& sheet, char& currentChar, const StyleCharReader& reader,
                     const std::string& basePath, const StyleCharReader& peek = nullptr);

// The text of a STYLE element, read through the scanner from the ">" of its start tag. Leaves the
// scanner on the "<" (or end of source) that ended it, with CurrentChar and CurrentCharUpper set.
void ParseStyleElement(TStyleList& sheet);

// A linked style sheet given as its loaded text: every line end reads as one blank, a TAB as a
// blank; basePath is the sheet's folder or the directory of its address.
void ParseLinkedStyleSheet(TStyleList& sheet, const std::string& text, const std::string& basePath);

// Reads the declarations of a STYLE attribute into rule, which keeps every value that differs from
// what a new property set holds: reading and merging it give what a full set read from the text
// gives.
void ParseStyleAttribute(const std::string& text, TStyleRule& rule);

// The setters of the two targets: a sheet's rules for every key of the selector list, in order, or
// one element's property set.
void AddSheetProperty(TStyleList& sheet, const std::vector<std::string>& selectors, const std::string& name,
                      const std::string& value);
void AddAttributeProperty(TProperties& props, const std::string& name, const std::string& value);

// A value "url(address)" with the address made absolute against basePath, as "url(address)".
std::string ResolveStyleUrl(const std::string& value, const std::string& basePath);
