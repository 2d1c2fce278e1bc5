// The window class every Tarvel window is made of, and its window procedure, which hands each
// message to the Window it is for.
#pragma once

#include <windows.h>

namespace rt::windows {

// The window class every Tarvel window is made of, registered while it lives.
class WindowClass {
 public:
  WindowClass();
  ~WindowClass();
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;

  const wchar_t* name() const;
};

}  // namespace rt::windows
