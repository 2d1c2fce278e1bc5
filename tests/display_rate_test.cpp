// The loop on a display whose rate changes while it runs, one the window moves between, and one
// that starts slowly: every repaint shows exactly one tick more than the one before, after a
// few frames of settling at most.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "shown_run.h"

namespace tarvel_test {
namespace {

using namespace std::chrono_literals;

constexpr rt::Duration k60Hz = rt::HeadlessBackend::k60Hz;
constexpr rt::Duration k144Hz = 6'944'444ns;
constexpr rt::Duration k59_94Hz = 16'683'333ns;

struct Change {
  rt::Duration at;
  rt::Duration period;
};

// A compositor that calls back just after its repaint (as sway does), and a display that only
// refreshes, paced by our clock (as on X11).
constexpr rt::DisplayModel kCompositor{.phase = 3ms, .latch = 1ms, .delay = 300us, .release = 70us};
constexpr rt::DisplayModel kRefreshOnly{.phase = 3ms, .calls_back = false};
// The platform says so a little after the display has changed: two repaints at 144 Hz.
constexpr rt::Duration kToldAfter = 15ms;
// Repaints after a change in which the picture may still settle.
constexpr int kSettling = 4;

// Runs Form1 on `model` through `changes` and expects no fault outside the settling after each.
void ExpectOneTickEveryRepaint(const rt::DisplayModel& model, const std::vector<Change>& changes,
                               rt::Duration duration, const std::string& name) {
  const ShownRun run(model, duration, [&](rt::HeadlessBackend& b) {
    for (const Change& change : changes) {
      b.RetimeAt(At(change.at), change.period);
      b.PeriodChangeAt(At(change.at + kToldAfter), change.period);
    }
  });
  ASSERT_EQ(run.status, 0) << name;
  std::vector<rt::Duration> unsettled;
  for (const rt::Duration fault : run.Faults()) {
    const bool settling = std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
      return fault >= change.at && fault <= change.at + kSettling * change.period;
    });
    if (!settling) {
      unsettled.push_back(fault);
    }
  }
  EXPECT_TRUE(unsettled.empty()) << name << ": " << unsettled.size() << " faults, the first at "
                                 << unsettled.front().count() << " ns";
  EXPECT_LE(run.WaitsAFrame(), 1.01) << name;
  // As many frames as repaints, to the frame: the loop kept the display's pace throughout.
  const rt::Duration last_change = changes.back().at;
  const auto since = std::count_if(run.presents.begin(), run.presents.end(),
                                   [&](rt::Duration at) { return at >= last_change + 1s; });
  EXPECT_NEAR(static_cast<double>(since),
              static_cast<double>((duration - last_change - 1s) / changes.back().period), 2.0)
      << name;
}

TEST(DisplayRate, EveryRepaintShowsOneTickAcrossRateChangesAndNothingDriftsInAnHour) {
  const std::vector<Change> changes = {
      {10s, k144Hz}, {20s + 3'100us, k59_94Hz}, {30s + 11ms, k60Hz}};
  // Paced by the clock, a period off by a little would drift through the refreshes in time; a
  // compositor's calls keep the phase, so two minutes tell as much as an hour.
  ExpectOneTickEveryRepaint(kRefreshOnly, changes, 1h, "refresh only");
  ExpectOneTickEveryRepaint(kCompositor, changes, 2min, "compositor");
}

TEST(DisplayRate, EveryRepaintShowsOneTickOnAWindowMovedBetweenA60AndA144HzOutput) {
  std::vector<Change> changes;
  for (int move = 1; move <= 8; ++move) {
    // Each output repaints at a phase of its own.
    changes.push_back({move * 7s + move * 1'300us, move % 2 == 1 ? k144Hz : k60Hz});
  }
  ExpectOneTickEveryRepaint(kCompositor, changes, 70s, "compositor");
  ExpectOneTickEveryRepaint(kRefreshOnly, changes, 70s, "refresh only");
}

TEST(DisplayRate, AfterTenSlowFramesEachFrameShowsOneTick) {
  // The first ten repaints 24 ms apart (a loaded machine starting up), then 60 Hz.
  for (const rt::DisplayModel& model :
       {kCompositor, rt::DisplayModel{.phase = 5ms, .latch = 7ms}}) {
    rt::DisplayModel slow = model;
    slow.period = 24ms;
    const ShownRun run(
        slow, 20s, [&](rt::HeadlessBackend& b) { b.RetimeAt(At(slow.phase + 10 * 24ms), k60Hz); });
    ASSERT_EQ(run.status, 0);
    const std::vector<rt::Duration> faults = run.Faults(11);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first at "
                                << faults.front().count() << " ns";
    EXPECT_GE(run.presents.size(), 1'190U);
  }
}

}  // namespace
}  // namespace tarvel_test
