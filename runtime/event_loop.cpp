// The event loop: waiting, window events, ticks and painting; when each frame comes is the
// frame schedule's to say.
#include "runtime/event_loop.h"

#include <utility>

#include "runtime/error_box.h"
#include "runtime/run_time_error.h"
#include "runtime/text_engine.h"

namespace rt {

// The schedule is told whether every display call counts as a frame, and the painter draws with
// the same text engine the loop rescales.
EventLoop::EventLoop(std::string program, Backend& backend, Form& form, const Events& events,
                     TextEngine& text, WindowId window)
    : program_(std::move(program)),
      backend_(backend),
      form_(form),
      events_(events),
      text_(text),
      window_(window),
      painter_(text),
      schedule_(backend.EveryCallIsAFrame()) {}

// Only RunTimeError is caught; any other exception leaves the loop. A set reporter takes the place
// of the error box.
bool EventLoop::Dispatch(const Events::Binding& binding) {
  try {
    binding.run();
    return true;
  } catch (const RunTimeError& error) {
    if (reporter_) {
      reporter_(binding.handler_name, error.what());
    } else {
      ReportRunTimeError(program_, binding.handler_name, error.what(), backend_, text_, window_);
    }
    return false;
  }
}

// Timers run in the order Form::Timers gives. The tick is taken even when no handler is bound. The
// first failing handler stops the pass, so timers after it that are due get no tick this frame.
bool EventLoop::Tick(TimePoint now) {
  for (const auto& timer : form_.Timers()) {
    if (!timer->IsDue(now)) {
      continue;
    }
    timer->TakeTick(now);
    if (const Events::Binding* binding = events_.ForTimer(*timer)) {
      if (!Dispatch(*binding)) {
        return false;
      }
    }
  }
  return true;
}

// A full repaint asked for while the display could not present is carried into this call.
void EventLoop::Paint(bool everything) {
  everything = everything || repaint_all_pending_;
  if (!backend_.CanPresent(window_)) {
    // The changes stay pending (the form stays invalidated) until the display is ready.
    repaint_all_pending_ = everything;
    return;
  }
  repaint_all_pending_ = false;
  // TakeInvalidated is called before `everything` is checked, so a full repaint also clears the
  // form's invalidation.
  if (!form_.TakeInvalidated() && !everything) {
    return;
  }
  backend_.Present(window_, painter_.Paint(form_, backend_.Buffer(window_), everything));
}

// Each missed frame is ticked at its own time. For example, with a 16 ms period, the last frame at
// 0 and now at 50, frames are ticked at 16, 32 and 48.
bool EventLoop::CatchUp(TimePoint now) {
  while (const std::optional<TimePoint> frame = schedule_.MissedFrame(now)) {
    if (!Tick(*frame)) {
      return false;
    }
  }
  return true;
}

// Events for another window are skipped, and ones with no window apply to this one. If several
// visibility events arrive, the last one wins.
bool EventLoop::Handle(const std::vector<WindowEvent>& events, Batch& batch) {
  for (const WindowEvent& event : events) {
    if (event.window != window_ && event.window != kNoWindow) {
      continue;
    }
    switch (event.kind) {
      case WindowEvent::Kind::kCloseRequested:
        form_.Unload();
        // The events after a close request are not applied.
        return false;
      case WindowEvent::Kind::kResized:
        form_.WindowResized(event.size);
        batch.repaint_all = true;
        break;
      case WindowEvent::Kind::kScaleChanged:
        // Text is laid out afresh at the new size; twips keep their length.
        text_.SetScale(event.scale);
        // The twips per pixel fall as the scale rises. At scale 2, a pixel is half as many twips
        // as at 96 DPI.
        form_.Rescale(kTwipsPerPixelAt96Dpi / event.scale, event.size);
        batch.repaint_all = true;
        break;
      case WindowEvent::Kind::kExposed:
        batch.repaint_all = true;
        break;
      case WindowEvent::Kind::kFrameReady:
        batch.frame_ready = true;
        break;
      case WindowEvent::Kind::kVisibilityChanged:
        batch.visible = event.visible;
        break;
      case WindowEvent::Kind::kPeriodChanged:
        schedule_.PeriodIs(event.period);
        break;
      default:
        break;  // a form takes no input
    }
  }
  return true;
}

// A Load error ends with 1, and a close among the first events ends with 0. With no visibility
// event yet, the window is taken as visible.
std::optional<int> EventLoop::Start() {
  if (const Events::Binding* load = events_.Load()) {
    if (!Dispatch(*load)) {
      return 1;
    }
  }
  // Whatever the display has said already (the scale it shows the window at, say) applies
  // before the first frame.
  Batch batch;
  pending_.clear();
  backend_.WaitUntil(backend_.Now(), pending_);
  if (!Handle(pending_, batch)) {
    return 0;
  }
  // The first frame is drawn before the window is shown, so it never appears unpainted.
  Paint(true);
  schedule_.Start(backend_.Now(), backend_.FramePeriod(), batch.visible.value_or(true));
  TellPaceByClock();
  return std::nullopt;
}

TimePoint EventLoop::NextWake() {
  // The display still holds the last frame exactly when it cannot present yet.
  return schedule_.NextWake(backend_.Now(), !backend_.CanPresent(window_));
}

std::optional<int> EventLoop::Step(const std::vector<WindowEvent>& events) {
  Batch batch;
  // Events are applied before the schedule wakes, so a frame-ready call and a visibility change
  // reach Woke.
  if (!Handle(events, batch)) {
    return 0;
  }
  const TimePoint now = backend_.Now();
  const FrameSchedule::Action action = schedule_.Woke(now, batch.frame_ready, batch.visible);
  // Woke can start or stop the clock's pacing, so the backend is told after it.
  TellPaceByClock();
  switch (action) {
    case FrameSchedule::Action::kWait:
      // A resize or expose is painted at once, without a tick and without counting as a frame.
      if (batch.repaint_all) {
        Paint(true);
      }
      return std::nullopt;
    case FrameSchedule::Action::kUnseen:
      // Nothing is painted while unseen; a full repaint asked for is kept until the window is seen
      // again.
      repaint_all_pending_ = repaint_all_pending_ || batch.repaint_all;
      return CatchUp(now) ? std::nullopt : std::optional<int>(1);
    case FrameSchedule::Action::kSeenAgain:
      // This frame shows where the ticks have got to.
      if (!CatchUp(now)) {
        return 1;
      }
      Paint(true);
      break;
    case FrameSchedule::Action::kFrame:
      if (!Tick(now)) {
        return 1;
      }
      Paint(batch.repaint_all);
      break;
  }
  schedule_.Framed(now);
  return std::nullopt;
}

void EventLoop::TellPaceByClock() {
  // The backend is told only of changes. told_by_clock_ starts false, as the schedule's does after
  // Start.
  if (schedule_.ByClock() != told_by_clock_) {
    told_by_clock_ = schedule_.ByClock();
    backend_.PaceByClock(window_, told_by_clock_);
  }
}

int EventLoop::Run() {
  if (const std::optional<int> status = Start()) {
    return *status;
  }
  for (;;) {
    // pending_ is reused for each wait, so its storage is kept between waits.
    pending_.clear();
    backend_.WaitUntil(NextWake(), pending_);
    if (const std::optional<int> status = Step(pending_)) {
      return *status;
    }
  }
}

}  // namespace rt
