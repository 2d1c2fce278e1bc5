// Cancels an installer's wizard as a person would: its Cancel button, then Yes when it asks
// whether to quit. Waits up to a minute for the wizard, whose title starts with the first
// argument (the uninstaller's ends in a space).
// Ends with 0 once the wizard has gone; 1, saying why, otherwise. Only the tests build it.
#include <windows.h>

#include <cstdio>

#include "wizard.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cancel_setup TITLE\n");
    return 2;
  }
  HWND wizard = nullptr;
  for (int i = 0; i < wizard::kTries && !(wizard = wizard::Find(argv[1])); ++i) {
    Sleep(100);
  }
  if (!wizard) {
    std::fprintf(stderr, "cancel_setup: no wizard\n");
    return 1;
  }
  Sleep(500);  // its first page is drawn and answering
  wizard::Press(wizard, IDCANCEL);
  for (int i = 0; i < wizard::kTries && IsWindow(wizard); ++i) {
    if (HWND box = wizard::BoxOwnedBy(wizard)) {
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    }
    Sleep(100);
  }
  if (IsWindow(wizard)) {
    std::fprintf(stderr, "cancel_setup: the wizard is still open\n");
    return 1;
  }
  return 0;
}
