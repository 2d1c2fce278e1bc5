// The loop's pacing rules alone: the period they follow, a display that calls back at once,
// and a late display told apart from a hidden window.
#include "runtime/frame_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace tarvel_test {
namespace {

using namespace std::chrono_literals;
using Action = rt::FrameSchedule::Action;
using rt::Duration;
using rt::FrameSchedule;
using rt::TimePoint;

constexpr Duration k60Hz = 16'666'667ns;
constexpr Duration k144Hz = 6'944'444ns;
constexpr TimePoint kStart = TimePoint{} + 1s;

// Frames missed while unseen, counted.
int MissedFrames(FrameSchedule& schedule, TimePoint now) {
  int missed = 0;
  while (schedule.MissedFrame(now)) {
    ++missed;
  }
  return missed;
}

TEST(FrameSchedule, TheClockFollowsEachNewPeriodFromTheLastFrameWithoutDrift) {
  FrameSchedule schedule;
  schedule.Start(kStart, k60Hz, true);
  TimePoint now = kStart;
  for (int i = 0; i < 10; ++i) {
    now = schedule.NextWake(now, false);
    ASSERT_EQ(now, kStart + k60Hz * (i + 1));
    ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kFrame);
    schedule.Framed(now);
  }
  // A faster display: the next frame comes a new period after the last, and so on.
  const TimePoint last = now;
  schedule.PeriodIs(k144Hz);
  for (int i = 0; i < 1'000; ++i) {
    now = schedule.NextWake(now, false);
    ASSERT_EQ(now, last + k144Hz * (i + 1)) << "frame " << i;
    ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kFrame);
    schedule.Framed(now);
  }
  // Nonsense is not a period.
  schedule.PeriodIs(Duration::zero());
  EXPECT_EQ(schedule.Period(), k144Hz);
}

// Presents at `now` and hands the display's call `after` later to the schedule.
Action CallAfter(FrameSchedule& schedule, TimePoint& now, Duration after) {
  EXPECT_GT(schedule.NextWake(now, true), now + after);
  now += after;
  return schedule.Woke(now, true, std::nullopt);
}

TEST(FrameSchedule, ADisplayCallingBackAtOnceIsPacedByTheClockUntilItsRhythmIsTriedAgain) {
  FrameSchedule schedule;
  schedule.Start(kStart, k60Hz, true);
  TimePoint now = kStart;
  // The first quick call moves the phase; the second says it calls back whatever it is given.
  ASSERT_EQ(CallAfter(schedule, now, 2ms), Action::kFrame);
  schedule.Framed(now);
  ASSERT_EQ(CallAfter(schedule, now, 2ms), Action::kWait);
  ASSERT_TRUE(schedule.ByClock());
  // Paced by the clock, each frame a period after the last, its call read with it.
  const TimePoint paced_from = now;
  while (schedule.ByClock()) {
    now = schedule.NextWake(now, false);
    ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kFrame);
    schedule.Framed(now);
  }
  EXPECT_GE(now - paced_from, FrameSchedule::kClockPacingRetry);
  EXPECT_LT(now - paced_from, FrameSchedule::kClockPacingRetry + k60Hz * 2);
  // A new period tries the display's rhythm at once: a call as soon as a 144 Hz period is one.
  ASSERT_EQ(CallAfter(schedule, now, 2ms), Action::kFrame);
  schedule.Framed(now);
  ASSERT_EQ(CallAfter(schedule, now, 2ms), Action::kWait);
  ASSERT_TRUE(schedule.ByClock());
  schedule.PeriodIs(k144Hz);
  EXPECT_FALSE(schedule.ByClock());
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(CallAfter(schedule, now, k144Hz), Action::kFrame) << "call " << i;
    schedule.Framed(now);
  }
  // Where every call is a frame (the browser), none is too soon.
  FrameSchedule browser(true);
  browser.Start(kStart, k60Hz, true);
  now = kStart;
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(CallAfter(browser, now, 2ms), Action::kFrame) << "call " << i;
    browser.Framed(now);
  }
}

TEST(FrameSchedule, ALateDisplayIsWaitedForWatchedAndOnlyALongSilenceMeansHidden) {
  for (const Duration late : {Duration(150ms), Duration(400ms), Duration(2s)}) {
    FrameSchedule schedule;
    schedule.Start(kStart, k60Hz, true);
    TimePoint now = kStart;
    // The wake-ups in between: a period late, then watching until the silence would say hidden.
    int waits = 0;
    TimePoint wake = schedule.NextWake(now, true);
    while (wake < kStart + late) {
      ++waits;
      now = wake;
      ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kWait);
      wake = schedule.NextWake(now, true);
    }
    EXPECT_LE(waits, 1);
    EXPECT_EQ(wake, kStart + FrameSchedule::kHiddenAfterSilence);
    // The call comes: a frame at once, with nothing to catch up.
    now = kStart + late;
    ASSERT_EQ(schedule.Woke(now, true, std::nullopt), Action::kFrame) << late.count();
    schedule.Framed(now);
    EXPECT_EQ(MissedFrames(schedule, now), 0);
  }
  // Silent for longer: nobody sees the window. Every frame since the last is caught up, once
  // a second, and the first call shows it again.
  FrameSchedule schedule;
  schedule.Start(kStart, k60Hz, true);
  TimePoint now = schedule.NextWake(kStart, true);
  ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kWait);
  now = schedule.NextWake(now, true);
  ASSERT_EQ(schedule.Woke(now, false, std::nullopt), Action::kUnseen);
  EXPECT_EQ(MissedFrames(schedule, now), (now - kStart) / k60Hz);
  EXPECT_EQ(schedule.NextWake(now, true), now + FrameSchedule::kUnseenWake);
  now += 500ms;
  ASSERT_EQ(schedule.Woke(now, true, std::nullopt), Action::kSeenAgain);
  EXPECT_EQ(MissedFrames(schedule, now), (now - kStart) / k60Hz - 3s / k60Hz);
  schedule.Framed(now);
  // A platform's word that the window is hidden counts at once, and so does the one it is shown.
  ASSERT_EQ(schedule.Woke(now + 1ms, false, false), Action::kUnseen);
  ASSERT_EQ(schedule.Woke(now + 10min, false, std::nullopt), Action::kUnseen);
  EXPECT_NEAR(MissedFrames(schedule, now + 10min), 36'000, 1);
  EXPECT_EQ(schedule.Woke(now + 10min + 1ms, false, true), Action::kSeenAgain);
}

}  // namespace
}  // namespace tarvel_test
