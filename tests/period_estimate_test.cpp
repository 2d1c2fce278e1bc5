// The browser's period estimate against simulated animation frames, stamped exactly (as
// Chromium's are) or to the millisecond with a random offset (as Firefox's are). What it must get
// right is what uses it: the ticks caught up while the page is hidden, a minute of them off by
// less than one.
#include "runtime/web/period_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace rt::web {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr Duration k60Hz(16'666'667);
// A minute hidden at 144 Hz is 8640 ticks: an estimate this close is off by less than one.
constexpr double kWithinATickAMinute = 1.0 / 8640;

// How far the estimate is from `hertz`'s period, as a part of it.
double Error(const PeriodEstimate& estimate, double hertz) {
  return std::abs(static_cast<double>(estimate.Period().count()) * hertz / 1e9 - 1);
}

// A display refreshing at `hertz`, and the page's animation frames on it; every `drop_every`th
// is missed. Run returns how often the estimate said it changed.
struct Frames {
  PeriodEstimate& estimate;
  double hertz = 60;
  bool rounded = false;
  int drop_every = 0;
  double at = 1e9;
  int count = 0;
  std::mt19937_64 random{1};

  int Run(Duration span) {
    int changes = 0;
    for (const double end = at + static_cast<double>(span.count()); at < end;) {
      at += 1e9 / hertz;
      if (drop_every == 0 || ++count % drop_every != 0) {
        const double offset = std::uniform_real_distribution<>(0, 1e6)(random);
        const double stamp = rounded ? std::floor((at + offset) / 1e6) * 1e6 : at;
        changes += estimate.Frame(TimePoint{} + Duration(std::llround(stamp))) ? 1 : 0;
      }
    }
    return changes;
  }
};

TEST(PeriodEstimateTest, FollowsEachRateWithinATickAMinuteFromExactOrRoundedStamps) {
  for (const bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "stamps to the millisecond" : "exact stamps");
    PeriodEstimate estimate(k60Hz);
    Frames frames{.estimate = estimate, .rounded = rounded, .drop_every = 47};
    for (const double hertz : {60.0, 144.0, 59.94, 60.0, 120.0, 60.0}) {
      SCOPED_TRACE(hertz);
      frames.hertz = hertz;
      // Within a second, near enough for a first catch-up (59.94 Hz, which the stamps cannot
      // yet tell from 60, aside).
      int changes = frames.Run(seconds(1));
      EXPECT_LT(Error(estimate, hertz), 0.005);
      // Once the gaps of a minute are in, within a tick a minute, and staying there without a
      // stream of changes from the stamps' noise.
      changes += frames.Run(seconds(59));
      for (int second = 0; second < 20; ++second) {
        changes += frames.Run(seconds(1));
        ASSERT_LT(Error(estimate, hertz), kWithinATickAMinute) << estimate.Period().count();
      }
      EXPECT_LE(changes, 20);
    }
  }
}

TEST(PeriodEstimateTest, ASlowStartStallsAndAHiddenPageAreNeverTakenForPeriods) {
  // Ten frames of a busy page first: a missed refresh each (33 ms apart), or stamped whenever
  // the page got round to them (25 ms apart, where the browser follows no refresh).
  for (const double slow_hertz : {30.0, 40.0}) {
    SCOPED_TRACE(slow_hertz);
    PeriodEstimate estimate(k60Hz);
    Frames frames{.estimate = estimate, .hertz = slow_hertz};
    int changes = frames.Run(Duration(std::llround(9.5e9 / slow_hertz)));
    frames.hertz = 60;
    changes += frames.Run(milliseconds(500));
    for (int frame = 0; frame < 600; ++frame) {
      changes += frames.Run(milliseconds(16));  // one frame
      ASSERT_LT(Error(estimate, 60), kWithinATickAMinute) << "at frame " << frame + 30;
    }
    // Stalls, and a minute hidden (the page said so).
    for (const Duration stall : {milliseconds(155), milliseconds(410), milliseconds(2000)}) {
      frames.at += static_cast<double>(stall.count());
      changes += frames.Run(milliseconds(100));
    }
    estimate.Pause();
    frames.at += 60e9;
    changes += frames.Run(seconds(1));
    EXPECT_EQ(changes, 0) << "period " << estimate.Period().count() << " ns";
    EXPECT_EQ(estimate.Period(), k60Hz);
  }
}

}  // namespace
}  // namespace rt::web
