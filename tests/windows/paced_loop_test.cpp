// The Windows backend's frame pacing as the event loop drives it: Form1, run by the loop on a
// backend whose form's frames are paced as on Windows, while the display changes its rate and
// the window moves between monitors. After a few frames of settling, every refresh of the
// display shows exactly one frame, with one tick more than the last, for as long as it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_headless.h"
#include "windows/paced_backend.h"

namespace rt::windows {
namespace {

using namespace std::chrono_literals;
using tarvel_test::At;

constexpr RefreshRate k60{60, 1};
constexpr RefreshRate k144{144, 1};
constexpr RefreshRate k5994{60000, 1001};

struct Shown {
  TimePoint at;
  std::int64_t counter;
  std::int64_t refresh;  // the display's refresh period it fell in
  int segment;           // how many changes of the display came before it
};

class PacedRun {
 public:
  PacedRun() {
    headless.OnPresent([this] {
      shown_.push_back(
          {headless.Now(), handles_.code->Counter, display.PeriodIndex(headless.Now()), segment_});
    });
  }

  // The display changes at `when`: `apply` says how.
  void ChangeAt(TimePoint when, std::function<void(FakeDisplay&)> apply, bool told) {
    backend.ChangeAt({when,
                      [this, apply = std::move(apply)](FakeDisplay& changed) {
                        apply(changed);
                        ++segment_;
                        changed_at_.push_back(headless.Now());
                      },
                      told});
  }
  int Run(Duration until) {
    headless.CloseAt(At(until));
    return RunProject(tarvel_test::Form1Project(handles_), backend);
  }
  double WaitsAFrame() const {
    return static_cast<double>(backend.Waits()) / static_cast<double>(shown_.size());
  }

  // The frames, after the first `settle` of each segment and `settle_for` after each change,
  // that did not come one refresh and one tick after the frame before; and how many were
  // looked at.
  std::pair<int, int> Faults(int settle, Duration settle_for, std::string& where) const {
    int faults = 0;
    int looked_at = 0;
    int in_segment = 0;
    for (std::size_t i = 1; i < shown_.size(); ++i) {
      const Shown& before = shown_[i - 1];
      const Shown& now = shown_[i];
      in_segment = now.segment == before.segment ? in_segment + 1 : 0;
      const TimePoint changed = now.segment > 0 ? changed_at_[now.segment - 1] : TimePoint{};
      if (in_segment < settle || now.at < changed + settle_for) {
        continue;
      }
      ++looked_at;
      if (now.refresh - before.refresh != 1 || now.counter - before.counter != 1) {
        if (faults++ == 0) {
          where = "segment " + std::to_string(now.segment) + " at " +
                  std::to_string((now.at - TimePoint{}).count()) + " ns: refresh +" +
                  std::to_string(now.refresh - before.refresh) + ", ticks +" +
                  std::to_string(now.counter - before.counter);
        }
      }
    }
    return {faults, looked_at};
  }

  // In this order: the backend stands on the other two.
  HeadlessBackend headless;
  FakeDisplay display;
  PacedBackend backend{headless, display};

 private:
  tarvel_test::Form1Handles handles_;
  std::vector<Shown> shown_;
  std::vector<TimePoint> changed_at_;
  int segment_ = 0;
};

// The display's mode becomes `rate`, its refreshes starting afresh a little after `when`.
std::function<void(FakeDisplay&)> NewMode(RefreshRate rate, TimePoint when) {
  return [rate, when](FakeDisplay& display) {
    display.rate = rate;
    display.epoch = when + 2500us;
  };
}

TEST(WindowsPacedLoop, FollowsEveryChangeOfRateWithOneTickEachRefreshForAnHour) {
  // Told by Windows (WM_DISPLAYCHANGE), the new rate holds from the next frame or two; untold,
  // from the pacer's next look at the compositor, within a second. Each rate holds a quarter of
  // the run: an hour when told, four minutes when not.
  for (const bool told : {true, false}) {
    const std::chrono::minutes quarter(told ? 15 : 1);
    PacedRun run;
    run.display.epoch = At(3ms);
    run.display.now = [&run] { return run.backend.Now(); };
    run.backend.BusyEvery(500, 4ms);
    const RefreshRate rates[] = {k144, k5994, k60};
    for (int i = 0; i < 3; ++i) {
      const TimePoint when = At(quarter * (i + 1) + 4ms);
      run.ChangeAt(when, NewMode(rates[i], when), told);
    }
    ASSERT_EQ(run.Run(quarter * 4), 0);
    std::string where;
    const auto [faults, looked_at] = run.Faults(3, told ? 0s : 1100ms, where);
    EXPECT_EQ(faults, 0) << (told ? "told: " : "untold: ") << where;
    // A quarter each at 60, 144, 59.94 and 60 Hz: 19 436 frames a minute, less those settling;
    // one wake-up each.
    EXPECT_GT(looked_at, 19'436 * quarter.count() - (told ? 10 : 3 * 160));
    EXPECT_LE(run.WaitsAFrame(), 1.01);
  }
}

TEST(WindowsPacedLoop, MovedBetweenA60AndA144HzMonitorWithOneTickEachRefresh) {
  // The compositor times the 60 Hz primary monitor. On the 144 Hz one the window keeps that
  // monitor's own rate, at a phase of its own: set here a millisecond or two before its first
  // frame there, as the test cannot know what a real one would be.
  PacedRun run;
  run.display.epoch = run.display.primary_epoch = At(3ms);
  run.display.now = [&run] { return run.backend.Now(); };
  for (int i = 0; i < 4; ++i) {
    // Just before a frame's slot on the primary monitor (a vertical blank at 3 ms past the
    // minute, the slot 2 ms after it).
    const TimePoint when = At(std::chrono::minutes(i + 1) + 4ms);
    const bool away = i % 2 == 0;
    run.ChangeAt(
        when,
        [away, when](FakeDisplay& display) {
          display.primary = !away;
          display.rate = away ? k144 : k60;
          display.epoch = away ? when : display.primary_epoch;
        },
        true);
  }
  ASSERT_EQ(run.Run(std::chrono::minutes(5)), 0);
  std::string where;
  const auto [faults, looked_at] = run.Faults(3, 0s, where);
  EXPECT_EQ(faults, 0) << where;
  // Three minutes at 60 Hz and two at 144: 28 080 frames, one wake-up each.
  EXPECT_GT(looked_at, 28'000);
  EXPECT_LE(run.WaitsAFrame(), 1.01);
}

}  // namespace
}  // namespace rt::windows
