// A message-loop timer with the VCL's surface: an interval in milliseconds, an enabled switch and an
// OnTimer handler called with the timer as sender; built on a Qt timer of the window thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Classes.h"

class TTimer : public TObject {
 public:
  using TNotifyEvent = std::function<void(TObject* sender)>;

  // A timer of 1000 milliseconds, enabled, without a handler. The owner (may be null) is only
  // recorded: whoever holds the timer frees it.
  explicit TTimer(TObject* owner = nullptr);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  TObject* Owner() const { return FOwner; }

  int Interval() const { return FInterval; }
  // Sets the interval and starts the wait for the next tick afresh.
  void SetInterval(int milliseconds);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool enabled);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

  // True while ticks are due: enabled, with an interval above 0 and a handler.
  bool Running() const;

 private:
  struct Impl;
  // Stops the Qt timer and starts it again when the timer should run.
  void UpdateTimer();

  TObject* FOwner;
  int FInterval = 1000;
  bool FEnabled = true;
  TNotifyEvent FOnTimer;
  std::unique_ptr<Impl> FImpl;
};

// Runs the window thread's message loop for about the given time, so that due timers tick.
void ProcessMessagesFor(int milliseconds);
// Handles the messages that are waiting (posted messages, input, paints) and returns at once.
void ProcessMessages();

// Milliseconds since the program started, wrapping at 32 bits; compare ticks by unsigned
// difference. Tests put a clock of their own in place (an empty one puts the real clock back).
uint32_t GetTickCount();
void SetTickCountSource(std::function<uint32_t()> source);
