// Program start: the named program of the suite replaces this one (exec), found in
// the current directory or, for the suite's own two programs, next to this binary. A
// program of the suite gets the terminal as it is; any other gets it given back first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/real/real_devices.h"
#include "platform/real/suite_program.h"
#include "platform/terminal/terminal_note.h"

namespace karv {
namespace {

// Programs that travel with this binary rather than with the data directory.
constexpr const char* kOwnPrograms[] = {"CNFZMR20.EXE", "ZMR_2.EXE"};

// A bare file name: no directory part and nothing that climbs out of the directory.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.find("..") == std::string::npos &&
         name != ".";
}

bool IsRegularFile(const std::filesystem::path& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string UpperReason(int err) {
  std::string reason = std::strerror(err);
  std::transform(reason.begin(), reason.end(), reason.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return reason;
}

// Nothing this program has open (terminal, sound device, printer jobs) may pass to
// the program that replaces it.
void CloseOnExecAbove2() {
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    if (fd > 2) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  }
}

class RealLauncher : public Launcher {
 public:
  explicit RealLauncher(TerminalHandOff handOff) : handOff_(std::move(handOff)) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) selfDir_ = self.parent_path();
  }

  bool Exists(const std::string& program) override { return !Find(program).empty(); }

  std::string Start(const std::string& program) override {
    if (!IsPlainName(program)) return "INVALID PROGRAM NAME";
    const auto path = Find(program);
    if (path.empty()) return UpperReason(ENOENT);
    std::fflush(nullptr);
    const bool kept = KeepTerminalFor(path);
    if (!kept && handOff_.release) handOff_.release();
    // The new program starts with nothing blocked, whatever this one blocked.
    sigset_t none, old;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, &old);
    CloseOnExecAbove2();
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(path.c_str(), argv);
    const int err = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    unsetenv(term::kTerminalNoteVariable);
    if (!kept && handOff_.retake) handOff_.retake();
    return UpperReason(err);
  }

 private:
  // The file to start, or an empty path when there is none under this name.
  std::filesystem::path Find(const std::string& program) const {
    if (!IsPlainName(program)) return {};
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    if (!ec && IsRegularFile(here / program)) return here / program;
    const bool own = std::any_of(std::begin(kOwnPrograms), std::end(kOwnPrograms),
                                 [&](const char* p) { return program == p; });
    if (own && !selfDir_.empty() && IsRegularFile(selfDir_ / program)) return selfDir_ / program;
    return {};
  }

  // Leaves the note for a program of the suite, and makes sure no other sees one.
  bool KeepTerminalFor(const std::filesystem::path& path) {
    unsetenv(term::kTerminalNoteVariable);
    if (!handOff_.keep || !IsSuiteProgram(path)) return false;
    const std::string note = handOff_.keep();
    return !note.empty() && setenv(term::kTerminalNoteVariable, note.c_str(), 1) == 0;
  }

  TerminalHandOff handOff_;
  std::filesystem::path selfDir_;
};

}  // namespace

std::unique_ptr<Launcher> MakeLauncher(TerminalHandOff handOff) {
  return std::make_unique<RealLauncher>(std::move(handOff));
}

std::unique_ptr<Launcher> MakeLauncher(std::function<void()> releaseTerminal,
                                       std::function<void()> retakeTerminal) {
  return MakeLauncher(
      TerminalHandOff{nullptr, std::move(releaseTerminal), std::move(retakeTerminal)});
}

}  // namespace karv
