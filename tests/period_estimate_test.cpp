// The browser's period estimate against simulated animation frames: stamped exactly (as
// Chromium's are) or rounded to the millisecond with a random offset (as Firefox's are), with
// dropped frames, a slow start, a rate that changes, stalls and a hidden page. What it must get
// right is what the period is used for: the ticks caught up while the page is hidden, where a
// minute off by more than a tick would show.
#include "runtime/web/period_estimate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>

namespace rt::web {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr Duration k60Hz(16'666'667);

Duration PeriodAt(double hertz) {
  return Duration(std::llround(1e9 / hertz));
}

// A display refreshing at `hertz`, and the page's animation frames on it.
class Frames {
 public:
  explicit Frames(PeriodEstimate& estimate) : estimate_(estimate) {}
  double hertz = 60;
  bool rounded = false;  // stamps to the millisecond, as Firefox gives them
  int drop_every = 0;    // every so many frames the page misses one

  // Runs frames for `span`; returns how many times the estimate said it changed.
  int Run(Duration span) {
    int changes = 0;
    const double end = at_ + static_cast<double>(span.count());
    while (at_ < end) {
      at_ += 1e9 / hertz;
      if (drop_every > 0 && ++frame_ % drop_every == 0) {
        continue;
      }
      changes += estimate_.Frame(Stamp()) ? 1 : 0;
    }
    return changes;
  }
  // Nothing for `gap` (a stall), then the next frame.
  void Skip(Duration gap) { at_ += static_cast<double>(gap.count()); }

 private:
  TimePoint Stamp() {
    if (!rounded) {
      return TimePoint{} + Duration(std::llround(at_));
    }
    seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const double offset = static_cast<double>(seed_ >> 11) / 9007199254740992.0 * 1e6;
    return TimePoint{} + milliseconds(std::llround(std::floor((at_ + offset) / 1e6)));
  }

  PeriodEstimate& estimate_;
  double at_ = 1e9;
  std::int64_t frame_ = 0;
  std::uint64_t seed_ = 1;
};

// How far `estimated` is from `actual`, as a part of it.
double Error(Duration estimated, Duration actual) {
  return std::abs(static_cast<double>((estimated - actual).count()) /
                  static_cast<double>(actual.count()));
}

// A minute hidden at 144 Hz is 8640 ticks: an estimate this close is off by less than one.
constexpr double kWithinATickAMinute = 1.0 / 8640;

TEST(PeriodEstimateTest, FollowsEachRateWithinATickAMinuteFromExactOrRoundedStamps) {
  for (const bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "stamps rounded to the millisecond" : "exact stamps");
    PeriodEstimate estimate(k60Hz);
    Frames frames(estimate);
    frames.rounded = rounded;
    frames.drop_every = 47;
    for (const double hertz : {60.0, 144.0, 59.94, 60.0, 120.0, 60.0}) {
      SCOPED_TRACE(hertz);
      frames.hertz = hertz;
      const Duration actual = PeriodAt(hertz);
      // Within a second, near enough for a hidden page's first catch-up (59.94 Hz, which the
      // stamps cannot yet tell from 60, aside).
      int changes = frames.Run(seconds(1));
      EXPECT_LT(Error(estimate.Period(), actual), 0.005);
      // Once the gaps of a minute are in, within a tick a minute, and it stays there without a
      // stream of changes from the stamps' noise.
      changes += frames.Run(seconds(59));
      for (int second = 0; second < 20; ++second) {
        changes += frames.Run(seconds(1));
        ASSERT_LT(Error(estimate.Period(), actual), kWithinATickAMinute)
            << "period " << estimate.Period().count() << " ns after " << second << " s more";
      }
      EXPECT_LE(changes, 20);
    }
  }
}

TEST(PeriodEstimateTest, ASlowStartIsNeverTakenForTheDisplaysPeriod) {
  // Ten frames of a busy page: a missed refresh each (33 ms apart), or stamped whenever the
  // page got round to them (25 ms apart, as where the browser follows no refresh).
  for (const bool on_refreshes : {true, false}) {
    SCOPED_TRACE(on_refreshes ? "slow frames on the refreshes" : "slow frames off them");
    PeriodEstimate estimate(k60Hz);
    Frames frames(estimate);
    frames.hertz = on_refreshes ? 30 : 40;
    int changes = frames.Run(on_refreshes ? milliseconds(333) : milliseconds(250));
    frames.hertz = 60;
    changes += frames.Run(milliseconds(500));  // thirty frames
    EXPECT_EQ(changes, 0) << "period " << estimate.Period().count() << " ns";
    for (int frame = 0; frame < 600; ++frame) {
      frames.Run(milliseconds(16));  // one frame
      ASSERT_LT(Error(estimate.Period(), k60Hz), kWithinATickAMinute)
          << "period " << estimate.Period().count() << " ns at frame " << frame + 30;
    }
  }
}

TEST(PeriodEstimateTest, StallsAndAHiddenPageAreNotPeriods) {
  PeriodEstimate estimate(k60Hz);
  EXPECT_EQ(estimate.Period(), k60Hz);  // nothing seen: what was assumed
  Frames frames(estimate);
  frames.hertz = 144;
  frames.Run(seconds(2));
  const Duration settled = estimate.Period();
  ASSERT_LT(Error(settled, PeriodAt(144)), kWithinATickAMinute);
  int changes = 0;
  for (const Duration stall : {milliseconds(150), milliseconds(400), milliseconds(2000)}) {
    frames.Skip(stall);
    changes += frames.Run(milliseconds(100));
  }
  // Hidden for a minute (the page said so), then frames again.
  estimate.Pause();
  frames.Skip(seconds(60));
  changes += frames.Run(seconds(1));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(estimate.Period(), settled);
}

}  // namespace
}  // namespace rt::web
