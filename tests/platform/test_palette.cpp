// The platform's logical palettes and display palette: the layout of the 8-bit display palette,
// colour-depth classes, nearest-index look-up and copies, and the tick count and posted messages.
#include <gtest/gtest.h>
#include "platform/Dialogs.h"
#include <stdexcept>

#include <vector>

#include "platform/Controls.h"
#include "platform/Palette.h"
#include "platform/Timer.h"

namespace {

// Forces a colour class for one test and puts true colour back.
struct ForcedDepth {
  explicit ForcedDepth(int bits) { SetScreenColorBits(bits); }
  ~ForcedDepth() { SetScreenColorBits(24); }
};

TPaletteEntry Pe(int r, int g, int b) {
  return TPaletteEntry{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

}  // namespace

TEST(Palette, DepthClasses) {
  struct Case {
    int bits, cls;
  } cases[] = {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {15, 24}, {16, 24}, {24, 24}, {32, 24}};
  for (const Case& c : cases) EXPECT_EQ(ColorDepthClass(c.bits), c.cls) << c.bits;
  EXPECT_EQ(ScreenColorDepth(), 24);
  ForcedDepth four(4);
  EXPECT_EQ(ScreenColorDepth(), 4);
  EXPECT_EQ(DefaultPalette(), nullptr);
}

TEST(Palette, TrueColourScreenHasNoDisplayPalette) {
  EXPECT_EQ(DefaultPalette(), nullptr);
  // Bitmaps there never get a palette of their own.
  EXPECT_EQ(DuplicatePalette(GetStockPalette()), nullptr);
  TPaletteEntry system[4];
  EXPECT_EQ(GetSystemPaletteEntries(GetScreenDC(), 0, 4, system), 0);
}

TEST(Palette, DisplayPaletteLayoutOnEightBitScreen) {
  ForcedDepth eight(8);
  HPALETTE p = DefaultPalette();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->Count(), 256);
  EXPECT_EQ((*p)[10], Pe(55, 55, 55));
  EXPECT_EQ((*p)[11], Pe(115, 55, 55));  // red varies fastest
  EXPECT_EQ((*p)[16], Pe(55, 115, 55));  // then green
  EXPECT_EQ((*p)[46], Pe(55, 55, 115));  // blue slowest
  EXPECT_EQ((*p)[224], Pe(235, 255, 255));
  EXPECT_EQ((*p)[225], Pe(135, 135, 135));
  EXPECT_EQ((*p)[245], Pe(250, 250, 250));
  // The static colours stay at both ends.
  for (int i = 0; i < 10; ++i) EXPECT_EQ((*p)[i], StaticColors()[i]) << i;
  for (int i = 246; i < 256; ++i) EXPECT_EQ((*p)[i], StaticColors()[i - 236]) << i;
  EXPECT_EQ((*p)[0], Pe(0, 0, 0));
  EXPECT_EQ((*p)[255], Pe(255, 255, 255));
  // No grey of the ramp repeats a cube grey.
  for (int i = 225; i <= 245; ++i)
    for (int level : {165, 205, 235}) EXPECT_NE((*p)[i], Pe(level, level, level)) << i;
  // Every bitmap gets a copy of its own.
  std::unique_ptr<TPalette> copy = DuplicatePalette(p);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), p);
  EXPECT_EQ(copy->Entries(), p->Entries());
  EXPECT_EQ(DuplicatePalette(nullptr), nullptr);
  TPalette empty;
  EXPECT_EQ(DuplicatePalette(&empty), nullptr);
}

TEST(Palette, StockPaletteAndEntries) {
  HPALETTE stock = GetStockPalette(DEFAULT_PALETTE);
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(stock->Count(), StaticColorCount);
  EXPECT_EQ((*stock)[9], Pe(0xA6, 0xCA, 0xF0));
  EXPECT_EQ((*stock)[10], Pe(0xFF, 0xFB, 0xF0));
  TPaletteEntry out[30];
  EXPECT_EQ(GetPaletteEntries(stock, 15, 30, out), 5);
  EXPECT_EQ(out[4], Pe(255, 255, 255));
  EXPECT_EQ(GetPaletteEntries(stock, 20, 1, out), 0);
  EXPECT_EQ(GetPaletteEntries(nullptr, 0, 1, out), 0);
  EXPECT_EQ(CreatePalette(out, 0), nullptr);
  std::vector<TPaletteEntry> many(300, Pe(1, 2, 3));
  EXPECT_EQ(CreatePalette(many.data(), 300)->Count(), 256);
}

TEST(Palette, NearestIndex) {
  const TPaletteEntry entries[] = {Pe(0, 0, 0), Pe(10, 10, 10), Pe(200, 0, 0), Pe(10, 10, 10)};
  std::unique_ptr<TPalette> p = CreatePalette(entries, 4);
  EXPECT_EQ(GetNearestPaletteIndex(p.get(), RGB(10, 10, 10)), 1);  // first of two equal entries
  EXPECT_EQ(GetNearestPaletteIndex(p.get(), RGB(4, 4, 4)), 0);
  EXPECT_EQ(GetNearestPaletteIndex(p.get(), RGB(6, 6, 6)), 1);
  EXPECT_EQ(GetNearestPaletteIndex(p.get(), RGB(255, 40, 0) | PaletteRelative), 2);
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, clBlack), -1);
}

TEST(Messages, TickCountTakesTheInjectedClock) {
  uint32_t now = 0xFFFFFFF0u;
  SetTickCountSource([&] { return now; });
  uint32_t start = GetTickCount();
  now += 0x20;  // wraps
  EXPECT_EQ(GetTickCount() - start, 0x20u);
  SetTickCountSource(nullptr);
  uint32_t a = GetTickCount();
  EXPECT_LE(GetTickCount() - a, 1000u);
}

namespace {

class Receiver : public TWinControl {
 public:
  std::vector<TMessage>* Log;
  explicit Receiver(std::vector<TMessage>* log) : Log(log) {}

 protected:
  void WndProc(TMessage& message) override { Log->push_back(message); }
};

}  // namespace

TEST(Messages, PostedMessagesArriveLaterInOrderAndNeverAfterDestruction) {
  std::vector<TMessage> log;
  Receiver r(&log);
  PostMessage(&r, WM_USER + 100, 1, 2);
  PostMessage(&r, WM_USER + 102);
  EXPECT_TRUE(log.empty());
  ProcessMessages();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Msg, WM_USER + 100);
  EXPECT_EQ(log[0].WParam, 1);
  EXPECT_EQ(log[0].LParam, 2);
  EXPECT_EQ(log[1].Msg, WM_USER + 102);

  std::vector<TMessage> lost;
  auto gone = std::make_unique<Receiver>(&lost);
  PostMessage(gone.get(), WM_USER);
  gone.reset();
  ProcessMessages();
  EXPECT_TRUE(lost.empty());
}

// A handler that throws never unwinds into Qt: the failure goes to the error box (its hook here) and
// the timer keeps ticking; a posted message's handler the same.
TEST(Messages, FailingHandlersAreShownAndTheProgramGoesOn) {
  std::vector<std::string> shown;
  TErrorMessageHook previous = SetErrorMessageHook([&](const std::string& m) { shown.push_back(m); });
  int ticks = 0;
  TTimer timer;
  timer.SetInterval(5);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    throw EConvertError("tick failed");
  });
  ProcessMessagesFor(80);
  timer.SetEnabled(false);
  EXPECT_GE(ticks, 2);  // still running after the first failure
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "tick failed");

  struct Failing : TWinControl {
    void WndProc(TMessage&) override { throw std::runtime_error("message failed"); }
  } failing;
  shown.clear();
  PostMessage(&failing, WM_USER + 1);
  PostMessage(&failing, WM_USER + 2);
  ProcessMessages();
  EXPECT_EQ(shown, (std::vector<std::string>{"message failed", "message failed"}));
  SetErrorMessageHook(previous);
}

// The program's own failures go to the internal-error hook (fatal without one in test builds).
TEST(InternalErrors, GoToTheHook) {
  std::vector<std::string> reported;
  TInternalErrorHook previous = SetInternalErrorHook([&](const std::string& m) { reported.push_back(m); });
  ReportInternalError("index out of range");
  SetInternalErrorHook(previous);
  EXPECT_EQ(reported, std::vector<std::string>{"index out of range"});
}
