// An installer's wizard, as the tests' programs that drive it see it (only the tests build them).
#pragma once

#include <windows.h>

#include <cwchar>

namespace wizard {

// How long each of them waits for the wizard's next step: 600 tries of 100 ms.
constexpr int kTries = 600;

// The wizard whose title starts with `title` (its pages add to it), or null.
inline HWND Find(const wchar_t* title) {
  struct Search {
    const wchar_t* title;
    HWND found;
  } search{title, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr)
        wchar_t text[128] = {};
        GetWindowTextW(window, text, 128);
        if (std::wcsncmp(text, wanted->title, std::wcslen(wanted->title)) == 0 &&
            IsWindowVisible(window)) {
          wanted->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A message box the wizard has opened: a dialog it owns, or null.
inline HWND BoxOwnedBy(HWND wizard) {
  struct Search {
    HWND owner;
    HWND found;
  } search{wizard, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr)
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (GetWindow(window, GW_OWNER) == wanted->owner && lstrcmpW(name, L"#32770") == 0 &&
            IsWindowVisible(window)) {
          wanted->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Presses one of a dialog's buttons, as a click would.
inline void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace wizard
