// What Uninstall.exe starts: the uninstaller beside it, with its own arguments, told its folder
// when silent so that it works in place and ends only when the work is done.
#include <gtest/gtest.h>

#include "resources/windows/uninstall/uninstall_command.h"

namespace {

constexpr wchar_t kOwn[] = L"C:\\Program Files\\Tarvel\\Uninstall.exe";

uninstall::UninstallerRun Plan(const wchar_t* command_line) {
  return uninstall::PlanUninstallerRun(kOwn, command_line, L"uninstaller.exe");
}

TEST(UninstallCommand, SilentRunsTheUninstallerInItsFolderSpacesAndAll) {
  const auto run = Plan(L"\"C:\\Program Files\\Tarvel\\Uninstall.exe\" /S");
  EXPECT_EQ(run.program, L"C:\\Program Files\\Tarvel\\uninstaller.exe");
  EXPECT_EQ(run.command_line,
            L"\"C:\\Program Files\\Tarvel\\uninstaller.exe\" /S _?=C:\\Program Files\\Tarvel");
  EXPECT_TRUE(run.silent);
  // However the program was named, and with more switches after /S.
  EXPECT_EQ(Plan(L"Uninstall.exe  /s /TARVELELEVATED ").command_line,
            L"\"C:\\Program Files\\Tarvel\\uninstaller.exe\" /s /TARVELELEVATED"
            L" _?=C:\\Program Files\\Tarvel");
}

TEST(UninstallCommand, AFolderAlreadyGivenIsPassedOnAlone) {
  const auto run = Plan(L"\"C:\\Program Files\\Tarvel\\Uninstall.exe\" /S _?=C:\\Tarvel");
  EXPECT_EQ(run.command_line, L"\"C:\\Program Files\\Tarvel\\uninstaller.exe\" /S _?=C:\\Tarvel");
  EXPECT_TRUE(run.silent);
}

TEST(UninstallCommand, TheWizardRunsAsItIsSoThatItCanRemoveEveryFile) {
  for (const wchar_t* line : {L"\"C:\\Program Files\\Tarvel\\Uninstall.exe\"",
                              L"\"C:\\Program Files\\Tarvel\\Uninstall.exe\" /SD /Silent"}) {
    const auto run = Plan(line);
    EXPECT_EQ(run.command_line.find(L"_?="), std::wstring::npos) << run.command_line;
    EXPECT_FALSE(run.silent) << run.command_line;
  }
  EXPECT_EQ(Plan(L"\"C:\\Program Files\\Tarvel\\Uninstall.exe\"").command_line,
            L"\"C:\\Program Files\\Tarvel\\uninstaller.exe\"");
}

}  // namespace
