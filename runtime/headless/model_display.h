// A display as the headless backend models it: it repaints on a rhythm of its own, which may
// change (a new rate, the window moved to another output) and may stall (a busy compositor),
// and shows each frame at the first repaint that takes it; a compositor also calls back.
#pragma once

#include <random>
#include <vector>

#include "runtime/clock.h"

namespace rt {

// Repaints come every `period`, the first `phase` after the epoch. A frame committed more than
// `latch` before a repaint is shown at it, and the call back comes `delay` after that repaint,
// plus up to `jitter` more; the buffer comes back `release` after each commit, and the window
// is ready for another frame once both have come. A display that does not call back (as on
// X11) only shows each frame at its repaint.
struct DisplayModel {
  static constexpr Duration k60Hz = Duration(16'666'667);
  Duration period = k60Hz;
  Duration phase{};
  Duration latch{};
  Duration delay{};
  Duration jitter{};
  Duration release{};
  unsigned seed = 1;
  bool calls_back = true;
};

class ModelDisplay {
 public:
  explicit ModelDisplay(const DisplayModel& model);

  // From `from` on the display repaints every `period`, the first time at `from`.
  void Retime(TimePoint from, Duration period);
  // No repaint between `from` and `from + length`: one comes at the end.
  void Stall(TimePoint from, Duration length);

  bool CallsBack() const { return model_.calls_back; }
  // The first repaint after `t`.
  TimePoint RepaintAfter(TimePoint t) const;
  // The repaint that shows a frame committed at `commit`.
  TimePoint ShowsAt(TimePoint commit) const { return RepaintAfter(commit + model_.latch); }
  // When the display calls back for a frame committed at `commit`, its jitter drawn afresh.
  TimePoint CallBackFor(TimePoint commit);

 private:
  struct Run {
    TimePoint from;
    Duration period;
  };
  struct Pause {
    TimePoint from;
    TimePoint to;
  };

  DisplayModel model_;
  std::vector<Run> runs_;  // in time order
  std::vector<Pause> stalls_;
  std::minstd_rand jitter_;
};

}  // namespace rt
