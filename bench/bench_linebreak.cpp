// Line breaking of a long text section: lays out some 100 KB of words in several fonts at narrow,
// medium and wide widths, as every load and every relayout of a document does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/HtmlScanner.h"
#include "engine/TextSection.h"
#include "platform/Graphics.h"

namespace {

std::unique_ptr<TProperties> MakeProps(const char* family, double points, const char* weight) {
  auto props = std::make_unique<TProperties>();
  props->Props[PropertyIndex::FontFamily] = family;
  props->Props[PropertyIndex::FontSize] = points;
  props->Props[PropertyIndex::FontWeight] = weight;
  props->Props[PropertyIndex::FontStyle] = "normal";
  props->Props[PropertyIndex::TextDecoration] = "none";
  props->Props[PropertyIndex::Color] = static_cast<int32_t>(clBlack);
  props->Props[PropertyIndex::TextAlign] = "left";
  return props;
}

// A paragraph of running text with a font change every 40 words.
struct LongSection {
  LongSection() {
    section = std::make_unique<TSection>(&root, nullptr, *plain, nullptr, nullptr);
    const char* words[] = {"Lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing", "elit,",
                           "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                           "magna", "aliqua."};
    int source = 0;
    // Len is tested only between words, so the last word may carry the section slightly past
    // 100000.
    for (int i = 0; section->Len < 100000; ++i) {
      // Words 0 to 39 are plain, 40 to 79 bold, 80 to 119 plain again; with 19 words in the cycle,
      // the second run starts at "dolor" (40 % 19 = 2).
      if (i % 40 == 0) section->ChangeFont((i / 40) % 2 ? *bold : *plain);
      TokenObj token;
      // The source position runs on across tokens, spaces included: "Lorem " takes 0 to 5 and
      // "ipsum " 6 to 11.
      for (const char* c = words[i % 19]; *c; ++c) token.AppendChar(*c, source++);
      token.AppendChar(' ', source++);
      section->AddToken(token);
    }
    section->PackSourceIndex();
  }

  // Members are destroyed in reverse order, so section goes first, while root and both property
  // sets it was built from still exist.
  TSectionList root;
  std::unique_ptr<TProperties> plain = MakeProps("Times New Roman", 12, "normal");
  std::unique_ptr<TProperties> bold = MakeProps("Arial", 14, "bold");
  std::unique_ptr<TSection> section;
};

void BM_LayOutLongSection(benchmark::State& state) {
  // Built on the first call and kept for all three widths, so generating the text is never part of
  // the timed loop.
  static LongSection text;
  TBitmap bitmap(16, 16);
  IndentManager imgr;
  int width = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // One manager serves every pass, so its state and edges are set afresh to 0..width before each
    // layout.
    imgr.Clear();
    imgr.ResetEdges(0, width);
    imgr.Width = width;
    int maxWidth = 0;
    int curs = 0;
    int height = text.section->LayOut(bitmap.Canvas(), 0, 0, 1000, 1000, width, 600, imgr, maxWidth, curs);
    benchmark::DoNotOptimize(height);
  }
  // Read after the loop, so the count belongs to the last layout at this width.
  state.counters["lines"] = static_cast<double>(text.section->Lines.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.section->Len);
}
BENCHMARK(BM_LayOutLongSection)->Arg(200)->Arg(600)->Arg(1200)->Unit(benchmark::kMillisecond);

void BM_WidthRangeLongSection(benchmark::State& state) {
  static LongSection text;
  TBitmap bitmap(16, 16);
  for (auto _ : state) {
    // Zeroed before each pass so that a minimum width kept from the previous one cannot stand in
    // for the measurement.
    text.section->CachedMinWidth = 0;
    int minWidth = 0, maxWidth = 0;
    text.section->WidthRange(bitmap.Canvas(), minWidth, maxWidth);
    // Summing both results keeps the compiler from discarding either.
    benchmark::DoNotOptimize(minWidth + maxWidth);
  }
}
BENCHMARK(BM_WidthRangeLongSection)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
