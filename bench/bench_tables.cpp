// Table layout: the same 2,000 short cell texts laid out as plain paragraphs (the yardstick), as one
// long table of four columns, and as tables nested four deep. The "per paragraphs" counter is the
// table's layout time over the paragraphs' one, measured side by side in the same loop, so that a
// table that measures its cells again and again (a power of the nesting depth) shows at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/HtmlReader.h"
#include "engine/SectionList.h"
#include "platform/Graphics.h"

namespace {

constexpr int CellCount = 2000;

std::string CellText(int i) { return "cell " + std::to_string(i) + " of some words"; }

std::string Paragraphs() {
  std::string html;
  for (int i = 0; i < CellCount; ++i) html += "<p>" + CellText(i);
  return html;
}

std::string LongTable() {
  std::string html = "<table border=1>";
  for (int i = 0; i < CellCount; ++i) html += (i % 4 == 0 ? "<tr><td>" : "<td>") + CellText(i);
  return html + "</table>";
}

// Outer rows of tables nested four deep, each level of two cells, the innermost holding the texts.
std::string NestedTables() {
  std::string html;
  int i = 0;
  while (i < CellCount) {
    html += "<table border=1><tr><td>";
    for (int level = 0; level < 3; ++level) html += "<table border=1><tr><td>" + CellText(i++) + "<td>";
    for (int k = 0; k < 4 && i < CellCount; ++k) html += CellText(i++) + " ";
    for (int level = 0; level < 3; ++level) html += "</table>";
    html += "</table>";
  }
  return html;
}

struct Document {
  explicit Document(const std::string& html) {
    root.ApplyDefaults("Liberation Serif", "Liberation Mono", 12, clBlack, clBlue, clPurple, clRed, clWhite, false,
                       true, 1, 5, 10);
    ParseHtmlBuffer(&root, html.data(), static_cast<int>(html.size()));
  }
  double LayOutSeconds(TCanvas& canvas, int width) {
    const auto start = std::chrono::steady_clock::now();
    int maxWidth = 0;
    int curs = 0;
    benchmark::DoNotOptimize(root.LayOutAll(canvas, 0, width, 600, maxWidth, curs));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  TSectionList root;
};

void LayOutAgainstParagraphs(benchmark::State& state, const std::string& html) {
  Document reference(Paragraphs());
  Document tables(html);
  TBitmap bitmap(16, 16);
  const int width = static_cast<int>(state.range(0));
  double referenceTime = 0;
  double tableTime = 0;
  for (auto _ : state) {
    referenceTime += reference.LayOutSeconds(bitmap.Canvas(), width);
    tableTime += tables.LayOutSeconds(bitmap.Canvas(), width);
  }
  state.counters["per paragraphs"] = referenceTime > 0 ? tableTime / referenceTime : 0;
}

void BM_LongTable(benchmark::State& state) { LayOutAgainstParagraphs(state, LongTable()); }
BENCHMARK(BM_LongTable)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_NestedTables(benchmark::State& state) { LayOutAgainstParagraphs(state, NestedTables()); }
BENCHMARK(BM_NestedTables)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
