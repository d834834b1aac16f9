// TStringList: ordered byte-string lines with objects, sorting, name=value look-ups and the text and
// comma forms that settings, style sheets and image caches use.
#include "platform/Classes.h"

#include <fstream>
#include <iterator>

#include "platform/SysUtils.h"

// Each item holds a line and its object pointer together, so inserting, deleting and sorting move
// both at once. Adding goes through AddObject, which takes its place from Find when the list is
// sorted and the end of the list otherwise; IndexOf relies on the same binary search, so both need
// the order that Sort makes. The text and comma readers clear the list and add the pieces one by
// one, so a sorted list also orders and filters what it loads. Access by index passes through this
// check, which hands a good index back and throws on a bad one.
int TStringList::Check(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return index;
}

const std::string& TStringList::Strings(int index) const { return FItems[static_cast<size_t>(Check(index))].Str; }

// Replaces the line where it stands and keeps its object. Nothing is sorted again, so in a sorted
// list the new text must fit between its neighbours, or Find will miss lines.
void TStringList::PutString(int index, std::string s) { FItems[static_cast<size_t>(Check(index))].Str = std::move(s); }

TObject* TStringList::Objects(int index) const { return FItems[static_cast<size_t>(Check(index))].Obj; }

void TStringList::PutObject(int index, TObject* object) { FItems[static_cast<size_t>(Check(index))].Obj = object; }

int TStringList::AddObject(std::string s, TObject* object) {
  int index = Count();
  if (FSorted) {
    // Find sets index even when it answers false, so the insert below lands in order. With
    // dupAccept an equal line does not stop the add, and the new line goes before its equals.
    if (Find(s, index)) {
      // The line already there keeps its own object; the one passed in is dropped.
      if (FDuplicates == TDuplicates::dupIgnore) return index;
      if (FDuplicates == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
    }
  }
  FItems.insert(FItems.begin() + index, Item{std::move(s), object});
  return index;
}

void TStringList::InsertObject(int index, std::string s, TObject* object) {
  if (index < 0 || index > Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  FItems.insert(FItems.begin() + index, Item{std::move(s), object});
}

void TStringList::Delete(int index) { FItems.erase(FItems.begin() + Check(index)); }

void TStringList::Clear() { FItems.clear(); }

void TStringList::AddStrings(const TStringList& other) {
  for (const auto& item : other.FItems) AddObject(item.Str, item.Obj);
}

int TStringList::IndexOf(const std::string& s) const {
  if (FSorted) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (AnsiCompareText(FItems[i].Str, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Obj == object) return i;
  return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = FItems[i].Str;
    size_t eq = s.find('=');
    // Lines without "=" never match, and a line such as "=x" is found by an empty name.
    if (eq != std::string::npos && AnsiCompareText(std::string_view(s).substr(0, eq), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  if (i < 0) return {};
  const std::string& s = FItems[i].Str;
  // The "=" is there, since IndexOfName accepts no line without one. For "a=b=c" the value is
  // "b=c".
  return s.substr(s.find('=') + 1);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  // Values answers an empty string for a missing name too, so deleting the line reads back the
  // same as storing an empty value.
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0)
    Add(name + "=" + value);
  else
    FItems[i].Str = name + "=" + value;
}

std::string TStringList::Names(int index) const {
  const std::string& s = Strings(index);
  size_t eq = s.find('=');
  return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

std::string TStringList::Text() const {
  std::string r;
  for (const auto& item : FItems) {
    r += item.Str;
    r += "\r\n";
  }
  return r;
}

void TStringList::SetText(const std::string& text) {
  Clear();
  size_t start = 0, i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(text.substr(start, i - start));
      // CR LF counts as one break: "a\r\n\nb" gives "a", an empty line and "b".
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Text after the last break is a line of its own, but a final break adds no empty one, so the
  // output of Text() does not gain a line when read back.
  if (start < n) Add(text.substr(start));
}

std::string TStringList::CommaText() const {
  std::string r;
  for (int i = 0; i < Count(); ++i) {
    if (i) r += ',';
    const std::string& s = FItems[i].Str;
    // An empty line is quoted, so that a list of one empty line reads back as that line.
    bool quote = s.empty();
    for (unsigned char c : s)
      if (c <= ' ' || c == ',' || c == '"') quote = true;
    if (!quote) {
      r += s;
      continue;
    }
    r += '"';
    for (char c : s) {
      // Quotes inside a quoted line are doubled: a"b is written as "a""b".
      if (c == '"') r += '"';
      r += c;
    }
    r += '"';
  }
  return r;
}

void TStringList::SetCommaText(const std::string& text) {
  Clear();
  size_t i = 0, n = text.size();
  auto isSep = [](unsigned char c) { return c <= ' ' || c == ','; };
  while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  while (i < n) {
    std::string item;
    if (text[i] == '"') {
      ++i;
      // A quoted item without a closing quote runs to the end of the text.
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && !isSep(static_cast<unsigned char>(text[i]))) item += text[i++];
    }
    Add(item);
    while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
      // A comma at the very end stands for one more, empty item: "a," gives "a" and "".
      if (i >= n) Add("");
    }
  }
}

void TStringList::SetSorted(bool sorted) {
  if (sorted && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = sorted;
}

bool TStringList::Find(const std::string& s, int& index) const {
  // Binary search for the first line not before s; equal lines are found at their first place.
  int lo = 0, hi = Count();
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (AnsiCompareText(FItems[mid].Str, s) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // For a, c, c, e and s = c, the range shrinks from 0..4 to 0..2, 0..1 and 1..1, giving 1. When
  // all lines sort before s, index is Count(), which AddObject can insert at.
  index = lo;
  return lo < Count() && AnsiCompareText(FItems[lo].Str, s) == 0;
}

void TStringList::Sort() {
  // The sort is stable, so lines that differ only in case keep their former order.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [](const Item& a, const Item& b) { return AnsiCompareText(a.Str, b.Str) < 0; });
}

void TStringList::LoadFromFile(const std::string& fileName) {
  std::string bytes;
  if (!ReadFileBytes(fileName, bytes)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  SetText(bytes);
}

void TStringList::SaveToFile(const std::string& fileName) const {
  // Binary mode writes the CR LF pairs as they are; a text stream on Windows would add another CR
  // before each LF.
  std::ofstream out(ResolveFileName(fileName), std::ios::binary | std::ios::trunc);
  if (!out) throw EFOpenError("Cannot create file \"" + fileName + "\"");
  std::string text = Text();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw EFOpenError("Cannot write file \"" + fileName + "\"");
}
