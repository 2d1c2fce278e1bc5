// A Windows form's frames as the event loop sees them. After each frame the display is busy
// until the frame's slot in the next refresh period (see frame_pacer.h), and then says it is
// ready for another (kFrameReady), as a compositor's call back does elsewhere: every call is a
// frame of the display's own rhythm, one a refresh, and the loop keeps its pace and phase at
// one wake-up a frame. When the period the slots follow changes (another rate, another
// monitor), it says so too (kPeriodChanged), with the frame that first keeps the new one.
// Platform-free: the backend and the tests drive it alike.
#pragma once

#include <optional>
#include <vector>

#include "runtime/backend.h"
#include "runtime/windows/frame_pacer.h"

namespace rt::windows {

class PacedFrames {
 public:
  PacedFrames(DisplayTiming& timing, WindowId form);

  Duration Period() const { return pacer_.Period(); }
  // Whether the display takes a frame now: none is waiting for its slot.
  bool CanPresent(TimePoint now) const { return !slot_ || now >= *slot_; }
  // The form's frame reached the screen at `now`.
  void Presented(TimePoint now) { slot_ = pacer_.NextSlot(now, now); }
  // When a wait for the loop's `deadline` ends: at the waiting frame's slot where that comes
  // first. (Also when the loop paces by the clock: a slot is never a call that comes whenever
  // a frame is given, and a loop that waits past it for the display's word would stall.)
  TimePoint WakeFor(TimePoint deadline) const;
  // After a wait that ended at `now`: the display's word, and a new period, into `events`.
  void Woke(TimePoint now, std::vector<WindowEvent>& events);
  // Nothing is shown (the window is minimised): no frame waits for a slot.
  void Hidden() { slot_.reset(); }
  // A new mode, or the window on another monitor: the timing is read again.
  void DisplayChanged() { pacer_.DisplayChanged(); }

 private:
  FramePacer pacer_;
  WindowId form_;
  std::optional<TimePoint> slot_;
  Duration told_;  // the period the loop was last given
};

}  // namespace rt::windows
