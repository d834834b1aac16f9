// An array of plain values that keeps the first few in itself and more on the heap, for the many
// small arrays of a document (a section's lines, a table's column and row values, pointer lists).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

// Up to N values live in the array itself; beyond that they go in an array of their own, whose
// address and size are kept in the bytes of the values in place, so the array costs N values and
// one word. Where the address and size do not both fit there (one pointer in place), the size takes
// a word of its own. The values must be plain data: they are moved by copying their bytes.
template <class T, uint32_t N>
class TSmallArray {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  TSmallArray() = default;
  TSmallArray(const TSmallArray& source) { *this = source; }
  TSmallArray& operator=(const TSmallArray& source) {
    if (this == &source) return *this;
    FCount = 0;
    Reserve(source.FCount);
    std::copy(source.begin(), source.end(), begin());
    FCount = source.FCount;
    return *this;
  }
  ~TSmallArray() {
    if (FOnHeap) delete[] Heap().Values;
  }

  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  size_t capacity() const { return FOnHeap ? Heap().Capacity : N; }
  T* begin() { return FOnHeap ? Heap().Values : FLocal; }
  const T* begin() const { return FOnHeap ? Heap().Values : FLocal; }
  T* end() { return begin() + FCount; }
  const T* end() const { return begin() + FCount; }
  T& operator[](size_t i) { return begin()[i]; }
  const T& operator[](size_t i) const { return begin()[i]; }
  const T& at(size_t i) const {
    if (i >= size()) throw std::out_of_range("TSmallArray::at");
    return begin()[i];
  }
  T& front() { return *begin(); }
  const T& front() const { return *begin(); }
  T& back() { return begin()[FCount - 1]; }
  const T& back() const { return begin()[FCount - 1]; }

  // Keeps the room, as the next use fills it again.
  void clear() { FCount = 0; }
  // Grows by doubling.
  void push_back(const T& value) {
    const T added = value;  // the value may be one of these
    Reserve(size_t{FCount} + 1);
    begin()[FCount++] = added;
  }
  // count values, each the value.
  void assign(size_t count, const T& value) {
    const T filler = value;
    FCount = 0;
    Reserve(count);
    std::fill_n(begin(), count, filler);
    FCount = static_cast<uint32_t>(count);
  }
  // count values: those held stay, new ones are T().
  void resize(size_t count) {
    Reserve(count);
    if (count > FCount) std::fill(begin() + FCount, begin() + count, T());
    FCount = static_cast<uint32_t>(count);
  }
  // Drops the spare room; up to N values go back in place.
  void shrink_to_fit() {
    if (!FOnHeap) return;
    const HeapValues heap = Heap();
    if (FCount <= N) {
      T kept[N] = {};
      std::copy(heap.Values, heap.Values + FCount, kept);
      delete[] heap.Values;
      FOnHeap = 0;
      std::copy(kept, kept + N, FLocal);
      return;
    }
    if (heap.Capacity == FCount) return;
    auto* values = new T[FCount];
    std::copy(heap.Values, heap.Values + FCount, values);
    delete[] heap.Values;
    SetHeap(values, FCount);
  }

 private:
  // Where the values are once there is room for more than N, kept in the bytes of the values in
  // place (the size too when it fits there).
  struct HeapValues {
    T* Values;
    uint32_t Capacity;
  };
  static constexpr bool CapacityInPlace = sizeof(HeapValues) <= sizeof(T) * N;
  static_assert(sizeof(T*) <= sizeof(T) * N);
  struct NoWord {};
  HeapValues Heap() const {
    HeapValues heap;
    if constexpr (CapacityInPlace) {
      std::memcpy(&heap, FLocal, sizeof heap);
    } else {
      std::memcpy(&heap.Values, FLocal, sizeof heap.Values);
      heap.Capacity = FCapacity;
    }
    return heap;
  }
  void SetHeap(T* values, uint32_t capacity) {
    const HeapValues heap{values, capacity};
    if constexpr (CapacityInPlace) {
      std::memcpy(static_cast<void*>(FLocal), &heap, sizeof heap);
    } else {
      std::memcpy(static_cast<void*>(FLocal), &heap.Values, sizeof heap.Values);
      FCapacity = capacity;
    }
    FOnHeap = 1;
  }
  // Room for count values, keeping those held.
  void Reserve(size_t count) {
    const size_t room = capacity();
    if (count <= room) return;
    const size_t grown = std::max(count, 2 * room);
    auto* values = new T[grown];
    std::copy(begin(), end(), values);
    if (FOnHeap) delete[] Heap().Values;
    SetHeap(values, static_cast<uint32_t>(grown));
  }

  T FLocal[N] = {};  // the values, or a HeapValues
  uint32_t FCount : 31 = 0;
  uint32_t FOnHeap : 1 = 0;
  [[no_unique_address]] std::conditional_t<CapacityInPlace, NoWord, uint32_t> FCapacity{};
};
