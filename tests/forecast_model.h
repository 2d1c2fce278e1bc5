// A model compositor for the Wayland frame forecast, and a client that waits for its frame
// callbacks as the Wayland backend does: how often it wakes for each frame, how late it reads
// each callback, and whether any of its frames missed a repaint.
#pragma once

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include "runtime/wayland/frame_forecast.h"

namespace tarvel_test {

using namespace std::chrono_literals;
using rt::Duration;
using rt::TimePoint;
using rt::wayland::FrameForecast;

inline constexpr Duration k60Hz = 16'666'667ns;

// A compositor that repaints every `period`, each repaint a little early or late by up to
// `jitter`, and sends a frame callback at the first repaint after a commit. While hidden it
// sends none.
class ModelCompositor {
 public:
  ModelCompositor(Duration period, Duration jitter) : jitter_(jitter) {
    runs_.push_back({TimePoint{} + 5ms, period});
  }

  // From `at` on it repaints every `period`, the first time at `at`: a new rate and phase.
  void Retime(TimePoint at, Duration period) { runs_.push_back({at, period}); }
  void Hide(TimePoint from, TimePoint to) {
    hidden_from_ = from;
    hidden_to_ = to;
  }

  // The period of its repaints at `t`.
  Duration PeriodAt(TimePoint t) const {
    std::size_t r = 0;
    while (r + 1 < runs_.size() && runs_[r + 1].start <= t) {
      ++r;
    }
    return runs_[r].period;
  }

  // When the callback for a frame committed at `commit` comes.
  TimePoint CallbackFor(TimePoint commit) const {
    std::size_t r = 0;
    while (r + 1 < runs_.size() && runs_[r + 1].start <= commit) {
      ++r;
    }
    for (; r < runs_.size(); ++r) {
      const Run& run = runs_[r];
      const TimePoint end = r + 1 < runs_.size() ? runs_[r + 1].start : TimePoint::max();
      for (long long n = std::max<long long>(0, (commit - run.start) / run.period - 1);; ++n) {
        const TimePoint at = run.start + run.period * n + Jitter(r, n);
        if (at >= end) {
          break;
        }
        if (at > commit && !(at >= hidden_from_ && at < hidden_to_)) {
          return at;
        }
      }
    }
    return TimePoint::max();
  }

 private:
  struct Run {
    TimePoint start;
    Duration period;
  };
  // Each repaint's jitter is drawn once: the same whenever it is asked for.
  Duration Jitter(std::size_t run, long long n) const {
    std::mt19937 draw(static_cast<std::uint32_t>(n * 7919 + static_cast<long long>(run) * 31));
    std::uniform_int_distribution<long long> off(-jitter_.count(), jitter_.count());
    return Duration(off(draw));
  }

  Duration jitter_;
  std::vector<Run> runs_;
  TimePoint hidden_from_ = TimePoint::max();
  TimePoint hidden_to_ = TimePoint::max();
};

struct Tally {
  int frames = 0;
  int wakes = 0;
  Duration worst_lateness{};  // from a callback's coming to its reading
  Duration worst_hold{};      // from its reading to its passing on
  int missed_repaints = 0;    // a commit that was too late for the repaint after its callback
  std::vector<Duration> read_intervals;  // between the readings of successive callbacks
};

// A client that draws a frame the moment a callback is passed on, as Tarvel does: it commits
// `work` later and then waits as the Wayland backend would, asleep until the forecast's time
// and watching the connection from then on. Counts from `count_from` on.
class Client {
 public:
  Client(ModelCompositor& compositor, Duration nominal)
      : compositor_(compositor), forecast_(nominal) {}

  Tally Run(TimePoint until, TimePoint count_from) {
    Tally tally;
    TimePoint previous{};
    TimePoint previous_read{};
    while (now_ < until) {
      now_ += kWork;
      forecast_.Committed();
      const TimePoint comes = compositor_.CallbackFor(now_);
      int wakes = 0;
      Duration hold{};
      Duration lateness{};
      for (;;) {
        ++wakes;
        bool watched = true;
        if (const std::optional<TimePoint> look = forecast_.LookAt(now_)) {
          now_ = *look;
          if (comes > now_) {
            continue;
          }
          watched = false;
        } else {
          now_ = comes;
        }
        const TimePoint read = now_;
        now_ = forecast_.CalledBack(read, watched);
        hold = now_ - read;
        lateness = read - comes;
        break;
      }
      if (comes >= count_from && previous != TimePoint{}) {
        ++tally.frames;
        tally.wakes += wakes;
        tally.worst_lateness = std::max(tally.worst_lateness, lateness);
        tally.worst_hold = std::max(tally.worst_hold, hold);
        tally.missed_repaints += comes - previous > compositor_.PeriodAt(comes) * 3 / 2;
        tally.read_intervals.push_back(now_ - previous_read);
      }
      previous_read = now_;
      previous = comes;
    }
    return tally;
  }

  // Paced by its clock until `until`, every `period`, reading each callback with the frame
  // after it came, as the loop does with a compositor that calls back at once.
  void RunByClock(TimePoint until, Duration period) {
    forecast_.PacedByClock(true);
    while (now_ < until) {
      now_ += kWork;
      forecast_.Committed();
      const TimePoint comes = compositor_.CallbackFor(now_);
      const TimePoint frame = now_ - kWork + period;
      now_ = std::max(frame, comes);
      forecast_.CalledBack(now_, comes > frame);
    }
    forecast_.PacedByClock(false);
  }

  const FrameForecast& forecast() const { return forecast_; }

 private:
  static constexpr Duration kWork = 300us;  // a tick and a painted frame, generously
  ModelCompositor& compositor_;
  FrameForecast forecast_;
  TimePoint now_{};
};

}  // namespace tarvel_test
