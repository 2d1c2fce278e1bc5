// Installs through a wizard as a person would, Next after Next, until it shows a message box
// with the given words (by default, asking whether to close a running Tarvel); answers Cancel
// (OK where that is its only button), then closes the wizard (Close, or Cancel and Yes to quit).
// The wizard's title starts with the first argument. Ends with 0 once it has answered that box
// and the wizard has gone; 1, saying why, otherwise. Only the tests build it.
//   decline_close TITLE [WORDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "wizard.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: decline_close TITLE [WORDS]\n");
    return 2;
  }
  const wchar_t* expected = argc == 3 ? argv[2] : L"Tarvel is running";
  HWND wizard = nullptr;
  for (int i = 0; i < wizard::kTries && !(wizard = wizard::Find(argv[1])); ++i) {
    Sleep(100);
  }
  if (!wizard) {
    std::fprintf(stderr, "decline_close: no wizard\n");
    return 1;
  }
  bool asked = false;
  for (int i = 0; i < wizard::kTries && IsWindow(wizard); ++i) {
    Sleep(100);
    if (HWND box = wizard::BoxOwnedBy(wizard)) {
      if (asked) {  // whether to quit
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        continue;
      }
      wchar_t words[256] = {};
      GetDlgItemTextW(box, 0xFFFF, words, 256);  // a message box's text
      if (std::wcsstr(words, expected) == nullptr) {
        std::fprintf(stderr, "decline_close: the wizard asked: %ls\n", words);
        return 1;
      }
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      asked = true;
      continue;
    }
    // Next (Close, once it has stopped) where the page has it enabled; a page still loading has
    // it disabled, and is looked at again. Stopped without one, Cancel.
    HWND next = GetDlgItem(wizard, IDOK);
    HWND cancel = GetDlgItem(wizard, IDCANCEL);
    if (next && IsWindowEnabled(next) && IsWindowVisible(next)) {
      wizard::Press(wizard, IDOK);
      Sleep(400);
    } else if (asked && cancel && IsWindowEnabled(cancel)) {
      wizard::Press(wizard, IDCANCEL);
      Sleep(400);
    }
  }
  if (!asked || IsWindow(wizard)) {
    std::fprintf(stderr, "decline_close: %s\n",
                 asked ? "the wizard is still open" : "never showed the box");
    return 1;
  }
  return 0;
}
