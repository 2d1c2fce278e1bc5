#include "runtime/windows/system_library.h"

#include <string>

namespace rt::windows {

void LimitLibrarySearch() {
  // Looked up, not imported: a system without it must still start Tarvel.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto set_directories = reinterpret_cast<SetDirectories>(  // NOLINT
      reinterpret_cast<void (*)()>(                               // NOLINT
          kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories") : nullptr));
  if (set_directories) {
    set_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library || GetLastError() != ERROR_INVALID_PARAMETER) {
    return library;
  }
  // A loader that does not know the flag: the library by its full path in the system folder,
  // its own dependencies looked for beside it.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return nullptr;
  }
  const std::wstring path = std::wstring(folder, length) + L'\\' + name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemProcedure(const wchar_t* library, const char* name) {
  // One the program imports (user32) is already there; any other is loaded once, and kept.
  HMODULE module = GetModuleHandleW(library);
  if (!module) {
    module = LoadSystemLibrary(library);
  }
  return module ? GetProcAddress(module, name) : nullptr;
}

}  // namespace rt::windows
