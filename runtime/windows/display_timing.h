// The display's timing as Windows tells it, for the frame pacer: the desktop compositor's
// refresh rate and last vertical blank (DwmGetCompositionTimingInfo, looked up at run time,
// so the program starts where there is none), and the monitor a window is on: whether it is
// the primary one, whose timing the compositor's is, and its exact rational refresh rate
// (QueryDisplayConfig; the mode's whole hertz where that says nothing).
#pragma once

#include <windows.h>

#include "runtime/windows/frame_pacer.h"

namespace rt::windows {

class SystemDisplayTiming final : public DisplayTiming {
 public:
  SystemDisplayTiming();

  // The window whose monitor's mode counts (the primary monitor's until one is given).
  void SetWindow(HWND window) { window_ = window; }

  std::optional<Compositor> CompositorTiming() override;
  Monitor WindowMonitor() override;

 private:
  // The exact refresh rate of the display device named so (not Known() where none is found).
  static RefreshRate ExactRate(const wchar_t* device);

  using TimingCall = HRESULT(WINAPI*)(HWND, void*);
  TimingCall timing_call_ = nullptr;
  LARGE_INTEGER counter_frequency_{};
  HWND window_ = nullptr;
};

}  // namespace rt::windows
