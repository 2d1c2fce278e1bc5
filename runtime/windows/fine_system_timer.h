// A 1 ms system timer for as long as it lives. Where the system refuses high-resolution
// waitable timers (Windows 10 before 1803), every wait ends on the system's tick, 15.6 ms
// unless a program asks for a finer one: at 60 Hz a frame's wake-up then falls up to a tick
// late, about four repeated and four skipped refreshes a second. With a 1 ms tick it comes
// within a millisecond of its slot. Asked for only there, as a finer tick costs the whole
// system power, and given back at the end. (winmm's timeBeginPeriod, looked up at run time, so
// that the program imports nothing more.)
#pragma once

#include <windows.h>

namespace rt::windows {

class FineSystemTimer {
 public:
  FineSystemTimer();
  ~FineSystemTimer();
  FineSystemTimer(const FineSystemTimer&) = delete;
  FineSystemTimer& operator=(const FineSystemTimer&) = delete;

  // Whether the system gave it.
  bool granted() const { return granted_; }

 private:
  HMODULE library_ = nullptr;
  bool granted_ = false;
};

}  // namespace rt::windows
