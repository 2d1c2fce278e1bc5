#include "resources/windows/uninstall/uninstall_command.h"

#include <cwctype>

namespace uninstall {

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// The arguments: what follows the program name, which is quoted or runs to the first blank.
std::wstring_view Arguments(std::wstring_view line) {
  std::size_t end = 0;
  if (!line.empty() && line.front() == L'"') {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (end < line.size() && !IsBlank(line[end])) {
      ++end;
    }
  }
  line.remove_prefix(end);
  while (!line.empty() && IsBlank(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && IsBlank(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

// Whether the arguments hold a word starting with `start`, with no more than `length` letters
// when `whole`; letters compared without case.
bool HasWord(std::wstring_view arguments, std::wstring_view start, bool whole) {
  std::size_t at = 0;
  while (at < arguments.size()) {
    std::size_t end = at;
    while (end < arguments.size() && !IsBlank(arguments[end])) {
      ++end;
    }
    const std::wstring_view word = arguments.substr(at, end - at);
    if (word.size() >= start.size() && (!whole || word.size() == start.size())) {
      bool same = true;
      for (std::size_t i = 0; i < start.size() && same; ++i) {
        same = std::towupper(word[i]) == std::towupper(start[i]);
      }
      if (same) {
        return true;
      }
    }
    at = end + 1;
  }
  return false;
}

}  // namespace

UninstallerRun PlanUninstallerRun(std::wstring_view own_path, std::wstring_view own_command_line,
                                  std::wstring_view uninstaller) {
  const std::size_t slash = own_path.find_last_of(L"\\/");
  const std::wstring_view folder =
      slash == std::wstring_view::npos ? std::wstring_view() : own_path.substr(0, slash);
  const std::wstring_view arguments = Arguments(own_command_line);

  UninstallerRun run;
  run.program = std::wstring(folder) + L'\\' + std::wstring(uninstaller);
  run.command_line = L'"' + run.program + L'"';
  if (!arguments.empty()) {
    run.command_line += L' ';
    run.command_line += arguments;
  }
  // The uninstaller itself takes /S only as a word of its own.
  run.silent = HasWord(arguments, L"/S", true);
  // The folder goes last, without quotes, spaces and all, as the uninstaller reads it.
  if (run.silent && !HasWord(arguments, L"_?=", false)) {
    run.command_line += L" _?=";
    run.command_line += folder;
  }
  return run;
}

}  // namespace uninstall
