// The parallel ports LPT1-LPT3, each sending its jobs to a file, a printer device or
// the standard input of a program.
#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/real/real_devices.h"

extern char** environ;

namespace karv {
namespace {

namespace ps = printer_status;
constexpr uint8_t kReady = ps::Selected | ps::NotBusy;
constexpr uint8_t kBroken = ps::IoError | ps::TimeOut;

enum class Kind { None, File, Device, Command };

struct Destination {
  Kind kind = Kind::None;
  std::string path;               // File, Device
  std::vector<std::string> argv;  // Command
};

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

std::vector<std::string> SplitOnBlanks(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    i = text.find_first_not_of(" \t", i);
    if (i == std::string::npos) break;
    const size_t end = std::min(text.find_first_of(" \t", i), text.size());
    words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// "file:PATH", "device:PATH", "command:PROGRAM ARGS..." or a plain path (a file).
Destination ParseDestination(const std::string& setting) {
  Destination d;
  if (setting.rfind("command:", 0) == 0) {
    d.kind = Kind::Command;
    d.argv = SplitOnBlanks(setting.substr(8));
  } else if (setting.rfind("device:", 0) == 0) {
    d.kind = Kind::Device;
    d.path = setting.substr(7);
  } else {
    d.kind = Kind::File;
    d.path = Absolute(setting.rfind("file:", 0) == 0 ? setting.substr(5) : setting);
  }
  return d;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Whether posix_spawnp would find the program.
bool FoundOnPath(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return IsExecutableFile(program);
  const char* env = std::getenv("PATH");
  const std::string path = env ? env : "/bin:/usr/bin";
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(':', start), path.size());
    const std::string dir = end > start ? path.substr(start, end - start) : ".";
    if (IsExecutableFile(dir + "/" + program)) return true;
    start = end + 1;
  }
  return false;
}

// Whether a file can be opened for appending, without creating it.
bool CanAppend(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode) && access(path.c_str(), W_OK) == 0;
  const auto dir = std::filesystem::path(path).parent_path();
  const std::string d = dir.empty() ? "." : dir.string();
  return stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(d.c_str(), W_OK | X_OK) == 0;
}

// The BIOS status byte from the port's status register as LPGETSTATUS gives it: the
// BIOS inverts the acknowledge and error lines and keeps the top five bits.
uint8_t StatusOfDevice(int fd) {
  int reg = 0;
  if (ioctl(fd, LPGETSTATUS, &reg) == 0) return static_cast<uint8_t>((reg ^ 0x48) & 0xF8);
  // Not a printer port (a pipe, /dev/null): writable is all it can tell.
  return (errno == ENOTTY || errno == EINVAL) ? kReady : kBroken;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// A reader that went away must fail the write, not end this program.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &old_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// Starts argv with its standard input reading from the returned descriptor's pipe;
// its output goes to /dev/null so that it cannot write over the screen.
// -1 when the program could not be started.
int SpawnReader(const std::vector<std::string>& args, pid_t* pid) {
  if (args.empty()) return -1;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // The child starts with default signal handling and nothing blocked, whatever this
  // program ignores or blocks while it runs.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
    sigaddset(&defaults, sig);
  }
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  const int rc = posix_spawnp(pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return -1;
  }
  return fds[1];
}

bool WaitSucceeded(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class Port {
 public:
  Port() = default;
  explicit Port(Destination d) : dest_(std::move(d)) {}
  ~Port() { EndJob(); }
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  bool configured() const { return dest_.kind != Kind::None; }

  uint8_t Status() const {
    switch (dest_.kind) {
      case Kind::None: return ps::TimeOut;
      case Kind::File:
        return inJob_ ? (failed_ ? kBroken : kReady) : CanAppend(dest_.path) ? kReady : kBroken;
      case Kind::Device: return DeviceStatus();
      case Kind::Command:
        if (inJob_) return failed_ ? kBroken : kReady;
        return !dest_.argv.empty() && FoundOnPath(dest_.argv[0]) ? kReady : kBroken;
    }
    return ps::TimeOut;
  }

  bool Write(std::string_view bytes) {
    if (!configured()) return false;
    if (!inJob_) StartJob();
    if (failed_) return false;
    bool ok;
    if (dest_.kind == Kind::Command) {
      SigpipeIgnored guard;
      ok = WriteAll(fd_, bytes);
    } else {
      ok = WriteAll(fd_, bytes);
    }
    failed_ = !ok;
    return ok;
  }

  bool EndJob() {
    if (!configured()) return false;
    if (!inJob_) return true;
    bool ok = !failed_;
    if (fd_ >= 0 && close(fd_) != 0) ok = false;
    if (pid_ > 0 && !WaitSucceeded(pid_)) ok = false;
    fd_ = -1;
    pid_ = -1;
    inJob_ = false;
    failed_ = false;
    return ok;
  }

 private:
  // A start that fails still opens the job, as a failed one: its writes and its end
  // report the failure.
  void StartJob() {
    inJob_ = true;
    switch (dest_.kind) {
      case Kind::File:
        fd_ = open(dest_.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        break;
      case Kind::Device: fd_ = open(dest_.path.c_str(), O_WRONLY | O_CLOEXEC); break;
      case Kind::Command: fd_ = SpawnReader(dest_.argv, &pid_); break;
      case Kind::None: break;
    }
    failed_ = fd_ < 0;
  }

  uint8_t DeviceStatus() const {
    if (inJob_) return failed_ ? kBroken : StatusOfDevice(fd_);
    // Non-blocking, so that the parallel-port driver answers even when the printer is off.
    const int fd = open(dest_.path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return kBroken;
    const uint8_t status = StatusOfDevice(fd);
    close(fd);
    return status;
  }

  Destination dest_;
  bool inJob_ = false;
  bool failed_ = false;
  int fd_ = -1;
  pid_t pid_ = -1;
};

class RealPrinters : public Printers {
 public:
  RealPrinters() {
    for (int n = 1; n <= 3; ++n) {
      const char* setting = std::getenv(("KARV_LPT" + std::to_string(n)).c_str());
      if (setting && *setting) {
        ports_[n] = std::make_unique<Port>(ParseDestination(setting));
        count_ = n;
      }
    }
    // LPT1 is always there: by default it prints to LPT1.PRN in the current directory.
    if (!ports_[1]) ports_[1] = std::make_unique<Port>(ParseDestination("LPT1.PRN"));
    for (auto& p : ports_) {
      if (!p) p = std::make_unique<Port>();
    }
  }

  int PortCount() override { return count_; }
  uint8_t Status(int port) override { return Valid(port) ? ports_[port]->Status() : ps::TimeOut; }
  bool Write(int port, std::string_view bytes) override {
    return Valid(port) && ports_[port]->Write(bytes);
  }
  bool EndJob(int port) override { return Valid(port) && ports_[port]->EndJob(); }

 private:
  static bool Valid(int port) { return port >= 1 && port <= 3; }

  std::array<std::unique_ptr<Port>, 4> ports_;  // index 1-3
  int count_ = 1;
};

}  // namespace

std::unique_ptr<Printers> MakePrinters() {
  return std::make_unique<RealPrinters>();
}

}  // namespace karv
