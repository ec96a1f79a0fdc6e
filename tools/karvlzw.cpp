// karvlzw: compress, expand and check backup files (DATA.BAK) from the shell.
//
//   karvlzw compress IN OUT   IN compressed into OUT
//   karvlzw expand IN OUT     the compressed IN expanded into OUT
//   karvlzw test IN           IN expanded to nowhere; the sizes on stdout
//
// OUT takes its name only when complete and read back (links followed, mode kept); an
// old OUT stays on failure. An OUT that is a device or a FIFO (/dev/null, a pipe) is
// written straight through; a FIFO nobody reads fails at once. Exit status:
// 0 done, 1 damaged stream or short write (status -1), otherwise the codec's status
// number (2 file not found, 3 path not found, 5 access denied, 19 write-protected ...),
// 64 for a wrong command line; --help and --version answer on stdout with 0.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/status.h"
#include "common/suite/command_line.h"

namespace {

constexpr int kUsageExit = 64;

constexpr char kUsage[] =
    "usage: karvlzw compress IN OUT\n"
    "       karvlzw expand IN OUT\n"
    "       karvlzw test IN\n"
    "       karvlzw --help | --version\n"
    "exit status: 0 done, 1 damaged stream or short write, 2 file not found,\n"
    "3 path not found, 5 access denied, 19 write-protected, 64 usage\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return kUsageExit;
}

int ExitFor(int st) {
  if (st == karv::status::Ok) return 0;
  if (st < 0 || st > 63) return 1;
  return st;
}

int Fail(const char* command, const char* name, int st) {
  const char* what = karv::status::Text(st);
  if (st == karv::status::Failed) {
    what = std::strcmp(command, "compress") == 0 ? "disk full: fewer bytes written than asked"
           : std::strcmp(command, "test") == 0   ? "damaged compressed stream"
                                                 : "damaged compressed stream or disk full";
  }
  std::fprintf(stderr, "karvlzw %s: %s: %s (status %d)\n", command, name, what, st);
  return ExitFor(st);
}

}  // namespace

int main(int argc, char** argv) {
  if (auto answered = karv::AnswerStandardOption(argc, argv, "karvlzw", kUsage)) return *answered;
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "test" && argc == 3) {
    karv::BackupSums sums;
    int st = karv::CheckBackup(argv[2], &sums);
    if (st != karv::status::Ok) return Fail("test", argv[2], st);
    std::printf("%s: ok, %llu bytes expand to %llu bytes\n", argv[2],
                static_cast<unsigned long long>(sums.backup.length),
                static_cast<unsigned long long>(sums.data.length));
    return 0;
  }
  if ((command == "compress" || command == "expand") && argc == 4) {
    karv::ReplaceOptions options;
    options.nonRegular = karv::NonRegular::WriteThrough;
    int st = command == "compress" ? karv::CompressChecked(argv[2], argv[3], options, nullptr)
                                   : karv::ExpandChecked(argv[2], argv[3], options, std::nullopt);
    // A failure may lie on either side; name both files.
    std::string names = std::string(argv[2]) + " -> " + argv[3];
    return st == karv::status::Ok ? 0 : Fail(command.c_str(), names.c_str(), st);
  }
  return Usage();
}
