#include "runtime/frame_schedule.h"

#include <algorithm>

namespace rt {

void FrameSchedule::Start(TimePoint now, Duration period, bool visible) {
  period_ = period;
  last_frame_ = now;
  next_frame_ = now + period_;
  awaiting_display_ = false;
  making_ = Made::kByClock;
  visible_ = visible;
  silent_ = false;
  unseen_wake_ = now + kUnseenWake;
  moved_phase_ = false;
  by_clock_ = false;
}

void FrameSchedule::PeriodIs(Duration period) {
  if (period <= Duration::zero() || period == period_) {
    return;
  }
  period_ = period;
  // The clock's next frame (or, unseen, the next to catch up) is a new period after the last.
  next_frame_ = last_frame_ + period_;
  // Calls that came too soon for the old period may be the new one's rhythm.
  moved_phase_ = false;
  by_clock_ = false;
}

TimePoint FrameSchedule::NextWake(TimePoint now, bool awaiting_display) {
  awaiting_display_ = awaiting_display;
  if (Unseen()) {
    // The display is watched all the while: its first call shows the window again.
    return unseen_wake_;
  }
  if (!awaiting_display_) {
    return next_frame_;
  }
  // The display's call paces the next frame (paced by the clock, it is read with the clock's
  // frame). One that is a period late is watched for until its silence says the window is
  // hidden.
  const TimePoint call_due =
      by_clock_ ? next_frame_ : std::max(next_frame_, last_frame_ + period_) + period_;
  return call_due > now ? call_due : std::max(last_frame_ + kHiddenAfterSilence, now);
}

FrameSchedule::Action FrameSchedule::Woke(TimePoint now, bool called, std::optional<bool> visible) {
  const bool was_unseen = Unseen();
  if (visible) {
    visible_ = *visible;
  }
  if (called) {
    silent_ = false;  // a display that calls back shows the window
  } else if (!was_unseen && awaiting_display_ && now >= last_frame_ + kHiddenAfterSilence) {
    silent_ = true;
  }
  if (Unseen()) {
    if (!was_unseen || now >= unseen_wake_) {
      unseen_wake_ = now + kUnseenWake;
    }
    return Action::kUnseen;
  }
  if (was_unseen) {
    // Frames go on from the one that shows where the ticks have got to.
    awaiting_display_ = false;
    moved_phase_ = false;
    by_clock_since_ = now;
    making_ = Made::kSeenAgain;
    return Action::kSeenAgain;
  }
  making_ = Made::kByClock;
  if (called) {
    awaiting_display_ = false;
    if (!by_clock_ && FrameOnCall(now)) {
      making_ = Made::kOnCall;
      return Action::kFrame;
    }
  }
  // By the clock: its deadline, with the display's call come (paced by the clock, read with it).
  if (awaiting_display_ || now < next_frame_) {
    return Action::kWait;
  }
  if (by_clock_ && now - by_clock_since_ >= kClockPacingRetry) {
    moved_phase_ = false;  // the display's phase is tried again at its next call
    PaceByClock(false, now);
  }
  return Action::kFrame;
}

bool FrameSchedule::FrameOnCall(TimePoint now) {
  if (every_call_is_a_frame_ || now - last_frame_ >= period_ / 2) {
    // The display's own rhythm, whatever its phase: the frame follows its call.
    moved_phase_ = false;
    return true;
  }
  if (!moved_phase_) {
    // Far sooner than a period: the display repaints on a rhythm of its own and called just
    // after the frame reached it. A frame now reaches its next repaint, and from then on each
    // call comes about a period after the frame before.
    moved_phase_ = true;
    return true;
  }
  // As soon again after moving the phase: this display calls back whenever it is given a
  // frame, and the clock paces.
  next_frame_ = last_frame_ + period_;
  PaceByClock(true, now);
  return false;
}

void FrameSchedule::PaceByClock(bool by_clock, TimePoint now) {
  by_clock_ = by_clock;
  by_clock_since_ = now;
}

std::optional<TimePoint> FrameSchedule::MissedFrame(TimePoint now) {
  if (next_frame_ > now) {
    return std::nullopt;
  }
  last_frame_ = next_frame_;
  next_frame_ += period_;
  return last_frame_;
}

void FrameSchedule::Framed(TimePoint now) {
  // The clock's rhythm is kept without drift; a frame the display called for starts afresh;
  // the catch-up before a frame seen again has left the clock's next frame after it already.
  if (making_ == Made::kOnCall) {
    next_frame_ = now + period_;
  } else if (making_ == Made::kByClock) {
    next_frame_ += period_;
  }
  if (next_frame_ <= now) {
    next_frame_ = now + period_;
  }
  last_frame_ = now;
}

}  // namespace rt
