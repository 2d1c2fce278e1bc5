#include "runtime/windows/frame_pacer.h"

namespace rt::windows {

namespace {

// Where nothing says otherwise.
constexpr RefreshRate kFallbackRate{60, 1};
// How often the compositor is asked again. Asking costs a call to it (under Wine, several
// round trips to its server); its period and phase drift by millionths between askings, and a
// new rate on the primary monitor shows in it within the second.
constexpr std::chrono::seconds kCompositorReread{1};
// How often the monitor's mode is read again when nothing said it changed. Windows says so
// (WM_DISPLAYCHANGE, a move to another monitor); reading the display configuration can take
// the driver a while, so this only guards against a change nobody announced.
constexpr std::chrono::seconds kMonitorReread{10};

// Times multiplied by rates outgrow 64 bits after a few days; these never do.
__extension__ using Wide = __int128;
constexpr Wide kNanosecondsPerSecond = 1'000'000'000;

Wide FloorDiv(Wide a, Wide b) {
  const Wide quotient = a / b;
  return (a % b != 0 && a < 0) ? quotient - 1 : quotient;
}

bool Due(const std::optional<TimePoint>& read, TimePoint now, Duration every) {
  return !read || now - *read >= every || now < *read;
}

}  // namespace

bool RefreshRate::Known() const {
  const std::uint64_t top = numerator;
  const std::uint64_t bottom = denominator;
  return bottom != 0 && top >= 10 * bottom && top <= 1000 * bottom;
}

bool RefreshRate::SameAs(const RefreshRate& other) const {
  // |a/b - c/d| <= 0.5 % of c/d, in whole numbers: 200 |ad - cb| <= cb.
  const Wide ad = Wide{numerator} * other.denominator;
  const Wide cb = Wide{other.numerator} * denominator;
  return Known() && other.Known() && 200 * (ad > cb ? ad - cb : cb - ad) <= cb;
}

FramePacer::FramePacer(DisplayTiming& timing) : timing_(timing), monitor_(timing.WindowMonitor()) {
  const std::optional<DisplayTiming::Compositor> compositor = timing_.CompositorTiming();
  compositor_rate_ = compositor ? compositor->rate : RefreshRate{};
  Take(compositor, std::nullopt);
}

Duration FramePacer::Period() const {
  const Wide top = kNanosecondsPerSecond * rate_.denominator;
  const Wide bottom = rate_.numerator;
  return Duration(static_cast<Duration::rep>((2 * top + bottom) / (2 * bottom)));
}

void FramePacer::Take(const std::optional<DisplayTiming::Compositor>& compositor,
                      std::optional<TimePoint> presented) {
  // The compositor's timing is its own monitor's: where the window is on another, or the two
  // disagree on the rate, the monitor's mode decides.
  const bool compositor_fits = compositor && compositor->rate.Known() && monitor_.primary &&
                               (!monitor_.rate.Known() || compositor->rate.SameAs(monitor_.rate));
  const RefreshRate rate = compositor_fits         ? compositor->rate
                           : monitor_.rate.Known() ? monitor_.rate
                                                   : kFallbackRate;
  const bool phased = compositor_fits && compositor->vblank;
  const bool restart = rate != rate_ || (from_compositor_ && !phased);
  rate_ = rate;
  from_compositor_ = phased;
  if (phased) {
    origin_ = compositor->vblank;
  } else if (presented && (restart || !origin_)) {
    // A grid of our own goes on from the last frame, as if it had been drawn at its slot.
    origin_ = *presented - Period() / 8;
  }
}

void FramePacer::Read(TimePoint presented, TimePoint now) {
  const std::optional<DisplayTiming::Compositor> compositor = timing_.CompositorTiming();
  const RefreshRate compositor_rate = compositor ? compositor->rate : RefreshRate{};
  // A new rate from the compositor is a new mode: the monitor's is read again with it.
  if (changed_ || compositor_rate != compositor_rate_ || Due(monitor_read_, now, kMonitorReread)) {
    monitor_ = timing_.WindowMonitor();
    monitor_read_ = now;
  }
  changed_ = false;
  compositor_read_ = now;
  compositor_rate_ = compositor_rate;
  Take(compositor, presented);
}

TimePoint FramePacer::VblankAfter(TimePoint t) const {
  const Wide top = kNanosecondsPerSecond * rate_.denominator;
  // Before the grid has an origin, it starts at `t`.
  const TimePoint origin = origin_.value_or(t);
  const Wide since = (t - origin).count();
  // The first n with n periods (rounded down to the nanosecond) past `since`, and that time.
  const Wide n = -FloorDiv(-(since + 1) * rate_.numerator, top);
  return origin + Duration(static_cast<Duration::rep>(FloorDiv(n * top, rate_.numerator)));
}

TimePoint FramePacer::NextSlot(TimePoint presented, TimePoint now) {
  if (changed_ || Due(compositor_read_, now, kCompositorReread)) {
    Read(presented, now);
  }
  if (!origin_) {
    origin_ = presented - Period() / 8;
  }
  // Just after the vertical blank: the frame then has nearly a whole period to reach the
  // compositor before its next one, and a timer that wakes a little late is still in time. A
  // frame presented after the blank (woken very late) takes that period: the next waits for
  // the blank after.
  return VblankAfter(presented) + Period() / 8;
}

}  // namespace rt::windows
