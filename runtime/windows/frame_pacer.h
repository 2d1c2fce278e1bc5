// When a Windows backend draws its frames: one in each of the display's refresh periods, just
// after its vertical blank, so every frame is shown exactly once at 59.94, 60, 120 or 144 Hz.
//
// The timing is that of the monitor the window is on: the desktop compositor's (its rate and
// the time of its last vertical blank) where it describes that monitor, else the monitor's exact
// rational refresh rate from the display configuration, else 60 Hz. Without the compositor's
// phase the frames keep their own, at the exact rate, without drift. The timing is read again
// now and then, and at once when the backend says the display changed (a new mode, the window
// on another monitor), so the rate followed is always the current one.
// Platform-free (no Windows types), so that it is tested with a fake display anywhere.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/clock.h"

namespace rt::windows {

// numerator / denominator Hz, exactly as the system gives it (59.94 Hz is 60000 / 1001).
struct RefreshRate {
  std::uint32_t numerator = 0;
  std::uint32_t denominator = 0;
  // Whether it is a usable rate (10 to 1000 Hz); systems report 0 or 1 for "the default".
  bool Known() const;
  // Whether two known rates are the same refresh, however each is written (within 0.5 %).
  bool SameAs(const RefreshRate& other) const;
  bool operator==(const RefreshRate&) const = default;
};

// What the display says of its timing, for the window's monitor.
class DisplayTiming {
 public:
  struct Compositor {
    RefreshRate rate;
    std::optional<TimePoint> vblank;  // a recent vertical blank, on the runtime's clock
  };
  struct Monitor {
    RefreshRate rate;  // its mode's (not Known() where the system does not say)
    // The compositor keeps one clock, the primary monitor's: its timing is no other's.
    bool primary = true;
  };
  virtual ~DisplayTiming() = default;
  // The compositor's timing; nothing where there is none (or it says nothing). Asked about
  // once a second: a rate and a phase hold far longer than that.
  virtual std::optional<Compositor> CompositorTiming() = 0;
  // The monitor the window is on. Asked after the display changed and every ten seconds.
  virtual Monitor WindowMonitor() = 0;
};

class FramePacer {
 public:
  explicit FramePacer(DisplayTiming& timing);

  // The refresh period of the window's monitor, to the nanosecond.
  Duration Period() const;
  // When the frame after one presented at `presented` is due: just after the first vertical
  // blank after it, so that the next refresh period gets the next frame. Reads the display's
  // timing first where it is due (`now` says when).
  TimePoint NextSlot(TimePoint presented, TimePoint now);
  // The display changed (its mode, or the monitor the window is on): its timing is read again
  // for the next slot.
  void DisplayChanged() { changed_ = true; }

 private:
  // Reads the display's timing (the monitor's too where that is due).
  void Read(TimePoint presented, TimePoint now);
  // Follows what the compositor said; a grid of our own restarts at `presented` where the rate
  // changed.
  void Take(const std::optional<DisplayTiming::Compositor>& compositor,
            std::optional<TimePoint> presented);
  // The first vertical blank, on the grid, after `t`.
  TimePoint VblankAfter(TimePoint t) const;

  DisplayTiming& timing_;
  DisplayTiming::Monitor monitor_;
  RefreshRate rate_;
  // Vertical blanks are origin_ + n periods (exactly, in the rate's fractions of a nanosecond):
  // the compositor's, or where our own frames began.
  std::optional<TimePoint> origin_;
  bool from_compositor_ = false;
  bool changed_ = false;
  RefreshRate compositor_rate_;  // as it said when last asked
  std::optional<TimePoint> compositor_read_;
  std::optional<TimePoint> monitor_read_;
};

}  // namespace rt::windows
