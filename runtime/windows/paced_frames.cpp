#include "runtime/windows/paced_frames.h"

#include <algorithm>

namespace rt::windows {

PacedFrames::PacedFrames(DisplayTiming& timing, WindowId form)
    : pacer_(timing), form_(form), told_(pacer_.Period()) {}

TimePoint PacedFrames::WakeFor(TimePoint deadline) const {
  return slot_ ? std::min(deadline, *slot_) : deadline;
}

void PacedFrames::Woke(TimePoint now, std::vector<WindowEvent>& events) {
  if (pacer_.Period() != told_) {
    // Before the frame it paces: the loop measures that frame against the new period.
    told_ = pacer_.Period();
    events.push_back({.kind = WindowEvent::Kind::kPeriodChanged, .window = form_, .period = told_});
  }
  if (slot_ && now >= *slot_) {
    slot_.reset();
    events.push_back({.kind = WindowEvent::Kind::kFrameReady, .window = form_});
  }
}

}  // namespace rt::windows
