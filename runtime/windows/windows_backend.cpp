#include "runtime/windows/windows_backend.h"

#include <string>
#include <vector>

#include "runtime/native/window_list.h"
#include "runtime/windows/display_timing.h"
#include "runtime/windows/dpi.h"
#include "runtime/windows/failure_box.h"
#include "runtime/windows/frame_timer.h"
#include "runtime/windows/message_pump.h"
#include "runtime/windows/paced_frames.h"
#include "runtime/windows/window.h"

namespace rt {

namespace {

using windows::FrameTimer;
using windows::MessagePump;
using windows::PacedFrames;
using windows::SystemDisplayTiming;
using windows::Window;
using windows::WindowClass;

class WindowsBackend final : public BackendOfWindows<Window> {
 public:
  WindowsBackend()
      : scale_(static_cast<float>(windows::DpiOf(nullptr)) /
               static_cast<float>(windows::kDefaultDpi)) {}
  ~WindowsBackend() override { windows_.Clear(); }
  WindowsBackend(const WindowsBackend&) = delete;
  WindowsBackend& operator=(const WindowsBackend&) = delete;

  TimePoint Now() const override { return std::chrono::steady_clock::now(); }
  Duration FramePeriod() const override { return frames_.Period(); }
  float Scale() const override { return scale_; }

  WindowId OpenWindow(const WindowSpec& wanted) override {
    const WindowId id = windows_.Add(std::make_unique<Window>(
        class_, windows_.NextId(), wanted, windows_.Find(wanted.parent), queue_, pump_));
    if (id == kForm) {
      // Its monitor's timing is the one that counts.
      display_timing_.SetWindow(windows_.Find(id)->handle());
      frames_.DisplayChanged();
    }
    return id;
  }
  void CloseWindow(WindowId window) override { windows_.Remove(window); }
  bool CanPresent(WindowId window) const override {
    return BackendOfWindows::CanPresent(window) && (window != kForm || frames_.CanPresent(Now()));
  }
  void Present(WindowId window, std::span<const PixelRect> damage) override {
    BackendOfWindows::Present(window, damage);
    if (window == kForm) {
      frames_.Presented(Now());
    }
  }
  // Each call is the display's next refresh period, never two in one.
  bool EveryCallIsAFrame() const override { return true; }
  void WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) override;
  void ShowFailure(const std::string& title, const std::string& message) override {
    windows::ShowFailureBox(title, message);
  }

 private:
  // The form: the window whose frames are paced.
  static constexpr WindowId kForm = 0;

  // Hands every message waiting for this thread to its window procedure.
  void Dispatch();
  // Tells the pacing when the display changed, as a window heard.
  void FollowDisplay();

  WindowClass class_;
  FrameTimer timer_;
  MessagePump pump_;
  SystemDisplayTiming display_timing_;
  PacedFrames frames_{display_timing_, kForm};
  float scale_;
  // Events heard from the window procedures; handed over at the end of each wait.
  std::vector<WindowEvent> queue_;
};

void WindowsBackend::Dispatch() {
  pump_.Pump();
  FollowDisplay();
}

void WindowsBackend::FollowDisplay() {
  if (Window* form = windows_.Find(kForm); form && form->TakeDisplayChanged()) {
    frames_.DisplayChanged();
  }
}

void WindowsBackend::WaitUntil(TimePoint deadline, std::vector<WindowEvent>& events) {
  if (const Window* form = windows_.Find(kForm); form && IsIconic(form->handle())) {
    frames_.Hidden();  // nothing shows: no frame waits for the display
  }
  // A frame waits for its slot in the display's refresh, just after a vertical blank; reaching
  // it is the display's word that the next frame is wanted (kFrameReady), as a compositor's
  // frame callback is elsewhere. So the loop keeps the display's pace and phase, at one
  // wake-up a frame.
  deadline = frames_.WakeFor(deadline);
  // The one wait: the thread's messages and the frame timer, until the deadline. Under Wine
  // every message call is a round trip to its server and costs a wake-up of its own, so the
  // queue is read only when the wait says something is in it (or once, when there is no time
  // to wait at all). While a system's loop runs (the window menu, a move), it takes the
  // messages, and the wait is spent in it.
  if (queue_.empty() && Now() >= deadline && !pump_.InSystemLoop()) {
    Dispatch();
  }
  while (queue_.empty() && Now() < deadline) {
    if (pump_.InSystemLoop()) {
      pump_.RunSystemLoop(deadline == kNoDeadline ? std::nullopt
                                                  : std::optional<Duration>(deadline - Now()));
      FollowDisplay();
      continue;
    }
    HANDLE timer = timer_.handle();
    DWORD waited_on = 0;
    DWORD timeout = INFINITE;
    if (deadline != kNoDeadline) {
      const Duration left = deadline - Now();
      timer_.ArmFor(deadline, left);
      waited_on = 1;
      if (!timer_.high_resolution()) {
        // An ordinary timer fires on the system's tick; the wait's own limit, in whole
        // milliseconds, bounds how late that is.
        timeout = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
      }
    }
    // Messages already seen but not taken count too, so none can wait unnoticed.
    const DWORD woke = MsgWaitForMultipleObjectsEx(waited_on, waited_on ? &timer : nullptr, timeout,
                                                   QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_FAILED) {
      throw PlatformError("cannot wait for the display (error " + std::to_string(GetLastError()) +
                          ")");
    }
    if (waited_on && woke == WAIT_OBJECT_0) {
      timer_.Fired();
    } else {
      Dispatch();  // messages, or the ordinary timer's limit: look before waiting again
    }
  }
  frames_.Woke(Now(), queue_);
  events.insert(events.end(), queue_.begin(), queue_.end());
  queue_.clear();
}

}  // namespace

std::unique_ptr<Backend> MakeWindowsBackend() {
  return std::make_unique<WindowsBackend>();
}

}  // namespace rt
