// The Wayland frame forecast after what used to mislead it for good: slow first callbacks, and
// seconds of callbacks read late on purpose while the loop paced by its clock. It settles on
// the compositor's real period within a second, and never holds a callback longer than a
// quarter period.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "forecast_model.h"

namespace tarvel_test {
namespace {

void ExpectSettled(const Tally& tally, const FrameForecast& forecast, Duration period,
                   const std::string& name) {
  ASSERT_GT(tally.frames, 500) << name;
  EXPECT_EQ(tally.missed_repaints, 0) << name;
  EXPECT_LE(static_cast<double>(tally.wakes) / tally.frames, 1.1) << name;
  // A quarter of the period believed, which may be off by the 1 % below.
  EXPECT_LE(tally.worst_hold, period / 4 + period / 200) << name;
  EXPECT_NEAR(static_cast<double>(forecast.Period().count()), static_cast<double>(period.count()),
              0.01 * period.count())
      << name;
}

TEST(FrameForecastRecovery, SlowFirstCallbacksDoNotLeaveItAtAWrongPeriod) {
  struct Start {
    const char* name;
    Duration first;   // the first callbacks' period
    int slow;         // how many come at it
    Duration second;  // then, before the compositor's own pace
  };
  for (const Start& start :
       {Start{"ten at 24 ms", 24ms, 10, k60Hz}, Start{"27 ms, then 61 ms", 27ms, 1, 61ms},
        Start{"five at 40 ms", 40ms, 5, k60Hz}}) {
    for (const Duration actual : {k60Hz, Duration(6'944'444ns)}) {
      ModelCompositor compositor(start.first, 200us);
      const TimePoint second = TimePoint{} + 5ms + start.first * start.slow;
      compositor.Retime(second, start.second);
      compositor.Retime(second + start.second, actual);
      Client client(compositor, k60Hz);
      client.Run(TimePoint{} + 1s, TimePoint{} + 1s);
      const Tally tally = client.Run(TimePoint{} + 20s, TimePoint{} + 1s);
      ExpectSettled(tally, client.forecast(), actual,
                    std::string(start.name) + ", then " + std::to_string(actual.count()) + " ns");
    }
  }
}

TEST(FrameForecastRecovery, SecondsPacedByTheClockLeaveNoStalePhaseBehind) {
  // Learnt at 58.5 Hz; then a compositor that calls back at once, paced by the loop's clock
  // at 60 Hz for five seconds; then 60 Hz callbacks again, at another phase.
  ModelCompositor compositor(17'100us, 200us);
  compositor.Retime(TimePoint{} + 2s, 1ms);
  compositor.Retime(TimePoint{} + 7s + 3'300us, k60Hz);
  Client client(compositor, k60Hz);
  client.Run(TimePoint{} + 2s, TimePoint{} + 2s);
  client.RunByClock(TimePoint{} + 7s + 3'300us, k60Hz);
  // From the first callback on, none is held for long nor read late.
  const Tally resumed = client.Run(TimePoint{} + 8s, TimePoint{} + 7s);
  EXPECT_LE(resumed.worst_hold, k60Hz / 4 + k60Hz / 200);
  EXPECT_LE(resumed.worst_lateness, k60Hz / 4 + 1ms);
  const Tally tally = client.Run(TimePoint{} + 30s, TimePoint{} + 8s);
  ExpectSettled(tally, client.forecast(), k60Hz, "after clock pacing");
}

}  // namespace
}  // namespace tarvel_test
