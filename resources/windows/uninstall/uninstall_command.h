// How Uninstall.exe starts Tarvel's uninstaller, which sits beside it.
//
// Started as it is, that uninstaller copies itself to the temporary folder, starts the copy and
// ends at once with status 0: whoever started it never learns how the uninstall went. Told its
// folder ("_?=" and the folder, last), it works in place instead and ends when the work is done,
// with a status that says how it went; but a program running in place cannot remove its own
// file, which then goes, with the folder, when the system next starts.
#pragma once

#include <string>
#include <string_view>

namespace uninstall {

// The uninstaller's file and the command line to start it with.
struct UninstallerRun {
  std::wstring program;       // its full path
  std::wstring command_line;  // the whole line, its quoted path first
  bool silent = false;        // /S was given: nothing may be shown
};

// What to start for Uninstall.exe at `own_path`, started with `own_command_line` (its program
// name first, as the system hands it over); `uninstaller` is the uninstaller's file name. Its
// arguments are passed on, and:
//   silent (/S): the folder, so that it works in place and its status is the real one;
//   with "_?=" already given: nothing more;
//   the wizard: nothing more, so that it runs from its copy and removes every file at once,
//     Uninstall.exe too (by then ended); the wizard itself says how it went.
UninstallerRun PlanUninstallerRun(std::wstring_view own_path, std::wstring_view own_command_line,
                                  std::wstring_view uninstaller);

}  // namespace uninstall
