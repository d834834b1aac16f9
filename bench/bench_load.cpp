// Load benchmark: documents generated here (old-web prose, nested lists, long and nested tables, a
// styled page, and shapes that cost more than linear time in weak engines) loaded through the
// viewer's own road, laid out again at a second width and painted a screen at a time, against Qt's
// QTextDocument on the same bytes, with the peak live heap that a loaded document adds.
//
//   bench_load [--quick] [--reps N] [--kind NAME]
//   bench_load --write DIR      (writes each kind's smallest document to DIR/KIND.html and stops)
//
// Prints one table per part: ratios to the reference's load (engine load, relayout, one 800x600
// screen at the top, middle and end), the heap per byte of HTML, and how time grows when the input
// grows fourfold. Times are medians of repetitions measured in this run. Needs a widget platform:
// QT_QPA_PLATFORM=offscreen is set when no platform is named.
#include <malloc.h>

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "controls/DocViewer.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

// ---------------------------------------------------------------------------------------------
// Live heap, counted by the benchmark's own allocation functions.

namespace {
std::atomic<long long> LiveBytes{0};
std::atomic<long long> PeakBytes{0};

void Count(long long delta) {
  const long long now = LiveBytes.fetch_add(delta) + delta;
  long long peak = PeakBytes.load();
  while (now > peak && !PeakBytes.compare_exchange_weak(peak, now)) {
  }
}

void* Allocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  Count(static_cast<long long>(malloc_usable_size(p)));
  return p;
}

void Release(void* p) {
  if (p == nullptr) return;
  Count(-static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

// ---------------------------------------------------------------------------------------------
// Documents

// A fixed generator, so that every run measures the same bytes.
struct Words {
  uint32_t State = 12345;
  uint32_t Next() {
    State = State * 1664525u + 1013904223u;
    return State >> 8;
  }
  const char* Word() {
    static const char* const list[] = {"the",      "reader",  "opens",   "a",        "documentation", "set",
                                       "and",      "follows", "links",   "between",  "pages",         "of",
                                       "text",     "tables",  "lists",   "pictures", "settings",      "file",
                                       "window",   "with",    "sidebar", "tree",     "print",         "preview",
                                       "search",   "copy",    "history", "back",     "forward",       "frames"};
    return list[Next() % (sizeof list / sizeof list[0])];
  }
  std::string Text(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) {
      if (i) s += ' ';
      s += Word();
    }
    return s;
  }
};

using Generator = std::function<std::string(size_t bytes)>;

std::string Prose(size_t bytes) {
  Words w;
  std::string html = "<html><head><title>Prose</title></head><body bgcolor=\"#FFFFFF\">\n";
  int n = 0;
  while (html.size() < bytes) {
    html += "<p><font face=\"Arial\" size=2>" + w.Text(8) + " <b>" + w.Text(3) + "</b> " + w.Text(6) +
            " <a href=\"page" + std::to_string(n % 97) + ".htm\">" + w.Text(2) + "</a> <i>" + w.Text(4) +
            "</i> " + w.Text(10) + "</font></p>\n";
    ++n;
  }
  return html + "</body></html>\n";
}

std::string NestedLists(size_t bytes) {
  Words w;
  std::string html = "<html><body>\n";
  while (html.size() < bytes) {
    html += "<ul>";
    for (int a = 0; a < 3; ++a) {
      html += "<li>" + w.Text(6) + "<ol>";
      for (int b = 0; b < 3; ++b) {
        html += "<li>" + w.Text(5) + "<ul>";
        for (int c = 0; c < 3; ++c) html += "<li>" + w.Text(7) + "</li>";
        html += "</ul></li>";
      }
      html += "</ol></li>";
    }
    html += "</ul>\n";
  }
  return html + "</body></html>\n";
}

std::string LongTable(size_t bytes) {
  Words w;
  std::string html = "<html><body><table border=1 cellpadding=2>\n";
  while (html.size() < bytes) {
    html += "<tr>";
    for (int c = 0; c < 4; ++c) html += "<td>" + w.Text(3) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table></body></html>\n";
}

std::string NestedTables(size_t bytes) {
  Words w;
  std::string html = "<html><body>\n";
  while (html.size() < bytes) {
    html += "<table border=1><tr>";
    for (int a = 0; a < 2; ++a) {
      html += "<td><table border=1><tr>";
      for (int b = 0; b < 2; ++b) {
        html += "<td><table><tr>";
        for (int c = 0; c < 2; ++c) html += "<td><table><tr><td>" + w.Text(3) + "</td><td>" + w.Text(3) + "</td></tr></table></td>";
        html += "</tr></table></td>";
      }
      html += "</tr></table></td>";
    }
    html += "</tr></table>\n";
  }
  return html + "</body></html>\n";
}

std::string StyledPage(size_t bytes) {
  Words w;
  std::string html = "<html><head><style>\n";
  static const char* const props[] = {"color: #336699", "font-weight: bold", "margin-left: 12px",
                                      "font-style: italic", "background-color: #EEEEEE", "font-size: 11pt"};
  for (int i = 0; i < 300; ++i) {
    switch (i % 4) {
      case 0: html += "p.c" + std::to_string(i); break;
      case 1: html += ".c" + std::to_string(i); break;
      case 2: html += "div.c" + std::to_string(i) + " span"; break;
      default: html += "#id" + std::to_string(i); break;
    }
    html += " { " + std::string(props[i % 6]) + " }\n";
  }
  html += "h2 { color: navy } a:hover { color: red }\n</style></head><body>\n";
  int n = 0;
  while (html.size() < bytes) {
    html += "<div class=\"c" + std::to_string((n * 4 + 2) % 300) + "\"><p class=\"c" + std::to_string((n * 4) % 300) +
            "\">" + w.Text(12) + " <span>" + w.Text(4) + "</span> <span class=\"c" +
            std::to_string((n * 4 + 1) % 300) + "\">" + w.Text(6) + "</span> <a href=\"x.htm\">" + w.Text(2) +
            "</a></p></div>\n";
    if (n % 10 == 0) html += "<h2>" + w.Text(4) + "</h2>\n";
    ++n;
  }
  return html + "</body></html>\n";
}

// One link whose text changes font thousands of times.
std::string LinkOfManyRuns(size_t bytes) {
  std::string html = "<html><body><p><a href=\"x.htm\">";
  while (html.size() < bytes) html += "<b>y</b>z ";
  return html + "</a></p></body></html>\n";
}

// A fixed sheet of 2,000 descendant rules ending in a common tag, over elements nested ten deep.
std::string DescendantRules(size_t bytes) {
  Words w;
  std::string html = "<html><head><style>\n";
  for (int i = 0; i < 2000; ++i) html += ".a" + std::to_string(i) + " span { color: #112233 }\n";
  html += "</style></head><body>\n";
  const size_t sheet = html.size();
  while (html.size() < sheet + bytes) {
    for (int d = 0; d < 10; ++d) html += "<div class=\"d" + std::to_string(d) + "\">";
    for (int s = 0; s < 5; ++s) html += "<span>" + w.Text(3) + "</span> ";
    for (int d = 0; d < 10; ++d) html += "</div>";
    html += "\n";
  }
  return html + "</body></html>\n";
}

// The same prose with LINK elements naming sheets that do not exist (the folder holds 10,000 other
// files).
std::string MissingSheets(size_t bytes) {
  std::string head = "<html><head><title>Sheets</title>\n";
  const size_t links = bytes / 4096;
  for (size_t i = 0; i < links; ++i) head += "<link rel=stylesheet href=\"Missing" + std::to_string(i) + ".css\">\n";
  std::string body = Prose(bytes > head.size() ? bytes - head.size() : 1);
  return head + "</head>" + body.substr(body.find("<body"));
}

// A tall, narrow page: short paragraphs, painted screen by screen.
std::string TallPage(size_t bytes) {
  Words w;
  std::string html = "<html><body>\n";
  while (html.size() < bytes) html += "<p>" + w.Text(4) + "</p>\n";
  return html + "</body></html>\n";
}

// ---------------------------------------------------------------------------------------------
// Timing

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

constexpr int Width = 800, SecondWidth = 600, ScreenHeight = 600;

struct Figures {
  double Load = 0, Relayout = 0, PaintTop = 0, PaintMiddle = 0, PaintEnd = 0, Reference = 0;
  double HeapPerByte = 0;
  double PaintAllScreens = 0;  // tall page: every screen once, per screen
};

// The engine's figures for one document: load through the viewer, relayout at a second width,
// one screen painted at the top, middle and end.
Figures Measure(const std::string& html, int reps, const std::string& fileName, bool allScreens) {
  Figures f;
  std::vector<double> load, relayout, top, middle, end, every;
  for (int r = 0; r < reps; ++r) {
    TDocViewer viewer;
    viewer.SetBorderStyle(htNone);
    viewer.SetScrollBars(ssNone);
    viewer.SetBounds(0, 0, Width + 1, ScreenHeight);
    const long long before = LiveBytes.load();
    PeakBytes.store(before);
    load.push_back(Seconds([&] {
      if (fileName.empty())
        viewer.OpenBuffer(html.data(), static_cast<int>(html.size()));
      else
        viewer.OpenFile(fileName);
    }));
    f.HeapPerByte = static_cast<double>(PeakBytes.load() - before) / static_cast<double>(html.size());
    TBitmap screen(Width, ScreenHeight);
    auto paintAt = [&](int y) {
      viewer.ScrollToY(y);
      return Seconds([&] { viewer.PaintPanel()->PaintTo(screen, 0, 0); });
    };
    const int docHeight = viewer.DocHeight();
    top.push_back(paintAt(0));
    middle.push_back(paintAt(docHeight / 2));
    end.push_back(paintAt(std::max(0, docHeight - ScreenHeight)));
    if (allScreens) {
      const int screens = std::max(1, std::min(200, docHeight / ScreenHeight));
      double total = 0;
      for (int i = 0; i < screens; ++i) total += paintAt(static_cast<int>(static_cast<long long>(docHeight) * i / screens));
      every.push_back(total / screens);
    }
    relayout.push_back(Seconds([&] { viewer.SetBounds(0, 0, SecondWidth + 1, ScreenHeight); }));
  }
  f.Load = Median(load);
  f.Relayout = Median(relayout);
  f.PaintTop = Median(top);
  f.PaintMiddle = Median(middle);
  f.PaintEnd = Median(end);
  f.PaintAllScreens = Median(every);
  return f;
}

// Qt's document on the same bytes: setHtml, setTextWidth, size(); the conversion to a QString is
// outside the timing.
double Reference(const std::string& html, int reps) {
  const QString text = QString::fromLatin1(html.data(), static_cast<qsizetype>(html.size()));
  std::vector<double> times;
  for (int r = 0; r < reps; ++r) {
    QTextDocument doc;
    times.push_back(Seconds([&] {
      doc.setHtml(text);
      doc.setTextWidth(Width);
      volatile double h = doc.size().height();
      (void)h;
    }));
  }
  return Median(times);
}

struct Kind {
  const char* Name;
  Generator Make;
  bool Ordinary;      // compared with the reference; otherwise measured for growth only
  bool UsesFolder;    // loaded as a file from the folder of 10,000 files
  bool AllScreens;    // painted screen by screen
};

const size_t KB = 1024;

void MakeCrowdedFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  if (std::filesystem::exists(folder / "file9999.txt")) return;
  for (int i = 0; i < 10000; ++i) std::ofstream(folder / ("file" + std::to_string(i) + ".txt")) << "x";
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int reps = 5;
  std::string only;
  std::string writeTo;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick")
      quick = true;
    else if (a == "--reps" && i + 1 < argc)
      reps = std::max(1, std::atoi(argv[++i]));
    else if (a == "--kind" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--write" && i + 1 < argc)
      writeTo = argv[++i];
    else {
      std::fprintf(stderr, "usage: bench_load [--quick] [--reps N] [--kind NAME] | --write DIR\n");
      return 2;
    }
  }
  setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 1);
  EnsureWidgetApplication();

  const std::vector<Kind> kinds = {
      {"prose", Prose, true, false, false},
      {"lists", NestedLists, true, false, false},
      {"table", LongTable, true, false, false},
      {"nested-tables", NestedTables, true, false, false},
      {"styled", StyledPage, true, false, false},
      {"link-runs", LinkOfManyRuns, false, false, false},
      {"descendant-rules", DescendantRules, false, false, false},
      {"missing-sheets", MissingSheets, false, true, false},
      {"tall-page", TallPage, false, false, true},
  };
  std::vector<size_t> sizes = {256 * KB, 1024 * KB, 4096 * KB};
  if (!writeTo.empty()) {
    // The documents themselves, for comparing the engine's output on them before and after a change.
    std::filesystem::create_directories(writeTo);
    for (const Kind& kind : kinds)
      if (only.empty() || only == kind.Name)
        std::ofstream(std::filesystem::path(writeTo) / (std::string(kind.Name) + ".html"), std::ios::binary)
            << kind.Make(sizes[0]);
    return 0;
  }
  if (quick) sizes.pop_back();

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vandrel-bench-load";
  MakeCrowdedFolder(folder);

  std::printf("%-17s %6s %9s %9s %7s %8s %8s %8s %8s %8s\n", "document", "MB", "ref ms", "load ms", "load/r",
              "relay/r", "top/r", "mid/r", "end/r", "heap/B");
  double proseSecondsPerByte = 0;
  for (const Kind& kind : kinds) {
    if (!only.empty() && only != kind.Name) continue;
    std::vector<double> loads;
    std::vector<double> screens;
    bool stopped = false;
    for (size_t size : sizes) {
      if (stopped) break;
      const std::string html = kind.Make(size);
      std::string file;
      if (kind.UsesFolder) {
        file = (folder / "page.htm").string();
        std::ofstream(file, std::ios::binary) << html;
      }
      const int r = size >= 4096 * KB ? std::max(1, reps / 2) : reps;
      const Figures f = Measure(html, r, file, kind.AllScreens);
      loads.push_back(f.Load);
      screens.push_back(f.PaintAllScreens);
      const double mb = static_cast<double>(html.size()) / (1024.0 * 1024.0);
      if (kind.Ordinary) {
        const double ref = Reference(html, r);
        std::printf("%-17s %6.2f %9.1f %9.1f %7.3f %8.4f %8.5f %8.5f %8.5f %8.2f\n", kind.Name, mb, ref * 1e3,
                    f.Load * 1e3, f.Load / ref, f.Relayout / ref, f.PaintTop / ref, f.PaintMiddle / ref,
                    f.PaintEnd / ref, f.HeapPerByte);
        if (std::string(kind.Name) == "prose" && size == sizes[0])
          proseSecondsPerByte = f.Load / static_cast<double>(html.size());
      } else {
        std::printf("%-17s %6.2f %9s %9.1f %7s %8s %8s %8s %8s %8.2f", kind.Name, mb, "-", f.Load * 1e3, "-", "-",
                    "-", "-", "-", f.HeapPerByte);
        if (kind.AllScreens) std::printf("  screen %.3f ms", f.PaintAllScreens * 1e3);
        if (std::string(kind.Name) == "descendant-rules" && proseSecondsPerByte > 0)
          std::printf("  per byte %.1fx prose", f.Load / static_cast<double>(html.size()) / proseSecondsPerByte);
        std::printf("\n");
      }
      std::fflush(stdout);
      if (f.Load > 30) {
        std::printf("%-17s stopped: a load took over 30 s\n", kind.Name);
        stopped = true;
      }
    }
    // Growth: four times the input against the time it costs.
    std::printf("%-17s growth x4:", kind.Name);
    for (size_t i = 1; i < loads.size(); ++i) std::printf(" load %.2f", loads[i] / loads[i - 1]);
    if (kind.AllScreens)
      for (size_t i = 1; i < screens.size(); ++i) std::printf(" screen %.2f", screens[i] / screens[i - 1]);
    std::printf("\n");
  }
  return 0;
}
