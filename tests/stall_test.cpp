// The loop on a compositor that stalls while the window is seen: the first frame after the
// stall comes with its call and carries one tick more than the last, never a burst, and one
// tick a frame follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "shown_run.h"

namespace tarvel_test {
namespace {

using namespace std::chrono_literals;

constexpr rt::DisplayModel kCompositor{.phase = 3ms, .latch = 1ms, .delay = 300us, .release = 70us};

TEST(Stall, AFrameLateOnceComesWithItsCallWithOneTickMoreAndNoBurst) {
  for (const rt::Duration late : {rt::Duration(150ms), rt::Duration(400ms), rt::Duration(2s)}) {
    const rt::Duration from = 2s + 5ms;
    const ShownRun run(kCompositor, 8s, [&](rt::HeadlessBackend& b) { b.StallAt(At(from), late); });
    ASSERT_EQ(run.status, 0) << late.count();
    const auto after = std::find_if(run.presents.begin(), run.presents.end(),
                                    [&](rt::Duration at) { return at >= from; });
    ASSERT_NE(after, run.presents.end());
    const auto i = static_cast<std::size_t>(after - run.presents.begin());
    // The call comes with the stall's end and its repaint; the frame with it.
    EXPECT_EQ(run.presents[i], from + late + kCompositor.delay) << late.count();
    EXPECT_EQ(run.counts[i], run.counts[i - 1] + 1) << late.count();
    EXPECT_TRUE(run.Faults(i + 1).empty()) << late.count();
    // One wake-up a frame, and a few for the stall.
    EXPECT_LE(run.backend.Waits(), run.backend.Presents() + 4) << late.count();
  }
}

TEST(Stall, ACompositorJustOverATenthOfASecondLateAgainAndAgainGetsOneTickAFrame) {
  rt::DisplayModel slow = kCompositor;
  slow.delay = 101ms;
  const ShownRun run(slow, 30s, [](rt::HeadlessBackend&) {});
  ASSERT_EQ(run.status, 0);
  ASSERT_GT(run.presents.size(), 200U);
  for (std::size_t i = 1; i < run.presents.size(); ++i) {
    ASSERT_EQ(run.counts[i], run.counts[i - 1] + 1) << "frame " << i;
    // Each frame follows its call, a repaint and the delay after the one before.
    ASSERT_LE(run.presents[i] - run.presents[i - 1], slow.delay + slow.period + 1ms)
        << "frame " << i;
  }
  EXPECT_LE(run.WaitsAFrame(), 2.05);
}

}  // namespace
}  // namespace tarvel_test
