// An installer's wizard, as the tests' programs that drive it see it (only the tests build them).
#pragma once

#include <windows.h>

#include <cwchar>

namespace wizard {

// How long each of them waits for the wizard's next step: 600 tries of 100 ms.
constexpr int kTries = 600;

// The first visible top-level window for which `matches(window)` holds, or null.
template <typename Matches>
HWND FirstVisible(Matches matches) {
  struct Search {
    Matches* matches;
    HWND found;
  } search{&matches, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* wanted = reinterpret_cast<Search*>(data);  // NOLINT(performance-no-int-to-ptr)
        if (IsWindowVisible(window) && (*wanted->matches)(window)) {
          wanted->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The wizard whose title starts with `title` (its pages add to it), or null.
inline HWND Find(const wchar_t* title) {
  return FirstVisible([title](HWND window) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return std::wcsncmp(text, title, std::wcslen(title)) == 0;
  });
}

// A message box the wizard has opened: a dialog it owns, or null.
inline HWND BoxOwnedBy(HWND wizard) {
  return FirstVisible([wizard](HWND window) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return GetWindow(window, GW_OWNER) == wizard && lstrcmpW(name, L"#32770") == 0;
  });
}

// Presses one of a dialog's buttons, as a click would.
inline void Press(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

}  // namespace wizard
