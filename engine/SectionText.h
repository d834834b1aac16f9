// A text section's characters in 16 bytes, half a std::string: up to 15 characters are kept in
// place, more in an array of their own. It answers what the section's readers ask of a string.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// Characters always end in a 0, so c_str() is data(). In place, the last byte holds 15 less the
// length, which is itself the ending 0 of 15 characters. On the heap, the first eight bytes hold
// the array's address, the next four the length and the last four the room (less the ending 0)
// with the top bit set, which tells the two apart.
class TSectionText {
  static_assert(std::endian::native == std::endian::little);

 public:
  static constexpr size_t npos = std::string::npos;
  using iterator = char*;
  using const_iterator = const char*;

  TSectionText() { SetLocalSize(0); }
  TSectionText(std::string_view text) : TSectionText() { append(text); }
  TSectionText(const TSectionText& source) : TSectionText() { append(source.view()); }
  TSectionText& operator=(const TSectionText& source) {
    if (this != &source) assign(source.view());
    return *this;
  }
  TSectionText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ~TSectionText() {
    if (OnHeap()) delete[] HeapData();
  }

  size_t size() const { return OnHeap() ? HeapSize() : kLocal - static_cast<uint8_t>(FBytes[kLocal]); }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  size_t capacity() const { return OnHeap() ? HeapCapacity() : kLocal; }
  char* data() { return OnHeap() ? HeapData() : FBytes; }
  const char* data() const { return OnHeap() ? HeapData() : FBytes; }
  const char* c_str() const { return data(); }
  char& operator[](size_t i) { return data()[i]; }
  const char& operator[](size_t i) const { return data()[i]; }
  char* begin() { return data(); }
  char* end() { return data() + size(); }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }
  operator std::string() const { return str(); }
  char& back() { return data()[size() - 1]; }
  const char& back() const { return data()[size() - 1]; }

  std::string substr(size_t pos = 0, size_t count = npos) const { return std::string(view().substr(pos, count)); }
  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view text, size_t pos = 0) const { return view().find(text, pos); }
  friend bool operator==(const TSectionText& a, std::string_view b) { return a.view() == b; }
  friend std::string operator+(const TSectionText& a, std::string_view b) { return a.str().append(b); }
  friend std::string operator+(std::string_view a, const TSectionText& b) { return std::string(a).append(b.view()); }

  void clear() { SetSize(0); }
  void assign(std::string_view text) {
    clear();
    append(text);
  }
  // Grows by doubling, as a std::string does.
  void append(const char* chars, size_t count) {
    const size_t old = size();
    if (old + count > capacity()) {
      // Characters of this text itself are read from where the move puts them.
      const char* base = data();
      const bool own = !std::less<const char*>()(chars, base) && std::less<const char*>()(chars, base + old);
      const size_t offset = own ? static_cast<size_t>(chars - base) : 0;
      Reallocate(std::max(old + count, 2 * capacity()));
      if (own) chars = data() + offset;
    }
    std::memmove(data() + old, chars, count);
    SetSize(old + count);
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  TSectionText& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  void push_back(char c) { append(&c, 1); }
  // Drops the spare room; up to 15 characters go back in place.
  void shrink_to_fit() {
    if (OnHeap() && HeapCapacity() > HeapSize()) Reallocate(HeapSize());
  }

 private:
  static constexpr size_t kLocal = 15;
  static constexpr uint32_t kHeapBit = 0x80000000u;
  bool OnHeap() const { return (static_cast<uint8_t>(FBytes[kLocal]) & 0x80) != 0; }
  char* HeapData() const {
    char* p;
    std::memcpy(&p, FBytes, sizeof p);
    return p;
  }
  uint32_t Word(size_t at) const {
    uint32_t w;
    std::memcpy(&w, FBytes + at, sizeof w);
    return w;
  }
  void SetWord(size_t at, uint32_t w) { std::memcpy(FBytes + at, &w, sizeof w); }
  size_t HeapSize() const { return Word(8); }
  size_t HeapCapacity() const { return Word(12) & ~kHeapBit; }
  void SetLocalSize(size_t n) {
    FBytes[n] = 0;
    FBytes[kLocal] = static_cast<char>(kLocal - n);
  }
  void SetSize(size_t n) {
    if (OnHeap()) {
      SetWord(8, static_cast<uint32_t>(n));
      HeapData()[n] = 0;
    } else {
      SetLocalSize(n);
    }
  }
  // Moves the characters to room for capacity characters (at least those held): in place for up
  // to 15, else an array of exactly that room.
  void Reallocate(size_t room) {
    const size_t n = size();
    room = std::max(room, n);
    if (room >= kHeapBit) throw std::length_error("TSectionText");
    if (room <= kLocal) {
      if (!OnHeap()) return;
      char* heap = HeapData();
      std::memcpy(FBytes, heap, n);
      delete[] heap;
      SetLocalSize(n);
      return;
    }
    char* grown = new char[room + 1];
    std::memcpy(grown, data(), n);
    grown[n] = 0;
    if (OnHeap()) delete[] HeapData();
    std::memcpy(FBytes, &grown, sizeof grown);
    SetWord(8, static_cast<uint32_t>(n));
    SetWord(12, static_cast<uint32_t>(room) | kHeapBit);
  }

  char FBytes[16];
};
