// GIF file structure and LZW decoding: the block scan that finds every image with its extensions,
// and the decoder that turns an image's sub-blocks into colour-index rows (interlacing included).
#include <algorithm>
#include <cstring>

#include "images/GifImages.h"

const char* const CorruptGifMessage = "Corrupt GIF Image";

const char* GifErrorText(TGifError error) {
  switch (error) {
    case TGifError::None: return "ok";
    case TGifError::NotGif: return "not a GIF file";
    case TGifError::NoFrames: return "no image in the file";
    case TGifError::TooLarge: return "picture too large";
    case TGifError::CorruptImage: return CorruptGifMessage;
  }
  return "unknown failure";
}

namespace {

inline int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

// A bounded reader over the file's bytes: every step checks what is left.
struct TCursor {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;

  size_t Left() const { return Size - Pos; }
  bool Has(size_t n) const { return n <= Left(); }
  const uint8_t* Here() const { return Data + Pos; }
  void Skip(size_t n) { Pos += std::min(n, Left()); }

  // Skips data sub-blocks through the zero size byte; false when the data ends first.
  bool SkipSubBlocks() {
    while (Pos < Size) {
      uint8_t n = Data[Pos++];
      if (n == 0) return true;
      if (!Has(n)) {
        Pos = Size;
        return false;
      }
      Pos += n;
    }
    return false;
  }
};

}  // namespace

TGifError ScanGif(const uint8_t* data, size_t size, bool headersOnly, TGifScan& scan) {
  scan = TGifScan{};
  if (size < 6 || std::memcmp(data, "GIF", 3) != 0) return TGifError::NotGif;  // the version is not checked
  TCursor in{data, size, 6};
  if (!in.Has(7)) return TGifError::NoFrames;
  const uint8_t* screen = in.Here();
  scan.ScreenWidth = Word(screen);
  scan.ScreenHeight = Word(screen + 2);
  const uint8_t packed = screen[4];
  in.Skip(7);
  if (packed & 0x80) {
    scan.TableBits = (packed & 7) + 1;
    scan.GlobalTable = true;
    const size_t bytes = (size_t{1} << scan.TableBits) * 3;
    std::memcpy(scan.GlobalColors.data(), in.Here(), std::min(bytes, in.Left()));
    in.Skip(bytes);
  }

  // The pending graphic control extension (packed byte, delay, transparent index) and comment.
  uint8_t control[6] = {};
  std::string comment;
  int64_t summedArea = 0;

  bool more = true;
  while (more && in.Left() > 0) {
    const uint8_t block = *in.Here();
    if (block == 0x21) {
      if (!in.Has(2)) break;
      const uint8_t label = in.Here()[1];
      switch (label) {
        case 0x01:  // plain text: the header sub-block by its size, then the text sub-blocks
          in.Skip(2);
          if (in.Left() == 0) { more = false; break; }
          in.Skip(size_t{*in.Here()} + 1);
          if (!in.SkipSubBlocks()) more = false;
          break;
        case 0xF9:  // graphic control: its 6 bytes, whatever its size byte says
          in.Skip(2);
          if (!in.Has(6)) { more = false; break; }
          std::memcpy(control, in.Here(), 6);
          in.Skip(6);
          break;
        case 0xFE:  // comment: the text of every sub-block
          in.Skip(2);
          comment.clear();
          while (in.Left() > 0) {
            const uint8_t n = *in.Here();
            in.Skip(1);
            if (n == 0) break;
            const size_t take = std::min<size_t>(n, in.Left());
            comment.append(reinterpret_cast<const char*>(in.Here()), take);
            in.Skip(n);
          }
          break;
        case 0xFF:  // application: the looping block gives the loop count; others are skipped
          in.Skip(2);
          if (in.Has(17) && std::memcmp(in.Here() + 1, "NETSCAPE", 8) == 0 &&
              std::memcmp(in.Here() + 9, "2.0", 3) == 0) {
            scan.LoopCount = Word(in.Here() + 14);
            in.Skip(17);
          } else {
            if (in.Left() == 0) { more = false; break; }
            in.Skip(size_t{*in.Here()} + 1);
            if (!in.SkipSubBlocks()) more = false;
          }
          break;
        default:  // an unknown extension ends the picture
          more = false;
          break;
      }
    } else if (block == 0x2C) {
      if (scan.Frames.size() >= GifMaxFrames) break;
      if (!in.Has(10)) break;
      const uint8_t* d = in.Here();
      TGifFrameInfo f;
      f.Left = Word(d + 1);
      f.Top = Word(d + 3);
      f.Width = Word(d + 5);
      f.Height = Word(d + 7);
      const uint8_t fpacked = d[9];
      in.Skip(10);
      if (fpacked & 0x80) {
        f.LocalTable = true;
        f.TableBits = (fpacked & 7) + 1;
        const size_t bytes = (size_t{1} << f.TableBits) * 3;
        if (!in.Has(bytes)) break;
        f.TableOffset = in.Pos;
        in.Skip(bytes);
      }
      f.Interlaced = (fpacked & 0x40) != 0;
      f.StoredDisposal = (control[1] >> 2) & 7;
      f.Disposal = f.StoredDisposal == 0 || f.StoredDisposal == 1 || f.StoredDisposal == 3
                       ? static_cast<uint8_t>(f.StoredDisposal) : 2;
      f.Delay = Word(control + 2) * 10;
      f.Transparent = (control[1] & 1) != 0;
      f.TransparentIndex = control[4];
      if (in.Left() == 0) break;  // no code-size byte: nothing of the image is there
      const int64_t area = int64_t{f.Width} * f.Height;
      if (summedArea + area > GifMaxFrameArea) break;
      summedArea += area;
      f.DataOffset = in.Pos;
      in.Skip(1);
      const bool terminated = in.SkipSubBlocks();
      f.Comment = std::move(comment);
      comment.clear();
      std::memset(control, 0, sizeof control);
      scan.TableBits = std::max(scan.TableBits, f.TableBits);
      scan.AnyTransparent = scan.AnyTransparent || f.Transparent;
      scan.Frames.push_back(std::move(f));
      if (!terminated) break;
      if (headersOnly)
        while (in.Left() > 0 && *in.Here() == 0) in.Skip(1);
    } else {
      break;  // the trailer, or any other byte
    }
  }

  scan.Width = scan.ScreenWidth;
  scan.Height = scan.ScreenHeight;
  for (const TGifFrameInfo& f : scan.Frames) {
    scan.Width = std::max(scan.Width, f.Left + f.Width);
    scan.Height = std::max(scan.Height, f.Top + f.Height);
  }
  if (int64_t{scan.Width} * scan.Height > GifMaxPictureArea) return TGifError::TooLarge;
  return TGifError::None;
}

std::array<uint32_t, 256> GifFrameColors(const uint8_t* data, size_t size, const TGifScan& scan,
                                         const TGifFrameInfo& frame) {
  std::array<uint32_t, 256> colors{};
  const uint8_t* table = scan.GlobalColors.data();
  int entries = 256;
  if (frame.LocalTable) {
    table = data + frame.TableOffset;
    entries = 1 << frame.TableBits;
    if (frame.TableOffset + size_t(entries) * 3 > size) return colors;  // the scan never allows it
  }
  for (int i = 0; i < entries; ++i)
    colors[i] = (uint32_t{table[3 * i]} << 16) | (uint32_t{table[3 * i + 1]} << 8) | table[3 * i + 2];
  return colors;
}

// ---------------------------------------------------------------------------------------------
// LZW decoding

namespace {

// The rows of the image in the order the decoder fills them: top to bottom, or the four passes
// of an interlaced image (rows 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...), a pass whose first
// row lies beyond the image being skipped.
class TRowOrder {
 public:
  TRowOrder(int height, bool interlaced) : FHeight(height), FInterlaced(interlaced) {}

  int Row() const { return FRow; }
  // Moves to the next row; false when the image is full.
  bool Next() {
    if (!FInterlaced) return ++FRow < FHeight;
    static constexpr int Start[4] = {0, 4, 2, 1};
    static constexpr int Step[4] = {8, 8, 4, 2};
    FRow += Step[FPass];
    while (FRow >= FHeight) {
      if (++FPass == 4) return false;
      FRow = Start[FPass];
    }
    return true;
  }

 private:
  int FHeight;
  bool FInterlaced;
  int FPass = 0;
  int FRow = 0;
};

constexpr int TableSize = 4096;
constexpr int ShortString = 8;

struct TLzwTables {
  uint16_t Prefix[TableSize];
  uint8_t Suffix[TableSize];
  // The length of each code's string, so that it can be written straight into the row from its
  // end; 0 where it is not known (a chain through a code that was not defined when it was linked).
  uint16_t Length[TableSize];
  uint32_t Offset[TableSize];  // where in the decoded run a code's string was first decoded
  uint8_t Stack[TableSize + 2];  // a string is built from the end towards the front
};

}  // namespace

namespace {

// Puts the tables back to their state at the start of an image: only the single-pixel codes
// below the clear code are defined.
void ResetTables(TLzwTables& t, int clear) {
  std::memset(t.Prefix, 0, sizeof t.Prefix);
  std::memset(t.Suffix, 0, sizeof t.Suffix);
  std::memset(t.Length, 0, sizeof t.Length);
  for (int i = 0; i < clear; ++i) {
    t.Suffix[i] = static_cast<uint8_t>(i);
    t.Length[i] = 1;
  }
}

}  // namespace

int64_t DecodeGifImage(const uint8_t* data, size_t size, const TGifFrameInfo& frame,
                       uint8_t* pixels, ptrdiff_t stride) {
  if (frame.DataOffset >= size) return 0;
  const int minSize = data[frame.DataOffset];
  if (minSize > GifMaxCodeSize) throw EGifCorrupt();
  if (frame.Width <= 0 || frame.Height <= 0) return 0;

  // The image data without its sub-block size bytes, padded so that codes are read in one load.
  std::vector<uint8_t> bytes;
  {
    size_t pos = frame.DataOffset + 1, total = 0;
    for (size_t p = pos; p < size && data[p] != 0; p += size_t{data[p]} + 1) total += data[p];
    bytes.resize(total + 8);
    size_t out = 0;
    while (pos < size && data[pos] != 0) {
      const size_t n = std::min<size_t>(data[pos], size - pos - 1);
      std::memcpy(bytes.data() + out, data + pos + 1, n);
      out += n;
      pos += size_t{data[pos]} + 1;
    }
    bytes.resize(out + 8);
  }
  const uint8_t* const bits = bytes.data();
  const uint64_t totalBits = uint64_t{bytes.size() - 8} * 8;
  uint64_t bitPos = 0;

  // Pixels are decoded in the order the file stores them into one contiguous run: the rows
  // themselves when they follow each other without a gap, else a scratch run whose rows are put
  // in place afterwards. A string that was decoded once lies in the run, so a later code for it
  // is copied from there instead of following its chain.
  const size_t area = static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height);
  const bool inPlace = !frame.Interlaced && stride == frame.Width;
  std::vector<uint8_t> scratch;
  if (!inPlace) scratch.resize(area);
  uint8_t* const base = inPlace ? pixels : scratch.data();
  uint8_t* const end = base + area;
  uint8_t* dst = base;
  uint8_t* prevStart = base;  // where the string of the previous code begins

  const int clear = 1 << minSize;
  const int endCode = clear + 1;
  auto tables = std::make_unique<TLzwTables>();
  ResetTables(*tables, clear);
  uint16_t* const prefix = tables->Prefix;
  uint8_t* const suffix = tables->Suffix;
  uint16_t* const length = tables->Length;
  uint32_t* const offset = tables->Offset;
  uint8_t* const stackEnd = tables->Stack + sizeof tables->Stack;
  int width = minSize + 1, limit = 2 * clear, next = clear + 2;
  uint32_t codeMask = (1u << width) - 1;

  int prev = 0;
  uint8_t first = 0;
  bool afterClear = true;  // the next code that is not a clear code is a pixel of its own
  while (dst < end) {
    if (bitPos + static_cast<uint64_t>(width) > totalBits) break;  // the data is exhausted
    uint32_t word;
    std::memcpy(&word, bits + (bitPos >> 3), 4);
    int code = static_cast<int>((word >> (bitPos & 7)) & codeMask);
    bitPos += static_cast<uint64_t>(width);

    if (code >= clear && code <= endCode) {
      if (code == endCode) break;
      ResetTables(*tables, clear);
      width = minSize + 1;
      limit = 2 * clear;
      next = clear + 2;
      codeMask = (1u << width) - 1;
      afterClear = true;
      continue;
    }
    if (afterClear) {
      afterClear = false;
      first = static_cast<uint8_t>(code);
      prev = code;
      prevStart = dst;
      *dst++ = first;
      continue;
    }

    const int incoming = code;
    const ptrdiff_t room = end - dst;
    uint8_t* const start = dst;
    if (code < next && length[code] != 0 && length[code] <= room) {
      // A known string: a single pixel, or a copy of where it was decoded before.
      const int len = length[code];
      if (len <= ShortString) {  // following the short chain costs less than a copy
        uint8_t* p = dst + len - 1;
        while (code >= clear) {
          *p-- = suffix[code];
          code = prefix[code];
        }
        first = suffix[code];
        *p = first;
      } else {
        const uint8_t* from = base + offset[code];
        first = *from;
        std::memcpy(dst, from, static_cast<size_t>(len));
      }
      dst += len;
    } else if (code >= next && prev < next && length[prev] != 0 && length[prev] + 1 <= room) {
      // The previous string, which ends here, followed by its own first character.
      const int len = length[prev];
      first = *prevStart;
      std::memcpy(dst, prevStart, static_cast<size_t>(len));
      dst[len] = first;
      dst += len + 1;
    } else {
      // Strings cut off by the end of the image, and chains through codes that were not defined
      // when they were linked: built on the stack, whose depth bounds a corrupt chain.
      uint8_t* sp = stackEnd;
      if (code >= next) {
        *--sp = first;
        code = prev;
      }
      while (code >= clear) {
        if (stackEnd - sp >= TableSize) throw EGifCorrupt();
        *--sp = suffix[code];
        code = prefix[code];
      }
      first = suffix[code];
      *--sp = first;
      const ptrdiff_t n = std::min<ptrdiff_t>(stackEnd - sp, room);
      std::memcpy(dst, sp, static_cast<size_t>(n));
      dst += n;
    }

    if (next < TableSize) {
      // The new string is the previous one followed by this one's first character: it begins
      // where the previous string does.
      suffix[next] = first;
      prefix[next] = static_cast<uint16_t>(prev);
      const bool known = prev < next && length[prev] != 0;
      length[next] = known ? static_cast<uint16_t>(length[prev] + 1) : 0;
      offset[next] = static_cast<uint32_t>(prevStart - base);
      ++next;
      if (next >= limit && limit < TableSize) {
        limit *= 2;
        ++width;
        codeMask = (1u << width) - 1;
      }
    }
    prev = incoming;
    prevStart = start;
  }

  const int64_t written = dst - base;
  if (!inPlace) {
    // Rows in the file's order put in place; the part of the image never reached is left alone.
    TRowOrder rows(frame.Height, frame.Interlaced);
    int64_t left = written;
    const uint8_t* from = base;
    while (left > 0) {
      const int64_t n = std::min<int64_t>(left, frame.Width);
      std::memcpy(pixels + static_cast<ptrdiff_t>(rows.Row()) * stride, from, static_cast<size_t>(n));
      from += n;
      left -= n;
      if (!rows.Next()) break;
    }
  }
  return written;
}

int GifMaskStride(int width) { return ((width + 31) / 32) * 4; }

void BuildGifMask(const TGifFrameInfo& frame, const uint8_t* pixels, ptrdiff_t stride,
                  int64_t written, uint8_t* mask) {
  if (frame.Width <= 0 || frame.Height <= 0 || written <= 0) return;
  const ptrdiff_t maskStride = GifMaskStride(frame.Width);
  const uint8_t index = frame.TransparentIndex;
  TRowOrder rows(frame.Height, frame.Interlaced);
  do {
    const int count = static_cast<int>(std::min<int64_t>(written, frame.Width));
    const uint8_t* p = pixels + rows.Row() * stride;
    uint8_t* m = mask + rows.Row() * maskStride;
    for (int x = 0; x < count; ++x)
      if (p[x] == index) m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    written -= count;
  } while (written > 0 && rows.Next());
}
