#include "runtime/web/period_estimate.h"

#include <algorithm>
#include <cmath>

namespace rt::web {

namespace {

// A longer gap is a stall or a pause, not the display's rhythm (no display is slower than 4 Hz).
constexpr Duration kLongestGap = std::chrono::milliseconds(250);
// Periods averaged before the frames overrule what was assumed, or a new rate the old: half a
// second at 60 Hz, more than a slow start lasts (a page's first dozen frames late, say).
constexpr double kFewest = 30;
// A gap of up to this many periods (three frames dropped) still counts towards the average.
constexpr Duration::rep kMostPeriods = 4;
// How far from a whole number of periods a gap may be and still count, as a part of the period:
// browsers' stamps are up to a millisecond off, a period at 144 Hz is 6.9 ms.
constexpr double kTolerance = 0.25;
// How far the average may be from the typical gap before it is taken for another rate's.
constexpr double kOtherRate = 0.125;
// How long the average remembers, about: stamps a millisecond off average out to a few parts in a
// hundred thousand over it, and a rate close to the old one (59.94 after 60 Hz) has replaced it
// within a few times this.
constexpr double kMemoryNanoseconds = 20e9;
// Frames the estimate follows the average over.
constexpr double kSmoothing = 64;
// How far off a browser's stamp may be: some round them to the millisecond, some jitter them.
constexpr double kStampNoiseNanoseconds = 1e6;
// A change smaller than this part of the period is not worth telling: a minute of ticks caught up
// at the old period would be off by half a tick at 144 Hz.
constexpr double kMeaningful = 1.0 / 15000;

}  // namespace

bool PeriodEstimate::Frame(TimePoint time) {
  if (last_ && time > *last_ && time - *last_ <= kLongestGap) {
    Take(time - *last_);
  }
  if (!last_ || time > *last_) {
    last_ = time;
  }
  if (periods_ < kFewest) {
    return false;
  }
  // The average's newest end is one stamp, with all its error; following it over the last few
  // dozen frames spreads that too.
  const double average = gaps_ / periods_;
  followed_ = std::min(followed_ + 1, kSmoothing);
  smooth_ += (average - smooth_) / followed_;
  const double estimate = smooth_;
  const auto told = static_cast<double>(period_.count());
  // Over a short span the stamps' noise is a larger part of the average: a change counts once it
  // is larger than that too.
  const double noise = kStampNoiseNanoseconds / gaps_;
  if (std::abs(estimate - told) <= told * std::max(kMeaningful, noise)) {
    return false;
  }
  period_ = Duration(std::llround(estimate));
  return true;
}

void PeriodEstimate::Take(Duration gap) {
  recent_[next_] = gap;
  next_ = (next_ + 1) % kRecent;
  count_ = std::min(count_ + 1, kRecent);
  Duration typical = Typical();
  const auto length = static_cast<double>(typical.count());
  if (periods_ > 0 && std::abs(gaps_ / periods_ - length) > length * kOtherRate) {
    // Another rate: the average and the older gaps are of the old one, which the median has just
    // left; what follows is measured afresh.
    gaps_ = periods_ = smooth_ = followed_ = 0;
    recent_[0] = gap;
    next_ = count_ = 1;
    typical = gap;
  }
  // Against the average once there is one: the median of stamps rounded to the millisecond is
  // itself up to a millisecond off.
  Average(gap, periods_ > 0 ? Duration(std::llround(gaps_ / periods_)) : typical);
}

Duration PeriodEstimate::Typical() const {
  std::array<Duration, kRecent> sorted = recent_;
  const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), middle, end);
  return *middle;
}

void PeriodEstimate::Average(Duration gap, Duration typical) {
  const Duration::rep whole = (gap + typical / 2) / typical;
  const auto off = static_cast<double>(std::chrono::abs(gap - whole * typical).count());
  if (whole < 1 || whole > kMostPeriods ||
      off > kTolerance * static_cast<double>(typical.count())) {
    return;
  }
  // What came before fades by the time this gap spans, so a faster display is not forgotten faster.
  const auto length = static_cast<double>(gap.count());
  const double keep = std::exp(-length / kMemoryNanoseconds);
  gaps_ = gaps_ * keep + length;
  periods_ = periods_ * keep + static_cast<double>(whole);
}

}  // namespace rt::web
