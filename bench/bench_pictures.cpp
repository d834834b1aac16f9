// Picture speed with a plain copy of the same pixels as the yardstick: a tiled background band
// built and drawn, a masked picture drawn stretched, a bitmap file read. The "copy/vandrel"
// counter is the copy's time over ours, measured side by side in the same loop.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/BitmapDrawing.h"
#include "engine/HtmlBlocks.h"
#include "platform/Bitmaps.h"
#include "platform/Graphics.h"

namespace {

using Clock = std::chrono::steady_clock;

// The yardstick: every row of a width by height RGB32 picture copied once.
struct PlainCopy {
  PlainCopy(int width, int height) : From(static_cast<size_t>(width) * height, 0x123456), To(From.size()) {}
  void Run() {
    std::memcpy(To.data(), From.data(), From.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
  std::vector<uint32_t> From, To;
};

// Runs ours and the copy in turn and reports the ratio of their times.
template <class Ours>
void SideBySide(benchmark::State& state, PlainCopy& copy, Ours ours) {
  double oursTime = 0, copyTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ours();
    auto t1 = Clock::now();
    copy.Run();
    auto t2 = Clock::now();
    oursTime += std::chrono::duration<double>(t1 - t0).count();
    copyTime += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["copy/vandrel"] = oursTime > 0 ? copyTime / oursTime : 0;
}

std::unique_ptr<TBitmap> Pattern(int width, int height) {
  auto b = std::make_unique<TBitmap>(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b->RowPixels(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 7 + y * 13);
  b->SetPixelFormat(pf24bit);
  return b;
}

void BM_TiledBackgroundBand(benchmark::State& state) {
  const int tileSide = static_cast<int>(state.range(0));
  auto tile = Pattern(tileSide, tileSide);
  TBitmap screen(800, 600);
  std::unique_ptr<TBitmap> tiled, mask;
  bool opaque = false;
  const PlacementPair placement{};
  PlainCopy copy(800, 600);
  SideBySide(state, copy, [&] {
    TBlock::BuildTiledBackground(screen.Canvas(), 800, 5000, TRect{0, 1000, 800, 1600}, tile.get(), nullptr, placement,
                                 tiled, mask, opaque);
    BitBlt(&screen.DC(), 0, 0, 800, 600, &tiled->DC(), 0, 0, SRCCOPY);
  });
}
BENCHMARK(BM_TiledBackgroundBand)->Arg(16)->Arg(64)->Arg(300);

void BM_MaskedPictureStretched(benchmark::State& state) {
  auto picture = Pattern(256, 256);
  TBitmap mask(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) mask.RowPixels(y)[x] = (x / 8 + y / 8) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  mask.SetMonochrome(true);
  TBitmap screen(512, 512);
  PlainCopy copy(512, 512);
  SideBySide(state, copy, [&] { DrawMaskedBitmap(&screen.DC(), *picture, mask, 0, 0, 512, 512); });
}
BENCHMARK(BM_MaskedPictureStretched);

void BM_BitmapFileRead(benchmark::State& state) {
  const std::string file = Pattern(800, 600)->SaveToStream();
  PlainCopy copy(800, 600);
  SideBySide(state, copy, [&] {
    TBitmap b;
    b.LoadFromStream(file);
    benchmark::DoNotOptimize(b.RowPixels(0));
  });
}
BENCHMARK(BM_BitmapFileRead);

}  // namespace

BENCHMARK_MAIN();
