// The data classes the engine is written against: the object root, the exception family, the typed
// pointer list TList and the byte-string list TStringList with name=value lines. Plain C++, no Qt.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/SmallArray.h"

// Root of the classes that string lists can carry as objects.
class TObject {
 public:
  virtual ~TObject() = default;
};

// Failures carry their message as a byte string in the document's character set.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}
  const std::string& Message() const { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

// The silent abort: handlers that show errors do not show this one.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};
class EOutOfMemory : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EInOutError : public Exception { using Exception::Exception; };
class EFOpenError : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidOperation : public Exception { using Exception::Exception; };

// An array of pointers with TList's operations, the first N held in the array itself (see
// TSmallArray), more in an array that grows by doubling. It never frees what it points to.
template <class T, uint32_t N>
class TPointerArray {
 public:
  TPointerArray() {}  // user-provided, so that a const array may be default-made
  TPointerArray(const TPointerArray&) = delete;
  TPointerArray& operator=(const TPointerArray&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // The item at the index (EListError when there is none).
  T* Items(int index) const { return FItems[Check(index)]; }
  T* operator[](int index) const { return Items(index); }
  void Put(int index, T* item) { FItems[Check(index)] = item; }
  T* First() const { return FItems.empty() ? nullptr : FItems.front(); }
  T* Last() const { return FItems.empty() ? nullptr : FItems.back(); }

  // Appends the item (which may be nullptr); answers its index.
  int Add(T* item) {
    FItems.push_back(item);
    return Count() - 1;
  }
  // Puts the item at the index, 0 to Count() (EListError otherwise).
  void Insert(int index, T* item) {
    if (index < 0 || index > Count()) throw EListError("List index out of bounds");
    FItems.push_back(item);
    std::copy_backward(FItems.begin() + index, FItems.end() - 1, FItems.end());
    FItems[static_cast<size_t>(index)] = item;
  }
  // Removes the entry without freeing the object.
  void Delete(int index) {
    std::copy(FItems.begin() + Check(index) + 1, FItems.end(), FItems.begin() + index);
    FItems.resize(FItems.size() - 1);
  }
  int IndexOf(const T* item) const {
    auto it = std::find(begin(), end(), item);
    return it == end() ? -1 : static_cast<int>(it - begin());
  }
  // The same as IndexOf, searching from the end: quicker for what was added last.
  int LastIndexOf(const T* item) const {
    for (int i = Count() - 1; i >= 0; --i)
      if (FItems[static_cast<size_t>(i)] == item) return i;
    return -1;
  }
  // Removes the first entry for the object (without freeing it); answers its former index or -1.
  int Remove(const T* item) {
    int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }
  void Exchange(int a, int b) { std::swap(FItems[Check(a)], FItems[Check(b)]); }

  T* const* begin() const { return FItems.begin(); }
  T* const* end() const { return FItems.end(); }

 protected:
  size_t Check(int index) const {
    if (index < 0 || index >= Count()) throw EListError("List index out of bounds");
    return static_cast<size_t>(index);
  }
  TSmallArray<T*, N> FItems;
};

// A list of pointers to objects owned elsewhere. Clear is virtual so that owning lists can free
// their items; Delete never frees. One pointer lives in the list itself, so that the many lists
// that hold a single item (a cell of one section) need no array of their own.
template <class T>
class TList : public TPointerArray<T, 1> {
 public:
  TList() {}
  virtual ~TList() = default;
  // Keeps the room, as the next use fills it again.
  virtual void Clear() { this->FItems.clear(); }
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Lines of byte strings, each with an optional object that the list does not own. Comparisons
// ignore case (cp1252 folding, as AnsiCompareText). Sorted lists keep their order on Add and find
// by binary search.
class TStringList : public TObject {
 public:
  TStringList() = default;
  TStringList(const TStringList& other) = default;
  TStringList& operator=(const TStringList& other) = default;
  ~TStringList() override = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int index) const;
  void PutString(int index, std::string s);
  TObject* Objects(int index) const;
  void PutObject(int index, TObject* object);

  virtual int Add(std::string s) { return AddObject(std::move(s), nullptr); }
  virtual int AddObject(std::string s, TObject* object);
  void Insert(int index, std::string s) { InsertObject(index, std::move(s), nullptr); }
  void InsertObject(int index, std::string s, TObject* object);
  virtual void Delete(int index);
  virtual void Clear();
  void AddStrings(const TStringList& other);

  // First line equal to s, ignoring case (binary search when sorted); -1 when none.
  int IndexOf(const std::string& s) const;
  int IndexOfObject(const TObject* object) const;
  // First line whose text before its first "=" equals name, ignoring case; -1 when none.
  int IndexOfName(const std::string& name) const;
  // The text after the first "=" of the line that IndexOfName finds, untrimmed; empty when none.
  std::string Values(const std::string& name) const;
  // Sets (or, with an empty value, deletes) the line name=value.
  void SetValue(const std::string& name, const std::string& value);
  // The text before the first "=" of line index (empty when it has none).
  std::string Names(int index) const;

  // The lines, each followed by CR LF.
  std::string Text() const;
  // Replaces the lines by those of text, split at CR, LF or CR LF.
  void SetText(const std::string& text);
  // The lines separated by commas, quoted when they hold blanks, commas or quotes.
  std::string CommaText() const;
  // Splits at commas, blanks and control characters; double quotes group (a doubled quote is one).
  void SetCommaText(const std::string& text);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates d) { FDuplicates = d; }
  // Sorted lists only: true with the index of the first equal line, else false with the index
  // where s would be inserted.
  virtual bool Find(const std::string& s, int& index) const;
  void Sort();

  // Reads the file's bytes and splits them into lines; raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& fileName);
  // Writes Text(); raises EFOpenError when the file cannot be written.
  void SaveToFile(const std::string& fileName) const;

 protected:
  struct Item {
    std::string Str;
    TObject* Obj = nullptr;
  };
  std::vector<Item> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;

  int Check(int index) const;
};

using TStrings = TStringList;
