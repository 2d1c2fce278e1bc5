// Uninstall.exe, which the Apps & features entry and the Start menu's "Uninstall" start: it
// starts Tarvel's uninstaller beside it (uninstall_command.h says how, and why), waits for it,
// and ends with its status, so that `Uninstall.exe /S` reports what the uninstall did. It has
// no window of its own: the uninstaller shows the wizard, or nothing when silent.
#include <windows.h>

#include <string>

#include "resources/windows/uninstall/uninstall_command.h"

namespace {

// A handle of the system's, closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_) {
      CloseHandle(handle_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// This program's own path, however long.
std::wstring OwnPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// What the installer system's uninstaller ends with when its script stops it.
constexpr int kNotRemoved = 2;

}  // namespace

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*arguments*/,
                    int /*show*/) {
  const uninstall::UninstallerRun run =
      uninstall::PlanUninstallerRun(OwnPath(), GetCommandLineW(), TARVEL_UNINSTALLER);
  std::wstring line = run.command_line;  // the system may write into it
  // The uninstaller's wizard opens as this program was asked to open (a shortcut's choice).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  PROCESS_INFORMATION process{};
  // Named in full, so that no other program of a like name is ever started in its place.
  if (!CreateProcessW(run.program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process)) {
    if (!run.silent) {
      const std::wstring text = L"Tarvel's uninstaller could not be started:\n" + run.program;
      MessageBoxW(nullptr, text.c_str(), L"Tarvel Uninstall", MB_OK | MB_ICONSTOP);
    }
    return kNotRemoved;
  }
  const Handle thread(process.hThread);
  const Handle uninstaller(process.hProcess);
  // The wizard may come to the front, as it would if it had been started directly.
  AllowSetForegroundWindow(process.dwProcessId);
  DWORD status = kNotRemoved;
  if (WaitForSingleObject(uninstaller.get(), INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(uninstaller.get(), &status)) {
    status = kNotRemoved;
  }
  return static_cast<int>(status);
}
