#include "runtime/wayland/wayland_backend.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "runtime/native/display_wait.h"
#include "runtime/native/signal_watch.h"
#include "runtime/native/window_list.h"
#include "runtime/wayland/connection.h"
#include "runtime/wayland/window.h"

namespace rt {

namespace {

using wayland::Connection;
using wayland::Window;

class WaylandBackend final : public BackendOfWindows<Window> {
 public:
  WaylandBackend() : connection_(queue_), scale_(connection_.LargestScale()) {
    connection_.OnOutputsChanged(
        [this] { windows_.ForEach([](Window& window) { window.OutputsChanged(); }); });
  }
  ~WaylandBackend() override { windows_.Clear(); }
  WaylandBackend(const WaylandBackend&) = delete;
  WaylandBackend& operator=(const WaylandBackend&) = delete;

  TimePoint Now() const override { return std::chrono::steady_clock::now(); }

  Duration FramePeriod() const override {
    const Window* main = windows_.Find(0);
    return main ? main->Period() : wayland::PeriodOf(connection_.RefreshMilliHz(nullptr));
  }

  float Scale() const override { return static_cast<float>(scale_); }

  WindowId OpenWindow(const WindowSpec& wanted) override {
    return windows_.Add(std::make_unique<Window>(connection_, windows_.NextId(), wanted, scale_,
                                                 windows_.Find(wanted.parent)));
  }

  void CloseWindow(WindowId window) override {
    windows_.Remove(window);
    wl_display_flush(connection_.display());
  }

  void WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) override;
  void PaceByClock(WindowId window, bool by_clock) override {
    if (Window* found = windows_.Find(window)) {
      found->PaceByClock(by_clock);
    }
  }

 private:
  // How to wait for `deadline`: watching the socket or not, and until when (the deadline, or
  // sooner: to look for a frame callback, or to pass on one held).
  struct Plan {
    bool watch = true;
    TimePoint until{};
  };
  Plan PlanWait(TimePoint now, TimePoint deadline) const;

  // Events heard while dispatching; handed over at the end of each wait.
  std::vector<WindowEvent> queue_;
  Connection connection_;
  int scale_;
  SignalWatch signals_;
};

WaylandBackend::Plan WaylandBackend::PlanWait(TimePoint now, TimePoint deadline) const {
  // Not animating (a dialog waits for its answer), or a window the loop waits on to call
  // back: everything is heard at once.
  Plan plan{.watch = deadline == kNoDeadline || deadline - now > kLongestUnwatchedWait,
            .until = deadline};
  windows_.ForEach([&](const Window& window) {
    if (const std::optional<TimePoint> held = window.HeldUntil()) {
      plan.until = std::min(plan.until, *held);
    } else if (window.WaitingForCompositor()) {
      if (const std::optional<TimePoint> look = window.LookForCallbackAt(now)) {
        plan.until = plan.watch ? plan.until : std::min(plan.until, *look);
      } else {
        plan.watch = true;  // for a release, or a callback there is no forecast for
      }
    }
  });
  return plan;
}

void WaylandBackend::WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) {
  wl_display* display = connection_.display();
  // The one wait: the compositor's socket and the signals, until the deadline. While the form
  // animates, the socket is left unwatched until the frame callback is due (or the deadline),
  // and whatever came meanwhile is read then. A callback held is passed on at its time,
  // whatever the deadline.
  for (;;) {
    const TimePoint start = Now();
    windows_.ForEach([start](Window& window) { window.ReleaseHeld(start); });
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) {
        connection_.Lost();
      }
    }
    if (!queue_.empty()) {
      wl_display_cancel_read(display);
      break;
    }
    bool until_writable = false;
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display);
        connection_.Lost();
      }
      until_writable = true;  // the socket is full: wait until it takes the rest as well
    }
    const Plan plan = PlanWait(Now(), deadline);
    const bool watch = plan.watch || until_writable;
    Woken woken;
    try {
      woken = WaitForDisplay(watch ? wl_display_get_fd(display) : -1, until_writable, signals_,
                             plan.until);
    } catch (...) {
      wl_display_cancel_read(display);
      throw;
    }
    if (woken.display || !watch) {
      // Unwatched, the socket is read all the same: it reads what is there, or nothing.
      connection_.Read({.at = Now(), .watched = watch});
      if (wl_display_read_events(display) < 0) {
        connection_.Lost();
      }
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) {
      connection_.Lost();
    }
    if (woken.signalled) {
      queue_.push_back({.kind = WindowEvent::Kind::kCloseRequested, .window = kNoWindow});
    }
    if (!queue_.empty() || Now() >= deadline) {
      break;
    }
  }
  events.insert(events.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace

std::unique_ptr<Backend> MakeWaylandBackend() {
  return std::make_unique<WaylandBackend>();
}

}  // namespace rt
