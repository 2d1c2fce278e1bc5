/*
 * Tracks three conditions of one window that bear on whether it can be seen: minimised, its
 * session locked, and the console display off. The constructor asks for session-change and
 * display-state notices through functions looked up at run time, so a system lacking either just
 * goes without that notice, and reads the minimised state once. The destructor undoes only the
 * registrations that succeeded. Take is fed each window message, updates whichever flag the
 * message concerns, and reports whether Seen() changed across the call.
 */
#include "runtime/windows/seen_watch.h"

#include "runtime/windows/system_library.h"

namespace rt::windows {

namespace {

// From wtsapi32.h and the power headers, which older headers lack.
constexpr UINT kSessionChange = 0x02B1;  // WM_WTSSESSION_CHANGE
constexpr WPARAM kSessionLock = 0x7;
constexpr WPARAM kSessionUnlock = 0x8;
constexpr DWORD kThisSession = 0;               // NOTIFY_FOR_THIS_SESSION
constexpr WPARAM kPowerSettingChange = 0x8013;  // PBT_POWERSETTINGCHANGE
constexpr DWORD kToWindow = 0;                  // DEVICE_NOTIFY_WINDOW_HANDLE
constexpr GUID kConsoleDisplayState = {         // GUID_CONSOLE_DISPLAY_STATE: 0 off, 1 on, 2 dimmed
    0x6fe69556,
    0x704a,
    0x47a0,
    {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

using RegisterSession = BOOL(WINAPI*)(HWND, DWORD);
using UnregisterSession = BOOL(WINAPI*)(HWND);
using RegisterPower = HANDLE(WINAPI*)(HANDLE, const GUID*, DWORD);
using UnregisterPower = BOOL(WINAPI*)(HANDLE);

}  // namespace

SeenWatch::SeenWatch(HWND window) : window_(window) {
  if (const auto watch =
          SystemFunction<RegisterSession>(L"wtsapi32.dll", "WTSRegisterSessionNotification")) {
    // Kept only on success, so the destructor unregisters only what was registered.
    session_watched_ = watch(window_, kThisSession) != FALSE;
  }
  if (const auto watch =
          SystemFunction<RegisterPower>(L"user32.dll", "RegisterPowerSettingNotification")) {
    display_watch_ = watch(window_, &kConsoleDisplayState, kToWindow);
  }
  // Later WM_SIZE messages keep this current; until one comes, the starting state is read here.
  minimised_ = IsIconic(window_) != FALSE;
}

SeenWatch::~SeenWatch() {
  if (session_watched_) {
    if (const auto stop = SystemFunction<UnregisterSession>(L"wtsapi32.dll",
                                                            "WTSUnRegisterSessionNotification")) {
      stop(window_);
    }
  }
  if (display_watch_) {
    if (const auto stop =
            SystemFunction<UnregisterPower>(L"user32.dll", "UnregisterPowerSettingNotification")) {
      stop(display_watch_);
    }
  }
}

bool SeenWatch::Take(UINT message, WPARAM wparam, LPARAM lparam) {
  const bool before = Seen();
  if (message == WM_SIZE) {
    // Any other size type (restored, maximised) clears it.
    minimised_ = wparam == SIZE_MINIMIZED;
  } else if (message == kSessionChange && (wparam == kSessionLock || wparam == kSessionUnlock)) {
    locked_ = wparam == kSessionLock;
  } else if (message == WM_POWERBROADCAST && wparam == kPowerSettingChange && lparam != 0) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the setting, passed as the message says
    const auto& setting = *reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam);
    if (IsEqualGUID(setting.PowerSetting, kConsoleDisplayState) &&
        setting.DataLength >= sizeof(DWORD)) {
      // Data is read only when it holds a whole DWORD, and is copied out rather than cast.
      DWORD state = 0;
      CopyMemory(&state, setting.Data, sizeof state);
      // Only state 0 counts as off: dimmed (2) keeps the display on.
      display_off_ = state == 0;
    }
  }
  // Comparing before and after means a message that leaves every flag as it was reports no change.
  return Seen() != before;
}

}  // namespace rt::windows
