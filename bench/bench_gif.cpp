// GIF decoding speed against giflib as the yardstick: both from the file's bytes in memory to
// every frame's colour-index rows (interlaced rows put in place), on pictures generated here. The
// "giflib/vandrel" counter is giflib's time over ours, measured side by side in the same loop.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "images/GifImages.h"
#include "tests/images/GifWriter.h"

namespace {

using gifwriter::Frame;
using gifwriter::Picture;

// A photograph-like 8-bit picture: smooth gradients with noise, so strings stay short.
std::string Photo(bool interlaced) {
  Picture p;
  p.Width = 640;
  p.Height = 480;
  p.GlobalBits = 8;
  std::mt19937 rng(1);
  Frame f;
  f.Width = p.Width;
  f.Height = p.Height;
  f.Interlaced = interlaced;
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x) {
      const double v = 128 + 60 * std::sin(x / 37.0) + 50 * std::cos(y / 23.0) + static_cast<int>(rng() % 9);
      f.Pixels.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)));
    }
  p.Frames.push_back(std::move(f));
  return gifwriter::Write(p);
}

// A drawing: large flat areas and stripes in 16 colours, so strings are long.
std::string Drawing() {
  Picture p;
  p.Width = 1024;
  p.Height = 768;
  p.GlobalBits = 4;
  Frame f;
  f.Width = p.Width;
  f.Height = p.Height;
  for (int y = 0; y < f.Height; ++y)
    for (int x = 0; x < f.Width; ++x)
      f.Pixels.push_back(static_cast<uint8_t>(((x / 64) ^ (y / 48)) % 16 == 3 ? (x + y) / 8 % 16 : (x / 128 + y / 96) % 16));
  p.Frames.push_back(std::move(f));
  return gifwriter::Write(p);
}

// An animation: 40 frames of 160 x 120 in 64 colours with a transparent index.
std::string Animation() {
  Picture p;
  p.Width = 320;
  p.Height = 240;
  p.GlobalBits = 6;
  p.LoopCount = 0;
  std::mt19937 rng(2);
  for (int n = 0; n < 40; ++n) {
    Frame f;
    f.Width = 160;
    f.Height = 120;
    f.Left = (n * 7) % 160;
    f.Top = (n * 3) % 120;
    f.Control = true;
    f.Transparent = true;
    f.TransparentIndex = 0;
    f.Delay = 5;
    f.Disposal = n % 3 + 1;
    for (int y = 0; y < f.Height; ++y)
      for (int x = 0; x < f.Width; ++x)
        f.Pixels.push_back(static_cast<uint8_t>((x * x + y * n) / 50 % 64 == 0 ? 0 : ((x + n) / 4 + y / 6 + rng() % 2) % 64));
    p.Frames.push_back(std::move(f));
  }
  return gifwriter::Write(p);
}

const std::string& Input(int which) {
  static const std::string inputs[] = {Photo(false), Photo(true), Drawing(), Animation()};
  return inputs[which];
}
const char* const InputNames[] = {"photo", "photo_interlaced", "drawing", "animation"};

// Ours: scan the blocks, then decode every frame into rows of its own buffer.
size_t DecodeOurs(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  TGifScan scan;
  if (ScanGif(data, bytes.size(), false, scan) != TGifError::None) return 0;
  size_t sum = 0;
  for (const TGifFrameInfo& f : scan.Frames) {
    std::vector<uint8_t> pixels(static_cast<size_t>(f.Width) * f.Height);
    DecodeGifImage(data, bytes.size(), f, pixels.data(), f.Width);
    sum += pixels[pixels.size() / 2];
  }
  return sum;
}

struct MemoryInput {
  const std::string* Bytes;
  size_t Pos;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(length), in->Bytes->size() - in->Pos);
  std::memcpy(out, in->Bytes->data() + in->Pos, n);
  in->Pos += n;
  return static_cast<int>(n);
}

// giflib: open over the bytes, read every frame's raster with DGifSlurp.
size_t DecodeGiflib(const std::string& bytes) {
  MemoryInput in{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
  if (!gif) return 0;
  size_t sum = 0;
  if (DGifSlurp(gif) == GIF_OK)
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      sum += image.RasterBits[image.ImageDesc.Width * image.ImageDesc.Height / 2];
    }
  DGifCloseFile(gif, &error);
  return sum;
}

void BM_DecodeGif(benchmark::State& state) {
  const std::string& bytes = Input(static_cast<int>(state.range(0)));
  state.SetLabel(InputNames[state.range(0)]);
  if (DecodeOurs(bytes) != DecodeGiflib(bytes)) {
    state.SkipWithError("the two decoders disagree");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(DecodeOurs(bytes));
    const auto t1 = Clock::now();
    state.PauseTiming();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(DecodeGiflib(bytes));
    theirs += Clock::now() - t2;
    ours += t1 - t0;
    state.ResumeTiming();
  }
  state.counters["giflib/vandrel"] =
      std::chrono::duration<double>(theirs).count() / std::chrono::duration<double>(ours).count();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeGif)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The whole load of a picture: both passes, every frame decoded and the first one composed.
void BM_LoadGifPicture(benchmark::State& state) {
  const std::string& bytes = Input(static_cast<int>(state.range(0)));
  state.SetLabel(InputNames[state.range(0)]);
  for (auto _ : state) {
    bool nonAnimated = false;
    auto gif = LoadGifFromStream(nonAnimated, bytes);
    benchmark::DoNotOptimize(gif.get());
  }
}
BENCHMARK(BM_LoadGifPicture)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
