// A display for the Windows frame pacing's tests: the monitor the window is on refreshes at an
// exact rate from `epoch` on, and the compositor times the primary monitor, which may be
// another. It reports what the test lets it.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/windows/frame_pacer.h"

namespace rt::windows {

class FakeDisplay final : public DisplayTiming {
 public:
  __extension__ using Wide = __int128;

  // The window's monitor.
  RefreshRate rate{60, 1};
  TimePoint epoch{};
  bool reports_mode = true;
  // The compositor, and the primary monitor it times when the window is not on it.
  bool has_compositor = true;
  bool primary = true;
  RefreshRate primary_rate{60, 1};
  TimePoint primary_epoch{};
  std::function<TimePoint()> now;
  int compositor_asked = 0;

  // Which refresh period `t` falls in, counted from the epoch.
  static std::int64_t PeriodIndex(RefreshRate r, TimePoint from, TimePoint t) {
    const Wide top = Wide{(t - from).count()} * r.numerator;
    const Wide bottom = Wide{1'000'000'000} * r.denominator;
    return static_cast<std::int64_t>(top >= 0 ? top / bottom : -((-top + bottom - 1) / bottom));
  }
  static TimePoint Vblank(RefreshRate r, TimePoint from, std::int64_t index) {
    return from + Duration(static_cast<std::int64_t>(Wide{index} * 1'000'000'000 * r.denominator /
                                                     r.numerator));
  }
  std::int64_t PeriodIndex(TimePoint t) const { return PeriodIndex(rate, epoch, t); }
  TimePoint Vblank(std::int64_t index) const { return Vblank(rate, epoch, index); }

  std::optional<Compositor> CompositorTiming() override {
    ++compositor_asked;
    if (!has_compositor) {
      return std::nullopt;
    }
    const RefreshRate timed = primary ? rate : primary_rate;
    const TimePoint from = primary ? epoch : primary_epoch;
    return Compositor{timed, Vblank(timed, from, now ? PeriodIndex(timed, from, now()) : 0)};
  }
  Monitor WindowMonitor() override { return {reports_mode ? rate : RefreshRate{}, primary}; }
};

}  // namespace rt::windows
