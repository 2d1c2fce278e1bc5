// Loads a library by its bare name, as a careless program would, and ends with 0 when it was
// found: the planted-library test's proof that its planted copy is what such a load finds.
// Only the tests build it.
//   bare_load NAME.dll
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  return argc == 2 && LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
