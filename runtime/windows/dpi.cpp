/*
 * Makes the process DPI aware and finds a window's DPI and outer size, each through functions
 * looked up at run time. Every step tries the newest function first and falls back to an older one
 * where it is absent or fails.
 */
#include "runtime/windows/dpi.h"

#include "runtime/windows/system_library.h"

namespace rt::windows {

namespace {

// From shellscalingapi.h, which older headers lack.
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kMonitorDpiEffective = 0;

}  // namespace

void BecomeDpiAware() {
  using Context = BOOL(WINAPI*)(HANDLE);
  using Awareness = HRESULT(WINAPI*)(int);
  using Aware = BOOL(WINAPI*)();
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
  const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));  // NOLINT
  // The first call that succeeds ends the search: per-monitor v2, then per-monitor awareness, then
  // system-wide awareness.
  if (const auto set_context =
          SystemFunction<Context>(L"user32.dll", "SetProcessDpiAwarenessContext");
      set_context && set_context(per_monitor_v2)) {
    return;
  }
  if (const auto set_awareness = SystemFunction<Awareness>(L"shcore.dll", "SetProcessDpiAwareness");
      set_awareness && SUCCEEDED(set_awareness(kProcessPerMonitorDpiAware))) {
    return;
  }
  if (const auto set_aware = SystemFunction<Aware>(L"user32.dll", "SetProcessDPIAware")) {
    set_aware();
  }
}

unsigned DpiOf(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (window) {
    if (const auto for_window = SystemFunction<ForWindow>(L"user32.dll", "GetDpiForWindow")) {
      // A result of 0 counts as failure and falls through to the monitor.
      if (const UINT dpi = for_window(window)) {
        return dpi;
      }
    }
  }
  // Without a window, the primary monitor's DPI is used.
  HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY)
                            : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  if (const auto for_monitor = SystemFunction<ForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
    UINT x = 0;
    UINT y = 0;
    // Only the horizontal DPI is returned; 0 counts as failure.
    if (SUCCEEDED(for_monitor(monitor, kMonitorDpiEffective, &x, &y)) && x > 0) {
      return x;
    }
  }
  // The system's DPI, as every version has it.
  HDC screen = GetDC(nullptr);
  // Where no screen DC is had, 0 falls through to kDefaultDpi.
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) {
    ReleaseDC(nullptr, screen);
  }
  return dpi > 0 ? static_cast<unsigned>(dpi) : kDefaultDpi;
}

// Grows the client rectangle by the frame for that DPI, with no menu; the older call measures the
// frame at the system's DPI instead.
RECT OuterRect(int width, int height, DWORD style, DWORD ex_style, unsigned dpi) {
  using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  RECT rect{0, 0, width, height};
  if (const auto for_dpi = SystemFunction<ForDpi>(L"user32.dll", "AdjustWindowRectExForDpi")) {
    if (for_dpi(&rect, style, FALSE, ex_style, dpi)) {
      return rect;
    }
  }
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return rect;
}

}  // namespace rt::windows
