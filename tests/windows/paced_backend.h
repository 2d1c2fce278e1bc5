// The headless backend with the form's frames paced as the Windows backend paces them
// (PacedFrames over a FramePacer), against a fake display whose timing the test changes as the
// run goes. The event loop drives it through the seam as it drives the real one; only the
// windows, pixels and virtual clock are the headless backend's. Its timer wakes a little late,
// as a real one does, and now and then, on a busy machine, very late.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>

#include "runtime/headless/headless_backend.h"
#include "runtime/windows/paced_frames.h"
#include "windows/fake_display.h"

namespace rt::windows {

class PacedBackend final : public Backend {
 public:
  // A change of the display at `when`; `told` when Windows says so (WM_DISPLAYCHANGE, a move
  // to another monitor), else the pacer must find it by itself.
  struct Change {
    TimePoint when;
    std::function<void(FakeDisplay&)> apply;
    bool told = true;
  };

  PacedBackend(HeadlessBackend& inner, FakeDisplay& display)
      : inner_(inner), display_(display), frames_(display_, 0) {}

  void ChangeAt(Change change) { changes_.push_back(std::move(change)); }
  // Every `every`-th wait wakes this much late (none when zero).
  void BusyEvery(int every, Duration late) {
    busy_every_ = every;
    busy_late_ = late;
  }

  TimePoint Now() const override { return inner_.Now(); }
  Duration FramePeriod() const override { return frames_.Period(); }
  float Scale() const override { return inner_.Scale(); }
  WindowId OpenWindow(const WindowSpec& window) override { return inner_.OpenWindow(window); }
  void CloseWindow(WindowId window) override { inner_.CloseWindow(window); }
  bool CanPresent(WindowId window) const override {
    return inner_.CanPresent(window) && (window != 0 || frames_.CanPresent(Now()));
  }
  PixelBuffer Buffer(WindowId window) override { return inner_.Buffer(window); }
  void Present(WindowId window, std::span<const PixelRect> damage) override {
    inner_.Present(window, damage);
    if (window == 0) {
      frames_.Presented(Now());
    }
  }
  // How many times the loop waited: on Windows, each is a wake-up of the process.
  long long Waits() const { return waits_; }

  void WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) override {
    ++waits_;
    TimePoint wake = frames_.WakeFor(deadline);
    if (!changes_.empty()) {
      wake = std::min(wake, changes_.front().when);
    }
    const std::size_t before = events.size();
    inner_.WaitUntil(wake, events);
    if (events.size() == before) {
      // The timer's own lateness: 0 to 1.5 ms, or a busy machine's.
      noise_ = noise_ * 6364136223846793005ULL + 1442695040888963407ULL;
      const bool busy = busy_every_ > 0 && waits_ % busy_every_ == 0;
      inner_.WaitUntil(Now() + (busy ? busy_late_ : Duration((noise_ >> 33) % 1'500'000)), events);
    }
    while (!changes_.empty() && changes_.front().when <= Now()) {
      changes_.front().apply(display_);
      if (changes_.front().told) {
        frames_.DisplayChanged();
      }
      changes_.pop_front();
    }
    frames_.Woke(Now(), events);
  }

 private:
  HeadlessBackend& inner_;
  FakeDisplay& display_;
  PacedFrames frames_;
  std::deque<Change> changes_;
  std::uint64_t noise_ = 12345;
  int busy_every_ = 0;
  Duration busy_late_{};
  long long waits_ = 0;
};

}  // namespace rt::windows
