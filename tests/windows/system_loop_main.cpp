// Starts or ends one of the system's own loops in Tarvel's form, as a person does with the
// keyboard: `tarvel_system_loop menu` opens its window menu (Alt+Space: WM_SYSCOMMAND,
// SC_KEYMENU), `move` starts moving it with the left button held over it (the menu's Move:
// SC_MOVE), `end` ends either (Escape, then lets the button go), and fails when there is neither.
// Each waits until the form's thread is in that state (or out of it) and ends with 0; with 1,
// saying why, when it never is. Only the tests build it; it runs in the same Wine session as
// Tarvel.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The form's thread's state: in a menu, in a move, or neither.
DWORD LoopFlags(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info)) {
    return 0;
  }
  return info.flags & (GUI_INMENUMODE | GUI_INMOVESIZE);
}

// Presses or releases the left button, as the hardware would; pressed over the form's middle.
void LeftButton(HWND form, bool down) {
  if (down) {
    RECT rect{};
    GetWindowRect(form, &rect);
    SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

bool LeftButtonDown() {
  return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* action = argc == 2 ? argv[1] : "";
  const bool menu = std::strcmp(action, "menu") == 0;
  const bool move = std::strcmp(action, "move") == 0;
  const bool end = std::strcmp(action, "end") == 0;
  if (!menu && !move && !end) {
    std::fprintf(stderr, "usage: tarvel_system_loop menu|move|end\n");
    return 2;
  }
  HWND form = FindWindowW(L"Tarvel", L"Form1");
  if (!form) {
    std::fprintf(stderr, "system_loop: no window Form1\n");
    return 1;
  }
  const DWORD wanted = menu ? GUI_INMENUMODE : move ? GUI_INMOVESIZE : 0;
  if (end && LoopFlags(form) == 0) {
    std::fprintf(stderr, "system_loop: the form's thread is in no loop to end\n");
    return 1;
  }
  // Asked again each second (an Escape may close only a submenu), for up to 30 s.
  for (int second = 0; second < 30; ++second) {
    if (end) {
      PostMessageW(form, WM_KEYDOWN, VK_ESCAPE, 0);
      PostMessageW(form, WM_KEYUP, VK_ESCAPE, 0);
    } else if (second == 0) {
      if (move) {
        // Wine 10's move loop, once begun, ends at the first message it passes on while the
        // left button is up (as if it had missed the release): held, as by a person dragging.
        LeftButton(form, true);
      }
      PostMessageW(form, WM_SYSCOMMAND, menu ? SC_KEYMENU : SC_MOVE, menu ? VK_SPACE : 0);
    }
    for (int look = 0; look < 20; ++look) {
      if (LoopFlags(form) == wanted) {
        if (end && LeftButtonDown()) {
          LeftButton(form, false);
        }
        return 0;
      }
      Sleep(50);
    }
  }
  std::fprintf(stderr, "system_loop: the form's thread never got to flags %lu (it has %lu)\n",
               wanted, LoopFlags(form));
  return 1;
}
