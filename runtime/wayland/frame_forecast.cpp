#include "runtime/wayland/frame_forecast.h"

#include <algorithm>
#include <chrono>

namespace rt::wayland {

namespace {

using namespace std::chrono_literals;

// The longest stretch of callbacks between two early looks: about half a second at 60 Hz. After
// a surprise the forecast looks early at the next callback, and doubles the stretch each time
// it is borne out, so a wrong period is found before it can drift far.
constexpr int kLongestStretch = 30;
// The period is the mean over about this many callbacks, measured between exact sightings: long
// enough that a compositor's jitter averages out, short enough to follow a change of rate.
constexpr int kCallbacksRemembered = 60;
// A period far from the one believed (half or one and a half times it, or further) may be a
// hidden window or a missed repaint; it is believed once it has been seen this often in a row.
constexpr int kOutlierToBelieve = 3;

}  // namespace

FrameForecast::FrameForecast(Duration nominal_period)
    : period_(nominal_period > Duration::zero() ? nominal_period
                                                : std::chrono::duration_cast<Duration>(1s) / 60),
      jitter_room_(period_ / 4) {}

void FrameForecast::Restart(Duration nominal) {
  const bool awaiting = awaiting_;
  const bool by_clock = by_clock_;
  *this = FrameForecast(nominal);
  awaiting_ = awaiting;
  by_clock_ = by_clock;
}

void FrameForecast::ForgetPhase() {
  anchor_.reset();
  since_anchor_ = 0;
  watch_next_ = false;
  stretch_ = 1;
}

void FrameForecast::PacedByClock(bool by_clock) {
  by_clock_ = by_clock;
  ForgetPhase();
  // The compositor's pace may have changed meanwhile (it was given frames at the clock's): the
  // period believed is a first guess again.
  measured_ = 0;
}

TimePoint FrameForecast::Due() const {
  // Asked only once a callback has been seen; before, the epoch stands in.
  return anchor_.value_or(TimePoint{}) + period_ * (since_anchor_ + 1);
}

Duration FrameForecast::Margin() const {
  return std::clamp(jitter_room_, period_ / 64, period_ / 4);
}

std::optional<TimePoint> FrameForecast::LookAt(TimePoint now) const {
  if (!awaiting_ || !anchor_ || watch_next_ || by_clock_) {
    return std::nullopt;
  }
  // After the due time by the margin the compositor's jitter needs (up to a quarter period on a
  // busy machine, still long before the commit that follows must reach the next repaint): the
  // frame then follows each callback at the same delay, so frames keep a steady period. An
  // early look comes a quarter period before, to be watching when the callback comes.
  const TimePoint look = since_anchor_ + 1 >= stretch_ ? Due() - period_ / 4 : Due() + Margin();
  if (look <= now) {
    return std::nullopt;  // looked already, or it is overdue
  }
  return look;
}

TimePoint FrameForecast::CalledBack(TimePoint now, bool watched) {
  awaiting_ = false;
  if (by_clock_) {
    return now;
  }
  if (!anchor_) {
    if (watched) {
      anchor_ = now;
    }
    return now;
  }
  const bool early_look = !watch_next_ && since_anchor_ + 1 >= stretch_;
  if (!watched) {
    ++since_anchor_;
    if (early_look) {
      // It came even before the early look: the forecast is off by more than a quarter
      // period. Watch for the next one, and look early again after it.
      watch_next_ = true;
      stretch_ = 1;
    }
    return now;
  }
  // Seen on an early look sooner than it is usually read: passed on at that time, and never
  // later than the margin after it came (a forecast found wrong by this very callback must not
  // hold it long).
  const TimePoint usual = Due() + Margin();
  const Duration off = now > Due() ? now - Due() : Due() - now;
  // Room for twice the latest deviation, shrinking by a quarter for each sighting that needs
  // less.
  const Duration jitter_seen = jitter_room_;
  jitter_room_ = std::max(2 * off, jitter_room_ - jitter_room_ / 4);
  const int callbacks = since_anchor_ + 1;
  const bool believed = LearnPeriod(now - *anchor_, callbacks);
  // Off by more than a look's margin: the period may be wrong, or have changed. Look early
  // again soon, and let new measurements count for more.
  const bool surprise = !believed || off > period_ / 4;
  if (surprise) {
    stretch_ = 1;
    measured_ /= 2;
  } else {
    stretch_ = std::min(stretch_ * 2, kLongestStretch);
  }
  // After a surprise, the next callback is watched from the commit on too, for a period
  // measured between two callbacks in a row.
  watch_next_ = surprise && callbacks > 1;
  anchor_ = now;
  since_anchor_ = 0;
  // Held only while the compositor's callbacks keep within the margin: one that strays further
  // (mutter nested, say, its repaints late or early by a third of a period or more) calls back
  // no steadier for the hold, which would only cost one more wake-up and a later commit.
  const bool steady = jitter_seen <= period_ / 4;
  return early_look && steady ? std::clamp(usual, now, now + Margin()) : now;
}

bool FrameForecast::LearnPeriod(Duration interval, int callbacks) {
  const Duration sample = interval / callbacks;
  if (callbacks > 1) {
    // Callbacks read late between: a repaint missed would add a period over the whole stretch,
    // and half of that is not learnt (slow drift, such as 59.94 Hz against 60, is far less).
    // Shorter is learnt, within reach: far shorter needs callbacks in a row to be believed.
    if (sample > period_ / 2 && sample <= period_ + period_ / (2 * callbacks)) {
      Learn(interval, callbacks);
      return true;
    }
    return false;
  }
  if (sample > period_ / 2 && sample < period_ * 3 / 2) {
    Learn(interval, callbacks);
    return true;
  }
  // Far off: believed only when about the same is seen again and again (a compositor that
  // really is that much slower or faster than its output says).
  const Duration off = sample > outlier_ ? sample - outlier_ : outlier_ - sample;
  if (outliers_seen_ > 0 && off < outlier_ / 8) {
    ++outliers_seen_;
  } else {
    outlier_ = sample;
    outliers_seen_ = 1;
  }
  if (outliers_seen_ >= kOutlierToBelieve) {
    period_ = outlier_;
    measured_ = 0;
    outliers_seen_ = 0;
  }
  return false;
}

void FrameForecast::Learn(Duration interval, int callbacks) {
  outliers_seen_ = 0;
  // The mean over every callback measured (as far as remembered): a measurement over many
  // callbacks counts for as many.
  period_ = (period_ * measured_ + interval) / (measured_ + callbacks);
  measured_ = std::min(measured_ + callbacks, kCallbacksRemembered);
}

}  // namespace rt::wayland
