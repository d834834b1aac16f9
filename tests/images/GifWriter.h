// Writes GIF files for tests, fuzz seeds and benchmarks: screen and colour tables, graphic control,
// comment and looping extensions, interlaced rows, any sub-block size, and a real LZW encoder
// (with or without a clear code once its table is full). Raw code streams for corrupt pictures.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gifwriter {

struct Frame {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;    // Height rows of Width indexes, top row first
  int LocalBits = 0;              // 0: no local table
  std::vector<uint32_t> LocalColors;  // 0xRRGGBB
  bool Interlaced = false;
  bool Control = false;           // write a graphic control extension
  int Disposal = 0;               // 0..7 as stored
  int Delay = 0;                  // hundredths of a second
  bool Transparent = false;
  uint8_t TransparentIndex = 0;
  int MinCodeSize = 0;            // 0: from the table size (at least 2)
  int SubBlock = 255;             // data sub-block size
  bool ClearWhenFull = true;
  std::string Comment;            // written before the control extension when not empty
  std::string RawData;            // when not empty: the image data (code-size byte and sub-blocks) as given
};

struct Picture {
  int Width = 0, Height = 0;
  int GlobalBits = 0;  // 0: no global table
  std::vector<uint32_t> GlobalColors;
  int LoopCount = -1;  // -1: no looping extension
  std::vector<Frame> Frames;
  bool Trailer = true;
};

inline void PutWord(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutTable(std::string& s, int bits, const std::vector<uint32_t>& colors) {
  for (int i = 0; i < (1 << bits); ++i) {
    const uint32_t c = i < static_cast<int>(colors.size()) ? colors[i] : 0;
    s += static_cast<char>((c >> 16) & 0xFF);
    s += static_cast<char>((c >> 8) & 0xFF);
    s += static_cast<char>(c & 0xFF);
  }
}

// Packs (code, width) pairs least significant bit first.
inline std::string PackCodes(const std::vector<std::pair<int, int>>& codes) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (auto [code, width] : codes) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) out += static_cast<char>(acc & 0xFF);
  return out;
}

// Cuts packed bytes into sub-blocks of the given size, with the terminator.
inline std::string SubBlocks(const std::string& bytes, int size) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += static_cast<size_t>(size)) {
    const size_t n = std::min(bytes.size() - i, static_cast<size_t>(size));
    out += static_cast<char>(n);
    out.append(bytes, i, n);
  }
  out += '\0';
  return out;
}

// LZW codes for the pixels, with the widths a decoder reads them at.
inline std::vector<std::pair<int, int>> EncodeLzw(const std::vector<uint8_t>& pixels, int minSize,
                                                  bool clearWhenFull) {
  const int clear = 1 << minSize, end = clear + 1;
  std::vector<std::pair<int, int>> codes;
  std::unordered_map<uint32_t, int> dict;
  int encNext = clear + 2;
  // The decoder's view: its code width and table growth, one entry behind the encoder.
  int width = minSize + 1, limit = 2 * clear, decNext = clear + 2;
  bool first = true;
  auto emit = [&](int code) {
    codes.emplace_back(code, width);
    if (code == clear) {
      width = minSize + 1;
      limit = 2 * clear;
      decNext = clear + 2;
      first = true;
      return;
    }
    if (first) {
      first = false;
      return;
    }
    if (decNext < 4096) {
      ++decNext;
      if (decNext >= limit && limit < 4096) {
        limit *= 2;
        ++width;
      }
    }
  };
  emit(clear);
  if (!pixels.empty()) {
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
      const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | pixels[i];
      auto it = dict.find(key);
      if (it != dict.end()) {
        prefix = it->second;
        continue;
      }
      emit(prefix);
      if (encNext < 4096) {
        dict[key] = encNext++;
      } else if (clearWhenFull) {
        emit(clear);
        dict.clear();
        encNext = clear + 2;
      }
      prefix = pixels[i];
    }
    emit(prefix);
  }
  emit(end);
  return codes;
}

// The pixels of a frame in the order an interlaced file stores its rows.
inline std::vector<uint8_t> InterlacedOrder(const Frame& f) {
  std::vector<uint8_t> out;
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int r = start[pass]; r < f.Height; r += step[pass])
      out.insert(out.end(), f.Pixels.begin() + r * f.Width, f.Pixels.begin() + (r + 1) * f.Width);
  return out;
}

inline std::string ImageData(const Frame& f, int tableBits) {
  int minSize = f.MinCodeSize ? f.MinCodeSize : std::max(2, tableBits);
  std::string out(1, static_cast<char>(minSize));
  const std::vector<uint8_t> pixels = f.Interlaced ? InterlacedOrder(f) : f.Pixels;
  out += SubBlocks(PackCodes(EncodeLzw(pixels, minSize, f.ClearWhenFull)), f.SubBlock);
  return out;
}

inline std::string Write(const Picture& p) {
  std::string s = "GIF89a";
  PutWord(s, p.Width);
  PutWord(s, p.Height);
  s += static_cast<char>(p.GlobalBits ? (0x80 | 0x70 | (p.GlobalBits - 1)) : 0x70);
  s += '\0';
  s += '\0';
  if (p.GlobalBits) PutTable(s, p.GlobalBits, p.GlobalColors);
  if (p.LoopCount >= 0) {
    s += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    PutWord(s, p.LoopCount);
    s += '\0';
  }
  for (const Frame& f : p.Frames) {
    if (!f.Comment.empty()) {
      s += "\x21\xFE";
      s += SubBlocks(f.Comment, 255);
    }
    if (f.Control) {
      s += "\x21\xF9\x04";
      s += static_cast<char>(((f.Disposal & 7) << 2) | (f.Transparent ? 1 : 0));
      PutWord(s, f.Delay);
      s += static_cast<char>(f.TransparentIndex);
      s += '\0';
    }
    s += '\x2C';
    PutWord(s, f.Left);
    PutWord(s, f.Top);
    PutWord(s, f.Width);
    PutWord(s, f.Height);
    s += static_cast<char>((f.LocalBits ? (0x80 | (f.LocalBits - 1)) : 0) | (f.Interlaced ? 0x40 : 0));
    if (f.LocalBits) PutTable(s, f.LocalBits, f.LocalColors);
    s += f.RawData.empty() ? ImageData(f, f.LocalBits ? f.LocalBits : p.GlobalBits) : f.RawData;
  }
  if (p.Trailer) s += ';';
  return s;
}

}  // namespace gifwriter
