// The display's frame period, as the browser's animation frames show it.
//
// The browser calls the page once for each frame the display shows and stamps each call with
// that frame's time, so the gaps between stamps are the display's period; or a few periods,
// where frames were dropped; or nothing of the display at all, where the page was busy (a slow
// start) or hidden. The estimate follows the typical gap of the last few dozen frames (their
// median, which a slow start or a dropped frame does not move) and, for precision, is a running
// average of every gap close to a whole number of periods (a dropped frame's gap counting as
// two) over the last twenty seconds or so. Stamps rounded or jittered by up to a millisecond, as
// browsers give them, average out to within a few parts in a hundred thousand, so 59.94 Hz is
// told from 60. When the typical gap leaves the average (another rate, another screen) the
// average starts again from there.
//
// Only what needs a period uses it (the ticks caught up while the page is hidden): in the
// browser every animation frame is a frame, whatever the estimate says. Platform-free, so it is
// tested on its own, anywhere.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "runtime/clock.h"

namespace rt::web {

class PeriodEstimate {
 public:
  // `assumed` stands until the frames say otherwise.
  explicit PeriodEstimate(Duration assumed) : period_(assumed) {}

  // An animation frame stamped `time`. True when Period() has changed meaningfully (by more than
  // the stamps' noise), so that whoever uses it should hear of the change.
  bool Frame(TimePoint time);
  // The frames stopped for a while (the page was hidden): the next gap tells nothing.
  void Pause() { last_.reset(); }
  Duration Period() const { return period_; }

 private:
  // The gaps the typical one is the median of.
  static constexpr std::size_t kRecent = 31;

  void Take(Duration gap);
  Duration Typical() const;
  // Adds `gap` to the average when it is a whole number of `typical` periods, give or take.
  void Average(Duration gap, Duration typical);

  std::array<Duration, kRecent> recent_{};  // a ring; next_ is where the next goes
  std::size_t next_ = 0;
  std::size_t count_ = 0;
  // The average so far: gaps, and the periods they span, each weighted by how recent it is.
  double gaps_ = 0;
  double periods_ = 0;
  // The average followed over the last few dozen frames, and over how many so far.
  double smooth_ = 0;
  double followed_ = 0;
  std::optional<TimePoint> last_;
  Duration period_;
};

}  // namespace rt::web
