#include "runtime/windows/fine_system_timer.h"

#include "runtime/windows/system_library.h"

namespace rt::windows {

namespace {

using PeriodCall = UINT(WINAPI*)(UINT);
constexpr UINT kMillisecond = 1;
constexpr UINT kGranted = 0;  // TIMERR_NOERROR

PeriodCall Find(HMODULE library, const char* name) {
  // Through a plain function pointer: GetProcAddress hands every function out as one type.
  return library ? reinterpret_cast<PeriodCall>(reinterpret_cast<void (*)()>(  // NOLINT
                       GetProcAddress(library, name)))
                 : nullptr;
}

}  // namespace

FineSystemTimer::FineSystemTimer() : library_(LoadSystemLibrary(L"winmm.dll")) {
  if (PeriodCall begin = Find(library_, "timeBeginPeriod")) {
    granted_ = begin(kMillisecond) == kGranted;
  }
}

FineSystemTimer::~FineSystemTimer() {
  if (granted_) {
    if (PeriodCall end = Find(library_, "timeEndPeriod")) {
      end(kMillisecond);
    }
  }
  if (library_) {
    FreeLibrary(library_);
  }
}

}  // namespace rt::windows
