// Holds a file open for a number of seconds: a program that keeps an installed file busy and
// will not let go. By default it shares the file with nobody; with "share" it lets others read,
// write, rename and delete it meanwhile, as indexers and virus scanners do. Prints "held" once
// it holds it. Only the tests build it.
//   hold_file PATH SECONDS [share]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && (argc != 4 || std::wcscmp(argv[3], L"share") != 0)) {
    std::fprintf(stderr, "usage: hold_file PATH SECONDS [share]\n");
    return 2;
  }
  const DWORD sharing = argc == 4 ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_file: cannot open it (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) * 1000);
  CloseHandle(file);
  return 0;
}
