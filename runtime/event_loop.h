// The runtime's one event loop.
//
// Everything runs on one thread. The loop wakes once per display frame and in between blocks
// on the platform, so a close request is handled at once. On each frame it delivers one tick
// to every timer that is due, in design order, each handler running to its end, and then
// paints whatever changed. A timer therefore ticks at most once per frame and every tick's
// effect reaches the screen.
//
// When frames come is the frame schedule's to say (frame_schedule.h): one period of the
// display apart, at its current rate, or at each of its calls; a late display is waited for,
// one tick a frame; while nobody can see the window, its ticks are caught up once a second,
// painting nothing, and the first frame shown again is where continuous ticking would have
// got to.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/backend.h"
#include "runtime/form_code.h"
#include "runtime/frame_schedule.h"
#include "runtime/painter.h"

namespace rt {

class TextEngine;

class EventLoop {
 public:
  // Runs `form`, shown in `window`, whose text is drawn by `text`.
  EventLoop(std::string program, Backend& backend, Form& form, const Events& events,
            TextEngine& text, WindowId window);

  // Raises Load, shows the window with its first frame and runs until the window is closed
  // (returns 0) or a handler raises a run-time error (reports it, returns 1).
  int Run();

  // The same loop turned inside out, for a platform that calls the program for each frame
  // and never lets it block (the browser). Start raises Load and presents the first frame;
  // then, before each wait, the caller asks NextWake when to wake, waits until then (or until
  // events arrive) and hands that wait's events to Step. Start and Step return the exit
  // status once the program has ended.
  std::optional<int> Start();
  TimePoint NextWake();
  std::optional<int> Step(const std::vector<WindowEvent>& events);

  // Who reports a handler's run-time error. Unset, ReportRunTimeError does, waiting in its box
  // until it is dismissed; a page, which cannot wait, shows the box once the loop has ended.
  using ErrorReporter = std::function<void(const std::string& handler, const std::string& what)>;
  void SetErrorReporter(ErrorReporter reporter) { reporter_ = std::move(reporter); }

 private:
  // What one batch of window events asks for.
  struct Batch {
    bool repaint_all = false;
    bool frame_ready = false;
    std::optional<bool> visible;
  };

  // Runs one handler; false when it raised a run-time error, which is then reported.
  bool Dispatch(const Events::Binding& binding);
  // Fires the timers due at `now`; false when a handler failed.
  bool Tick(TimePoint now);
  // Ticks every frame missed while unseen, up to `now`, unpainted; false when a handler failed.
  bool CatchUp(TimePoint now);
  void Paint(bool everything);
  // Applies a batch of window events; false once the window is closed.
  bool Handle(const std::vector<WindowEvent>& events, Batch& batch);
  // Tells the backend when the clock starts or stops pacing the display's calls.
  void TellPaceByClock();

  std::string program_;
  Backend& backend_;
  Form& form_;
  const Events& events_;
  TextEngine& text_;
  WindowId window_;
  Painter painter_;
  bool repaint_all_pending_ = false;
  std::vector<WindowEvent> pending_;
  FrameSchedule schedule_;
  bool told_by_clock_ = false;
  ErrorReporter reporter_;
};

}  // namespace rt
