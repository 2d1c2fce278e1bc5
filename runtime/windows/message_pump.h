// Hands the thread's messages to their window procedures, and keeps the program going while
// the system runs a loop of its own inside one of them.
//
// The window menu (Alt+Space, the taskbar's menu) and moving or sizing a window are loops the
// system runs inside DefWindowProc: it takes the thread's messages itself until the user is
// done, and only then returns. A program that waits for its next frame around DispatchMessage
// would stop for as long. So the messages are handed over on a fiber of their own. When such a
// loop begins (WM_ENTERMENULOOP, WM_ENTERSIZEMOVE) a timer of the window ticks inside it, and
// each tick switches back to the program's fiber, which goes on as if every message had been
// taken; its next wait switches into the system's loop again, the timer set for the wait's end.
// When the loop ends (WM_EXITMENULOOP, WM_EXITSIZEMOVE) the timer stops, and waiting is the
// program's own again. Fibers switch only where this class says, on one thread: nothing ever
// runs beside anything else.
#pragma once

#include <windows.h>

#include <optional>

#include "runtime/clock.h"

namespace rt::windows {

class MessagePump {
 public:
  // Throws PlatformError when the thread cannot run fibers.
  MessagePump();
  ~MessagePump();
  MessagePump(const MessagePump&) = delete;
  MessagePump& operator=(const MessagePump&) = delete;

  // Hands over every message waiting. Returns once none is left or, when a system's loop began
  // meanwhile, at its timer's first tick.
  void Pump();
  // Whether a system's loop is running in one of the thread's windows.
  bool InSystemLoop() const { return loop_window_ != nullptr; }
  // Lets the system's loop go on, for about `wait` (until it ends, without), or until it ends.
  void RunSystemLoop(std::optional<Duration> wait);
  // For every window procedure, before anything else: follows the system's loops. True when
  // the message was the pump's own (its timer's tick), and is answered.
  bool Take(HWND window, UINT message, WPARAM wparam);

 private:
  static void CALLBACK RunMessages(void* pump);
  // Switches to the messages' fiber, until it switches back.
  void ToMessages();

  void* program_ = nullptr;  // the fiber the program runs on: the thread's own
  void* messages_ = nullptr;
  bool in_messages_ = false;  // whether the messages' fiber runs now
  HWND loop_window_ = nullptr;
  int loops_ = 0;  // nested ones
};

}  // namespace rt::windows
