// karvlzw: compress, expand and check backup files (DATA.BAK) from the shell.
//
//   karvlzw compress IN OUT   IN compressed into OUT
//   karvlzw expand IN OUT     the compressed IN expanded into OUT
//   karvlzw test IN           IN expanded to nowhere; the sizes on stdout
//
// OUT takes its name only when complete and read back (links followed, mode kept); an
// old OUT stays on failure. expand replaces OUT only when IN ends properly: an end code
// with at most 128 bytes after it; test fails for a stream that stops anywhere else.
// An IN named DATA.BAK is checked against the DATA.CHK beside it as the restores check
// it: one that belongs must agree, and one of another backup stops both commands.
// OUT is never IN itself. An OUT that is a device or a FIFO (/dev/null, a pipe) is
// written straight through; a FIFO nobody reads fails at once. Exit status:
// 0 done, 1 damaged stream or short write (status -1), otherwise the codec's status
// number (2 file not found, 3 path not found, 5 access denied, 19 write-protected ...),
// 64 for a wrong command line (OUT the same file as IN included); --help and --version
// answer on stdout with 0.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/fileops.h"
#include "platform/status.h"
#include "common/suite/command_line.h"
#include "common/suite/names.h"
#include "platform/text/text.h"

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

// The side file the restores read beside a DATA.BAK; nothing for other names.
std::optional<karv::BackupSums> SideFileOf(const std::filesystem::path& in) {
  if (karv::UpperAscii(in.filename().string()) != karv::kBackupFile) return std::nullopt;
  return karv::ReadCheckFile(karv::OnDiskName(in.parent_path() / karv::kCheckFile));
}

// Why a stream that was read to its end is refused, or nothing when it may be used.
const char* Refusal(const karv::BackupCheck& check) {
  switch (check.verdict) {
    case karv::BackupVerdict::Sound: return nullptr;
    case karv::BackupVerdict::Damaged: return "damaged: it differs from the DATA.CHK beside it";
    case karv::BackupVerdict::OtherCheck:
      return "the DATA.CHK beside it is for another backup (delete it to use this one)";
    case karv::BackupVerdict::LongTail:
      return "damaged compressed stream: it ends more than 128 bytes before the file does";
    case karv::BackupVerdict::Broken: break;
  }
  return "damaged compressed stream";
}

int Refuse(const char* command, const std::string& names, const char* why) {
  std::fprintf(stderr, "karvlzw %s: %s: %s; nothing written (status -1)\n", command, names.c_str(),
               why);
  return 1;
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
    karv::BackupCheck check;
    int st = karv::CheckBackup(argv[2], SideFileOf(argv[2]), &check);
    if (st != karv::status::Ok) return Fail("test", argv[2], st);
    if (const char* why = Refusal(check)) {
      std::fprintf(stderr, "karvlzw test: %s: %s (status -1)\n", argv[2], why);
      return 1;
    }
    std::printf("%s: ok, %llu bytes expand to %llu bytes\n", argv[2],
                static_cast<unsigned long long>(check.found.backup.length),
                static_cast<unsigned long long>(check.found.data.length));
    return 0;
  }
  if ((command == "compress" || command == "expand") && argc == 4) {
    // A failure may lie on either side; name both files.
    const std::string names = std::string(argv[2]) + " -> " + argv[3];
    if (karv::SameFile(argv[2], argv[3])) {
      std::fprintf(stderr, "karvlzw %s: %s: OUT is IN itself; nothing written\n", command.c_str(),
                   names.c_str());
      return kUsageExit;
    }
    karv::ReplaceOptions options;
    options.nonRegular = karv::NonRegular::WriteThrough;
    if (command == "compress") {
      const int st = karv::CompressChecked(argv[2], argv[3], options, nullptr);
      return st == karv::status::Ok ? 0 : Fail("compress", names.c_str(), st);
    }
    karv::PendingRestore restore;
    int st = restore.Expand(argv[2], argv[3], options, SideFileOf(argv[2]));
    if (st != karv::status::Ok) return Fail("expand", names.c_str(), st);
    if (const char* why = Refusal(restore.check())) return Refuse("expand", names, why);
    st = restore.Commit();
    return st == karv::status::Ok ? 0 : Fail("expand", names.c_str(), st);
  }
  return Usage();
}
