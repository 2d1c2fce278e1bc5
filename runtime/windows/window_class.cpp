#include "runtime/windows/window_class.h"

#include <string>

#include "runtime/backend.h"
#include "runtime/windows/window.h"

namespace rt::windows {

namespace {

constexpr wchar_t kClassName[] = L"Tarvel";

// Windows passes pointers in its messages' integer parameters, and keeps the Window for each
// handle in one: casting them back is how its API is used.
// NOLINTBEGIN(performance-no-int-to-ptr)
LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
  return window ? window->Handle(handle, message, wparam, lparam)
                : DefWindowProcW(handle, message, wparam, lparam);
}
// NOLINTEND(performance-no-int-to-ptr)

// The program's icon (resource 1, in the executable's resources) at the given size; null
// where the executable carries none.
HICON ProgramIcon(int metric_x, int metric_y) {
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                       GetSystemMetrics(metric_x), GetSystemMetrics(metric_y),
                                       LR_DEFAULTCOLOR | LR_SHARED));
}

}  // namespace

WindowClass::WindowClass() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_OWNDC;  // one DC for the window's life, not one per frame
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
  window_class.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = nullptr;  // every pixel is the runtime's: nothing is erased first
  window_class.lpszClassName = kClassName;
  if (!RegisterClassExW(&window_class)) {
    throw PlatformError("cannot make a window: the window class was refused (error " +
                        std::to_string(GetLastError()) + ")");
  }
}

WindowClass::~WindowClass() {
  UnregisterClassW(kClassName, GetModuleHandleW(nullptr));
}

const wchar_t* WindowClass::name() const {
  return kClassName;
}

}  // namespace rt::windows
