// karv: starts the suite in a business folder.
//
//   karv [--standin] [FOLDER]
//   karv history [FOLDER]
//   karv undo FILE [VERSION]
//
// FOLDER, else the folder setting (KARV_FOLDER or "folder =" in the user's settings
// file), else the current folder. The missing links CNFZMR20.EXE and ZMR_2.EXE to the
// installed programs are added (ZMR.EXE to the stand-in with --standin); nothing there
// is replaced or deleted. Lines of the settings files that cannot be used are listed
// and, on a terminal, Enter is awaited before the reconfigure program starts there.
// Exit status: 1 when the folder cannot be used or the program not started, 64 a wrong
// command line; --help and --version answer on stdout with 0.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/suite/command_line.h"
#include "platform/machine_settings.h"
#include "tools/karv/business_folder.h"
#include "tools/karv/history_command.h"
#include "tools/karv/screen_check.h"

namespace {

namespace fs = std::filesystem;
constexpr int kUsageExit = 64;

constexpr char kUsage[] =
    "usage: karv [--standin] [FOLDER]\n"
    "       karv history [FOLDER]\n"
    "       karv undo FILE [VERSION]\n"
    "       karv --help | --version\n"
    "Starts the suite in FOLDER (or the folder setting, or the current folder), adding\n"
    "the links CNFZMR20.EXE and ZMR_2.EXE to the installed programs where they are\n"
    "missing; --standin also links ZMR.EXE to the stand-in for the main program.\n"
    "history lists the versions of the suite's files that saves replaced; undo puts\n"
    "one back (the newest, or the one VERSION names), keeping what it replaces.\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kUsageExit;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "karv: %s\n", text.c_str());
  return 1;
}

// The installed programs, found from this binary's place (KARV_PROGRAMS_FROM_BIN is
// the install layout's path from the binaries' folder to theirs).
fs::path ProgramDir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return fs::weakly_canonical(self.parent_path() / KARV_PROGRAMS_FROM_BIN, ec);
}

// Says which lines of the settings files the programs will not use; on a terminal the
// user reads them before the suite's screen covers them. False when the input ended.
bool ReportSettings() {
  const std::vector<std::string> lines = karv::MachineSettingsReport();
  if (lines.empty()) return true;
  for (const std::string& line : lines) std::printf("karv: %s\n", line.c_str());
  if (!isatty(STDIN_FILENO)) return true;
  std::printf("karv: those settings keep their defaults. Press Enter to start the suite: ");
  std::fflush(stdout);
  for (;;) {
    const int c = std::getchar();
    if (c == '\n') return true;
    if (c == EOF) return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = karv::AnswerStandardOption(argc, argv, "karv", kUsage)) return *answered;
  // A folder of either name is started as ./history or with "--".
  if (argc >= 2 && std::strcmp(argv[1], "history") == 0)
    return karv::RunHistoryCommand({argv + 2, argv + argc});
  if (argc >= 2 && std::strcmp(argv[1], "undo") == 0)
    return karv::RunUndoCommand({argv + 2, argv + argc});
  bool standIn = false;
  std::string argument;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--standin") {
      standIn = true;
    } else if (arg == "--") {
      if (i + 2 != argc || !argument.empty()) return Usage();
      argument = argv[++i];
    } else if (arg.empty() || arg[0] == '-' || !argument.empty()) {
      return Usage();
    } else {
      argument = arg;
    }
  }

  std::error_code ec;
  const fs::path folder =
      fs::absolute(karv::ChooseFolder(argument, karv::MachineSetting("folder")), ec)
          .lexically_normal();
  if (ec || !fs::is_directory(folder, ec)) return Fail(folder.string() + ": no such folder");
  const fs::path programs = ProgramDir();
  const fs::path reconfig = programs / karv::kSuiteLinks[0].installed;
  if (programs.empty() || access(reconfig.c_str(), X_OK) != 0)
    return Fail("the suite's programs are not installed beside karv (looked for " +
                reconfig.string() + ")");

  const karv::FolderReport report = karv::PrepareFolder(folder, programs, standIn);
  for (const std::string& line : karv::DescribeReport(report, folder, standIn))
    std::printf("karv: %s\n", line.c_str());
  std::fflush(stdout);
  if (!report.failed.empty()) return 1;

  if (chdir(folder.c_str()) != 0) return Fail(folder.string() + ": " + std::strerror(errno));
  if (!ReportSettings() || !karv::CheckScreenSize()) return 1;
  char* const args[] = {const_cast<char*>(karv::kSuiteLinks[0].name), nullptr};
  execv(reconfig.c_str(), args);
  return Fail(reconfig.string() + ": " + std::strerror(errno));
}
