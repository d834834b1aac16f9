// FNV-1a, the hash of the small tables keyed by short byte strings (tag names, selector parts,
// drawn words): a few instructions a byte, with no set-up.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint64_t FnvOffsetBasis = 1469598103934665603ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// The bytes hashed on from the state h (the offset basis for a fresh hash).
constexpr uint64_t Fnv1a(std::string_view bytes, uint64_t h = FnvOffsetBasis) {
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * FnvPrime;
  return h;
}
