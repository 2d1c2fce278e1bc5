// The Wayland frame forecast against a model compositor: how often the client wakes for each
// frame, and how late it reads each frame callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "forecast_model.h"

namespace tarvel_test {
namespace {

struct Pace {
  const char* name;
  Duration nominal;  // what the output says
  Duration actual;   // what the compositor does
  Duration jitter;
};

class FrameForecastPace : public ::testing::TestWithParam<Pace> {};

TEST_P(FrameForecastPace, OneWakeUpAFrameEveryCallbackReadSoonAndNoRepaintMissed) {
  const Pace pace = GetParam();
  ModelCompositor compositor(pace.actual, pace.jitter);
  Client client(compositor, pace.nominal);
  // A second to learn the pace, then a minute counted.
  const Tally tally = client.Run(TimePoint{} + 61s, TimePoint{} + 1s);
  ASSERT_GT(tally.frames, 1000);
  const double per_frame = static_cast<double>(tally.wakes) / tally.frames;
  EXPECT_LE(per_frame, 1.1) << tally.wakes << " wake-ups for " << tally.frames << " frames";
  EXPECT_GE(per_frame, 1.0);
  EXPECT_EQ(tally.missed_repaints, 0);
  // Read soon enough for the next commit to be in time for the next repaint: within a quarter
  // period's margin, the jitter of the callback and of the sighting forecast from, and a little
  // for the learnt period's error.
  EXPECT_LE(tally.worst_lateness, pace.actual / 4 + 2 * pace.jitter + pace.actual / 16);
  EXPECT_NEAR(static_cast<double>(client.forecast().Period().count()),
              static_cast<double>(pace.actual.count()), 0.01 * pace.actual.count());
  // Each frame follows its callback's reading, so on a steady compositor readings keep a steady
  // period: the 1st to 99th percentile within a millisecond of it (a twentieth, when slower).
  if (pace.jitter <= 300us) {
    std::vector<Duration> intervals = tally.read_intervals;
    std::sort(intervals.begin(), intervals.end());
    const Duration room = std::max<Duration>(1ms, pace.actual / 20);
    EXPECT_GE(intervals[intervals.size() / 100], pace.actual - room);
    EXPECT_LE(intervals[intervals.size() * 99 / 100], pace.actual + room);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, FrameForecastPace,
    ::testing::Values(Pace{"AsTheOutputSays", k60Hz, k60Hz, 200us},
                      // Nested weston: 60 Hz claimed, 51.6 Hz done.
                      Pace{"SlowerThanTheOutputSays", k60Hz, 19'380us, 300us},
                      // The same on a busy machine: callbacks a few milliseconds early or late.
                      Pace{"SlowerAndJittery", k60Hz, 19'380us, 2'500us},
                      Pace{"HalfTheOutputsRate", k60Hz, 2 * k60Hz, 300us},
                      Pace{"FasterThanTheOutputSays", k60Hz, 6'944us, 100us},
                      Pace{"RefreshUnknownAndSteady", Duration::zero(), 13'333us, 0us}),
    [](const ::testing::TestParamInfo<Pace>& info) { return std::string(info.param.name); });

TEST(FrameForecast, CallbacksThatStrayFurtherThanTheMarginAreNotHeld) {
  // mutter 43 nested on a busy machine: its callbacks come up to half a period early or late.
  // A callback caught on an early look is passed on at once: holding it would steady nothing,
  // and would cost one more wake-up and delay a commit its next repaint may then miss.
  ModelCompositor stray(k60Hz, 8ms);
  Client client(stray, k60Hz);
  const Tally tally = client.Run(TimePoint{} + 21s, TimePoint{} + 1s);
  ASSERT_GT(tally.frames, 1000);
  EXPECT_EQ(tally.worst_hold, Duration::zero());
  // A steady compositor's callbacks are still held to their usual time.
  ModelCompositor steady(k60Hz, 200us);
  Client steady_client(steady, k60Hz);
  EXPECT_GT(steady_client.Run(TimePoint{} + 21s, TimePoint{} + 1s).worst_hold, Duration::zero());
}

TEST(FrameForecast, HiddenThenShownAtAnotherPhaseItRelearnsWithinAFewFrames) {
  ModelCompositor compositor(k60Hz, 200us);
  // Shown again 7.3 ms off the old phase.
  compositor.Hide(TimePoint{} + 2s, TimePoint{} + 4s);
  compositor.Retime(TimePoint{} + 4s + 7'300us, k60Hz);
  Client client(compositor, k60Hz);
  client.Run(TimePoint{} + 4s, TimePoint{} + 4s);
  const Tally settling = client.Run(TimePoint{} + 4'100ms, TimePoint{} + 4s);
  EXPECT_LE(settling.wakes, settling.frames + 4);
  const Tally after = client.Run(TimePoint{} + 30s, TimePoint{} + 4'100ms);
  EXPECT_LE(static_cast<double>(after.wakes) / after.frames, 1.1);
  EXPECT_EQ(after.missed_repaints, 0);
}

TEST(FrameForecast, ACompositorThatChangesItsRateIsFollowed) {
  ModelCompositor compositor(k60Hz, 200us);
  compositor.Retime(TimePoint{} + 10s, 20ms);  // the output switched to 50 Hz
  Client client(compositor, k60Hz);
  client.Run(TimePoint{} + 11s, TimePoint{} + 11s);
  const Tally after = client.Run(TimePoint{} + 40s, TimePoint{} + 11s);
  EXPECT_LE(static_cast<double>(after.wakes) / after.frames, 1.1);
  EXPECT_EQ(after.missed_repaints, 0);
  EXPECT_NEAR(static_cast<double>(client.forecast().Period().count()), 20e6, 0.2e6);
}

TEST(FrameForecast, WithoutASightingOrOnceOverdueItWatches) {
  FrameForecast forecast(k60Hz);
  const TimePoint start = TimePoint{} + 1s;
  forecast.Committed();
  EXPECT_FALSE(forecast.LookAt(start)) << "no sighting yet";
  forecast.CalledBack(start, true);
  forecast.Committed();
  // About a period after the sighting: a quarter period before it while the period is not yet
  // borne out, as much after once it is.
  const std::optional<TimePoint> look = forecast.LookAt(start + 1ms);
  ASSERT_TRUE(look);
  EXPECT_GE(*look, start + k60Hz * 3 / 4);
  EXPECT_LE(*look, start + k60Hz * 5 / 4);
  // Looked, and nothing came: from then on the connection is watched.
  EXPECT_FALSE(forecast.LookAt(*look));
  EXPECT_FALSE(forecast.LookAt(start + 1s));
}

}  // namespace
}  // namespace tarvel_test
