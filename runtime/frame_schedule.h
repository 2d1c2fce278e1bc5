// When the event loop's frames come: its pacing rules, apart from running handlers and
// painting, and free of any platform.
//
// Frames follow the display at its current period, which the loop passes on whenever the
// display says it changed. A display that only refreshes is followed by the clock, one
// period apart without drift. A display that calls when it is ready (a compositor's frame
// callback, the browser's animation frame) sets the phase: a frame follows each call. One
// that calls back at once whatever it is given (it repaints on demand) is paced by the clock
// instead, its call read with the clock's frame, and its own rhythm is tried again every few
// seconds; where every call is a frame (the browser's), no call is ever too soon.
//
// A display late with its call is waited for, watched: the frame follows the call whenever
// it comes, one tick after the last, so a stalled compositor never makes the picture leap.
// Only a window nobody can see is caught up: one the platform says is hidden, or whose
// display has been silent for seconds (kHiddenAfterSilence). Then the ticks of every frame
// that fell due run one period apart, unpainted, once a second, and the first frame shown
// again is where continuous ticking would have got to.
#pragma once

#include <chrono>
#include <optional>

#include "runtime/clock.h"

namespace rt {

class FrameSchedule {
 public:
  // A display silent this long after a frame is taken not to show the window: no compositor
  // stalls that long while showing it, and a window hidden longer is caught up exactly.
  static constexpr Duration kHiddenAfterSilence = std::chrono::seconds(3);
  // While nobody can see the window, its frames are caught up this often.
  static constexpr Duration kUnseenWake = std::chrono::seconds(1);
  // How long the clock paces a display that calls back at once before its own rhythm is tried
  // again (which costs one early frame).
  static constexpr Duration kClockPacingRetry = std::chrono::seconds(5);

  // What a wake-up is for.
  enum class Action {
    kWait,       // nothing yet
    kFrame,      // a frame: tick, then paint
    kUnseen,     // catch up the frames missed (MissedFrame), paint nothing
    kSeenAgain,  // catch up the frames missed, then paint everything
  };

  // `every_call_is_a_frame`: the display's calls are its own rhythm, however soon they come.
  explicit FrameSchedule(bool every_call_is_a_frame = false)
      : every_call_is_a_frame_(every_call_is_a_frame) {}

  // The first frame was shown at `now`, on a display refreshing every `period`.
  void Start(TimePoint now, Duration period, bool visible);
  // The display now refreshes every `period`: it changed its rate, or the window moved to
  // another one. Its own rhythm is tried afresh.
  void PeriodIs(Duration period);
  Duration Period() const { return period_; }

  // When to wake next. `awaiting_display`: the display still holds the last frame and will
  // call when it is ready for another.
  TimePoint NextWake(TimePoint now, bool awaiting_display);
  // The wake-up asked for came (or events did) at `now`: `called` when the display called,
  // `visible` when the platform said whether the window can be seen.
  Action Woke(TimePoint now, bool called, std::optional<bool> visible);
  // After kUnseen or kSeenAgain: each frame that fell due by `now`, in turn, to be ticked.
  std::optional<TimePoint> MissedFrame(TimePoint now);
  // The frame of a kFrame or kSeenAgain was shown at `now`.
  void Framed(TimePoint now);

  // Whether the clock paces frames and the display's call is read with the next one (the
  // backend need not wake for it).
  bool ByClock() const { return by_clock_; }
  bool Unseen() const { return !visible_ || silent_; }

 private:
  // The display called at `now`: whether a frame follows at once (else the clock paces).
  bool FrameOnCall(TimePoint now);
  void PaceByClock(bool by_clock, TimePoint now);

  bool every_call_is_a_frame_;
  Duration period_{};
  TimePoint last_frame_{};
  TimePoint next_frame_{};  // the clock's next frame, one period after the last
  // Whether the display held the last frame when the wake-up was asked for.
  bool awaiting_display_ = false;
  // How the frame being made came: by the clock, on the display's call, or seen again.
  enum class Made { kByClock, kOnCall, kSeenAgain };
  Made making_ = Made::kByClock;
  // Told hidden, or silent for long; and when a catch-up is due while unseen.
  bool visible_ = true;
  bool silent_ = false;
  TimePoint unseen_wake_{};
  // A call far sooner than a period after the last frame moved the phase to it; when the next
  // came as soon again, the display calls back at once, and the clock paces from `by_clock_since_`.
  bool moved_phase_ = false;
  bool by_clock_ = false;
  TimePoint by_clock_since_{};
};

}  // namespace rt
