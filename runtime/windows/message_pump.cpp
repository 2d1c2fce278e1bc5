#include "runtime/windows/message_pump.h"

#include <algorithm>
#include <string>

#include "runtime/backend.h"

namespace rt::windows {

namespace {

// The pump's timer, among a window's timers.
constexpr UINT_PTR kTick = 0x7A72;

std::string LastError() {
  return "error " + std::to_string(GetLastError());
}

}  // namespace

MessagePump::MessagePump() {
  program_ = ConvertThreadToFiber(nullptr);
  if (!program_) {
    throw PlatformError("cannot take the window's messages (" + LastError() + ")");
  }
  // The stack the executable asks for: the system's loops and every window procedure run on it.
  messages_ = CreateFiber(0, &MessagePump::RunMessages, this);
  if (!messages_) {
    const std::string error = LastError();
    ConvertFiberToThread();
    throw PlatformError("cannot take the window's messages (" + error + ")");
  }
}

MessagePump::~MessagePump() {
  if (loop_window_) {
    KillTimer(loop_window_, kTick);
  }
  // A system's loop left running (the program ended inside it) is never taken up again.
  DeleteFiber(messages_);
  ConvertFiberToThread();
}

void CALLBACK MessagePump::RunMessages(void* pump) {
  const auto& self = *static_cast<const MessagePump*>(pump);
  for (;;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    SwitchToFiber(self.program_);
  }
}

void MessagePump::Pump() {
  ToMessages();
}

void MessagePump::ToMessages() {
  in_messages_ = true;
  SwitchToFiber(messages_);
  in_messages_ = false;
}

void MessagePump::RunSystemLoop(std::optional<Duration> wait) {
  if (wait) {
    // A window's timer counts whole milliseconds, 10 at the least; rounded up, it never ticks
    // before the wait's end.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
    SetTimer(loop_window_, kTick,
             static_cast<UINT>(
                 std::clamp<long long>(milliseconds, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)),
             nullptr);
  } else {
    KillTimer(loop_window_, kTick);
  }
  ToMessages();
}

bool MessagePump::Take(HWND window, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_ENTERMENULOOP:
    case WM_ENTERSIZEMOVE:
      if (loops_++ == 0) {
        // The first tick hands the program its next frame soon; each wait then sets its own.
        loop_window_ = window;
        SetTimer(window, kTick, USER_TIMER_MINIMUM, nullptr);
      }
      return false;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
      if (loops_ > 0) {
        --loops_;
        if (loops_ == 0) {
          KillTimer(loop_window_, kTick);
          loop_window_ = nullptr;
        }
      }
      return false;
    case WM_TIMER:
      if (wparam != kTick || window != loop_window_) {
        return false;
      }
      // Only a loop the pump's fiber runs can be left and taken up again; one the program
      // started itself (from a message sent to it) runs to its end.
      if (in_messages_) {
        SwitchToFiber(program_);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace rt::windows
