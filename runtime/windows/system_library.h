// Libraries of the system that Tarvel loads as it runs, always from the system's own folder.
//
// A library loaded by its bare name is looked for in the executable's folder first. Tarvel is
// often run where it was unzipped (a Downloads folder), where anyone may have left a file of
// that name, and it would run inside Tarvel. So every load here names the system folder, and
// LimitLibrarySearch keeps any other load, the system's own included, out of the program's
// folder.
#pragma once

#include <windows.h>

namespace rt::windows {

// From now on, a library loaded by name comes from the system folder only. Does nothing on a
// system whose loader cannot promise that (Windows 7 without its 2011 loader update), where
// LoadSystemLibrary still keeps Tarvel's own loads safe. Called first thing at start-up.
void LimitLibrarySearch();

// The system library `name` (L"shcore.dll"), loaded from the system folder, or null where the
// system has none. Free it with FreeLibrary.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The function `name` of the system library `library`, or null where this system has none. The
// library stays loaded for the rest of the run.
FARPROC SystemProcedure(const wchar_t* library, const char* name);

// SystemProcedure as the function type it is.
template <class Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  // Through a plain function pointer: GetProcAddress hands every function out as one type.
  return reinterpret_cast<Function>(  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
      reinterpret_cast<void (*)()>(SystemProcedure(library, name)));  // NOLINT
}

}  // namespace rt::windows
